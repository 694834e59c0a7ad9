/*
 * Presents user accounts, the event history and the protection settings on three tabs, and passes
 * each action to the user manager logic. Most handlers follow one path: call the logic, then draw
 * its state again through ShowState or ShowSettings, so the widgets show what the logic accepted
 * and not merely what was clicked. The logic can also ask for new lists itself through
 * onRefreshed. While ShowSettings writes to the widgets, m_suppress stops their signals from being
 * taken as edits.
 */
#include "security/ui/DlgUserManager.h"

#include "platform/widgets_qt/ContentsFit.h"
#include "security/ui/QtText.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <array>

namespace {

// Smallest widths in pixels, one for each heading given to MakeReportList and in the same order.
// FitColumns takes the number of columns from the array length, so a new column needs an entry
// here too.
constexpr std::array<int, 3> UserColumnWidths = {130, 90, 130};
constexpr std::array<int, 4> HistoryColumnWidths = {120, 90, 130, 110};

// Makes a flat, read-only table out of a tree widget: without root decoration no space is kept for
// expand arrows. The parent owns the list.
QTreeWidget *MakeReportList(QWidget *parent, const QStringList &columns)
{
    auto *list = new QTreeWidget(parent);
    list->setColumnCount(static_cast<int>(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    return list;
}

// Each column at least its width, wider when its heading or its texts need it.
template <std::size_t N> void FitColumns(QTreeWidget &list, const std::array<int, N> &widths)
{
    for (std::size_t i = 0; i < N; ++i)
        FitColumnToContents(list, static_cast<int>(i), widths[i]);
}

} // namespace

// Connects the signals only after the widgets have their first values, and draws the state last,
// when every widget exists. Stored settings are not loaded here; LoadSettings does that as a
// separate step.
TDlgUserManager::TDlgUserManager(QWidget *owner, ClAccountManage &manager) : QDialog(owner), m_logic(manager)
{
    setModal(true);
    setSizeGripEnabled(true);

    PageControl1 = new QTabWidget(this);

    auto *usersPage = new QWidget(PageControl1);
    lvUsers = MakeReportList(usersPage, {"User Name", "User Type", "Create Time"});
    lvUsers->setContextMenuPolicy(Qt::CustomContextMenu);
    popupUsers = new QMenu(this);
    ChangeuserType1 = popupUsers->addAction("Change User Type");
    popupUsers->addSeparator();
    DeleteUser1 = popupUsers->addAction("Delete User");
    btnAddUser = new QPushButton("&Add User", usersPage);
    btnPass = new QPushButton("My &Password", usersPage);
    Label3 = new QLabel("Organization:", usersPage);
    edOrganize = new QLineEdit(usersPage);
    edOrganize->setMaxLength(security_db::MaxOrganizationLength);
    btnRights = new QPushButton("Access &Rights", usersPage);
    btnChangeUser = new QPushButton("&Change User", usersPage);
    auto *usersLayout = new QGridLayout(usersPage);
    usersLayout->addWidget(lvUsers, 0, 0, 1, 4);
    usersLayout->addWidget(btnAddUser, 1, 0);
    usersLayout->addWidget(btnPass, 1, 1);
    usersLayout->addWidget(btnRights, 1, 2);
    usersLayout->addWidget(btnChangeUser, 1, 3);
    usersLayout->addWidget(Label3, 2, 0);
    usersLayout->addWidget(edOrganize, 2, 1, 1, 3);
    PageControl1->addTab(usersPage, "User Manager");

    auto *historyPage = new QWidget(PageControl1);
    lvHistory = MakeReportList(historyPage, {"Date Time", "User", "Events", "Comments"});
    auto *historyLayout = new QVBoxLayout(historyPage);
    historyLayout->addWidget(lvHistory);
    PageControl1->addTab(historyPage, "History");

    auto *settingsPage = new QWidget(PageControl1);
    grpWait = new QGroupBox(settingsPage);
    Label1 = new QLabel("Wait: ", grpWait);
    edWaitTime = new QSpinBox(grpWait);
    // The spin box clamps to this range, so a waiting time outside it that ShowSettings passes in
    // would be shown as the nearest limit.
    edWaitTime->setRange(0, security_db::MaxWaitMinutes);
    edWaitTime->setWrapping(false);
    edWaitTime->setValue(0);
    Label2 = new QLabel("minutes", grpWait);
    auto *waitLayout = new QHBoxLayout(grpWait);
    waitLayout->addWidget(Label1);
    waitLayout->addWidget(edWaitTime);
    waitLayout->addWidget(Label2);
    waitLayout->addStretch();
    chkOverTime = new QCheckBox("Overtime Protection", settingsPage);
    chkRecordEditHistory = new QCheckBox("Record Data Edit History", settingsPage);
    auto *settingsLayout = new QVBoxLayout(settingsPage);
    settingsLayout->addWidget(chkOverTime);
    settingsLayout->addWidget(grpWait);
    settingsLayout->addWidget(chkRecordEditHistory);
    settingsLayout->addStretch();
    PageControl1->addTab(settingsPage, "Settings");
    PageControl1->setCurrentIndex(0);

    chkUserProtect = new QCheckBox("Run User Protection", this);
    Button4 = new QPushButton("&Ok", this);
    Button4->setDefault(true);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(chkUserProtect);
    bottom->addStretch();
    bottom->addWidget(Button4);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);
    layout->addLayout(bottom);

    connect(lvUsers, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popupUsers->popup(lvUsers->viewport()->mapToGlobal(at)); });
    // The row is read when the menu entry is triggered, not when the menu opens. With no user
    // selected the logic receives -1.
    connect(ChangeuserType1, &QAction::triggered, this, [this] {
        m_logic.ChangeUserTypeClicked(SelectedUserRow());
        ShowState();
    });
    connect(DeleteUser1, &QAction::triggered, this, [this] {
        m_logic.DeleteUserClicked(SelectedUserRow());
        ShowState();
    });
    connect(btnAddUser, &QPushButton::clicked, this, [this] {
        m_logic.AddUserClicked();
        ShowState();
    });
    connect(btnPass, &QPushButton::clicked, this, [this] {
        m_logic.PasswordClicked();
        ShowState();
    });
    connect(btnRights, &QPushButton::clicked, this, [this] { m_logic.RightsClicked(); });
    connect(btnChangeUser, &QPushButton::clicked, this, [this] {
        m_logic.ChangeUserClicked();
        ShowState();
    });
    // textEdited reports typing but not setText, so the refresh that follows does not start
    // another round.
    connect(edOrganize, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_suppress)
            return;
        m_logic.OrganizationEdited(FromQt(text));
        ShowSettings();
    });
    // The check box has already flipped when this runs. ShowState then sets it to the value in the
    // settings, which turns it back if the logic did not accept the click.
    connect(chkUserProtect, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_suppress)
            return;
        m_logic.UserProtectClicked(checked);
        ShowState();
    });
    connect(chkOverTime, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_suppress)
            return;
        m_logic.OverTimeClicked(checked);
        ShowSettings();
    });
    connect(chkRecordEditHistory, &QCheckBox::clicked, this, [this](bool checked) {
        if (m_suppress)
            return;
        m_logic.RecordEditHistoryClicked(checked);
        ShowSettings();
    });
    // Unlike clicked and textEdited, valueChanged is also emitted when code sets the value, so
    // here the flag does prevent a write back to the settings. The minutes go straight into them,
    // without a redraw.
    connect(edWaitTime, &QSpinBox::valueChanged, this, [this](int minutes) {
        if (!m_suppress)
            m_logic.settings.waitTime = minutes;
    });
    connect(Button4, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });

    // Lets the logic renew the lists in the middle of an action, before the handler that called it
    // gets to its own redraw. It must be set before the user can act.
    m_logic.onRefreshed = [this] { ShowLists(); };
    ShowState();
    resize(560, 420);
}

