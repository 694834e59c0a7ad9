// The panel editor frame over the real Identifiler runs and the kit's panel,
// driven with scripted keys and mouse moves.
#include "analysis/text/TextConvert.h"
#include "editors/panelcmd/BinEditor.h"
#include "editors/panelcmd_qt/PanelBinTable.h"
#include "editors/paneledit_qt/PanelEditFrame.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "tests/common/QtTestSupport.h"
#include "tests/overlay/OverlayFixtures.h"
#include "tests/sample/SampleFixtures.h"
#include "views/chart_qt/Chart.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

#include <memory>
#include <vector>

namespace {

// The initialiser runs before main, which registers the environment in time for RUN_ALL_TESTS.
// GoogleTest takes ownership of the object, so nothing here deletes it; the pointer exists only to
// have something to initialise.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("paneledit_gui_tests"));

// The sample copies are loaded once for the suite and shared, while each test gets its own panel
// and frame, because drags and dialogs change the panel. A test that altered a sample would
// therefore be seen by the tests after it.
class PanelEditFrameGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() { samples = new std::vector<std::unique_ptr<ClSample>>(CalledPlateCopies(4)); }
    static void TearDownTestSuite()
    {
        delete samples;
        samples = nullptr;
    }

    void SetUp() override
    {
        panel = LoadIdentifilerPanel();
        frame = std::make_unique<TPanelEditFrame>();
        frame->resize(1100, 620);
        frame->SetDyeCount(5);
        // The frame is told about all the samples first; the summary curves and the series are
        // then built once for the whole set.
        for (ClSample *sample : PointersOf(*samples))
            frame->AddSample(sample, false);
        frame->UpdateSummaryCurves();
        frame->RebuildSeries();
        frame->SetPanel(panel.get());
        // Reports are kept in order and with repeats, so a test comparing the whole vector also
        // notices a marker reported twice or one too many.
        frame->OnMarkerChanged = [this](ClLocus *marker) { changed.push_back(marker); };
        frame->show();
        // A fatal failure here makes GoogleTest skip the test body, so no test sends mouse events
        // to a window that never appeared. TearDown still runs.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(frame.get()));
        Paint();
    }
    void TearDown() override
    {
        // The runner and the range check are global and outlive the frame. A runner may hold
        // references to locals of the test that set it, so it must not stay installed after that
        // test.
        SetBinEditorRunner(nullptr);
        SetPanelRangeCheck(true);
    }

    // Lays the chart out and paints it, as a visible frame does.
    void Paint()
    {
        // Pending resize and layout events are handled first, so that the grab paints at the final
        // size. The grab paints at once instead of waiting for a paint event, and callers rely on
        // that before they read the drawn boxes.
        QApplication::processEvents();
        frame->Chart->grab();
    }
    // Hands the key straight to the frame's message handler, so the result does not depend on
    // which widget has the focus.
    void Key(QEvent::Type type, Qt::Key key)
    {
        QKeyEvent event(type, key, type == QEvent::KeyPress ? Qt::NoModifier : Qt::NoModifier);
        frame->AppMessage(&event);
    }
    // Finds the marker by address among the boxes of the shown dye, so a marker of another dye
    // ends in the exception. A function that returns a reference cannot use ASSERT macros;
    // throwing fails the test instead of returning a dangling box. Tests copy the Rect before they
    // drag.
    const ClPanelEditChart::St_LocusBox &BoxOf(const ClLocus *marker)
    {
        for (const auto &box : frame->Logic().LocusBoxes())
            if (box.Locus == marker)
                return box;
        throw std::runtime_error("marker not drawn");
    }
    // Bins are matched by address too, since labels may repeat between markers.
    const ClPanelEditChart::St_AlleleBox &BoxOf(const St_Allele *bin)
    {
        for (const auto &box : frame->Logic().AlleleBoxes())
            if (box.Bin == bin)
                return box;
        throw std::runtime_error("bin not drawn");
    }
    // Press, move in steps of one pixel and release, painting as the chart does.
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton)
    {
        // The pointer is brought to the start before the press, so the chart has seen a move there
        // and knows what lies under it.
        QTest::mouseMove(frame->Chart, from);
        QTest::mousePress(frame->Chart, button, Qt::NoModifier, from);
        // The loop includes the end point: from 100 to 103 it visits 101, 102 and 103, and from
        // 103 to 100 it visits 102, 101 and 100. With equal x values the step is -1 and the loop
        // ends before its first pass, which leaves a plain click. The moves keep the starting y.
        const int step = to.x() > from.x() ? 1 : -1;
        for (int x = from.x() + step; x != to.x() + step; x += step) {
            QTest::mouseMove(frame->Chart, QPoint(x, from.y()));
            Paint();
        }
        QTest::mouseRelease(frame->Chart, button, Qt::NoModifier, to);
        Paint();
    }
    // The text of the bin's row in a column of the table.
    std::string TableText(const St_Allele *bin, int column)
    {
        // Columns count from 1 while the texts count from 0, so column 1 reads texts[0]; column 0
        // would make at() throw. The fallback text matches no formatted number, so a missing row
        // shows up in the failure message.
        const St_LEItem *item = frame->lvLocusTable->FindItemByData(bin);
        return item ? item->texts.at(size_t(column - 1)) : "(not listed)";
    }
    int PlotMiddleY() const
    {
        const St_PlotRect plot = frame->ChartModel().GetPlotRect();
        return (plot.Top + plot.Bottom) / 2;
    }

    static std::vector<std::unique_ptr<ClSample>> *samples;
    std::unique_ptr<ClPanel> panel;
    // Declared after the panel and so destroyed before it; the frame holds a plain pointer to the
    // panel and must not outlive it.
    std::unique_ptr<TPanelEditFrame> frame;
    std::vector<ClLocus *> changed;
    ClRecordingMessageSink messages;
};

