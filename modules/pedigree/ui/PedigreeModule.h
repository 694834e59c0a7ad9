#pragma once
// The pedigree module: its main-window action and the pedigree window it
// keeps between uses.

#include <functional>

struct St_Module;
class ClSampleArray;
class QWidget;
class TPedigreeEditDlg;

void RegisterPedigreeModule(St_Module &module);

// Creates the window on first use over the samples (an empty list made once
// when there are none) and shows it without waiting; changed runs after its
// edits of the samples.
TPedigreeEditDlg *ShowPedigreeWindow(ClSampleArray *samples, QWidget *parent, std::function<void()> changed = {});
// The kept window, or null.
TPedigreeEditDlg *GetPedigreeWindow();
// Frees the kept window; the project whose samples it was given is closing.
void FreePedigreeDialog();
