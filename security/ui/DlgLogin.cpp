/*
 * Asks for a user and password and closes only when the login logic agrees. FillFields loads the
 * title, user list, proposed user and organization from the logic, and done passes the entered
 * name and password to TryOk, or asks TryExit after the Exit button. A refusal from either leaves
 * the dialog open.
 */
#include "security/ui/DlgLogin.h"

#include "platform/widgets_qt/ButtonRow.h"
#include "security/core/PasswordHash.h"
#include "security/core/SecurityDB.h"
#include "security/ui/BannerLayout.h"
#include "security/ui/QtText.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The customized window hints leave the title bar without a close button.
TDlgLogin::TDlgLogin(QWidget *owner, ClAccountManage &manager)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_logic(manager)
{
    setWindowTitle("Login");
    setModal(true);

    pnlTitle = new QLabel(this);
    pnlTitle->setAlignment(Qt::AlignCenter);
    pnlTitle->setAutoFillBackground(true);
    pnlTitle->setMinimumHeight(48);
    QPalette titlePalette = pnlTitle->palette();
    titlePalette.setColor(QPalette::Window, Qt::white);
    titlePalette.setColor(QPalette::WindowText, Qt::black);
    pnlTitle->setPalette(titlePalette);
    QFont titleFont("Serif");
    titleFont.setStyleHint(QFont::Serif);
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    pnlTitle->setFont(titleFont);

    edOrganize = new QLineEdit(this);
    edOrganize->setReadOnly(true);
    edOrganize->setEnabled(false);
    edOrganize->setMaxLength(security_db::MaxOrganizationLength);
    cbUsers = new QComboBox(this);
    cbUsers->setEditable(true);
    cbUsers->setInsertPolicy(QComboBox::NoInsert);
    // An editable combo box has a line edit, a plain one returns null here, so setEditable must
    // come first.
    cbUsers->lineEdit()->setMaxLength(static_cast<int>(security_db::MaxUserNameLength));
    edPass = new QLineEdit(this);
    edPass->setEchoMode(QLineEdit::Password);
    edPass->setMaxLength(static_cast<int>(MaxPasswordLength));

    auto *form = new QFormLayout;
    form->addRow(new QLabel("Organization:", this), edOrganize);
    form->addRow(new QLabel("User:", this), cbUsers);
    form->addRow(new QLabel("Password:", this), edPass);

    const St_OkCancelRow buttons = MakeOkCancelRow("&Ok", "E&xit");
    Ok = buttons.Ok;
    btnExit = buttons.Cancel;
    SetBannerLayout(this, pnlTitle, form, buttons.Layout);

    connect(Ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnExit, &QPushButton::clicked, this, [this] {
        // Set before done, which cannot otherwise tell this button from another rejection.
        m_exitPressed = true;
        done(QDialog::Rejected);
    });

    setTabOrder(edPass, Ok);
    FillFields();
    resize(360, sizeHint().height());
}

void TDlgLogin::SetCaption(const std::string &text)
{
    m_logic.caption = text;
    setWindowTitle(ToQt(text));
}

void TDlgLogin::FillFields()
{
    m_logic.FillFields();
    pnlTitle->setText(ToQt(m_logic.title));
    cbUsers->clear();
    for (const std::string &user : m_logic.users)
        cbUsers->addItem(ToQt(user));
    // Must follow the loop: the first item added to an empty combo box becomes current and would
    // overwrite the proposed name.
    cbUsers->setEditText(ToQt(m_logic.proposedUser));
    edOrganize->setText(ToQt(m_logic.organization));
    edPass->setFocus();
}

// After a failed login the password stays in its field, which gets the focus for another try.
void TDlgLogin::done(int result)
{
    if (result == QDialog::Accepted) {
        if (m_logic.TryOk(FromQt(cbUsers->currentText()), FromQt(edPass->text())))
            QDialog::done(QDialog::Accepted);
        else
            edPass->setFocus();
        return;
    }
    // Read and cleared before TryExit, so that a declined exit does not leave the flag set for a
    // later rejection. Without the flag a rejection does nothing.
    const bool exitPressed = m_exitPressed;
    m_exitPressed = false;
    if (exitPressed && m_logic.TryExit())
        QDialog::done(QDialog::Rejected);
}

// Ignoring the event keeps the dialog open on a close request from the window system.
void TDlgLogin::closeEvent(QCloseEvent *event) { event->ignore(); }
