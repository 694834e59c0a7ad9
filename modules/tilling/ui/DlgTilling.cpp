/*
 * Builds the Tilling Analysis window and keeps its sample list, gel, charts and report in step
 * with one analysis model. Picks made in the list, the gel or the report go through SelectUnit,
 * which records the unit in m_current and hands it to the chart frame. FollowToolBar carries dye
 * visibility from the shared controller, and axis ranges from the toolbar, into the charts. New
 * options rerun the analysis, and RefreshAll must follow so that the views take up the new
 * results. While the window lives, its report frame stands in the program-wide current-report
 * pointers, and the gel keeps its share of the middle column through resizes.
 */
#include "modules/tilling/ui/DlgTilling.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/ui/DlgTillingOptions.h"
#include "modules/tilling/ui/TillingChartFrame.h"
#include "modules/tilling/ui/TillingModule.h"
#include "modules/tilling/ui/TillingReportFrame.h"
#include "modules/tilling/ui/TillingToolBarFrame.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ScreenFit.h"
#include "views/core/ChartController.h"
#include "views/ui/QcPlotWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QSlider>
#include <QHeaderView>
#include <QTreeWidget>
#include <QSplitter>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace {

// The gel's share of the middle column, shared by every window of a program run.
float GelRatio = 0.25f;

} // namespace

// The model and project are held by reference and must outlive the window. The controller is
// created before the widgets because the toolbar, gel and charts are given its raw pointer.
TDlgTilling::TDlgTilling(ClTilling &model, ClProject &project, QWidget *parent)
    : QDialog(parent), m_controller(std::make_unique<ClChartController>()), m_model(model), m_project(project)
{
    // The gel shows the three sample dyes, not the size standard's row.
    const char dyes[5] = {1, 1, 1, 0, 0};
    m_controller->SetChannelVisibility(dyes, 5);
    setWindowTitle("Tilling Analysis");
    setObjectName("DlgTilling");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    tbSettings = ToolBar1->addAction("Analysis Settings");
    tbSettings->setToolTip("Analysis Settings");
    btnGelImage = ToolBar1->addAction("Show/Hid Gel Image");
    btnGelImage->setToolTip("Show/Hid Gel Image");
    btnGelImage->setCheckable(true);
    ToolBarFrame = new TTillingToolBarFrame(this, &project.Samples, m_controller.get());
    ToolBarFrame->RefreshFromData();
    ToolBarFrame->SetChannelFlags(dyes, 5);
    ToolBarFrame->OnViewChanged = [this] { FollowToolBar(); };
    ToolBarFrame->OnZoom = [this](bool in) { ChartFrame->Zoom(in); };
    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    bars->addWidget(ToolBar1);
    bars->addWidget(ToolBarFrame);
    bars->addStretch(1);
    layout->addLayout(bars);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    lvSamples = new QTreeWidget(Splitter1);
    lvSamples->setObjectName("lvSamples");
    lvSamples->setColumnCount(2);
    lvSamples->setHeaderLabels({"", "Sample"});
    lvSamples->setColumnWidth(0, 30);
    lvSamples->setRootIsDecorated(false);
    lvSamples->setUniformRowHeights(true);
    lvSamples->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    GelImage = new TQcPlotWidget(Splitter2);
    // One trace column spans 0.1 on the size scale, the same step the chart frame uses, so column
    // 2000 lies at size 200.
    GelImage->SetXScale(0.1f);
    GelImage->SetController(m_controller.get());
    ChartFrame = new TTillingChartFrame(Splitter2);
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setStretchFactor(1, 3);
    ReportFrame = new TTillingReportFrame(Splitter1);
    Splitter3 = Splitter1; // the report sits at the right of the same splitter
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 3);
    Splitter1->setStretchFactor(2, 2);
    Splitter1->setSizes({180, 800, 500});
    layout->addWidget(Splitter1, 1);

    // The save has to come before the pointers below are overwritten; the destructor makes the
    // matching restore.
    SaveCurrentReportFrame();
    ReportFrame->AttachProject(project, nullptr);
    ReportFrame->SetModel(&model);
    CurrentReportFrame = ReportFrame;
    CurrentTillingReportFrame = ReportFrame;
    ChartFrame->SetController(m_controller.get());
    // The unit goes first: changing it makes the chart frame drop its selected peak, so selecting
    // the peak earlier would be undone.
    ReportFrame->OnShowPeak = [this](ClTillingUnit *unit, St_TillingPeak *peak) {
        SelectUnit(unit);
        if (peak)
            ChartFrame->SelectPeak(peak);
    };
    GelImage->OnShowSample = [this](ClSample *sample) {
        for (ClTillingUnit *unit : m_model.GetVector())
            if (unit->GetSample() == sample)
                SelectUnit(unit);
    };
    // A list row is used directly as the unit's index in the model, which holds because
    // FillSampleList adds one row per unit in model order. No current item gives -1 and changes
    // nothing.
    connect(lvSamples, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        const int row = item ? lvSamples->indexOfTopLevelItem(item) : -1;
        if (row >= 0 && row < m_model.GetCount()) {
            const QSignalBlocker block(lvSamples);
            SelectUnit(m_model.GetUnit(row));
        }
    });
    Splitter2->installEventFilter(this);
    // A drag of the handle redefines the share that KeepGelRatio restores. A hidden gel or a
    // column without height is ignored, since it would store a zero share or divide by zero.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] {
        const int total = Splitter2->height() - Splitter2->handleWidth();
        if (total > 0 && GelImage->isVisible())
            GelRatio = static_cast<float>(GelImage->height()) / static_cast<float>(total);
    });
    connect(tbSettings, &QAction::triggered, this, [this] { tbSettingsClick(); });
    connect(btnGelImage, &QAction::toggled, this, [this](bool down) { ShowGelImage(down); });

    // m_current is still null here, so the charts start empty; FillSampleList then selects the
    // first unit and fills them.
    RefreshAll();
    FillSampleList();
    btnGelImage->setChecked(true);
    ShowGelImage(true);
    // Sample list, gel, charts and report side by side need the whole screen.
    FitToAvailableArea(*this);
}

