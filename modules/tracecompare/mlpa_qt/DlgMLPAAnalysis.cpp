/*
 * Runs the window in which a sample list, a trace viewer, a grid of plots and a report follow one
 * current unit and one current dye. The constructor builds the widgets, BuildAnalysisView then
 * creates the plots and fills the lists, and closing writes the layout back to the stored
 * configuration. Changes of selection, dye and reference go through SelectUnit, SetDye and
 * ReferenceChange, which update the shared state and then the panes. m_selecting, m_arranging and
 * m_followSelection keep the signals raised by these updates from starting the same work again.
 */
#include "modules/tracecompare/mlpa_qt/DlgMLPAAnalysis.h"

#include "app/navigator/StageView.h"
#include "app/project/Project.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/ControlSample.h"
#include "modules/tracecompare/mlpa/MLPAAnalysis.h"
#include "modules/tracecompare/mlpa_qt/MLPAChartFrames.h"
#include "modules/tracecompare/mlpa_qt/MLPAPrint.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewerFrame.h"
#include "modules/tracecompare_qt/DlgSynRefSampleEdit.h"
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"
#include "reports/ui/ReportFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/ui/DlgSetAxis.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// One shared slot that stays empty until a maker is assigned; the window tests it and goes without
// a report when it is empty.
TMLPAReportMaker &MLPAReportMaker()
{
    static TMLPAReportMaker maker;
    return maker;
}

TMLPADisplaySettings &MLPADisplaySettings()
{
    static TMLPADisplaySettings dialog;
    return dialog;
}

namespace {

// "Name (*.x)|*.x|..." as the file dialog's filters.
QStringList FiltersOf(const char *filter)
{
    // Text and pattern alternate, so the loop steps by two and drops an unpaired last part:
    // "CSV|*.csv" becomes "CSV (*.csv)", while a text that already has a bracket is used as it is.
    const QStringList parts = QString(filter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains('(') ? parts[i] : parts[i] + " (" + parts[i + 1] + ")");
    return filters;
}

std::string ChooseFileDialog(QWidget *parent, bool save, const char *filter, const std::string &start,
                             int &filterIndex)
{
    const QStringList filters = FiltersOf(filter);
    QString selected = filters.value(0);
    const QString path =
        save ? QFileDialog::getSaveFileName(parent, "Save Control Sample", QString::fromStdString(start),
                                            filters.join(";;"), &selected)
             : QFileDialog::getOpenFileName(parent, "Load Control Sample", QString::fromStdString(start),
                                            filters.join(";;"), &selected);
    // Counted from 1; 0 results when the returned filter is not in the list.
    filterIndex = int(filters.indexOf(selected)) + 1;
    return path.toStdString();
}

// Shows the wait cursor for the life of a scope, early returns included. Qt stacks override
// cursors, so nested scopes work, and copying is barred because a copy would restore once too
// often.
class ClWaitCursor {
public:
    ClWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    ClWaitCursor(const ClWaitCursor &) = delete;
    ClWaitCursor &operator=(const ClWaitCursor &) = delete;
};

// Column 0 of each list row carries its unit here as a void pointer, which is how rows are matched
// to units.
constexpr int UnitRole = Qt::UserRole;

} // namespace

TMLPAFileChooser &MLPAFileChooser()
{
    static TMLPAFileChooser chooser = ChooseFileDialog;
    return chooser;
}

