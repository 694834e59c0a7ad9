/*
 * Lets the user gather run files from a file dialog, a folder scan, the clipboard or a recent
 * folder, and hands over the list on OK. The sources end in AddFiles, which changes m_list,
 * redraws the list box from it and then groups if grouping is on. m_list is the master copy: the
 * list box is only a shortened view whose rows match its paths by position, so changes go to
 * m_list first and RefillListBox follows. The default folder, recent folders and grouping choice
 * live in FragConfig and outlast the dialog. The end of the file asks which colour count to load
 * when samples disagree.
 */
#include "app/dialogs_qt/DlgDataImport.h"

#include "app/dialogs_qt/BrowseForFolder.h"
#include "app/project/SampleArray.h"
#include "editors/sample_qt/AdjustChannelDialog.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCursor>
#include <QEvent>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The open dialog's filter: every pattern in both letter cases, since file
// names on Linux are case-sensitive.
QString RunFileFilter()
{
    const char *const groups[][2] = {
        {"All Supported", "*.FSA *.AB1 *.ABI *.SCF *.RSD *.ESD *.SMD *.SMR *.BX1"},
        {"ABI File", "*.FSA *.AB1 *.ABI"},
        {"SCF File", "*.SCF"},
        {"MegaBACE File", "*.RSD *.ESD"},
        {"SpectruMedix File", "*.SMD *.SMR"},
    };
    QStringList filters;
    for (const auto &group : groups) {
        const QString upper = group[1];
        // Gives for example "SCF File (*.SCF *.scf)". A name in mixed case such as "a.Scf" matches
        // neither pattern where case counts.
        filters << QString("%1 (%2 %3)").arg(group[0], upper, upper.toLower());
    }
    return filters.join(";;");
}

// Shows the wait cursor for the life of a scope, so early returns restore it too. Qt stacks
// override cursors, and each set needs exactly one restore; a copy would restore twice, hence no
// copying.
class ClOverrideCursor {
public:
    ClOverrideCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~ClOverrideCursor() { QApplication::restoreOverrideCursor(); }
    ClOverrideCursor(const ClOverrideCursor &) = delete;
    ClOverrideCursor &operator=(const ClOverrideCursor &) = delete;
};

} // namespace

