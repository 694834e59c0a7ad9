/*
 * Shows the access rights of each user type and passes clicks to m_logic, which holds the
 * selection, the checks and the users. After each selection, tick or default click, ShowState
 * repaints the widgets from that state, so the widgets never decide anything themselves.
 * m_suppress keeps this repainting from being taken for user input.
 */
#include "security/ui/DlgAccessRight.h"

#include "security/ui/QtText.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

TDlgAccessRight::TDlgAccessRight(QWidget *owner, ClAccountManage &manager) : QDialog(owner), m_logic(manager)
{
    setWindowTitle("Access Rights of User Types");
    setModal(true);

    Label1 = new QLabel("User Type:", this);
    lstUserType = new QListWidget(this);
    for (const std::string &name : UserTypeNames())
        lstUserType->addItem(ToQt(name));
    Label2 = new QLabel("Access Rights:", this);
    chklstRights = new QListWidget(this);
    // Rows follow the order of OperationNames, and the row number is the operation index used by
    // RightClicked and GetChecks.
    for (const std::string &name : OperationNames()) {
        auto *item = new QListWidgetItem(ToQt(name), chklstRights);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    Label3 = new QLabel("Users:", this);
    lstUsers = new QListWidget(this);

    Button1 = new QPushButton("&Ok", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("&Cancel", this);
    btnDefault = new QPushButton("Set Default", this);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnDefault);
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto *layout = new QGridLayout(this);
    layout->addWidget(Label1, 0, 0);
    layout->addWidget(lstUserType, 1, 0);
    layout->addWidget(Label3, 2, 0);
    layout->addWidget(lstUsers, 3, 0);
    layout->addWidget(Label2, 0, 1);
    // Spans three rows, so the rights list stands beside both lists on the left.
    layout->addWidget(chklstRights, 1, 1, 3, 1);
    layout->addLayout(buttons, 4, 0, 1, 2);

    connect(lstUserType, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_suppress)
            return;
        m_logic.SelectType(row);
        ShowState();
    });
    // Connected after the list is filled, because setting flags and check states also emits
    // itemChanged.
    connect(chklstRights, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (m_suppress)
            return;
        m_logic.RightClicked(chklstRights->row(item), item->checkState() == Qt::Checked);
        // Repainting puts a tick back if the logic did not accept it.
        ShowState();
    });
    connect(btnDefault, &QPushButton::clicked, this, [this] {
        m_logic.SetDefaultClicked();
        ShowState();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });

    ShowState();
    resize(460, 460);
}

void TDlgAccessRight::ShowState()
{
    // setCurrentRow and setCheckState emit the signals handled above; without the flag they would
    // call the logic and ShowState again in the middle of a repaint.
    m_suppress = true;
    lstUserType->setCurrentRow(m_logic.GetSelectedType());
    const auto &checks = m_logic.GetChecks();
    // GetChecks must hold at least one entry for each operation row, since the index is not
    // checked.
    for (int op = 0; op < chklstRights->count(); ++op)
        chklstRights->item(op)->setCheckState(checks[static_cast<std::size_t>(op)] ? Qt::Checked : Qt::Unchecked);
    lstUsers->clear();
    for (const std::string &user : m_logic.GetUsers())
        lstUsers->addItem(ToQt(user));
    m_suppress = false;
}

// Both buttons end here. Only accepting asks TryOk, and a false keeps the dialog open; cancelling
// closes without asking.
void TDlgAccessRight::done(int result)
{
    if (result == QDialog::Accepted && !m_logic.TryOk())
        return;
    QDialog::done(result);
}
