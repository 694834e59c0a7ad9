// The preview window and the print dialogs on real widgets.
#include "common/FileSizeLimit.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "app/navigator/StageView.h"
#include "platform/messages/Messages.h"
#include "reports/print_qt/MLPAPrintOptionDialog.h"
#include "reports/print_qt/PageSetupDialog.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "reports/print_qt/ReportSetupDialog.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <sys/stat.h>

// Runs the print preview, the setup dialogs, printing to a PDF file and the analysis print run on
// real Qt widgets. BuildReport supplies the small report that the preview, file and run tests page
// through. Calls that block in an event loop of their own, such as a preview or a modal dialog,
// are driven by a handler set up before the call, which then closes the window. Globals such as
// the current report frame, the message sink and the printer dialog outlive a test, so a test that
// changes one puts it back.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("print_gui_tests"));

namespace {

namespace fs = std::filesystem;

// Five pages, each with a header line and a framed box.
void BuildReport(ClPrintReport &report)
{
    ClPrintBand *header = report.AddBand(En_BandType::PageHeader);
    header->Height = 12;
    St_PrintFont title;
    title.Family = "Times New Roman";
    title.Size = 18;
    title.Bold = true;
    auto *caption = header->Add<ClPrintSysData>();
    caption->Data = En_SysData::ReportTitle;
    caption->Font = title;
    caption->AlignToBand = true;
    caption->Align = En_PrintAlign::Center;
    caption->Height = 8;
    auto *page = header->Add<ClPrintSysData>();
    page->Caption = "Page ";
    page->Align = En_PrintAlign::Right;
    page->AlignToBand = true;
    page->Top = 6;
    page->Height = 4;
    report.Title = "Allele Report";
    ClPrintBand *detail = report.AddBand(En_BandType::Detail);
    // A band of 200 is more than half the height of a Letter page (279.4), so two records cannot
    // share a page and five records make five pages.
    detail->Height = 200;
    auto *box = detail->Add<ClPrintShape>();
    box->Width = 120;
    box->Height = 80;
    box->BrushStyle = En_BrushStyle::Horizontal;
    auto record = std::make_shared<int>(0);
    // The counter is behind a shared pointer because a std::function may be copied, and the copies
    // must count together. Calls one to five return true; the sixth makes it 6, sets it back to 0
    // and returns false, so the same report can be generated again.
    report.NeedData = [record] { return ++*record <= 5 || (*record = 0, false); };
}

} // namespace

TEST(PrintPreviewWindow, PagesStatusNavigationAndZoom)
{
    // The constructor makes the window known through the global FrmPrintPreview, which is how code
    // that is not handed a preview can reach it.
    TFrmPrintPreview preview;
    EXPECT_EQ(FrmPrintPreview, &preview);
    ClPrintReport report;
    BuildReport(report);
    preview.SetMargins({1440, 1500, 1440, 1500});
    preview.SetPortrait(true);
    preview.AttachReport(&report, {}, {});
    EXPECT_FALSE(preview.OptionsAction()->isEnabled()); // no options callback
    EXPECT_EQ(preview.StatusLabel()->text(), "  Ready");
    preview.resize(900, 900);
    preview.show();
    ASSERT_TRUE(preview.Generate());
    EXPECT_EQ(preview.StatusLabel()->text(), "  Done");
    EXPECT_EQ(preview.PageLabel()->text(), "Page 1/5");
    // The keys go to the window, not to the page field: End jumps to page 5 and Page Up goes one
    // back to 4.
    QTest::keyClick(&preview, Qt::Key_End);
    EXPECT_EQ(preview.State.CurrentPage, 5);
    QTest::keyClick(&preview, Qt::Key_PageUp);
    EXPECT_EQ(preview.State.CurrentPage, 4);
    preview.PageEdit()->setText("2");
    QTest::keyClick(preview.PageEdit(), Qt::Key_Return);
    EXPECT_EQ(preview.State.CurrentPage, 2);
    // Page 9 is outside 1 to 5, so the current page stays at 2 and the field is set back to that
    // number instead of keeping the refused text.
    preview.PageEdit()->setText("9");
    QTest::keyClick(preview.PageEdit(), Qt::Key_Return);
    EXPECT_EQ(preview.State.CurrentPage, 2);
    EXPECT_EQ(preview.PageEdit()->text(), "2");
    // The exact zoom depends on the window and the screen, so just its lower bound of 20 is
    // checked.
    preview.ZoomToWidth();
    EXPECT_GE(preview.State.Zoom, 20);
    SaveScreenshot(preview, "print_preview");

    // Landscape turns the attached report's page.
    preview.SetPortrait(false);
    // Turning the page swaps its sides: the height of the portrait page, 279.4, becomes the width.
    EXPECT_FLOAT_EQ(report.Page.Width, 279.4f);
    preview.DetachReport();
    EXPECT_EQ(preview.Report(), nullptr);
    EXPECT_EQ(preview.StatusLabel()->text(), "");
}

