/*
 * Puts a window around ClPanelManagerLogic: menus, tool bars, the panel and samples trees and the
 * editor area. Most user actions go through Run, which calls the logic and then brings both trees
 * into line with the logic's state; tree items only carry pointers to its panels, markers and
 * samples. While the trees are being refreshed, m_refreshing stops their signals from coming back
 * as user input. Build also hands the logic the dialogs it opens. The free functions at the end
 * prepare the one global window and run it modally.
 */
#include "editors/panelmanager_qt/DlgPanelManager.h"

#include "app/dialogs_qt/SmallDialogs.h"
#include "app/project/SampleArray.h"
#include "editors/panelmanager/PanelEditorLink.h"
#include "editors/panelmanager_qt/DlgNewPanel.h"
#include "editors/panelmanager_qt/DlgSelectLadder.h"
#include "editors/panelmanager_qt/PanelEditFrameLink.h"
#include "editors/paneledit_qt/PanelEditFrame.h"
#include "app/shell/AppMsgManager.h"
#include "panels/library/PanelManager.h"
#include "panels/ui/DlgImportGeneMapperPanel.h"
#include "security/core/AccessRights.h"

#include <QAction>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// ShowPanelEditor, ChoosePanel and ImportPanelsWithRight all work on this one window and give up
// at once while it is null.
TPanelManagerDlg *PanelManagerDlg = nullptr;

namespace {

// Items keep their object as a void pointer under this role. The pointer carries no type, so
// readers must derive it from the item's depth; the root items hold nothing and read as null.
constexpr int DataRole = Qt::UserRole;

// The tree images: panel tree 0 root, 1 panel, 2 marker; samples tree 0/1
// root, 2 not sized, 9 pass, 11 check, 13 failed, 15 disabled, one higher
// while the sample is shown (drawn filled).
QIcon PanelTreeIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (index == 0) {
        painter.setBrush(QColor(230, 190, 80));
        painter.setPen(QColor(150, 110, 20));
        painter.drawRect(1, 4, 13, 10);
        painter.drawRect(1, 2, 6, 2);
    } else if (index == 1) {
        painter.setBrush(QColor(70, 120, 210));
        painter.setPen(QColor(30, 60, 140));
        painter.drawRect(2, 2, 11, 12);
        painter.setPen(Qt::white);
        for (int y = 5; y <= 11; y += 3)
            painter.drawLine(4, y, 11, y);
    } else {
        painter.setBrush(QColor(60, 170, 90));
        painter.setPen(QColor(20, 100, 40));
        painter.drawRect(3, 5, 10, 6);
    }
    return QIcon(pixmap);
}

QIcon SampleTreeIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    if (index <= 1) {
        painter.setBrush(index == 1 ? QColor(240, 210, 110) : QColor(230, 190, 80));
        painter.setPen(QColor(150, 110, 20));
        painter.drawRect(1, 4, 13, 10);
        return QIcon(pixmap);
    }
    // Past the root images, an index that is none of the five base images counts as a shown
    // sample's. For example 10 is not a base image, so its base is 9 and the green pass circle is
    // drawn filled, while 9 itself is drawn with a white centre.
    const bool shown = index != SampleImageNotSized && index != SampleImagePass && index != SampleImageCheck &&
                       index != SampleImageFailed && index != SampleImageDisabled;
    const int base = shown ? index - 1 : index;
    // Grey remains for a sample that is not sized, as no branch below matches it.
    QColor colour(150, 150, 150);
    if (base == SampleImagePass)
        colour = QColor(40, 170, 60);
    else if (base == SampleImageCheck)
        colour = QColor(225, 180, 0);
    else if (base == SampleImageFailed)
        colour = QColor(210, 40, 40);
    else if (base == SampleImageDisabled)
        colour = QColor(90, 90, 90);
    const bool filled = shown;
    painter.setPen(QPen(colour, 2));
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::white));
    painter.drawEllipse(3, 3, 10, 10);
    if (base == SampleImageDisabled) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawLine(5, 5, 11, 11);
    }
    return QIcon(pixmap);
}

} // namespace

// Works with an editor supplied by the caller. m_frameLink stays null, so PanelEditor() returns
// null and the steps that need the window's own frame are skipped.
TPanelManagerDlg::TPanelManagerDlg(ClPanelManager &library, IPanelEditor &editor, QWidget *editorWidget,
                                   QWidget *editorToolBar, QWidget *parent)
    : QDialog(parent), m_logic(library, editor)
{
    Build(editorWidget, editorToolBar);
}

