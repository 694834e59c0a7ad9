/*
 * Edits a private copy of the rights matrix for a dialog and hands it to the account manager when
 * OK is confirmed. Selecting a user type fills the check boxes from that type's row and lists its
 * users; an administrator's click goes from the boxes back into the row. Two flags, changed and
 * defaults, travel with the copy and decide whether OK asks and what is recorded.
 */
#include "security/core/AccessRightLogic.h"

#include "platform/messages/Messages.h"
#include "security/core/SecurityDialogs.h"

namespace {

const char *const kOnlyAdministrator = "Only administrator can change user type!";

} // namespace

ClAccessRightLogic::ClAccessRightLogic(ClAccountManage &manager) : m_manager(manager)
{
    m_manager.GetRights(m_rights);
    m_selected = 0;
    ShowRights();
    FillUsers();
}

void ClAccessRightLogic::ShowRights()
{
    // An invalid selection leaves every box cleared, and m_shown keeps the last valid type.
    m_checks.fill(false);
    if (!IsValidAccessLevel(m_selected))
        return;
    for (int op = 0; op < OperationCount; ++op)
        m_checks[static_cast<std::size_t>(op)] = m_rights[static_cast<std::size_t>(m_selected)][static_cast<std::size_t>(op)] != 0;
    m_shown = m_selected;
}

void ClAccessRightLogic::TakeRights()
{
    if (!IsValidAccessLevel(m_selected))
        return;
    auto &row = m_rights[static_cast<std::size_t>(m_selected)];
    for (int op = 0; op < OperationCount; ++op) {
        const bool checked = m_checks[static_cast<std::size_t>(op)];
        // Compared as yes or no, so a stored nonzero value such as 2 with its box ticked stays 2
        // and counts as no change.
        if (checked != (row[static_cast<std::size_t>(op)] != 0)) {
            row[static_cast<std::size_t>(op)] = checked ? 1 : 0;
            m_changed = true;
            m_defaults = false;
        }
    }
}

void ClAccessRightLogic::FillUsers()
{
    m_users.clear();
    std::vector<St_Account> accounts;
    if (m_manager.GetAccounts(accounts) != 0)
        return;
    for (const St_Account &account : accounts)
        if (account.accessLevel == m_selected)
            m_users.push_back(account.user);
}

void ClAccessRightLogic::SelectType(int type)
{
    m_selected = IsValidAccessLevel(type) ? type : -1;
    ShowRights();
    FillUsers();
}

void ClAccessRightLogic::RightClicked(int operation, bool checked)
{
    if (operation < 0 || operation >= OperationCount)
        return;
    m_checks[static_cast<std::size_t>(operation)] = checked;
    if (m_manager.IsAdministrator()) {
        TakeRights();
        return;
    }
    ShowError(kOnlyAdministrator);
    // Fills the boxes from the row again, which undoes the refused click stored above.
    ShowRights();
}

void ClAccessRightLogic::SetDefaultClicked()
{
    if (!m_manager.IsAdministrator()) {
        ShowError(kOnlyAdministrator);
        return;
    }
    if (!AskWarningQuestion("This will set the access rights with default values, continue anyway?", "Warning"))
        return;
    m_rights = DefaultRights();
    ShowRights();
    m_changed = true;
    m_defaults = true;
}

bool ClAccessRightLogic::TryOk()
{
    if (!m_changed)
        return true;
    if (!AskWarningQuestion("The changes on access rights will be applied, continue anyway?", "Warning"))
        return false;
    if (m_manager.SetAccessRights(m_rights, m_defaults) != 0)
        return false;
    // A failed save returns before this and keeps the flag, so the next OK asks again.
    m_changed = false;
    return true;
}
