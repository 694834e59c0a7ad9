#include "IdentifilerStageTest.h"

#include "ViewFixtures.h"
#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "tests/project/RealPlate.h"
#include "tests/sample/SampleFixtures.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <vector>

::testing::AssertionResult ClIdentifilerStageTest::OpenIdentifilerProject(int lastStage, int width, int height)
{
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *toolbarPanel = new QWidget(&window);
    toolbarPanel->setLayout(new QHBoxLayout);
    // The window is the Qt parent and deletes the area, so the raw member pointer owns nothing.
    area = new TStageArea(nullptr, &window);
    area->ToolBarHost().SetHostPanel(toolbarPanel);
    layout->addWidget(toolbarPanel);
    layout->addWidget(area, 1);
    window.resize(width, height);
    window.show();
    navigator = std::make_unique<ClProjectNavigator>(area);
    navigator->MakeCurrent();
    std::vector<int16_t> flags;
    if (!navigator->CreateProject(IdentifilerPlatePaths(1), flags))
        return ::testing::AssertionFailure() << "the project could not be created from the runs";
    ClProject &project = navigator->Project;
    project.Options = IdentifilerOptions();
    project.AnalysisType = IdentifilerAnalysisType;
    const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    const std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    project.ChangePanel(panel.get());
    project.SetSizeStandard(standard.get());
    project.SetReferenceSample(0);
    if (!navigator->RunStagesAndShow(0, lastStage))
        return ::testing::AssertionFailure() << "the run to stage " << lastStage << " failed";
    // A successful run alone is not enough: the tests work on the view of this stage.
    if (navigator->GetCurrentStage() != lastStage)
        return ::testing::AssertionFailure() << "stage " << navigator->GetCurrentStage() << " is shown";
    // Lets pending layout and paint events run, so that the widgets have their final sizes when a
    // test measures them.
    QApplication::processEvents();
    return ::testing::AssertionSuccess();
}

void ClIdentifilerStageTest::CloseIdentifilerProject()
{
    navigator.reset();
    SetCurrentProject(nullptr);
    SetStageViewFactory({});
    SetReportFrameFactory({});
}

void ClIdentifilerStageTest::Resize(int width, int height)
{
    window.resize(width, height);
    QApplication::processEvents();
}