// Builds the panes but creates no plots; BuildAnalysisView must follow. The viewer is made before
// the report because the report maker takes it as an argument.
TDlgMLPAAnalysis::TDlgMLPAAnalysis(QWidget *owner, ClProject &project)
    : QDialog(owner), m_project(project), m_set(&GetMLPACompareSet(project.Samples)),
      m_dyeCount(project.Samples.DyeCount)
{
    setObjectName("DlgMLPAAnalysis");
    setWindowTitle("MLPA Analysis");
    resize(977, 679);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The tool bar and the control-sample chooser.
    auto *bar = new QWidget(this);
    auto *barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(2, 2, 2, 2);
    auto *tools = new QToolBar(bar);
    tools->setToolButtonStyle(Qt::ToolButtonTextOnly);
    const auto tool = [&](const char *name, const char *text, auto slot) {
        QAction *action = tools->addAction(text);
        action->setObjectName(name);
        action->setToolTip(text);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    QAction *display = tool("tbDisplaySettings", "Display Settings", [this] { DisplaySettingsClick(); });
    display->setEnabled(bool(MLPADisplaySettings()));
    QAction *analysis = tool("tbAnalysisSettings", "Analysis Settings", [this] { AnalysisSettingsClick(); });
    analysis->setEnabled(bool(MLPADialogs().AnalysisSettings));
    tool("ToolButton4", "Print Report",
         [this] { PrintMLPAReport(m_project, m_currentUnit, m_viewer->GetController(), this); });
    tools->addSeparator();
    tool("tbSynSample", "Control Sample Selection", [this] {
        // The chosen members' control becomes the reference of every unit.
        if (EditSyntheticControlMembers(this, *m_set))
            UseAsReference(&m_set->SyntheticSample);
    });
    tool("tbOpen", "Load Control Sample From a Database", [this] { OpenControlSample(); });
    tool("tbSaveSynSample", "Save Synthetic Sample", [this] { SaveSyntheticSample(); });
    tools->addSeparator();
    m_dyeButton = new QToolButton(tools);
    m_dyeButton->setObjectName("tbShowDye");
    m_dyeButton->setPopupMode(QToolButton::MenuButtonPopup);
    m_dyeMenu = new QMenu(m_dyeButton);
    m_dyeMenu->setObjectName("popShowColor");
    m_dyeButton->setMenu(m_dyeMenu);
    connect(m_dyeButton, &QToolButton::clicked, this, [this] { ShowNextDye(); });
    tools->addWidget(m_dyeButton);
    auto *axisButton = new QToolButton(tools);
    axisButton->setObjectName("tbSetXY");
    axisButton->setText("Axis");
    axisButton->setPopupMode(QToolButton::InstantPopup);
    auto *axisMenu = new QMenu(axisButton);
    axisMenu->setObjectName("popAxis");
    QAction *setAxis = axisMenu->addAction("Set Axis Ranges");
    axisMenu->addSeparator();
    m_autoY = axisMenu->addAction("Auto Fit Y");
    m_autoY->setCheckable(true);
    m_autoY->setChecked(true);
    m_autoYByAllele = axisMenu->addAction("Auto Fit Y By Alleles");
    m_autoYByAllele->setCheckable(true);
    axisButton->setMenu(axisMenu);
    tools->addWidget(axisButton);
    barRow->addWidget(tools);
    auto *referencePanel = new QWidget(bar);
    auto *referenceRow = new QHBoxLayout(referencePanel);
    referenceRow->setContentsMargins(4, 0, 0, 0);
    referenceRow->addWidget(new QLabel("  Control Sample: ", referencePanel));
    m_reference = new QComboBox(referencePanel);
    m_reference->setObjectName("cbReference");
    m_reference->setToolTip("Reference Sample");
    m_reference->setMaxVisibleItems(12);
    referenceRow->addWidget(m_reference, 1);
    barRow->addWidget(referencePanel, 1);
    column->addWidget(bar);
    connect(m_reference, &QComboBox::activated, this, [this](int) { ReferenceChange(); });

    // List, viewer over plots, report.
    m_columns = new QSplitter(Qt::Horizontal, this);
    m_samples = new QTreeWidget(m_columns);
    m_samples->setObjectName("lvSamples");
    m_samples->setColumnCount(3);
    m_samples->setHeaderLabels({"", "Sample", "Score"});
    m_samples->setRootIsDecorated(false);
    m_samples->setAllColumnsShowFocus(true);
    m_samples->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_samples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_samples->setColumnWidth(0, 30);
    m_samples->setColumnWidth(1, 120);
    m_samples->setColumnWidth(2, 60);
    m_samples->setContextMenuPolicy(Qt::CustomContextMenu);
    m_sampleMenu = new QMenu(m_samples);
    m_miShow = m_sampleMenu->addAction("Hide");
    m_miShow->setObjectName("miShow");
    connect(m_miShow, &QAction::triggered, this, [this] { ToggleShown(); });
    connect(m_samples, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { SampleMenu()->popup(m_samples->viewport()->mapToGlobal(at)); });
    connect(m_samples, &QTreeWidget::itemSelectionChanged, this, [this] { ListSelectionChanged(); });
    m_panel1 = new QSplitter(Qt::Vertical, m_columns);
    m_panel1->setObjectName("Panel1");
    m_chartPanel = new QWidget(m_panel1);
    m_chartPanel->setObjectName("pnlMLPAChart");
    auto *chartLayout = new QVBoxLayout(m_chartPanel);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    m_scrollBox = new QScrollArea(m_panel1);
    m_scrollBox->setObjectName("ScrollBox1");
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // ArrangePlots sizes the plot area itself, and its height gives the scroll range.
    m_scrollBox->setWidgetResizable(false);
    m_plotArea = new QWidget;
    m_scrollBox->setWidget(m_plotArea);
    // Dragging a splitter resizes the viewport without resizing the dialog; the filter catches
    // that.
    m_scrollBox->viewport()->installEventFilter(this);
    m_reportPanel = new QWidget(m_columns);
    m_reportPanel->setObjectName("pnlReport");
    auto *reportLayout = new QVBoxLayout(m_reportPanel);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_columns, 1);

    // 1.-3. The dyes and the stored layout.
    BuildDyeMenu(m_dyeCount);
    const St_MLPAConfig &stored = MLPAConfig();
    m_maxColumns = ClampPlotGridCount(stored.RegressChartCol);
    m_maxRows = ClampPlotGridCount(stored.RegressChartRow);
    m_showStatistics = stored.IsShowStatisticsInfo;
    // 4. The proportions.
    const int w = width();
    const int listWidth = int(w * stored.SampleListWidthPercent * 0.01 + 0.5);
    const int panelWidth = int(w * stored.TraceChartWidthPercent * 0.01 + 0.5);
    // The report gets the rest, at least 1 pixel. At 977 wide with 20 and 40 percent the columns
    // are 195, 391 and 391.
    m_columns->setSizes({listWidth, panelWidth, std::max(1, w - listWidth - panelWidth)});
    const int panelHeight = 600;
    // RegressBoxHeight is the plots' share in percent: 40 leaves the viewer 360 of 600.
    const int viewerHeight = (100 - stored.RegressBoxHeight) * panelHeight / 100;
    m_panel1->setSizes({viewerHeight, panelHeight - viewerHeight});

    // 5.-8. The viewer and the report.
    m_viewer = new TMLPAViewerFrame(this, &project.Samples);
    m_viewer->Initialize([this](TChartContainFrame *, ClSample *sample, int kind) {
        OnViewerChartsChanged(sample, kind);
    });
    m_viewer->OnPeaksEdited = [this](ClSample *sample) { OnPeaksEdited(sample); };
    // Paired with RestoreCurrentReportFrame in the destructor.
    SaveCurrentReportFrame();
    if (const TMLPAReportMaker &maker = MLPAReportMaker())
        m_report = maker(project, *m_set, *m_viewer, m_reportPanel);
    if (m_report)
        m_viewer->SetReportFrame(m_report);
    m_viewer->AttachTo(m_chartPanel, nullptr, true);
    m_viewer->ShowReport(false);
    const char flags[5] = {1, 0, 0, 0, 0};
    m_viewer->SetChannelFlags(flags, 5);
    if (auto *report = dynamic_cast<TTraceCompareReportFrame *>(m_report)) {
        // An opened cell and a located one both name their peak.
        report->OnPeakSelected = [this](St_AllelePeak *peak) { OnReportPeakSelected(peak); };
        report->GetReport().OnPeakSelected = report->OnPeakSelected;
    }
    if (m_report) {
        // setParent hides a widget, hence the show after it.
        m_report->setParent(m_reportPanel);
        reportLayout->addWidget(m_report);
        m_report->show();
    }
    connect(setAxis, &QAction::triggered, this, [this] {
        ClChartController *controller = m_viewer->GetController();
        if (!controller)
            return;
        float xFrom = 0, xTo = 0;
        controller->GetXRange(xFrom, xTo);
        int x0 = int(xFrom), x1 = int(xTo), y0 = 0, y1 = 1000;
        bool setY = !m_autoY->isChecked() && !m_autoYByAllele->isChecked();
        if (float yFrom = 0, yTo = 0; controller->GetYRange(1, yFrom, yTo)) {
            y0 = int(yFrom);
            y1 = int(yTo);
        }
        if (!ShowSetAxisDialog(x0, x1, y0, y1, setY))
            return;
        // Leaving Y unset falls back to plain automatic fitting unless fitting by alleles is
        // already on, and only the X range is applied.
        if (!setY) {
            if (!m_autoYByAllele->isChecked()) {
                m_autoY->setChecked(true);
                controller->SetAutoY(true);
            }
            controller->SetXRange(float(x0), float(x1), nullptr);
        } else {
            // setChecked does not emit triggered, so the menu marks and the controller are
            // switched off separately.
            m_autoY->setChecked(false);
            m_autoYByAllele->setChecked(false);
            if (auto *table = dynamic_cast<ClTableChartController *>(controller))
                table->SetAutoYByAllele(false);
            controller->SetAutoY(false);
            controller->SetAxisRanges(float(x0), float(x1), float(y0), float(y1));
        }
    });
    connect(m_autoY, &QAction::triggered, this, [this](bool on) {
        if (ClChartController *controller = m_viewer->GetController())
            controller->SetAutoY(on);
    });
    connect(m_autoYByAllele, &QAction::triggered, this, [this](bool on) {
        if (auto *table = dynamic_cast<ClTableChartController *>(m_viewer->GetController()))
            table->SetAutoYByAllele(on);
    });

    // 9. Hidden samples are no members of the synthetic control.
    for (int i = 0; i < m_set->GetUnitCount(); ++i)
        if (ClTraceCompareUnit *unit = m_set->GetUnit(i); !unit->IsValidSample)
            m_set->SyntheticSample.RemoveSample(unit->GetSample());
}

