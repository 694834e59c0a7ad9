/*
 * Runs the LOH analysis window: a tree of compare sets and samples, the trace viewer, a scrolled
 * grid of ratio charts and the report. Recompute evaluates the sets and refills the ratio charts,
 * and RefreshViews then brings the other views up to date. Choosing a sample in the tree, in a
 * ratio chart or in the viewer ends in ShowUnit, which alone moves all views to another unit.
 * m_currentSet and m_currentUnit point into the group's sets and must be cleared before those are
 * rebuilt. m_arranging holds back layout work while the charts are being changed.
 */
#include "modules/instability/loh_qt/DlgLOHAnalysis.h"

#include "app/navigator/StageView.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "modules/instability/groups/SampleGroupFile.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHSettings.h"
#include "modules/instability/loh_qt/LOHChartFrame.h"
#include "modules/instability/loh_qt/LOHDialogs.h"
#include "modules/instability/loh_qt/LOHModule.h"
#include "modules/instability/loh_qt/LOHReportFrame.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/TreeNodes.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The tree's images: 0 the root and the groups, 1/2 controls and references,
// 3/4 the other samples (unselected/selected), 5 disabled samples.
const QIcon &NodeIcon(int image)
{
    // Drawn once, at the first call, because a QPixmap needs the running application and so cannot
    // be made during static initialisation.
    static const std::vector<QIcon> icons = [] {
        std::vector<QIcon> list;
        const QColor fills[6] = {QColor(230, 190, 90), QColor(60, 160, 60), QColor(20, 110, 20),
                                 QColor(70, 110, 220), QColor(30, 60, 160), QColor(160, 160, 160)};
        for (int k = 0; k < 6; ++k) {
            QPixmap pixmap(16, 16);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QColor(60, 60, 60));
            p.setBrush(fills[k]);
            if (k == 0)
                p.drawRect(2, 4, 12, 9);
            else
                p.drawEllipse(3, 3, 10, 10);
            if (k == 5) {
                p.setPen(QPen(Qt::red, 2));
                p.drawLine(4, 4, 12, 12);
            }
            list.push_back(QIcon(pixmap));
        }
        return list;
    }();
    return icons[size_t(std::clamp(image, 0, 5))];
}

constexpr int AllDyeFlags = MaxViewChannels;

} // namespace

