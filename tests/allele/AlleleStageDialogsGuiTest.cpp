// The dialogs that draw allele charts, on the called Identifiler plate: the
// electropherogram images of the allele stage with their marker boxes, and
// the all-colour browser's "Print", "Show Bin Ranges" and "Auto Scale Markers".

#include "AlleleViewFixtures.h"
#include "common/QtTestSupport.h"
#include "editors/rawdata_qt/RawDataDialogsQt.h"
#include "model/sample/Sample.h"
#include "reports/print_qt/ReportSetupDialog.h"
#include "settings/FragConfig.h"
#include "tests/common/TempFolder.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/allele_qt/DlgAlleleEditor.h"
#include "views/ui/DlgOutputTraceGraph.h"

#include <QComboBox>
#include <QImage>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <filesystem>

namespace {

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("allele_stage_dialog_gui_tests"));

// Pixels of the band that are neither white nor grey (the marker boxes and the
// allele labels are outlined in colour, the axes and texts are black or grey).
int ColouredPixels(const QImage &image, int top, int bottom)
{
    int n = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
        }
    return n;
}

int MaxMultiplier(const TAlleleChartFrame &chart)
{
    const std::vector<int> &m = chart.MarkerMultipliers();
    return m.empty() ? 0 : *std::max_element(m.begin(), m.end());
}

} // namespace

TEST(AlleleStageExport, ImagesAreDrawnWithTheAlleleChart)
{
    St_CalledPlate &plate = CalledPlate();
    ASSERT_TRUE(plate.Ran);
    ClSample &control = *plate.PositiveControl();
    TDlgOutputTraceGraph dialog(nullptr, nullptr, &plate.Project->Samples);
    // Before the allele views install their chart: a plain sample chart.
    SetAlleleStageChart(nullptr);
    const QImage plain = dialog.TraceImage(control, 0, 1024, 768);
    InstallAlleleChartDialogs();
    const QImage allele = dialog.TraceImage(control, 0, 1024, 768);
    ASSERT_EQ(allele.size(), QSize(1024, 768));
    // The marker-box row at the top of the chart (under the page's title band).
    const int plainBoxes = ColouredPixels(plain, 18, 60);
    const int alleleBoxes = ColouredPixels(allele, 18, 60);
    EXPECT_GT(alleleBoxes, 500);
    EXPECT_LT(10 * plainBoxes, alleleBoxes);
    // The allele label rows at the bottom.
    EXPECT_GT(ColouredPixels(allele, 725, 768), 200);
    EXPECT_LT(10 * ColouredPixels(plain, 725, 768), ColouredPixels(allele, 725, 768));
    // The raw-data stage keeps the plain chart.
    TDlgOutputTraceGraph raw(nullptr, nullptr, &plate.Project->Samples, StageRaw);
    EXPECT_LT(ColouredPixels(raw.TraceImage(control, 0, 1024, 768), 18, 60), alleleBoxes / 10);

    // The export writes the allele chart's image.
    TempFolder folder;
    dialog.FillLists();
    for (int i = 0; i < dialog.clbSampleFiles->count(); ++i)
        dialog.clbSampleFiles->item(i)->setCheckState(i == 1 ? Qt::Checked : Qt::Unchecked);
    for (int d = 1; d < dialog.clbDyes->count(); ++d)
        dialog.clbDyes->item(d)->setCheckState(Qt::Unchecked);
    dialog.cbFormat->setCurrentIndex(1);
    ASSERT_TRUE(dialog.ExportTraceImages(folder.Path().string()));
    const std::string name = control.GetDisplayName(false) + "_Blue.png";
    const QImage written(QString::fromStdString((folder.Path() / name).string()));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(ColouredPixels(written, 18, 60), alleleBoxes);
    SaveScreenshot(written, "allele_stage_export_blue");
}