// Deletes the plots, viewer and report by hand while the window's own members still exist; Qt's
// deletion of child widgets would come only after those are gone, and the callbacks in them point
// back at this window. The earlier report frame is restored last, once this window's report no
// longer exists.
TDlgMLPAAnalysis::~TDlgMLPAAnalysis()
{
    DeletePlots();
    delete m_viewer;
    m_viewer = nullptr;
    delete m_report;
    RestoreCurrentReportFrame();
}

// Rebuilds the menu so that position i in m_dyeItems is dye i. The group makes the ticks
// exclusive. Triggering the item of the current dye at the end only sets its tick and the button
// text, since SetDye stops when the dye has not changed.
void TDlgMLPAAnalysis::BuildDyeMenu(int dyeCount)
{
    m_dyeMenu->clear();
    m_dyeItems.clear();
    auto *group = new QActionGroup(m_dyeMenu);
    for (int i = 0; i < dyeCount; ++i) {
        QAction *item = m_dyeMenu->addAction(DyeName(i));
        item->setCheckable(true);
        item->setData(i);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, i] {
            m_dyeItems[size_t(i)]->setChecked(true);
            SetDye(i);
        });
        m_dyeItems.push_back(item);
    }
    // Without dyes there is nothing to cycle through.
    m_dyeButton->setEnabled(dyeCount > 0);
    m_dyeButton->setText(dyeCount > 0 ? DyeName(std::clamp(m_currentDye, 0, dyeCount - 1)) : "Dye");
    if (!m_dyeItems.empty() && m_currentDye >= 0 && m_currentDye < dyeCount)
        m_dyeItems[size_t(m_currentDye)]->trigger();
}