// Only builds and connects the widgets; the group file is read and the sets are computed when the
// window is first shown. The project may be null, which leaves the viewer without a sample list
// and the report without a project.
TdlgLOHAnalysis::TdlgLOHAnalysis(QWidget *owner, ClLOHCompareGroup *group, ClProject *project)
    : QDialog(owner), m_group(group), m_project(project)
{
    setObjectName("dlgLOHAnalysis");
    setWindowTitle("LOH Analysis");
    resize(987, 648);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlToolBar = new QWidget(this);
    pnlToolBar->setObjectName("pnlToolBar");
    pnlToolBar->setFixedHeight(31);
    auto *top = new QHBoxLayout(pnlToolBar);
    top->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(pnlToolBar);
    ToolBar1->setObjectName("ToolBar1");
    // Makes a tool button whose click calls the given member function. The handler is captured by
    // value because this helper's parameters are gone by the time of the click.
    const auto tool = [&](const char *name, const char *text, const char *hint, void (TdlgLOHAnalysis::*handler)()) {
        QAction *action = ToolBar1->addAction(text);
        action->setObjectName(name);
        action->setToolTip(hint);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    tbLoadGroup = tool("tbLoadGroup", "Groups", "Load Group Info", &TdlgLOHAnalysis::tbLoadGroupClick);
    ToolBar1->addSeparator();
    tbSettings = tool("tbSettings", "Settings", "Analysis Settings", &TdlgLOHAnalysis::tbSettingsClick);
    ToolBar1->addSeparator();
    tbDisplay = tool("tbDisplay", "Layout", "Layout Settings", &TdlgLOHAnalysis::tbDisplayClick);
    ToolBar1->addSeparator();
    tbPrint = tool("tbPrint", "Print", "Print", &TdlgLOHAnalysis::tbPrintClick);
    top->addWidget(ToolBar1);
    pnlViewerToolBar = new QWidget(pnlToolBar);
    pnlViewerToolBar->setObjectName("pnlViewerToolBar");
    auto *viewerBar = new QHBoxLayout(pnlViewerToolBar);
    viewerBar->setContentsMargins(0, 0, 0, 0);
    top->addWidget(pnlViewerToolBar, 1);
    layout->addWidget(pnlToolBar);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Splitter1->setObjectName("Splitter1");
    treeSamples = new QTreeWidget(Splitter1);
    treeSamples->setObjectName("treeSamples");
    treeSamples->setHeaderHidden(true);
    treeSamples->setRootIsDecorated(false);
    treeSamples->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeSamples->setContextMenuPolicy(Qt::CustomContextMenu);
    treeSamples->installEventFilter(this);
    Splitter4 = new QSplitter(Qt::Vertical, Splitter1);
    Splitter4->setObjectName("pnlSampleViewer");
    pnlLOHViewer = new QWidget(Splitter4);
    pnlLOHViewer->setObjectName("pnlLOHViewer");
    auto *viewerLayout = new QVBoxLayout(pnlLOHViewer);
    viewerLayout->setContentsMargins(0, 0, 0, 0);
    ScrollBox1 = new QScrollArea(Splitter4);
    ScrollBox1->setObjectName("ScrollBox1");
    // The content does not follow the viewport by itself; ArrangeStatFrames gives it its size.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_statContent = new QWidget;
    m_statContent->setObjectName("StatCharts");
    ScrollBox1->setWidget(m_statContent);
    ScrollBox1->viewport()->installEventFilter(this);
    pnlReport = new QWidget(Splitter1);
    pnlReport->setObjectName("pnlReport");
    auto *reportLayout = new QVBoxLayout(pnlReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1, 1);

    PopupMenu1 = new QMenu(this);
    miSetAsRef = PopupMenu1->addAction("Set As Reference");
    miSetAsRef->setObjectName("miSetAsRef");
    connect(miSetAsRef, &QAction::triggered, this, [this] { miSetAsRefClick(); });
    // A right click first makes the item under it current, since the menu command works on the
    // current item. The command is enabled only for samples, the nodes that have both a parent and
    // a grandparent.
    connect(treeSamples, &QTreeWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (QTreeWidgetItem *item = treeSamples->itemAt(at)) {
            treeSamples->setCurrentItem(item);
            item->setSelected(true);
        }
        miSetAsRef->setEnabled(treeSamples->currentItem() && treeSamples->currentItem()->parent() &&
                               treeSamples->currentItem()->parent()->parent());
        PopupMenu1->popup(treeSamples->viewport()->mapToGlobal(at));
    });
    // Mouse and keyboard choices share one handler. If one click raises both signals, the second
    // call finds the unit already shown and does nothing.
    connect(treeSamples, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *, int) { treeSamplesClick(); });
    connect(treeSamples, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *, int) { treeSamplesClick(); });

    // Settings store values: the grid counts are kept in 1..5 when read.
    const St_LOHConfig &l = LOHConfig();
    // The layout is worked on in members and goes back to the settings only through StoreLayout.
    m_columns = ClampLOHStatGridCount(l.LOHStatChartCol);
    m_rows = ClampLOHStatGridCount(l.LOHStatChartRow);
    m_statArea = l.LOHStatBoxHeight;
    m_listWidth = l.SampleListWidthPercent;
    m_viewerWidth = l.TraceChartWidthPercent;

    // Made without a parent widget, so the destructor has to delete it.
    Viewer = new TLOHViewerFrame(nullptr, group, project ? &project->Samples : nullptr);
    Viewer->Initialize([this](TChartContainFrame *, ClSample *sample, int code) { OnChartsChanged(sample, code); });
    Viewer->OnPeaksChanged = [this](ClSample *sample) { OnPeaksChanged(sample); };
    // Passes the viewer's dye switches on to the report. Report is read when the callback runs,
    // not here, where it has yet to be created.
    Viewer->OnDyesChanged = [this] {
        char flags[ClAlleleReport::DyeFlagCount] = {};
        if (ClChartController *controller = Viewer->GetController())
            controller->GetChannelVisibility(flags, ClAlleleReport::DyeFlagCount);
        std::array<bool, ClAlleleReport::DyeFlagCount> shown{};
        for (int d = 0; d < ClAlleleReport::DyeFlagCount; ++d)
            shown[size_t(d)] = flags[d] != 0;
        Report->UpdateDyeVisibility(shown);
    };
    // The previous report frame is saved before this window's report takes its place; the
    // destructor puts it back.
    SaveCurrentReportFrame();
    Report = new TLOHReportFrame(pnlReport, group);
    if (project)
        Report->AttachProject(*project, nullptr);
    Report->SetViewer(Viewer);
    Report->OnViewChanged = [this] { OnReportViewChanged(); };
    CurrentReportFrame = Report;
    Viewer->SetReportFrame(Report);
    Viewer->AttachTo(pnlLOHViewer, pnlViewerToolBar, false);
    Viewer->ShowReport(false);
    reportLayout->addWidget(Report);
    Report->show();
    // Without a registered print entry the button stays disabled.
    tbPrint->setEnabled(bool(LOHPrintEntry()));

    // Alt with an arrow key moves the report's current cell wherever the focus is.
    static constexpr std::pair<Qt::Key, int> arrows[] = {
        {Qt::Key_Left, 1}, {Qt::Key_Right, 2}, {Qt::Key_Up, 3}, {Qt::Key_Down, 4}};
    for (const auto &[key, direction] : arrows) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::ALT | key), this);
        shortcut->setContext(Qt::WindowShortcut);
        // The direction is copied into d because a structured binding cannot be captured directly
        // before C++20.
        connect(shortcut, &QShortcut::activated, this, [this, d = direction] { Report->MoveCurrentCell(d); });
    }

    // Held as a function so that the choice of file can be replaced. A cancelled dialog gives an
    // empty path, which tbLoadGroupClick takes as nothing to do.
    ChooseGroupFile = [this] {
        return QFileDialog::getOpenFileName(this, "Open", QString(), "TXT File (*.txt)").toStdString();
    };
}

