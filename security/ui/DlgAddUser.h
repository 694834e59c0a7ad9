#pragma once
// The add-user dialog in its four modes (add a user, set up the
// administrator, change a password, change a user type).

#include "security/core/AddUserLogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TDlgAddUser : public QDialog {
public:
    TDlgAddUser(QWidget *owner, bool logInAfter, const St_Account *account, ClAccountManage &manager);

    void SetSetupAdministratorMode();
    void SetChangePasswordMode();
    void SetChangeUserTypeMode();
    void SetMode(En_AddUserMode mode);
    bool NeedsPassword() const { return m_logic.NeedsPassword(); }

    // Closing with OK validates and acts; Cancel always closes.
    void done(int result) override;

    QLabel *pnlAttention;
    QLabel *Label4;
    QLineEdit *edOrganize;
    QLabel *Label1;
    QLineEdit *edUserName;
    QLabel *Label2;
    QLineEdit *edPass;
    QLabel *Label3;
    QLineEdit *edConfirmPass;
    QLabel *Label5;
    QComboBox *cbUserType;
    QPushButton *btnOk;
    QPushButton *btnCancel;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ShowMode();
    void Focus(En_AddUserField field);
    void cbUserTypeChange(int index);

    ClAddUserLogic m_logic;
    bool m_suppress = false;
};