// Makes its own editor frame. The logic receives a reference to the link, so the link has to be
// constructed first; members are initialised in the order of their declaration in the class, not
// in the order written here.
TPanelManagerDlg::TPanelManagerDlg(ClPanelManager &library, QWidget *parent)
    : QDialog(parent), m_frameLink(std::make_unique<ClPanelEditFrameLink>(*new TPanelEditFrame)),
      m_logic(library, *m_frameLink)
{
    TPanelEditFrame &frame = m_frameLink->Frame();
    frame.setObjectName("PanelEditor");
    // The callbacks are set only after Build, because they end in Run, which refreshes trees that
    // Build has to create first. Build also gives the frame its parent by adding it to the
    // splitter.
    Build(&frame, frame.ToolBar);
    frame.OnMarkerChanged = [this](ClLocus *marker) { PanelEditorMarkerChanged(marker); };
    frame.OnMarkerClicked = [this](ClLocus *marker) { PanelEditorMarkerClicked(marker); };
    frame.OnSampleClick = [this](ClSample *sample) { PanelEditorSampleClick(sample); };
}

TPanelEditFrame *TPanelManagerDlg::PanelEditor() const { return m_frameLink ? &m_frameLink->Frame() : nullptr; }

void TPanelManagerDlg::Build(QWidget *editorWidget, QWidget *editorToolBar)
{
    setObjectName("TPanelManagerDlg");
    setWindowTitle("Panel Editor");
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(1100, 720);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    MainMenu1 = new QMenuBar(this);
    layout->setMenuBar(MainMenu1);

    pnlToolBar = new QWidget(this);
    pnlToolBar->setObjectName("pnlToolBar");
    auto *toolLayout = new QHBoxLayout(pnlToolBar);
    toolLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(pnlToolBar);
    ToolBar1->setObjectName("ToolBar1");
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    toolLayout->addWidget(ToolBar1);
    pnlEditorToolBar = new QWidget(pnlToolBar);
    pnlEditorToolBar->setObjectName("pnlEditorToolBar");
    auto *hostLayout = new QHBoxLayout(pnlEditorToolBar);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    toolLayout->addWidget(pnlEditorToolBar, 1);
    btnHelp = new QToolButton(pnlToolBar);
    btnHelp->setObjectName("btnHelp");
    btnHelp->setText("Help");
    btnHelp->setAutoRaise(true);
    toolLayout->addWidget(btnHelp);
    layout->addWidget(pnlToolBar);

    m_client = new QSplitter(Qt::Horizontal, this);
    m_client->setObjectName("clientSplitter");
    pnlBrowser = new QWidget(m_client);
    pnlBrowser->setObjectName("pnlBrowser");
    auto *browserLayout = new QVBoxLayout(pnlBrowser);
    browserLayout->setContentsMargins(0, 0, 0, 0);
    Splitter3 = new QSplitter(Qt::Vertical, pnlBrowser);
    Splitter3->setObjectName("Splitter3");
    browserLayout->addWidget(Splitter3);
    m_client->addWidget(pnlBrowser);
    // Without an editor widget an empty one fills the area and takes the name "PanelEditor"; a
    // supplied widget keeps its own object name.
    QWidget *editorArea = editorWidget ? editorWidget : new QWidget(m_client);
    editorArea->setObjectName(editorWidget ? editorArea->objectName() : QString("PanelEditor"));
    m_client->addWidget(editorArea);
    // Only the editor side stretches, so extra window width goes to it and not to the browser. The
    // starting sizes, 260 and 840, add up to the window's 1100.
    m_client->setStretchFactor(1, 1);
    m_client->setSizes({260, 840});
    layout->addWidget(m_client, 1);

    pnlDialog = new QWidget(this);
    pnlDialog->setObjectName("pnlDialog");
    auto *dialogLayout = new QHBoxLayout(pnlDialog);
    BitBtn3 = new QPushButton("OK", pnlDialog);
    BitBtn3->setObjectName("BitBtn3");
    BitBtn3->setDefault(true);
    BitBtn4 = new QPushButton("Cancel", pnlDialog);
    BitBtn4->setObjectName("BitBtn4");
    dialogLayout->addStretch();
    dialogLayout->addWidget(BitBtn3);
    dialogLayout->addWidget(BitBtn4);
    // The OK and Cancel row stays hidden until showEvent, which shows it only in chooser mode.
    pnlDialog->hide();
    layout->addWidget(pnlDialog);
    // Both buttons end in done, so either one still asks about unsaved changes before the window
    // closes.
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::reject);

    m_toolBarHost.SetHostPanel(pnlEditorToolBar);
    if (editorToolBar)
        m_toolBarHost.Attach(editorArea, editorToolBar);

    // The trees come before the menus, since BuildMenus attaches shortcuts and context menus to
    // them.
    BuildTrees();
    BuildMenus();

    // The logic knows no widgets and opens its dialogs through these functions. Each one passes
    // this window as the parent, so the dialogs are modal above it.
    St_PanelManagerDialogs &dialogs = m_logic.Dialogs;
    dialogs.NewPanel = [this](St_NewPanelRequest &request) { return ShowNewPanelDialog(request, this); };
    dialogs.SelectLadder = [this](const std::vector<ClSample *> &samples, ClSample *preselected) {
        return SelectLadderSample(samples, preselected, this);
    };
    // A cancelled file dialog yields no names, and the empty list is what the logic takes as
    // cancelled.
    dialogs.ChoosePanelFiles = [this](const std::string &startFolder) {
        std::vector<std::string> files;
        for (const QString &file : QFileDialog::getOpenFileNames(this, "Import Panels", QString::fromStdString(startFolder),
                                                                 "Panel Template(*.XML)"))
            files.push_back(file.toStdString());
        return files;
    };
    dialogs.ChooseExportFile = [this](const std::string &name) {
        QString file = QFileDialog::getSaveFileName(this, "Export Panel", QString::fromStdString(name),
                                                    "Panel File (*.XML)");
        // A typed name without a suffix gets one: "Kit" becomes "Kit.XML", while "Kit.xml" stays.
        // The empty name of a cancelled dialog must stay empty, because that is how the logic
        // recognises the cancel.
        if (!file.isEmpty() && QFileInfo(file).suffix().isEmpty())
            file += ".XML";
        return file.toStdString();
    };
    // Cancel returns no value at all, which keeps it apart from an accepted dialog with an empty
    // list of panels.
    dialogs.ImportGeneMapper = [this]() -> std::optional<std::vector<GMPanel>> {
        TDlgImportGeneMapperPanel dialog(this);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.GetPanels();
    };
    dialogs.HelpText = [this](const std::string &caption, const std::string &title, const std::string &text) {
        ShowHelpText(caption, title, text, this);
    };
    dialogs.HelpTopics = [this](const std::string &caption, const std::vector<std::string> &titles,
                                const std::vector<std::string> &texts) { ShowHelpTopics(caption, titles, texts, this); };
    RefreshTrees();
}