TdlgLOHAnalysis::~TdlgLOHAnalysis()
{
    // Also when the window was closed by Escape, which sends no close event.
    if (m_shown)
        StoreLayout();
    // The shared pointer must not outlive the report it points to, so it is cleared before the
    // delete.
    if (CurrentReportFrame == Report)
        CurrentReportFrame = nullptr;
    // The charts are closed and the viewer is taken off this window's panels before it is deleted.
    Viewer->CloseAllCharts();
    Viewer->AttachTo(nullptr, nullptr, false);
    delete Viewer;
    delete Report;
    RestoreCurrentReportFrame();
    m_statFrames.Clear();
}

void TdlgLOHAnalysis::SetInitialSizes()
{
    const int w = width();
    // Rounded to whole pixels: at a width of 987 with 20 and 50 percent the list gets 197, the
    // viewer 494 and the report the remaining 296.
    const int list = int(w * m_listWidth / 100 + 0.5f);
    const int viewer = int(w * m_viewerWidth / 100 + 0.5f);
    Splitter1->setSizes({list, viewer, std::max(1, w - list - viewer)});
    const int h = std::max(1, Splitter4->height());
    // m_statArea is the lower part's share in percent: at a height of 600 and 40 percent the
    // viewer gets 360 and the ratio charts 240.
    const int top = (100 - m_statArea) * h / 100;
    Splitter4->setSizes({top, std::max(1, h - top)});
}

void TdlgLOHAnalysis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Show events come again, for instance after the window was hidden; the analysis must start
    // only at the first.
    if (m_shown)
        return;
    m_shown = true;
    // The splitters are set before the first computation because the ratio charts are arranged by
    // the size of their viewport.
    SetInitialSizes();
    FormShow();
}

// The result of the load is not looked at: if the file cannot be read, the sets are built from the
// lines already held. Recompute must come before RefreshViews, which draws the sets it builds.
void TdlgLOHAnalysis::FormShow()
{
    LoadGroupFile(m_group->Option.GroupFileName);
    Recompute(nullptr);
    RefreshViews();
    Viewer->SelectChannel(0, true);
}

