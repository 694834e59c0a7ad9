// The MS-MLPA module in its forms over the copy-number runs: the action and
// its run, the window's tree, charts, ratio plots and report, the reference
// change, and the option dialogs' checks and results.

#include "PrtCnvProject.h"

#include "app/project/Project.h"
#include "common/CaptionFit.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "desktop/DesktopScript.h"
#include "moduleseam/Module.h"
#include "tests/modules/ModuleActions.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPAReport.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/instability/msmlpa_print/MSMLPAPrintOption.h"
#include "modules/instability/msmlpa_qt/DlgMSMLPAAnalysis.h"
#include "modules/instability/msmlpa_qt/MSMLPAChartFrame.h"
#include "modules/instability/msmlpa_qt/MSMLPADialogs.h"
#include "modules/instability/msmlpa_qt/MSMLPAPrint.h"
#include "reports/print/PrintLayer.h"
#include "reports/print_qt/PrintPreview.h"
#include "modules/instability/msmlpa_qt/MSMLPAModule.h"
#include "modules/instability/msmlpa_qt/MSMLPARatioPlotFrame.h"
#include "modules/instability/msmlpa_qt/MSMLPAReportFrame.h"
#include "platform/messages/Messages.h"
#include "printchecks/PrintedPageChecks.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// Zero-based place of the K6 run, so 5 means the sixth file. It indexes PrtCnvRunFiles and also
// the project's samples, which the tests take to be in the same order.
constexpr int K6 = 5;

// The seven copy-number runs as a project with the panel of the test.
class MSMLPAWindowTest : public PrtCnvProjectTest {
protected:
    // The configuration and the dialog hooks are global. Both are saved here, and the
    // configuration is then set to its defaults, so that the numbers the tests expect (2 columns,
    // a shift of 3.0) do not depend on what ran before.
    void SetUp() override
    {
        saved = MSMLPAConfig();
        MSMLPAConfig() = St_MSMLPAConfig();
        savedDialogs = MSMLPADialogs();
    }
    void TearDown() override
    {
        MSMLPAConfig() = saved;
        // The tests install lambdas that capture their own local variables by reference. Putting
        // the former hooks back keeps a later call from reaching variables that are gone.
        MSMLPADialogs() = savedDialogs;
        // A failed ASSERT leaves a test before its own clean-up, so the disabled marks are taken
        // off here as well.
        for (ClSample *sample : project->Samples.GetVector())
            sample->Status.Disabled = false;
    }

    // "K6 <TAB> K1 ... K7" by file name, with the given extra lines.
    std::string WriteGroupFile(const std::string &extra = "")
    {
        // The name is the same for each call, so a second call within a test overwrites the first
        // file.
        const std::string path = folder.File("groups.txt");
        std::ofstream out(path);
        // The first cell of a row is the reference and the others are the samples compared with
        // it. K6 stands in both places, yet the tree test finds one reference and six compared
        // samples, so the repeated name adds no unit. The line starting with ">" makes no group.
        out << "> MS-MLPA groups\n" << PrtCnvRunFiles[K6];
        for (const char *file : PrtCnvRunFiles)
            out << '\t' << file;
        out << '\n' << extra;
        return path;
    }
    // The window shown at the size, refreshed and painted.
    static void Show(TDlg_MSMLPA_Analysis &window, int width, int height)
    {
        // The size is set before showing and Refresh comes after it, so the plot grid is worked
        // out from a real viewport. The pending layout and paint events then run before a test
        // measures anything.
        window.resize(width, height);
        window.show();
        window.Refresh();
        QApplication::processEvents();
    }
    static std::string Text(const QTreeWidgetItem *node) { return node ? node->text(0).toStdString() : "(none)"; }

    TempFolder folder;

private:
    St_MSMLPAConfig saved;
    St_MSMLPADialogs savedDialogs;
};

} // namespace

// Replaces both dialogs by hooks and runs the action's function once per case, checking its return
// value, how often the window was opened, the stored options and the message shown.
TEST_F(MSMLPAWindowTest, TheActionRunsTheWindowAfterTheSettings)
{
    RegisterModule(RegisterMSMLPAModule);
    // It keeps its own "MSMLPA" section of the settings file.
    const std::vector<const St_SettingsSectionDef *> sections = RegisteredSettingsSections();
    EXPECT_TRUE(std::any_of(sections.begin(), sections.end(),
                            [](const St_SettingsSectionDef *section) { return section->Name == "MSMLPA"; }));
    const St_ModuleAction *action = FindModuleAction("actMS_MLPA");
    ASSERT_NE(action, nullptr);
    EXPECT_STREQ(action->Def.Caption, "MS-MLPA Analysis");
    EXPECT_EQ(action->Menu, "Applications");
    EXPECT_TRUE(action->Busy);
    // The expected result is 0 when the settings are cancelled and 1 once the window was opened,
    // even if the window then throws.
    struct Case {
        const char *what;
        bool ok, throws;
        int result, windows;
        const char *message;
    };
    const Case cases[] = {
        {"cancelled settings", false, false, 0, 0, nullptr},
        {"window shown", true, false, 1, 1, nullptr},
        {"an error in the window", true, true, 1, 1, "Unexpected error encountered!"},
    };
    for (const Case &c : cases) {
        int windows = 0;
        // The hook changes the options before it answers, so the cancelled case shows that the new
        // file name is stored although the answer was false.
        MSMLPADialogs().AnalysisSettings = [&](St_MSMLPA_Options &options, QWidget *) {
            options.GroupFileName = "chosen.txt";
            return c.ok;
        };
        // The window gets the set with the options just edited. The exception must be caught
        // inside RunMSMLPAAnalysis, as otherwise it would end the test.
        MSMLPADialogs().Window = [&](ClMSMLPA_Set &set, ClProject &, QWidget *) {
            ++windows;
            EXPECT_EQ(set.Options.GroupFileName, "chosen.txt");
            if (c.throws)
                throw std::runtime_error("broken");
        };
        // Records message boxes instead of showing them. It is made anew for each case, so the
        // count of 1 belongs to this run alone.
        ClRecordingMessageSink sink;
        EXPECT_EQ(RunMSMLPAAnalysis(*project), c.result) << c.what;
        EXPECT_EQ(windows, c.windows) << c.what;
        // The options are stored when the set goes, cancelled or not.
        EXPECT_EQ(MSMLPAConfig().GroupFileName, "chosen.txt") << c.what;
        if (c.message) {
            ASSERT_EQ(sink.shown.size(), 1u) << c.what;
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
        } else {
            EXPECT_TRUE(sink.shown.empty()) << c.what;
        }
    }
    // Without a project the action asks nothing.
    int asked = 0;
    // The comma expression counts the call and then answers false. An empty context carries no
    // project, so the count has to stay 0.
    MSMLPADialogs().AnalysisSettings = [&](St_MSMLPA_Options &, QWidget *) { return ++asked, false; };
    action->Run(St_ActionContext{});
    EXPECT_EQ(asked, 0);
    // Undoes the registration from the start of the test, since registered modules are visible
    // beyond it.
    UnregisterModule("MSMLPA");
}

