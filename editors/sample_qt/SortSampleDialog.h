#pragma once
// "Sort Sample Options": how the samples of a project are ordered, kept in
// the settings store.

class QWidget;

// True when OK was pressed; the options are then in FragConfig.
bool ShowSortSampleDialog(QWidget *parent = nullptr);