TEST(PrintPreviewWindow, PreviewReturnsWhenTheWindowCloses)
{
    TFrmPrintPreview preview;
    ClPrintReport report;
    BuildReport(report);
    bool optionsCalled = false;
    // Preview below does not return before the window closes, so the steps are queued first. The
    // zero timer fires once the preview's event loop runs; without the close in it the test would
    // hang.
    QTimer::singleShot(0, &preview, [&] {
        EXPECT_TRUE(preview.OptionsAction()->isEnabled());
        preview.OptionsClicked();
        preview.close();
    });
    preview.Preview(&report, [&] { optionsCalled = true; });
    EXPECT_TRUE(optionsCalled);
    // The report is a local of the caller, so the preview has to let go of it before it returns
    // and must not keep the pointer.
    EXPECT_EQ(preview.Report(), nullptr);
    EXPECT_FALSE(preview.isVisible());
}

TEST(PageSetupWindow, PaperChoiceAndRefusedMargins)
{
    ClRecordingMessageSink sink;
    IMessageSink *previous = SetMessageSink(&sink);
    TDlgPageSetup dialog;
    // Sizes and margins are in hundredths of a millimetre: 21590 by 27940 is Letter, 215.9 by
    // 279.4 mm. The edit fields show whole millimetres with decimals, so the two differ by a
    // factor of 100.
    dialog.LoadPageSetup(1, 21590, 27940, {1440, 1500, 1440, 1500}, true);
    // Entry 4 is a fixed paper, 210.0 mm wide, so its width cannot be typed over. Entry 0 gives
    // the field free again.
    dialog.PaperSize()->setCurrentIndex(4);
    EXPECT_EQ(dialog.Edit(ClPageSetupState::Width)->text(), "210.0");
    EXPECT_TRUE(dialog.Edit(ClPageSetupState::Width)->isReadOnly());
    dialog.PaperSize()->setCurrentIndex(0);
    EXPECT_FALSE(dialog.Edit(ClPageSetupState::Width)->isReadOnly());
    dialog.Landscape()->setChecked(true);
    EXPECT_FALSE(dialog.State.IsPortrait);
    // A left margin of 300 mm is longer than either side of Letter or A4, so it is refused
    // whichever size and orientation the fields hold.
    dialog.Edit(ClPageSetupState::Left)->setText("300");
    dialog.show();
    SaveScreenshot(dialog, "page_setup");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()); // stays open
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Margin out of page!");
    // The refused field comes back with its text selected, so that the next key typed replaces it.
    EXPECT_TRUE(dialog.Edit(ClPageSetupState::Left)->hasSelectedText());
    dialog.Edit(ClPageSetupState::Left)->setText("20");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The typed 20 mm is stored as 2000 hundredths; the state takes the value once the margins are
    // accepted.
    EXPECT_EQ(dialog.State.Margins.Left, 2000);
    SetMessageSink(previous);
}

TEST(ReportSetupWindow, ChartOverlayAndThePreviewMode)
{
    St_SamplePrintOption option;
    // Dyes count from 0, so four dyes are 0 to 3 and the box of dye 4 has nothing to choose.
    option.DyeCount = 4;
    TReportSetupDialog dialog(option, true);
    EXPECT_FALSE(dialog.Dye(4)->isEnabled());
    EXPECT_TRUE(dialog.Dye(3)->isEnabled());
    // Print type 1 is the chart overlay, which has no peak table: choosing it both clears that box
    // and locks it.
    dialog.PrintType(1)->click();
    EXPECT_FALSE(dialog.PeakTable()->isChecked());
    EXPECT_FALSE(dialog.PeakTable()->isEnabled());
    dialog.show();
    SaveScreenshot(dialog, "report_setup");
    dialog.PrintButton()->click();
    EXPECT_EQ(dialog.Action(), 1);
    // Store writes the dialog's state into the option; until this call the option still holds what
    // the dialog was opened with.
    dialog.State.Store(option, static_cast<uint8_t>(dialog.Action()));
    EXPECT_EQ(option.PrintType, 1);
    EXPECT_FALSE(option.ShowPeakTable);

    TReportSetupDialog fromPreview(option, false);
    EXPECT_EQ(fromPreview.PreviewButton()->text(), "&OK");
    // isHidden is asked because this dialog is not shown: isVisible would be false for each of its
    // buttons, hidden on purpose or not.
    EXPECT_TRUE(fromPreview.PrintButton()->isHidden());
}

