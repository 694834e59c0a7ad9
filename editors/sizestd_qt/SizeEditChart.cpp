/*
 * Shows one size standard as a synthetic trace, as markers and as a table, beside a sample's raw
 * trace with the matched peaks. The data and the editing rules live in m_editor; the widgets here
 * are refilled from it and hold no second copy of the sizes. Sync brings everything in line after
 * the editor was changed from outside. Clicks on either chart or on a table row meet in
 * SelectSize, and the menu commands end in AfterEdit, which redraws when something changed. The
 * right-click menus are armed on press and opened on release, and flags set at the press tell the
 * commands where the menu came from.
 */
#include "editors/sizestd_qt/SizeEditChart.h"

#include "app/project/ProgressModel.h"
#include "editors/listedit_qt/ListEditFrame.h"
#include "editors/sizestd_qt/DlgSizeEditor.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandard.h"
#include "security/core/AccessRights.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QBoxLayout>
#include <QCursor>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstdint>

namespace {

const QColor SizeTraceColor(255, 0, 0);
const QColor MarkerColor(0, 128, 0);
const QColor SelectedColor(255, 255, 0);

// Keeps a row index in an item's data pointer. The index is stored plus one so that row 0 does not
// become a null pointer; index -1 gives null, which IndexOfItem turns back into -1.
void *ItemData(int index) { return reinterpret_cast<void *>(static_cast<intptr_t>(index + 1)); }

// Undoes ItemData: data 1 is row 0. A null item and an item with null data both give -1, the
// editor's "nothing selected".
int IndexOfItem(const St_LEItem *item)
{
    return item ? static_cast<int>(reinterpret_cast<intptr_t>(item->data)) - 1 : -1;
}

// Tests a pixel against the plot rectangle. The size chart counts the border as inside, the sample
// chart does not.
bool InsidePlot(const ClChartModel &model, int x, int y, bool edgesIncluded)
{
    const St_PlotRect r = model.GetPlotRect();
    if (edgesIncluded)
        return x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
    return x > r.Left && x < r.Right && y > r.Top && y < r.Bottom;
}

// The colour set here is only the default; the Show methods pass a colour with each point to tell
// the selected marker from the others.
ClPointSeries *AddMarkerSeries(ClChartModel &model, En_AxisPosition horizontal)
{
    auto *series = model.AddSeries<ClPointSeries>();
    series->SetHorizontalAxis(horizontal);
    series->SetColor(MarkerColor);
    series->Pointer().Style = En_PointerStyle::DownTriangle;
    series->Pointer().HorizSize = 5;
    series->Pointer().VertSize = 5;
    series->PointerChanged();
    return series;
}

} // namespace