TDlgDataImport::TDlgDataImport(QWidget *parent) : QDialog(parent)
{
    setObjectName("TDlgDataImport");
    setWindowTitle("Open Data Files");
    m_list.StartFolder = FragConfig.DefaultDir;

    auto *layout = new QGridLayout(this);
    lstFile = new QListWidget(this);
    lstFile->setObjectName("lstFile");
    lstFile->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstFile->setMinimumSize(180, 200);
    // The filter sits on the viewport, not on the list, because the viewport's width is what the
    // shortened paths are fitted to.
    lstFile->viewport()->installEventFilter(this);
    // With this policy Qt builds the context menu from the actions added to the list, so paste and
    // remove need no menu code of their own.
    lstFile->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *paste = new QAction("&Paste From Clipboard", lstFile);
    paste->setObjectName("miPasteFiles");
    paste->setShortcut(QKeySequence("Ctrl+V"));
    connect(paste, &QAction::triggered, this, [this] { PasteFromClipboard(); });
    auto *remove = new QAction("&Remove", lstFile);
    remove->setObjectName("miRemove");
    remove->setShortcut(QKeySequence(Qt::Key_Delete));
    connect(remove, &QAction::triggered, this, [this] { RemoveSelected(); });
    lstFile->addAction(paste);
    lstFile->addAction(remove);
    layout->addWidget(lstFile, 0, 0, 8, 1);

    const auto button = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a dialog are auto-default otherwise, and Enter would press the focused
        // one instead of OK.
        b->setAutoDefault(false);
        if (hint)
            b->setToolTip(hint);
        return b;
    };
    btnAdd = button("btnAdd", "Add...", nullptr);
    btnAddDir = button("btnAddDir", "Add Folder...", "Add Directory");
    btnRemove = button("btnRemove", "Remove", "Remove Selected Files");
    btnRemoveAll = button("btnRemoveAll", "Remove All", nullptr);
    btnChannels = button("btnChannels", "Channels...", "Set Channel Colors");
    btnOk = button("btnOk", "OK", nullptr);
    btnOk->setDefault(true);
    btnCancel = button("btnCancel", "Cancel", nullptr);
    layout->addWidget(btnAdd, 0, 1);
    layout->addWidget(btnAddDir, 1, 1);
    layout->addWidget(btnRemove, 2, 1);
    layout->addWidget(btnRemoveAll, 3, 1);
    layout->addWidget(btnChannels, 4, 1);
    auto *links = new QHBoxLayout;
    lbDefault = new QLabel("<a href='default'>Default</a>", this);
    lbDefault->setObjectName("lbDefault");
    lbDefault->setToolTip(QString::fromStdString(FragConfig.DefaultDir));
    btnHistory = button("SpeedButton1", "...", "View History");
    btnHistory->setMaximumWidth(30);
    links->addWidget(lbDefault);
    links->addWidget(btnHistory);
    layout->addLayout(links, 5, 1);
    layout->setRowStretch(6, 1);
    layout->addWidget(btnOk, 6, 1, Qt::AlignBottom);
    layout->addWidget(btnCancel, 7, 1);
    chkDoGroup = new QCheckBox("Group Samples", this);
    chkDoGroup->setObjectName("chkDoGroup");
    chkDoGroup->setVisible(false);
    layout->addWidget(chkDoGroup, 8, 0);

    resize(560, 340);
    mnuRecentDir = new QMenu(this);
    mnuRecentDir->setObjectName("mnuRecentDir");
    RebuildRecentMenu();

    connect(btnAdd, &QPushButton::clicked, this, [this] { AddDialog(); });
    connect(btnAddDir, &QPushButton::clicked, this, [this] {
        // The browser works on a copy, so a cancelled choice leaves the start folder alone.
        std::string folder = m_list.StartFolder;
        if (BrowseForFolder(this, "Select a folder", folder))
            AddFolder(folder);
    });
    connect(btnRemove, &QPushButton::clicked, this, [this] { RemoveSelected(); });
    connect(btnRemoveAll, &QPushButton::clicked, this, [this] { RemoveAll(); });
    connect(btnChannels, &QPushButton::clicked, this, [this] { ShowAdjustChannelDialog(this); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(lbDefault, &QLabel::linkActivated, this, [this] { ChooseDefaultFolder(); });
    connect(btnHistory, &QPushButton::clicked, this, [this] { mnuRecentDir->popup(QCursor::pos()); });
    // Only ticking the box starts a grouping; unticking it leaves the list in its present order.
    connect(chkDoGroup, &QCheckBox::toggled, this, [this](bool checked) {
        if (checked)
            GroupIfOn();
    });
}

TDlgDataImport::~TDlgDataImport() = default;

// The flag is stored before setChecked, since a change of the box emits toggled and runs
// GroupIfOn, which reads the flag through IsGroupingOn.
void TDlgDataImport::SetGroupingAvailable(bool available)
{
    m_groupingAvailable = available;
    chkDoGroup->setVisible(false);
    chkDoGroup->setChecked(FragConfig.DoSampleGrouping);
}

// The box alone does not decide: it is loaded from the configuration even when grouping is not
// available.
bool TDlgDataImport::IsGroupingOn() const
{
    return m_groupingAvailable && chkDoGroup->isChecked();
}

// Nothing is redrawn or grouped unless the list reports that files were added. GroupIfOn refills
// the box a second time when the grouping succeeds.
void TDlgDataImport::AddFiles(std::vector<std::string> paths, bool sort)
{
    if (m_list.AddFiles(std::move(paths), sort) > 0) {
        RefillListBox();
        GroupIfOn();
    }
}

void TDlgDataImport::AddFolder(const std::string &folder)
{
    ClOverrideCursor busy;
    std::vector<std::string> files;
    FindFilesByExtension(folder, std::vector<std::string>(std::begin(RunFolderExtensions), std::end(RunFolderExtensions)),
                         files);
    // The folder becomes the next starting point even if no run file was found in it.
    m_list.StartFolder = folder;
    AddFiles(std::move(files), true);
}

void TDlgDataImport::AddDialog()
{
    const QStringList files = QFileDialog::getOpenFileNames(this, "Open", QString::fromStdString(m_list.StartFolder),
                                                            RunFileFilter());
    if (files.isEmpty())
        return;
    std::vector<std::string> paths;
    for (const QString &file : files)
        paths.push_back(file.toStdString());
    // The folder must be read before the paths are moved into AddFiles on the next line. The first
    // chosen file stands for the whole selection.
    m_list.StartFolder = FolderOf(paths.front());
    AddFiles(std::move(paths), true);
}

// The new default is stored as soon as a folder is picked. The question afterwards only decides
// whether its files are added now; on No, the current start folder stays as it was.
void TDlgDataImport::ChooseDefaultFolder()
{
    std::string folder = FragConfig.DefaultDir;
    if (!BrowseForFolder(this, "Select default folder", folder))
        return;
    FragConfig.DefaultDir = folder;
    lbDefault->setToolTip(QString::fromStdString(folder));
    if (ShowMessage(DefaultFolderQuestion(folder), "Plexotrace", En_MsgIcon::Question, En_MsgButtons::YesNo) ==
        En_MsgResult::Yes) {
        AddFolder(folder);
        m_list.StartFolder = FragConfig.DefaultDir;
    }
}

void TDlgDataImport::RemoveSelected()
{
    if (m_list.Paths.empty() || !lstFile->currentItem())
        return;
    // Row numbers serve as indexes into Paths, which holds because RefillListBox adds one row per
    // path in the same order. They are collected in ascending order.
    std::vector<int> positions;
    for (int i = 0; i < lstFile->count(); ++i)
        if (lstFile->item(i)->isSelected())
            positions.push_back(i);
    const int next = m_list.RemoveAt(positions);
    // Groups holds one record per file in list order, so after a removal the old records no longer
    // line up with the paths. GroupIfOn below builds new ones when grouping is on.
    m_list.Groups.clear();
    RefillListBox();
    // Refilling cleared the selection, so the row to continue from is selected afterwards; a
    // negative value means there is none.
    if (next >= 0) {
        lstFile->setCurrentRow(next);
        lstFile->item(next)->setSelected(true);
    }
    GroupIfOn();
}

void TDlgDataImport::RemoveAll()
{
    m_list.Clear();
    RefillListBox();
}

void TDlgDataImport::PasteFromClipboard()
{
    ClOverrideCursor busy;
    const QMimeData *data = QApplication::clipboard()->mimeData();
    if (!data || !data->hasUrls())
        return;
    std::vector<std::string> paths;
    // Copied files arrive as URLs. Web addresses and other remote URLs are skipped, and a
    // clipboard with plain text alone has already been turned away above.
    for (const QUrl &url : data->urls())
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    AddFiles(std::move(paths), true);
}

void TDlgDataImport::GroupIfOn()
{
    if (IsGroupingOn() && !m_list.Paths.empty() && m_list.GroupByFileName())
        RefillListBox();
}

// Rebuilds every row, which drops the selection and the current row. Paths are shortened to the
// viewport's present width with the list's own font, so a resize calls this again; the tooltip
// keeps the full path.
void TDlgDataImport::RefillListBox()
{
    const QFontMetrics metrics(lstFile->font());
    const int width = lstFile->viewport()->width();
    const auto textWidth = [&](const std::string &text) { return metrics.horizontalAdvance(QString::fromStdString(text)); };
    lstFile->clear();
    for (const std::string &path : m_list.Paths) {
        auto *item = new QListWidgetItem(QString::fromStdString(ShortenPath(path, width, textWidth)), lstFile);
        item->setToolTip(QString::fromStdString(path));
    }
}

void TDlgDataImport::RebuildRecentMenu()
{
    mnuRecentDir->clear();
    for (const St_RecentFolderItem &entry : BuildRecentFolderMenu(FragConfig.RecentDirs)) {
        QAction *action = mnuRecentDir->addAction(QString::fromStdString(entry.Caption));
        // The folder is copied for the handler, because the entries are a temporary list that is
        // gone once the loop ends, long before a menu item is clicked.
        const std::string folder = entry.Folder;
        connect(action, &QAction::triggered, this, [this, folder] {
            m_list.StartFolder = folder;
            AddDialog();
        });
    }
}

void TDlgDataImport::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The list is restored from the last confirmed result at each showing, since one instance is
    // reused and may still hold edits from a cancelled opening.
    m_list.RestoreFromResult();
    RefillListBox();
}

