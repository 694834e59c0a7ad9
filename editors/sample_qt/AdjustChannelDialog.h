#pragma once
// "Set Channels (*for  Data Importing)": the dye position and name of each
// data channel of 4- and 5-dye runs, kept in the settings store.

class QWidget;

// True when OK was pressed; the set-up is then in FragConfig.
bool ShowAdjustChannelDialog(QWidget *parent = nullptr);