TPanelManagerDlg::~TPanelManagerDlg()
{
    m_toolBarHost.Detach();
    // The callbacks capture this window. Clearing them here keeps the frame from calling into the
    // logic and the trees while they are being torn down.
    if (TPanelEditFrame *frame = PanelEditor()) {
        frame->OnMarkerChanged = nullptr;
        frame->OnMarkerClicked = nullptr;
        frame->OnSampleClick = nullptr;
    }
}

void TPanelManagerDlg::BuildTrees()
{
    treePanel = new QTreeWidget(Splitter3);
    treePanel->setObjectName("treePanel");
    treePanel->setHeaderHidden(true);
    treePanel->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This policy makes the tree emit customContextMenuRequested instead of handling the menu
    // itself; BuildMenus connects the signal to the popup.
    treePanel->setContextMenuPolicy(Qt::CustomContextMenu);
    treeSamples = new QTreeWidget(Splitter3);
    treeSamples->setObjectName("treeSamples");
    treeSamples->setHeaderHidden(true);
    treeSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeSamples->setSelectionMode(QAbstractItemView::ExtendedSelection);
    treeSamples->setContextMenuPolicy(Qt::CustomContextMenu);
    // The tree handles its own keys, so the window sees arrow key releases only through this
    // filter (see eventFilter).
    treeSamples->installEventFilter(this);
    Splitter3->addWidget(treePanel);
    Splitter3->addWidget(treeSamples);

    // RefreshPanelTree sets the current item itself. Without the guard, that would come back as a
    // user's choice and start another Run from inside the refresh.
    connect(treePanel, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (!m_refreshing)
            Run([this, item] { PanelItemChanged(item); });
    });
    // The open state is kept in the logic because a rebuild deletes the items; RefreshPanelTree
    // reopens the panels from it.
    connect(treePanel, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (m_refreshing)
            return;
        m_logic.SetPanelExpanded(static_cast<ClPanel *>(item->data(0, DataRole).value<void *>()), true);
    });
    // This only copies the selection into the logic, so it does not go through Run.
    connect(treeSamples, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (!m_refreshing)
            SampleSelectionChanged();
    });
    // SampleOf gives null for the root, so a double click on "Samples" reaches no sample command.
    connect(treeSamples, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *item) {
        if (ClSample *sample = SampleOf(item))
            Run([this, sample] { m_logic.SampleDoubleClick(sample); });
    });
    // Only the root has children in this tree, so the signal needs no look at its item. The
    // refresh fetches the root's image again from the logic.
    connect(treeSamples, &QTreeWidget::itemExpanded, this, [this] {
        if (!m_refreshing) {
            m_logic.SamplesExpanded = true;
            RefreshSampleTree();
        }
    });
    connect(treeSamples, &QTreeWidget::itemCollapsed, this, [this] {
        if (!m_refreshing) {
            m_logic.SamplesExpanded = false;
            RefreshSampleTree();
        }
    });
}

