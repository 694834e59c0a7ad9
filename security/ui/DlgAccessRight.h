#pragma once
// The access-rights dialog over a copy of the rights matrix.

#include "security/core/AccessRightLogic.h"

#include <QDialog>

class QLabel;
class QListWidget;
class QPushButton;

class TDlgAccessRight : public QDialog {
public:
    TDlgAccessRight(QWidget *owner, ClAccountManage &manager);

    ClAccessRightLogic &GetLogic() { return m_logic; }
    // Closing with OK applies the changes after asking.
    void done(int result) override;

    QLabel *Label1;
    QListWidget *lstUserType;
    QLabel *Label2;
    QListWidget *chklstRights;
    QLabel *Label3;
    QListWidget *lstUsers;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *btnDefault;

private:
    void ShowState();

    ClAccessRightLogic m_logic;
    bool m_suppress = false;
};