void TdlgLOHAnalysis::StoreLayout()
{
    // Both the close event and the destructor call this; the first call wins, so sizes are not
    // measured again while the window is being taken down.
    if (m_layoutStored)
        return;
    m_layoutStored = true;
    St_LOHConfig &l = LOHConfig();
    l.LOHStatChartCol = m_columns;
    l.LOHStatChartRow = m_rows;
    const int viewerHeight = Splitter4->height();
    // A whole percentage, cut off: 240 of 600 pixels give 40. The widths below keep their
    // fraction.
    if (viewerHeight > 0)
        l.LOHStatBoxHeight = ScrollBox1->height() * 100 / viewerHeight;
    if (width() > 0) {
        l.SampleListWidthPercent = float(treeSamples->width()) * 100 / float(width());
        l.TraceChartWidthPercent = float(Splitter4->width()) * 100 / float(width());
    }
}

void TdlgLOHAnalysis::closeEvent(QCloseEvent *event)
{
    StoreLayout();
    QDialog::closeEvent(event);
}

void TdlgLOHAnalysis::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    ArrangeStatFrames();
}

bool TdlgLOHAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    // Moving the charts can itself resize the viewport, and m_arranging keeps that from starting
    // another round. The tree's filter is installed before ScrollBox1 is made, hence the test of
    // the pointer.
    if (ScrollBox1 && watched == ScrollBox1->viewport() && event->type() == QEvent::Resize && !m_arranging)
        ArrangeStatFrames();
    // On release the tree has already moved its current item. Arrow keys show samples only;
    // passing over a group node does not change the unit.
    if (watched == treeSamples && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        const QTreeWidgetItem *item = treeSamples->currentItem();
        if ((key == Qt::Key_Left || key == Qt::Key_Up || key == Qt::Key_Right || key == Qt::Key_Down) && item &&
            item->parent() && item->parent()->parent())
            treeSamplesClick();
    }
    return QDialog::eventFilter(watched, event);
}

// Replaces m_lines, from which BuildCompareSets forms the sets. A negative result means failure,
// with the reason in error if one was asked for.
int TdlgLOHAnalysis::LoadGroupFile(const std::string &path, std::string *error)
{
    return ReadLOHGroupFile(path, m_lines, error);
}

void TdlgLOHAnalysis::BuildCompareSets()
{
    std::vector<ClSample *> samples = m_project ? m_project->Samples.GetVector() : std::vector<ClSample *>();
    BuildLOHCompareSets(*m_group, samples, m_lines, m_project ? m_project->CurrentPanel : nullptr);
}

std::vector<ClLocus *> TdlgLOHAnalysis::PanelMarkers() const
{
    return m_project && m_project->CurrentPanel ? m_project->CurrentPanel->Loci.GetVector() : std::vector<ClLocus *>();
}