std::vector<std::unique_ptr<ClSample>> *PanelEditFrameGui::samples = nullptr;

TEST_F(PanelEditFrameGui, ShowsTheKitPanelOverTheLadder)
{
    EXPECT_EQ(frame->pnlTitle->text().toStdString(), panel->PanelName);
    EXPECT_EQ(frame->rtfInfo->toPlainText().toStdString(),
              "[Panel Name]: " + panel->PanelName + "\n[Ploidy]: 2");
    // The expected counts come from the panel itself, so the test holds for whatever bins the
    // kit's file defines: one box per marker of dye 0 and one per bin of those markers.
    std::vector<ClLocus *> blue;
    panel->GetLociOfDye(0, blue);
    EXPECT_EQ(frame->Logic().LocusBoxes().size(), blue.size());
    size_t bins = 0;
    for (ClLocus *marker : blue)
        bins += size_t(marker->GetCount());
    EXPECT_EQ(frame->Logic().AlleleBoxes().size(), bins);
    EXPECT_EQ(frame->lvLocusTable->GetItemCount(), int(bins)) << "the table lists the shown dye's bins";
    SaveScreenshot(*frame, "paneledit_identifiler_blue");

    frame->SelectMarker("D8S1179");
    Paint();
    SaveScreenshot(*frame, "paneledit_marker_D8S1179");
    // Checked with ASSERT because the next line dereferences the marker.
    ASSERT_NE(frame->State.CurrentMarker, nullptr);
    EXPECT_EQ(frame->lvLocusTable->GetItemCount(), frame->State.CurrentMarker->GetCount());

    frame->SetTraceMode(TraceModeGelImage);
    frame->SelectMarker("");
    frame->SetPanel(panel.get());
    Paint();
    SaveScreenshot(*frame, "paneledit_identifiler_gel");
}