void TPanelManagerDlg::BuildMenus()
{
    // Creates a menu action whose command goes through Run, so the trees are up to date after it.
    // A null menu makes an action that appears in no menu, as for miRename, which is attached to
    // the panel tree instead.
    const auto action = [this](QMenu *menu, const char *name, const char *caption, std::function<void()> command) {
        auto *item = new QAction(caption, this);
        item->setObjectName(name);
        connect(item, &QAction::triggered, this, [this, command] { Run(command); });
        if (menu)
            menu->addAction(item);
        return item;
    };
    ClPanelManagerLogic &logic = m_logic;
    QMenu *file = MainMenu1->addMenu("&File");
    miCreatePanel = action(file, "miCreatePanel", "&Create New Panel", [&logic] { logic.CreatePanelClick(); });
    MiDelete = action(file, "MiDelete", "Delete Current Panel/Marker", [&logic] { logic.DeleteClick(); });
    miSaveChanges = action(file, "miSaveChanges", "&Save Changes", [&logic] { logic.SaveClick(); });
    miSaveChanges->setShortcut(QKeySequence("Ctrl+S"));
    miSavePanelPeakHeight = action(file, "miSavePanelPeakHeight", "Save Changes with Signal Info",
                                   [&logic] { logic.SaveWithSignalInfoClick(); });
    SaveAsNewPanel1 = action(file, "SaveAsNewPanel1", "Save As New Panel", [&logic] { logic.SaveAsNewPanelClick(); });
    file->addSeparator();
    miImportPanels = action(file, "miImportPanels", "&Import Panels", [&logic] { logic.ImportPanelsClick(); });
    miImportMLPAPanel = action(file, "miImportMLPAPanel", "Import Pre-defined Panels",
                               [&logic] { logic.ImportPredefinedPanelsClick(); });
    miImportPanelsfromGeneMapper = action(file, "miImportPanelsfromGeneMapper", "Import ABI Panels",
                                          [&logic] { logic.ImportGeneMapperClick(); });
    miExportPanel = action(file, "miExportPanel", "&Export Panel", [&logic] { logic.ExportPanelClick(); });
    file->addSeparator();
    Exit1 = new QAction("E&xit", this);
    Exit1->setObjectName("Exit1");
    // Exit skips Run because it closes the window: reject leads to done, which asks about unsaved
    // changes.
    connect(Exit1, &QAction::triggered, this, &QDialog::reject);
    file->addAction(Exit1);

    QMenu *tools = MainMenu1->addMenu("&Tools");
    miMatchLadder = action(tools, "miMatchLadder", "&Match Ladder", [&logic] { logic.MatchLadderClick(); });
    miVirtualPanel = action(tools, "miVirtualPanel", "&Virtual Panel", [] {});
    miVirtualPanel->setVisible(false);
    miExportProjectPanel = action(tools, "miExportProjectPanel", "Export the Project Panel",
                                  [&logic] { logic.ExportProjectPanelClick(); });
    AutoBuildBinsforMarkers1 = action(tools, "AutoBuildBinsforMarkers1", "Auto Build Bins for Markers",
                                      [&logic] { logic.AutoBuildBinsClick(); });
    QMenu *help = MainMenu1->addMenu("&Help");
    miMouseHelp = action(help, "miMouseHelp", "Hot &Keys", [&logic] { logic.AllActionsHelpClick(); });

    pmnPanel = new QMenu(this);
    pmnPanel->setObjectName("pmnPanel");
    miRename = action(nullptr, "miRename", "&Rename", [&logic] { logic.RenameClick(); });
    miRename->setShortcut(QKeySequence(Qt::Key_F2));
    // With the widget context and the action added to treePanel, F2 works only while the panel
    // tree has the focus. Delete1 below is set up the same way; with the default window-wide
    // context, the Delete key pressed elsewhere in the window could delete a panel or marker.
    miRename->setShortcutContext(Qt::WidgetShortcut);
    treePanel->addAction(miRename);
    mnuEdit = action(pmnPanel, "mnuEdit", "&Edit ...", [&logic] { logic.EditClick(); });
    Delete1 = action(pmnPanel, "Delete1", "&Delete", [&logic] { logic.DeleteClick(); });
    Delete1->setShortcut(QKeySequence(Qt::Key_Delete));
    Delete1->setShortcutContext(Qt::WidgetShortcut);
    treePanel->addAction(Delete1);
    Export1 = action(pmnPanel, "Export1", "E&xport", [&logic] { logic.ExportPanelClick(); });
    Reload1 = action(pmnPanel, "Reload1", "Reload ", [&logic] { logic.ReloadClick(); });
    // For a scrolling widget the signal's point is in viewport coordinates, so the viewport does
    // the mapping to the screen.
    connect(treePanel, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnPanel->popup(treePanel->viewport()->mapToGlobal(at)); });

    pmnSamples = new QMenu(this);
    pmnSamples->setObjectName("pmnSamples");
    mnSelSamples = action(pmnSamples, "mnSelSamples", "&Select", [&logic] { logic.SelectSamplesClick(); });
    mnUnselSamples = action(pmnSamples, "mnUnselSamples", "&De-select", [&logic] { logic.DeselectSamplesClick(); });
    mnSelAllSamples = action(pmnSamples, "mnSelAllSamples", "Select &All", [&logic] { logic.SelectAllSamplesClick(); });
    mnUnselAllSamples =
        action(pmnSamples, "mnUnselAllSamples", "De-select All", [&logic] { logic.DeselectAllSamplesClick(); });
    QMenu *sortBy = pmnSamples->addMenu("&Sort By");
    miSortBySampleName = action(sortBy, "miSortBySampleName", "Sample &Name", [&logic] { logic.SortSamples(0); });
    miSortBySizeScore = action(sortBy, "miSortBySizeScore", "Size &Score", [&logic] { logic.SortSamples(1); });
    connect(treeSamples, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { pmnSamples->popup(treeSamples->viewport()->mapToGlobal(at)); });

    ToolBar1->addAction(miCreatePanel);
    ToolBar1->addSeparator();
    ToolBar1->addAction(miSaveChanges);
    QAction *saveWithSignal = ToolBar1->addAction("Save Changes with Signal Info");
    saveWithSignal->setObjectName("ToolButton1");
    // The button triggers the menu action instead of calling the logic, so the command is defined
    // once and passes through Run. The delete button below does the same.
    connect(saveWithSignal, &QAction::triggered, miSavePanelPeakHeight, &QAction::trigger);
    ToolBar1->addSeparator();
    QAction *deleteButton = ToolBar1->addAction("Delete Current Panel/Marker");
    deleteButton->setObjectName("tbDelete");
    connect(deleteButton, &QAction::triggered, MiDelete, &QAction::trigger);

    PopActionHelp = new QMenu(this);
    PopActionHelp->setObjectName("PopActionHelp");
    const std::vector<St_ActionHelpRow> &rows = PanelEditorActionHelp();
    for (size_t row = 0; row < rows.size(); ++row) {
        // Separators use up a row number too. The number passed to ActionHelpClick is the index in
        // the table and not the position among the clickable entries: with a separator in row 3,
        // the entry after it passes 4.
        if (!rows[row].Title) {
            PopActionHelp->addSeparator();
            continue;
        }
        QAction *item = PopActionHelp->addAction(rows[row].Title);
        connect(item, &QAction::triggered, this, [&logic, row] { logic.ActionHelpClick(int(row)); });
    }
    PopActionHelp->addSeparator();
    QAction *miHelp = PopActionHelp->addAction("List All Actions");
    miHelp->setObjectName("miHelp");
    connect(miHelp, &QAction::triggered, this, [&logic] { logic.AllActionsHelpClick(); });
    connect(btnHelp, &QToolButton::clicked, this,
            [this] { PopActionHelp->popup(btnHelp->mapToGlobal(QPoint(0, btnHelp->height()))); });
}

