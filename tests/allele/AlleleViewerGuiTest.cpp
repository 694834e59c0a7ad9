// The allele viewer on the called Identifiler plate: the ladder and the
// positive control with marker boxes, bins and allele labels (pictures saved
// when PLEXO_SCREENSHOT_DIR names a folder), the chart/table switch, the
// toolbar's marker list and edits through the chart's keys.

#include "AlleleViewFixtures.h"
#include "settings/FragConfig.h"
#include "common/QtTestSupport.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/SizeToolBarFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/allele_qt/DlgAlleleEditor.h"
#include "views/chart/ChartModel.h"
#include "model/base/PeakRecords.h"
#include "reports/allele/ReportCells.h"
#include "reports/ui/ReportCellDelegate.h"
#include "reports/ui/ReportGridModel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QRegion>
#include <QSplitter>
#include <QStandardItemModel>
#include <QStyleOptionViewItem>
#include <QTableWidget>
#include <QToolBar>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// GoogleTest takes ownership of a registered environment and sets it up before the first test.
// Registration has to come before RUN_ALL_TESTS, so it happens while this variable is initialised;
// the pointer itself is not read again.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("allele_view_gui_tests"));

// GoogleTest builds a new fixture object for each test, so the view and the list of changes start
// fresh. The plate is held by reference: an edit to a sample is made to the plate's own data, not
// to a copy. FragConfig is global too, so a test that switches a display option on for its own use
// has to switch it off again.
class AlleleViewer : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use
        // plate.Project without asking again whether the plate ran.
        ASSERT_TRUE(plate.Ran);
        // The Delete key test counts new entries in the edit histories, so recording has to be on
        // before a peak is edited.
        FragConfig.DoDataEditHistoryRecord = true;
        view = std::make_unique<TAlleleViewerFrame>(nullptr, &plate.Project->Samples);
        // Keeps just the change code of each notification, in order. The tests below look at the
        // newest one: 1 after the charts open, 0 after a chart closes, 2 after a full refresh.
        view->Initialize([this](TChartContainFrame *, ClSample *, int change) { changes.push_back(change); });
        view->RefreshAll();
        view->Host()->resize(1400, 900);
        view->Host()->show();
        // The list is handed over empty, and the view then opens two charts by itself: the ladder
        // as chart 0 and the positive control as chart 1. The tests rely on that order.
        std::vector<ClSample *> open;
        view->OpenInitialCharts(open);
        // Lets the queued show, resize and layout events run, so that widget sizes and plot
        // geometry are settled before a test measures them.
        QApplication::processEvents();
    }
    TAlleleChartWidget *Chart(int i) const { return dynamic_cast<TAlleleChartWidget *>(view->GetChart(i)); }

    St_CalledPlate &plate = CalledPlate();
    std::unique_ptr<TAlleleViewerFrame> view;
    std::vector<int> changes;
};

} // namespace

TEST_F(AlleleViewer, OpensTheLadderAndThePositiveControlWithTheirOverlays)
{
    ASSERT_EQ(view->GetChartCount(), 2);
    EXPECT_EQ(Chart(0)->GetSample(), plate.Ladder());
    EXPECT_EQ(Chart(1)->GetSample(), plate.PositiveControl());
    EXPECT_TRUE(Chart(0)->TitleText().endsWith(" -- Allelic Ladder"));
    EXPECT_EQ(changes.back(), 1);
    // Each dye is selected once on the view, and then both charts must show it active, which
    // proves that the selection reaches more than one chart.
    for (int dye : {0, 1, 2, 3}) {
        view->SelectChannel(dye, true);
        for (int i = 0; i < 2; ++i) {
            TAlleleChartWidget *chart = Chart(i);
            chart->resize(1400, 400);
            QApplication::processEvents();
            EXPECT_TRUE(chart->IsSeriesActive(dye));
            const QImage picture = chart->grab().toImage();
            EXPECT_FALSE(picture.isNull());
            const std::string name =
                std::string(i == 0 ? "allele_ladder_dye" : "allele_positive_control_dye") + std::to_string(dye);
            SaveScreenshot(*chart, name.c_str());
        }
    }
    // The loop forced both charts to 1400 by 400. Going back to dye 0 and laying the view out
    // again gives the checks below the sizes the view itself chooses.
    view->SelectChannel(0, true);
    view->UpdateLayout();
    QApplication::processEvents();
    for (int i = 0; i < 2; ++i) {
        TAlleleChartWidget *chart = Chart(i);
        // The chart widget must be at least 18 pixels taller than its plot widget: in a chart 400
        // high the plot may take up to 382.
        EXPECT_LE(chart->Chart().height() + 18, chart->height()) << i;
        // The label rows fit under the plot.
        double margin = 0;
        // BuildOverlay returns the items and also writes the bottom margin that their label rows
        // need. The next check compares it with the margin already in the model, so a layout made
        // from other measurements would fail.
        const TOverlayList items = chart->BuildOverlay(ClQtTextMetrics(), margin);
        EXPECT_DOUBLE_EQ(chart->Chart().Model().GetMarginBottom(), margin) << i;
        // Y1 and Y2 may come in either order, as a line can run upwards, so the larger of the two
        // is taken as the item's lowest point.
        for (const St_OverlayItem &item : items)
            EXPECT_LE(std::max(item.Y1, item.Y2), chart->Chart().height()) << i;
    }
    SaveScreenshot(*view->Host(), "allele_viewer");
}

