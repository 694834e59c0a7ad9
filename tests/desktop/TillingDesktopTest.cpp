// The TILLING window run from the main window's action on the AFLP runs, on
// an X display with a window manager: closed by its close button, by Escape,
// and maximised after a re-run with a changed option by the window manager;
// each time the main window takes input again and the start guide is back. A
// re-run that fails shows its message over the window while the views keep
// what they showed. Opened from a maximised main window, it lies within the
// screen with its gel, charts, peak table and report shown.

#include "sample/SampleFixtures.h"

#include "app/navigator/ProjectNavigator.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "app/dialogs_qt/StartGuide.h"
#include "app/ui/FrmMain.h"
#include "app/ui/StartGuideHost.h"
#include "moduleseam/Module.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/ui/DlgTilling.h"
#include "modules/tilling/ui/TillingChartFrame.h"
#include "modules/tilling/ui/TillingReportFrame.h"
#include "modules/tilling/ui/TillingModule.h"
#include "panels/model/SizeStandardXml.h"
#include "platform/messages/Messages.h"
#include "platform/messages_qt/QtMessageSink.h"
#include "tests/common/AbifTestTraces.h"
#include "tests/common/QtTestSupport.h"
#include "tests/common/TempProgramFolder.h"
#include "tests/common/TestFiles.h"
#include "tests/desktop/DesktopScript.h"
#include "tests/tilling/AflpTilling.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/QcPlotWidget.h"

#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>

#include <filesystem>

namespace {

// Looked up afresh on each call, because the window exists only while the action runs; null before
// it opens and after it closes, so the steps test it before using it.
TDlgTilling *TillingWindow() { return VisibleWindow<TDlgTilling>(); }

// A program folder with the user database, the TILLING module registered, the
// AFLP runs' size standard saved and the main window's import reading the
// runs; no message may be left shown.
class TillingDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::filesystem::copy_file(std::filesystem::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql",
                                   program.File("UserDatabase.sql"));
        ProgressDlg->Close();
        RegisterModule(RegisterTillingModule);
        // Saved before a test puts its own Options callback in. That callback refers to the test's
        // locals, so TearDown must put the saved dialogs back before the next test.
        savedDialogs = TillingDialogs();
        standard = program.File("LIZ500.xml");
        ASSERT_TRUE(SaveSizeStandardXml(*MakeIdentifilerStandard(), standard));
        // Stands in for the import dialog: it fills in the run files and returns true, as a
        // confirmed dialog would.
        dialogs.ImportData = [](St_ImportRequest &request) {
            for (const char *name : AflpRuns)
                request.Files.push_back(TestDataPath(std::string("runs/aflp/") + name));
            return true;
        };
    }

    void TearDown() override
    {
        TillingDialogs() = savedDialogs;
        UnregisterModule("Tilling");
        // The streamed part is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    }

    TempProgramFolder program;
    ClRecordingMessageSink messages;
    St_TillingDialogs savedDialogs;
    std::string standard;
    St_ShellDialogs dialogs;
};

