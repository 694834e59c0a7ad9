// The module windows without a designed size (MS-MLPA, MSI, Project
// Comparison, TILLING) open over the whole available area of their screen, on
// a 1600x1000 and on a 940x640 screen beside it; pictures of each are saved.

#include "allele/AlleleViewFixtures.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "msmlpa/PrtCnvProject.h"
#include "app/project/Project.h"
#include "modules/forensic/prjcompare_qt/DlgProjectCompare.h"
#include "modules/instability/msi/MSIAnalysis.h"
#include "modules/instability/msi_qt/DlgMSIAnalysis.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa_qt/DlgMSMLPAAnalysis.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/ui/DlgTilling.h"
#include "modules/tilling/ui/TillingChartFrame.h"
#include "modules/tilling/ui/TillingReportFrame.h"
#include "panels/model/SizeStandardXml.h"
#include "sample/SampleFixtures.h"
#include "tilling/AflpTilling.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/QcPlotWidget.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ScreenFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

// Two offscreen screens side by side, set before the application starts.
const bool g_screens = [] {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("plexo_module_window_screens_" + std::to_string(::getpid()) + ".json"))
                                 .string();
    std::ofstream(path) << R"({"screens": [)"
                        << R"({"name": "large", "x": 0, "y": 0, "width": 1600, "height": 1000, "logicalDpi": 96},)"
                        << R"({"name": "small", "x": 1600, "y": 0, "width": 940, "height": 640, "logicalDpi": 96}]})";
    setenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + path).c_str(), 1);
    return true;
}();

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("module_window_gui_tests"));

QScreen *ScreenOfSize(int width)
{
    for (QScreen *screen : QGuiApplication::screens())
        if (screen->geometry().width() == width)
            return screen;
    return nullptr;
}

// Over the copy-number runs of the MS-MLPA tests and the called Identifiler plate.
class ModuleWindowsGuiTest : public PrtCnvProjectTest {
protected:
    // The window made by make over a main window that fills the screen: its
    // frame must be the screen's available area, and it passes the further
    // checks as shown. The picture is saved by name.
    void Check(const std::function<std::unique_ptr<QWidget>(QWidget *owner)> &make, const char *name,
               const std::function<void(QWidget &window)> &shown = {})
    {
        for (const int width : {1600, 940}) {
            SCOPED_TRACE(width);
            QScreen *screen = ScreenOfSize(width);
            ASSERT_NE(screen, nullptr);
            const QRect area = screen->availableGeometry();
            QWidget owner;
            owner.setGeometry(area);
            owner.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
            ASSERT_EQ(owner.screen(), screen);
            const std::unique_ptr<QWidget> window = make(&owner);
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
            QApplication::processEvents();
            EXPECT_EQ(window->frameGeometry(), area);
            if (shown)
                shown(*window);
            SaveScreenshot(*window, (std::string(name) + "_" + std::to_string(width)).c_str());
            window->close();
        }
    }

    ClRecordingMessageSink messages;
    TempFolder folder;
};

} // namespace

TEST_F(ModuleWindowsGuiTest, MSMLPAFillsTheScreen)
{
    // The K6 run as the reference of the other six.
    const std::string groups = folder.File("groups.txt");
    {
        std::ofstream out(groups);
        out << "> MS-MLPA groups\n" << PrtCnvRunFiles[5];
        for (const char *file : PrtCnvRunFiles)
            out << '\t' << file;
        out << '\n';
    }
    ClMSMLPA_Set set;
    set.Options.GroupFileName = groups;
    Check(
        [&](QWidget *owner) {
            auto window = std::make_unique<TDlg_MSMLPA_Analysis>(owner, set, *project);
            window->Refresh();
            return window;
        },
        "msmlpa_window");
}

TEST_F(ModuleWindowsGuiTest, MSIFillsTheScreen)
{
    St_CalledPlate &plate = CalledPlate();
    ASSERT_TRUE(plate.Ran);
    ClMSISet set;
    Check([&](QWidget *owner) { return std::make_unique<TDlgMSIAnalysis>(owner, set, *plate.Project); },
          "msi_window");
}

TEST_F(ModuleWindowsGuiTest, ProjectComparisonFillsTheScreen)
{
    St_CalledPlate &plate = CalledPlate();
    ASSERT_TRUE(plate.Ran);
    Check([&](QWidget *owner) { return std::make_unique<TDlgProjectCompare>(*plate.Project, owner); },
          "project_comparison_window");
}

// The AFLP runs analysed over the size standard: the sample list, the gel, the
// three charts with the peak table under them and the report all show.
TEST_F(ModuleWindowsGuiTest, TillingFillsTheScreenAndShowsItsChartsAsItOpens)
{
    const std::string standard = folder.File("LIZ500.xml");
    ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
    ClProject runs;
    for (std::unique_ptr<ClSample> &sample : LoadAflpRuns())
        runs.Samples.Add(sample.release());
    ASSERT_EQ(runs.Samples.GetCount(), 9);
    ClTilling model;
    for (ClSample *sample : runs.Samples.GetVector())
        model.AddSample(sample);
    ASSERT_EQ(AnalyseAflpTilling(model, standard), En_TillingRun::Done) << model.GetRunMessage();
    Check([&](QWidget *owner) { return std::make_unique<TDlgTilling>(model, runs, owner); }, "tilling_window",
          [](QWidget &shown) {
              auto &window = static_cast<TDlgTilling &>(shown);
              const QRect client = window.rect();
              const auto inside = [&](QWidget *part) {
                  return part->isVisible() && client.contains(QRect(part->mapTo(&window, QPoint(0, 0)), part->size()));
              };
              EXPECT_TRUE(inside(window.lvSamples));
              EXPECT_TRUE(inside(window.ReportFrame));
              EXPECT_GE(window.ReportFrame->width(), 250);
              EXPECT_GE(window.lvSamples->width(), 100);
              EXPECT_TRUE(inside(window.GelImage));
              EXPECT_GE(window.GelImage->height(), 80);
              TTillingChartFrame &frame = *window.ChartFrame;
              EXPECT_GE(frame.width(), 350);
              // Each chart keeps room for its curves between its axes.
              for (QWidget *chart : {static_cast<QWidget *>(frame.RefChart), static_cast<QWidget *>(frame.Chart),
                                     static_cast<QWidget *>(frame.MutChart)}) {
                  EXPECT_TRUE(inside(chart));
                  EXPECT_GE(chart->height(), 90);
              }
              EXPECT_TRUE(inside(frame.grdPeakTable));
              EXPECT_GE(frame.grdPeakTable->height(), 40);
          });
}

// Before any window of the program is shown the frame is not known: the
// window's client area is then the whole available area.
TEST_F(ModuleWindowsGuiTest, WithoutAnOwnerTheWindowTakesTheAreaOfTheScreenUnderIt)
{
    QScreen *small = ScreenOfSize(940);
    ASSERT_NE(small, nullptr);
    QWidget window;
    window.move(small->geometry().topLeft() + QPoint(10, 10));
    EXPECT_EQ(WindowScreen(window), small);
    EXPECT_EQ(KnownFrameMargins(window), QMargins());
    FitToAvailableArea(window);
    EXPECT_EQ(window.geometry(), small->availableGeometry());
}
