#pragma once
// The user manager: users, event history, protection settings and the
// organisation.

#include "security/core/UserManagerLogic.h"

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidget;
class QAction;

class TDlgUserManager : public QDialog {
public:
    TDlgUserManager(QWidget *owner, ClAccountManage &manager);

    ClUserManagerLogic &GetLogic() { return m_logic; }
    void LoadSettings();
    // Shows the logic's lists, caption and settings.
    void ShowState();

    // OK saves and checks; the window frame closes as Cancel.
    void done(int result) override;

    // The selected row of the user list, -1 for none.
    int SelectedUserRow() const;

    QTabWidget *PageControl1;
    QTreeWidget *lvUsers;
    QMenu *popupUsers;
    QAction *ChangeuserType1;
    QAction *DeleteUser1;
    QPushButton *btnAddUser;
    QPushButton *btnPass;
    QLabel *Label3;
    QLineEdit *edOrganize;
    QPushButton *btnRights;
    QPushButton *btnChangeUser;
    QTreeWidget *lvHistory;
    QGroupBox *grpWait;
    QLabel *Label1;
    QSpinBox *edWaitTime;   // the edit with its up-down control
    QLabel *Label2;
    QCheckBox *chkOverTime;
    QCheckBox *chkRecordEditHistory;
    QCheckBox *chkUserProtect;
    QPushButton *Button4;

private:
    void ShowLists();
    void ShowSettings();

    ClUserManagerLogic m_logic;
    bool m_suppress = false;
};