TEST(MLPAPrintWindow, FirstPrintDefaultsAndTheSampleChoice)
{
    St_MLPAPrintOption option;
    option.Samples.Append({"A01.fsa", false, 0});
    option.Samples.Append({"A02.fsa", false, 0});
    TDlgMLPAPrintOption dialog(option, true);
    EXPECT_FALSE(dialog.SelectedSamples()->isChecked());
    // A new option has no earlier print to repeat, so the dialog fills in its own default of 10.
    EXPECT_EQ(dialog.SyntheticCount()->value(), 10);
    EXPECT_FALSE(dialog.SyntheticSamples()->isEnabled()); // the reference is not synthetic
    // "..." selects "Selected Samples" even when the choice is cancelled.
    WhenShown([](QWidget &open) { static_cast<QDialog &>(open).reject(); });
    // The click opens the sample dialog and comes back when that is closed, so the handler that
    // rejects it has to be in place before the click.
    dialog.SelectSamplesButton()->click();
    EXPECT_TRUE(dialog.SelectedSamples()->isChecked());
    dialog.show();
    SaveScreenshot(dialog, "mlpa_print_option");
    dialog.PrintButton()->click();
    EXPECT_EQ(dialog.Result(), 1);
    dialog.State.Store(option, dialog.Result());
    // Sample mode 1 stands for the selected samples, which only the "..." button had switched on.
    EXPECT_EQ(option.SampleMode, 1);
    EXPECT_EQ(option.OutputMode, 1);

    TDlgMLPAPrintOption fromPreview(option, false);
    EXPECT_EQ(fromPreview.PreviewButton()->text(), "&OK");
    EXPECT_TRUE(fromPreview.PrintButton()->isHidden());
}

TEST(PrintToFile, ThePdfFileIsWrittenWholeOrNotAtAllAndOnlyOverARegularFile)
{
    ClPrintReport report;
    BuildReport(report);
    report.Page = {100, 100, 10, 10, 10, 10};
    ASSERT_TRUE(report.Generate());
    TempFolder folder;
    const std::string old = "the previous file";
    // The text is written before the mode is set, since a file made read-only first could not be
    // filled.
    const auto regular = [&](const std::string &name, mode_t mode) {
        WriteFileText(folder.File(name), old);
        ::chmod(folder.File(name).c_str(), mode);
        return folder.File(name);
    };
    fs::create_directory(folder.File("folder.pdf"));
    // Opening a FIFO for writing waits for a reader, and there is none here: a print that opened
    // it would hang, not fail.
    ASSERT_EQ(::mkfifo(folder.File("fifo.pdf").c_str(), 0600), 0);
    // The path is a link, so the kind of file has to be judged by what the link leads to, here a
    // device.
    fs::create_symlink("/dev/full", folder.File("full.pdf"));
    struct Case {
        const char *why;
        std::string path;
        bool printed;
        std::string reason; // how the message goes on after "... printed to <path>: "
        // Unlimited unless a case says otherwise. The "full disk" case allows 4096 bytes, so the
        // write fails part way and the old file must still be whole.
        rlim_t sizeLimit = RLIM_INFINITY;
    };
    const Case cases[] = {
        {"a new file", folder.File("new.pdf"), true, ""},
        {"over a file", regular("over.pdf", 0644), true, ""},
        {"a full disk", regular("cut.pdf", 0644), false, "write: File too large", 4096},
        {"a read-only file", regular("kept.pdf", 0444), false, "read-only file: Permission denied"},
        // The reason names the kind of file (the writer's wording).
        {"a FIFO, which would block", folder.File("fifo.pdf"), false, ""},
        {"a folder", folder.File("folder.pdf"), false, ""},
        {"a device", folder.File("full.pdf"), false, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        ClRecordingMessageSink sink;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(c.path));
        bool printed = false;
        {
            // The limit lives just for the print. The checks after the block read files and may
            // write messages of their own, which it must not touch.
            const ClFileSizeLimit limit(c.sizeLimit);
            printed = PrintReportPages(printer, report);
        }
        EXPECT_EQ(printed, c.printed);
        if (c.printed) {
            EXPECT_TRUE(sink.shown.empty());
            const std::string pdf = ReadFileText(c.path);
            EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
            // This also backs the "full disk" case: the same report needs more than 4096 bytes, so
            // that limit does cut it short.
            EXPECT_GT(pdf.size(), 4096u); // more than the full disk holds
        } else {
            ASSERT_EQ(sink.shown.size(), 1u);
            const std::string start = "The report could not be printed to " + c.path + ": ";
            // rfind from position 0 tests for a prefix. Where the case gives no reason, the next
            // check still asks for some text after the path.
            EXPECT_EQ(sink.shown[0].text.rfind(start + c.reason, 0), 0u) << sink.shown[0].text;
            EXPECT_GT(sink.shown[0].text.size(), start.size());
            // Reading the FIFO would block, and the folder and the device have no old text to
            // compare, so this is for plain files only.
            if (fs::is_regular_file(c.path)) {
                EXPECT_EQ(ReadFileText(c.path), old);
            }
        }
    }
    EXPECT_TRUE(fs::is_fifo(folder.File("fifo.pdf")));
    EXPECT_TRUE(fs::is_empty(folder.File("folder.pdf")));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    // One entry for each of the seven cases. An eighth would be a temporary file left behind by a
    // print that failed or was finished.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 7);
}

