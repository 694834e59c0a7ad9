/*
 * Runs the MSI window: a tree of groups and units steers a chart viewer, and a report follows the
 * viewer's dyes and marker. Rows read from a group file become groups in the shared set, which is
 * then compared and drawn by Refresh. Tree nodes, m_group and m_unit hold plain pointers into that
 * set, so they must be dropped or rebuilt whenever the groups are applied again. Chart events come
 * back through OnChartsChanged, which updates node icons or, after a peak edit, recomputes the
 * group concerned.
 */
#include "modules/instability/msi_qt/DlgMSIAnalysis.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "modules/instability/msi/MSIForms.h"
#include "modules/instability/msi_qt/MSIChartFrame.h"
#include "modules/instability/msi_qt/MSIDialogs.h"
#include "modules/instability/msi_qt/MSIModule.h"
#include "modules/instability/msi_qt/MSIReportFrame.h"
#include "modules/instability/msi_qt/MSIViewerFrame.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ScreenFit.h"
#include "platform/widgets_qt/TreeNodes.h"
#include "reports/allele/ReportDrawing.h"
#include "views/core/ChartController.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QAction>
#include <QComboBox>
#include <QToolButton>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A node stores its group or unit as a bare integer address, so the kind must be checked before
// that address is cast back.
enum : int { NodeDataRole = Qt::UserRole, NodeKindRole = Qt::UserRole + 1, NodeImageRole = Qt::UserRole + 2 };
enum : int { kindRoot = 0, kindGroup = 1, kindReference = 2, kindSample = 3 };

// Images 0 to 5: folder, reference, open reference, sample, open sample, disabled sample.
const QIcon &NodeIcon(int image)
{
    static const QColor colours[6] = {QColor(230, 190, 90), QColor(70, 110, 220), QColor(20, 40, 160),
                                      QColor(60, 170, 80), QColor(10, 100, 30), QColor(170, 170, 170)};
    // Each icon is painted on first use and then kept, so the returned reference stays valid for
    // later calls.
    static QIcon icons[6];
    // An index outside 0 to 5 falls back to the folder, which keeps both array accesses in range.
    if (image < 0 || image > 5)
        image = 0;
    if (icons[image].isNull()) {
        QPixmap pixmap(16, 16);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setBrush(colours[image]);
        painter.setPen(Qt::black);
        if (image == 0)
            painter.drawRect(1, 4, 13, 10);
        else
            painter.drawEllipse(2, 2, 11, 11);
        // The open states, 2 and 4, differ from 1 and 3 by a darker colour and a white square in
        // the middle.
        if (image == 2 || image == 4)
            painter.fillRect(6, 6, 4, 4, Qt::white);
        icons[image] = QIcon(pixmap);
    }
    return icons[image];
}

std::string ChooseMSIGroupFile(QWidget *owner)
{
    QFileDialog dialog(owner, "Open MSI Group File", QString(), "TXT File (*.txt)");
    dialog.setDefaultSuffix("txt");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Cancelling gives an empty string, which tbLoadGroupClick takes as "change nothing".
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front().toStdString()
               : std::string();
}

bool IsArrowKey(int key) { return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down; }

} // namespace