TEST_F(PanelEditFrameGui, ShiftTurnsTheTitleRedAndDragsAMarkerUpToItsNeighbour)
{
    ClLocus *d8 = panel->FindLocus("D8S1179");
    ClLocus *d21 = panel->FindLocus("D21S11");
    ASSERT_TRUE(d8 && d21 && d8->DyeIndex == 0 && d21->DyeIndex == 0);
    Key(QEvent::KeyPress, Qt::Key_Shift);
    EXPECT_EQ(frame->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::red));
    // The rectangle is copied, because every step of the drag repaints the chart. The press goes
    // to the middle of the marker's box, away from its edges.
    const auto box = BoxOf(d8).Rect;
    const QPoint from((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    // The 400 pixels are meant to exceed the free space before D21S11, so the marker has to be
    // stopped by its neighbour and not by the end of the drag.
    Drag(from, from + QPoint(400, 0));
    float low = 0, high = 0;
    panel->GetLocusLimits(d8, low, high);
    float lower = 0, upper = 0;
    d8->GetRange(lower, upper);
    float d21Low = 0, d21High = 0;
    d21->GetBinExtent(d21Low, d21High);
    // With a first window starting at 186.0, the upper limit must lie above 185.0 and not above
    // 185.9, plus 0.001 for float rounding. The two checks together tell a marker held at the gap
    // from one that never moved.
    EXPECT_LE(upper, d21Low - 0.1f + 1e-3f) << "stopped before D21S11's first window";
    EXPECT_GT(upper, d21Low - 1.0f) << "and moved up to it";
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    EXPECT_EQ(frame->pnlTitle->palette().color(QPalette::WindowText), QColor(Qt::blue));
    // The star marks the panel as modified, and it stays after Shift is released.
    EXPECT_EQ(frame->pnlTitle->text().toStdString(), panel->PanelName + " *");
    SaveScreenshot(*frame, "paneledit_marker_moved");
}

TEST_F(PanelEditFrameGui, ABinMovesAndResizesWithinItsNeighboursAndTheTableFollows)
{
    ClLocus *d8 = panel->FindLocus("D8S1179");
    frame->SelectMarker("D8S1179");
    Paint();
    St_Allele *bin = d8->GetItem(3);
    const St_Allele *next = d8->GetItem(4);
    Key(QEvent::KeyPress, Qt::Key_Shift);
    const auto r = BoxOf(bin).Rect;
    // Outside gel mode a drag that starts just inside the bin moves it as a whole. The distance is
    // long enough to press it against the next bin, so the right edge of its window must end less
    // than 0.5 bp before that bin's window.
    Drag(QPoint(r.Left + 1, PlotMiddleY()), QPoint(r.Left + 300, PlotMiddleY()));
    EXPECT_LT(bin->Size + bin->Right_Binning, next->Size - next->Left_Binning);
    EXPECT_GT(bin->Size + bin->Right_Binning, next->Size - next->Left_Binning - 0.5f);
    EXPECT_EQ(frame->State.SelectedBin, bin);
    EXPECT_EQ(TableText(bin, ClBinTable::colSize), FloatToText(bin->Size, FragConfig.DecimalPrecision))
        << "the table shows the moved size";

    frame->SetTraceMode(TraceModeGelImage);
    Paint();
    const float before = bin->Right_Binning;
    // The box is fetched again, since both the first drag and the change of trace mode have
    // altered what is drawn.
    const auto g = BoxOf(bin).Rect;
    // In gel mode a drag that starts on the right edge changes the right half width. Pulling it
    // 200 pixels inwards must still leave a width above 0.1.
    Drag(QPoint(g.Right, PlotMiddleY()), QPoint(g.Right - 200, PlotMiddleY()));
    EXPECT_LT(bin->Right_Binning, before);
    EXPECT_GT(bin->Right_Binning, 0.1f);
    // Widths are listed with one decimal, whereas sizes follow the configured precision.
    EXPECT_EQ(TableText(bin, ClBinTable::colRight), FloatToText(bin->Right_Binning, 1));
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    SaveScreenshot(*frame, "paneledit_bin_resized");
}

TEST_F(PanelEditFrameGui, ControlZUndoesTheLastDrag)
{
    ClLocus *th01 = panel->FindLocus("TH01");
    frame->SelectMarker("TH01");
    Paint();
    float lower = 0, upper = 0;
    th01->GetRange(lower, upper);
    const float first = th01->GetItem(0)->Size;
    Key(QEvent::KeyPress, Qt::Key_Shift);
    const auto box = BoxOf(th01).Rect;
    const QPoint from((box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2);
    Drag(from, from + QPoint(-60, 0));
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    // Without this check the test would also pass if the drag had done nothing, because the sizes
    // would be equal anyway.
    ASSERT_NE(th01->GetItem(0)->Size, first);
    // The drag may have reported the marker already; after clearing, the list holds only what the
    // undo reports.
    changed.clear();
    // This key goes to the chart widget through Qt, unlike Shift, so the path from the chart to
    // the undo is covered as well.
    QTest::keyClick(frame->Chart, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(th01->GetItem(0)->Size, first);
    EXPECT_FLOAT_EQ(th01->LowerBoundary, lower);
    EXPECT_FLOAT_EQ(th01->UpperBoundary, upper);
    EXPECT_EQ(changed, std::vector<ClLocus *>{th01});
    EXPECT_EQ(TableText(th01->GetItem(0), ClBinTable::colSize), FloatToText(first, FragConfig.DecimalPrecision));
}

TEST_F(PanelEditFrameGui, ABinDrawnIntoANewMarkerIsReportedThroughOnMarkerChanged)
{
    frame->SetTraceMode(TraceModeGelImage);
    frame->ChartModel().TopAxis().SetMinMax(60, 100); // below the first blue marker
    Paint();
    // Stands in for the user at the dialog. Setting the fields does not run the radio button's
    // handler, so it is called by hand after the choices are made; returning true accepts the
    // dialog.
    SetBinEditorRunner([](ClBinEditorForm &form) {
        form.NewChecked = true;
        form.Marker1Checked = form.Marker2Checked = false;
        form.NewMarkerText = "DRAWN";
        form.MarkerRadioClick();
        return true;
    });
    Key(QEvent::KeyPress, Qt::Key_Shift);
    const St_PlotRect plot = frame->ChartModel().GetPlotRect();
    // The axis shows 40 bp, and the plot is narrower than the 1100 pixel frame, so 60 pixels cover
    // at least 60 * 40 / 1100, about 2.2 bp.
    Drag(QPoint(plot.Left + 100, PlotMiddleY()), QPoint(plot.Left + 160, PlotMiddleY()));
    Key(QEvent::KeyRelease, Qt::Key_Shift);
    ClLocus *drawn = panel->FindLocus("DRAWN");
    ASSERT_NE(drawn, nullptr);
    ASSERT_EQ(drawn->GetCount(), 1);
    // A new bin starts with half widths of 0.5, so a larger value shows that the width was taken
    // from the drag.
    EXPECT_GT(drawn->GetItem(0)->Left_Binning, 0.5f);
    EXPECT_EQ(changed, std::vector<ClLocus *>{drawn});
    EXPECT_TRUE(frame->IsModified());
}

TEST_F(PanelEditFrameGui, TheContextMenuOffersTheBinItemsOverABin)
{
    frame->SelectMarker("D8S1179");
    Paint();
    St_Allele *bin = panel->FindLocus("D8S1179")->GetItem(2);
    const auto r = BoxOf(bin).Rect;
    const QPoint at(r.Left + 1, PlotMiddleY());
    QTest::mouseMove(frame->Chart, at);
    QTest::mousePress(frame->Chart, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(frame->Chart, Qt::RightButton, Qt::NoModifier, at);
    // The menu must open without blocking, otherwise the test would never get here. For the menu,
    // isVisible means open on the screen; for the actions below, it tells whether the item is
    // offered.
    ASSERT_TRUE(frame->pmnEditBin->isVisible());
    EXPECT_TRUE(frame->miEditBin->isVisible());
    EXPECT_TRUE(frame->miDeleteBin->isVisible());
    EXPECT_FALSE(frame->miInsertBin->isVisible());
    EXPECT_FALSE(frame->miEditMarker->isVisible());
    EXPECT_EQ(frame->State.SelectedBin, bin);
    // An open popup takes the mouse input, so it is closed before the frame goes away.
    frame->pmnEditBin->hide();
}

TEST_F(PanelEditFrameGui, ControlDrawsARangeWhoseBinsTheRangeCommandsGet)
{
    // Ends with no current marker, so the bins of every blue marker can fall into the range.
    frame->SelectMarker("D21S11");
    frame->SelectMarker("");
    Paint();
    const St_PlotRect plot = frame->ChartModel().GetPlotRect();
    const int y = PlotMiddleY();
    const int from = plot.Left + plot.Width() / 4;
    const int to = plot.Left + plot.Width() / 2;
    Key(QEvent::KeyPress, Qt::Key_Control);
    // The range is drawn from right to left, to check that its ends come out in ascending order.
    // The steps are written out instead of using Drag, because the band has to be looked at while
    // the button is still down.
    QTest::mouseMove(frame->Chart, QPoint(to, y));
    QTest::mousePress(frame->Chart, Qt::LeftButton, Qt::NoModifier, QPoint(to, y));
    for (int x = to - 1; x >= from; --x)
        QTest::mouseMove(frame->Chart, QPoint(x, y));
    Paint();
    EXPECT_EQ(frame->ChartModel().GetOverlays().size(), 1u) << "the rubber band";
    SaveScreenshot(*frame, "paneledit_range_drawing");
    QTest::mouseRelease(frame->Chart, Qt::LeftButton, Qt::NoModifier, QPoint(from, y));
    Key(QEvent::KeyRelease, Qt::Key_Control);
    Paint();
    EXPECT_TRUE(frame->ChartModel().GetOverlays().empty());
    ASSERT_TRUE(frame->Logic().HasRange());
    const double low = frame->State.RangeFrom;
    const double high = frame->State.RangeTo;
    std::vector<St_Allele *> inside;
    std::vector<ClLocus *> blue;
    panel->GetLociOfDye(0, blue);
    // Bins on the range's ends do not count. The vectors are compared element by element, so the
    // selection must also follow the order of the markers and of the bins within them.
    for (ClLocus *marker : blue)
        for (St_Allele *bin : marker->GetVector())
            if (low < bin->Size && bin->Size < high)
                inside.push_back(bin);
    // Guards against two empty lists comparing equal, which swapped range ends would also produce.
    ASSERT_FALSE(inside.empty());
    EXPECT_EQ(frame->State.SelectedBins, inside);
    SaveScreenshot(*frame, "paneledit_range_kept");

    const QPoint at((from + to) / 2, y);
    QTest::mouseMove(frame->Chart, at);
    QTest::mousePress(frame->Chart, Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseRelease(frame->Chart, Qt::RightButton, Qt::NoModifier, at);
    ASSERT_TRUE(frame->pmnEditBin->isVisible());
    EXPECT_TRUE(frame->miCreateMarker->isVisible());
    EXPECT_TRUE(frame->miChgMarker->isVisible());
    EXPECT_TRUE(frame->miDeleteAlleles->isVisible());
    // Inside a range the menu offers the range commands in place of those for a single bin.
    EXPECT_FALSE(frame->miEditBin->isVisible());
    frame->pmnEditBin->hide();
    EXPECT_TRUE(frame->Logic().HasRange()) << "a right press keeps the range";
    QTest::mousePress(frame->Chart, Qt::LeftButton, Qt::NoModifier, at);
    QTest::mouseRelease(frame->Chart, Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_FALSE(frame->Logic().HasRange());
}

TEST_F(PanelEditFrameGui, AKeyStrokeSeenTwiceByTheHubAsksTheRightOnce)
{
    FragConfig.DoSecurityProtect = true;
    // Two strokes are each delivered twice, which makes four presses. Both deliveries of a stroke
    // share a timestamp and the strokes differ in it, so exactly two refusals are expected.
    for (quint64 time : {100u, 200u}) {
        // The window's delivery and the focused widget's of one key stroke.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
        press.setTimestamp(time);
        frame->AppMessage(&press);
        frame->AppMessage(&press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        release.setTimestamp(time + 1);
        frame->AppMessage(&release);
        frame->AppMessage(&release);
    }
    // The setting is global, so it is restored before the expectations are checked.
    FragConfig.DoSecurityProtect = false;
    EXPECT_EQ(messages.shown.size(), 2u) << "one refusal per press of Shift";
    EXPECT_EQ(frame->State.Mode, En_PanelEditMode::None);
}

TEST_F(PanelEditFrameGui, TheChartKeepsItsShareOfTheFrameWhenResized)
{
    auto share = [this] {
        // The cast makes this a floating-point division; with integers the share would be 0.
        return double(frame->Splitter->sizes().at(0)) / (frame->height() - frame->Panel2->height());
    };
    const double before = share();
    ASSERT_GT(before, 0.3);
    // The frame grows, shrinks and grows again, and each share is compared with the first one, so
    // small errors that add up are caught too.
    for (int height : {900, 480, 700}) {
        frame->resize(frame->width(), height);
        QApplication::processEvents();
        EXPECT_NEAR(share(), before, 0.05) << height;
    }
}

// Does not use the fixture, because that one always adds samples.
TEST(PanelEditFrameAlone, WithoutSamplesThePanelIsShownAndUndoZoomFitsIt)
{
    std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
    TPanelEditFrame frame;
    frame.resize(1000, 560);
    frame.SetDyeCount(4);
    frame.SetPanel(panel.get());
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    QApplication::processEvents();
    frame.Chart->grab();
    std::vector<ClLocus *> green;
    frame.DyeMenuItemClick(1);
    frame.SetPanel(panel.get());
    QApplication::processEvents();
    frame.Chart->grab();
    panel->GetLociOfDye(1, green);
    EXPECT_EQ(frame.Logic().LocusBoxes().size(), green.size());
    SaveScreenshot(frame, "paneledit_without_samples_green");
    const double low = frame.ChartModel().TopAxis().GetMinimum();
    const double high = frame.ChartModel().TopAxis().GetMaximum();
    // Zooms into 10 bp; undoing the zoom must bring back the exact limits that were fitted to the
    // panel.
    frame.ChartModel().TopAxis().SetMinMax(low + 20, low + 30);
    frame.ChartModel().UndoZoom();
    EXPECT_DOUBLE_EQ(frame.ChartModel().TopAxis().GetMinimum(), low);
    EXPECT_DOUBLE_EQ(frame.ChartModel().TopAxis().GetMaximum(), high);
}

TEST_F(PanelEditFrameGui, ToolButtonsAndTheMenuCarryTheirCaptions)
{
    EXPECT_EQ(frame->tbRangeCheck->toolTip().toStdString(), "Check Range in Edit");
    EXPECT_EQ(frame->tbMatchPanel->toolTip().toStdString(), "Major Adjustment of Panel");
    EXPECT_EQ(frame->tbAdjustPanel->toolTip().toStdString(), "Minor Adjustment of Panel");
    ASSERT_TRUE(frame->tbRangeCheck->isChecked());
    // Two clicks, so that both directions are seen to reach the global switch.
    frame->tbRangeCheck->click();
    EXPECT_FALSE(PanelRangeCheck());
    frame->tbRangeCheck->click();
    EXPECT_TRUE(PanelRangeCheck());

    // Separators become "-", so one comparison covers the captions, their order and their
    // grouping.
    std::vector<std::string> captions;
    for (QAction *action : frame->pmnEditBin->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    EXPECT_EQ(captions, (std::vector<std::string>{"&Edit Allele", "&Insert Allele", "&Create Marker",
                                                  "&Edit Marker...", "Adjust Marker", "Change &Marker",
                                                  "&Update Alleles", "&Set As Control", "-", "&Delete Allele",
                                                  "&Delete Marker", "&Delete Alleles", "-", "Set Value to Column"}));
}

TEST_F(PanelEditFrameGui, ADoubleClickOnABinAndInsertAlleleOpenTheBinDialog)
{
    frame->SelectMarker("D8S1179");
    Paint();
    std::vector<std::string> sizes;
    // Returning false cancels the dialog, so both openings only record the proposed size and leave
    // the panel as it was.
    SetBinEditorRunner([&](ClBinEditorForm &form) {
        sizes.push_back(form.SizeText);
        return false;
    });
    St_Allele *bin = panel->FindLocus("D8S1179")->GetItem(5);
    const auto r = BoxOf(bin).Rect;
    const QPoint at(r.Left + 1, PlotMiddleY());
    QTest::mouseMove(frame->Chart, at);
    QTest::mouseDClick(frame->Chart, Qt::LeftButton, Qt::NoModifier, at);
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0], FloatToText(bin->Size, FragConfig.DecimalPrecision));

    // Between two bins: the menu offers "&Insert Allele" at the pressed size.
    const auto next = BoxOf(panel->FindLocus("D8S1179")->GetItem(6)).Rect;
    // The midpoint between the right edge of one box and the left edge of the next lies over
    // neither bin.
    const QPoint between((r.Right + next.Left) / 2, PlotMiddleY());
    QTest::mouseMove(frame->Chart, between);
    QTest::mousePress(frame->Chart, Qt::RightButton, Qt::NoModifier, between);
    QTest::mouseRelease(frame->Chart, Qt::RightButton, Qt::NoModifier, between);
    ASSERT_TRUE(frame->pmnEditBin->isVisible());
    ASSERT_TRUE(frame->miInsertBin->isVisible());
    frame->miInsertBin->trigger();
    frame->pmnEditBin->hide();
    ASSERT_EQ(sizes.size(), 2u);
    // The dialog must propose the size recorded at the press, not a position the pointer reaches
    // later while choosing the item.
    EXPECT_EQ(sizes[1], FloatToText(frame->State.PressPosition, FragConfig.DecimalPrecision));
    EXPECT_GT(frame->State.PressPosition, bin->Size);
}

} // namespace