TSizeEditChartFrame::TSizeEditChartFrame(QWidget *parent) : TSampleOverlayChartFrame(parent)
{
    // The editor has no widgets of its own; it asks for a size's values through this callback,
    // which opens the dialog over this frame.
    m_editor.AskSizeValues = [this](St_SizeValues &values) { return EditSizeValues(values, this); };

    tbMatch = new QToolButton;
    tbMatch->setText("Match");
    tbMatch->setToolTip("Size Match");
    ToolBar->addWidget(tbMatch);
    connect(tbMatch, &QToolButton::clicked, this, [this] { tbMatchClick(); });
    SetModeButtonVisible(true);
    pnlGrayBar->setVisible(false);

    // The size chart: the top axis holds the sizes.
    ChartSize = new ClChart;
    ChartSize->setMinimumHeight(120);
    ClChartModel &size = ChartSize->Model();
    size.SetBackColor(Qt::white);
    size.SetPanning(En_ChartDirection::Horizontal);
    size.SetMargins(0, 0, 2, 2);
    size.BottomAxis().SetVisible(false);
    size.RightAxis().SetVisible(false);
    size.TopAxis().SetVisible(true);
    size.TopAxis().SetTitle("Size");
    sizeSeries = size.AddSeries<ClFastLineSeries>();
    sizeSeries->SetHorizontalAxis(En_AxisPosition::Top);
    sizeSeries->SetColor(SizeTraceColor);
    seriesSelSize = AddMarkerSeries(size, En_AxisPosition::Top);
    seriesSizeBar = size.AddSeries<ClBarSeries>();
    seriesSizeBar->SetHorizontalAxis(En_AxisPosition::Top);
    // A zoom may alter both axes, but only the size range should follow it, so the vertical range
    // is put back each time.
    size.OnZoom = [this] { SetSizeChartY(); };
    // The range to return to comes from the editor, not from the chart. If it has none to give,
    // the top axis stays as the zoom undo left it and only the vertical range is restored.
    size.OnUndoZoom = [this] {
        double low = 0, high = 0;
        if (m_editor.UndoZoomSizeRange(low, high))
            ChartSize->Model().TopAxis().SetMinMax(low, high);
        SetSizeChartY();
    };
    size.OnClick = [this](St_ChartMouseEvent &event) {
        if (event.Button == Qt::LeftButton)
            ChartSizeClick(event);
    };
    // Every press here marks the edit menu as belonging to the size chart and keeps the pressed
    // pixel, from which Insert Size later derives its starting value. Only a right press within
    // the plot arms the menu.
    size.OnMouseDown = [this](St_ChartMouseEvent &event) {
        m_sizeChartPopup = true;
        m_sizePressX = event.X;
        m_editSizeArmed = event.Button == Qt::RightButton && InsidePlot(ChartSize->Model(), event.X, event.Y, true);
    };
    // Any movement with the right button down cancels the menu, so that a drag does not end in a
    // popup. Unlike the sample chart, there is no click tolerance here.
    size.OnMouseMove = [this](St_ChartMouseEvent &event) {
        if (event.Buttons & Qt::RightButton)
            m_editSizeArmed = false;
    };
    size.OnMouseUp = [this](St_ChartMouseEvent &event) {
        if (event.Button == Qt::RightButton && m_editSizeArmed)
            PopupEditSize(QCursor::pos());
        m_editSizeArmed = false;
    };
    SetSizeChartY();

    // The sample chart: raw trace, X in frames / 10, the matched peaks.
    ClChartModel &sample = ChartModel();
    sample.BottomAxis().SetTitle("Frame/10");
    sample.SetTitleVisible(true);
    srsPeaks = AddMarkerSeries(sample, En_AxisPosition::Bottom);
    lbScore = new QLabel("Match Score: 0", Chart);
    lbScore->move(8, 4);
    lbScore->setAttribute(Qt::WA_TransparentForMouseEvents);

    pnlSizeName = new QLabel;
    pnlSizeName->setAutoFillBackground(true);
    pnlSizeName->setStyleSheet("background: white; padding: 3px;");
    lvSizeTable = new TListEditFrame;
    // Mode 1 leaves the table alone, since the selection came from it. The comparison ends the
    // round trip when the code itself selects a row: SelectSize stores the index in the editor
    // before it touches the table, so the callback finds it unchanged.
    lvSizeTable->OnItemSelected = [this](St_LEItem *item) {
        const int index = IndexOfItem(item);
        if (index != m_editor.SelectedSize())
            SelectSize(index, 1);
    };
    // The editor decides whether the new text stands and may alter newText. A refused edit leaves
    // the trace, the name bar and the table untouched.
    lvSizeTable->OnCellEdited = [this](St_LEItem *item, int column, const std::string &oldText,
                                       std::string &newText) {
        const bool accepted = m_editor.CellEdited(IndexOfItem(item), column, oldText, newText);
        if (accepted) {
            ShowSizeProfile();
            pnlSizeName->setText(QString::fromStdString(m_editor.NameText()));
            // The table is refilled once the list editor has finished with its cell.
            QTimer::singleShot(0, this, [this] { FillSizeTable(); });
        }
        return accepted;
    };
    // The grid is a scroll area, so its mouse and context menu events arrive at the viewport, not
    // at the grid widget itself.
    lvSizeTable->m_StringGrid->viewport()->installEventFilter(this);

    pmnEditSize = new QMenu(this);
    miEditSize = pmnEditSize->addAction("Edit Size", this, &TSizeEditChartFrame::miEditSizeClick);
    pmnEditSize->addSeparator();
    pmnEditSize->addAction("Insert Size", this, &TSizeEditChartFrame::miInsertSizeClick);
    miDeleteSize = pmnEditSize->addAction("Delete Size", this, &TSizeEditChartFrame::miDeleteSizeClick);
    pmnEditSize->addSeparator();
    miSetValuetoColumn =
        pmnEditSize->addAction("Set Value to Column", this, &TSizeEditChartFrame::miSetValuetoColumnClick);
    // Both commands need a selected size. "Set Value to Column" is not handled here because it
    // depends on where the menu was opened; eventFilter and PopupEditSize set it beforehand.
    connect(pmnEditSize, &QMenu::aboutToShow, this, [this] {
        const bool enabled = m_editor.GetSizeStandard() && m_editor.SelectedSize() >= 0;
        miEditSize->setEnabled(enabled);
        miDeleteSize->setEnabled(enabled);
    });
    pmnSample = new QMenu(this);
    pmnSample->addAction("Insert Size", this, &TSizeEditChartFrame::miSampleInsertSizeClick);

    // Top to bottom: size chart, sample chart, name bar and size table.
    auto *bottom = new QWidget;
    auto *bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addWidget(pnlSizeName);
    bottomLayout->addWidget(lvSizeTable, 1);
    auto *splitter = new QSplitter(Qt::Vertical);
    // The base class has already placed the sample chart's panel in the frame's layout. It is
    // taken out there so that it can become the splitter's middle pane.
    if (auto *frameLayout = qobject_cast<QBoxLayout *>(layout())) {
        frameLayout->removeWidget(pnlSampleChart);
        frameLayout->addWidget(splitter, 1);
    }
    splitter->addWidget(ChartSize);
    splitter->addWidget(pnlSampleChart);
    splitter->addWidget(bottom);
    splitter->setChildrenCollapsible(false);
    lvSizeTable->setMinimumHeight(110);
    splitter->setStretchFactor(0, 2);
    splitter->setStretchFactor(1, 4);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({180, 360, 180});
}

