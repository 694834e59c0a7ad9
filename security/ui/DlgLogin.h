#pragma once
// The login dialog. Only its two buttons close it: Exit asks first and
// then ends the program through the caller.

#include "security/core/LoginLogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TDlgLogin : public QDialog {
public:
    TDlgLogin(QWidget *owner, ClAccountManage &manager);

    void SetCaption(const std::string &text);
    void FillFields();

    // Closing with OK logs in; closing with Exit asks first.
    void done(int result) override;
    // Escape and the window frame do not close the dialog.
    void reject() override {}

    QLabel *pnlTitle;
    QLineEdit *edOrganize;
    QComboBox *cbUsers;
    QLineEdit *edPass;
    QPushButton *Ok;
    QPushButton *btnExit;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    ClLoginLogic m_logic;
    bool m_exitPressed = false;
};