TEST_F(TillingDesktop, ClosingTheWindowAnyWayGivesTheMainWindowBack)
{
    int runs = 0;
    bool missingStandard = false;
    // Every confirmation changes the range's end.
    TillingDialogs().Options = [&](St_TillingOption &options, int, QWidget *) {
        SetAflpTillingOptions(options, missingStandard ? program.File("missing.xml") : standard);
        // The counter goes up first, so the first confirmation gives 480, the second 470, the
        // third 480. A re-run therefore always gets another end than the run before it.
        options.EndSize = ++runs % 2 ? 480 : 470;
        return true;
    };
    SetRunOptionsEditor([](ClProject &, bool) { return true; });
    TFrmMagic *guide = nullptr;
    // The hooks go into the dialogs before the main window is built from them, while the guide
    // does not exist yet; the pointer is filled in below and set back to null before the guide is
    // destroyed.
    SetStartGuideHooks(dialogs, guide);
    {
        TFrmMain main(dialogs);
        ClStartGuideHost guideHost(main);
        TFrmMagic startGuide(guideHost, &main);
        guide = &startGuide;
        main.resize(1200, 800);
        main.show();
        main.SetWizardVisible(true);
        main.Action("actImportData")->trigger();
        ASSERT_NE(main.GetNavigator(), nullptr);
        ASSERT_EQ(main.GetNavigator()->Project.Samples.GetCount(), 9);
        QAction *tilling = main.Action("actTilling");
        ASSERT_NE(tilling, nullptr);
        // The state wanted before the first opening and after every closing. It is asserted once
        // up front, so that a later failure points to the window just closed.
        const auto mainTakesInput = [&] {
            return main.centralWidget()->isEnabled() && main.menuBar()->isEnabled() && startGuide.isVisible() &&
                   QApplication::activeModalWidget() == nullptr;
        };
        ASSERT_TRUE(mainTakesInput()) << "the start guide is shown";
        // One way of closing the window. RerunFails has an effect only together with
        // MaximiseAndRerun, since the failure comes from the re-run's settings.
        struct St_Way {
            const char *What;
            bool MaximiseAndRerun;
            bool RerunFails;
            std::function<void(TDlgTilling &)> Close;
        };
        const St_Way ways[] = {
            {"the window manager's close, maximised after a re-run", true, false, [](TDlgTilling &) { Key("alt+F4"); }},
            {"Escape", false, false, [](TDlgTilling &) { Key("Escape"); }},
            {"the window manager's close", false, false, [](TDlgTilling &) { Key("alt+F4"); }},
            {"the window manager's close, maximised after a re-run that fails", true, true,
             [](TDlgTilling &) { Key("alt+F4"); }},
        };
        for (const St_Way &way : ways) {
            SCOPED_TRACE(way.What);
            // The failing re-run's message is a real message box, whose event
            // loop repaints the window behind it.
            ClQtMessageSink boxes;
            // The expected message goes to the box and not to the recorder, so TearDown still
            // finds the recorder empty. The recorder is put back at the end of the pass, before
            // this pass's sink is destroyed.
            if (way.RerunFails)
                SetMessageSink(&boxes);
            // The first run of each pass must succeed, or there would be no window to re-run from;
            // only the re-run step may switch to the missing file.
            missingStandard = false;
            ClDesktopScript script;
            script.Add("the window is shown", [] {
                return TillingWindow() && TillingWindow()->isActiveWindow();
            }, [&] {
                if (way.MaximiseAndRerun)
                    TillingWindow()->showMaximized();
            });
            if (way.MaximiseAndRerun) {
                script.Add("the window is maximised", [] {
                    // Laid out at the screen's width, so that the click meets the button.
                    return TillingWindow()->isMaximized() && TillingWindow()->width() > 1500 &&
                           TillingWindow()->isActiveWindow() &&
                           ToolButton(TillingWindow(), "Analysis Settings");
                }, [&] {
                    // Set before the click, because the click leads to the Options callback, which
                    // reads the flag to choose the size standard's file.
                    missingStandard = way.RerunFails;
                    Click(*ToolButton(TillingWindow(), "Analysis Settings"));
                });
                // Taken while the script is built, before the window opens. Opening confirms the
                // options once, so with runs at 0 this is 1, and the step below waits until the
                // re-run has made it 2.
                const int before = runs + 1;
                script.Add("the settings are confirmed", [&runs, before] { return runs > before; });
                if (way.RerunFails)
                    script.Add("the run's message is shown", [] {
                        return qobject_cast<QMessageBox *>(QApplication::activeModalWidget()) != nullptr;
                    }, [] { Key("Return"); });
                // The window being the active modal widget again means that no message box is left
                // above it, so the closing key will reach the window.
                script.Add("the re-run is done", [] {
                    return TillingWindow() && TillingWindow()->isActiveWindow() &&
                           QApplication::activeModalWidget() == TillingWindow();
                });
            }
            script.Add("the window closes", [] { return TillingWindow() && TillingWindow()->isActiveWindow(); },
                       [&] { way.Close(*TillingWindow()); });
            // The trigger returns only after the window's modal loop has ended, so the steps above
            // run inside this call and the checks below see the state after closing.
            script.Run([&] { tilling->trigger(); });
            EXPECT_EQ(TillingWindow(), nullptr);
            EXPECT_TRUE(mainTakesInput()) << "the main window is left busy or blocked, or the guide hidden";
            SetMessageSink(&messages);
        }
        main.GetNavigator()->Project.Modified = false;
        guide = nullptr;
    }
    // The editor is set outside the fixture's saved dialogs, so TearDown does not undo it and it
    // is cleared here.
    SetRunOptionsEditor({});
}