TSizeEditChartFrame::~TSizeEditChartFrame() = default;

QWidget *TSizeEditChartFrame::ToolBarWidget() const { return ToolBar; }

void TSizeEditChartFrame::SetTraceModeButtonVisible(bool visible) { SetModeButtonVisible(visible); }

// Brings the widgets to the editor's state, in the order dyes, sample, standard, contents. While
// m_syncing is set, RebuildSeries leaves out the profile and the table, which are filled once at
// the end instead of at every intermediate step.
void TSizeEditChartFrame::Sync()
{
    m_syncing = true;
    // The generation is compared as well as the count, so a new state with the same number of dyes
    // also resets the dye menu. The reset picks the last entry of the menu.
    if (GetDyeCount() != m_editor.GetDyeCount() || m_editor.Generation() != m_shownGeneration) {
        m_shownGeneration = m_editor.Generation();
        TSampleOverlayChartFrame::SetDyeCount(m_editor.GetDyeCount());
        if (!GetDyeItems().empty())
            DyeMenuItemClick(static_cast<int>(GetDyeItems().size()) - 1);
    }
    if (GetDye() != m_editor.GetDye())
        SetDye(m_editor.GetDye());
    // The frame shows at most one sample here. The old one must go first: RemoveSample clears the
    // chart's title and AddSample sets it, so the reverse order would leave the new sample
    // untitled.
    ClSample *wanted = m_editor.GetSample();
    ClSample *shown = GetSamples().empty() ? nullptr : GetSamples().front();
    if (shown != wanted) {
        if (shown)
            RemoveSample(shown, true);
        if (wanted)
            AddSample(wanted, true);
    }
    // The size axis is set only when another standard arrives, so a range the user zoomed to
    // survives a Sync of the same one. m_shownStandard is only compared, never dereferenced.
    if (m_editor.GetSizeStandard() != m_shownStandard) {
        m_shownStandard = m_editor.GetSizeStandard();
        double low = 0, high = 0;
        if (m_editor.InitialSizeRange(low, high))
            ChartSize->Model().TopAxis().SetMinMax(low, high);
    }
    ShowSizeProfile();
    ShowMatches();
    FillSizeTable();
    pnlSizeName->setText(QString::fromStdString(m_editor.NameText()));
    m_syncing = false;
}