// Walks through the whole window for one group: the tree, the plots, the chart with its reference
// trace, the report, resizing, a change of the current sample and the second analysis type. The
// steps build on each other, so their order matters.
TEST_F(MSMLPAWindowTest, TreeChartsPlotsAndReportOfTheK6Group)
{
    // Declared before the window, which takes it by reference; locals are destroyed in reverse
    // order, so the window goes first.
    ClMSMLPA_Set set;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 1600, 1000);

    // Tree: "Samples", "Group 1", the reference and six compared samples.
    QTreeWidgetItem *root = window.treeSamples->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(Text(root), "Samples");
    ASSERT_EQ(root->childCount(), 1);
    QTreeWidgetItem *group = root->child(0);
    EXPECT_EQ(Text(group), "Group 1");
    ASSERT_EQ(group->childCount(), 7);
    EXPECT_EQ(Text(group->child(0)), std::string("REF: ") + PrtCnvRunFiles[K6]);
    // Nodes are found by the address of the object they stand for. The set itself has no node, so
    // looking for it gives null.
    EXPECT_EQ(FindTreeNode(root, set.GetGroup(0)), group);
    EXPECT_EQ(FindTreeNode(root, set.GetGroup(0)->GetReferenceUnit()), group->child(0));
    EXPECT_EQ(FindTreeNode(root, &set), nullptr);
    // Images: the reference, the first compared sample with its chart open, the others closed.
    EXPECT_EQ(TreeNodeImage(group), 0);
    EXPECT_EQ(TreeNodeImage(group->child(0)), 1);
    EXPECT_EQ(TreeNodeImage(group->child(1)), 4);
    EXPECT_EQ(TreeNodeImage(group->child(2)), 3);

    // One plot per compared sample; the first compared unit is shown.
    ASSERT_EQ(window.RatioPlots().size(), 6u);
    ClMSMLPA_Unit *current = window.GetCurrentUnit();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->GetSample()->GetDisplayName(false), PrtCnvRunFiles[0]);
    // Plots exist for compared samples only, so a plot's index is one less than its node's place
    // in the group: child 1 has plot 0 and child 3 has plot 2. The reference gives -1.
    const int plot = window.FindPlotIndex(current);
    ASSERT_EQ(plot, 0);
    EXPECT_TRUE(window.RatioPlots()[0]->IsTitleMarked());
    EXPECT_FALSE(window.RatioPlots()[1]->IsTitleMarked());
    EXPECT_EQ(window.FindPlotIndex(set.GetGroup(0)->GetReferenceUnit()), -1);
    // 2 x 2 visible: three rows of two, each half the visible height.
    EXPECT_EQ(window.PlotGrid().Columns, 2);
    // Integer division, as in the window's own layout; with two rows visible, the third is reached
    // by scrolling.
    EXPECT_EQ(window.PlotGrid().CellHeight, window.ScrollBox1->viewport()->height() / 2);

    // The chart: "S==> " and the reference trace 3.0 bp to the left.
    ASSERT_EQ(window.Viewer()->GetChartCount(), 1);
    TMSMLPA_ChartFrame *chart = window.Viewer()->MSMLPAChart(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->SampleTitle().toStdString(), std::string("S==> ") + PrtCnvRunFiles[0]);
    ASSERT_FALSE(chart->OverlayX().empty());
    // Compares one trace point well inside the run. The overlay holds the same points moved by the
    // default shift, so an x of 150.0 would stand at 147.0.
    EXPECT_NEAR(chart->OverlayX()[1000], chart->GetXValue(1000) - 3.0, 1e-9);

    // The plots: the promoter lines at 0.3 and 0; the slope fit of the real ratios is noted.
    const TMSMLPARatioPlotFrame &first = *window.RatioPlots()[0];
    EXPECT_FLOAT_EQ(first.Upper(), 0.3f);
    EXPECT_FLOAT_EQ(first.Lower(), 0.0f);
    EXPECT_FALSE(first.Points().empty());
    // Which samples get a slope fit depends on their ratios, so a note on one of the six plots is
    // enough.
    bool noted = false;
    for (const TMSMLPARatioPlotFrame *p : window.RatioPlots())
        for (const QString &text : p->NoteTexts())
            noted = noted || text.startsWith("Slope Corrected: ");
    EXPECT_TRUE(noted);

    // The report lists the reference and the six samples (vertical by default).
    const ClMSMLPAReport &report = window.ReportFrame()->GetReport();
    // One column of labels and seven of samples. Cells are addressed by column, then row, so (1,
    // 0) is the heading of the first sample, the reference.
    EXPECT_EQ(report.Grid.GetColCount(), 1 + 7);
    EXPECT_EQ(report.Grid.GetText(1, 0), PrtCnvRunFiles[K6]);
    EXPECT_EQ(report.Grid.FixedRows, 1);
    TMSMLPA_ReportFrame::St_CellLook look;
    ASSERT_TRUE(window.ReportFrame()->CellLook(1, 0, look));
    EXPECT_EQ(look.Back, QColor(166, 202, 240));

    SaveScreenshot(window, "msmlpa_window_1600");
    // The peak table under the chart, then alone.
    struct Mode {
        int mode;
        bool table, histogram;
    };
    // Mode 1 shows table and histogram, 2 the table alone and 0 the histogram alone. Mode 0 comes
    // last so that the rest of the test works with the chart as it was at first. A hidden table is
    // recognised by its height of 0.
    for (const Mode m : {Mode{1, true, true}, Mode{2, true, false}, Mode{0, false, true}}) {
        chart->SetTableMode(m.mode);
        QApplication::processEvents();
        EXPECT_EQ(chart->PeakTable()->height() > 0, m.table) << m.mode;
        EXPECT_EQ(chart->PoissonChart().isVisible(), m.histogram) << m.mode;
        if (m.mode == 1)
            SaveScreenshot(window, "msmlpa_window_table_1600");
    }
    window.resize(940, 640);
    QApplication::processEvents();
    SaveScreenshot(window, "msmlpa_window_940");
    // The cell height has to follow the smaller viewport, not keep the value worked out at 1600 x
    // 1000.
    EXPECT_EQ(window.PlotGrid().CellHeight, window.ScrollBox1->viewport()->height() / 2);

    // Another sample from the tree becomes current; its plot is marked.
    window.treeSamples->setCurrentItem(group->child(3));
    window.treeSamplesDblClick();
    ASSERT_NE(window.GetCurrentUnit(), nullptr);
    EXPECT_EQ(window.GetCurrentUnit()->GetSample()->GetDisplayName(false), PrtCnvRunFiles[2]);
    EXPECT_TRUE(window.RatioPlots()[2]->IsTitleMarked());
    EXPECT_FALSE(window.RatioPlots()[0]->IsTitleMarked());
    // The chart, the plots and the window must agree on the current unit; a change that reaches
    // only one of them fails here or in the title checks above.
    EXPECT_EQ(window.Viewer()->MSMLPAChart(0)->GetUnit(), window.GetCurrentUnit());
    SaveScreenshot(*window.RatioPlots()[2], "msmlpa_ratio_plot");

    // Under "Genomic Imprinting" the lines are the 0-allele and 2-allele limits.
    set.Options.AnalysisType = matGenomicImprinting;
    // A frame of its own draws an existing unit under the changed type, so the window's plots need
    // not be rebuilt. The limits come from the set's options, which is why the type is changed
    // before SetUnit and Draw.
    TMSMLPARatioPlotFrame imprinting;
    imprinting.resize(500, 320);
    imprinting.SetUnit(window.RatioPlots()[2]->GetUnit(), 0);
    imprinting.SetTitle("imprinting");
    imprinting.Draw();
    EXPECT_FLOAT_EQ(imprinting.Upper(), 0.7f);
    EXPECT_FLOAT_EQ(imprinting.Lower(), 0.3f);
    SaveScreenshot(imprinting, "msmlpa_ratio_plot_imprinting");
    // The window still works on this set, so its type goes back before the next double-click.
    set.Options.AnalysisType = matPromoterMethylation;

    // The reference's own chart reads "R==> ".
    window.treeSamples->setCurrentItem(group->child(0));
    window.treeSamplesDblClick();
    ASSERT_NE(window.Viewer()->MSMLPAChart(0), nullptr);
    EXPECT_EQ(window.Viewer()->MSMLPAChart(0)->SampleTitle().toStdString(),
              std::string("R==> ") + PrtCnvRunFiles[K6]);
}