TEST_F(AlleleViewer, ZoomedToAMarkerTheLabelsAndBinsFillTheWindow)
{
    ClLocus *locus = plate.Project->Panel.FindLocus("D8S1179");
    ASSERT_NE(locus, nullptr);
    // Zooming on the view must move the charts and also make the marker their current one, both of
    // which are checked on chart 1.
    view->ZoomToLocus(locus, true);
    QApplication::processEvents();
    double from = 0, to = 0;
    Chart(1)->GetHorizontalRange(from, to);
    float low = 0, high = 0;
    locus->GetRange(low, high);
    // The window is the marker's range with 5 added on each side: a range of 120 to 170 would show
    // 115 to 175. The tolerance allows for the range being float and the window double.
    EXPECT_NEAR(from, low - 5, 0.01);
    EXPECT_NEAR(to, high + 5, 0.01);
    EXPECT_EQ(Chart(1)->GetCurrentLocus(), locus);
    for (int i = 0; i < 2; ++i)
        SaveScreenshot(*Chart(i), i == 0 ? "allele_ladder_D8S1179" : "allele_positive_control_D8S1179");
}

TEST_F(AlleleViewer, TheChartTableSwitchCyclesEveryChartAndLaterCharts)
{
    ClTableChartController *table = view->TableController();
    ASSERT_NE(table, nullptr);
    // Starting from mode 0, the steps give 1, 2, 0 and 1 again. The fourth step proves the wrap
    // and also leaves the mode at 1, so a chart opened afterwards can be told from one that merely
    // starts at 0.
    for (int expected : {1, 2, 0, 1}) {
        table->NextTableMode();
        for (int i = 0; i < view->GetChartCount(); ++i)
            EXPECT_EQ(Chart(i)->GetTableMode(), expected);
    }
    // This becomes chart 2. It was not there when the mode was switched, so it has to pick up mode
    // 1 as it opens.
    view->OpenChart(plate.Project->Samples.GetItem(2), true);
    QApplication::processEvents();
    EXPECT_EQ(Chart(2)->GetTableMode(), 1);
    Chart(1)->resize(1400, 500);
    // Set on this chart alone, with a value outside the 0 to 2 cycle. The table must then be tall
    // enough to use, with one row for each entry of Rows().
    Chart(1)->SetTableMode(-1);
    QApplication::processEvents();
    EXPECT_GT(Chart(1)->PeakTable()->height(), 100);
    EXPECT_EQ(Chart(1)->PeakTable()->columnCount(), 16);
    EXPECT_EQ(Chart(1)->PeakTable()->rowCount(), int(Chart(1)->Rows().size()));
    SaveScreenshot(*Chart(1), "allele_positive_control_table");
}