// Runs a logic command and then refreshes both trees, whatever the command changed. Calls can
// nest, for example when an editor callback arrives during a command; the extra refresh does
// little, because unchanged trees are not rebuilt.
void TPanelManagerDlg::Run(const std::function<void()> &command)
{
    command();
    RefreshTrees();
}

void TPanelManagerDlg::RefreshTrees()
{
    RefreshPanelTree();
    RefreshSampleTree();
    // The fit comes last because it measures the rows the two refreshes have just produced.
    FitBrowser();
}

void TPanelManagerDlg::FitBrowser()
{
    // Both trees share the browser pane, pane 0 of the splitter, so the wider of the two decides
    // the width.
    m_browserFit.Fit(*m_client, 0, std::max(WidthForRows(*treePanel), WidthForRows(*treeSamples)));
}

// What a tree shows, node by node: the data pointer and the text. Trees are
// rebuilt only when this changes, so that an item is never deleted under the
// signal of its own selection.
std::vector<std::pair<const void *, std::string>> TPanelManagerDlg::PanelTreeShape() const
{
    // One panel with two markers gives four entries: root, panel and both markers. Since the text
    // is part of each entry, a renamed panel or marker also makes the shapes differ and causes a
    // rebuild.
    std::vector<std::pair<const void *, std::string>> shape;
    if (!m_logic.HasPanelsRoot())
        return shape;
    shape.emplace_back(nullptr, "Panels");
    for (const St_PanelNode &node : m_logic.PanelNodes()) {
        shape.emplace_back(node.Panel, node.Panel->GetPanelName());
        // A node may still list a marker that has left its panel. Such a pointer is only compared
        // with the panel's loci and skipped, and its title is not read.
        const std::vector<ClLocus *> &loci = node.Panel->Loci.GetVector();
        for (const ClLocus *marker : node.Markers)
            if (std::find(loci.begin(), loci.end(), marker) != loci.end())
                shape.emplace_back(marker, marker->GetMarkerTitle());
    }
    return shape;
}

