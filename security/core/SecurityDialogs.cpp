/*
 * Passes requests for security dialogs to one installed presenter and adds the checks, questions
 * and log-outs that belong around them. Without a presenter the dialogs count as cancelled. The
 * presenter pointer is the only state; accounts and the login state stay with the manager that
 * each caller hands in. The two login flows differ in when the old user is logged out: before the
 * dialog in the normal one, after a failed dialog in the overtime one.
 */
#include "security/core/SecurityDialogs.h"

#include "platform/messages/Messages.h"

namespace {

// Not owned: whoever installs a presenter keeps it alive until another one or null is installed.
ISecurityDialogs *g_dialogs = nullptr;

bool ShowAddUserMode(ClAccountManage &manager, En_AddUserMode mode, const St_Account *account, bool logInAfter)
{
    return g_dialogs && g_dialogs->ShowAddUserDialog(manager, mode, account, logInAfter);
}

// Ending the program is only requested here and takes effect after the current event, so the
// function still returns and callers have to handle false.
bool ShowLoginWithCaption(ClAccountManage &manager, const std::string &caption)
{
    const bool ok = g_dialogs && g_dialogs->ShowLoginDialog(manager, caption);
    if (!ok && g_dialogs)
        g_dialogs->TerminateApplication();
    return ok;
}

} // namespace

// Returning the previous presenter lets a caller put it back afterwards.
ISecurityDialogs *SetSecurityDialogs(ISecurityDialogs *dialogs)
{
    ISecurityDialogs *previous = g_dialogs;
    g_dialogs = dialogs;
    return previous;
}

ISecurityDialogs *GetSecurityDialogs() { return g_dialogs; }

bool AskWarningQuestion(const std::string &text, const std::string &caption)
{
    return ShowMessage(text, caption, En_MsgIcon::Warning, En_MsgButtons::YesNo) == En_MsgResult::Yes;
}

bool ShowAddUser(ClAccountManage &manager, bool logInAfter)
{
    if (!manager.IsAdministrator()) {
        ShowError("Only administrator can add a user!");
        return false;
    }
    return ShowAddUserMode(manager, En_AddUserMode::AddUser, nullptr, logInAfter);
}

// Has no administrator check, because EnsureAdministrator needs it when there is no administrator
// yet.
bool ShowSetupAdministrator(ClAccountManage &manager, bool logInAfter)
{
    return ShowAddUserMode(manager, En_AddUserMode::SetupAdministrator, nullptr, logInAfter);
}

bool ShowChangePassword(ClAccountManage &manager, const std::string &user)
{
    const St_Account *account = manager.FindAccount(user);
    // A null account would make the dialog work on the logged-in user, so an unknown name has to
    // stop here.
    if (!account) {
        ShowError("User not found!");
        return false;
    }
    return ShowAddUserMode(manager, En_AddUserMode::ChangePassword, account, false);
}

bool ShowChangeUserType(ClAccountManage &manager, const std::string &user)
{
    const St_Account *account = manager.FindAccount(user);
    if (!account) {
        ShowError("User not found!");
        return false;
    }
    return ShowAddUserMode(manager, En_AddUserMode::ChangeUserType, account, false);
}

bool ShowAccessRights(ClAccountManage &manager) { return g_dialogs && g_dialogs->ShowAccessRightsDialog(manager); }

void ShowUserManagerDialog(ClAccountManage &manager)
{
    if (g_dialogs)
        g_dialogs->ShowUserManagerDialog(manager);
}

int EnsureAdministrator(ClAccountManage &manager, bool logInAfter)
{
    // The set-up dialog opens only when no administrator exists, so 1 means nothing was shown.
    if (manager.HasAdministrator())
        return 1;
    return ShowSetupAdministrator(manager, logInAfter) ? 2 : 0;
}

bool ConfirmLogOut(ClAccountManage &manager)
{
    if (!manager.IsLoggedIn())
        return true;
    // Answering No leaves the user logged in, and ShowLogin then gives up without opening its
    // dialog.
    if (!AskWarningQuestion("User '" + manager.GetCurrentAccount().user +
                                "' will be logged out first, continue anyway?",
                            "Confirm"))
        return false;
    manager.LogOut(ForcedLogOutReason);
    return true;
}

// The old user is logged out before the dialog opens, so cancelling the login does not bring that
// user back.
bool ShowLogin(ClAccountManage &manager, bool reportLogin)
{
    if (!ConfirmLogOut(manager))
        return false;
    const bool ok = ShowLoginWithCaption(manager, "Login");
    if (ok && reportLogin)
        ShowError("User " + manager.GetCurrentAccount().user + " logged in.");
    return ok;
}

bool ShowOvertimeLogin(ClAccountManage &manager)
{
    // The idle user is still logged in while this dialog is open, and no question is asked first.
    if (ShowLoginWithCaption(manager, "Login (Overtime Protected)"))
        return true;
    // The program is ending; the idle user keeps no rights meanwhile.
    manager.LogOut(ForcedLogOutReason);
    return false;
}