TEST_F(AlleleViewer, TheMarkerListHoldsThePanelAndTheRecallButtonRepeatsItsCommand)
{
    TAlleleToolBarFrame *toolbar = view->AlleleToolBar();
    ASSERT_NE(toolbar, nullptr);
    toolbar->SelectMarker(nullptr);
    QComboBox *combo = toolbar->MarkerCombo();
    // The combo holds one item more than the panel has loci, because "--None--" stands at index 0
    // for no marker.
    EXPECT_EQ(combo->count(), plate.Project->Panel.Loci.GetCount() + 1);
    EXPECT_EQ(combo->itemText(0), "--None--");
    ClLocus *locus = plate.Project->Panel.Loci.GetItem(3);
    toolbar->SelectMarker(locus);
    EXPECT_EQ(toolbar->GetSelectedLocus(), locus);
    // The choice is made on the toolbar but read back from the view too, so the two cannot drift
    // apart unnoticed.
    EXPECT_EQ(view->GetSelectedLocus(), locus);
    toolbar->SetRecallMode(3);
    EXPECT_TRUE(toolbar->RecallItem(3)->isChecked());
    EXPECT_EQ(toolbar->CallAlleleButton()->toolTip(), "Call the Marker");
    // Mode 7 must come back as 2. As the mode was 3 just before, this tells a fallback to 2 from a
    // rejected call that leaves the old mode in place.
    toolbar->SetRecallMode(7);
    EXPECT_EQ(toolbar->GetRecallMode(), 2);
}

TEST_F(AlleleViewer, KeysOnTheChartDeleteAndUndeleteTheSelectedPeak)
{
    TAlleleChartWidget *chart = Chart(1);
    ClSample &sample = *chart->GetSample();
    ASSERT_FALSE(chart->Rows().empty());
    St_AllelePeak *peak = chart->Rows().front().Peak;
    // A peak and its edit history share the same index, in AllelePeaks and AlleleEditHistories.
    // The history may already hold entries, so its count is taken first and the test looks at the
    // growth.
    const int index = sample.AlleleData.AllelePeaks.IndexOf(peak);
    const int before = sample.AlleleEditHistories[size_t(index)].GetCount();
    // The peak is the first entry of Rows(), so selecting it in the chart must move the table to
    // row 0.
    chart->SelectPeak(peak);
    EXPECT_EQ(chart->PeakTable()->currentRow(), 0);
    // Delete sets a flag and leaves the peak in the sample's list, which is why the pointer can
    // still be read below and why Shift+Delete can bring the same peak back.
    EXPECT_TRUE(chart->HandleKey(Qt::Key_Delete, Qt::NoModifier));
    EXPECT_TRUE(peak->Deleted);
    EXPECT_TRUE(chart->HandleKey(Qt::Key_Delete, Qt::ShiftModifier));
    EXPECT_FALSE(peak->Deleted);
    // One entry for the deletion and one for the undeletion: undoing an edit adds to the history
    // instead of removing from it.
    EXPECT_EQ(sample.AlleleEditHistories[size_t(index)].GetCount(), before + 2);
    EXPECT_TRUE(view->IsEdited());
    QMenu *menu = chart->EditMenu();
    QStringList captions;
    for (QAction *a : menu->actions())
        if (!a->isSeparator())
            captions << a->text();
    // Lists compare by order as well as by content, so moving, renaming or adding a menu command
    // means changing this list. Separators were left out above.
    EXPECT_EQ(captions, QStringList({"Edit Allele", "Edit Comments", "Insert Allele", "Delete", "Undelete", "Confirm",
                                     "Unconfirm", "Confirm All", "Unconfirm All", "Show Columns", "Copy Table",
                                     "View History..."}));
    for (QAction *a : menu->actions())
        if (a->text() == "Undelete") {
            // The peak has just been undeleted, so there is nothing left to undelete and the
            // command must be greyed.
            EXPECT_FALSE(a->isEnabled());
        }
}

// The peak whose allele label is drawn under the plot at the peak's x.
const St_OverlayItem *LabelUnder(const TOverlayList &items, const St_OverlayGeometry &g, int x)
{
    // An allele label is recognised as a framed rectangle that starts below the plot and spans x,
    // both edges included. If several match, the first in the list is taken.
    const auto label = std::find_if(items.begin(), items.end(), [&](const St_OverlayItem &item) {
        return item.Kind == St_OverlayItem::Rect && item.Framed && item.Y1 > g.Plot.Bottom() && item.X1 <= x &&
               item.X2 >= x;
    });
    // The result points into the caller's list, so that list must stay alive and unchanged while
    // the label is in use.
    return label == items.end() ? nullptr : &*label;
}

