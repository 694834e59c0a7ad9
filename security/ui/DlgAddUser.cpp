/*
 * Shows the state of the add-user logic as a form and hands what the user typed back to it. A mode
 * change goes first to the logic, and ShowMode then copies captions, initial values, enabled
 * states and colours from there into the widgets. On Ok, done gathers the fields into one input
 * and TryOk decides whether the dialog closes or which field gets the focus. The logic and the
 * dialog share the user type selection, and m_suppress keeps selections made by code from being
 * reported as the user's.
 */
#include "security/ui/DlgAddUser.h"

#include "platform/widgets_qt/ButtonRow.h"
#include "security/core/PasswordHash.h"
#include "security/core/SecurityDB.h"
#include "security/ui/BannerLayout.h"
#include "security/ui/QtText.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The empty style sheet takes the colour off again, so the same label can go from one mode to
// another and back.
void SetBlue(QLabel *label, bool blue) { label->setStyleSheet(blue ? "color: blue;" : ""); }

} // namespace

// Builds the widgets once for all modes. ShowMode comes last because it writes to nearly every one
// of them.
TDlgAddUser::TDlgAddUser(QWidget *owner, bool logInAfter, const St_Account *account, ClAccountManage &manager)
    : QDialog(owner), m_logic(manager, logInAfter, account)
{
    setModal(true);

    pnlAttention = new QLabel(this);
    pnlAttention->setAutoFillBackground(true);
    pnlAttention->setMinimumHeight(36);
    QPalette attention = pnlAttention->palette();
    attention.setColor(QPalette::Window, Qt::white);
    attention.setColor(QPalette::WindowText, Qt::red);
    pnlAttention->setPalette(attention);

    Label4 = new QLabel("Organization:", this);
    edOrganize = new QLineEdit(this);
    edOrganize->setMaxLength(security_db::MaxOrganizationLength);
    Label1 = new QLabel("User Name:", this);
    edUserName = new QLineEdit(this);
    edUserName->setMaxLength(static_cast<int>(security_db::MaxUserNameLength));
    Label2 = new QLabel("Password:", this);
    edPass = new QLineEdit(this);
    edPass->setEchoMode(QLineEdit::Password);
    edPass->setMaxLength(static_cast<int>(MaxPasswordLength));
    Label3 = new QLabel("Confirm Password:", this);
    edConfirmPass = new QLineEdit(this);
    edConfirmPass->setEchoMode(QLineEdit::Password);
    edConfirmPass->setMaxLength(static_cast<int>(MaxPasswordLength));
    Label5 = new QLabel("User Type:", this);
    cbUserType = new QComboBox(this);
    for (const std::string &name : UserTypeNames())
        cbUserType->addItem(ToQt(name));

    auto *form = new QFormLayout;
    form->addRow(Label4, edOrganize);
    form->addRow(Label1, edUserName);
    form->addRow(Label2, edPass);
    form->addRow(Label3, edConfirmPass);
    form->addRow(Label5, cbUserType);

    const St_OkCancelRow buttons = MakeOkCancelRow("&Ok", "&Cancel");
    btnOk = buttons.Ok;
    btnCancel = buttons.Cancel;
    // The fixed size constraint ties the window to the layout's size hint, so it shrinks or grows
    // by itself when the attention panel is hidden or shown.
    SetBannerLayout(this, pnlAttention, form, buttons.Layout)->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    // Connected after the combo box is filled: adding the first item moves the index from -1 to 0,
    // which would otherwise reach the logic as a choice by the user.
    connect(cbUserType, &QComboBox::currentIndexChanged, this, [this](int index) { cbUserTypeChange(index); });
    edUserName->setMinimumWidth(220);
    ShowMode();
}

void TDlgAddUser::SetSetupAdministratorMode() { SetMode(En_AddUserMode::SetupAdministrator); }

void TDlgAddUser::SetChangePasswordMode() { SetMode(En_AddUserMode::ChangePassword); }

void TDlgAddUser::SetChangeUserTypeMode() { SetMode(En_AddUserMode::ChangeUserType); }

// The logic must change first, since ShowMode reads everything from it. Text already typed is
// lost, because ShowMode puts the initial values back and empties both password fields.
void TDlgAddUser::SetMode(En_AddUserMode mode)
{
    m_logic.SetMode(mode);
    ShowMode();
}

