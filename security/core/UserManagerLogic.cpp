/*
 * Runs the logic behind the user manager form: the form calls a handler, the handler checks rights
 * and calls the account manager or a dialog, and the lists are rebuilt after success. Setting
 * edits only collect in `settings`; nothing is stored until TryOk calls SaveSettings, which
 * compares them with the snapshot in m_loaded. The constructor fills the lists and caption but not
 * the settings, so LoadSettings must run before the settings page is shown or saved.
 */
#include "security/core/UserManagerLogic.h"

#include "platform/messages/Messages.h"
#include "security/core/SecurityDialogs.h"
#include "settings/FragConfig.h"

ClUserManagerLogic *DlgUserManager = nullptr;

namespace {

const char *const kOnlyAdministratorSetting = "Only administrator can change this setting!";

} // namespace

ClUserManagerLogic::ClUserManagerLogic(ClAccountManage &manager) : m_manager(manager)
{
    RefreshUsers();
    RefreshHistory();
    UpdateCaption();
}

ClUserManagerLogic::~ClUserManagerLogic()
{
    // Only the registered instance clears the pointer, so destroying another one leaves the open
    // form reachable.
    if (DlgUserManager == this)
        DlgUserManager = nullptr;
}

void ClUserManagerLogic::RefreshUsers()
{
    m_users.clear();
    std::vector<St_Account> accounts;
    // The rows are already cleared here, so a failed read shows an empty list instead of outdated
    // users.
    if (m_manager.GetAccounts(accounts) != 0)
        return;
    for (const St_Account &account : accounts)
        m_users.push_back({account.user, GetUserTypeName(account.accessLevel),
                           security_db::FormatLocalTime(account.createTime)});
}

void ClUserManagerLogic::RefreshHistory()
{
    m_history.clear();
    std::vector<St_HistRecord> records;
    m_manager.GetHistory(records, true);
    for (const St_HistRecord &record : records)
        m_history.push_back({security_db::FormatLocalTime(record.time), record.user, record.event, record.detail});
    // Still empty during the constructor's own call, since the callback can only be assigned
    // afterwards.
    if (onRefreshed)
        onRefreshed();
}

void ClUserManagerLogic::UpdateCaption()
{
    // With user Anna logged in this gives "User Manager - 'Anna' logged in", otherwise "User
    // Manager - No user".
    m_caption = "User Manager - " + (m_manager.IsLoggedIn()
                                         ? "'" + m_manager.GetCurrentAccount().user + "' logged in"
                                         : std::string("No user"));
}

void ClUserManagerLogic::RefreshAll()
{
    RefreshUsers();
    RefreshHistory();
    UpdateCaption();
}

// Also discards unsaved edits, which SaveSettings relies on after a refusal. The switches come
// from FragConfig, the organization from the account manager.
void ClUserManagerLogic::LoadSettings()
{
    const ClFragConfig &ini = FragConfig;
    settings.userProtect = ini.DoSecurityProtect;
    settings.overTime = ini.DoOverTimeProtect;
    settings.waitTime = ini.MaxWaitTime;
    settings.recordEditHistory = ini.DoDataEditHistoryRecord;
    settings.organization = m_manager.GetOrganization();
    m_loaded = settings;
    m_organizationChanged = false;
}

// Writes only what differs from m_loaded, switches first. m_loaded moves forward only when both
// parts succeed, so after a failed organization write the next OK sends changed switches again.
bool ClUserManagerLogic::SaveSettings()
{
    St_SecuritySwitches switches{settings.userProtect, settings.overTime, settings.recordEditHistory,
                                 settings.waitTime};
    const St_SecuritySwitches loaded{m_loaded.userProtect, m_loaded.overTime, m_loaded.recordEditHistory,
                                     m_loaded.waitTime};
    if (!(switches == loaded)) {
        const int result = m_manager.SetSwitches(switches);
        // These two refusals reload everything, dropping a pending organization edit too; other
        // failures keep the edits so that OK can be tried again.
        if (result == AccountNotPermitted || result == AccountInvalidValue) {
            ShowError(kOnlyAdministratorSetting);
            LoadSettings();
            return false;
        }
        if (result != 0)
            return false;
    }
    // The flag is set only when an administrator edits the text, so a value that merely differs is
    // not written without it.
    if (m_organizationChanged && settings.organization != m_loaded.organization &&
        m_manager.SetOrganization(settings.organization) != 0) {
        settings.organization = m_manager.GetOrganization();
        return false;
    }
    m_loaded = settings;
    m_organizationChanged = false;
    return true;
}