// The chart's edit menu opens on a right click in the plot, acting on the peak
// under it. Under the plot, on an allele label, a right click opens nothing and
// keeps the selection, so the menu's "Edit Allele" never reaches a peak other
// than the one clicked (the mixture: D8S1179 11 selected, then D21S11's "30").
TEST_F(AlleleViewer, TheEditMenuOpensOnAPeakInThePlotAndNotUnderThePlot)
{
    ClSample *mixture = nullptr;
    for (ClSample *sample : plate.Project->Samples.GetVector())
        if (sample->GetDisplayName(false).find("MIX05") != std::string::npos)
            mixture = sample;
    ASSERT_NE(mixture, nullptr);
    auto *chart = dynamic_cast<TAlleleChartWidget *>(view->ShowSample(mixture, 0));
    ASSERT_NE(chart, nullptr);
    // Both markers are brought into one window, so the clicks on either peak can be made without
    // zooming in between.
    view->ZoomToLoci(plate.Project->Panel.FindLocus("D8S1179"), plate.Project->Panel.FindLocus("D21S11"), true);
    chart->resize(1400, 400);
    QApplication::processEvents();
    // Finds a displayed, undeleted peak by its marker and label, or gives null, which the
    // assertion below catches before the peaks are used.
    const auto called = [&](const char *marker, const char *allele) -> St_AllelePeak * {
        for (St_AllelePeak *p : chart->GetDisplayPeaks())
            if (!p->Deleted && std::string(p->MarkerName) == marker && p->GetLabel() == allele)
                return p;
        return nullptr;
    };
    St_AllelePeak *d8 = called("D8S1179", "11");
    St_AllelePeak *d21 = called("D21S11", "30");
    ASSERT_TRUE(d8 && d21);
    double margin = 0;
    // The overlay and the geometry are taken after the resize has been processed. The click
    // positions come from them, so a later resize or zoom would make those positions wrong.
    const TOverlayList items = chart->BuildOverlay(ClQtTextMetrics(), margin);
    const St_OverlayGeometry g = chart->Geometry();
    const int x8 = g.XPixel(d8->Size), x21 = g.XPixel(d21->Size);
    const St_OverlayItem *label = LabelUnder(items, g, x21);
    ASSERT_NE(label, nullptr);
    const QPoint onLabel((label->X1 + label->X2) / 2, (label->Y1 + label->Y2) / 2);
    // Three pixels below the plot but still at the x of the D21S11 peak: a hit test that looked at
    // x alone would wrongly pick that peak here.
    const QPoint underPlot(x21, g.Plot.Bottom() + 3);

    // The editor is given a copy of the peak: told by its call and size.
    const auto call = [](const St_AllelePeak &peak) {
        // Builds a text to compare peaks by value, such as "D21S11 30 at 210.500000" for a size of
        // 210.5, as std::to_string writes six decimals.
        return std::string(peak.MarkerName) + " " + peak.AlleleName + " at " + std::to_string(peak.Size);
    };
    std::vector<std::string> edited;
    // Stands in for the editor: it notes which peak it was given and returns false, after which
    // the sample must have as many peaks as before. It refers to local variables, so the previous
    // hook has to be put back before they go out of scope.
    TAlleleEditorHook previous = SetAlleleEditorHook([&](St_AllelePeak &peak, ClPanel *, const char *, bool) {
        edited.push_back(call(peak));
        return false;
    });
    QMenu *menu = chart->EditMenu();
    const auto editAllele = [&] {
        for (QAction *a : menu->actions())
            if (a->text() == "Edit Allele")
                return a;
        // The cast gives both return statements the type QAction *, which the deduced return type
        // of a lambda requires.
        return static_cast<QAction *>(nullptr);
    };
    struct Case {
        const char *what;
        QPoint at;
        bool menuOpens;
        // The peak expected to be selected after the click, which for clicks under the plot is the
        // one chosen earlier.
        St_AllelePeak *selected;
    };
    // The order matters. The first click selects D8S1179 11, the next two must leave it selected
    // although they land at D21S11, and the last shows that the same peak can be selected from
    // inside the plot.
    const Case cases[] = {{"D8S1179 11 in the plot", QPoint(x8, g.Plot.Top + g.Plot.Height / 2), true, d8},
                          {"label 30 under the plot", onLabel, false, d8},
                          {"just under the plot", underPlot, false, d8},
                          {"D21S11 30 in the plot", QPoint(x21, g.Plot.Top + g.Plot.Height / 2), true, d21}};
    const int peakCount = mixture->AlleleData.AllelePeaks.GetCount();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Taken anew before each click, to show that neither the click nor the edit that follows
        // changes the D21S11 call.
        const std::string before = call(*d21);
        QTest::mouseClick(&chart->Chart(), Qt::RightButton, Qt::NoModifier, c.at);
        QApplication::processEvents();
        EXPECT_EQ(menu->isVisible(), c.menuOpens);
        EXPECT_EQ(chart->GetSelectedPeak(), c.selected);
        EXPECT_EQ(call(*d21), before);
        EXPECT_FALSE(d21->Deleted);
        if (!menu->isVisible())
            continue;
        for (QAction *a : menu->actions())
            if (a->text() == "Edit Allele" || a->text() == "Delete" || a->text() == "View History...") {
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            }
        QImage picture = chart->grab().toImage();
        // A popup menu is a window of its own and is missing from the chart's grab, so it is
        // painted on at its screen position converted to chart coordinates.
        QPainter(&picture).drawPixmap(chart->mapFromGlobal(menu->pos()), menu->grab());
        SaveScreenshot(picture, c.selected == d21 ? "allele_chart_menu_on_peak" : "allele_chart_menu_on_d8");
        // The menu's Edit Allele opens the editor on the peak clicked.
        editAllele()->trigger();
        ASSERT_FALSE(edited.empty());
        EXPECT_EQ(edited.back(), call(*c.selected));
        // A menu left open would still be visible in the next case, where it is expected to stay
        // closed.
        menu->close();
        QApplication::processEvents();
    }
    // Two of the four cases open the menu, and each of those triggers the editor once.
    EXPECT_EQ(edited.size(), 2u);
    EXPECT_EQ(mixture->AlleleData.AllelePeaks.GetCount(), peakCount);
    SetAlleleEditorHook(std::move(previous));
}