void TDlgAddUser::ShowMode()
{
    // setCurrentIndex below emits currentIndexChanged, and the flag makes cbUserTypeChange ignore
    // it.
    m_suppress = true;
    setWindowTitle(ToQt(m_logic.caption));
    const St_AddUserInput &initial = m_logic.initial;
    edOrganize->setText(ToQt(initial.organization));
    edUserName->setText(ToQt(initial.userName));
    edPass->clear();
    edConfirmPass->clear();
    cbUserType->setCurrentIndex(initial.userType);

    Label4->setEnabled(m_logic.organizationEnabled);
    edOrganize->setEnabled(m_logic.organizationEnabled);
    edOrganize->setReadOnly(!m_logic.organizationEnabled);
    Label1->setEnabled(m_logic.userNameEnabled);
    edUserName->setEnabled(m_logic.userNameEnabled);
    for (QWidget *w : {static_cast<QWidget *>(Label2), static_cast<QWidget *>(edPass),
                       static_cast<QWidget *>(Label3), static_cast<QWidget *>(edConfirmPass)})
        w->setEnabled(m_logic.passwordEnabled);
    // In the mode that changes a user type the label stays enabled even when the combo box beside
    // it is not.
    Label5->setEnabled(m_logic.userTypeEnabled || m_logic.GetMode() == En_AddUserMode::ChangeUserType);
    cbUserType->setEnabled(m_logic.userTypeEnabled);
    Label2->setText(ToQt(m_logic.passwordLabel));
    SetBlue(Label2, m_logic.passwordLabelsBlue);
    SetBlue(Label3, m_logic.passwordLabelsBlue);
    SetBlue(Label5, m_logic.userTypeLabelBlue);
    pnlAttention->setText(ToQt(m_logic.attentionText));
    pnlAttention->setVisible(m_logic.attentionVisible);
    m_suppress = false;
}

// The field is chosen at show time rather than in the constructor, so a mode set in between is
// taken into account.
void TDlgAddUser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Focus(m_logic.FocusOnShow());
}

void TDlgAddUser::Focus(En_AddUserField field)
{
    switch (field) {
    case En_AddUserField::Organization: edOrganize->setFocus(); break;
    case En_AddUserField::UserName: edUserName->setFocus(); break;
    case En_AddUserField::Password: edPass->setFocus(); break;
    case En_AddUserField::ConfirmPassword: edConfirmPass->setFocus(); break;
    case En_AddUserField::UserType: cbUserType->setFocus(); break;
    case En_AddUserField::None: break;
    }
}

// The logic answers with the index to keep, which may differ from the picked one. If the user
// picks 2 and the logic returns 1, the combo box goes back to 1, and the flag stops that
// correction from coming round as a second change.
void TDlgAddUser::cbUserTypeChange(int index)
{
    if (m_suppress)
        return;
    const int kept = m_logic.UserTypeChanged(index);
    if (kept != index) {
        m_suppress = true;
        cbUserType->setCurrentIndex(kept);
        m_suppress = false;
    }
}

// The buttons, Escape and the window frame all end up here. A result other than Accepted closes at
// once without asking the logic.
void TDlgAddUser::done(int result)
{
    if (result != QDialog::Accepted) {
        QDialog::done(result);
        return;
    }
    St_AddUserInput input;
    input.organization = FromQt(edOrganize->text());
    input.userName = FromQt(edUserName->text());
    input.password = FromQt(edPass->text());
    input.confirmPassword = FromQt(edConfirmPass->text());
    input.userType = cbUserType->currentIndex();
    // TryOk fills this in by reference. It matters only for the outcome Stay.
    En_AddUserField focus = En_AddUserField::None;
    switch (m_logic.TryOk(input, focus)) {
    case ClAddUserLogic::En_Outcome::Done: QDialog::done(QDialog::Accepted); break;
    // A failure closes the dialog too, but the caller sees it as Rejected, the same as a cancel.
    case ClAddUserLogic::En_Outcome::Failed: QDialog::done(QDialog::Rejected); break;
    case ClAddUserLogic::En_Outcome::Stay: Focus(focus); break;
    }
}
