/*
 * Builds the window that manages size standards: a tree of standards over a tree of samples on the
 * left, the size chart on the right. Commands and tree selections go to m_model, which works on
 * the chart frame's editor; its OnChanged hook leads back to RefreshTrees, which brings the trees
 * and the chart in line. One dialog, reached through SizeManagerDlg, serves both plain editing and
 * choosing a standard by name. Callers set project and mode before exec, as showEvent reads the
 * mode.
 */
#include "editors/sizestd_qt/DlgSizeManager.h"

#include "app/dialogs_qt/SmallDialogs.h"
#include "app/project/Project.h"
#include "editors/sizestd_qt/SizeEditChart.h"
#include "panels/library/SizeManager.h"
#include "platform/paths/ProgramPaths.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

// Cleared by the destructor of the dialog it points to; the free functions at the end do nothing
// while it is null.
TSizeManagerDlg *SizeManagerDlg = nullptr;

namespace {

enum En_TreeImage { ImageRoot, ImageRootOpen, ImageItem, ImageShown };

QIcon TreeIcon(En_TreeImage image)
{
    QStyle *style = QApplication::style();
    switch (image) {
    case ImageRoot:
        return style->standardIcon(QStyle::SP_DirClosedIcon);
    case ImageRootOpen:
        return style->standardIcon(QStyle::SP_DirOpenIcon);
    case ImageItem:
        return style->standardIcon(QStyle::SP_FileIcon);
    case ImageShown:
        return style->standardIcon(QStyle::SP_MediaPlay);
    }
    return QIcon();
}

QTreeWidget *MakeTree()
{
    auto *tree = new QTreeWidget;
    tree->setHeaderHidden(true);
    tree->setColumnCount(1);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    return tree;
}

// Makes the root on the first call and returns that same item later, so RefreshTrees can call it
// each time without adding a second root.
QTreeWidgetItem *RootOf(QTreeWidget *tree, const char *caption)
{
    if (tree->topLevelItemCount() == 0) {
        auto *root = new QTreeWidgetItem(tree, QStringList(caption));
        root->setIcon(0, TreeIcon(ImageRoot));
    }
    return tree->topLevelItem(0);
}

} // namespace

// The order counts: the frame comes first because the model takes its editor, the model comes
// before BuildMenus, which uses it, and the hooks and signals come before the closing
// RefreshTrees, which fills the trees.
TSizeManagerDlg::TSizeManagerDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Size Template Editor");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    SizeEditor = new TSizeEditChartFrame;
    m_model = std::make_unique<ClSizeManagerModel>(GetSizeManager(), SizeEditor->Editor());

    auto *pnlToolBar = new QWidget;
    auto *bar = new QHBoxLayout(pnlToolBar);
    bar->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar;
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    bar->addWidget(ToolBar1);
    SizeEditor->SetTraceModeButtonVisible(false);
    bar->addWidget(SizeEditor->ToolBarWidget());
    bar->addStretch(1);
    btnHelp = new QPushButton("Help");
    btnHelp->setFlat(true);
    bar->addWidget(btnHelp);

    treeSizeStd = MakeTree();
    treeSizeStd->setContextMenuPolicy(Qt::CustomContextMenu);
    treeSamples = MakeTree();
    // Arrow keys move the current sample without a double click; eventFilter shows the sample
    // then.
    treeSamples->installEventFilter(this);
    browser = new QSplitter(Qt::Vertical);
    browser->addWidget(treeSizeStd);
    browser->addWidget(treeSamples);
    m_client = new QSplitter(Qt::Horizontal);
    m_client->addWidget(browser);
    m_client->addWidget(SizeEditor);
    m_client->setStretchFactor(0, 0);
    m_client->setStretchFactor(1, 1);
    m_client->setSizes({220, 780});

    pnlDialog = new QWidget;
    const St_OkCancelRow buttons = MakeOkCancelRow();
    pnlDialog->setLayout(buttons.Layout);
    connect(buttons.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlToolBar);
    layout->addWidget(m_client, 1);
    layout->addWidget(pnlDialog);
    auto *menuBar = new QMenuBar;
    layout->setMenuBar(menuBar);
    BuildMenus(menuBar);

    m_model->OnChanged = [this] { RefreshTrees(); };
    // This hook and the next two supply file paths to the model; a cancelled dialog yields an
    // empty list or an empty string.
    m_model->ChooseOwnImportFiles = [this] {
        std::vector<std::string> paths;
        for (const QString &path : QFileDialog::getOpenFileNames(this, "Import Size Standard",
                                                                 QString::fromStdString(ProgramFolder()),
                                                                 "Size Standard (*.XML *.xml)"))
            paths.push_back(path.toStdString());
        return paths;
    };
    m_model->ChooseForeignImportFile = [this] {
        return QFileDialog::getOpenFileName(this, "Import ABI Size Standard", QString(), "All Support Files(*.xml)")
            .toStdString();
    };
    m_model->ChooseExportFile = [this](const std::string &proposed) {
        QFileDialog dialog(this, "Export Size Standard");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter("All Support Files(*.xml)");
        dialog.setDefaultSuffix("XML");
        dialog.selectFile(QString::fromStdString(proposed));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::string();
        return dialog.selectedFiles().front().toStdString();
    };

    // An item's place under the root is the model's index: the third standard gives 2, the root
    // itself -1. While RefreshTrees runs, the change comes from the model and is not sent back.
    connect(treeSizeStd, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (m_refreshing || !item)
            return;
        const int index = item->parent() ? item->parent()->indexOfChild(item) : -1;
        m_model->StandardSelected(index);
    });
    connect(treeSizeStd, &QWidget::customContextMenuRequested, this, &TSizeManagerDlg::ShowStandardPopup);
    connect(treeSamples, &QTreeWidget::itemDoubleClicked, this, [this] { SampleActivated(); });
    connect(treeSamples, &QTreeWidget::itemExpanded, this,
            [](QTreeWidgetItem *item) { item->setIcon(0, TreeIcon(ImageRootOpen)); });
    connect(treeSamples, &QTreeWidget::itemCollapsed, this,
            [](QTreeWidgetItem *item) { item->setIcon(0, TreeIcon(ImageRoot)); });
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { PopActionHelp->popup(btnHelp->mapToGlobal(QPoint(0, btnHelp->height()))); });

    resize(1000, 680);
    m_model->DialogMode = true;
    RefreshTrees();
}

