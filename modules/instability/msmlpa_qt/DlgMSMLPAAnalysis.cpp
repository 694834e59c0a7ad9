/*
 * Builds the MS-MLPA analysis window and keeps its sample tree, chart viewer, ratio plots and
 * report on the same unit. Refresh is the main path: read the group file, apply its rows to the
 * set, compare, then rebuild tree, plots and report. A choice made in the tree or on a plot ends
 * in ShowUnit, which makes the unit current and asks the viewer for its chart; the viewer answers
 * through OnChartsChanged, which updates the tree images and the plot marks. Plots and nodes hold
 * plain pointers to units of the set, so the toolbar handlers run ClearRatioPlots before Refresh.
 */
#include "modules/instability/msmlpa_qt/DlgMSMLPAAnalysis.h"

#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAGroups.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/instability/msmlpa_qt/MSMLPAChartFrame.h"
#include "modules/instability/msmlpa_qt/MSMLPADialogs.h"
#include "modules/instability/msmlpa_qt/MSMLPAPrint.h"
#include "modules/instability/msmlpa_qt/MSMLPARatioPlotFrame.h"
#include "modules/instability/msmlpa_qt/MSMLPAReportFrame.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ScreenFit.h"
#include "platform/widgets_qt/TreeNodes.h"
#include "reports/allele/ReportDrawing.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollArea>
#include <QShortcut>
#include <QScrollBar>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Tree images: the root and groups, a reference (chart closed, open), a
// compared sample (closed, open), a disabled sample.
enum : int { imgGroup = 0, imgReference = 1, imgCompared = 3, imgDisabled = 5 };
// The image number has a role of its own so that TreeNodeImage and BuildTree can read a node's
// state back; an icon can't be turned back into a number.
constexpr int ImageRole = Qt::UserRole + 1;

// Shows the wait cursor for as long as the object lives. Qt keeps override cursors on a stack, so
// one set needs exactly one restore: the destructor gives it on any way out of the scope, and
// copying is deleted because a copy would restore twice.
class ClWaitCursor {
public:
    ClWaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClWaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    ClWaitCursor(const ClWaitCursor &) = delete;
    ClWaitCursor &operator=(const ClWaitCursor &) = delete;
};

// Stores the data and the image number but sets no icon or text colour; BuildTree follows with
// SetNodeImage for those. A null parent gives a free item that the caller has to add to the tree,
// as BuildTree does with the root.
QTreeWidgetItem *NewNode(QTreeWidgetItem *parent, const std::string &text, const void *data, int image)
{
    auto *node = new QTreeWidgetItem(parent, {QString::fromStdString(text)});
    SetTreeNodeData(node, data);
    node->setData(0, ImageRole, image);
    return node;
}

// The tree's images: a folder for the root and groups; a square for a
// reference and a circle for a compared sample, filled while its chart is
// open; a grey cross for a disabled sample.
QIcon NodeIcon(int image)
{
    // Filled on the first call, since a QPixmap needs the application object to exist. The push
    // order matters: the folder takes slot 0 and image k takes slot k, so the image number is the
    // index.
    static std::vector<QIcon> icons;
    if (icons.empty()) {
        icons.push_back(QApplication::style()->standardIcon(QStyle::SP_DirIcon));
        for (int k = 1; k <= 5; ++k) {
            QPixmap pixmap(14, 14);
            pixmap.fill(Qt::transparent);
            QPainter painter(&pixmap);
            painter.setRenderHint(QPainter::Antialiasing);
            // An open image is the closed one plus one: 2 is the filled square of reference 1, and
            // 4 the filled circle of compared sample 3.
            const bool open = k == 2 || k == 4;
            const QColor colour = k <= 2 ? QColor(Qt::blue) : k <= 4 ? QColor(0, 128, 0) : QColor(Qt::gray);
            painter.setPen(QPen(colour, 1.5));
            painter.setBrush(open ? QBrush(colour) : Qt::NoBrush);
            if (k <= 2)
                painter.drawRect(2, 2, 10, 10);
            else if (k <= 4)
                painter.drawEllipse(2, 2, 10, 10);
            else {
                painter.drawLine(3, 3, 11, 11);
                painter.drawLine(11, 3, 3, 11);
            }
            icons.push_back(QIcon(pixmap));
        }
    }
    return icons[size_t(std::clamp(image, 0, 5))];
}

} // namespace