// With a set, only that set is evaluated again and all units stay in place; with null, all sets
// are rebuilt from the group lines. Either way every ratio chart is refilled, while the report,
// viewer and tree are left to the caller.
void TdlgLOHAnalysis::Recompute(ClLOHCompareSet *set)
{
    ClRunCursorSetup wait;
    ClSample *remembered = nullptr;
    if (set) {
        set->Recompute();
        set->ComputePeakNormalization();
    } else {
        // The sample is remembered rather than the unit, because the rebuild may replace the
        // units; the sample then leads to its new unit.
        remembered = m_currentUnit ? m_currentUnit->GetSample() : nullptr;
        // Cleared so that nothing refers to the old sets and ShowUnit below cannot mistake a new
        // unit for the one already shown.
        m_currentSet = nullptr;
        m_currentUnit = nullptr;
        BuildCompareSets();
        m_group->ApplyQuantification();
        m_group->CompareAll();
        m_group->ComputePeakNormalization();
    }
    // Keeps viewport resizes from arranging the charts while they are being added, refilled and
    // deleted.
    m_arranging = true;
    const std::vector<bool> dyes(AllDyeFlags, true);
    int used = 0;
    for (int s = 0; s < m_group->GetSetCount(); ++s) {
        ClLOHCompareSet *each = m_group->GetSet(s);
        for (int u = 0; u < each->GetUnitCount(); ++u) {
            ClLOHCompareUnit *unit = each->GetLOHUnit(u);
            // The reference is what the others are compared with and gets no chart of its own.
            if (unit->GetSample() == each->GetReferenceSample())
                continue;
            // Existing charts are used again before new ones are made. With 8 charts and 5
            // compared units, the first five are refilled and the loop below deletes the last
            // three.
            if (used >= m_statFrames.GetCount())
                CreateStatFrame(unit, s + 1, dyes);
            else
                FillStatFrame(m_statFrames.GetItem(used), unit, s + 1, dyes);
            ++used;
        }
    }
    while (m_statFrames.GetCount() > used)
        m_statFrames.DeleteAt(m_statFrames.GetCount() - 1);
    bool chosen = false;
    if (set) {
        // If the set is already current this changes nothing and the shown unit stays; otherwise
        // the views move to the set's first compared unit.
        SelectCompareSet(set);
        chosen = true;
    } else if (remembered) {
        ClLOHCompareUnit *unit = m_group->FindUnit(remembered);
        ClLOHCompareSet *of = unit ? m_group->FindSetOfUnit(unit) : nullptr;
        if (unit && of) {
            ShowUnit(of, unit);
            chosen = true;
        }
    }
    // Reached at the first run, or when the remembered sample is no longer in any set.
    if (!chosen && m_group->GetSetCount() > 0)
        SelectCompareSet(m_group->GetSet(0));
    m_arranging = false;
}

void TdlgLOHAnalysis::CreateStatFrame(ClLOHCompareUnit *unit, int setNumber, const std::vector<bool> &dyes)
{
    auto *frame = new TLOHStatFrame(m_statContent);
    frame->OnDoubleClick = [this](TLOHStatFrame *f) { StatChartDblClick(f); };
    frame->OnLocusClick = [this](ClLOHCompareUnit *u, St_LOHLocusData *record) { OnStatLocusClick(u, record); };
    FillStatFrame(frame, unit, setNumber, dyes);
    // Qt does not show a child by itself when it is added to a parent that is already visible.
    frame->show();
    m_statFrames.Add(frame);
}

void TdlgLOHAnalysis::FillStatFrame(TLOHStatFrame *frame, ClLOHCompareUnit *unit, int setNumber,
                                    const std::vector<bool> &dyes)
{
    frame->ShowUnit(unit, dyes, PanelMarkers());
    // The title is emptied first, so a reused chart does not keep the old one when the unit has no
    // sample.
    frame->SetTitle(QString(), false);
    if (unit && unit->GetSample()) {
        frame->SelectPoint(-1);
        frame->SetTitle(QString::fromStdString(LOHStatTitle(setNumber, *unit->GetSample())), false);
    }
}

// Shows the set's first unit that is neither a control nor the reference; choosing the current set
// again changes nothing.
void TdlgLOHAnalysis::SelectCompareSet(ClLOHCompareSet *set)
{
    if (!set || set == m_currentSet)
        return;
    for (int u = 0; u < set->GetUnitCount(); ++u) {
        ClLOHCompareUnit *unit = set->GetLOHUnit(u);
        if (!unit->IsControl && unit->GetSample() != set->GetReferenceSample()) {
            ShowUnit(set, unit);
            return;
        }
    }
    // A set without a compared unit: the current set stays that of the unit shown.
    if (!m_currentUnit)
        m_currentSet = set;
}

void TdlgLOHAnalysis::UnhighlightUnit(ClLOHCompareUnit *unit)
{
    const int k = IndexOfStatFrame(unit);
    if (k >= 0) {
        TLOHStatFrame *frame = m_statFrames.GetItem(k);
        frame->SelectPoint(-1);
        // The text is handed back unchanged; only the highlight flag is turned off.
        frame->SetTitle(frame->Title(), false);
    }
    if (QTreeWidgetItem *node = FindUnitNode(unit))
        node->setSelected(false);
}

