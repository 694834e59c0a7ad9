#pragma once
// The "Preferences" dialog over a part of the settings store.

class QWidget;

// Shows the dialog modally; on OK the values go into FragConfig and the whole
// store is saved. True when OK was pressed.
bool ShowPreferences(QWidget *parent = nullptr);