// Must run after the constructor, and on a rebuild after DeletePlots, because new plots are
// appended to m_plots. Plots come before the sample list, whose selection marks a plot title, and
// the layout comes after it, since list rows decide the cells. Finally the dye of the panel's
// first locus is triggered, or dye 0 without loci, provided the menu has it.
void TDlgMLPAAnalysis::BuildAnalysisView()
{
    for (int i = 0; i < m_set->GetUnitCount(); ++i)
        CreatePlot(m_set->GetUnit(i));
    FillReferenceList();
    FillSampleList();
    for (int i = 0; i < m_set->GetUnitCount(); ++i)
        m_set->GetUnit(i)->ComputeDyeStatistics();
    ApplyStatisticsInfo();
    ArrangePlots();
    RefreshReport();
    int dye = 0;
    if (const ClPanel *panel = m_project.CurrentPanel; panel && panel->Loci.GetCount() > 0)
        dye = panel->Loci.GetItem(0)->DyeIndex;
    if (dye >= 0 && dye < m_dyeCount)
        m_dyeItems[size_t(dye)]->trigger();
}

// Makes the plot class that fits the compare type and ties its events to this window. For another
// type no plot is made, and FindPlotIndex then answers -1 for the unit.
void TDlgMLPAAnalysis::CreatePlot(ClTraceCompareUnit *unit)
{
    TMLPABasicChartFrame *plot = nullptr;
    switch (m_set->Option.CompareType) {
    case ctMLPARegression:
        plot = new TMLPARegressionChartFrame(m_plotArea);
        break;
    case ctMLPARatio:
        plot = new TMLPAHeightRatioChartFrame(m_plotArea);
        break;
    default:
        return;
    }
    plot->SetCompareUnit(unit, m_currentDye);
    plot->SetTitle(QString::fromStdString(unit->GetSample() ? unit->GetSample()->GetDisplayName(false) : ""));
    plot->OnDblClick = [this](TMLPABasicChartFrame *frame) { OnPlotDblClick(frame); };
    ClMLPABasicPlot &p = plot->Plot();
    p.OnPointClick = [this](int item, ClTraceCompareUnit *u) { OnPlotPointClick(item, u); };
    p.OnResultChanged = [this] { OnPlotResultChanged(); };
    p.OnUnitChanged = [this](ClTraceCompareUnit *u) { OnPlotUnitChanged(u); };
    m_plots.push_back(plot);
    plot->UpdateChart();
    plot->show();
}

void TDlgMLPAAnalysis::DeletePlots()
{
    for (TMLPABasicChartFrame *plot : m_plots)
        delete plot;
    m_plots.clear();
}

// Refills the chooser with signals blocked and selects the set's present reference. When that
// sample is not among the choices the index stays -1 and the box shows no choice.
void TDlgMLPAAnalysis::FillReferenceList()
{
    m_reference->blockSignals(true);
    m_reference->clear();
    int selected = -1;
    for (ClSample *sample : ReferenceChoices(*m_set)) {
        if (sample == m_set->GetReferenceSample())
            selected = m_reference->count();
        m_reference->addItem(QString::fromStdString(sample->GetDisplayName(false)),
                             QVariant::fromValue(static_cast<void *>(sample)));
    }
    m_reference->setCurrentIndex(selected);
    m_reference->blockSignals(false);
}

// Rebuilds the rows for the current dye and selects the remembered unit again, or the first valid
// one if nothing was current. Clearing the tree changes its selection, so m_selecting stays set
// until the new rows are in, which keeps ListSelectionChanged quiet.
void TDlgMLPAAnalysis::FillSampleList()
{
    ClTraceCompareUnit *remembered = m_currentUnit;
    m_selecting = true;
    m_samples->setUpdatesEnabled(false);
    m_samples->clear();
    for (const St_MLPASampleEntry &entry : BuildSampleEntries(*m_set, m_currentDye)) {
        auto *item = new QTreeWidgetItem(m_samples, {QString::fromStdString(entry.Number),
                                                     QString::fromStdString(entry.Name),
                                                     QString::fromStdString(entry.Score)});
        item->setData(0, UnitRole, QVariant::fromValue(static_cast<void *>(entry.Unit)));
        const QColor colour = entry.Grey ? QColor(128, 128, 128) : QColor(Qt::black);
        for (int c = 0; c < 3; ++c)
            item->setForeground(c, colour);
    }
    m_samples->setUpdatesEnabled(true);
    m_selecting = false;
    ClTraceCompareUnit *unit = remembered;
    if (!unit)
        for (int i = 0; i < m_set->GetUnitCount() && !unit; ++i)
            if (m_set->GetUnit(i)->IsValidSample)
                unit = m_set->GetUnit(i);
    if (unit)
        SelectUnit(unit);
}