TDlgMSIAnalysis::TDlgMSIAnalysis(QWidget *owner, ClMSISet &set, ClProject &project)
    : QDialog(owner), ChooseGroupFile(ChooseMSIGroupFile), m_set(set), m_project(project)
{
    setWindowTitle("MSI Analysis");
    setObjectName("DlgMSIAnalysis");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    pnlToolBar = new QWidget(this);
    pnlToolBar->setObjectName("pnlToolBar");
    auto *toolRow = new QHBoxLayout(pnlToolBar);
    toolRow->setContentsMargins(0, 0, 0, 0);
    ToolBar1 = new QToolBar(pnlToolBar);
    const auto button = [this](const char *name, const char *hint) {
        QAction *action = ToolBar1->addAction(hint);
        action->setObjectName(name);
        action->setToolTip(hint);
        return action;
    };
    tbLoadGroup = button("tbLoadGroup", "Load Group Info");
    tbSettings = button("tbSettings", "Analysis Settings");
    tbDisplay = button("tbDisplay", "Layout Settings");
    tbPrint = button("tbPrint", "Print");
    ToolBar1->addSeparator();
    toolRow->addWidget(ToolBar1);
    layout->addWidget(pnlToolBar);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    treeSamples = new QTreeWidget(splitter);
    treeSamples->setObjectName("treeSamples");
    treeSamples->setHeaderHidden(true);
    treeSamples->setRootIsDecorated(false);
    treeSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeSamples->setContextMenuPolicy(Qt::CustomContextMenu);
    // The filter sits on the application rather than on the tree, because Alt with an arrow must
    // be caught whichever child has the focus. The destructor takes it off again.
    qApp->installEventFilter(this);
    pnlMSIView = new QWidget(splitter);
    pnlMSIView->setObjectName("pnlMSIView");
    auto *viewLayout = new QVBoxLayout(pnlMSIView);
    viewLayout->setContentsMargins(0, 0, 0, 0);
    pnlReport = new QWidget(splitter);
    pnlReport->setObjectName("pnlReport");
    auto *reportLayout = new QVBoxLayout(pnlReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 3);
    splitter->setStretchFactor(2, 2);
    splitter->setSizes({200, 900, 500});
    layout->addWidget(splitter, 1);

    PopupMenu1 = new QMenu(this);
    miSetAsRef = PopupMenu1->addAction("Set as Reference");

    Viewer = new TMSIViewerFrame(this, &set, &project.Samples);
    // Chart openings and closings arrive with the viewer's own change code, while peak edits come
    // through a separate callback and are passed on as change 2, so a single handler serves both.
    Viewer->Initialize([this](TChartContainFrame *, ClSample *sample, int change) { OnChartsChanged(sample, change); });
    Viewer->OnPeaksEdited = [this](ClSample *sample) { OnChartsChanged(sample, 2); };
    // The previous report frame has to be saved before CurrentReportFrame is overwritten below;
    // the destructor restores it once this window's report is gone.
    SaveCurrentReportFrame();
    Report = new TMSIReportFrame(pnlReport, &set);
    Report->AttachProject(&project);
    CurrentReportFrame = Report;
    Viewer->SetReportFrame(Report);
    Viewer->AttachTo(pnlMSIView, pnlToolBar, false);
    Viewer->ShowReport(false);
    reportLayout->addWidget(Report);
    Report->show();
    // The report's columns follow the viewer's dyes and marker.
    Report->DyeSource = Viewer->GetController();
    Report->MarkerSource = [this] { return Viewer->GetSelectedLocus(); };
    // With another kind of tool bar the cast gives null and these links are skipped. The colour
    // button and its menu are connected separately, since a click on the button and a choice in
    // the menu are different signals.
    if (auto *tools = dynamic_cast<TAlleleToolBarFrame *>(Viewer->ToolBarFrame())) {
        connect(tools->MarkerCombo(), &QComboBox::currentIndexChanged, this, [this](int) { Report->RefreshReport(); });
        connect(tools->ShowColorButton(), &QToolButton::clicked, this, [this] { Report->RefreshReport(); });
        if (QMenu *dyes = tools->ShowColorButton()->menu())
            connect(dyes, &QMenu::triggered, this, [this](QAction *) { Report->RefreshReport(); });
    }

    connect(treeSamples, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *node) {
        treeSamplesDblClick(node);
    });
    connect(treeSamples, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QTreeWidgetItem *node = treeSamples->itemAt(at);
        if (node)
            treeSamples->setCurrentItem(node);
        PopupMenu1Popup(node);
        // exec blocks until the menu closes and returns the chosen action, so the reference is
        // changed after the menu has gone. Over empty space node is null and PopupMenu1Popup has
        // disabled the entry.
        if (PopupMenu1->exec(treeSamples->viewport()->mapToGlobal(at)) == miSetAsRef)
            miSetAsRefClick(node);
    });
    connect(tbLoadGroup, &QAction::triggered, this, [this] { tbLoadGroupClick(); });
    connect(tbSettings, &QAction::triggered, this, [this] { tbSettingsClick(); });
    connect(tbDisplay, &QAction::triggered, this, [this] { tbDisplayClick(); });
    connect(tbPrint, &QAction::triggered, this, [this] { tbPrintClick(); });
    FitToAvailableArea(*this);
}

