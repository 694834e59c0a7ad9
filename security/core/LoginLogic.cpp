/*
 * Prepares the contents of a login form from the account manager and turns a login result into a
 * message or a closed dialog. FillFields runs on construction and can be called again to refresh
 * the fields, since it rebuilds what it sets.
 */
#include "security/core/LoginLogic.h"

#include "platform/messages/Messages.h"
#include "security/core/SecurityDialogs.h"
#include "security/core/SoftwareSecurity.h"

ClLoginLogic::ClLoginLogic(ClAccountManage &manager) : m_manager(manager) { FillFields(); }

void ClLoginLogic::FillFields()
{
    title = GetSecurityProgramTitle();
    users.clear();
    std::vector<St_Account> accounts;
    if (m_manager.GetAccounts(accounts) == 0)
        for (const St_Account &account : accounts)
            users.push_back(account.user);

    // The logged-in user comes first, then the last user if that account still exists, then the
    // first in the list. Without accounts or a login the proposal stays empty.
    proposedUser.clear();
    const std::string lastUser = m_manager.GetLastUser();
    if (m_manager.IsLoggedIn())
        proposedUser = m_manager.GetCurrentAccount().user;
    else if (!lastUser.empty() && m_manager.FindAccount(lastUser))
        proposedUser = lastUser;
    else if (!users.empty())
        proposedUser = users.front();
    organization = m_manager.GetOrganization();
}

bool ClLoginLogic::TryOk(const std::string &user, const std::string &password)
{
    switch (m_manager.LogIn(user, password)) {
    case 0: return true;
    case AccountNotPermitted: ShowError("Password does not match!"); break;
    case -2: ShowError("User does not exist!"); break;
    default: ShowError("Unknown error, failed to log in"); break;
    }
    return false;
}

bool ClLoginLogic::TryExit() { return AskWarningQuestion("This will close the program, continue anyway?", "Confirm"); }