void TdlgLOHAnalysis::ShowUnit(ClLOHCompareSet *set, ClLOHCompareUnit *unit)
{
    // Ends the circle of callbacks: the viewer's report of a newly opened sample comes back here
    // and stops, because set and unit already match.
    if (!set || !unit || (set == m_currentSet && unit == m_currentUnit))
        return;
    UnhighlightUnit(m_currentUnit);
    // Set before the charts are opened, so that callbacks raised on the way already see the new
    // unit.
    m_currentSet = set;
    m_currentUnit = unit;
    Viewer->ShowCharts({unit->GetSample()});
    const int k = IndexOfStatFrame(unit);
    if (k >= 0) {
        TLOHStatFrame *frame = m_statFrames.GetItem(k);
        frame->SetTitle(frame->Title(), true);
        // The marker chosen in the report stays selected when the unit changes.
        frame->SelectLocus(Report->GetReport().GetMarkerFilter());
    }
    // A node that is already selected, as after a click in the tree, is left alone. Otherwise its
    // group is opened first so that the sample can be seen.
    if (QTreeWidgetItem *node = FindUnitNode(unit); node && !node->isSelected()) {
        if (node->parent())
            node->parent()->setExpanded(true);
        treeSamples->setCurrentItem(node);
        node->setSelected(true);
    }
    // The earlier value is put back instead of false, because Recompute calls this with the flag
    // set and still needs it afterwards.
    const bool arranging = m_arranging;
    m_arranging = true;
    ScrollToCurrentStatFrame();
    m_arranging = arranging;
}

int TdlgLOHAnalysis::IndexOfStatFrame(const ClLOHCompareUnit *unit) const
{
    if (!unit)
        return -1;
    for (int k = 0; k < m_statFrames.GetCount(); ++k)
        if (m_statFrames.GetItem(k)->GetUnit() == unit)
            return k;
    return -1;
}

void TdlgLOHAnalysis::ArrangeStatFrames()
{
    const int n = m_statFrames.GetCount();
    const bool arranging = m_arranging;
    m_arranging = true;
    // Positions are worked out from the top of the content, so the scroll bar goes back to 0
    // first; the current chart is scrolled into view again at the end.
    if (n > 0)
        ScrollBox1->verticalScrollBar()->setValue(0);
    const QSize client = ScrollBox1->viewport()->size();
    const std::vector<St_LOHStatCell> cells = ArrangeLOHStatFrames(n, m_columns, m_rows, client.width(), client.height());
    if (!cells.empty()) {
        int bottom = 0;
        for (int i = 0; i < n; ++i) {
            const St_LOHStatCell &c = cells[size_t(i)];
            m_statFrames.GetItem(i)->setGeometry(c.Left, c.Top, c.Width, c.Height);
            bottom = std::max(bottom, c.Top + c.Height);
        }
        // The content is as wide as the viewport and reaches down to the lowest chart, which sets
        // the scroll range.
        m_statContent->resize(client.width(), bottom);
        if (m_currentUnit)
            ScrollToCurrentStatFrame();
    }
    m_arranging = arranging;
}

void TdlgLOHAnalysis::ScrollToCurrentStatFrame()
{
    const int k = IndexOfStatFrame(m_currentUnit);
    if (k < 0)
        return;
    const TLOHStatFrame *frame = m_statFrames.GetItem(k);
    QScrollBar *bar = ScrollBox1->verticalScrollBar();
    // From content to viewport coordinates: a chart at 500 with the bar at 300 stands at 200.
    const int top = frame->y() - bar->value();
    const int position = LOHStatScrollPosition(k, top, frame->height(), m_columns, m_rows,
                                               ScrollBox1->viewport()->height());
    // A negative position means that no scrolling is needed.
    if (position >= 0)
        bar->setValue(position);
}

// To be called after Recompute. The tree keeps plain pointers to sets and units, so after a full
// rebuild it has to be built anew before it is used.
void TdlgLOHAnalysis::RefreshViews()
{
    ArrangeStatFrames();
    Report->RefreshReport();
    Viewer->RefreshAll();
    BuildSampleTree();
}

// Sets and units are found alike, by the address stored in their node; null finds nothing.
QTreeWidgetItem *TdlgLOHAnalysis::FindUnitNode(const void *data) const
{
    if (!data)
        return nullptr;
    for (int i = 0; i < treeSamples->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *item = FindTreeNode(treeSamples->topLevelItem(i), data))
            return item;
    return nullptr;
}