TDlgMSIAnalysis::~TDlgMSIAnalysis()
{
    qApp->removeEventFilter(this);
    // Teardown is done by hand while the tree and the members used by the callbacks still exist.
    // Charts close first, then the viewer goes before the report it was given. Deleting a child
    // here also removes it from its Qt parent, so it is not deleted twice.
    Viewer->CloseAllCharts();
    delete Viewer;
    // Cleared only if it still points at this window's report; a frame set by someone else in the
    // meantime is left alone.
    if (CurrentReportFrame == Report)
        CurrentReportFrame = nullptr;
    delete Report;
    RestoreCurrentReportFrame();
}

void TDlgMSIAnalysis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Loading happens on the first show only; hiding and showing the window again keeps the groups
    // and the current unit.
    if (m_shown)
        return;
    m_shown = true;
    // The result is ignored on purpose of start-up: if the file cannot be opened the rows stay
    // empty and Refresh still goes on with them.
    ReadGroupFile(m_set.Options.GroupFileName);
    Refresh();
}

int TDlgMSIAnalysis::ReadGroupFile(const std::string &path, std::string *error)
{
    return ReadSampleGroupFile(path, m_rows, error);
}

int TDlgMSIAnalysis::ApplyGroupRows()
{
    // The return value counts missing samples and leads to a warning, not a stop: the groups are
    // used as applied and this method returns 1 either way.
    const int missing = ApplyMSIGroupRows(m_set, m_rows, m_project.Samples.GetVector(), m_project.CurrentPanel, true);
    if (missing > 0)
        ShowMessage(MissingGroupSamplesText(missing), MissingGroupSamplesCaption, En_MsgIcon::Warning);
    return 1;
}

void TDlgMSIAnalysis::Refresh()
{
    // Holds back report drawing until the end of the scope, so the steps below do not paint
    // half-built state.
    ClReportDrawingPause pause;
    // Group and unit pointers are dropped, here and in the viewer, before ApplyGroupRows changes
    // the groups they point into. m_sample is kept on purpose: it belongs to the project, not to
    // the set, and is the key for finding the matching new unit below.
    m_group = nullptr;
    m_unit = nullptr;
    Viewer->DetachUnits();
    ApplyGroupRows();
    BuildTree();
    m_set.CompareAll();
    m_set.ComputeDyeRatios();
    RefreshViews();
    // Goes back to the sample shown before, now through its new unit; if no unit holds it, the
    // first group is shown instead.
    if (ClTraceCompareUnit *unit = m_set.FindUnit(m_sample))
        ShowUnit(m_set.FindGroupOfUnit(unit), static_cast<ClMSIUnit *>(unit));
    else if (m_set.GetGroupCount() > 0)
        ShowGroup(m_set.GetGroup(0));
}

void TDlgMSIAnalysis::RefreshViews()
{
    Report->RefreshReport();
    Viewer->RefreshAll();
}

void TDlgMSIAnalysis::SetNodeImage(QTreeWidgetItem *node, int image)
{
    if (!node)
        return;
    node->setData(0, NodeImageRole, image);
    node->setIcon(0, NodeIcon(image));
}