// Gives -1 without a node. An item that was never given an image number reads as 0, the same as a
// group.
int TreeNodeImage(const QTreeWidgetItem *node) { return node ? node->data(0, ImageRole).toInt() : -1; }

// Builds the widgets, links viewer and report and wires the signals, but reads no group file: the
// tree and the plots stay empty, and m_root null, until Refresh runs. The set and the project are
// kept by reference, so both have to outlive the window.
TDlg_MSMLPA_Analysis::TDlg_MSMLPA_Analysis(QWidget *owner, ClMSMLPA_Set &set, ClProject &project)
    : QDialog(owner), m_set(set), m_project(project)
{
    setWindowTitle("MS-MLPA Analysis");
    setObjectName("Dlg_MSMLPA_Analysis");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    pnlToolBar = new QWidget(this);
    auto *bar = new QHBoxLayout(pnlToolBar);
    bar->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(pnlToolBar);
    tbLoadGroup = ToolBar1->addAction("Load Group Info");
    tbSettings = ToolBar1->addAction("Analysis Settings");
    tbDisplay = ToolBar1->addAction("Layout Settings");
    tbPrint = ToolBar1->addAction("Print");
    for (QAction *a : {tbLoadGroup, tbSettings, tbDisplay, tbPrint})
        a->setToolTip(a->text());
    bar->addWidget(ToolBar1);
    // Keeps the layout from squeezing the bar below the width of its four actions, which would
    // push some of them into the toolbar's extension menu.
    ToolBar1->setMinimumWidth(ToolBar1->sizeHint().width());
    layout->addWidget(pnlToolBar);

    auto *main = new QSplitter(Qt::Horizontal, this);
    treeSamples = new QTreeWidget(main);
    treeSamples->setObjectName("treeSamples");
    treeSamples->setHeaderHidden(true);
    treeSamples->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *right = new QSplitter(Qt::Vertical, main);
    pnlTraceView = new QSplitter(Qt::Horizontal, right);
    pnlMSMLPA_View = new QWidget(pnlTraceView);
    pnlMSMLPA_View->setObjectName("pnlMSMLPA_View");
    auto *viewLayout = new QVBoxLayout(pnlMSMLPA_View);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(pnlTraceView);
    ScrollBox1->setObjectName("ScrollBox1");
    // ArrangeRatioPlots sizes the content widget itself, so the scroll area must not resize it.
    // With the vertical bar always on and the horizontal one always off, the viewport keeps its
    // width however tall the grid grows; a bar that came and went would change the width and set
    // off another arrangement.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ScrollBox1->setWidget(new QWidget);
    // The viewport is watched, not the scroll area, because the grid is fitted to the viewport's
    // size.
    ScrollBox1->viewport()->installEventFilter(this);
    pnlReport = new QWidget(right);
    pnlReport->setObjectName("pnlReport");
    auto *reportLayout = new QVBoxLayout(pnlReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    main->setStretchFactor(0, 0);
    main->setStretchFactor(1, 1);
    main->setSizes({200, 1400});
    right->setStretchFactor(0, 3);
    right->setStretchFactor(1, 2);
    right->setSizes({600, 400});
    pnlTraceView->setStretchFactor(0, 1);
    pnlTraceView->setStretchFactor(1, 1);
    pnlTraceView->setSizes({550, 450});
    layout->addWidget(main, 1);

    PopupMenu1 = new QMenu(this);
    miSetAsRef = PopupMenu1->addAction("Set as Reference");

    m_viewer = new TMSMLPA_ViewerFrame(this, &set, &project.Samples);
    m_viewer->Initialize([this](TChartContainFrame *, ClSample *sample, int kind) { OnChartsChanged(sample, kind); });
    // The report frame that was current before this window is saved before the new one takes its
    // place in CurrentReportFrame; the destructor puts it back.
    SaveCurrentReportFrame();
    m_report = new TMSMLPA_ReportFrame(pnlReport, &set);
    CurrentReportFrame = m_report;
    m_report->AttachProject(project, nullptr);
    m_report->SetViewer(m_viewer);
    // From here viewer and report know each other. The destructor has to cut this link before it
    // deletes the report.
    m_viewer->SetReportFrame(m_report);
    m_viewer->AttachTo(pnlMSMLPA_View, pnlToolBar, false);
    m_viewer->ShowReport(false);
    m_viewer->RefreshAll();
    m_viewer->SelectChannel(0, true);
    reportLayout->addWidget(m_report);
    m_report->show();
    m_report->OnPeakLocated = [this](St_AllelePeak *peak) { OnReportPeakLocated(peak); };

    connect(tbLoadGroup, &QAction::triggered, this, [this] { tbLoadGroupClick(); });
    connect(tbSettings, &QAction::triggered, this, [this] { tbSettingsClick(); });
    connect(tbDisplay, &QAction::triggered, this, [this] { tbDisplayClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    connect(treeSamples, &QTreeWidget::itemDoubleClicked, this, [this] { treeSamplesDblClick(); });
    connect(treeSamples, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The menu is updated just before it opens, since the current node decides whether the
        // action applies. A scroll area reports the position in viewport coordinates, hence the
        // mapping through the viewport.
        PopupMenu1Popup();
        PopupMenu1->popup(treeSamples->viewport()->mapToGlobal(at));
    });
    connect(miSetAsRef, &QAction::triggered, this, [this] { miSetAsRefClick(); });
    treeSamples->installEventFilter(this);
    // Alt with an arrow moves the report's current cell from anywhere in the window.
    static const std::pair<Qt::Key, int> moves[] = {
        {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 3}, {Qt::Key_Down, 4}};
    for (const auto &[key, direction] : moves) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // A structured binding can't be captured by name in C++17, so the init-capture copies it.
        // The copy also outlives the loop.
        connect(shortcut, &QShortcut::activated, this, [this, direction = direction] {
            m_report->MoveCurrentCell(direction);
        });
    }
    FitToAvailableArea(*this);
}

// The charts are closed while the tree, the viewer and the report still exist, because closing one
// can report back through OnChartsChanged, which uses them. The report is deleted only after the
// viewer has let go of it.
TDlg_MSMLPA_Analysis::~TDlg_MSMLPA_Analysis()
{
    ClearRatioPlots();
    m_viewer->SetReportFrame(nullptr);
    delete m_report;
    m_report = nullptr;
    RestoreCurrentReportFrame();
}

// Each step feeds the next: the rows define the groups, CompareAll works on those groups, and
// tree, plots and report read the outcome. CreateRatioPlots only adds plots, so a caller with
// plots on screen has to run ClearRatioPlots first.
void TDlg_MSMLPA_Analysis::Refresh()
{
    // Lives until the method returns, so it spans the steps in which the set and the report don't
    // match yet.
    const ClReportDrawingPause pause;
    // Cleared before the rows are applied, as the units may not survive that. A null current unit
    // also makes ShowUnit open the chart again at the end.
    m_currentGroup = nullptr;
    m_currentUnit = nullptr;
    ReadGroupFile(m_set.Options.GroupFileName);
    ApplyGroupRows();
    m_set.CompareAll();
    BuildTree();
    CreateRatioPlots();
    m_report->RefreshReport();
    m_viewer->RefreshAll();
    // The sample is what is remembered across a refresh, because its unit can be looked up in the
    // regrouped set. If it has no unit now, the first group is shown; without groups nothing is.
    if (ClMSMLPA_Unit *unit = m_set.FindUnit(m_lastSample))
        ShowUnit(m_set.FindGroupOfUnit(unit), unit);
    else if (m_set.GetGroupCount() > 0)
        ShowGroup(m_set.GetGroup(0));
}

// Reads into m_rows only; the set doesn't change until ApplyGroupRows runs. tbLoadGroupClick takes
// a negative result as failure and shows the text left in error.
int TDlg_MSMLPA_Analysis::ReadGroupFile(const std::string &path, std::string *error)
{
    return ReadSampleGroupFile(path, m_rows, error);
}

// Carries the rows in m_rows over to the set, using the project's samples and current panel.
// Missing samples lead to one warning with their count, not to a failure: the result is 1 either
// way and Refresh goes on.
int TDlg_MSMLPA_Analysis::ApplyGroupRows()
{
    const int missing = ApplyMSMLPAGroupRows(m_set, m_project.Samples.GetVector(), m_rows, m_project.CurrentPanel);
    if (missing > 0)
        ShowMessage(MissingGroupSamplesText(missing), MissingGroupSamplesCaption, En_MsgIcon::Warning);
    return 1;
}

// Changes number, icon and text colour together, so that what TreeNodeImage returns agrees with
// what the tree draws.
void TDlg_MSMLPA_Analysis::SetNodeImage(QTreeWidgetItem *node, int image)
{
    if (!node)
        return;
    node->setData(0, ImageRole, image);
    node->setIcon(0, NodeIcon(image));
    node->setForeground(0, image == imgDisabled ? QColor(Qt::gray) : QColor(Qt::black));
}

// clear() deletes the old items, so node pointers taken earlier are dead afterwards and m_root is
// set anew. The depth carries meaning: root, then groups, then samples; treeSamplesDblClick picks
// its casts by it. Groups are numbered from 1 by position, and the reference comes first in its
// group.
int TDlg_MSMLPA_Analysis::BuildTree()
{
    treeSamples->clear();
    m_root = NewNode(nullptr, "Samples", nullptr, imgGroup);
    treeSamples->addTopLevelItem(m_root);
    const auto keep = [this](QTreeWidgetItem *node, int image) { SetNodeImage(node, image); };
    keep(m_root, imgGroup);
    for (int g = 0; g < m_set.GetGroupCount(); ++g) {
        ClMSMLPA_Group *group = m_set.GetGroup(g);
        QTreeWidgetItem *groupNode = NewNode(m_root, "Group " + std::to_string(g + 1), group, imgGroup);
        keep(groupNode, imgGroup);
        ClMSMLPA_Unit *reference = group->GetReferenceUnit();
        if (reference && reference->GetSample()) {
            QTreeWidgetItem *node = NewNode(groupNode, "REF: " + reference->GetSample()->GetDisplayName(false),
                                            reference, imgReference);
            keep(node, reference->GetSample()->Status.Disabled ? imgDisabled : imgReference);
        }
        for (int u = 0; u < group->GetUnitCount(); ++u) {
            ClMSMLPA_Unit *unit = group->GetMSMLPAUnit(u);
            // The reference already has its node above, and a unit without a sample has no name to
            // show.
            if (unit == reference || !unit->GetSample())
                continue;
            QTreeWidgetItem *node = NewNode(groupNode, unit->GetSample()->GetDisplayName(false), unit, imgCompared);
            keep(node, unit->GetSample()->Status.Disabled ? imgDisabled : imgCompared);
        }
    }
    m_root->setExpanded(true);
    if (QTreeWidgetItem *node = FindTreeNode(m_root, m_currentGroup))
        node->setExpanded(true);
    // The current unit's chart counts as open, so its image moves one up from the one just set: 1
    // becomes 2 for a reference, 3 becomes 4 for a compared sample.
    if (QTreeWidgetItem *node = m_currentUnit ? FindTreeNode(m_root, m_currentUnit) : nullptr)
        SetNodeImage(node, node->data(0, ImageRole).toInt() + 1);
    return 1;
}

// Makes a plot for each unit except the group's reference, which is what the others are compared
// with. It doesn't look for existing plots, so a second run without ClearRatioPlots would double
// them.
void TDlg_MSMLPA_Analysis::CreateRatioPlots()
{
    for (ClMSMLPA_Group *group : m_set.GetVector())
        for (int u = 0; u < group->GetUnitCount(); ++u) {
            ClMSMLPA_Unit *unit = group->GetMSMLPAUnit(u);
            if (unit == group->Reference.ReferenceUnit)
                continue;
            auto *plot = new TMSMLPARatioPlotFrame(ScrollBox1->widget());
            SetUpRatioPlot(plot, unit);
            plot->ShowInfoPanel(m_infoPanel);
            plot->Draw();
        }
    ArrangeRatioPlots();
}

// Binds the plot to its unit and to this window's handlers and enters it in m_plots, from where
// ClearRatioPlots later deletes it. The handlers capture this, so a plot must not outlive the
// window.
void TDlg_MSMLPA_Analysis::SetUpRatioPlot(TMSMLPARatioPlotFrame *plot, ClMSMLPA_Unit *unit)
{
    plot->SetUnit(unit, m_plotDye);
    plot->setParent(ScrollBox1->widget());
    plot->SetTitle(unit->GetSample() ? QString::fromStdString(unit->GetSample()->GetDisplayName(false)) : QString());
    plot->OnDblClick = [this](TMSMLPARatioPlotFrame *p) { OnPlotDblClick(p); };
    plot->OnPointClick = [this](int index, ClMSMLPA_Unit *u) { OnPlotPointClick(index, u); };
    plot->OnChanged = [this] { OnPlotChanged(); };
    plot->OnRatiosAdjusted = [this](ClMSMLPA_Unit *u) { OnPlotRatiosAdjusted(u); };
    m_plots.push_back(plot);
    plot->Draw();
}

// Fits the plots into a grid for the present viewport size, with the column and row limits read
// afresh from the display settings. Cell i belongs to unit i in the order of GetUnits, and the
// plot is looked up by its unit; a unit without a plot leaves its cell blank.
void TDlg_MSMLPA_Analysis::ArrangeRatioPlots()
{
    // Showing the current unit or laying out the plots can resize the viewport, and the event
    // filter then calls this method again. The flag drops such nested calls.
    if (m_arranging)
        return;
    m_arranging = true;
    const St_MSMLPA_DisplaySettings display = LoadMSMLPADisplaySettings();
    m_plotCols = display.PlotMaxCol;
    m_plotRows = display.PlotMaxRow;
    QWidget *viewport = ScrollBox1->viewport();
    m_grid = ArrangeMSMLPAPlotGrid(int(m_plots.size()), m_plotCols, m_plotRows, viewport->width(), viewport->height());
    if (m_grid.Ready) {
        ScrollBox1->verticalScrollBar()->setValue(0);
        std::vector<ClMSMLPA_Unit *> units;
        m_set.GetUnits(units, true);
        int bottom = 0;
        for (size_t i = 0; i < units.size() && i < m_grid.Cells.size(); ++i) {
            const int index = FindPlotIndex(units[i]);
            if (index < 0)
                continue;
            const St_MSMLPA_PlotCell &cell = m_grid.Cells[i];
            m_plots[size_t(index)]->setGeometry(cell.Left, cell.Top, cell.Width, cell.Height);
            // In Qt a child added to a parent that is already visible stays hidden until it is
            // shown, so new plots first appear here.
            m_plots[size_t(index)]->show();
            bottom = std::max(bottom, cell.Top + cell.Height);
        }
        // The content ends at the lowest cell edge: cells 300 high at Top 0 and Top 300 give a
        // bottom of 600. This height sets the range of the scroll bar.
        ScrollBox1->widget()->resize(viewport->width(), bottom);
        // The bar was put back to 0 above, so the current plot is scrolled into view again. Its
        // unit is already current, so ShowUnit opens no chart here.
        if (m_currentUnit && m_autoScroll)
            ShowUnit(m_set.FindGroupOfUnit(m_currentUnit), m_currentUnit);
    }
    m_arranging = false;
}

// Closes the charts along with the plots, so neither keeps a unit pointer when the set changes.
// Plots are deleted at once, not through deleteLater, so this must not be called from a handler
// that a plot is still running.
void TDlg_MSMLPA_Analysis::ClearRatioPlots()
{
    m_viewer->CloseAllCharts();
    for (TMSMLPARatioPlotFrame *plot : m_plots)
        delete plot;
    m_plots.clear();
    m_grid = St_MSMLPA_PlotGrid();
}

// Compares pointers, and gives -1 for a unit without a plot, such as a reference. The index holds
// only until m_plots changes.
int TDlg_MSMLPA_Analysis::FindPlotIndex(const ClMSMLPA_Unit *unit) const
{
    for (size_t k = 0; k < m_plots.size(); ++k)
        if (m_plots[k]->GetUnit() == unit)
            return int(k);
    return -1;
}

// The one place where a unit becomes current. A new unit has its chart opened; for the unit that
// is already current that part is skipped, but its group is still expanded, its plot marked and
// scrolled into view. Returns false only for a null unit.
bool TDlg_MSMLPA_Analysis::ShowUnit(ClMSMLPA_Group *group, ClMSMLPA_Unit *unit)
{
    if (!unit)
        return false;
    // Opening the chart comes back through OnChartsChanged with kind 1, which calls ShowUnit for
    // the same unit. That inner call finds the unit already current and skips this block, which
    // ends the recursion.
    if (unit != m_currentUnit) {
        if (ClMSMLPA_Unit *previous = m_currentUnit)
            UnmarkRatioPlot(previous);
        // Current before the viewer reports the opened chart.
        m_currentGroup = group;
        m_currentUnit = unit;
        m_viewer->ShowCharts({unit->GetSample()});
    }
    if (QTreeWidgetItem *node = FindTreeNode(m_root, m_currentGroup)) {
        node->setExpanded(true);
        for (int k = 0; k < node->childCount(); ++k)
            node->child(k)->setExpanded(true);
    }
    m_lastSample = unit->GetSample();
    const int index = FindPlotIndex(unit);
    // A reference has no plot, yet its chart has been shown, so this counts as success.
    if (index < 0)
        return true;
    TMSMLPARatioPlotFrame *plot = m_plots[size_t(index)];
    plot->MarkTitle(true);
    if (m_autoScroll && m_grid.Ready) {
        QScrollBar *bar = ScrollBox1->verticalScrollBar();
        // m_plotRows and m_grid both come from the last ArrangeRatioPlots, so they describe the
        // same layout.
        bar->setValue(
            MSMLPAPlotScrollPosition(m_grid, index, m_plotRows, bar->value(), ScrollBox1->viewport()->height()));
    }
    return true;
}

// Needs at least two units, a reference and something to compare with it. With units A
// (reference), B and C, it shows B when the current unit is in another group, but stays on C when
// C is current.
bool TDlg_MSMLPA_Analysis::ShowGroup(ClMSMLPA_Group *group)
{
    if (!group || group->GetUnitCount() < 2)
        return false;
    // The current unit only when it belongs to this group.
    ClMSMLPA_Unit *unit = m_currentUnit && m_set.FindGroupOfUnit(m_currentUnit) == group ? m_currentUnit : nullptr;
    if (!unit)
        for (int u = 0; u < group->GetUnitCount() && !unit; ++u)
            if (group->GetMSMLPAUnit(u) != group->Reference.ReferenceUnit)
                unit = group->GetMSMLPAUnit(u);
    return ShowUnit(group, unit);
}

// Leaves one group open: the given one is expanded and the others are collapsed together with
// their children.
void TDlg_MSMLPA_Analysis::ExpandGroupNode(ClMSMLPA_Group *group)
{
    if (!m_root)
        return;
    for (int k = 0; k < m_root->childCount(); ++k) {
        QTreeWidgetItem *node = m_root->child(k);
        const bool mine = TreeNodeData(node) == group;
        node->setExpanded(mine);
        if (!mine)
            for (int c = 0; c < node->childCount(); ++c)
                node->child(c)->setExpanded(false);
    }
}

void TDlg_MSMLPA_Analysis::UnmarkRatioPlot(ClMSMLPA_Unit *unit)
{
    if (const int index = FindPlotIndex(unit); index >= 0)
        m_plots[size_t(index)]->MarkTitle(false);
}

// The file is read twice: here, so that a failure shows up while the plots and charts are still in
// place, and again in Refresh through the name in the options. The name is stored only once the
// first read has worked.
void TDlg_MSMLPA_Analysis::tbLoadGroupClick()
{
    const std::string name = MSMLPADialogs().OpenGroupFile(this);
    if (name.empty())
        return;
    // A file that cannot be read leaves the rows, and the groups, as they were.
    std::string reason;
    if (ReadGroupFile(name, &reason) < 0) {
        ShowError(GroupFileReadErrorText(name, reason));
        return;
    }
    ClWaitCursor wait;
    // Plots and charts point to units of the old grouping, so they go before Refresh applies the
    // new rows.
    ClearRatioPlots();
    m_set.Options.GroupFileName = name;
    Refresh();
}

// The dialog works on the set's own options, and a false result ends here with the plots
// untouched. Otherwise the full path runs again, group file included, since the comparison depends
// on the options.
void TDlg_MSMLPA_Analysis::tbSettingsClick()
{
    if (!MSMLPADialogs().AnalysisSettings(m_set.Options, this))
        return;
    ClearRatioPlots();
    Refresh();
}

// Display settings don't affect the comparison, so nothing is recomputed. The reference trace is
// copied again because its size shift is applied while copying, and the grid is arranged again
// because its column and row limits are read there.
void TDlg_MSMLPA_Analysis::tbDisplayClick()
{
    if (!MSMLPADialogs().DisplaySettings(this))
        return;
    if (m_viewer->GetController())
        m_viewer->GetController()->RefreshAll();
    for (int i = 0; i < m_viewer->GetChartCount(); ++i)
        if (TMSMLPA_ChartFrame *chart = m_viewer->MSMLPAChart(i))
            chart->DrawReferenceTrace();
    ArrangeRatioPlots();
}

// A print function set in MSMLPADialogs takes over; without one the report is printed directly.
// The current unit passed on is null while no unit is shown.
void TDlg_MSMLPA_Analysis::tbPrintClick()
{
    if (MSMLPADialogs().Print)
        MSMLPADialogs().Print(m_project, m_set, m_currentUnit, m_viewer->GetController(), this);
    else
        PrintMSMLPAReport(m_project, m_set, m_currentUnit, m_viewer->GetController(), this);
}

// Also called by the event filter for Return and the arrow keys. The node data is an untyped
// pointer, so the depth decides the cast: a child of the root is a group, anything deeper a unit.
// The root has no parent and is ignored, and so is the group that is already current.
void TDlg_MSMLPA_Analysis::treeSamplesDblClick()
{
    QTreeWidgetItem *node = treeSamples->currentItem();
    if (!node || !TreeNodeData(node) || !node->parent())
        return;
    if (node->parent() == m_root) {
        auto *group = static_cast<ClMSMLPA_Group *>(TreeNodeData(node));
        if (group != m_currentGroup)
            ShowGroup(group);
        return;
    }
    auto *group = static_cast<ClMSMLPA_Group *>(TreeNodeData(node->parent()));
    ShowUnit(group, static_cast<ClMSMLPA_Unit *>(TreeNodeData(node)));
}

// Only a sample node can become a reference; miSetAsRefClick tests the same conditions again
// before it casts.
void TDlg_MSMLPA_Analysis::PopupMenu1Popup()
{
    QTreeWidgetItem *node = treeSamples->currentItem();
    miSetAsRef->setEnabled(node && node->parent() && node->parent() != m_root && TreeNodeData(node));
}

// Recomputes just the group concerned, but rebuilds the tree and all plots, since the set of units
// that have a plot has changed.
void TDlg_MSMLPA_Analysis::miSetAsRefClick()
{
    QTreeWidgetItem *node = treeSamples->currentItem();
    if (!node || !node->parent() || node->parent() == m_root || !TreeNodeData(node))
        return;
    auto *group = static_cast<ClMSMLPA_Group *>(TreeNodeData(node->parent()));
    auto *unit = static_cast<ClMSMLPA_Unit *>(TreeNodeData(node));
    const ClReportDrawingPause pause;
    group->SetReference(unit->GetSample());
    m_set.Recompute(group);
    // The new reference loses its plot and the former one gets one.
    ClearRatioPlots();
    // The charts have just been closed. Were the old unit still current, ShowUnit would take its
    // chart as open and show none; with null, ShowGroup picks the first unit that isn't the new
    // reference.
    m_currentUnit = nullptr;
    BuildTree();
    CreateRatioPlots();
    m_report->RefreshReport();
    m_viewer->RefreshAll();
    ShowGroup(group);
}

// Sets the same unit again so that the plot takes up the recomputed data, then draws it. Other
// groups have their own reference and are left alone.
void TDlg_MSMLPA_Analysis::RefreshGroupPlots(ClMSMLPA_Group *group)
{
    for (TMSMLPARatioPlotFrame *plot : m_plots)
        if (m_set.FindGroupOfUnit(plot->GetUnit()) == group) {
            plot->SetUnit(plot->GetUnit(), m_plotDye);
            plot->Draw();
        }
}

// The viewer's report of a change in one chart: kind 0 when it closes, 1 when it opens, 2 when its
// peaks were edited. Samples without a unit or node in this window are ignored.
void TDlg_MSMLPA_Analysis::OnChartsChanged(ClSample *sample, int kind)
{
    if (!sample)
        return;
    if (kind == 2) {
        ClMSMLPA_Unit *unit = m_set.FindUnit(sample);
        ClMSMLPA_Group *group = m_set.FindGroupOfUnit(unit);
        if (!group)
            return;
        // One edited sample can be the reference of its group, so the whole group is recomputed.
        // Plots and report follow, as they read the new results.
        m_set.Recompute(group);
        RefreshGroupPlots(group);
        m_report->RefreshReport();
        m_viewer->ShowSelected(false);
        return;
    }
    ClMSMLPA_Unit *unit = m_set.FindUnit(sample);
    QTreeWidgetItem *node = unit ? FindTreeNode(m_root, unit) : nullptr;
    if (!node)
        return;
    ClMSMLPA_Group *group = m_set.FindGroupOfUnit(unit);
    const bool reference = group && unit == group->Reference.ReferenceUnit;
    if (kind == 0) {
        UnmarkRatioPlot(unit);
        SetNodeImage(node, reference ? imgReference : imgCompared);
    } else if (kind == 1) {
        // Runs first so that the unit is current before its node is marked open: image 1 becomes
        // 2, or 3 becomes 4.
        ShowUnit(group, unit);
        SetNodeImage(node, reference ? imgReference + 1 : imgCompared + 1);
        ExpandGroupNode(group);
        treeSamples->setCurrentItem(node);
        m_lastSample = sample;
    }
}

void TDlg_MSMLPA_Analysis::OnPlotDblClick(TMSMLPARatioPlotFrame *plot)
{
    ShowUnit(m_set.FindGroupOfUnit(plot->GetUnit()), plot->GetUnit());
}

// Leads from a plot point to the chart: to the compared peak when the datum has one, otherwise to
// the allele at the datum's site.
void TDlg_MSMLPA_Analysis::OnPlotPointClick(int index, ClMSMLPA_Unit *unit)
{
    const int plotIndex = FindPlotIndex(unit);
    if (index < 0 || !unit || plotIndex < 0)
        return;
    const std::vector<St_MSMLPA_PlotPoint> &points = m_plots[size_t(plotIndex)]->Points();
    if (size_t(index) >= points.size())
        return;
    // A point's position in the plot isn't its place in the compare data; DataIndex gives that.
    // Point 2 with DataIndex 5 stands for datum 5.
    St_CompareData *datum = unit->GetCompareDataList().GetItem(points[size_t(index)].DataIndex);
    if (datum->ComparePeak && datum->ComparePeak->Peak)
        m_viewer->ShowPeak(unit->GetSample(), datum->ComparePeak->Peak, 0, false);
    else
        m_viewer->ShowAllele(unit->GetSample(), datum->Site, 0);
}

// A change within a plot only brings the report up to date; the set isn't recomputed here.
void TDlg_MSMLPA_Analysis::OnPlotChanged() { m_report->UpdateReport(false, true); }

// Selects the plots' channel in the viewer again, but only for the current unit, whose chart is
// the one ShowUnit opened.
void TDlg_MSMLPA_Analysis::OnPlotRatiosAdjusted(ClMSMLPA_Unit *unit)
{
    if (unit == m_currentUnit)
        m_viewer->SelectChannel(m_plotDye, true);
}

// The way back from the report: finds the point of the current unit whose compared peak is this
// very object and selects it. Peaks are matched by pointer, so an equal copy would not be found,
// and without a match the selection stays as it is.
void TDlg_MSMLPA_Analysis::OnReportPeakLocated(St_AllelePeak *peak)
{
    const int index = FindPlotIndex(m_currentUnit);
    if (!peak || index < 0)
        return;
    TMSMLPARatioPlotFrame *plot = m_plots[size_t(index)];
    const std::vector<St_MSMLPA_PlotPoint> &points = plot->Points();
    for (size_t k = 0; k < points.size(); ++k) {
        const St_CompareData *datum = m_currentUnit->GetCompareDataList().GetItem(points[k].DataIndex);
        if (datum->ComparePeak && datum->ComparePeak->Peak == peak) {
            plot->SelectPoint(int(k));
            return;
        }
    }
}

// Serves two watched widgets: the plot viewport, whose resizing needs a new grid, and the tree,
// whose keys act like a double click.
bool TDlg_MSMLPA_Analysis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize)
        ArrangeRatioPlots();
    if (watched == treeSamples && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            treeSamplesDblClick();
            // Returning true keeps the tree from handling the key as well.
            return true;
        }
    }
    // Acts on release because at the press the tree hasn't moved its current item yet. Only sample
    // nodes respond, so passing over a group with the arrows doesn't open one of its charts.
    if (watched == treeSamples && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        QTreeWidgetItem *node = treeSamples->currentItem();
        if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) && node &&
            node->parent() && node->parent() != m_root && TreeNodeData(node))
            treeSamplesDblClick();
    }
    return QDialog::eventFilter(watched, event);
}