// The contrast of two colours by the relative luminance of sRGB (WCAG 2).
double Contrast(QColor a, QColor b)
{
    const auto luminance = [](QColor c) {
        // Turns an sRGB value into linear light: 127 becomes 127 / 255 = 0.498 and then about
        // 0.212. Small values take the straight part of the curve.
        const auto channel = [](int v) {
            const double s = v / 255.0;
            return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
    };
    const double la = luminance(a), lb = luminance(b);
    // Taking the larger luminance on top makes the order of the colours irrelevant. The result
    // runs from 1 for equal colours to 1.05 / 0.05 = 21 for black and white.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A selected report cell keeps its text in the inverse of its dye's colour
// (grey cells in grey), on a background that text reads against: at least
// the contrast of 4.5 asked of normal text.
TEST(AlleleReportCells, TheSelectedCellsTextReadsAgainstTheSelection)
{
    struct Case {
        const char *what;
        int dye; // -1: a data cell without a peak
        QColor text;
    };
    // The texts are the inverted dye colours, such as yellow for blue. Grey is the hard case: 127
    // on white reaches only 1.05 / 0.262, about 4.0, so a white selection background would fail
    // the 4.5 below.
    const Case cases[] = {{"blue dye", 0, QColor(255, 255, 0)},      {"green dye", 1, QColor(255, 127, 255)},
                          {"black dye", 2, QColor(255, 255, 255)},   {"red dye", 3, QColor(0, 255, 255)},
                          {"orange dye", 4, QColor(0, 127, 255)},    {"grey data cell", -1, QColor(127, 127, 127)}};
    ClReportCellDelegate delegate;
    QStandardItemModel model(2, 3);
    St_AllelePeak peak;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        peak.Dye = c.dye;
        St_AlleleCellData cell(nullptr, c.dye, 0);
        // With dye -1 the cell has no peak, which is the case expected to give grey text.
        cell.AllelePeak = c.dye >= 0 ? &peak : nullptr;
        const QModelIndex index = model.index(1, 2);
        model.setData(index, "WWWW", Qt::DisplayRole);
        // The model stores the bare address of the cell, so the cell must outlive the paint call;
        // both belong to the same pass of the loop.
        model.setData(index, QVariant::fromValue<void *>(&cell), CellObjectRole);
        model.setData(index, false, FixedCellRole);
        QImage image(80, 20, QImage::Format_RGB32);
        image.fill(Qt::white);
        QStyleOptionViewItem option;
        option.rect = image.rect();
        option.state = QStyle::State_Selected | QStyle::State_Enabled;
        option.palette = QApplication::palette();
        option.font = QApplication::font();
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            delegate.paint(&painter, option, index);
        }
        // The corner pixel lies outside the text and so gives the background. The text colour is
        // then the pixel that contrasts most with it: smoothed edges are blends of the two and
        // contrast less than a solid stroke.
        const QColor background = image.pixelColor(0, 0);
        QColor ink = background;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (Contrast(image.pixelColor(x, y), background) > Contrast(ink, background))
                    ink = image.pixelColor(x, y);
        EXPECT_NEAR(ink.red(), c.text.red(), 8);
        EXPECT_NEAR(ink.green(), c.text.green(), 8);
        EXPECT_NEAR(ink.blue(), c.text.blue(), 8);
        EXPECT_GE(Contrast(ink, background), 4.5) << background.name().toStdString() << " " << ink.name().toStdString();
        // Adding 1 turns dye -1 into 0, so the file names carry no minus sign.
        SaveScreenshot(image, (std::string("report_selected_cell_") + std::to_string(c.dye + 1)).c_str());
    }
}