void TDlgMSIAnalysis::BuildTree()
{
    // Clearing deletes every item, so node pointers taken before this call, including the old
    // m_root, must not be used afterwards.
    treeSamples->clear();
    m_root = new QTreeWidgetItem(treeSamples, QStringList("Samples"));
    m_root->setData(0, NodeKindRole, kindRoot);
    SetNodeImage(m_root, 0);
    const auto unitNode = [this](QTreeWidgetItem *parent, ClMSIUnit *unit, bool reference) {
        ClSample *sample = unit->GetSample();
        const std::string name = sample ? sample->GetDisplayName(true) : std::string();
        auto *node = new QTreeWidgetItem(parent, QStringList(QString::fromStdString(
                                                     reference && sample ? MSIReferenceNodeText(*sample) : name)));
        node->setData(0, NodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(unit)));
        node->setData(0, NodeKindRole, reference ? kindReference : kindSample);
        SetNodeImage(node, MSIUnitImage(sample, reference, false));
        return node;
    };
    for (int g = 0; g < m_set.GetGroupCount(); ++g) {
        ClMSIGroup *group = m_set.GetGroup(g);
        auto *node = new QTreeWidgetItem(m_root, QStringList(QString::fromStdString(MSIGroupNodeText(g + 1))));
        node->setData(0, NodeDataRole, QVariant::fromValue(reinterpret_cast<quintptr>(group)));
        node->setData(0, NodeKindRole, kindGroup);
        SetNodeImage(node, 0);
        // The reference is added first and skipped in the loop, so it heads its group whatever its
        // position: units A, B, C with B as reference are listed as B, A, C. A group without a
        // reference lists all its units as samples.
        ClTraceCompareUnit *reference = group->Reference.ReferenceUnit;
        if (reference)
            unitNode(node, static_cast<ClMSIUnit *>(reference), true);
        for (int u = 0; u < group->GetUnitCount(); ++u)
            if (group->GetUnit(u) != reference)
                unitNode(node, group->GetMSIUnit(u), false);
    }
    m_root->setExpanded(true);
    // A rebuilt tree starts collapsed with closed icons, so the expansion and the open mark of the
    // current group and unit are put back. After Refresh both are still null here and ShowUnit
    // does the expanding later.
    if (QTreeWidgetItem *current = FindGroupNode(m_group)) {
        current->setExpanded(true);
        for (int i = 0; i < current->childCount(); ++i)
            current->child(i)->setExpanded(true);
    }
    if (QTreeWidgetItem *node = FindUnitNode(m_unit)) {
        const int image = node->data(0, NodeImageRole).toInt();
        // Adding one turns a closed icon into its open form, 1 to 2 or 3 to 4; the disabled image
        // 5 is left as it is.
        if (image == 1 || image == 3)
            SetNodeImage(node, image + 1);
    }
}

QTreeWidgetItem *TDlgMSIAnalysis::FindUnitNode(const ClMSIUnit *unit) const
{
    return unit ? FindTreeNode(m_root, unit) : nullptr;
}

QTreeWidgetItem *TDlgMSIAnalysis::FindGroupNode(const ClMSIGroup *group) const
{
    return group ? FindTreeNode(m_root, group) : nullptr;
}

ClMSIUnit *TDlgMSIAnalysis::UnitOfNode(const QTreeWidgetItem *node) const
{
    if (!node)
        return nullptr;
    const int kind = node->data(0, NodeKindRole).toInt();
    // Root and group nodes are turned away here, since a group's address read as a unit would be a
    // wrong cast.
    if (kind != kindReference && kind != kindSample)
        return nullptr;
    return reinterpret_cast<ClMSIUnit *>(node->data(0, NodeDataRole).value<quintptr>());
}

ClMSIGroup *TDlgMSIAnalysis::GroupOfNode(const QTreeWidgetItem *node) const
{
    if (!node || node->data(0, NodeKindRole).toInt() != kindGroup)
        return nullptr;
    return reinterpret_cast<ClMSIGroup *>(node->data(0, NodeDataRole).value<quintptr>());
}

int TDlgMSIAnalysis::ShowGroup(ClMSIGroup *group)
{
    // A comparison needs a reference and at least one other unit, so smaller groups are not shown
    // and 0 is returned.
    if (!group || group->GetUnitCount() < 2)
        return 0;
    ClMSIUnit *unit = m_unit;
    // With no unit shown yet, the first one that is not the reference is taken: for units R, A, B
    // with R as reference, that is A. If none is found, ShowUnit returns 0.
    if (!unit) {
        for (int u = 0; u < group->GetUnitCount() && !unit; ++u)
            if (group->GetUnit(u) != group->Reference.ReferenceUnit)
                unit = group->GetMSIUnit(u);
    }
    // The current group is the one of the unit shown.
    ClMSIGroup *owner = m_set.FindGroupOfUnit(unit);
    return ShowUnit(owner ? owner : group, unit);
}