// Rebuilds the items only when the shape changed, but applies the logic's selection and open
// panels on every call.
void TPanelManagerDlg::RefreshPanelTree()
{
    m_refreshing = true;
    const auto shape = PanelTreeShape();
    // The count of top-level items is compared as well, so a tree that lacks its root, or still
    // has one when the shape is empty, is rebuilt even if the stored shape matches.
    if (shape != m_panelTreeShape || treePanel->topLevelItemCount() != (shape.empty() ? 0 : 1)) {
        m_panelTreeShape = shape;
        treePanel->clear();
        if (m_logic.HasPanelsRoot()) {
            auto *root = new QTreeWidgetItem(treePanel, QStringList("Panels"));
            root->setIcon(0, PanelTreeIcon(0));
            for (const St_PanelNode &node : m_logic.PanelNodes()) {
                auto *item =
                    new QTreeWidgetItem(root, QStringList(QString::fromStdString(node.Panel->GetPanelName())));
                item->setIcon(0, PanelTreeIcon(1));
                item->setData(0, DataRole, QVariant::fromValue(static_cast<void *>(node.Panel)));
                const std::vector<ClLocus *> &loci = node.Panel->Loci.GetVector();
                for (ClLocus *marker : node.Markers) {
                    // This must be the same test as in PanelTreeShape, otherwise the items and the
                    // stored shape would no longer describe the same tree.
                    if (std::find(loci.begin(), loci.end(), marker) == loci.end())
                        continue;
                    auto *child =
                        new QTreeWidgetItem(item, QStringList(QString::fromStdString(marker->GetMarkerTitle())));
                    child->setIcon(0, PanelTreeIcon(2));
                    child->setData(0, DataRole, QVariant::fromValue(static_cast<void *>(marker)));
                }
            }
            root->setExpanded(true);
        }
    }
    // Stays null when the logic has no selected panel, and setting a null current item below then
    // clears the tree's selection.
    QTreeWidgetItem *current = nullptr;
    if (QTreeWidgetItem *root = treePanel->topLevelItem(0)) {
        for (int i = 0; i < root->childCount(); ++i) {
            QTreeWidgetItem *item = root->child(i);
            const auto *panel = static_cast<const ClPanel *>(item->data(0, DataRole).value<void *>());
            const St_PanelNode *node = m_logic.FindPanelNode(panel);
            // Other panels are only opened here when the logic has them as expanded; this refresh
            // does not fold one.
            if (panel != m_logic.SelectedPanel()) {
                if (node && node->Expanded)
                    item->setExpanded(true);
                continue;
            }
            // Starts at the panel's own item and moves to a child only if that marker is selected.
            // With no marker selected the pointer is null and matches no child.
            current = item;
            for (int k = 0; k < item->childCount(); ++k)
                if (item->child(k)->data(0, DataRole).value<void *>() == m_logic.SelectedMarker())
                    current = item->child(k);
            // A selected marker opens its panel even if the logic does not have it as expanded,
            // since the marker's row would otherwise be hidden.
            if ((node && node->Expanded) || current != item)
                item->setExpanded(true);
        }
    }
    if (treePanel->currentItem() != current)
        treePanel->setCurrentItem(current);
    if (current)
        treePanel->scrollToItem(current);
    // Cleared only now, because rebuilding, expanding and setting the current item above all emit
    // signals that the guard must swallow.
    m_refreshing = false;
}

