/*
 * Loads and runs the Identifiler plate on first use and keeps it as the current project until the
 * static instance is destroyed.
 */
#include "AlleleViewFixtures.h"

#include "app/project/ProgressModel.h"
#include "tests/project/RealPlate.h"

St_CalledPlate::St_CalledPlate() : Project(std::make_unique<ClProject>())
{
    ProgressDlg->Close();
    Ran = LoadAndRunIdentifiler(*Project, IdentifilerPlatePaths(1));
    SetCurrentProject(Project.get());
}

St_CalledPlate::~St_CalledPlate() { SetCurrentProject(nullptr); }

St_CalledPlate &CalledPlate()
{
    static St_CalledPlate plate;
    return plate;
}