// Prints once from a normal group and once from a group without compared samples. In both cases
// the option dialog and the printer dialog are each asked once, and a cancelled printer leaves the
// window usable without a message.
TEST_F(MSMLPAWindowTest, PrintFillsTheOptionsAndWorksWithAOneUnitGroup)
{
    struct Case {
        const char *what;
        std::string extra;
        bool k6Group;
        size_t samples;
    };
    // K6 against the other six runs gives 6 samples to choose from. A reference alone gives none,
    // but the option still lists one dye.
    const Case cases[] = {
        {"the K6 group, its first sample current", "", true, 6},
        {"only a group of its reference alone", std::string(PrtCnvRunFiles[0]) + "\n", false, 0},
    };
    for (const Case &c : cases) {
        ClMSMLPA_Set set;
        if (c.k6Group) {
            set.Options.GroupFileName = WriteGroupFile();
        } else {
            const std::string path = folder.File("single.txt");
            // The unnamed stream is closed at the end of the statement, so the file is complete
            // before the window reads it.
            std::ofstream(path) << c.extra;
            set.Options.GroupFileName = path;
        }
        TDlg_MSMLPA_Analysis window(nullptr, set, *project);
        Show(window, 940, 640);
        int asked = 0;
        // Stands in for the option dialog. "full" is true because the window opens it and not the
        // preview. Only the sample whose chart is open is selected beforehand, here the first.
        MSMLPADialogs().PrintOption = [&](St_MSMLPA_PrintOption &option, bool full, QWidget *) {
            ++asked;
            EXPECT_TRUE(full) << c.what;
            EXPECT_EQ(option.Samples.size(), c.samples) << c.what;
            if (!option.Samples.empty()) {
                EXPECT_TRUE(option.Samples[0].Selected) << c.what;
                EXPECT_FALSE(option.Samples[1].Selected) << c.what;
            }
            EXPECT_EQ(option.Dyes.size(), 1u) << c.what;
            option.Output = 1; // "&Ok": the pages go to the chosen printer
            return true;
        };
        // The fixture restores the MS-MLPA hooks but not this one, so the test saves the printer
        // hook itself and puts it back right after the print.
        const auto savedPrinter = PrinterDialog();
        size_t printerAsked = 0;
        // Answers as a cancelled printer dialog would, so that no page leaves the test.
        PrinterDialog() = [&](QPrinter &, QWidget *) {
            ++printerAsked;
            return false;
        };
        ClRecordingMessageSink sink;
        window.tbPrint->trigger();
        PrinterDialog() = savedPrinter;
        EXPECT_EQ(asked, 1) << c.what;
        EXPECT_EQ(printerAsked, 1u) << c.what << ": the printer is asked for";
        EXPECT_TRUE(window.isEnabled()) << c.what;
        EXPECT_TRUE(sink.shown.empty()) << c.what;
    }
}

// The window's Print through the real print dialog, whose "&Ok      " stays
// disabled: "&Preview" shows every sample's pages; the preview's Options
// (the reduced dialog, "&OK" only) makes the pages of the chosen sample; the
// preview's Print prints them.
TEST_F(MSMLPAWindowTest, PrintThroughThePreviewFromTheWindowWithOptionsAndPrint)
{
    ClMSMLPA_Set set;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 1600, 1000);
    TFrmPrintPreview preview;
    const std::string pdf = folder.File("msmlpa print.pdf");
    int printed = 0;
    const auto savedPrinter = PrinterDialog();
    // Confirms the dialog and turns the printer into a PDF file, whose pages can be counted
    // afterwards.
    PrinterDialog() = [&](QPrinter &printer, QWidget *) {
        ++printed;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf));
        return true;
    };
    // Reads the page count with the pdfinfo tool: from "Pages:   6" it takes the text after the
    // colon up to the line end, trims it and gets 6. A file that is absent or unfinished, or a
    // tool that fails, gives 0, so the waiting step below simply tries again.
    const auto pdfPages = [&pdf] {
        QProcess info;
        info.start("pdfinfo", {QString::fromStdString(pdf)});
        if (!info.waitForFinished(30000) || info.exitCode() != 0)
            return 0;
        const QString out = QString::fromUtf8(info.readAllStandardOutput());
        const qsizetype at = out.indexOf("Pages:");
        return at < 0 ? 0 : out.mid(at + 6).section('\n', 0, 0).trimmed().toInt();
    };
    // Looked up anew at each use, because the dialog from the window and the one from the preview
    // are different objects. It gives null while no such dialog is the active modal one.
    const auto dialog = [] { return dynamic_cast<TDlgMSMLPAPrintOption *>(QApplication::activeModalWidget()); };
    ClRecordingMessageSink sink;
    int allPages = 0;
    // Each step pairs a condition to wait for with the action to take once it holds. That lets the
    // test go on while a modal dialog keeps the triggering call from returning.
    ClDesktopScript script;
    script.Add("the print dialog", [&] { return dialog() != nullptr; }, [&] {
        EXPECT_FALSE(dialog()->btnPrint->isEnabled()) << "\"&Ok      \" is disabled in this module";
        // Choice 0 prints the pages of all samples, which gives the larger count that the later
        // step compares with.
        dialog()->rgSamples[0]->setChecked(true);
        dialog()->btnPreview->click();
    });
    script.Add("the preview with every sample's pages", [&] {
        return preview.isVisible() && preview.State.Status == En_PagingStatus::Done && preview.State.PageCount > 1;
    }, [&] {
        // Kept for the step after the next, which tells the new pages from these by their smaller
        // number.
        allPages = preview.State.PageCount;
        // Later: the dialog's modal loop is to run outside the step.
        QTimer::singleShot(0, &preview, [&] { preview.OptionsClicked(); });
    });
    // The parent tells this dialog from the first one, which the window opened.
    script.Add("the reduced dialog from the preview's Options",
               [&] { return dialog() && dialog()->parent() == &preview; }, [&] {
                   EXPECT_EQ(dialog()->btnPreview->text(), "&OK");
                   EXPECT_FALSE(dialog()->btnPrint->isVisible());
                   dialog()->rgSamples[1]->setChecked(true);
                   dialog()->btnPreview->click();
               });
    script.Add("the pages of the chosen sample", [&] {
        // "Done" was already true for the earlier pages, so it proves nothing alone; only the
        // smaller count shows that the pages of the one sample have replaced them.
        return preview.State.Status == En_PagingStatus::Done && preview.State.PageCount > 0 &&
               preview.State.PageCount < allPages;
    }, [&] {
        EXPECT_EQ(preview.Report()->PageNames.size(), size_t(preview.State.PageCount));
        preview.PrintClicked();
    });
    // Waits until the file has as many pages as the preview, so the preview is not closed before
    // the PDF is complete.
    script.Add("the preview's Print prints its pages", [&] { return pdfPages() == preview.State.PageCount; },
               [&] { preview.close(); });
    // The click is made inside Run, because it opens the modal dialog that the first step waits
    // for.
    script.Run([&] { window.tbPrint->trigger(); });
    PrinterDialog() = savedPrinter;
    // Only the preview's Print may reach the printer; previewing and changing the options must
    // not.
    EXPECT_EQ(printed, 1);
    EXPECT_FALSE(preview.isVisible());
    EXPECT_TRUE(window.isEnabled());
    EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
}