// The title follows the sample only if the base class really took it, which shows as a changed
// count. A null sample changes nothing and returns the present count.
int TSizeEditChartFrame::AddSample(ClSample *sample, bool redraw)
{
    if (!sample)
        return GetSampleCount();
    const int before = GetSampleCount();
    const int count = TSampleOverlayChartFrame::AddSample(sample, redraw);
    if (count != before)
        ChartModel().SetTitle(QString::fromStdString(sample->GetDisplayName(true)));
    return count;
}

int TSizeEditChartFrame::RemoveSample(ClSample *sample, bool redraw)
{
    if (!sample)
        return GetSampleCount();
    const int before = GetSampleCount();
    const int count = TSampleOverlayChartFrame::RemoveSample(sample, redraw);
    if (count != before)
        ChartModel().SetTitle(QString());
    return count;
}

// Also the place where a dye chosen in the frame's menu reaches the editor. The dye is compared
// first, so an ordinary redraw does not set it again.
void TSizeEditChartFrame::RebuildSeries()
{
    if (GetSampleCount() > 0)
        TSampleOverlayChartFrame::RebuildSeries();
    // The dye menu chose another dye: the editor matches it.
    if (GetDye() != m_editor.GetDye()) {
        m_editor.SetDye(GetDye());
        ShowMatches();
    }
    if (!m_syncing) {
        ShowSizeProfile();
        FillSizeTable();
    }
}

void TSizeEditChartFrame::SetSizeChartY() { ChartSize->Model().LeftAxis().SetMinMax(-100.0, 1400.0); }

// The profile holds one value per 0.1 of size, starting at 0: element 1000 is drawn at size 100.0.
// The markers are redrawn along with it because their heights come from the editor too.
void TSizeEditChartFrame::ShowSizeProfile()
{
    const std::vector<float> &profile = m_editor.Profile();
    sizeSeries->SetPointsEvenlySpaced(0.0, 0.1, profile.data(), profile.size());
    seriesSizeBar->Clear();
    ShowSelectedSizes();
    SetSizeChartY();
}

void TSizeEditChartFrame::ShowSelectedSizes()
{
    seriesSelSize->Clear();
    for (const ClSizeStdEditor::St_SizeMarker &marker : m_editor.SizeMarkers())
        seriesSelSize->AddXY(marker.Size, marker.Y, QString(), marker.Selected ? SelectedColor : MarkerColor);
    ChartSize->RepaintChart();
}

// Redraws the peaks and the score from the last match; it does not match by itself. The score
// label lies on the chart outside any layout, so it has to be resized by hand when its text
// changes.
void TSizeEditChartFrame::ShowMatches()
{
    srsPeaks->Clear();
    for (const ClSizeStdEditor::St_PeakMarker &peak : m_editor.PeakMarkers())
        srsPeaks->AddXY(peak.X, peak.Y, QString(), peak.Selected ? SelectedColor : MarkerColor);
    lbScore->setText(m_editor.GetSample() ? QString::fromStdString(m_editor.ScoreText()) : "Match Score = 0");
    lbScore->adjustSize();
    if (GetSampleCount() > 0)
        AutoScaleY();
    Chart->RepaintChart();
}