// The depth of a node tells what it is: the root carries no data, its children carry sets and
// their children units. The click handlers cast the stored pointers by that depth.
void TdlgLOHAnalysis::BuildSampleTree()
{
    treeSamples->clear();
    auto *root = new QTreeWidgetItem(treeSamples, {"Samples"});
    root->setIcon(0, NodeIcon(0));
    for (int s = 0; s < m_group->GetSetCount(); ++s) {
        ClLOHCompareSet *set = m_group->GetSet(s);
        auto *node = new QTreeWidgetItem(root, {QString::fromStdString(LOHGroupNodeText(s + 1))});
        node->setIcon(0, NodeIcon(0));
        SetTreeNodeData(node, set);
        for (int u = 0; u < set->GetUnitCount(); ++u) {
            ClLOHCompareUnit *unit = set->GetLOHUnit(u);
            auto *leaf = new QTreeWidgetItem(node, {QString::fromStdString(LOHUnitNodeText(*set, *unit))});
            QIcon icon;
            // Both states go into one icon, so Qt changes the picture with the selection and no
            // code has to follow it.
            icon.addPixmap(NodeIcon(LOHUnitNodeImage(*set, *unit, false)).pixmap(16), QIcon::Normal, QIcon::Off);
            icon.addPixmap(NodeIcon(LOHUnitNodeImage(*set, *unit, true)).pixmap(16), QIcon::Selected, QIcon::Off);
            leaf->setIcon(0, icon);
            SetTreeNodeData(leaf, unit);
        }
    }
    root->setExpanded(true);
    if (QTreeWidgetItem *set = FindUnitNode(m_currentSet))
        set->setExpanded(true);
    if (QTreeWidgetItem *unit = FindUnitNode(m_currentUnit)) {
        treeSamples->setCurrentItem(unit);
        unit->setSelected(true);
    }
}

void TdlgLOHAnalysis::tbLoadGroupClick()
{
    const std::string path = ChooseGroupFile ? ChooseGroupFile() : std::string();
    if (path.empty())
        return;
    // A file that cannot be read leaves the lines, and the sets, as they were.
    std::string reason;
    if (LoadGroupFile(path, &reason) < 0) {
        ShowError(GroupFileReadErrorText(path, reason));
        return;
    }
    ClRunCursorSetup wait;
    // The charts are closed before Recompute rebuilds the sets; showing the chosen unit opens them
    // again.
    Viewer->CloseAllCharts();
    // Recorded only after the file was read, so a failed load keeps the earlier name in the
    // options.
    m_group->Option.GroupFileName = path;
    Recompute(nullptr);
    RefreshViews();
}

void TdlgLOHAnalysis::tbSettingsClick()
{
    if (!LOHDialogs().Settings(m_group->Option, this))
        return;
    Viewer->CloseAllCharts();
    LoadGroupFile(m_group->Option.GroupFileName);
    Recompute(nullptr);
    RefreshViews();
    if (m_currentSet && m_currentUnit) {
        // The viewer was emptied: show the current unit again.
        ClLOHCompareSet *set = m_currentSet;
        ClLOHCompareUnit *unit = m_currentUnit;
        // Without this, ShowUnit would take the unit as already shown and return at once.
        m_currentUnit = nullptr;
        ShowUnit(set, unit);
    }
}

void TdlgLOHAnalysis::tbDisplayClick()
{
    // The dialog edits copies, so a cancel leaves the current grid untouched.
    int rows = m_rows, columns = m_columns;
    if (!LOHDialogs().Display(rows, columns, this))
        return;
    if (rows != m_rows || columns != m_columns) {
        m_rows = rows;
        m_columns = columns;
        ArrangeStatFrames();
    }
    if (ClChartController *controller = Viewer->GetController())
        controller->RefreshAll();
}

void TdlgLOHAnalysis::tbPrintClick()
{
    if (Viewer && LOHPrintEntry())
        LOHPrintEntry()(*m_project, *m_group, m_currentUnit, Viewer->GetController(), this);
}