// Goes through the three settings buttons of one open window. For each, a change is compared with
// a cancelled or failed attempt, which must leave things as they were.
TEST_F(MSMLPAWindowTest, SettingsAndLayoutButtons)
{
    ClMSMLPA_Set set;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 1600, 1000);
    // The starting value must differ from the 3 set below, or the confirmed pass would prove
    // nothing.
    ASSERT_EQ(window.PlotGrid().Columns, 2);
    // "Layout Settings": a confirmed grid and shift are used at once; Cancel changes nothing.
    for (const bool ok : {false, true}) {
        MSMLPADialogs().DisplaySettings = [ok](QWidget *) {
            if (!ok)
                return false;
            // Loads, changes and stores the settings as the real dialog would, so fields not named
            // here keep their values. One visible row makes a cell as high as the viewport, where
            // two rows made it half.
            St_MSMLPA_DisplaySettings s = LoadMSMLPADisplaySettings();
            s.PlotMaxCol = 3;
            s.PlotMaxRow = 1;
            s.ReferenceSizeShift = 1.5f;
            StoreMSMLPADisplaySettings(s);
            return true;
        };
        window.tbDisplay->trigger();
        QApplication::processEvents();
        EXPECT_EQ(window.PlotGrid().Columns, ok ? 3 : 2);
        EXPECT_EQ(window.PlotGrid().CellHeight, window.ScrollBox1->viewport()->height() / (ok ? 1 : 2));
    }
    // The chart already open has to take the new shift as well, so the overlay now lies 1.5 to the
    // left instead of 3.0.
    TMSMLPA_ChartFrame *chart = window.Viewer()->MSMLPAChart(0);
    ASSERT_NE(chart, nullptr);
    EXPECT_NEAR(chart->OverlayX()[1000], chart->GetXValue(1000) - 1.5, 1e-6);
    // "Load Group Info": a chosen file becomes the group file; no choice changes nothing.
    for (const std::string &chosen : {std::string(), WriteGroupFile()}) {
        // An empty string stands for a file dialog closed without a choice.
        MSMLPADialogs().OpenGroupFile = [chosen](QWidget *) { return chosen; };
        // Sets a name that neither pass chooses, so that both a kept and a replaced name can be
        // seen.
        set.Options.GroupFileName = folder.File("before.txt");
        window.tbLoadGroup->trigger();
        EXPECT_EQ(set.Options.GroupFileName, chosen.empty() ? folder.File("before.txt") : chosen);
        EXPECT_EQ(window.RatioPlots().size(), 6u);
    }
    // "Analysis Settings": confirmed settings rebuild the groups from their group file; a file that
    // cannot be opened keeps the rows read before.
    const std::string other = folder.File("other.txt");
    // One reference with two compared samples: one group and two plots, clearly different from the
    // six plots before.
    std::ofstream(other) << PrtCnvRunFiles[0] << '\t' << PrtCnvRunFiles[1] << '\t' << PrtCnvRunFiles[2] << '\n';
    // The order matters: the missing file comes second and must still show the group read from the
    // first.
    for (const std::string &file : {other, folder.File("none.txt")}) {
        MSMLPADialogs().AnalysisSettings = [file](St_MSMLPA_Options &options, QWidget *) {
            options.GroupFileName = file;
            return true;
        };
        window.tbSettings->trigger();
        ASSERT_EQ(set.GetGroupCount(), 1) << file;
        EXPECT_EQ(set.GetGroup(0)->GetReferenceSample()->GetDisplayName(false), PrtCnvRunFiles[0]) << file;
        EXPECT_EQ(window.RatioPlots().size(), 2u) << file;
        EXPECT_EQ(Text(window.treeSamples->topLevelItem(0)->child(0)->child(0)),
                  std::string("REF: ") + PrtCnvRunFiles[0])
            << file;
    }
}

// Makes a compared sample the reference through the tree's menu, then checks that the group, the
// plots and the tree agree.
TEST_F(MSMLPAWindowTest, AReferenceChangeRebuildsThePlots)
{
    ClMSMLPA_Set set;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 940, 640);
    ClMSMLPA_Group *group = set.GetGroup(0);
    // Remembered before the change, because afterwards the group only names the new reference.
    ClMSMLPA_Unit *former = group->GetReferenceUnit();
    QTreeWidgetItem *node = window.treeSamples->topLevelItem(0)->child(0)->child(2);
    // The node carries a pointer to its unit, so the group can later be checked for this very
    // object and not just for a name.
    auto *chosen = static_cast<ClMSMLPA_Unit *>(TreeNodeData(node));
    window.treeSamples->setCurrentItem(node);
    // The popup handler decides which entries are enabled, so it runs before the entry is checked
    // or used.
    window.PopupMenu1Popup();
    EXPECT_TRUE(window.miSetAsRef->isEnabled());
    window.miSetAsRefClick();
    EXPECT_EQ(group->GetReferenceUnit(), chosen);
    // The number stays at six because the two units change places: the former reference gains a
    // plot and the chosen unit loses its own.
    EXPECT_EQ(window.RatioPlots().size(), 6u);
    EXPECT_EQ(window.FindPlotIndex(chosen), -1);
    EXPECT_GE(window.FindPlotIndex(former), 0);
    EXPECT_EQ(Text(window.treeSamples->topLevelItem(0)->child(0)->child(0)),
              "REF: " + chosen->GetSample()->GetDisplayName(false));
    // A group node offers no reference change.
    window.treeSamples->setCurrentItem(window.treeSamples->topLevelItem(0)->child(0));
    window.PopupMenu1Popup();
    EXPECT_FALSE(window.miSetAsRef->isEnabled());
}