namespace {

// Does nothing when called; the run tests need just its address, to see the current frame taken
// away and given back.
class ClNullReportFrame : public IReportFrame {
public:
    void AttachProject(ClProject &, IStageView *) override {}
    void RefreshReport() override {}
    void UpdateReport(bool, bool) override {}
    void CollectSamples() override {}
    void MoveCurrentCell(int) override {}
};

} // namespace

TEST(AnalysisPrintRun, StepsRunOnlyOnConfirmationAndAFailureIsShownAndStillResets)
{
    struct Case {
        bool confirm;
        // 0 goes to the preview and 1 to the printer, so with confirmation the steps are "PVR" for
        // 0 and "PR" for 1.
        int output;
        bool fail;
        bool result;
        const char *steps; // P prepare, V preview, R reset
    };
    const Case cases[] = {
        {false, 0, false, false, ""},
        {true, 0, false, true, "PVR"},
        {true, 1, false, true, "PR"},
        {true, 0, true, false, "PR"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.confirm << c.output << c.fail);
        ClRecordingMessageSink sink;
        QWidget window;
        window.show();
        // The run is given no window, so the active one is what it works with and must leave
        // enabled at the end.
        QApplication::setActiveWindow(&window);
        ClNullReportFrame frame;
        CurrentReportFrame = &frame;
        std::string steps;
        St_PageMargins margins;
        // Starts as the frame, not as null, so the check for null further down also fails if
        // ShowOptions was not called at all.
        IReportFrame *duringRun = &frame;
        St_AnalysisPrintSteps run;
        run.ShowOptions = [&] {
            duringRun = CurrentReportFrame;
            return c.confirm;
        };
        run.Output = [&] { return c.output; };
        run.Prepare = [&](TFrmPrintPreview &preview) {
            margins = preview.State.Margins;
            // The letter goes in before the throw, so a failing run reads "PR": prepared, no
            // preview, and still reset.
            steps += 'P';
            if (c.fail)
                throw std::runtime_error("Printer not ready");
        };
        run.Preview = [&](TFrmPrintPreview &) { steps += 'V'; };
        run.Reset = [&] { steps += 'R'; };
        EXPECT_EQ(RunAnalysisPrint(run), c.result);
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(duringRun, nullptr);
        EXPECT_EQ(CurrentReportFrame, &frame);
        EXPECT_TRUE(window.isEnabled());
        // The margins are copied inside Prepare, which a refused dialog does not reach, so there
        // is nothing to compare without confirmation.
        if (c.confirm) {
            EXPECT_EQ(margins.Left, 1200);
            EXPECT_EQ(margins.Bottom, 1300);
        }
        ASSERT_EQ(sink.shown.size(), c.fail ? 1u : 0u);
        if (c.fail) {
            EXPECT_EQ(sink.shown[0].text, "Printer not ready");
        }
        // The frame is a local of this pass, so the global must not go on pointing to it.
        CurrentReportFrame = nullptr;
    }
}