TDlgTilling::~TDlgTilling()
{
    // The global pointers are cleared only if they still point at this window's report, so a frame
    // that has taken over since is left alone. This comes before the deletes, so neither is left
    // pointing at a freed frame.
    if (CurrentTillingReportFrame == ReportFrame)
        CurrentTillingReportFrame = nullptr;
    if (CurrentReportFrame == ReportFrame)
        CurrentReportFrame = nullptr;
    // Both frames are deleted here rather than with the remaining child widgets, so they go while
    // the controller, a member of this class, still exists.
    delete ChartFrame;
    delete ReportFrame;
    RestoreCurrentReportFrame();
}

// Copies the toolbar's state into the charts. The X range is applied only when the toolbar reports
// an axis change and the range is not empty, so switching a dye leaves a zoomed view where it was.
// The dyes and the Y range are passed on each time.
void TDlgTilling::FollowToolBar()
{
    char flags[5] = {};
    m_controller->GetChannelVisibility(flags, 5);
    bool shown[5];
    for (int d = 0; d < 5; ++d)
        shown[d] = flags[d] == 1;
    ChartFrame->ShowChannels(shown, 5);
    const St_AxisRanges &ranges = ToolBarFrame->AxisRanges();
    if (ToolBarFrame->TakeAxisChange() && ranges.XFrom < ranges.XTo)
        ChartFrame->SetAxisRange(ranges.XFrom, ranges.XTo);
    ChartFrame->SetYRange(m_controller->GetAutoY(), ranges.YFrom, ranges.YTo);
}

// The current unit is passed to the chart frame directly because SelectUnit returns early for an
// unchanged unit, and the charts would then keep curves and peak pointers from before the run.
void TDlgTilling::RefreshAll()
{
    BuildGelImage();
    ChartFrame->SetData(m_current);
    ReportFrame->RefreshReport();
}

void TDlgTilling::BuildGelImage()
{
    GelImage->ClearData();
    for (ClTillingUnit *unit : m_model.GetVector()) {
        ClSample *sample = unit->GetSample();
        // A disabled sample has a unit and a list entry but no lane.
        if (!sample || sample->Status.Disabled)
            continue;
        GelImage->AddLane(sample, &unit->Trace, unit->DataStart, unit->DataEnd, sample->GetDisplayName(false));
    }
    GelImage->UpdateImageExtent();
    GelImage->RepaintChart();
}