void TdlgLOHAnalysis::treeSamplesClick()
{
    QTreeWidgetItem *item = treeSamples->currentItem();
    if (!item || !TreeNodeData(item) || !item->parent())
        return;
    // A child of the root is a group node and selects its set; anything deeper is a sample, shown
    // with the set of its parent node. The root was turned away above.
    if (!item->parent()->parent()) {
        auto *set = static_cast<ClLOHCompareSet *>(TreeNodeData(item));
        if (set != m_currentSet)
            SelectCompareSet(set);
        return;
    }
    ShowUnit(static_cast<ClLOHCompareSet *>(TreeNodeData(item->parent())),
             static_cast<ClLOHCompareUnit *>(TreeNodeData(item)));
}

void TdlgLOHAnalysis::miSetAsRefClick()
{
    QTreeWidgetItem *item = treeSamples->currentItem();
    if (!item || !item->parent() || !item->parent()->parent())
        return;
    auto *set = static_cast<ClLOHCompareSet *>(TreeNodeData(item->parent()));
    auto *unit = static_cast<ClLOHCompareUnit *>(TreeNodeData(item));
    set->SetReference(unit->GetSample());
    // Only this set changes, so its units and their nodes stay valid. All charts are refilled,
    // though: the new reference loses its chart and the former one gets one.
    Recompute(set);
    RefreshViews();
}

void TdlgLOHAnalysis::OnChartsChanged(ClSample *sample, int code)
{
    if (code != 1 || !sample)
        return;
    // After the viewer's open has returned: showing the unit replaces the viewer's charts.
    QMetaObject::invokeMethod(
        this,
        [this, sample] {
            // The sample is looked up only when the queued call runs, against the sets of that
            // moment; one that belongs to no set is ignored. Qt drops the call if the window is
            // gone by then.
            if (ClLOHCompareUnit *unit = m_group->FindUnit(sample))
                ShowUnit(m_group->FindSetOfUnit(unit), unit);
        },
        Qt::QueuedConnection);
}

void TdlgLOHAnalysis::OnPeaksChanged(ClSample *sample)
{
    ClLOHCompareUnit *unit = sample ? m_group->FindUnit(sample) : nullptr;
    ClLOHCompareSet *set = unit ? m_group->FindSetOfUnit(unit) : nullptr;
    if (!set)
        return;
    // Edited peaks affect only the set holding the sample. If that is not the current set,
    // Recompute also moves the views to its first compared unit.
    Recompute(set);
    Report->RefreshReport();
    if (ClChartController *controller = Viewer->GetController())
        controller->RefreshAll();
}

void TdlgLOHAnalysis::OnStatLocusClick(ClLOHCompareUnit *unit, St_LOHLocusData *record)
{
    if (!unit || !record)
        return;
    if (unit != m_currentUnit)
        ShowUnit(m_group->FindSetOfUnit(unit), unit);
    // Taken out while the filter is set, so that the change does not come back through
    // OnReportViewChanged and redraw all ratio charts.
    auto handler = std::move(Report->OnViewChanged);
    // A moved-from std::function is in an unspecified state, so it is emptied explicitly.
    Report->OnViewChanged = nullptr;
    Report->SetMarkerFilter(record->Locus);
    Report->OnViewChanged = std::move(handler);
}

void TdlgLOHAnalysis::StatChartDblClick(TLOHStatFrame *frame)
{
    ClLOHCompareUnit *unit = frame ? frame->GetUnit() : nullptr;
    QTreeWidgetItem *node = FindUnitNode(unit);
    if (!node)
        return;
    // Makes the chart's sample current in the tree and then follows the same path as a click
    // there.
    treeSamples->setCurrentItem(node);
    treeSamplesClick();
}

void TdlgLOHAnalysis::OnReportViewChanged()
{
    // Without a controller the flags stay zero and the ratio charts hide every dye.
    char flags[AllDyeFlags] = {};
    if (ClChartController *controller = Viewer->GetController())
        controller->GetChannelVisibility(flags, AllDyeFlags);
    std::vector<bool> dyes(AllDyeFlags, false);
    for (int d = 0; d < AllDyeFlags; ++d)
        dyes[size_t(d)] = flags[d] != 0;
    for (TLOHStatFrame *frame : m_statFrames.GetVector())
        frame->ShowDyes(dyes);
}
