/*
 * Builds the trisomy analysis window and keeps its sample list, charts, statistics plot and report
 * on the same unit and marker. The constructor makes a unit for each enabled sample and wires the
 * callbacks; Initialize then runs the calculation and fills the widgets. Selections from the list,
 * the plot, the report or a newly opened chart meet in SelectUnitItem and lvSamplesSelectItem,
 * while marker choices go through SelectMarker. Edited peaks or marker statistics recalculate the
 * affected markers and end in RefreshViews, and changed settings repeat the whole calculation
 * first. The shared state is m_currentUnit, m_currentMarker and m_currentStat, where a null
 * pointer means nothing is selected.
 */
#include "modules/trisomy/ui/DlgTrisomy.h"

#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "modules/trisomy/forms/TrisomyForms.h"
#include "modules/trisomy/ui/TrisomyMarkerStatChartFrame.h"
#include "modules/trisomy/ui/TrisomyModule.h"
#include "modules/trisomy/ui/TrisomyReportFrame.h"
#include "modules/trisomy/ui/TrisomyViewFrame.h"
#include "panels/model/Panel.h"
#include "reports/allele/ReportDrawing.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/chart/ChartModel.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QApplication>
#include <QKeyEvent>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The window's layout, kept for the rest of the program's run.
struct St_TrisomyLayout {
    int Width = 980;
    // Both fractions are shares of the whole window's width, so the report's share is not relative
    // to the right-hand pane it sits in.
    double SamplesFraction = 0.25;
    double ReportFraction = 0.33;
};
// One instance serves all windows of this class: the destructor and the splitter handlers write
// it, and the next window starts from it.
St_TrisomyLayout TrisomyLayout;

} // namespace