// The resize is only observed: the event still goes on to the base class, so the viewport handles
// it as usual.
bool TDlgDataImport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstFile->viewport() && event->type() == QEvent::Resize)
        RefillListBox();
    return QDialog::eventFilter(watched, event);
}

// Returning without the base call keeps the dialog open when the list cannot be confirmed. Confirm
// is given the recent folders to work on, so the menu is rebuilt after it. A cancel skips all this
// and saves neither the grouping choice nor the list.
void TDlgDataImport::done(int result)
{
    if (result == QDialog::Accepted) {
        if (!m_list.Confirm(FragConfig.RecentDirs)) {
            ShowMessage("Please select a file first!", "Plexotrace", En_MsgIcon::Warning);
            return;
        }
        FragConfig.DoSampleGrouping = chkDoGroup->isChecked();
        RebuildRecentMenu();
    }
    QDialog::done(result);
}

int ChooseChannelCount(int currentCount, int newCount, QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName("TColorWarnDlg");
    dialog.setWindowTitle("Data Type Conflict");
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Only ONE type of color number can a project process !"));
    layout->addWidget(new QLabel(QString::fromStdString(ColorCountConflictLine(currentCount, newCount))));
    layout->addWidget(new QLabel("Please choose the samples to load:"));
    auto *current = new QRadioButton(QString("%1-Color").arg(currentCount), &dialog);
    current->setObjectName("rdoCurrent");
    current->setChecked(true);
    auto *other = new QRadioButton(QString("%1-color").arg(newCount), &dialog);
    other->setObjectName("rdoNew");
    layout->addWidget(current);
    layout->addWidget(other);
    auto *ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignCenter);
    // The result of exec is not looked at, so closing the window without OK also counts as an
    // answer: the button checked at that moment, at first the current count. With 4 and 5 colours,
    // an untouched dialog returns 4.
    dialog.exec();
    return current->isChecked() ? currentCount : newCount;
}

void InstallChannelCountQuestion()
{
    // The lambda supplies the missing parent, because a default argument is not part of a
    // function's type and the question is called with two counts only.
    SetColorCountQuestion([](int currentCount, int newCount) { return ChooseChannelCount(currentCount, newCount); });
}