// Opens a new window for each group file and column setting, and checks the number of plots, the
// columns and the warning.
TEST_F(MSMLPAWindowTest, GroupsWithoutAFileMissingSamplesAndTheGridSettings)
{
    struct Case {
        const char *what;
        bool file;
        std::string extra;
        int plotMaxCol;
        size_t plots;
        int columns;
        const char *warning;
    };
    // In the third case only "nothing.fsa" is absent from the project, so the warning counts 1 and
    // the six plots come from the K6 row. A column setting of 0 is taken as 1.
    const Case cases[] = {
        {"no group file: the first sample is the reference", false, "", 2, 6, 2, nullptr},
        {"PlotMaxCol=0 gives one column", true, "", 0, 6, 1, nullptr},
        {"a row of a missing reference", true, "nothing.fsa\tMulti_K1__230907PRT1-4test_A04_Dx.fsa\n", 3, 6, 3,
         "1 samples in group file are not found in project."},
        // A one-unit group gets no plot and cannot be shown.
        {"a group of its reference alone", true, std::string(PrtCnvRunFiles[0]) + "\n", 2, 6, 2, nullptr},
    };
    for (const Case &c : cases) {
        // Set before the window is made, since the window takes its grid from the configuration.
        MSMLPAConfig().PlotMaxCol = c.plotMaxCol;
        ClMSMLPA_Set set;
        set.Options.GroupFileName = c.file ? WriteGroupFile(c.extra) : folder.File("none.txt");
        // Listens before the window exists, because the warning can come up while the groups are
        // read.
        ClRecordingMessageSink sink;
        TDlg_MSMLPA_Analysis window(nullptr, set, *project);
        Show(window, 940, 640);
        EXPECT_EQ(window.RatioPlots().size(), c.plots) << c.what;
        EXPECT_EQ(window.PlotGrid().Columns, c.columns) << c.what;
        if (c.warning) {
            ASSERT_EQ(sink.shown.size(), 1u) << c.what;
            EXPECT_EQ(sink.shown[0].text, c.warning);
            EXPECT_EQ(sink.shown[0].caption, "Warning");
            EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
        } else {
            EXPECT_TRUE(sink.shown.empty()) << c.what;
        }
        if (!c.file) {
            EXPECT_EQ(set.GetGroup(0)->GetReferenceSample()->GetDisplayName(false), PrtCnvRunFiles[0]) << c.what;
        }
        // Not each case has a second group, so the count is tested first. A group with nothing to
        // compare must refuse to be shown.
        if (set.GetGroupCount() > 1) {
            EXPECT_FALSE(window.ShowGroup(set.GetGroup(1))) << c.what;
        }
    }
}

// Disables one sample per case and looks at which nodes remain in the tree and which one carries
// the disabled image.
TEST_F(MSMLPAWindowTest, DisabledSamplesInTheTree)
{
    // Without a group file a disabled sample still gets its unit; with one, only a reference may be disabled.
    struct Case {
        const char *what;
        bool file;
        int disabled;
        int nodes;      // under "Group 1"
        int node;       // the disabled sample's node, -1 none
    };
    // Without a file the first sample is the reference and the order is the project's, so sample 2
    // is node 2. With the file, a disabled member leaves 6 of 7 nodes, while the disabled K6 stays
    // as node 0.
    const Case cases[] = {
        {"no group file", false, 2, 7, 2},
        {"a disabled member is left out", true, 2, 6, -1},
        {"a disabled reference stays", true, K6, 7, 0},
    };
    // The current report frame is a global pointer. It is remembered here to check at the end that
    // each window put the former value back when it closed.
    IReportFrame *const before = CurrentReportFrame;
    for (const Case &c : cases) {
        // Disabled before the set and the window are made, because the groups are built from the
        // state found then.
        project->Samples.GetItem(c.disabled)->Status.Disabled = true;
        ClMSMLPA_Set set;
        set.Options.GroupFileName = c.file ? WriteGroupFile() : folder.File("none.txt");
        TDlg_MSMLPA_Analysis window(nullptr, set, *project);
        Show(window, 940, 640);
        // The window's report is the current one while the window is open.
        EXPECT_EQ(CurrentReportFrame, static_cast<IReportFrame *>(window.ReportFrame())) << c.what;
        QTreeWidgetItem *group = window.treeSamples->topLevelItem(0)->child(0);
        ASSERT_NE(group, nullptr) << c.what;
        EXPECT_EQ(group->childCount(), c.nodes) << c.what;
        // Image 5 marks a disabled sample. Each node is checked, so the mark must be on the
        // expected one and on no other; -1 matches none.
        for (int k = 0; k < group->childCount(); ++k)
            EXPECT_EQ(TreeNodeImage(group->child(k)) == 5, k == c.node) << c.what << " " << k;
        project->Samples.GetItem(c.disabled)->Status.Disabled = false;
    }
    EXPECT_EQ(CurrentReportFrame, before);
}

// Plots the reference unit against itself, where the expected ratio is known without any recorded
// values: equal peaks divided by each other give 1.
TEST_F(MSMLPAWindowTest, ARunComparedWithItselfPlotsOnes)
{
    // K6 compared with a second K6 group member: every probe with peaks at 1.00.
    ClMSMLPA_Set set;
    // Switched off so that the plain ratios are plotted, and so that no slope note can appear in
    // the last check.
    set.Options.DoSlopeCorrection = false;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 1600, 1000);
    ClMSMLPA_Unit *self = set.GetGroup(0)->GetReferenceUnit();
    // The window makes no plot for a reference, so the test builds one and draws it directly.
    auto plot = std::make_unique<TMSMLPARatioPlotFrame>();
    plot->SetUnit(self, 0);
    plot->Draw();
    ASSERT_FALSE(plot->Points().empty());
    for (const St_MSMLPA_PlotPoint &p : plot->Points()) {
        const St_CompareData *datum = self->GetCompareDataList().GetItem(p.DataIndex);
        // A probe without a peak in this run has nothing to divide, so only those with one are
        // held to 1.00.
        if (datum->ComparePeak) {
            EXPECT_NEAR(p.Ratio, 1.0f, 1e-5) << p.Size;
        }
    }
    EXPECT_TRUE(plot->NoteTexts().empty());
}