TDlgTrisomyAnalysis::TDlgTrisomyAnalysis(QWidget *owner, ClProject &project) : QDialog(owner), m_project(project)
{
    setObjectName("DlgTrisomyAnalysis");
    setWindowTitle("Trisomy Analysis");
    setToolTip("Analysis Settings");
    project.Samples.GetEnabledSamples(m_samples);
    for (ClSample *sample : m_samples)
        m_trisomy.AddSample(sample);
    // Stays null when the project has no enabled sample; FillSampleList then selects nothing.
    m_currentUnit = m_trisomy.GetCount() > 0 ? m_trisomy.GetItem(0) : nullptr;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *panel1 = new QWidget(this);
    auto *top = new QHBoxLayout(panel1);
    top->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(panel1);
    tbSettings = ToolBar1->addAction("Settings");
    tbSettings->setToolTip("Trisomy Analysis Settings");
    ToolBar1->addSeparator();
    tbPrint = ToolBar1->addAction("Print");
    tbPrint->setToolTip("Print Report");
    btnShowBins = ToolBar1->addAction("Bins");
    btnShowBins->setCheckable(true);
    top->addWidget(ToolBar1);
    pnlToolBar = new QWidget(panel1);
    auto *hostLayout = new QHBoxLayout(pnlToolBar);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(pnlToolBar, 1);
    layout->addWidget(panel1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    lvSamples = new QTreeWidget(Splitter2);
    lvSamples->setObjectName("lvSamples");
    lvSamples->setColumnCount(2);
    lvSamples->setHeaderLabels({"", "Sample"});
    lvSamples->setColumnWidth(0, 36);
    lvSamples->setRootIsDecorated(false);
    lvSamples->setUniformRowHeights(true);
    lvSamples->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TrisomyMarkerStatChart = new TTrisomyMarkerStatChartFrame(Splitter2);
    TrisomyMarkerStatChart->Chart1->Model().BottomAxis().SetTitle("Distance (Size)");
    TrisomyMarkerStatChart->SetTrisomy(&m_trisomy);
    pnlSample = new QWidget(Splitter1);
    auto *sampleLayout = new QVBoxLayout(pnlSample);
    sampleLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1->setStretchFactor(1, 1);
    layout->addWidget(Splitter1, 1);

    // The view and the report are created without a parent and deleted by hand in the destructor,
    // which also undoes the attachment to the two host panels.
    m_view = new TTrisomyViewFrame(nullptr, &m_trisomy, &project.Samples);
    m_view->OnPeaksChanged = [this](St_AllelePeak **peaks, int count) { OnPeaksChanged(peaks, count); };
    m_view->Initialize([this](TChartContainFrame *, ClSample *sample, int change) { OnSampleQuery(sample, change); });
    // Must come before CurrentReportFrame is overwritten below; the destructor restores what is
    // saved here.
    SaveCurrentReportFrame();
    m_report = new TTrisomyReportFrame(nullptr, &m_trisomy);
    m_report->AttachProject(project, nullptr);
    m_view->SetReportFrame(m_report);
    m_view->AttachTo(pnlSample, pnlToolBar, true);
    m_view->ShowReport(true);
    CurrentReportFrame = m_report;
    m_report->OnMarkerSelected = [this](ClLocus *locus) { SelectMarker(locus); };
    m_report->OnUnitSelected = [this](ClTrisomyUnit *unit) { SelectUnitItem(unit); };
    TrisomyMarkerStatChart->OnSampleSelected = [this](int index) { OnStatPointClicked(index); };
    TrisomyMarkerStatChart->OnStatChanged = [this](St_TrisomyMarkerStat *stat) { OnMarkerStatChanged(stat); };

    // The width carries over from the previous window, but the height starts at 700 each time.
    resize(TrisomyLayout.Width, 700);
    Splitter2->setSizes({300, 400});

    // The item can be null, when the list loses its current row, and the selected unit is then
    // kept.
    connect(lvSamples, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            lvSamplesSelectItem(static_cast<ClTrisomyUnit *>(item->data(0, Qt::UserRole).value<void *>()));
    });
    connect(tbSettings, &QAction::triggered, this, [this] { tbSettingsClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(btnShowBins, &QAction::triggered, this, [this] { btnShowBinsClick(); });
    // The window sees the keys before its focused control.
    qApp->installEventFilter(this);
    // Run once by hand so that the tooltip and the view's bin marks agree with the button's
    // initial unchecked state.
    btnShowBinsClick();
}

TDlgTrisomyAnalysis::~TDlgTrisomyAnalysis()
{
    // Goes first so that no key press can reach FormKeyDown, which uses m_report, while the frames
    // are being deleted.
    qApp->removeEventFilter(this);
    // A window that was never shown has no layout to remember.
    if (m_laidOut && width() > 0) {
        TrisomyLayout.Width = width();
        // The widths are read before the view is detached below, while the splitter and the report
        // still have their places in the window.
        TrisomyLayout.SamplesFraction = double(Splitter2->width()) / width();
        TrisomyLayout.ReportFraction = double(m_report->width()) / width();
    }
    m_view->CloseAllCharts();
    m_view->AttachTo(nullptr, nullptr, false);
    // Both frames were given a pointer to m_trisomy, a member that is destroyed only after this
    // body, so it is still valid while they go.
    delete m_view;
    delete m_report;
    RestoreCurrentReportFrame();
}

// Turns the stored shares into pixels. At a width of 980 with the default shares the list gets 245
// and the right pane 735; inside that pane the report gets int(323.4) = 323 and the charts the
// remaining 412. The inner split is skipped when the report's parent is not a splitter.
void TDlgTrisomyAnalysis::ApplyLayout()
{
    const int total = width();
    const int samplesWidth = int(total * TrisomyLayout.SamplesFraction);
    const int reportWidth = int(total * TrisomyLayout.ReportFraction);
    Splitter1->setSizes({samplesWidth, total - samplesWidth});
    if (auto *split = qobject_cast<QSplitter *>(m_report->parentWidget()))
        split->setSizes({total - samplesWidth - reportWidth, reportWidth});
}

void TDlgTrisomyAnalysis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Later shows, such as after hiding the window, must not reset the sizes or connect the
    // handlers a second time.
    if (m_laidOut)
        return;
    // From here on resizeEvent applies the shares and the destructor saves them; before the first
    // show the sizes mean nothing.
    m_laidOut = true;
    // Forces the pending layout through, so that the splitters have their real geometry before
    // sizes are set on them.
    if (layout())
        layout()->activate();
    ApplyLayout();
    // A moved splitter sets the shares.
    const auto keep = [this] {
        if (width() <= 0)
            return;
        TrisomyLayout.SamplesFraction = double(Splitter2->width()) / width();
        TrisomyLayout.ReportFraction = double(m_report->width()) / width();
    };
    connect(Splitter1, &QSplitter::splitterMoved, this, keep);
    if (auto *split = qobject_cast<QSplitter *>(m_report->parentWidget()))
        connect(split, &QSplitter::splitterMoved, this, keep);
}

void TDlgTrisomyAnalysis::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The parts keep their shares of the window.
    if (m_laidOut)
        ApplyLayout();
}

