// Printing from the modal MLPA and MSI windows on an X display with a window
// manager, driven by real mouse clicks and keys (xdotool): the preview comes
// up above the window and takes the clicks, closes by the window manager and
// by its own button, and "Ok" prints straight to the PDF printer; each time
// the analysis window takes input again. Run by scripts/desktop-test.sh.

#include "tests/mlpa/PrtCnvMLPAProject.h"
#include "tracecompare/IdentifilerRuns.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/instability/msi/MSIForms.h"
#include "modules/instability/msi_qt/DlgMSIAnalysis.h"
#include "modules/instability/msi_qt/MSIModule.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa_qt/DlgMLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewModule.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "reports/print/PrintLayer.h"
#include "reports/print_qt/PrintPreview.h"
#include "tests/common/QtTestSupport.h"
#include "tests/common/TempFolder.h"
#include "tests/desktop/DesktopScript.h"

#include <QAbstractButton>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("desktop_gui_tests"));

// The page count pdfinfo reads from the file; 0 without a readable file.
int PdfPages(const std::string &path)
{
    if (!QFile::exists(QString::fromStdString(path)))
        return 0;
    QProcess info;
    info.start("pdfinfo", {QString::fromStdString(path)});
    if (!info.waitForFinished(10000) || info.exitCode() != 0)
        return 0;
    const QRegularExpressionMatch pages =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(info.readAllStandardOutput());
    return pages.hasMatch() ? pages.captured(1).toInt() : 0;
}

class PrintDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgressDlg->Close();
        savedPrinter = PrinterDialog();
        // The chosen printer: a PDF file, one per print.
        PrinterDialog() = [this](QPrinter &printer, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(Printed(++printerCalls)));
            return true;
        };
        main.setWindowTitle("Plexotrace");
        main.resize(1600, 1000);
        main.show();
    }
    void TearDown() override { PrinterDialog() = savedPrinter; }

    std::string Printed(int n) { return folder.File("print" + std::to_string(n) + ".pdf"); }

    // The print of the window through its options dialog: "Preview" with the
    // page turned and printed in the preview, closed by closing (alt+F4 the
    // window manager's close, else the preview's own button); or "Ok".
    void AddPrint(ClDesktopScript &script, const std::function<QWidget *()> &window, const QString &printButton,
                  bool preview, bool closeByWindowManager)
    {
        const std::string tag = preview ? "preview" : "ok";
        script.Add("the window takes input: " + tag, [=] {
            QWidget *w = window();
            return w && w->isVisible() && w->isEnabled() && w->isActiveWindow() && ToolButton(w, printButton);
        }, [=] { Click(*ToolButton(window(), printButton)); });
        const QString choice = preview ? "&Preview" : "&Ok      ";
        script.Add("the options dialog: " + tag, [=] {
            return FindButton<QPushButton>(QApplication::activeModalWidget(), choice) != nullptr &&
                   QApplication::activeModalWidget()->isActiveWindow();
        }, [=] { Click(*FindButton<QPushButton>(QApplication::activeModalWidget(), choice)); });
        if (preview) {
            auto pages = std::make_shared<int>(0);
            script.Add("the preview is shown with its pages", [] {
                return FrmPrintPreview->isVisible() && FrmPrintPreview->isActiveWindow() &&
                       FrmPrintPreview->State.Status == En_PagingStatus::Done && FrmPrintPreview->State.PageCount > 1;
            }, [pages, window] {
                *pages = FrmPrintPreview->State.PageCount;
                // The screen as it is, for a look.
                if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
                    QProcess::execute("import", {"-window", "root", QString(dir) + "/desktop_preview_over_" +
                                                     window()->windowTitle() + ".png"});
                Click(*FindButton<QPushButton>(FrmPrintPreview, ">"));
            });
            script.Add("the preview takes the click on \">\"", [] { return FrmPrintPreview->State.CurrentPage == 2; },
                       [] { Click(*ToolButton(FrmPrintPreview, "Print")); });
            const int file = printed + 1;
            script.Add("the preview's Print prints every page",
                       [this, file, pages] { return PdfPages(Printed(file)) == *pages; }, [=] {
                if (closeByWindowManager)
                    Key("alt+F4");
                else
                    Click(*FindButton<QPushButton>(FrmPrintPreview, "&Close"));
            });
            script.Add("the preview closes", [] { return !FrmPrintPreview->isVisible(); });
        } else {
            const int file = printed + 1;
            script.Add("\"Ok\" prints", [this, file] { return PdfPages(Printed(file)) > 0; });
            ++printed;
        }
        if (preview)
            ++printed;
        script.Add("the window is enabled again: " + tag, [=] {
            QWidget *w = window();
            return w && w->isEnabled() && QApplication::activeModalWidget() == w;
        });
    }

    // Three prints from the analysis window of type T: the preview closed by
    // the window manager, "Ok", the preview closed by its button; a print
    // cancelled by Escape; then Escape closes the window.
    template <typename T> void AddPrintsAndClose(ClDesktopScript &script, const QString &printButton)
    {
        const auto window = []() -> QWidget * { return VisibleWindow<T>(); };
        AddPrint(script, window, printButton, true, true);
        AddPrint(script, window, printButton, false, false);
        AddPrint(script, window, printButton, true, false);
        // Escape in the options dialog cancels the print.
        script.Add("the window takes input: cancel", [=] {
            QWidget *w = window();
            return w && w->isEnabled() && w->isActiveWindow() && ToolButton(w, printButton);
        }, [=] { Click(*ToolButton(window(), printButton)); });
        script.Add("the options dialog: cancel", [] {
            return FindButton<QPushButton>(QApplication::activeModalWidget(), "&Cancel") != nullptr &&
                   QApplication::activeModalWidget()->isActiveWindow();
        }, [] { Key("Escape"); });
        script.Add("the window closes by Escape",
                   [=] {
                       return window() && window()->isEnabled() && window()->isActiveWindow() &&
                              QApplication::activeModalWidget() == window();
                   },
                   [] { Key("Escape"); });
    }

    TempFolder folder;
    ClRecordingMessageSink messages;
    std::function<bool(QPrinter &, QWidget *)> savedPrinter;
    TFrmPrintPreview preview;
    QWidget main;
    // The prints the script asks for, and those the printer dialog saw.
    int printed = 0;
    int printerCalls = 0;
};