// First adjusts one plot by the control probes and resets it, then deletes a peak in the chart.
// After the adjustment and again after the reset, the stored statuses must fit the changed ratios.
TEST_F(MSMLPAWindowTest, ControlAdjustmentResetAndPeakEditsKeepStatusesCurrent)
{
    ClMSMLPA_Set set;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 1600, 1000);
    TMSMLPARatioPlotFrame &plot = *window.RatioPlots()[3];
    ClMSMLPA_Unit &unit = *plot.GetUnit();
    // Copies the ratios, so a later change of the data does not alter the list kept for
    // comparison.
    const auto ratios = [&unit] {
        std::vector<float> values;
        for (const St_CompareData *datum : unit.GetCompareDataList().GetVector())
            values.push_back(datum->Ratio);
        return values;
    };
    // Classifies each datum anew and compares the answer with the status stored under the same
    // index. A step that changes ratios without updating the statuses makes this false.
    const auto statusesFollowRatios = [&unit] {
        const std::vector<St_CompareData *> &data = unit.GetCompareDataList().GetVector();
        for (size_t i = 0; i < data.size(); ++i)
            if (unit.GetStatus(int(i)) != unit.ClassifyDatum(*data[i]))
                return false;
        return true;
    };
    const std::vector<float> before = ratios();
    ASSERT_TRUE(plot.IsPlainMode());
    plot.AdjustByControlProbes();
    EXPECT_FALSE(plot.IsPlainMode());
    EXPECT_NE(ratios(), before);
    EXPECT_TRUE(statusesFollowRatios());
    // The adjustment may be noted in one of two forms, and either will do.
    bool noted = false;
    for (const QString &text : plot.NoteTexts())
        noted = noted || text.startsWith("Adjust Ratio: ") || text.startsWith("Adjust Line: ");
    EXPECT_TRUE(noted);
    // Sets up the menu for the plot's present mode: after an adjustment it offers the reset in
    // place of a second adjustment.
    plot.PreparePopup();
    EXPECT_TRUE(plot.ResetAction()->isVisible());
    EXPECT_FALSE(plot.AdjustAction()->isVisible());
    // "&Reset" corrects only its own dye again: the ratios come back once, not divided twice.
    plot.ResetAdjustment();
    EXPECT_TRUE(plot.IsPlainMode());
    // Compared within 1e-5 and not for equality, as the ratios are floats that were calculated
    // again.
    const std::vector<float> after = ratios();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_NEAR(after[i], before[i], 1e-5) << i;
    EXPECT_TRUE(statusesFollowRatios());

    // A peak deleted in the chart of the current unit: the group is compared again.
    ClMSMLPA_Unit *current = window.GetCurrentUnit();
    TMSMLPA_ChartFrame *chart = window.Viewer()->MSMLPAChart(0);
    ASSERT_NE(chart, nullptr);
    // Takes the first datum that has a peak, lies in dye 0 and has a ratio above 0.1, so that the
    // fall to 0 after the deletion cannot be mistaken for the value before.
    St_CompareData *datum = nullptr;
    for (St_CompareData *d : current->GetCompareDataList().GetVector())
        if (!datum && d->ComparePeak && d->ComparePeak->Peak && d->Site->Dye == 0 && d->Ratio > 0.1f)
            datum = d;
    ASSERT_NE(datum, nullptr);
    // The comparison is made again after the deletion, so the datum is looked up by its index
    // afterwards and not through the old pointer.
    const int index = current->GetCompareDataList().IndexOf(datum);
    St_AllelePeak *peak = datum->ComparePeak->Peak;
    // A copy of the text, since the deletion in the chart may write to the peak's comment.
    const std::string comment = peak->Comment;
    chart->SelectPeak(peak);
    chart->DeleteClick();
    EXPECT_TRUE(peak->Deleted);
    const St_CompareData *edited = current->GetCompareDataList().GetItem(index);
    EXPECT_EQ(edited->ComparePeak, nullptr);
    EXPECT_FLOAT_EQ(edited->Ratio, 0.0f);
    // The peak belongs to the project's sample and not to this set, so its mark and comment are
    // put back. The recompute then brings the set in line with the restored peak.
    peak->Deleted = 0;
    std::snprintf(peak->Comment, sizeof(peak->Comment), "%s", comment.c_str());
    set.Recompute(nullptr);
}

// Sends arrow keys to the window and checks the current cell of the report after each.
TEST_F(MSMLPAWindowTest, AltArrowsMoveTheReportCell)
{
    ClMSMLPA_Set set;
    set.Options.GroupFileName = WriteGroupFile();
    TDlg_MSMLPA_Analysis window(nullptr, set, *project);
    Show(window, 940, 640);
    ClMSMLPAReport &report = window.ReportFrame()->GetReport();
    // Starts away from the edges, so that each direction has room to move.
    report.SetCurrentCell(2, 2);
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int col, row;
    };
    // Each row goes on from the cell the one before left: (2, 2) moves right to (3, 2) and down to
    // (3, 3). Alt with Shift changes nothing, then up gives (3, 2) and left (2, 2). The last
    // arrow, without Alt, leaves the cell in place.
    const Case cases[] = {
        {Qt::Key_Right, Qt::AltModifier, 3, 2},
        {Qt::Key_Down, Qt::AltModifier, 3, 3},
        {Qt::Key_Left, Qt::AltModifier | Qt::ShiftModifier, 3, 3},
        {Qt::Key_Up, Qt::AltModifier, 3, 2},
        {Qt::Key_Left, Qt::AltModifier, 2, 2},
        {Qt::Key_Left, Qt::NoModifier, 2, 2},
    };
    // Wherever the focus is, the tree's arrows included.
    window.activateWindow();
    // Focus and shortcuts work only in an active window, so the test stops here if the window does
    // not become active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.treeSamples->setFocus();
    for (const Case &c : cases) {
        // Keys with Alt go to the tree, which uses arrows itself and could swallow them; the plain
        // arrow goes to the window.
        QTest::keyClick(c.modifiers & Qt::AltModifier ? static_cast<QWidget *>(window.treeSamples) : &window, c.key,
                        c.modifiers);
        EXPECT_EQ(report.CurrentCol, c.col) << c.key;
        EXPECT_EQ(report.CurrentRow, c.row) << c.key;
    }
}