// Compares the tree directly with the logic's nodes, by pointer, name and order, so a new sort
// order or a changed display name leads to a rebuild.
void TPanelManagerDlg::RefreshSampleTree()
{
    m_refreshing = true;
    const std::vector<ClSample *> &nodes = m_logic.SampleNodes();
    QTreeWidgetItem *root = treeSamples->topLevelItem(0);
    // A missing root makes this false, which stops the loop below before it uses the null pointer;
    // the root is then created.
    bool same = root && root->childCount() == int(nodes.size());
    for (int i = 0; same && i < int(nodes.size()); ++i)
        same = root->child(i)->data(0, DataRole).value<void *>() == nodes[size_t(i)] &&
               root->child(i)->text(0).toStdString() == nodes[size_t(i)]->GetDisplayName(true);
    if (!same) {
        treeSamples->clear();
        root = new QTreeWidgetItem(treeSamples, QStringList("Samples"));
        for (ClSample *sample : nodes) {
            auto *item = new QTreeWidgetItem(root, QStringList(QString::fromStdString(sample->GetDisplayName(true))));
            item->setData(0, DataRole, QVariant::fromValue(static_cast<void *>(sample)));
        }
    }
    // The root exists here in either case, even with no samples at all. A null sample asks the
    // logic for the root's image.
    root->setIcon(0, SampleTreeIcon(m_logic.SampleImage(nullptr)));
    const std::vector<ClSample *> &selection = m_logic.SampleSelection;
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem *item = root->child(i);
        const ClSample *sample = nodes[size_t(i)];
        item->setIcon(0, SampleTreeIcon(m_logic.SampleImage(sample)));
        // Each change here emits itemSelectionChanged. Without m_refreshing set, the half-restored
        // selection would be written back to SampleSelection, the very list this loop is reading.
        item->setSelected(std::find(selection.begin(), selection.end(), sample) != selection.end());
    }
    root->setExpanded(m_logic.SamplesExpanded);
    m_refreshing = false;
}

void TPanelManagerDlg::PlaceSampleTree()
{
    // The minimum of 300 gives usable sizes before the splitter has its real height. At a height
    // of 600, a divisor of 2 gives both trees 300; a divisor of 3 leaves the samples 200 and the
    // panels 400.
    const int height = std::max(Splitter3->height(), 300);
    const int samples = height / m_logic.SampleTreeDivisor();
    Splitter3->setSizes({height - samples, samples});
}

void TPanelManagerDlg::PanelItemChanged(QTreeWidgetItem *item)
{
    ClPanel *panel = nullptr;
    ClLocus *marker = nullptr;
    // The depth tells what an item is: one with a parent but no grandparent is a panel, one with a
    // grandparent is a marker. The root or no item leaves both pointers null, which SelectNode
    // receives as no selection.
    if (item && item->parent() && !item->parent()->parent()) {
        panel = static_cast<ClPanel *>(item->data(0, DataRole).value<void *>());
    } else if (item && item->parent() && item->parent()->parent()) {
        marker = static_cast<ClLocus *>(item->data(0, DataRole).value<void *>());
        panel = static_cast<ClPanel *>(item->parent()->data(0, DataRole).value<void *>());
    }
    m_logic.SelectNode(panel, marker);
}

ClSample *TPanelManagerDlg::SampleOf(const QTreeWidgetItem *item) const
{
    // Only children of the root hold a sample; the root itself and a null item give null.
    return item && item->parent() ? static_cast<ClSample *>(item->data(0, DataRole).value<void *>()) : nullptr;
}

void TPanelManagerDlg::SampleSelectionChanged()
{
    // A selected root is left out, so selecting only "Samples" gives the logic an empty list.
    std::vector<ClSample *> selection;
    for (const QTreeWidgetItem *item : treeSamples->selectedItems())
        if (ClSample *sample = SampleOf(item))
            selection.push_back(sample);
    m_logic.SampleSelection = selection;
}

bool TPanelManagerDlg::eventFilter(QObject *watched, QEvent *event)
{
    // The tree moves its current item on the key press, so by the release it is already the new
    // sample. Releases that come from auto-repeat are ignored: holding Down through ten samples
    // runs the command once, for the last one.
    if (watched == treeSamples && event->type() == QEvent::KeyRelease) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && !key->isAutoRepeat()) {
            ClSample *sample = SampleOf(treeSamples->currentItem());
            const bool shift = key->modifiers() & Qt::ShiftModifier;
            // With Shift held nothing runs; the extended selection has already reached the logic
            // through SampleSelectionChanged.
            if (!shift) {
                m_logic.SampleSelection = sample ? std::vector<ClSample *>{sample} : std::vector<ClSample *>{};
                Run([this, sample, shift] { m_logic.SampleArrowKeyUp(sample, shift); });
            }
        }
    }
    // The release is passed on and not consumed, so the tree still handles it as usual.
    return QDialog::eventFilter(watched, event);
}

