#pragma once
// The security dialogs as the core sees them. The Qt layer installs the
// presenter that shows the real forms; tests install a scripted one. The
// free functions hold what the callers do around each dialog.

#include "security/core/AccountManage.h"

#include <string>

enum class En_AddUserMode { AddUser = 0, SetupAdministrator = 1, ChangePassword = 2, ChangeUserType = 3 };

class ISecurityDialogs {
public:
    virtual ~ISecurityDialogs() = default;
    // The login dialog with its caption; true when it ended with OK (a user
    // logged in), false when the user confirmed Exit.
    virtual bool ShowLoginDialog(ClAccountManage &manager, const std::string &caption) = 0;
    // The add-user dialog in a mode, on a copy of `account` (null: the
    // logged-in account); true when it ended with OK.
    virtual bool ShowAddUserDialog(ClAccountManage &manager, En_AddUserMode mode, const St_Account *account,
                                   bool logInAfter) = 0;
    // The access-rights dialog; true when it ended with OK.
    virtual bool ShowAccessRightsDialog(ClAccountManage &manager) = 0;
    // The user manager, modal.
    virtual void ShowUserManagerDialog(ClAccountManage &manager) = 0;
    // Ends the program once the current event is done.
    virtual void TerminateApplication() = 0;
};

// Installs the presenter (null: none, every dialog counts as cancelled).
// Returns the previous one.
ISecurityDialogs *SetSecurityDialogs(ISecurityDialogs *dialogs);
ISecurityDialogs *GetSecurityDialogs();

// Yes/no question with the warning icon; true for Yes.
bool AskWarningQuestion(const std::string &text, const std::string &caption);

// The dialog in mode 0; refused with a message unless an administrator is logged in.
bool ShowAddUser(ClAccountManage &manager, bool logInAfter);
bool ShowSetupAdministrator(ClAccountManage &manager, bool logInAfter);
// "User not found!" when the account does not exist.
bool ShowChangePassword(ClAccountManage &manager, const std::string &user);
bool ShowChangeUserType(ClAccountManage &manager, const std::string &user);
bool ShowAccessRights(ClAccountManage &manager);
void ShowUserManagerDialog(ClAccountManage &manager);

// 1 when an administrator exists; otherwise the set-up dialog: 2 when it
// ended with OK, else 0.
int EnsureAdministrator(ClAccountManage &manager, bool logInAfter);
// Asks before the logged-in user is logged out; true when nobody is logged
// in any more.
bool ConfirmLogOut(ClAccountManage &manager);
// The login flow; Exit ends the program. True when a user logged in.
bool ShowLogin(ClAccountManage &manager, bool reportLogin);
bool ShowOvertimeLogin(ClAccountManage &manager);