TEST(AlleleEditorDialog, ABadSizeKeepsTheDialogOpenAndInsertingForcesConfirmation)
{
    // Created before the dialog is used, so that the error raised by accept() is collected here
    // and can be checked.
    ClRecordingMessageSink messages;
    St_AllelePeak peak;
    peak.Size = 152.3f;
    peak.SetAlleleName("OL");
    TDlgAlleleEditor dialog;
    // Filled for inserting: the confirm box must be ticked and locked, so the user cannot insert
    // an unconfirmed peak. That is why Confirmed is 1 at the end without the test touching the
    // box.
    dialog.Fill(peak, nullptr, true);
    EXPECT_TRUE(dialog.ConfirmBox()->isChecked());
    EXPECT_FALSE(dialog.ConfirmBox()->isEnabled());
    EXPECT_EQ(dialog.Labels()->currentText(), "OL");
    dialog.SizeEdit()->setText("abc");
    // The dialog has to be shown first, because isVisible() tells whether accept() closed it; on a
    // dialog never shown it would be false anyway.
    dialog.show();
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, AlleleEditorSizeError);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    SaveScreenshot(dialog, "allele_editor");
    dialog.SizeEdit()->setText("152.5");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    // The peak is written here, after the dialog has accepted the text: "152.5" replaces the 152.3
    // it was filled with.
    dialog.Read(peak);
    EXPECT_FLOAT_EQ(peak.Size, 152.5f);
    EXPECT_EQ(peak.Confirmed, 1);
}

