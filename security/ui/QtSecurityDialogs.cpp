/*
 * Builds each security dialog on the stack and runs it modally. The login, add-user and
 * access-rights calls return true only when the dialog ends as Accepted, so cancelling or closing
 * it gives false.
 */
#include "security/ui/QtSecurityDialogs.h"

#include "security/ui/DlgAccessRight.h"
#include "security/ui/DlgAddUser.h"
#include "security/ui/DlgLogin.h"
#include "security/ui/DlgUserManager.h"

#include <QApplication>
#include <QMetaObject>

bool ClQtSecurityDialogs::ShowLoginDialog(ClAccountManage &manager, const std::string &caption)
{
    TDlgLogin dialog(QApplication::activeWindow(), manager);
    dialog.SetCaption(caption);
    return dialog.exec() == QDialog::Accepted;
}

bool ClQtSecurityDialogs::ShowAddUserDialog(ClAccountManage &manager, En_AddUserMode mode, const St_Account *account,
                                            bool logInAfter)
{
    TDlgAddUser dialog(QApplication::activeWindow(), logInAfter, account, manager);
    dialog.SetMode(mode);
    return dialog.exec() == QDialog::Accepted;
}

bool ClQtSecurityDialogs::ShowAccessRightsDialog(ClAccountManage &manager)
{
    TDlgAccessRight dialog(nullptr, manager);
    return dialog.exec() == QDialog::Accepted;
}

void ClQtSecurityDialogs::ShowUserManagerDialog(ClAccountManage &manager)
{
    TDlgUserManager dialog(QApplication::activeWindow(), manager);
    dialog.LoadSettings();
    // exec runs a nested event loop, so the logic can be reached through this global meanwhile. It
    // is cleared before the dialog that owns the logic is destroyed.
    DlgUserManager = &dialog.GetLogic();
    dialog.exec();
    DlgUserManager = nullptr;
}

void ClQtSecurityDialogs::TerminateApplication()
{
    // A queued call also takes effect when the event loop has not started yet, where a direct quit
    // would do nothing.
    QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
}