void TPanelManagerDlg::SetSamples(ClSampleArray *samples, int analysisType)
{
    Run([&] { m_logic.SetSamples(samples, analysisType); });
    // Follows the command because the divisor depends on whether the logic now has samples: half
    // the height with them, a third without.
    PlaceSampleTree();
}

void TPanelManagerDlg::SelectPanel(const std::string &name)
{
    Run([&] { m_logic.SelectPanel(name); });
}

bool TPanelManagerDlg::ImportPanels()
{
    bool imported = false;
    // Run returns nothing, so the result comes out through the captured local. That works because
    // Run calls the command before it returns.
    Run([&] { imported = m_logic.ImportPanels(); });
    return imported;
}

void TPanelManagerDlg::PanelEditorMarkerChanged(ClLocus *marker)
{
    // The editor's callbacks go through Run as well, so the trees follow a marker or sample chosen
    // in the editor.
    Run([&] { m_logic.PanelEditorMarkerChanged(marker); });
}

void TPanelManagerDlg::PanelEditorMarkerClicked(ClLocus *marker)
{
    Run([&] { m_logic.PanelEditorMarkerClicked(marker); });
}

void TPanelManagerDlg::PanelEditorSampleClick(ClSample *sample)
{
    Run([&] { m_logic.PanelEditorSampleClick(sample); });
}

void TPanelManagerDlg::showEvent(QShowEvent *event)
{
    // Registered under this window's address as the key; done removes it with the same key and
    // closure.
    if (TPanelEditFrame *frame = PanelEditor())
        RegisterAppMsgHandler(reinterpret_cast<std::uintptr_t>(this), frame->AppMessageClosure());
    pnlDialog->setVisible(m_logic.ChooserMode);
    // Lays the window out now, so that the splitter has its height, with or without the button
    // row, when PlaceSampleTree divides it.
    layout()->activate();
    m_logic.FormShow();
    RefreshTrees();
    PlaceSampleTree();
    QDialog::showEvent(event);
}

void TPanelManagerDlg::done(int result)
{
    // OK, Cancel, Exit and closing the window all arrive here. If the user cancels the question
    // about unsaved changes, the early return keeps the window open with its message handler still
    // registered.
    if (!m_logic.CloseQuery())
        return;
    if (TPanelEditFrame *frame = PanelEditor())
        UnregisterAppMsgHandler(reinterpret_cast<std::uintptr_t>(this), frame->AppMessageClosure());
    m_logic.FormClose();
    QDialog::done(result);
}

void ShowPanelEditor(ClSampleArray *samples, int analysisType, int minPeakHeight)
{
    if (!PanelManagerDlg)
        return;
    PanelManagerDlg->SetSamples(samples, analysisType);
    PanelManagerDlg->Logic().MinPeakHeight = minPeakHeight;
    // Must be set before exec, because showEvent reads the mode to show or hide the OK and Cancel
    // row.
    PanelManagerDlg->SetChooserMode(false);
    PanelManagerDlg->exec();
}

// The name passed in is the panel selected at the start. It is replaced only after OK with a
// current panel; in every other case the function returns false and leaves it alone.
bool ChoosePanel(ClSampleArray *samples, int analysisType, int minPeakHeight, std::string &panelName)
{
    if (!PanelManagerDlg)
        return false;
    PanelManagerDlg->SetSamples(samples, analysisType);
    PanelManagerDlg->Logic().MinPeakHeight = minPeakHeight;
    PanelManagerDlg->SetChooserMode(true);
    PanelManagerDlg->SelectPanel(panelName);
    const bool ok = PanelManagerDlg->exec() == QDialog::Accepted;
    // Reset on both outcomes, so the chooser mode does not carry over to the next use of the
    // window.
    PanelManagerDlg->SetChooserMode(false);
    if (!ok || !PanelManagerDlg->GetCurrentPanel())
        return false;
    panelName = PanelManagerDlg->GetCurrentPanel()->GetPanelName();
    return true;
}

bool ImportPanelsWithRight(std::string &panelName)
{
    // The order matters: the right is checked before the import starts, so a user without it does
    // not get the file dialog.
    if (!PanelManagerDlg || !CheckAccessRight(OpEditPanel, true) || !PanelManagerDlg->ImportPanels())
        return false;
    // An import without a current panel still counts as done: the result is true and the name
    // stays as it was.
    if (const ClPanel *panel = PanelManagerDlg->GetCurrentPanel())
        panelName = panel->GetPanelName();
    return true;
}