TSizeManagerDlg::~TSizeManagerDlg()
{
    if (SizeManagerDlg == this)
        SizeManagerDlg = nullptr;
}

// Fills the menu bar, the toolbar and the two popup menus. The host is passed as a QWidget but
// must be a QMenuBar, as the cast is unchecked.
void TSizeManagerDlg::BuildMenus(QWidget *menuHost)
{
    auto *menuBar = static_cast<QMenuBar *>(menuHost);
    ClSizeManagerModel &model = *m_model;
    // Turns a model method without arguments into a menu handler. The model is looked up when the
    // command runs, through the captured this, not when the menu is built.
    auto command = [this](void (ClSizeManagerModel::*step)()) {
        return [this, step] { (m_model.get()->*step)(); };
    };
    MainMenuFile = menuBar->addMenu("&File");
    QAction *actNew = MainMenuFile->addAction("&New  Size Standard", this, command(&ClSizeManagerModel::NewSizeStandard));
    QAction *actDelete =
        MainMenuFile->addAction("&Delete Current Size Standard", this, command(&ClSizeManagerModel::DeleteCurrent));
    MainMenuFile->addSeparator();
    QAction *actSave = MainMenuFile->addAction("&Save Changes", this, command(&ClSizeManagerModel::SaveChanges));
    MainMenuFile->addAction("Save As New Size Standard", this, command(&ClSizeManagerModel::SaveAsNewSizeStandard));
    MainMenuFile->addSeparator();
    MainMenuFile->addAction("Import Size Standard", this, command(&ClSizeManagerModel::ImportOwnFiles));
    MainMenuFile->addAction("Export Size Standard", this, command(&ClSizeManagerModel::ExportOwn));
    MainMenuFile->addSeparator();
    MainMenuFile->addAction("Import ABI Size Standard...", this, command(&ClSizeManagerModel::ImportForeign));
    MainMenuFile->addAction("Export ABI Size Standard...", this, command(&ClSizeManagerModel::ExportForeign));
    MainMenuFile->addSeparator();
    MainMenuFile->addAction("E&xit", this, &QDialog::close);
    MainMenuMatch = menuBar->addMenu("Best Match");
    MainMenuMatch->addAction("Match Selected", this, command(&ClSizeManagerModel::MatchSelected));
    MainMenuMatch->addAction("Match All ", this, command(&ClSizeManagerModel::MatchAll));
    QMenu *help = menuBar->addMenu("&Help");
    help->addAction("Hot &Keys", this, &TSizeManagerDlg::ShowAllHelp);

    for (QAction *action : {actNew, actSave, actDelete})
        ToolBar1->addAction(action);

    popSizeStandard = new QMenu(this);
    m_popDelete = popSizeStandard->addAction("Delete", this, command(&ClSizeManagerModel::DeleteCurrent));
    m_popExport = popSizeStandard->addAction("Export ...", this, command(&ClSizeManagerModel::ExportOwn));
    m_popExport->setVisible(false);
    popSizeStandard->addAction("Reload", this, [&model] { model.ReloadCurrent(); });

    PopActionHelp = new QMenu(this);
    PopActionHelp->addAction("List All Actions", this, &TSizeManagerDlg::ShowAllHelp);
    PopActionHelp->addSeparator();
    // An entry with an empty name becomes a separator. Each handler keeps its own copy of i, since
    // the loop variable is gone by the time of the click. The bound must not exceed the length of
    // SizeActionHelp.
    for (int i = 0; i < 9; ++i) {
        if (!*SizeActionHelp[i].Name)
            PopActionHelp->addSeparator();
        else
            PopActionHelp->addAction(SizeActionHelp[i].Name, this, [this, i] { ShowHelpEntry(i); });
    }
}