// Types limits into the settings dialog and presses its button. Wrong values must keep the dialog
// open with the cursor in the field at fault, and right ones must reach the options.
TEST_F(MSMLPAWindowTest, AnalysisSettingsChecksAndStores)
{
    struct Case {
        const char *what;
        int type;
        const char *promoter, *zero, *two;
        bool accepted;
        const char *focused;
    };
    // A 2-allele limit of 0.20 under a 0-allele limit of 0.30 is refused, while equal limits pass.
    // The promoter ratio is checked even under imprinting, where its box is hidden.
    const Case cases[] = {
        {"2-allele limit below the 0-allele limit", 1, "0.30", "0.30", "0.20", false, "ed2Allele"},
        {"equal limits", 1, "0.30", "0.40", "0.40", true, nullptr},
        {"negative promoter ratio under imprinting", 1, "-0.1", "0.30", "0.70", false, "edMetRatio_Prom"},
        {"promoter", 0, "0.25", "0.30", "0.70", true, nullptr},
    };
    for (const Case &c : cases) {
        St_MSMLPA_Options options;
        TDlgMSMLPA_AnalysisSettings dialog(options, nullptr);
        dialog.show();
        dialog.rdgMSMLPAType[c.type]->setChecked(true);
        // Only the box of the chosen type is shown, and it changes as soon as the choice does.
        EXPECT_EQ(dialog.grpPeakRatio_Geno->isVisible(), c.type == 1) << c.what;
        EXPECT_EQ(dialog.grpPeakRatio_Prom->isVisible(), c.type == 0) << c.what;
        dialog.edMetRatio_Prom->setText(c.promoter);
        dialog.ed0Allele->setText(c.zero);
        dialog.ed2Allele->setText(c.two);
        ClRecordingMessageSink sink;
        QTest::mouseClick(dialog.Button1, Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), !c.accepted) << c.what;
        if (c.accepted) {
            EXPECT_TRUE(sink.shown.empty()) << c.what;
            // Store copies the fields into the options; it is called only for an accepted dialog.
            dialog.Store(options);
            EXPECT_EQ(options.AnalysisType, c.type) << c.what;
            EXPECT_FLOAT_EQ(options.Prom_MinMetRatio, std::stof(c.promoter)) << c.what;
            EXPECT_FLOAT_EQ(options.Geno_Min2AlleleRatio, std::stof(c.two)) << c.what;
        } else {
            ASSERT_EQ(sink.shown.size(), 1u) << c.what;
            EXPECT_EQ(sink.shown[0].text, "Invalid value!");
            EXPECT_EQ(sink.shown[0].caption, "Error");
            EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
            // A widget's focusWidget names the child last given the focus even if the window is
            // not active, so this does not depend on the desktop.
            ASSERT_NE(dialog.focusWidget(), nullptr) << c.what;
            EXPECT_EQ(dialog.focusWidget()->objectName().toStdString(), c.focused) << c.what;
        }
    }
    // The ratios are shown with 2 decimals, the quantification follows the record.
    St_MSMLPA_Options options;
    // Given with one decimal to show that the field fills up to two.
    options.Prom_MinMetRatio = 0.3f;
    options.QuantifyByMethod = 1;
    TDlgMSMLPA_AnalysisSettings dialog(options, nullptr);
    EXPECT_EQ(dialog.edMetRatio_Prom->text().toStdString(), "0.30");
    EXPECT_TRUE(dialog.rdgQuantifyBy[1]->isChecked());
}

// Checks the limits of the reference shift and the texts for a value out of range and for one that
// is no number.
TEST_F(MSMLPAWindowTest, DisplaySettingsChecksTheShift)
{
    struct Case {
        const char *text;
        const char *message;
    };
    // Both ends, 0 and 5, are allowed, and 5.1 is just outside. A null message also means that the
    // dialog is expected to close.
    const Case cases[] = {{"5", nullptr}, {"5.1", "Shift distance should be within 0~5 bps!"},
                          {"abc", "abcis not a valid real number!"}, {"0.0", nullptr}};
    for (const Case &c : cases) {
        TDlgMSMLPA_DisplaySettings dialog(nullptr);
        dialog.show();
        // Still 3.0 in the pass after the accepted "5", so pressing OK does not by itself store
        // the value.
        EXPECT_EQ(dialog.edRefSizeShift->text().toStdString(), "3.0");
        EXPECT_EQ(dialog.speMaxRow->minimum(), 1);
        EXPECT_EQ(dialog.speMaxCol->maximum(), 5);
        dialog.edRefSizeShift->setText(c.text);
        ClRecordingMessageSink sink;
        QTest::mouseClick(dialog.OKBtn, Qt::LeftButton);
        EXPECT_EQ(dialog.isVisible(), c.message != nullptr) << c.text;
        if (c.message) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
        }
    }
}

// Checks the texts that depend on the analysis type, then how the report frame treats a confirmed
// and a cancelled dialog.
TEST_F(MSMLPAWindowTest, ReportOptionCaptionsAndResult)
{
    St_MSMLPA_ReportSettings settings;
    settings.ShowStatus = true;
    settings.Vertical = false;
    // Made from the same settings as the second dialog below, so the differing captions come from
    // the type alone.
    TDlgMSMLPA_ReportOption imprinting(settings, matGenomicImprinting, nullptr);
    EXPECT_EQ(imprinting.windowTitle().toStdString(), "MS-MLPA Report Option (Genomic Imprinting)");
    EXPECT_EQ(imprinting.chkShowClassification->text().toStdString(), "Status (0, 1, 2)");
    EXPECT_TRUE(imprinting.chkShowClassification->isChecked());
    EXPECT_TRUE(imprinting.rdgOrientation[0]->isChecked());
    TDlgMSMLPA_ReportOption promoter(settings, matPromoterMethylation, nullptr);
    EXPECT_EQ(promoter.chkShowClassification->text().toStdString(), "Status (-, +)");
    promoter.chkShowRatioInPercentage->setChecked(true);
    // Button 0 stands for the horizontal layout and button 1 for the vertical one, as the first
    // dialog showed with Vertical off.
    promoter.rdgOrientation[1]->setChecked(true);
    promoter.Store(settings);
    EXPECT_TRUE(settings.ShowRatioInPercentage);
    EXPECT_TRUE(settings.Vertical);

    // The report frame keeps a confirmed orientation in the settings store; Cancel changes nothing.
    ClMSMLPA_Set set;
    TMSMLPA_ReportFrame frame(nullptr, &set);
    for (const bool ok : {false, true}) {
        // Changes the settings it is given in both passes, so the cancelled one shows that they
        // are a working copy and not the store.
        MSMLPADialogs().ReportSettings = [&](St_MSMLPA_ReportSettings &s, uint8_t, QWidget *) {
            s.Vertical = false;
            s.ShowRatioInPercentage = true;
            return ok;
        };
        // Set again for each pass, so the orientation afterwards tells whether this pass stored
        // anything.
        MSMLPAConfig().IsReportVertical = true;
        EXPECT_EQ(frame.EditSettings(), ok ? 1 : -1);
        EXPECT_EQ(MSMLPAConfig().IsReportVertical, !ok);
        // Relies on the cancelled pass coming first; after the confirmed one the percentage stays
        // on.
        EXPECT_EQ(LoadMSMLPADisplaySettings().ShowPeakRatioInPercentage, ok);
    }
    // Takes back what the confirmed pass stored.
    StoreMSMLPADisplaySettings(St_MSMLPA_DisplaySettings());
}