void ClUserManagerLogic::AddUserClicked()
{
    // A result of 2 needs the full refresh, caption included, even when the add dialog is
    // cancelled.
    const int ensured = EnsureAdministrator(m_manager, true);
    const bool added = ShowAddUser(m_manager, false);
    if (ensured == 2 || added)
        RefreshAll();
}

void ClUserManagerLogic::DeleteUserClicked(int row)
{
    // Checked before the cast to size_t, which would turn -1 into a huge index.
    if (row < 0 || row >= static_cast<int>(m_users.size()))
        return;
    // A copy, so the name stays valid if m_users is rebuilt while the question is open.
    const std::string user = m_users[static_cast<std::size_t>(row)].user;
    if (!AskWarningQuestion("User '" + user + "' will be deleted, continue?", "Confirm"))
        return;
    switch (m_manager.DeleteUser(user)) {
    case 0:
        RefreshUsers();
        RefreshHistory();
        break;
    case -1: ShowError("File access error!"); break;
    case -2: ShowError("User does not exist!"); break;
    case AccountNotPermitted: ShowError("Only administrator can delete a user!"); break;
    case AccountProtected:
        ShowError("User 'Admin', the last administrator and the logged-in user cannot be deleted!");
        break;
    default: break;
    }
}

void ClUserManagerLogic::PasswordClicked()
{
    if (!m_manager.IsLoggedIn()) {
        ShowError("Please login first!");
        return;
    }
    if (ShowChangePassword(m_manager, m_manager.GetCurrentAccount().user)) {
        RefreshUsers();
        RefreshHistory();
    }
}

void ClUserManagerLogic::ChangeUserTypeClicked(int row)
{
    // Tested before the row, so a user without the right gets the message even with nothing
    // selected.
    if (!m_manager.IsAdministrator()) {
        ShowError("Only administrator can change user type!");
        return;
    }
    if (row < 0 || row >= static_cast<int>(m_users.size()))
        return;
    const std::string user = m_users[static_cast<std::size_t>(row)].user;
    if (user == AdministratorName) {
        ShowError("Cannot change the user type of user 'Admin'!");
        return;
    }
    if (ShowChangeUserType(m_manager, user)) {
        RefreshUsers();
        RefreshHistory();
    }
}

void ClUserManagerLogic::ChangeUserClicked()
{
    if (ShowLogin(m_manager, true)) {
        // The caption goes first because RefreshHistory fires onRefreshed, and a callback reading
        // the caption should find the new user.
        UpdateCaption();
        RefreshHistory();
    }
}

void ClUserManagerLogic::RightsClicked() { ShowAccessRights(m_manager); }

void ClUserManagerLogic::OrganizationEdited(const std::string &text)
{
    if (m_manager.IsAdministrator()) {
        settings.organization = text.substr(0, security_db::MaxOrganizationLength);
        m_organizationChanged = true;
        return;
    }
    ShowError(kOnlyAdministratorSetting);
    settings.organization = m_manager.GetOrganization();
}

void ClUserManagerLogic::UserProtectClicked(bool checked)
{
    // Runs before the rights check, so that check sees the login state this call leaves behind.
    const int ensured = EnsureAdministrator(m_manager, true);
    if (m_manager.IsAdministrator()) {
        settings.userProtect = checked;
        if (ensured == 2)
            RefreshAll();
        return;
    }
    ShowError(kOnlyAdministratorSetting);
    // A refused click goes back to the configured value, not to the previous unsaved edit.
    settings.userProtect = FragConfig.DoSecurityProtect;
}

void ClUserManagerLogic::OverTimeClicked(bool checked)
{
    if (!m_manager.IsAdministrator()) {
        ShowError(kOnlyAdministratorSetting);
        settings.overTime = FragConfig.DoOverTimeProtect;
        return;
    }
    settings.overTime = checked;
}

void ClUserManagerLogic::RecordEditHistoryClicked(bool checked)
{
    if (!m_manager.IsAdministrator()) {
        ShowError(kOnlyAdministratorSetting);
        settings.recordEditHistory = FragConfig.DoDataEditHistoryRecord;
        return;
    }
    settings.recordEditHistory = checked;
}

// Saving comes first because the check below reads FragConfig, not settings.userProtect. A false
// from the later checks keeps the form open but does not undo the save.
bool ClUserManagerLogic::TryOk()
{
    if (!SaveSettings())
        return false;
    if (FragConfig.DoSecurityProtect) {
        if (EnsureAdministrator(m_manager, true) == 0) {
            ShowError("The Admin must be setup when the user protection is turned on!");
            return false;
        }
    } else if (m_manager.IsLoggedIn()) {
        if (!AskWarningQuestion("User Management Protection is not activated, click OK to continue?", "Warning"))
            return false;
    }
    return true;
}