TEST_F(TillingDesktop, TheWindowOpensWithinTheScreenShowingItsChartsAndReport)
{
    TillingDialogs().Options = [&](St_TillingOption &options, int, QWidget *) {
        SetAflpTillingOptions(options, standard);
        return true;
    };
    {
        TFrmMain main(dialogs);
        main.showMaximized();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
        main.Action("actImportData")->trigger();
        ASSERT_NE(main.GetNavigator(), nullptr);
        ASSERT_EQ(main.GetNavigator()->Project.Samples.GetCount(), 9);
        ClDesktopScript script;
        // All checks run inside the window's modal loop, as the action of the only step. They are
        // EXPECTs and not ASSERTs, because an early return would skip the Escape at the end and
        // leave the modal loop open.
        script.Add("the window is shown", [] { return TillingWindow() && TillingWindow()->isActiveWindow(); }, [] {
            // The window manager has placed and framed it.
            QTest::qWait(300);
            TDlgTilling &window = *TillingWindow();
            // The available area leaves out panels and docks, and the frame includes the window
            // manager's borders and title bar, so the whole framed window must fit.
            const QRect area = window.screen()->availableGeometry();
            const QRect frame = window.frameGeometry();
            EXPECT_TRUE(area.contains(frame)) << "frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                              << "x" << frame.height() << " on " << area.width() << "x"
                                              << area.height();
            // On an available area of 1600 by 1000 the window must be at least 1440 wide and 800
            // high, measured without its frame.
            EXPECT_GE(window.width(), area.width() * 9 / 10);
            EXPECT_GE(window.height(), area.height() * 8 / 10);
            // Checks that a part is visible, lies wholly inside the window and has at least the
            // given height when tall is true, else the given width. The part must be a descendant
            // of the window for mapTo to work.
            const auto shown = [&](QWidget *part, int least, bool tall) {
                EXPECT_TRUE(part->isVisible()) << part->metaObject()->className();
                EXPECT_TRUE(window.rect().contains(QRect(part->mapTo(&window, QPoint(0, 0)), part->size())));
                EXPECT_GE(tall ? part->height() : part->width(), least) << part->metaObject()->className();
            };
            shown(window.lvSamples, 100, false);
            shown(window.ReportFrame, 250, false);
            shown(window.GelImage, 80, true);
            TTillingChartFrame &frameOfCharts = *window.ChartFrame;
            for (QWidget *chart : {static_cast<QWidget *>(frameOfCharts.RefChart),
                                   static_cast<QWidget *>(frameOfCharts.Chart),
                                   static_cast<QWidget *>(frameOfCharts.MutChart)})
                shown(chart, 90, true);
            shown(frameOfCharts.grdPeakTable, 40, true);
            // Window 0 stands for the whole screen, so the picture also shows what surrounds the
            // window. The available size goes into the name, as in
            // "tilling-window-opened_1600x1000", which keeps pictures from different screens
            // apart.
            SaveScreenshot(window.screen()->grabWindow(0).toImage(),
                           ("tilling-window-opened_" + std::to_string(area.width()) + "x" +
                            std::to_string(area.height()))
                               .c_str());
            // Sent last, since it closes the window that the checks above refer to and lets the
            // trigger below return.
            Key("Escape");
        });
        script.Run([&] { main.Action("actTilling")->trigger(); });
        EXPECT_EQ(TillingWindow(), nullptr);
        main.GetNavigator()->Project.Modified = false;
    }
}

} // namespace