int TDlgMSIAnalysis::ShowUnit(ClMSIGroup *group, ClMSIUnit *unit)
{
    if (!unit)
        return 0;
    Viewer->ShowUnit(unit);
    m_group = group;
    m_unit = unit;
    if (QTreeWidgetItem *node = FindGroupNode(group)) {
        node->setExpanded(true);
        for (int i = 0; i < node->childCount(); ++i)
            node->child(i)->setExpanded(true);
    }
    // Remembered so that Refresh can return to this sample after the units have been replaced.
    m_sample = unit->GetSample();
    return 1;
}

void TDlgMSIAnalysis::OnChartsChanged(ClSample *sample, int change)
{
    if (change == 2) {
        // The unit the chart shows holds the edited peaks.
        ClMSIUnit *unit = Viewer->UnitOf(sample);
        ClMSIGroup *group = unit ? m_set.FindGroupOfUnit(unit) : nullptr;
        if (!group)
            return;
        ClReportDrawingPause pause;
        // Edited peaks affect the comparison of their whole group, so that group is recomputed
        // before the report and charts are redrawn; other groups keep their results.
        m_set.Recompute(group);
        Report->RefreshReport();
        Viewer->ShowSelected(false);
        // Every open chart is handed its own unit again and gets a new reference overlay, not just
        // the edited one, because the edited sample may be the reference the others are drawn
        // against.
        for (int i = 0; i < Viewer->GetChartCount(); ++i)
            if (TMSIChartFrame *chart = Viewer->MSIChart(i)) {
                chart->SetCompareUnit(chart->GetUnit());
                chart->DrawReferenceOverlay();
            }
        return;
    }
    ClMSIUnit *unit = Viewer->UnitOf(sample);
    QTreeWidgetItem *node = FindUnitNode(unit);
    // A node can only be found for a unit that is not null, so the branches below use unit without
    // another check.
    if (!node)
        return;
    const bool reference = node->data(0, NodeKindRole).toInt() == kindReference;
    if (change == 0) {
        // Closing a chart gives 5 for a disabled sample, otherwise 1 for the reference or 3 for a
        // compared sample.
        SetNodeImage(node, unit->GetSample() && unit->GetSample()->Status.Disabled ? 5 : reference ? 1 : 3);
    } else if (change == 1) {
        SetNodeImage(node, reference ? 2 : 4);
        ExpandGroupNode(node->parent());
        treeSamples->setCurrentItem(node);
        m_sample = unit->GetSample();
    }
}

void TDlgMSIAnalysis::ExpandGroupNode(QTreeWidgetItem *groupNode)
{
    if (!m_root)
        return;
    // Keeps a single group open: the given node is expanded and its siblings, with their children,
    // are collapsed. A null groupNode collapses them all.
    for (int i = 0; i < m_root->childCount(); ++i) {
        QTreeWidgetItem *node = m_root->child(i);
        if (node == groupNode)
            node->setExpanded(true);
        else {
            node->setExpanded(false);
            for (int k = 0; k < node->childCount(); ++k)
                node->child(k)->setExpanded(false);
        }
    }
}

void TDlgMSIAnalysis::treeSamplesDblClick(QTreeWidgetItem *node)
{
    if (ClMSIGroup *group = GroupOfNode(node)) {
        // A double click on the group already current does nothing, so its view is not loaded
        // again.
        if (group != m_group)
            ShowGroup(group);
    } else if (ClMSIUnit *unit = UnitOfNode(node)) {
        ShowUnit(GroupOfNode(node->parent()), unit);
    }
}

void TDlgMSIAnalysis::PopupMenu1Popup(QTreeWidgetItem *node) { miSetAsRef->setEnabled(UnitOfNode(node) != nullptr); }

void TDlgMSIAnalysis::miSetAsRefClick(QTreeWidgetItem *node)
{
    ClMSIUnit *unit = UnitOfNode(node);
    ClMSIGroup *group = node ? GroupOfNode(node->parent()) : nullptr;
    // The parent must be a group node, since the change applies to that group alone; both pointers
    // are fetched now because BuildTree deletes node.
    if (!unit || !group)
        return;
    ClReportDrawingPause pause;
    group->SetReference(unit->GetSample());
    // The new reference must be set before recomputing, and the tree is rebuilt because the
    // reference moves to the top of its group with a different text and icon.
    m_set.Recompute(group);
    BuildTree();
    RefreshViews();
    ShowGroup(group);
}