bool TDlgTrisomyAnalysis::FormKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Pairs each arrow key with the direction code that MoveCurrentCell takes.
    static constexpr std::pair<int, int> arrows[] = {
        {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 3}, {Qt::Key_Down, 4}};
    if (!(modifiers & Qt::AltModifier) || (modifiers & Qt::ShiftModifier))
        return false;
    for (const auto &[code, direction] : arrows)
        if (key == code) {
            m_report->MoveCurrentCell(direction);
            // The key counts as taken whatever MoveCurrentCell did, so the focused control does
            // not act on it as well.
            return true;
        }
    return false;
}

bool TDlgTrisomyAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on the application and sees the events of all its objects, so it must pick
    // out its own. The widget check has to precede the cast, and isAncestorOf is false for widgets
    // in another window, which leaves the keys of dialogs opened from here alone.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType() &&
        (watched == this || isAncestorOf(static_cast<QWidget *>(watched)))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (FormKeyDown(key->key(), key->modifiers()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool TDlgTrisomyAnalysis::EditSettings() { return TrisomyDialogs().Settings(m_trisomy.GetSettings(), this); }

// To be called once the window is constructed. The calculation must come first, since the list,
// the views and the report show its results and SelectMarker looks up the marker's statistics.
void TDlgTrisomyAnalysis::Initialize()
{
    RunAnalysis();
    FillSampleList();
    m_view->RefreshAll();
    m_report->RefreshReport();
    if (m_project.Panel.Loci.GetCount() > 0)
        SelectMarker(m_project.Panel.Loci.GetItem(0));
    UpdateCaption();
}

// Recalculates everything in a fixed order: units, marker statistics, ratio correction,
// classification and finally the labels. It does not update the window, so callers follow it with
// a refresh. Changes confined to some markers use ReanalyzeMarker instead.
void TDlgTrisomyAnalysis::RunAnalysis()
{
    m_trisomy.AnalyzeUnits();
    m_trisomy.ComputeMarkerStats();
    m_trisomy.CorrectRatios();
    m_trisomy.Classify();
    m_trisomy.UpdateStatLabels();
}

void TDlgTrisomyAnalysis::UpdateCaption()
{
    setWindowTitle(QString::fromStdString(TrisomyWindowCaption(m_trisomy.GetSettings())));
}

void TDlgTrisomyAnalysis::RefreshViews()
{
    // Lives until the function returns, so the pause covers the view, the report and the marker
    // selection together.
    ClReportDrawingPause pause;
    UpdateCaption();
    m_view->RefreshAll();
    m_report->UpdateReport(true, false);
    if (!m_currentMarker && m_project.Panel.Loci.GetCount() > 0)
        m_currentMarker = m_project.Panel.Loci.GetItem(0);
    // Selecting the same marker again is deliberate: it looks up m_currentStat afresh and hands it
    // to the plot. With no loci the argument is null, which SelectMarker accepts.
    SelectMarker(m_currentMarker);
}

void TDlgTrisomyAnalysis::FillSampleList()
{
    {
        // Keeps clearing and refilling from reaching lvSamplesSelectItem. The block ends with the
        // inner scope because the selection below needs the signal again.
        const QSignalBlocker block(lvSamples);
        lvSamples->clear();
        for (int i = 0; i < m_trisomy.GetCount(); ++i) {
            ClTrisomyUnit *unit = m_trisomy.GetItem(i);
            auto *item = new QTreeWidgetItem(
                lvSamples, {QString::number(i + 1), QString::fromStdString(unit->GetSample()->GetDisplayName(false))});
            // The row carries the bare unit pointer, which SelectUnitItem compares by address; the
            // unit has to outlive its row.
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(unit)));
        }
    }
    if (m_currentUnit)
        SelectUnitItem(m_currentUnit);
}

void TDlgTrisomyAnalysis::lvSamplesSelectItem(ClTrisomyUnit *unit)
{
    if (!unit)
        return;
    // Set before the calls below, so that a callback from them for the same unit finds it already
    // current and does not start another selection.
    m_currentUnit = unit;
    m_view->ShowCharts({unit->GetSample()});
    // Follows ShowCharts so that the zoom applies to the charts now shown. Without a current
    // marker it passes null and false.
    m_view->ZoomToLocus(m_currentMarker, m_currentMarker != nullptr);
    m_report->LocateCell(unit);
    TrisomyMarkerStatChart->SelectSample(m_trisomy.IndexOfUnit(unit));
}