TEST_F(PrintDesktop, TheMLPAReportThroughThePreviewAndThroughOk)
{
    RegisterModule(RegisterTraceCompareModule);
    RegisterModule(RegisterMLPAViewModule);
    {
        ClProject project;
        ASSERT_TRUE(LoadPrtCnvMLPAProject(project));
        const St_MLPADialogs savedDialogs = MLPADialogs();
        MLPADialogs().AnalysisSettings = [](St_TraceCompareOption &options, QWidget *) {
            options.CompareType = 1;
            return true;
        };
        ASSERT_EQ(project.RunMLPA(), 1);
        ClMLPACompareSet &set = GetMLPACompareSet(project.Samples);
        set.SetReference(project.Samples.GetItem(PrtCnvK6));
        set.Compare(nullptr);
        MLPADialogs() = savedDialogs;

        ClDesktopScript script;
        AddPrintsAndClose<TDlgMLPAAnalysis>(script, "Print Report");
        script.Run([&] { ShowMLPAAnalysisWindow(project, &main); });
        EXPECT_EQ(printerCalls, 3);
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(preview.isVisible());
        // The page "Ok" printed, for a look.
        if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
            QFile::copy(QString::fromStdString(Printed(2)), QString(dir) + "/mlpa_printed.pdf");
    }
    UnregisterModule("MLPA");
    UnregisterModule("Trace Compare");
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}