void TDlgMSIAnalysis::tbLoadGroupClick()
{
    const std::string path = ChooseGroupFile ? ChooseGroupFile(this) : std::string();
    if (path.empty())
        return;
    // A file that cannot be read leaves the rows, and the groups, as they were.
    std::string reason;
    if (ReadGroupFile(path, &reason) < 0) {
        ShowError(GroupFileReadErrorText(path, reason));
        return;
    }
    ClRunCursorSetup wait;
    // Charts are closed while their units still exist, before Refresh replaces the groups. The
    // path enters the options only after a successful read, so a failed load keeps the former
    // name.
    Viewer->CloseAllCharts();
    m_set.Options.GroupFileName = path;
    Refresh();
}

void TDlgMSIAnalysis::tbSettingsClick()
{
    if (!MSIDialogs().Settings(m_set.Options, this))
        return;
    Viewer->CloseAllCharts();
    // The dialog edits the set's options in place, so the rows are read again from the file they
    // now name. If it cannot be opened, the present rows are used again with the new settings.
    ReadGroupFile(m_set.Options.GroupFileName);
    Refresh();
}

void TDlgMSIAnalysis::tbDisplayClick()
{
    if (!MSIDialogs().Display(this))
        return;
    // Display values change the drawing, not the results, so the charts are repainted without
    // recomputing. The overlays are drawn again after the controller's refresh.
    if (ClChartController *controller = Viewer->GetController())
        controller->RefreshAll();
    for (int i = 0; i < Viewer->GetChartCount(); ++i)
        if (TMSIChartFrame *chart = Viewer->MSIChart(i))
            chart->DrawReferenceOverlay();
}

void TDlgMSIAnalysis::tbPrintClick()
{
    // Print is an optional hook, and an empty one makes the button do nothing. m_unit may be null
    // when no unit has been shown.
    if (Viewer && MSIDialogs().Print)
        MSIDialogs().Print(m_project, m_set, m_unit, Viewer->GetController(), this);
}

void TDlgMSIAnalysis::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    // Shift excludes the shortcut, while Ctrl does not. Left, Right, Up and Down map to 1, 2, 3
    // and 4, so Alt+Up calls MoveCurrentCell(3). Other keys go on to QDialog.
    if ((mods & Qt::AltModifier) && !(mods & Qt::ShiftModifier) && IsArrowKey(event->key())) {
        const int direction = event->key() == Qt::Key_Left    ? 1
                              : event->key() == Qt::Key_Right ? 2
                              : event->key() == Qt::Key_Up    ? 3
                                                              : 4;
        Report->MoveCurrentCell(direction);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TDlgMSIAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    // The window sees every key first: Alt with an arrow moves the report's cell wherever the focus is.
    auto *widget = qobject_cast<QWidget *>(watched);
    // Limited to child widgets of this window, since an application filter sees events for other
    // windows too. The window itself is left out because its keys reach keyPressEvent anyway.
    // Returning true keeps the focused child from also acting on the arrow.
    if (event->type() == QEvent::KeyPress && widget && widget != this && isAncestorOf(widget)) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ShiftModifier) && IsArrowKey(key->key())) {
            keyPressEvent(key);
            return true;
        }
    }
    if (watched == treeSamples && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Enter acts like a double click and is consumed, so it does not go on to the dialog's own
        // Enter handling. With no current item the call finds neither group nor unit and does
        // nothing.
        if (event->type() == QEvent::KeyPress && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
            treeSamplesDblClick(treeSamples->currentItem());
            return true;
        }
        // Waits for the key release because the tree moves its current item on the press, so the
        // unit arrived at is the one shown. Group and root nodes are passed over without opening,
        // and the event still goes on to the tree.
        if (event->type() == QEvent::KeyRelease && IsArrowKey(key->key()) && UnitOfNode(treeSamples->currentItem()))
            treeSamplesDblClick(treeSamples->currentItem());
    }
    return QDialog::eventFilter(watched, event);
}