// Adds a row for each unit, including those with a disabled sample or none, so that row i stays
// GetUnit(i). Units that are not good are written in gray.
void TDlgTilling::FillSampleList()
{
    const QSignalBlocker block(lvSamples);
    lvSamples->clear();
    for (int i = 0; i < m_model.GetCount(); ++i) {
        ClTillingUnit *unit = m_model.GetUnit(i);
        const std::string name = unit->GetSample() ? unit->GetSample()->GetDisplayName(false) : std::string();
        auto *item = new QTreeWidgetItem(lvSamples, {QString::number(i + 1), QString::fromStdString(name)});
        for (int c = 0; c < 2; ++c)
            item->setForeground(c, unit->IsGoodSample() ? QColor(Qt::black) : QColor(Qt::gray));
    }
    // Keeps the current unit, else takes the first, else null for an empty model. m_current is
    // cleared so that SelectUnit does not take the unit for already selected and skip the new list
    // and the charts.
    ClTillingUnit *unit = m_current ? m_current : (m_model.GetCount() > 0 ? m_model.GetUnit(0) : nullptr);
    m_current = nullptr;
    SelectUnit(unit);
}

void TDlgTilling::SelectUnit(ClTillingUnit *unit)
{
    if (unit == m_current)
        return;
    m_current = unit;
    for (int i = 0; i < m_model.GetCount(); ++i)
        if (m_model.GetUnit(i) == unit) {
            // Without the blocker the list would report the new current item and start the
            // selection again. Blockers nest: each restores the state it found, so a caller's own
            // blocker stays in force.
            const QSignalBlocker block(lvSamples);
            lvSamples->setCurrentItem(lvSamples->topLevelItem(i));
        }
    ChartFrame->SetData(unit);
}

void TDlgTilling::ShowGelImage(bool show)
{
    GelImage->setVisible(show);
    KeepGelRatio();
}

// Splits the column by GelRatio. With a height of 805 and a handle of 5, 800 pixels are shared: at
// 0.25 the gel gets 200, its slider 66 and the charts 600. Nothing happens while the gel is not
// visible, so calls made before the window is shown have no effect.
void TDlgTilling::KeepGelRatio()
{
    const int total = Splitter2->height() - Splitter2->handleWidth();
    if (!GelImage->isVisible() || total <= 0)
        return;
    const int gel = static_cast<int>(static_cast<float>(total) * GelRatio);
    // The grey-scale slider follows the gel's height; let it shrink first.
    GelImage->GrayScale()->setFixedHeight(std::max(10, gel / 3));
    // The layouts are activated now so that the slider's new fixed height already counts in the
    // gel's minimum size when the splitter applies the sizes.
    for (QWidget *w : {GelImage->GrayScale()->parentWidget(), static_cast<QWidget *>(GelImage)})
        if (w && w->layout())
            w->layout()->activate();
    Splitter2->setSizes({gel, total - gel});
}

void TDlgTilling::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The layout is settled first, because KeepGelRatio works from the splitter's actual height.
    if (layout())
        layout()->activate();
    KeepGelRatio();
}

bool TDlgTilling::eventFilter(QObject *watched, QEvent *event)
{
    // The middle column keeps the gel's share when it is resized.
    if (watched == Splitter2 && event->type() == QEvent::Resize) {
        // The splitter must handle the resize itself before the sizes are set again. The filter is
        // taken off meanwhile, or sendEvent would come straight back here; returning true then
        // stops a second delivery of the same event.
        Splitter2->removeEventFilter(this);
        QCoreApplication::sendEvent(Splitter2, event);
        Splitter2->installEventFilter(this);
        KeepGelRatio();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgTilling::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    KeepGelRatio();
}

// Cancel leaves everything untouched. After OK the options are applied before the analysis, and
// the views are refreshed even when the run returns something other than Done.
void TDlgTilling::tbSettingsClick()
{
    if (!TillingDialogs().Options(m_model.Options, m_project.Samples.DyeCount, this))
        return;
    // The views show the model as the run left it before any message opens
    // an event loop: a failed run frees the peaks they point at.
    std::string message;
    try {
        // The cursor object ends with the try block, so it is gone before the message is shown.
        ClRunCursorSetup cursor;
        m_model.ApplyOptions();
        if (m_model.Analyze() != En_TillingRun::Done)
            message = m_model.GetRunMessage();
        RefreshAll();
        // Only the colours are renewed, which keeps the list's current row. This relies on the
        // model still having a unit for each row.
        for (int i = 0; i < lvSamples->topLevelItemCount(); ++i)
            for (int c = 0; c < 2; ++c)
                lvSamples->topLevelItem(i)->setForeground(c, m_model.GetUnit(i)->IsGoodSample() ? QColor(Qt::black)
                                                                                                : QColor(Qt::gray));
    } catch (const std::exception &) {
        message = TillingNoSamplesMessage;
    }
    if (!message.empty())
        ShowError(message);
}