// Makes the unit current in the viewer, the report and the plots. A null unit only takes the mark
// off the old plot; m_currentUnit keeps its value. It is set before ShowCharts because a viewer
// callback may read it.
void TDlgMLPAAnalysis::SelectUnit(ClTraceCompareUnit *unit)
{
    UnmarkPlot(m_currentUnit);
    if (!unit)
        return;
    m_currentUnit = unit;
    m_viewer->ShowCharts({unit->GetSample()});
    // The first chart frames the view on the markers of its dyes.
    if (!m_framed && m_viewer->GetChartCount() > 0)
        if (ClChartController *controller = m_viewer->GetController()) {
            float from = -1, to = -1;
            // If no usable range comes back, m_framed stays false and the next selection tries
            // again.
            m_viewer->GetChart(0)->GetXRange(from, to);
            if (to > from) {
                controller->SetXRange(from, to, nullptr);
                m_framed = true;
            }
        }
    if (auto *report = dynamic_cast<TReportFrame *>(m_report)) {
        report->TakeSelection();
        report->Core.LocateCell(unit->GetSample(), nullptr);
        report->ShowGrid();
    }
    // Marked last, because a viewer callback of kind 0 takes the mark off the current unit's plot.
    if (const int k = FindPlotIndex(unit); k >= 0)
        m_plots[size_t(k)]->MarkTitle(true);
}

void TDlgMLPAAnalysis::UnmarkPlot(ClTraceCompareUnit *unit)
{
    if (const int k = FindPlotIndex(unit); unit && k >= 0)
        m_plots[size_t(k)]->MarkTitle(false);
}

int TDlgMLPAAnalysis::FindPlotIndex(const ClTraceCompareUnit *unit) const
{
    for (size_t k = 0; k < m_plots.size(); ++k)
        if (unit && m_plots[k]->GetCompareUnit() == unit)
            return int(k);
    return -1;
}

QTreeWidgetItem *TDlgMLPAAnalysis::FindListItem(const ClTraceCompareUnit *unit) const
{
    if (!unit)
        return nullptr;
    for (int i = 0; i < m_samples->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = m_samples->topLevelItem(i);
        if (item->data(0, UnitRole).value<void *>() == unit)
            return item;
    }
    return nullptr;
}

ClTraceCompareUnit *TDlgMLPAAnalysis::SelectedUnit() const
{
    const QList<QTreeWidgetItem *> selected = m_samples->selectedItems();
    return selected.isEmpty() ? nullptr
                              : static_cast<ClTraceCompareUnit *>(selected.front()->data(0, UnitRole).value<void *>());
}

// Turns a row selection into a unit selection. m_selecting is held during SelectUnit so that a
// viewer callback reselects the row without coming back here, and an empty selection is ignored,
// leaving the current unit in place.
void TDlgMLPAAnalysis::ListSelectionChanged()
{
    if (m_selecting)
        return;
    ClTraceCompareUnit *unit = SelectedUnit();
    if (!unit)
        return;
    m_selecting = true;
    SelectUnit(unit);
    m_selecting = false;
    if (m_followSelection)
        if (QTreeWidgetItem *item = FindListItem(unit))
            ScrollPlotIntoView(m_samples->indexOfTopLevelItem(item));
}

// Places the plots in the order of the list rows and sizes the plot area to match. Resizing that
// area can show or hide the scroll bar, which resizes the viewport and calls this again through
// the event filter; m_arranging breaks that loop. If no grid fits, the old positions stay.
void TDlgMLPAAnalysis::ArrangePlots()
{
    if (m_arranging)
        return;
    m_arranging = true;
    ClWaitCursor cursor;
    const int n = int(m_plots.size());
    QScrollBar *bar = m_scrollBox->verticalScrollBar();
    if (n > 0)
        bar->setValue(0);
    const QSize client = m_scrollBox->viewport()->size();
    std::vector<St_PlotCell> cells;
    if (ArrangePlotGrid(n, m_maxColumns, m_maxRows, client.width(), client.height(), cells)) {
        m_plotArea->setUpdatesEnabled(false);
        int bottom = 0;
        for (int i = 0; i < m_samples->topLevelItemCount() && i < int(cells.size()); ++i) {
            const auto *unit = static_cast<ClTraceCompareUnit *>(
                m_samples->topLevelItem(i)->data(0, UnitRole).value<void *>());
            // Cell i belongs to list row i, so the plot is looked up by the row's unit and not by
            // i.
            if (const int k = FindPlotIndex(unit); k >= 0) {
                const St_PlotCell &c = cells[size_t(i)];
                m_plots[size_t(k)]->setGeometry(c.Left, c.Top, c.Width, c.Height);
                bottom = std::max(bottom, c.Top + c.Height);
            }
        }
        // The lowest edge gives the scroll length: 5 plots in 2 columns at 300 pixels make 900.
        m_plotArea->resize(client.width(), bottom);
        m_plotArea->setUpdatesEnabled(true);
        if (m_currentUnit && m_followSelection)
            if (QTreeWidgetItem *item = FindListItem(m_currentUnit))
                ScrollPlotIntoView(m_samples->indexOfTopLevelItem(item));
    }
    m_arranging = false;
}