void TSizeManagerDlg::ShowHelpEntry(int index)
{
    ShowHelpText("Size Editor Action Help", SizeActionHelp[index].Name, SizeActionHelp[index].Text, this);
}

void TSizeManagerDlg::ShowAllHelp()
{
    std::vector<std::string> titles, texts;
    for (const St_SizeActionHelp &entry : SizeActionHelp) {
        titles.emplace_back(entry.Name);
        texts.emplace_back(entry.Text);
    }
    ShowHelpTopics("Size Editor Action Help", titles, texts, this);
}

void TSizeManagerDlg::ShowStandardPopup(const QPoint &position)
{
    QTreeWidgetItem *item = treeSizeStd->itemAt(position);
    // The menu acts on the selected standard only.
    if (!item || item != treeSizeStd->currentItem() || !item->parent())
        return;
    m_popDelete->setVisible(true);
    m_popExport->setVisible(true);
    popSizeStandard->popup(treeSizeStd->viewport()->mapToGlobal(position));
}

// Shared by double click and arrow keys, so it reads the tree's current item rather than taking
// one. The root stands for no sample and is skipped.
void TSizeManagerDlg::SampleActivated()
{
    QTreeWidgetItem *item = treeSamples->currentItem();
    if (!item || !item->parent())
        return;
    m_model->ShowSampleRow(item->parent()->indexOfChild(item));
}

// Brings both trees in line with the model, keeping existing items where it can. m_refreshing
// covers the tree changes because setCurrentItem fires currentItemChanged, whose handler would
// otherwise pass the model's own choice back to it as a new selection.
void TSizeManagerDlg::RefreshTrees()
{
    m_refreshing = true;
    // Standards: rebuilt when the list changed, else renamed in place.
    QTreeWidgetItem *root = RootOf(treeSizeStd, "Size Standards");
    const std::vector<std::string> names = m_model->StandardNames();
    // Comparing the counts is enough, as the loop below rewrites the text of each item: after a
    // rename among 5 standards the 5 items stay and take the new names.
    if (root->childCount() != static_cast<int>(names.size())) {
        qDeleteAll(root->takeChildren());
        for (size_t i = 0; i < names.size(); ++i)
            new QTreeWidgetItem(root, QStringList(QString()));
    }
    for (int i = 0; i < root->childCount(); ++i) {
        root->child(i)->setText(0, QString::fromStdString(names[static_cast<size_t>(i)]));
        root->child(i)->setIcon(0, TreeIcon(ImageItem));
    }
    if (!names.empty())
        root->setExpanded(true);
    const int current = m_model->CurrentIndex();
    treeSizeStd->setCurrentItem(current >= 0 ? root->child(current) : root);

    // Samples.
    QTreeWidgetItem *samplesRoot = RootOf(treeSamples, "Samples");
    const std::vector<ClSizeManagerModel::St_SampleRow> rows = m_model->SampleRows();
    // Samples are compared by count, then by address in order, since names could be alike. The
    // loop is skipped when the counts differ, so rows is not read past its end.
    bool rebuilt = samplesRoot->childCount() != static_cast<int>(rows.size());
    for (int i = 0; !rebuilt && i < samplesRoot->childCount(); ++i)
        rebuilt = samplesRoot->child(i)->data(0, Qt::UserRole).value<quintptr>() !=
                  reinterpret_cast<quintptr>(rows[static_cast<size_t>(i)].Sample);
    if (rebuilt) {
        qDeleteAll(samplesRoot->takeChildren());
        for (const ClSizeManagerModel::St_SampleRow &row : rows) {
            auto *item = new QTreeWidgetItem(samplesRoot, QStringList(QString::fromStdString(row.Name)));
            item->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(row.Sample)));
        }
        samplesRoot->setExpanded(true);
        samplesRoot->setIcon(0, TreeIcon(samplesRoot->isExpanded() ? ImageRootOpen : ImageRoot));
        ShareBrowser();
    }
    // The selection follows the shown sample when a command (not the tree) changed it.
    const bool follow = rebuilt || m_model->ShownSample() != m_lastShown;
    // Updated after follow is worked out, so the next refresh with the same sample and rows leaves
    // the user's current item alone.
    m_lastShown = m_model->ShownSample();
    for (int i = 0; i < samplesRoot->childCount(); ++i) {
        const bool shown = rows[static_cast<size_t>(i)].Shown;
        samplesRoot->child(i)->setIcon(0, TreeIcon(shown ? ImageShown : ImageItem));
        if (shown && follow)
            treeSamples->setCurrentItem(samplesRoot->child(i));
    }
    m_refreshing = false;
    FitBrowser();
    SizeEditor->Sync();
}