void TDlgTrisomyAnalysis::SelectMarker(ClLocus *locus)
{
    // A null locus changes the zoom alone; the current marker and its statistics stay selected.
    if (!locus) {
        m_view->ZoomToLocus(nullptr, false);
        return;
    }
    m_currentMarker = locus;
    m_view->ZoomToLocus(locus, true);
    if (TAlleleToolBarFrame *toolBar = m_view->AlleleToolBar()) {
        toolBar->UpdateMarkerList();
        toolBar->SelectMarkerItem(locus, false);
    }
    // Statistics are matched to loci by index. A locus outside the panel gives -1, and with three
    // statistics (0 to 2) index 3 is out of range too; in both cases the plot receives null.
    const int m = m_project.Panel.Loci.IndexOf(locus);
    m_currentStat = m >= 0 && m < m_trisomy.GetMarkerStatCount() ? &m_trisomy.GetMarkerStat(m) : nullptr;
    TrisomyMarkerStatChart->SetMarkerStat(m_currentStat);
}

void TDlgTrisomyAnalysis::SelectUnitItem(ClTrisomyUnit *unit)
{
    for (int i = 0; i < lvSamples->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lvSamples->topLevelItem(i);
        if (item->data(0, Qt::UserRole).value<void *>() == unit) {
            // When the row changes, this emits currentItemChanged and lvSamplesSelectItem has
            // already run by the next line. The check below then finds the unit current and does
            // not repeat the work unless no chart is open. A unit without a row changes nothing.
            lvSamples->setCurrentItem(item);
            lvSamples->scrollToItem(item);
            // The same row again still shows its unit.
            if (m_currentUnit != unit || m_view->GetChartCount() == 0)
                lvSamplesSelectItem(unit);
            return;
        }
    }
}

void TDlgTrisomyAnalysis::OnStatPointClicked(int unitIndex)
{
    // The plot's index is the unit's position in m_trisomy, the same numbering that IndexOfUnit
    // gives to SelectSample.
    if (unitIndex >= 0 && unitIndex < m_trisomy.GetCount())
        SelectUnitItem(m_trisomy.GetItem(unitIndex));
}

void TDlgTrisomyAnalysis::OnPeaksChanged(St_AllelePeak **peaks, int count)
{
    // Narrows the changed peaks down to marker indices, so untouched markers are not recalculated;
    // with no marker affected the refresh is skipped as well.
    const std::vector<int> markers = TrisomyMarkersOfPeaks(m_project.Panel, peaks, count);
    for (int m : markers)
        m_trisomy.ReanalyzeMarker(m);
    if (!markers.empty())
        RefreshViews();
}

void TDlgTrisomyAnalysis::OnMarkerStatChanged(St_TrisomyMarkerStat *stat)
{
    for (int m = 0; m < m_trisomy.GetMarkerStatCount(); ++m)
        if (&m_trisomy.GetMarkerStat(m) == stat) {
            m_trisomy.ReanalyzeMarker(m);
            RefreshViews();
            return;
        }
}

void TDlgTrisomyAnalysis::OnSampleQuery(ClSample *sample, int change)
{
    // An opened chart selects its sample's row.
    if (change == 1)
        if (ClTrisomyUnit *unit = m_view->UnitOf(sample); unit && unit != m_currentUnit)
            SelectUnitItem(unit);
}

void TDlgTrisomyAnalysis::tbSettingsClick()
{
    if (!EditSettings())
        return;
    // Settings can affect any marker, so the full calculation runs before the refresh; a cancelled
    // dialog leaves results and views as they were.
    RunAnalysis();
    RefreshViews();
}

void TDlgTrisomyAnalysis::tbPrintClick()
{
    // Print is a replaceable hook and may be empty, in which case the button does nothing.
    if (!m_view || !TrisomyDialogs().Print)
        return;
    // Style 1 is passed on as 1 and every other style as 0. The current unit and statistic may be
    // null here.
    TrisomyDialogs().Print(m_trisomy.GetSettings().Style == 1 ? 1 : 0, m_project, m_trisomy, m_currentUnit,
                           m_currentStat, m_view->GetController());
}

void TDlgTrisomyAnalysis::btnShowBinsClick()
{
    // The button has already flipped its state when triggered arrives, so this reads the new one.
    const bool down = btnShowBins->isChecked();
    btnShowBins->setToolTip(down ? "Hide Bin Ranges" : "Show Bin Ranges");
    m_view->SetShowBinMarks(down);
    m_view->RepaintCharts();
}