// Loading replaces the logic's settings only, so the lists are not drawn again.
void TDlgUserManager::LoadSettings()
{
    m_logic.LoadSettings();
    ShowSettings();
}

void TDlgUserManager::ShowState()
{
    ShowLists();
    ShowSettings();
}

// Rebuilds both lists from nothing. Clearing deletes the old items and with them the selection, so
// SelectedUserRow gives -1 until the user picks a row again. Rows are added in the logic's order,
// which lets a row number serve as an index into its users.
void TDlgUserManager::ShowLists()
{
    setWindowTitle(ToQt(m_logic.GetCaption()));
    lvUsers->clear();
    for (const St_UserRow &row : m_logic.GetUsers())
        lvUsers->addTopLevelItem(new QTreeWidgetItem({ToQt(row.user), ToQt(row.type), ToQt(row.createTime)}));
    lvHistory->clear();
    for (const St_HistoryRow &row : m_logic.GetHistory())
        lvHistory->addTopLevelItem(
            new QTreeWidgetItem({ToQt(row.time), ToQt(row.user), ToQt(row.event), ToQt(row.detail)}));
    // Done after filling, since the widths depend on the texts now in the lists.
    FitColumns(*lvUsers, UserColumnWidths);
    FitColumns(*lvHistory, HistoryColumnWidths);
}

void TDlgUserManager::ShowSettings()
{
    m_suppress = true;
    const St_UserManagerSettings &settings = m_logic.settings;
    chkUserProtect->setChecked(settings.userProtect);
    chkOverTime->setChecked(settings.overTime);
    chkRecordEditHistory->setChecked(settings.recordEditHistory);
    edWaitTime->setValue(settings.waitTime);
    // This also runs after each typed character. Setting the text again would send the cursor to
    // the end, so typing in the middle of the name would go wrong; equal text is therefore left
    // alone.
    if (edOrganize->text() != ToQt(settings.organization))
        edOrganize->setText(ToQt(settings.organization));
    const bool waitEnabled = m_logic.IsWaitTimeEnabled();
    Label1->setEnabled(waitEnabled);
    Label2->setEnabled(waitEnabled);
    edWaitTime->setEnabled(waitEnabled);
    QPalette palette = edWaitTime->palette();
    // The enabled colour is borrowed from the organization field, because the spin box's own base
    // colour may already have been replaced by the button colour in an earlier call.
    palette.setColor(QPalette::Base, waitEnabled ? edOrganize->palette().color(QPalette::Base)
                                                 : palette.color(QPalette::Button));
    edWaitTime->setPalette(palette);
    m_suppress = false;
}

// The current item can exist without being selected, so both are checked; otherwise an action
// could hit a user who is not highlighted. The cast is needed because indexOfTopLevelItem takes a
// pointer to a non-const item, and nothing is changed through it.
int TDlgUserManager::SelectedUserRow() const
{
    const QTreeWidgetItem *item = lvUsers->currentItem();
    return item && item->isSelected() ? lvUsers->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

// OK closes only if TryOk agrees, while other results close without asking it.
void TDlgUserManager::done(int result)
{
    if (result == QDialog::Accepted) {
        const bool closes = m_logic.TryOk();
        // Drawn even when the dialog stays open, since TryOk may have changed the state that the
        // user goes on working with.
        ShowState();
        if (!closes)
            return;
    }
    QDialog::done(result);
}