TEST_F(AlleleViewer, PeakLabelsAndTheRangeSelectionAreDrawnOverThePlot)
{
    FragConfig.IsShowPeakLabelSize = true;
    FragConfig.IsShowPeakLabelHeight = true;
    FragConfig.PeakLabelPosition = 0;
    view->ZoomToLocus(plate.Project->Panel.FindLocus("D21S11"), true);
    TAlleleChartWidget *chart = Chart(1);
    chart->resize(1400, 400);
    QApplication::processEvents();
    double margin = 0;
    const TOverlayList items = chart->BuildOverlay(ClQtTextMetrics(), margin);
    // Heights are switched on as well, so an exact match on "210.1" also shows that the size is a
    // text item of its own, not joined to the height.
    const auto sizeText = std::count_if(items.begin(), items.end(), [](const St_OverlayItem &item) {
        return item.Kind == St_OverlayItem::Text && item.Caption == "210.1";
    });
    EXPECT_EQ(sizeText, 1);
    const St_SurfaceRect plot = chart->Surface().GetPlotRect();
    // Selects the middle third of the plot in pixels: with Left 50 and Width 900 that is 350 to
    // 650. At least one peak must lie in it.
    chart->SetRangeSelection(plot.Left + plot.Width / 3, plot.Left + plot.Width * 2 / 3);
    EXPECT_FALSE(chart->RangePeaks().empty());
    chart->Chart().RepaintChart();
    SaveScreenshot(*chart, "allele_positive_control_peak_labels_and_range");
    chart->ClearRangeSelection();
    // The options are global, so they are switched off again for the tests that follow.
    FragConfig.IsShowPeakLabelSize = false;
    FragConfig.IsShowPeakLabelHeight = false;
}

TEST_F(AlleleViewer, TheCloseButtonOfAChartClosesIt)
{
    ASSERT_EQ(view->GetChartCount(), 2);
    auto *button = Chart(1)->ReservedPanel()->findChild<QToolButton *>();
    ASSERT_NE(button, nullptr);
    // findChild returns a tool button of the panel without regard to its purpose; the tool tip
    // confirms it is the closing one before it is clicked.
    EXPECT_EQ(button->toolTip(), "Close Chart");
    button->click();
    // Lets any work queued by the click finish before the charts are counted.
    QApplication::processEvents();
    EXPECT_EQ(view->GetChartCount(), 1);
    EXPECT_EQ(changes.back(), 0);
}

TEST_F(AlleleViewer, SetAxisRangesFromTheToolbarKeepsAutoFitYByAlleles)
{
    TAlleleToolBarFrame *toolbar = view->AlleleToolBar();
    ASSERT_NE(toolbar->AutoYByAlleleItem(), nullptr);
    toolbar->AutoYByAlleleItem()->setChecked(true);
    // QAction::setChecked emits toggled but not triggered, so the handler for a click is called by
    // hand.
    toolbar->AutoYByAlleleClick();
    EXPECT_TRUE(view->TableController()->GetAutoYByAllele());
    bool asked = false;
    // Answers in place of the user: it sets the X range and leaves SetY false, so automatic Y
    // scaling by alleles must survive. Returning true accepts the ranges.
    toolbar->AskAxis = [&](St_AxisRanges &ranges) {
        asked = true;
        EXPECT_FALSE(ranges.SetY);
        ranges.XFrom = 200;
        ranges.XTo = 260;
        return true;
    };
    QMenu *axisMenu = qobject_cast<QMenu *>(toolbar->AutoYItem()->parent());
    ASSERT_NE(axisMenu, nullptr);
    for (QAction *action : axisMenu->actions())
        if (action->text() == "Set Axis Ranges")
            action->trigger();
    // Proves that the command was found by its caption and really asked for ranges; with no
    // matching action the loop above would pass silently.
    EXPECT_TRUE(asked);
    EXPECT_TRUE(toolbar->AutoYByAlleleItem()->isChecked());
    EXPECT_TRUE(view->TableController()->GetAutoYByAllele());
    double from = 0, to = 0;
    Chart(1)->GetHorizontalRange(from, to);
    // The ranges typed in are used as they stand, without the 5 added on each side when zooming to
    // a marker.
    EXPECT_NEAR(from, 200, 1e-3);
    EXPECT_NEAR(to, 260, 1e-3);
}

