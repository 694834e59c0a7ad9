// The raw-data view behind the navigator's stage-view interface: made by the
// installed factory, placed in the main window's stage area with its toolbar
// docked, and reporting opened charts.

#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "ViewFixtures.h"
#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "views/stage_qt/StageViewFrame.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/SampleViewerFrame.h"

#include <QVBoxLayout>

namespace {
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("stage_view_gui_tests"));
}

TEST(RawDataStageView, MadeByTheFactoryAndPlacedInTheStageArea)
{
    TempProgramFolder programFolder;
    ClProject project;
    LoadIdentifilerSamples(project.Samples);
    RegisterModules({RegisterRawDataModule, RegisterAlleleModule});
    InstallStageViews();
    ASSERT_TRUE(GetStageViewFactory());
    EXPECT_EQ(GetStageViewFactory()(2, project), nullptr);
    std::unique_ptr<IStageView> view = GetStageViewFactory()(0, project);
    ASSERT_NE(view, nullptr);
    std::vector<std::pair<ClSample *, int>> changes;
    view->SetChartsChanged([&](IStageView *sender, ClSample *sample, int change) {
        EXPECT_EQ(sender, view.get());
        changes.push_back({sample, change});
    });

    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *toolbarPanel = new QWidget(&window);
    toolbarPanel->setLayout(new QHBoxLayout);
    TStageArea area(nullptr, &window);
    area.ToolBarHost().SetHostPanel(toolbarPanel);
    layout->addWidget(toolbarPanel);
    layout->addWidget(&area, 1);
    window.resize(1400, 900);
    window.show();

    view->RefreshAll();
    view->AttachTo(&area);
    const std::vector<ClSample *> first = view->OpenInitialCharts();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0], project.Samples.GetItem(0));
    EXPECT_FALSE(area.IsCoverShown());
    auto &stage = dynamic_cast<TStageViewFrame &>(*view);
    EXPECT_EQ(area.ToolBarHost().DockedToolBar(), stage.Viewer().ToolBarFrame());
    EXPECT_TRUE(view->OpenChart(project.Samples.GetItem(3)));
    EXPECT_EQ(view->GetOpenSamples(), (std::vector<ClSample *>{project.Samples.GetItem(0), project.Samples.GetItem(3)}));
    EXPECT_EQ(changes.back(), std::make_pair(project.Samples.GetItem(3), 1));
    QApplication::processEvents();
    SaveScreenshot(window, "stage_area_rawdata");
    view->AttachTo(nullptr);
    EXPECT_TRUE(area.IsCoverShown());
}
