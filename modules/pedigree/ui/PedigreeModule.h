#pragma once
// The pedigree module: its main-window action and the pedigree window it
// keeps between uses.

struct St_Module;
class ClSampleArray;
class QWidget;
class TPedigreeEditDlg;

void RegisterPedigreeModule(St_Module &module);

// Creates the window on first use over the samples (an empty list made once
// when there are none) and shows it without waiting.
TPedigreeEditDlg *ShowPedigreeWindow(ClSampleArray *samples, QWidget *parent);
// The kept window, or null.
TPedigreeEditDlg *GetPedigreeWindow();
// Frees the kept window; the project whose samples it was given is closing.
void FreePedigreeDialog();
