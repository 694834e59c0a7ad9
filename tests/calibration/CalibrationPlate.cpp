/*
 * Builds the plate the calibration tests share. The runs are loaded and called once, then two
 * fragments are disabled and the first stage is run again. Ran stays false if loading or that
 * stage fails.
 */
#include "CalibrationPlate.h"

#include "app/project/ProgressModel.h"
#include "tests/project/RealPlate.h"

St_CalibrationPlate::St_CalibrationPlate() : Project(std::make_unique<ClProject>())
{
    ProgressDlg->Close();
    if (!LoadAndRunIdentifiler(*Project, IdentifilerPlatePaths(1)))
        return;
    // The flags must change before the disabled list is updated and the samples are run again.
    for (int position : DisabledFragments)
        Project->SizeStandard.SIZESTDFLAG[size_t(position)] = 0;
    Project->SizeStandard.UpdateDisabledList();
    Project->Samples.ResetForRun(false);
    Ran = Project->RunStages(0, 1) == 1;
    SetCurrentProject(Project.get());
}

// Runs before the members are destroyed, so the current project never points at a freed one.
St_CalibrationPlate::~St_CalibrationPlate() { SetCurrentProject(nullptr); }

St_CalibrationPlate &CalibrationPlate()
{
    static St_CalibrationPlate plate;
    return plate;
}