// k is a list row and also an index into m_plots; the two agree because plots and rows are both
// created in the set's unit order.
void TDlgMLPAAnalysis::ScrollPlotIntoView(int k)
{
    if (k < 0 || k >= int(m_plots.size()))
        return;
    QScrollBar *bar = m_scrollBox->verticalScrollBar();
    const TMLPABasicChartFrame *plot = m_plots[size_t(k)];
    const int top = plot->y() - bar->value();
    // setValue bounds the position to the bar's range, so a negative result for the first row ends
    // at 0.
    bar->setValue(ScrollForPlot(k, top, plot->height(), m_scrollBox->viewport()->height(), m_maxColumns, m_maxRows,
                                bar->value()));
}

// Each frame is given its own unit again because that call also hands it the current dye.
void TDlgMLPAAnalysis::RefreshPlots()
{
    m_viewer->SelectChannel(m_currentDye, true);
    for (TMLPABasicChartFrame *plot : m_plots)
        if (ClTraceCompareUnit *unit = plot->GetCompareUnit()) {
            plot->SetCompareUnit(unit, m_currentDye);
            plot->UpdateChart();
        }
}

void TDlgMLPAAnalysis::ApplyStatisticsInfo()
{
    for (TMLPABasicChartFrame *plot : m_plots)
        plot->ShowInfoPanel(m_showStatistics);
}

// An unchanged dye only sets the button text. A new one is stored before the refills, because the
// list scores and the plots are built from m_currentDye.
void TDlgMLPAAnalysis::SetDye(int dye)
{
    m_dyeButton->setText(DyeName(dye));
    if (dye == m_currentDye)
        return;
    m_currentDye = dye;
    FillReferenceList();
    FillSampleList();
    RefreshPlots();
    RefreshReport();
}

// Triggers the menu item instead of calling SetDye, so the tick moves too; with 4 dyes, 3 leads to
// 0.
void TDlgMLPAAnalysis::ShowNextDye()
{
    const int next = NextDye(m_currentDye, int(m_dyeItems.size()));
    if (next >= 0)
        m_dyeItems[size_t(next)]->trigger();
}

// Makes the chosen sample the reference, compares the set again and refreshes the list, where the
// "#" mark moves, then the plots and the report. The box is disabled meanwhile and is given the
// focus back afterwards, since a disabled widget loses it. An index of -1 does nothing.
void TDlgMLPAAnalysis::ReferenceChange()
{
    const int index = m_reference->currentIndex();
    if (index < 0)
        return;
    auto *sample = static_cast<ClSample *>(m_reference->itemData(index).value<void *>());
    m_reference->setEnabled(false);
    {
        ClWaitCursor cursor;
        m_set->SetReference(sample);
        m_set->Compare(nullptr);
        FillSampleList();
        RefreshPlots();
        RefreshReport();
    }
    m_reference->setEnabled(true);
    m_reference->setFocus();
}

// Selects the sample in the chooser and runs ReferenceChange by hand, as setCurrentIndex does not
// emit activated. A sample that is not in the list changes nothing, so the list has to be current
// first.
void TDlgMLPAAnalysis::UseAsReference(ClSample *sample)
{
    for (int i = 0; i < m_reference->count(); ++i)
        if (m_reference->itemData(i).value<void *>() == sample) {
            m_reference->setCurrentIndex(i);
            ReferenceChange();
            return;
        }
}

// Brings the item up to date with the selected row before the menu opens: the reference unit
// cannot be hidden, and a hidden unit is offered "Show".
QMenu *TDlgMLPAAnalysis::SampleMenu()
{
    const ClTraceCompareUnit *unit = SelectedUnit();
    m_miShow->setEnabled(unit && unit != m_set->Reference.ReferenceUnit);
    m_miShow->setText(unit && !unit->IsValidSample ? "Show" : "Hide");
    return m_sampleMenu;
}

// Flips the selected unit between hidden and shown. The row number is taken first, because
// FillSampleList deletes the items; it still fits afterwards, as hidden units keep their rows. The
// reference list follows, since hidden units are not offered there.
void TDlgMLPAAnalysis::ToggleShown()
{
    ClTraceCompareUnit *unit = SelectedUnit();
    if (!unit)
        return;
    const int index = m_samples->indexOfTopLevelItem(m_samples->selectedItems().front());
    unit->IsValidSample = !unit->IsValidSample;
    FillSampleList();
    if (QTreeWidgetItem *item = m_samples->topLevelItem(index))
        item->setSelected(true);
    FillReferenceList();
    RefreshPlots();
    RefreshReport();
}