TEST_F(AlleleViewer, TheSizeToolbarHidesTheRawDataCommandsAndRefreshesAfterACalibration)
{
    TAlleleToolBarFrame *toolbar = view->AlleleToolBar();
    for (QAction *action : toolbar->ToolBar()->actions())
        for (const char *hidden : {"Spike Removal", "Saturation Correction", "Smooth", "Baseline Subtraction",
                                   "2nd Derivative Trace"})
            if (action->toolTip() == hidden) {
                EXPECT_FALSE(action->isVisible()) << hidden;
            }
    ASSERT_NE(toolbar->CalibrationItem(), nullptr);
    EXPECT_EQ(toolbar->CalibrationItem()->toolTip(), "Size Calibration");
    int reviews = 0;
    bool changed = false;
    // Stands in for the calibration review. It reads "changed" by reference, so the test can
    // switch the answer between the two runs; the previous review is put back at the end.
    const auto previous = SetCalibrationReview([&](QWidget *, ClSampleArray *samples) {
        ++reviews;
        EXPECT_EQ(samples, &plate.Project->Samples);
        return changed;
    });
    const size_t before = changes.size();
    toolbar->CalibrationItem()->trigger();
    EXPECT_EQ(reviews, 1);
    EXPECT_EQ(changes.size(), before); // nothing changed: the view is left alone
    changed = true;
    toolbar->CalibrationItem()->trigger();
    EXPECT_EQ(reviews, 2);
    // Asserted before back() is read, so the code 2 is known to come from this second run and not
    // from an older notification.
    ASSERT_GT(changes.size(), before);
    EXPECT_EQ(changes.back(), 2); // the view refreshed everything
    SetCalibrationReview(previous);
}

namespace {

// Paints the same items by either route, so the flag is the one thing that differs between the two
// pictures compared below.
QImage OverlayPicture(const TOverlayList &items, const QSize &size, bool throughPainter)
{
    return PaintedPicture(size, throughPainter, [&](QPainter &painter, const QRect &) { PaintOverlay(painter, items); });
}

} // namespace

TEST_F(AlleleViewer, TheOverlayDrawnStraightIntoThePixelsMatchesThePainter)
{
    TAlleleChartWidget *chart = Chart(1);
    chart->resize(1600, 400);
    QApplication::processEvents();
    double margin = 0;
    TOverlayList real = chart->BuildOverlay(ClQtTextMetrics(), margin);
    // Makes sure the comparison has a full overlay to work on, not a nearly empty one.
    ASSERT_GT(real.size(), 100u);
    const TColorValue red = OverlayColors::Red, black = OverlayColors::Black;
    struct St_Case {
        const char *Name;
        TOverlayList Items;
    };
    St_Case dotted{"dotted lines stay the painter's", {OverlayLine(5, 5, 60, 5, black), OverlayLine(5, 9, 5, 40, black)}};
    // The dotted flag is set on the items afterwards, as the calls above do not pass it.
    for (St_OverlayItem &item : dotted.Items)
        item.Dotted = true;
    const std::vector<St_Case> cases = {
        {"the positive control's overlay", real},
        {"rectangles framed, one pixel, empty, reversed and off the picture",
         {OverlayRect(10, 10, 40, 30, OverlayColors::LightGrey, true, red), OverlayRect(50, 10, 51, 11, red),
          OverlayRect(60, 10, 60, 30, red, true, black), OverlayRect(80, 30, 70, 10, red, true, black),
          OverlayRect(-20, -5, 15, 8, OverlayColors::Aqua, true, black), OverlayRect(90, 50, 140, 90, red)}},
        {"lines across, down, diagonal, single points and clipped",
         {OverlayLine(0, 0, 99, 0, red), OverlayLine(3, 70, 3, 20, black), OverlayLine(10, 60, 90, 20, red),
          OverlayLine(20, 20, 20, 20, black), OverlayLine(-30, 40, 150, 41, red), OverlayLine(95, -10, 95, 200, black)}},
        dotted,
    };
    for (const St_Case &c : cases) {
        // The real overlay is recognised by its address as the first element, so c must stay a
        // reference. Its coordinates belong to the chart's own size; the made-up cases are laid
        // out for 100 by 80, and some run past those edges on purpose.
        const QSize size = &c == &cases.front() ? chart->Chart().size() : QSize(100, 80);
        const QImage direct = OverlayPicture(c.Items, size, false);
        EXPECT_EQ(DifferentPixels(direct, OverlayPicture(c.Items, size, true)), 0) << c.Name;
        // Two empty pictures would also match, so the direct one must differ from plain white.
        // QImage also counts a different size or format as a difference, so the blank has to share
        // both for this to test the pixels.
        QImage blank(size, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::white);
        EXPECT_NE(direct, blank) << c.Name << ": nothing drawn";
    }
}
