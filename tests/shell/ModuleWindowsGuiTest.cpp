// The module windows without a designed size (MS-MLPA, MSI, Project
// Comparison) open over the whole available area of their screen, on a
// 1600x1000 and on a 940x640 screen beside it; pictures of each are saved.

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
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ScreenFit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTest>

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
    // frame must be the screen's available area. The picture is saved by name.
    void Check(const std::function<std::unique_ptr<QWidget>(QWidget *owner)> &make, const char *name)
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