// Lets the dialog edit the set's options in place, then compares again. The old type is saved
// beforehand to see whether it changed: the same type only redraws the plots, another needs a
// different plot class and so a full rebuild.
void TDlgMLPAAnalysis::AnalysisSettingsClick()
{
    const auto &settings = MLPADialogs().AnalysisSettings;
    if (!settings)
        return;
    const int type = m_set->Option.CompareType;
    if (!settings(m_set->Option, this))
        return;
    if (m_set->Option.CompareType == type) {
        m_set->Compare(nullptr);
        RefreshPlots();
    } else {
        m_arranging = true;
        DeletePlots();
        m_set->Compare(nullptr);
        m_arranging = false;
        BuildAnalysisView();
    }
    RefreshReport();
    m_samples->viewport()->update();
}

// The dialog edits copies, so Cancel changes nothing here. The grid is laid out again only when a
// value differs, while the plots are redrawn after each OK.
void TDlgMLPAAnalysis::DisplaySettingsClick()
{
    const TMLPADisplaySettings &dialog = MLPADisplaySettings();
    if (!dialog)
        return;
    int rows = m_maxRows, columns = m_maxColumns;
    bool statistics = m_showStatistics;
    if (!dialog(rows, columns, statistics, this))
        return;
    if (rows != m_maxRows || columns != m_maxColumns || statistics != m_showStatistics) {
        m_maxRows = ClampPlotGridCount(rows);
        m_maxColumns = ClampPlotGridCount(columns);
        m_showStatistics = statistics;
        ApplyStatisticsInfo();
        ArrangePlots();
    }
    RefreshPlots();
}

// Loads a file into the set and then makes the synthetic sample the reference. The chooser is
// refilled first, so that its entry is renewed before UseAsReference looks for the sample there.
void TDlgMLPAAnalysis::OpenControlSample()
{
    int filter = 1;
    const std::string path = MLPAFileChooser()(this, false, ControlSampleOpenFilter, "", filter);
    if (path.empty())
        return;
    if (!LoadControlSampleFile(*m_set, path, filter, m_currentDye))
        return;
    FillReferenceList();
    UseAsReference(&m_set->SyntheticSample);
}

void TDlgMLPAAnalysis::SaveSyntheticSample()
{
    int filter = 1;
    const std::string path =
        MLPAFileChooser()(this, true, ControlSampleSaveFilter, m_set->SyntheticSample.Path, filter);
    if (!path.empty())
        SaveControlSampleFile(*m_set, path, filter);
}

// Mirrors a change in the viewer in the list. Kind 0 clears the row selection and the title mark,
// kind 1 selects the sample's row; other kinds and samples without a row are ignored.
void TDlgMLPAAnalysis::OnViewerChartsChanged(ClSample *sample, int kind)
{
    if (kind != 0 && kind != 1)
        return;
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < m_samples->topLevelItemCount() && !found; ++i) {
        const auto *unit =
            static_cast<ClTraceCompareUnit *>(m_samples->topLevelItem(i)->data(0, UnitRole).value<void *>());
        if (unit && unit->GetSample() == sample)
            found = m_samples->topLevelItem(i);
    }
    if (!found)
        return;
    if (kind == 0) {
        m_samples->clearSelection();
        UnmarkPlot(m_currentUnit);
    } else if (m_selecting) {
        // The list's own selection is running: only the entry is selected again.
        const QSignalBlocker blocker(m_samples);
        m_samples->setCurrentItem(found);
    } else {
        m_samples->setCurrentItem(found);
    }
}

// An edit to the reference affects every unit, so its peaks are rebuilt first, then the compare
// sites, then the whole comparison. An edit to another sample recomputes only the units that hold
// it.
void TDlgMLPAAnalysis::OnPeaksEdited(ClSample *sample)
{
    if (sample && sample == m_set->GetReferenceSample()) {
        if (m_set->Reference.ReferenceUnit)
            m_set->Reference.ReferenceUnit->BuildComparePeaks();
        m_set->BuildCompareSites();
        m_set->Compare(nullptr);
        RefreshPlots();
        UpdateReport();
        return;
    }
    for (int i = 0; i < m_set->GetUnitCount(); ++i) {
        ClTraceCompareUnit *unit = m_set->GetUnit(i);
        if (unit->GetSample() != sample)
            continue;
        unit->BuildComparePeaks();
        unit->Compare();
        if (const int k = FindPlotIndex(unit); k >= 0) {
            m_plots[size_t(k)]->SetCompareUnit(unit, m_currentDye);
            m_plots[size_t(k)]->UpdateChart();
        }
        UpdateReport();
    }
}

// Makes the double-clicked plot's unit current and moves the list to it. Following is off while
// the row is selected, so the plots do not scroll away under the pointer.
void TDlgMLPAAnalysis::OnPlotDblClick(TMLPABasicChartFrame *plot)
{
    ClTraceCompareUnit *unit = plot ? plot->GetCompareUnit() : nullptr;
    if (!unit)
        return;
    SelectUnit(unit);
    QTreeWidgetItem *item = FindListItem(unit);
    if (!item)
        return;
    m_followSelection = false;
    m_samples->setCurrentItem(item);
    m_followSelection = true;
    m_samples->scrollToItem(item);
}