TEST(AlleleStageBrowser, PrintBinRangesAndMarkerScaling)
{
    St_CalledPlate &plate = CalledPlate();
    ASSERT_TRUE(plate.Ran);
    InstallAlleleChartDialogs();
    FragConfig.IsShowBinRanges = true;
    FragConfig.IsNOrmalizeMarker = false;
    std::vector<ClSample *> list;
    plate.Project->Samples.GetEnabledSamples(list);
    {
        TDlgAllColorBrowse dialog;
        ASSERT_TRUE(dialog.SetSamples(0, list, list[1]));
        EXPECT_FALSE(dialog.spbPrint->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.spbShowBins->isVisibleTo(&dialog));
        EXPECT_FALSE(dialog.spbScaleMarker->isVisibleTo(&dialog));
        EXPECT_EQ(dynamic_cast<TAlleleChartFrame *>(dialog.Chart(0).Frame), nullptr);
    }
    TDlgAllColorBrowse dialog;
    dialog.resize(1200, 900);
    ASSERT_TRUE(dialog.SetSamples(StageAllele, list, plate.PositiveControl()));
    dialog.show();
    QApplication::processEvents();
    EXPECT_TRUE(dialog.spbPrint->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.spbShowBins->isVisibleTo(&dialog));
    EXPECT_TRUE(dialog.spbScaleMarker->isVisibleTo(&dialog));
    EXPECT_NE(dynamic_cast<ClTableChartController *>(dialog.Controller()), nullptr);
    ASSERT_EQ(dialog.ChartCount(), 5);
    std::vector<TAlleleChartFrame *> charts;
    for (int i = 0; i < 5; ++i) {
        charts.push_back(dynamic_cast<TAlleleChartFrame *>(dialog.Chart(i).Frame));
        ASSERT_NE(charts.back(), nullptr);
        EXPECT_TRUE(charts.back()->ShowBinMarks);
        EXPECT_TRUE(charts.back()->IsSeriesActive(i));
    }
    EXPECT_EQ(dialog.spbShowBins->toolTip(), "Hide Bin Ranges");
    SaveScreenshot(dialog, "all_color_browser_allele_stage");

    dialog.spbShowBins->click();
    EXPECT_EQ(dialog.spbShowBins->toolTip(), "Show Bin Ranges");
    for (TAlleleChartFrame *chart : charts)
        EXPECT_FALSE(chart->ShowBinMarks);
    dialog.spbShowBins->click();
    for (TAlleleChartFrame *chart : charts)
        EXPECT_TRUE(chart->ShowBinMarks);

    // Auto Scale Markers magnifies the weak markers of some dye, and off again
    // leaves every marker at its own scale.
    int magnified = 0;
    for (TAlleleChartFrame *chart : charts)
        magnified = std::max(magnified, MaxMultiplier(*chart));
    EXPECT_EQ(magnified, 1);
    dialog.spbScaleMarker->click();
    magnified = 0;
    for (TAlleleChartFrame *chart : charts)
        magnified = std::max(magnified, MaxMultiplier(*chart));
    EXPECT_GT(magnified, 1);
    SaveScreenshot(dialog, "all_color_browser_scaled_markers");
    dialog.spbScaleMarker->click();
    for (TAlleleChartFrame *chart : charts)
        EXPECT_EQ(MaxMultiplier(*chart), 1);

    // Print: nothing without an open project; with one, the "Print Report"
    // setup of the chart overlay for the browser's sample.
    ClProject *const before = g_CurrentProject;
    int opened = 0;
    bool overlay = false;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *setup = dynamic_cast<TReportSetupDialog *>(widget); setup && setup->isVisible()) {
                ++opened;
                overlay = setup->PrintType(1)->isChecked() && setup->PrintType(1)->text() == "Chart Overlay";
                setup->reject();
            }
    });
    driver.start(20);
    g_CurrentProject = nullptr;
    dialog.spbPrint->click();
    EXPECT_EQ(opened, 0);
    g_CurrentProject = plate.Project.get();
    dialog.spbPrint->click();
    g_CurrentProject = before;
    driver.stop();
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(overlay);
}