// Rebuilds columns and rows from scratch and then restores the selection from the editor. Rows are
// numbered from 1 for the user, while the item data carries the zero-based index.
void TSizeEditChartFrame::FillSizeTable()
{
    if (!m_editor.GetSizeStandard()) {
        if (lvSizeTable->GetItemCount() > 0)
            lvSizeTable->Clear();
        return;
    }
    lvSizeTable->Clear();
    for (const St_SizeTableColumn &c : SizeTableColumns) {
        St_LEColumn *column = lvSizeTable->AddColumn(c.Caption, c.Width, c.MaxLength);
        column->editable = c.Editable;
        column->applyToAll = c.ApplyToAll;
    }
    const std::vector<std::vector<std::string>> rows = m_editor.TableRows();
    for (size_t i = 0; i < rows.size(); ++i) {
        St_LEItem *item = lvSizeTable->AddItem(std::to_string(i + 1), ItemData(static_cast<int>(i)));
        item->texts = rows[i];
    }
    lvSizeTable->RepaintGrid();
    if (m_editor.SelectedSize() >= 0)
        lvSizeTable->SelectItemByData(ItemData(m_editor.SelectedSize()));
}

// The editor is updated first in every mode, since the redraws and the table's callback read the
// selection from it. A negative mode stops there and leaves the widgets alone.
void TSizeEditChartFrame::SelectSize(int index, int mode)
{
    m_editor.SelectSize(index);
    if (mode < 0)
        return;
    if (mode == 0 || mode == 1) {
        ClChartAxis &top = ChartSize->Model().TopAxis();
        double low = top.GetMinimum(), high = top.GetMaximum();
        // The editor may shift the visible range to bring the selected size into view. A shift
        // shows in the lower bound, so an unchanged bound spares the axis update.
        m_editor.ScrollToSelected(low, high);
        if (low != top.GetMinimum())
            top.SetMinMax(low, high);
        ShowSelectedSizes();
        ShowMatches();
    }
    if (mode == 0 || mode == 2)
        lvSizeTable->SelectItemByData(ItemData(m_editor.SelectedSize()));
}

// The editor measures nearness in pixels through the function passed in, so the catch distance on
// screen does not depend on the zoom. A click near no size keeps the current selection.
void TSizeEditChartFrame::ChartSizeClick(const St_ChartMouseEvent &event)
{
    const ClChartAxis &top = ChartSize->Model().TopAxis();
    const int index =
        m_editor.SizeNearPixel([&top](float size) { return top.ValueToPixel(size); }, event.X);
    if (index >= 0)
        SelectSize(index, 0);
}

// The axis counts frames / 10, so a scan is scaled before it is turned into a pixel: scan 2500
// lies at 250.0.
void TSizeEditChartFrame::ChartClick(const St_ChartMouseEvent &event)
{
    const ClChartAxis &bottom = ChartModel().BottomAxis();
    const int index =
        m_editor.MatchNearPixel([&bottom](int scan) { return bottom.ValueToPixel(scan * 0.1); }, event.X);
    if (index >= 0)
        SelectSize(index, 0);
}

// The flag is down while the base class handles the press, so an armed state left from an earlier
// press cannot take effect. It is set only afterwards, and only for a right press strictly inside
// the plot.
void TSizeEditChartFrame::ChartMouseDown(St_ChartMouseEvent &event)
{
    m_samplePopupArmed = false;
    TSampleOverlayChartFrame::ChartMouseDown(event);
    m_samplePopupArmed = event.Button == Qt::RightButton && InsidePlot(ChartModel(), event.X, event.Y, false);
}

// Once the pointer has left the click tolerance the menu stays cancelled, even if the pointer
// returns before the release.
void TSizeEditChartFrame::ChartMouseMove(St_ChartMouseEvent &event)
{
    TSampleOverlayChartFrame::ChartMouseMove(event);
    if (m_samplePopupArmed && !IsClick(event.X, event.Y))
        m_samplePopupArmed = false;
}

// Whether this was a click is asked before the base class handles the release, so that nothing it
// resets can change the answer.
void TSizeEditChartFrame::ChartMouseUp(St_ChartMouseEvent &event)
{
    const bool click = IsClick(event.X, event.Y);
    TSampleOverlayChartFrame::ChartMouseUp(event);
    if (event.Button == Qt::LeftButton && click)
        ChartClick(event);
    else if (event.Button == Qt::RightButton && m_samplePopupArmed)
        pmnSample->popup(QCursor::pos());
    m_samplePopupArmed = false;
}

