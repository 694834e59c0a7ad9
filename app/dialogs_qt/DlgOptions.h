#pragma once
// The run wizard / project option settings over one project.

class ClProject;
class QWidget;

// Creates the dialog over the project in the wizard face ("Run Wizard") or the
// classic one ("Project Option Settings"), shows the template page modally
// and, on OK, stores the run settings into the project and marks it modified.
// True when OK was pressed.
bool ShowOptionsDialog(ClProject *project, bool wizard, QWidget *parent = nullptr);