// Splits the height of the left side between the trees. At a height of 600 and a share of 0.25 the
// samples get 150 and the standards 450; the minimum of 200 gives both a size to share while the
// splitter has little height.
void TSizeManagerDlg::ShareBrowser()
{
    const int total = std::max(200, browser->height());
    const int samplesHeight = static_cast<int>(total * m_model->SampleTreeShare());
    browser->setSizes({total - samplesHeight, samplesHeight});
}

void TSizeManagerDlg::FitBrowser()
{
    m_browserFit.Fit(*m_client, 0, std::max(WidthForRows(*treeSizeStd), WidthForRows(*treeSamples)));
}

void TSizeManagerDlg::SetProject(ClProject *project) { m_model->SetProject(project); }

void TSizeManagerDlg::SetSamples(ClSampleArray *samples) { m_model->SetSamples(samples); }

void TSizeManagerDlg::SelectSizeStandard(const std::string &name) { m_model->SelectSizeStandard(name); }

// The mode is read at each show because the same dialog is opened in both modes. The trees are
// shared out anew each time, which replaces a splitter position set by hand.
void TSizeManagerDlg::showEvent(QShowEvent *event)
{
    pnlDialog->setVisible(m_model->DialogMode);
    RefreshTrees();
    QDialog::showEvent(event);
    ShareBrowser();
}

// OK, Cancel and closing the window all end here, so AskSaveChanges runs on each way out, while
// the dialog is still up. The result is passed on unchanged.
void TSizeManagerDlg::done(int result)
{
    m_model->AskSaveChanges();
    QDialog::done(result);
}

// The release is used, not the press, as the tree has moved its current item by then and
// SampleActivated reads that item. The event is not consumed here, so the tree still gets it.
bool TSizeManagerDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == treeSamples && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down)
            SampleActivated();
    }
    return QDialog::eventFilter(watched, event);
}

// Opens the manager as an editor without the OK and Cancel row, and returns when it is closed.
void ShowSizeTemplateEditor(ClProject *project)
{
    if (!SizeManagerDlg)
        return;
    SizeManagerDlg->SetProject(project);
    SizeManagerDlg->SetDialogMode(false);
    SizeManagerDlg->exec();
}

// The name goes in as the standard to select first and comes out as the chosen one. It changes
// only on OK; OK with no current standard makes it empty and still returns true, so a caller must
// look at both.
bool ChooseSizeStandardInManager(ClProject *project, std::string &name)
{
    if (!SizeManagerDlg)
        return false;
    SizeManagerDlg->SetProject(project);
    SizeManagerDlg->SetDialogMode(true);
    SizeManagerDlg->SelectSizeStandard(name);
    if (SizeManagerDlg->exec() != QDialog::Accepted)
        return false;
    ClSizeStandard *standard = SizeManagerDlg->GetCurrentSizeStandard();
    name = standard ? GetSizeStandardName(*standard) : std::string();
    return true;
}

// Acts only on a null project, by taking the sample list away from the model. Another project
// reaches the dialog through the two functions above when it is next opened.
void SizeManagerProjectChanged(ClProject *project)
{
    if (SizeManagerDlg && !project)
        SizeManagerDlg->SetSamples(nullptr);
}