TEST_F(PrintDesktop, TheMSIReportThroughThePreviewAndThroughOk)
{
    RegisterModule(RegisterMSIModule);
    St_IdentifilerProject runs;
    runs.AddRun("Positive Control.fsa", SampleType_Normal, "Positive Control copy.fsa", IdentifilerAnalysisType);
    ClProject project;
    for (std::unique_ptr<ClSample> &s : runs.Samples)
        project.Samples.Add(s.release());
    project.SetPanel(runs.Panel.get());
    project.FileName = folder.File("msi run.bfp");
    ClMSISet set;
    const std::string groups = folder.File("groups.txt");
    // The positive control as reference of its copy and the mixture: two pages.
    std::ofstream(groups) << project.Samples.GetItem(1)->GetDisplayName(true) << "\t"
                          << project.Samples.GetItem(4)->GetDisplayName(true) << "\t"
                          << project.Samples.GetItem(3)->GetDisplayName(true) << "\n";
    set.Options.GroupFileName = groups;

    ClDesktopScript script;
    AddPrintsAndClose<TDlgMSIAnalysis>(script, "Print");
    script.Run([&] { MSIDialogs().Window(set, project, &main); });
    UnregisterModule("MSI");
    EXPECT_EQ(printerCalls, 3);
    EXPECT_TRUE(main.isEnabled());
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}

} // namespace

// Page Up, Page Down, Home and End turn the preview's page from each place
// the focus can be in the preview (the zoom box, the page view after a click
// on it) and leave the zoom as it was.
TEST_F(PrintDesktop, ThePageKeysTurnThePageWhereverTheFocusIs)
{
    ClPrintReport report;
    report.Title = "Keys";
    ClPrintBand *detail = report.AddBand(En_BandType::Detail);
    detail->Height = 100;
    detail->ForceNewPage = true;
    int record = 0;
    report.NeedData = [&] { return ++record <= 5; };
    report.BeforePrint = [&] { record = 0; };

    constexpr int Zoom = 130;
    QSpinBox *zoom = preview.findChild<QSpinBox *>();
    QScrollArea *view = preview.findChild<QScrollArea *>();
    ASSERT_TRUE(zoom && view);
    struct St_Focus {
        const char *what;
        QWidget *target;
    };
    const St_Focus focuses[] = {{"the zoom box", zoom}, {"the page view", view->viewport()}};
    struct St_Press {
        const char *key;
        int page;
    };
    const St_Press presses[] = {{"Next", 2}, {"Next", 3}, {"Prior", 2}, {"End", 5}, {"Prior", 4}, {"Home", 1}};

    ClDesktopScript script;
    script.Add("the preview is shown with its pages", [&] {
        return preview.isVisible() && preview.isActiveWindow() && preview.State.Status == En_PagingStatus::Done &&
               preview.State.PageCount == 5;
    }, [&] { zoom->setValue(Zoom); });
    for (const St_Focus &focus : focuses)
        for (const St_Press &press : presses) {
            const std::string step = std::string(press.key) + " in " + focus.what;
            QWidget *target = focus.target;
            // The focus widget a click there gives: the spin box, or the scroll area of the page.
            QWidget *focused = target == zoom ? static_cast<QWidget *>(zoom) : view;
            script.Add("the preview takes a click: " + step, [] { return true; }, [target] {
                // Away first: a click waits for the pointer to arrive, which it does not where it already is.
                QProcess::execute("xdotool", {"mousemove", "0", "0"});
                Click(*target);
            });
            script.Add("the focus is in " + std::string(focus.what) + ": " + step,
                       [focused] { return focused->hasFocus(); }, [key = press.key] { Key(key); });
            script.Add("the page turns: " + step, [&, page = press.page] { return preview.State.CurrentPage == page; },
                       [&, step] {
                           EXPECT_EQ(preview.State.Zoom, Zoom) << step;
                           EXPECT_EQ(zoom->value(), Zoom) << step;
                       });
        }
    script.Add("the preview closes", [] { return true; }, [&] { preview.close(); });
    script.Run([&] { preview.Preview(&report); });
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}