// The window's Print with Letter, A4 and A5 saved: every item of the first
// preview's pages and of the pages printed at once lies inside the saved
// paper's printable area, a page for each of the six samples; every word of
// K1's page lies inside its cell, and a long sample name (the ratio column's
// head) and a long probe label print whole in their cells.
TEST_F(MSMLPAWindowTest, ThePagesLieInsideThePrintableAreaOfTheSavedPaper)
{
    // These refer to the project's own sample and the panel's own bin. Their texts are changed for
    // the second case, so the recorded ones are saved first.
    ClSample &k1 = *project->Samples.GetItem(0);
    St_Allele &bin = *panel->Loci.GetItem(3)->GetItem(0); // prt4_1, a control probe, printed bold
    const std::string recordedName = k1.SampleInfo.Name, recordedLabel = bin.GetLabel();
    const struct {
        const char *what, *sample, *probe, *copy;
    } cases[] = {
        {"the runs as recorded", nullptr, nullptr, "msmlpa_printed_"},
        {"a long sample name and probe label", "Multi_K1__230907PRT1-4test_A04_Dx", "MGMT-PROMOTER_2",
         "msmlpa_printed_long_"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Both texts are set in each case, so no case depends on the one before it.
        k1.SampleInfo.Name = c.sample ? c.sample : recordedName;
        bin.SetLabel(c.probe ? c.probe : recordedLabel);
        // The label is read back because the search in the PDF needs the full text; a label cut
        // short on setting would make that check meaningless.
        ASSERT_EQ(bin.GetLabel(), c.probe ? c.probe : recordedLabel);
        ClMSMLPA_Set set;
        set.Options.GroupFileName = WriteGroupFile();
        TDlg_MSMLPA_Analysis window(nullptr, set, *project);
        Show(window, 1600, 1000);
        // Links two callbacks: the checking helper picks the output, and the option hook reads it
        // when the print button is triggered.
        int output = 0;
        MSMLPADialogs().PrintOption = [&](St_MSMLPA_PrintOption &option, bool, QWidget *) {
            // Mode 0 takes all six samples, whichever is current in the window, hence the six
            // pages expected below.
            option.SamplesMode = 0;
            option.Output = uint8_t(output);
            return true;
        };
        ClRecordingMessageSink sink;
        CheckPrintsOnSavedPapers(
            [&](int chosen) {
                output = chosen;
                window.tbPrint->trigger();
            },
            [&](const std::string &paper, const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                const std::string &printed) {
                // An ASSERT within a lambda leaves only the lambda, so the remaining papers are
                // still checked.
                ASSERT_EQ(pages.size(), 6u);
                const std::string pdf = folder.File("preview " + paper + ".pdf");
                std::string error;
                ASSERT_TRUE(WritePdf(pdf, pages, setup, &error)) << error;
                // The first page is K1's, the one that carries both changed texts. Each must
                // appear as the whole content of a cell, so a cut or split text is not found.
                const std::vector<std::string> cells = CheckCellWords(pdf, 1, pages[0], setup);
                for (const std::string &text : {k1.SampleInfo.Name, bin.GetLabel()})
                    EXPECT_NE(std::find(cells.begin(), cells.end(), text), cells.end()) << text << " in its cell";
                // Copies the PDF for viewing only when the folder is named in the environment.
                // QFile::copy does not overwrite, so an older copy is removed first.
                if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR")) {
                    const QString copy = QString(dir) + "/" + c.copy + QString::fromStdString(paper) + ".pdf";
                    QFile::remove(copy);
                    QFile::copy(QString::fromStdString(printed), copy);
                }
            });
        EXPECT_TRUE(window.isEnabled());
        EXPECT_TRUE(sink.shown.empty()) << sink.shown.front().text;
    }
    // The sample and the panel outlive this loop, so the recorded texts go back.
    k1.SampleInfo.Name = recordedName;
    bin.SetLabel(recordedLabel);
}

TEST_F(MSMLPAWindowTest, TheReportOptionDialogIsAsWideAsItsTitle)
{
    const St_MSMLPA_ReportSettings settings;
    // The two types have titles of different length, so the width is checked for both.
    for (const uint8_t type : {matPromoterMethylation, matGenomicImprinting}) {
        TDlgMSMLPA_ReportOption dialog(settings, type, nullptr);
        SCOPED_TRACE(dialog.windowTitle().toStdString());
        dialog.show();
        QApplication::processEvents();
        // The title is measured in a bold version of the dialog's font, which needs more room than
        // the plain one.
        QFont bold = dialog.font();
        bold.setBold(true);
        // Beside the title the frame's icon and three buttons, each a title bar high.
        const int buttons = 3 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + buttons);
        EXPECT_EQ(CutCaptions(dialog), std::vector<std::string>{});
        if (type == matPromoterMethylation)
            SaveScreenshot(dialog, "msmlpa_report_option");
    }
}

// Opens the print option dialog in its full form, as the window does, and in the reduced one the
// preview uses, and checks what each stores.
TEST_F(MSMLPAWindowTest, PrintOptionDialogInBothForms)
{
    St_MSMLPA_PrintOption option;
    // A value that neither output choice uses, so it shows whether a dialog has written the field.
    option.Output = 255;
    option.Samples = {{"a.fsa", true, 0}, {"b.fsa", true, 1}};
    {
        TDlgMSMLPAPrintOption full(option, true, nullptr);
        EXPECT_EQ(full.windowTitle().toStdString(), "MS-MLPA Print");
        EXPECT_EQ(full.btnPreview->text().toStdString(), "&Preview");
        EXPECT_FALSE(full.btnPrint->isEnabled());
        EXPECT_TRUE(full.rdgSortProbe[1]->isChecked());
        EXPECT_EQ(full.rdgSortProbe[0]->text().toStdString(), "By Size");
        EXPECT_FALSE(full.btnSelectMarker->isEnabled());
        // Cancel keeps the option.
        full.show();
        // Differs from the option's order of 1, so a store after Cancel would be noticed.
        full.rdgSortProbe[0]->setChecked(true);
        QTest::mouseClick(full.BitBtn1, Qt::LeftButton);
        // After Cancel, Store answers false and leaves the option as it was.
        EXPECT_FALSE(full.Store(option));
        EXPECT_EQ(option.Output, 255);
        EXPECT_EQ(option.ProbeOrder, 1);
    }
    TDlgMSMLPAPrintOption reduced(option, false, nullptr);
    reduced.show();
    EXPECT_EQ(reduced.btnPreview->text().toStdString(), "&OK");
    EXPECT_FALSE(reduced.btnPrint->isVisible());
    // Button 1 stands for the chosen samples instead of all; it comes back below as SamplesMode 1.
    reduced.rgSamples[1]->setChecked(true);
    reduced.rdgSortProbe[0]->setChecked(true);
    QTest::mouseClick(reduced.btnPreview, Qt::LeftButton);
    EXPECT_TRUE(reduced.Store(option));
    // The preview button gives output 0 in the reduced form too, although it reads "&OK" there.
    EXPECT_EQ(option.Output, 0);
    EXPECT_EQ(option.SamplesMode, 1);
    EXPECT_EQ(option.ProbeOrder, 0);
    EXPECT_TRUE(option.Samples[0].Selected);
}

// The test library reads its own options from the arguments first. The Qt environment is
// registered before the run starts, and the library takes ownership of it, so it is not deleted
// here.
int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("msmlpa_gui_tests"));
    return RUN_ALL_TESTS();
}