// Resolves a point in two steps: item 2 with dye indexes 4, 7, 9 is entry 9 of the compare data.
// Each index is tested before use. An entry with no peak shows its allele site instead.
void TDlgMLPAAnalysis::OnPlotPointClick(int item, ClTraceCompareUnit *unit)
{
    if (item < 0 || !unit || m_currentDye < 0 || m_currentDye >= CompareDyeCount)
        return;
    const std::vector<int> &indexes = unit->DyeDataIndex[m_currentDye];
    if (size_t(item) >= indexes.size())
        return;
    const auto &data = unit->GetCompareDataList();
    const int index = indexes[size_t(item)];
    if (index < 0 || index >= data.GetCount())
        return;
    const St_CompareData *datum = data.GetItem(index);
    if (datum->ComparePeak && datum->ComparePeak->Peak)
        m_viewer->ShowPeak(unit->GetSample(), datum->ComparePeak->Peak, 0, false);
    else
        m_viewer->ShowAllele(unit->GetSample(), datum->Site, 0);
}

// Runs the lookup the other way, from a peak of the current unit to its place among the dye's
// probes, and then to the drawn point.
void TDlgMLPAAnalysis::OnReportPeakSelected(St_AllelePeak *peak)
{
    const int k = FindPlotIndex(m_currentUnit);
    if (!m_currentUnit || k < 0 || m_currentDye < 0 || m_currentDye >= CompareDyeCount)
        return;
    const std::vector<int> &indexes = m_currentUnit->DyeDataIndex[m_currentDye];
    const auto &data = m_currentUnit->GetCompareDataList();
    int item = -1;
    for (size_t i = 0; i < indexes.size() && item < 0; ++i)
        if (indexes[i] >= 0 && indexes[i] < data.GetCount())
            if (const St_CompareData *datum = data.GetItem(indexes[i]);
                datum->ComparePeak && datum->ComparePeak->Peak == peak)
                item = int(i);
    // A peak that is no probe of the dye selects nothing.
    if (item < 0)
        return;
    TMLPABasicChartFrame &frame = *m_plots[size_t(k)];
    ClMLPABasicPlot &plot = frame.Plot();
    // A point's number is its position in the item list of its series: with items 0, 2, 3, item 2
    // is point 1. The two series have separate lists, so both are tried.
    const auto select = [&](const std::vector<int> &items, ClChartSeries *series) {
        if (const auto at = std::find(items.begin(), items.end(), item); at != items.end())
            plot.SelectPoint(int(at - items.begin()), series);
    };
    select(plot.PointItems, plot.Series1);
    select(plot.AbnormalPointItems, plot.srsAbnormal);
    frame.Chart().RepaintChart();
}

void TDlgMLPAAnalysis::OnPlotResultChanged() { UpdateReport(); }

void TDlgMLPAAnalysis::OnPlotUnitChanged(ClTraceCompareUnit *unit)
{
    if (unit == m_currentUnit)
        m_viewer->SelectChannel(m_currentDye, true);
}

void TDlgMLPAAnalysis::RefreshReport()
{
    // The cast gives null for an absent report as well as for one without this interface.
    if (auto *report = dynamic_cast<IReportFrame *>(m_report))
        report->RefreshReport();
}

void TDlgMLPAAnalysis::UpdateReport()
{
    if (auto *report = dynamic_cast<IReportFrame *>(m_report))
        report->UpdateReport(false, true);
}

void TDlgMLPAAnalysis::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ArrangePlots();
}

// Lays out again when the viewport changes size, and passes the event on so the scroll area still
// handles it.
bool TDlgMLPAAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_scrollBox->viewport() && event->type() == QEvent::Resize)
        ArrangePlots();
    return QDialog::eventFilter(watched, event);
}

// Stores the layout in the units the constructor reads: the plots' share in percent of the two
// stacked panes, the columns in percent of the window width. 240 of 600 pixels becomes 40. The
// size tests avoid a division by zero.
void TDlgMLPAAnalysis::FormClose()
{
    St_MLPAConfig &stored = MLPAConfig();
    stored.RegressChartCol = m_maxColumns;
    stored.RegressChartRow = m_maxRows;
    const QList<int> heights = m_panel1->sizes();
    const int panelHeight = heights.value(0) + heights.value(1);
    if (panelHeight > 0)
        stored.RegressBoxHeight = heights.value(1) * 100 / panelHeight;
    stored.IsShowStatisticsInfo = m_showStatistics;
    const QList<int> widths = m_columns->sizes();
    if (width() > 0) {
        stored.SampleListWidthPercent = float(widths.value(0)) * 100.0f / float(width());
        stored.TraceChartWidthPercent = float(widths.value(1)) * 100.0f / float(width());
    }
}

// accept, reject and the close button all end here; the sizes are read before QDialog::done hides
// the window.
void TDlgMLPAAnalysis::done(int result)
{
    FormClose();
    QDialog::done(result);
}

// Builds the view before exec so the window opens filled, and returns true however it was closed.
bool ShowMLPAAnalysisWindow(ClProject &project, QWidget *parent)
{
    TDlgMLPAAnalysis window(parent, project);
    window.BuildAnalysisView();
    window.exec();
    return true;
}