TEST(AnalysisPrintRun, ThePreviewEmptiesThePageNamesAndOffersOptionsOncePaged)
{
    TFrmPrintPreview preview;
    ClPrintReport report;
    BuildReport(report);
    report.PageNames = {"stale"};
    int optionsCalls = 0;
    bool triedWhilePaging = false;
    // A std::function and not auto, because the step queues itself again by name. It looks at the
    // status on each turn of the event loop until the pages are done, then closes the window.
    std::function<void()> step = [&] {
        EXPECT_TRUE(report.PageNames.empty());
        // Called on every turn: the refused calls leave the count at 0, and the one after the last
        // page brings it to the 1 expected at the end.
        preview.OptionsClicked();
        if (preview.State.Status != En_PagingStatus::Done) {
            // Options are refused while the pages are still being made.
            EXPECT_EQ(optionsCalls, 0);
            triedWhilePaging = true;
            QTimer::singleShot(0, &preview, step);
            return;
        }
        preview.close();
    };
    QTimer::singleShot(0, &preview, step);
    ShowAnalysisPreview(preview, report, [&] { ++optionsCalls; }, [] {});
    EXPECT_TRUE(triedWhilePaging);
    EXPECT_EQ(optionsCalls, 1);
    EXPECT_EQ(preview.Report(), nullptr);
}

// "Ok" generates the pages on the preview's page setup without showing it and
// prints them on the printer dialog's printer, the print's window its parent;
// a cancelled printer dialog makes the run false. A preview closed before does
// not cancel that paging.
TEST(AnalysisPrintRun, OkPrintsTheGeneratedPagesWithoutThePreview)
{
    TempFolder folder;
    TFrmPrintPreview preview;
    preview.show();
    preview.close();
    // PrinterDialog gives a reference to the function in use; auto takes a copy of it, which is
    // put back after the loop.
    const auto savedPrinter = PrinterDialog();
    for (const bool choose : {true, false}) {
        SCOPED_TRACE(choose);
        ClRecordingMessageSink sink;
        QWidget window;
        window.show();
        QApplication::setActiveWindow(&window);
        ClPrintReport report;
        BuildReport(report);
        report.PageNames = {"stale"};
        // Each pass has a file of its own, so the file of the chosen pass cannot be taken for
        // output of the cancelled one.
        const std::string pdf = folder.File(choose ? "chosen.pdf" : "cancelled.pdf");
        // Both are noted inside the dialog function, because the print's window is set only while
        // the run lasts and is null again afterwards.
        QWidget *parent = nullptr, *printWindow = nullptr;
        PrinterDialog() = [&](QPrinter &printer, QWidget *p) {
            parent = p;
            printWindow = PrintWindow();
            // A PDF file as output needs no printer on the machine.
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromStdString(pdf));
            return choose;
        };
        St_AnalysisPrintSteps run;
        run.ShowOptions = [] { return true; };
        run.Output = [] { return 1; };
        run.Preview = [](TFrmPrintPreview &) { ADD_FAILURE() << "no preview"; };
        run.Printed = [&] { return &report; };
        EXPECT_EQ(RunAnalysisPrint(run), choose);
        EXPECT_EQ(parent, &window);
        EXPECT_EQ(printWindow, &window) << "the print's window while it runs";
        EXPECT_EQ(PrintWindow(), nullptr);
        EXPECT_FALSE(preview.isVisible());
        EXPECT_EQ(preview.Report(), nullptr);
        // This holds for the cancelled pass too: the pages are made whether or not the dialog then
        // chooses a printer.
        ASSERT_GT(report.Pages().size(), 0u) << "paged, not cancelled by the earlier close";
        EXPECT_TRUE(report.Page.Width == preview.State.PageSetup().Width);
        EXPECT_EQ(std::filesystem::exists(pdf), choose);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(sink.shown.empty());
    }
    PrinterDialog() = savedPrinter;
}