// The filter is installed on the table's viewport before pmnEditSize is created, and the null
// tests cover events arriving in that gap.
bool TSizeEditChartFrame::eventFilter(QObject *watched, QEvent *event)
{
    const bool onTable = lvSizeTable && pmnEditSize && watched == lvSizeTable->m_StringGrid->viewport();
    // The press is not consumed: it goes on so that the grid can still select the cell.
    if (onTable && event->type() == QEvent::MouseButtonPress) {
        m_sizeChartPopup = false;
        miSetValuetoColumn->setEnabled(lvSizeTable->CanApplyToAll());
    }
    // The column command is evaluated again here, because the grid has handled the press since,
    // and because the keyboard can open the menu without any press. Returning true keeps the grid
    // from handling the event as well.
    if (onTable && event->type() == QEvent::ContextMenu) {
        m_sizeChartPopup = false;
        miSetValuetoColumn->setEnabled(lvSizeTable->CanApplyToAll());
        PopupEditSize(QCursor::pos());
        return true;
    }
    return TSampleOverlayChartFrame::eventFilter(watched, event);
}

// The size chart has no current cell, so the column command is disabled when the menu comes from
// there.
void TSizeEditChartFrame::PopupEditSize(const QPoint &global)
{
    if (m_sizeChartPopup)
        miSetValuetoColumn->setEnabled(false);
    pmnEditSize->popup(global);
}

// Common end of the menu commands. On false the editor changed nothing, so the table keeps its
// state and no redraw is needed.
void TSizeEditChartFrame::AfterEdit(bool edited)
{
    if (!edited)
        return;
    ShowSizeProfile();
    ShowMatches();
    FillSizeTable();
    pnlSizeName->setText(QString::fromStdString(m_editor.NameText()));
}

void TSizeEditChartFrame::tbMatchClick()
{
    m_editor.MatchStandard(ProgressDlg);
    ShowMatches();
}

void TSizeEditChartFrame::miEditSizeClick() { AfterEdit(m_editor.EditSelectedSize()); }

// Suggests a starting size that depends on where the menu was opened; without a chart position or
// a selection it is 0. The -1 stands for "no scan", as the size was not picked on the sample's
// trace.
void TSizeEditChartFrame::miInsertSizeClick()
{
    float initial = 0.0f;
    if (m_sizeChartPopup) {
        const double value = ChartSize->Model().TopAxis().PixelToValue(m_sizePressX);
        // Rounds to the nearest multiple of 5: a press at 143.2 gives 145.7 / 5 = 29.14, cut to
        // 29, hence 145; a press at 142.4 gives 140.
        initial = static_cast<float>(std::trunc((value + 2.5) / 5.0) * 5.0);
    } else if (m_editor.GetSizeStandard() && m_editor.SelectedSize() >= 0) {
        // Starts 5 below the selected size, so with 100 selected the suggestion is 95.
        initial = m_editor.GetSizeStandard()->Sizes[static_cast<size_t>(m_editor.SelectedSize())] - 5.0f;
    }
    AfterEdit(m_editor.InsertSize(initial, -1));
}

// Inserts a size at the pressed place of the sample's trace. The axis value is turned back into a
// whole scan, 251.27 becoming 2513, and the same scan serves both the suggested size and the
// insertion.
void TSizeEditChartFrame::miSampleInsertSizeClick()
{
    const double x = ChartModel().BottomAxis().PixelToValue(m_pressX);
    const int scan = static_cast<int>(std::trunc(x * 10.0 + 0.5));
    AfterEdit(m_editor.InsertSize(m_editor.SuggestedSizeAtScan(scan), scan));
}

void TSizeEditChartFrame::miDeleteSizeClick() { AfterEdit(m_editor.DeleteSelectedSize()); }

void TSizeEditChartFrame::miSetValuetoColumnClick()
{
    // One refusal, not one per row.
    if (!CheckAccessRight(OpEditSize, true))
        return;
    lvSizeTable->ApplyToAll();
}
