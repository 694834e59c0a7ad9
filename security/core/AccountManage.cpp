/*
 * Manages the login session and the accounts, rights and switches in the security database. LogIn
 * keeps the account in m_current, and AddUser, ChangeUserType and DeleteUser check it through
 * IsAdministrator before they change anything. Successful changes to accounts, rights and switches
 * are then written to the history. Connect must come first, since LogIn refuses without a
 * connection. FragConfig holds the switches in force and the last user's name.
 */
#include "security/core/AccountManage.h"

#include "security/core/PasswordHash.h"
#include "settings/FragConfig.h"

using security_db::ClSecurityDB;
using security_db::MaxUserNameLength;
using security_db::MaxWaitMinutes;

ClAccountManage::ClAccountManage() : m_database(std::make_unique<ClSecurityDB>()) {}

// The body runs before the members are destroyed, so LogOut can still record the event in the
// database.
ClAccountManage::~ClAccountManage() { LogOut(); }

bool ClAccountManage::Connect(const std::string &databasePath)
{
    m_connected = m_database->Open(databasePath);
    return m_connected;
}

bool ClAccountManage::IsConnected() const { return m_connected && m_database->IsConnected(); }

std::string ClAccountManage::GetOrganization() const
{
    return IsConnected() ? m_database->GetOrganization() : std::string();
}

// Shared by the organization and program texts, with set naming the database setter to call. Once
// connected, an unchanged text returns 0 ahead of the administrator check, so any user may hand
// back the stored text.
int ClAccountManage::SetBasicText(const std::string &text, const std::string &stored,
                                  bool (ClSecurityDB::*set)(const std::string &))
{
    if (!IsConnected()) {
        (m_database.get()->*set)(text);
        return 0;
    }
    if (text == stored)
        return 0;
    if (!IsAdministrator())
        return AccountNotPermitted;
    return (m_database.get()->*set)(text) ? 0 : -1;
}

int ClAccountManage::SetOrganization(const std::string &text)
{
    return SetBasicText(text, m_database->GetOrganization(), &ClSecurityDB::SetOrganization);
}

int ClAccountManage::SetProgram(const std::string &text)
{
    return SetBasicText(text, m_database->GetProgram(), &ClSecurityDB::SetProgram);
}

std::string ClAccountManage::GetLastUser() const { return FragConfig.LastUser; }

int ClAccountManage::LogIn(const std::string &user, const std::string &password)
{
    if (!IsConnected())
        return -2;
    const St_Account *account = m_database->FindAccount(user);
    if (!account)
        return -2;
    if (!VerifyPassword(password, account->password))
        return AccountNotPermitted;
    // Must come before m_current is replaced, since the comparison needs the previous user: a
    // second log-in as Admin while Admin is logged in is recorded as EventReLogIn, one after a
    // log-out as EventLogIn.
    Record(user, m_loggedIn && m_current.user == user ? EventReLogIn : EventLogIn, {});
    // A copy, so a user type changed later in the database counts from this user's next log-in.
    m_current = *account;
    m_loggedIn = true;
    FragConfig.LastUser = user;
    return 0;
}

int ClAccountManage::LogOut(const std::string &reason)
{
    if (!m_loggedIn || m_current.user.empty())
        return -1;
    // Recorded before the name is cleared. A second call stops above with -1, so the destructor
    // adds no record after an explicit log-out.
    Record(m_current.user, EventLogOut, reason);
    m_current.user.clear();
    m_current.password.clear();
    // The access level is left as it was; this flag is what makes IsAdministrator and HasRight
    // refuse.
    m_loggedIn = false;
    return 0;
}

bool ClAccountManage::IsAdministrator() const
{
    return m_loggedIn && !m_current.user.empty() && m_current.accessLevel == AdministratorLevel;
}

bool ClAccountManage::HasAdministrator() const { return m_database->HasAdministrator(); }

bool ClAccountManage::HasRight(int operation) const
{
    if (!m_loggedIn || operation < 0 || operation >= OperationCount || !IsValidAccessLevel(m_current.accessLevel))
        return false;
    return m_database->GetRights()[static_cast<std::size_t>(m_current.accessLevel)]
                                  [static_cast<std::size_t>(operation)] != 0;
}

int ClAccountManage::AddUser(const std::string &user, const std::string &password, int accessLevel)
{
    if (user.empty())
        return AccountEmptyName;
    if (!IsAdministrator())
        return AccountNotPermitted;
    if (user.size() > MaxUserNameLength || !IsValidAccessLevel(accessLevel))
        return AccountInvalidValue;
    if (!IsAcceptablePassword(password))
        return AccountInvalidPassword;
    if (m_database->FindAccount(user))
        return -2;
    const std::string hash = HashPassword(password);
    if (hash.empty())
        return -1;
    // A positive result means success. Of the failures, -2 is passed on, the code used above for a
    // taken name, and the others become -1.
    const int result = m_database->AddAccount(user, hash, accessLevel);
    if (result <= 0)
        return result == -2 ? -2 : -1;
    Record(m_current.user, EventAddUser, user);
    return 0;
}

// Needs no log-in, because it creates the first administrator: once an administrator or an account
// with the built-in name exists, it returns -2.
int ClAccountManage::AddAdministrator(const std::string &password, const std::string &organization)
{
    if (!IsConnected())
        return -1;
    if (m_database->HasAdministrator() || m_database->FindAccount(AdministratorName))
        return -2;
    if (!IsAcceptablePassword(password))
        return AccountInvalidPassword;
    const std::string hash = HashPassword(password);
    if (hash.empty())
        return -1;
    const int result = m_database->AddAccount(AdministratorName, hash, AdministratorLevel);
    if (result <= 0)
        return result == -2 ? -2 : -1;
    Record("System", EventAddAdministrator, {});
    if (!organization.empty() && organization != m_database->GetOrganization())
        m_database->SetOrganization(organization);
    return 0;
}

int ClAccountManage::ChangePassword(const std::string &user, const std::string &password)
{
    // Users may change their own password, an administrator anyone's.
    if (!m_loggedIn || (m_current.user != user && !IsAdministrator()))
        return AccountNotPermitted;
    if (!m_database->FindAccount(user))
        return -1;
    if (!IsAcceptablePassword(password))
        return AccountInvalidPassword;
    const std::string hash = HashPassword(password);
    if (hash.empty())
        return -2;
    const int result = m_database->SetPassword(user, hash);
    if (result == 0)
        Record(m_current.user, EventChangePassword, user);
    return result;
}

int ClAccountManage::ChangeUserType(const std::string &user, int accessLevel)
{
    if (!IsAdministrator())
        return AccountNotPermitted;
    const St_Account *account = m_database->FindAccount(user);
    if (!account)
        return -1;
    if (!IsValidAccessLevel(accessLevel))
        return AccountInvalidValue;
    // The built-in account keeps its type, and the last administrator can't be demoted. For
    // another account at level 3, a change to level 2 is allowed with two administrators and
    // returns AccountProtected with one; a change from 3 to 3 passes either way.
    if (user == AdministratorName ||
        (account->accessLevel == AdministratorLevel && accessLevel != AdministratorLevel && AdministratorCount() <= 1))
        return AccountProtected;
    const int result = m_database->SetAccessLevel(user, accessLevel);
    if (result == 0)
        Record(m_current.user, EventChangeUserType, user);
    return result;
}

int ClAccountManage::DeleteUser(const std::string &user)
{
    if (!IsAdministrator())
        return AccountNotPermitted;
    const St_Account *account = m_database->FindAccount(user);
    if (!account)
        return -2;
    // Users can't delete the account their own session runs on either.
    if (user == AdministratorName || user == m_current.user ||
        (account->accessLevel == AdministratorLevel && AdministratorCount() <= 1))
        return AccountProtected;
    const int result = m_database->DeleteAccount(user);
    // The database's -1 becomes -2, the code used above for an unknown user; other negative
    // results become -1.
    if (result == -1)
        return -2;
    if (result < 0)
        return -1;
    Record(m_current.user, EventDeleteUser, user);
    return 0;
}

const St_Account *ClAccountManage::FindAccount(const std::string &user) const { return m_database->FindAccount(user); }

int ClAccountManage::GetAccounts(std::vector<St_Account> &accounts) const
{
    if (!IsConnected())
        return -1;
    accounts = m_database->GetAccounts();
    return 0;
}

int ClAccountManage::GetHistory(std::vector<St_HistRecord> &records, bool load)
{
    if (load && IsConnected()) {
        // Read into a local list so that a failed load leaves the caller's records as they were;
        // the count returned is then that of the old records.
        std::vector<St_HistRecord> read;
        if (m_database->LoadHistory(read, MaxHistoryRecords) >= 0)
            records = std::move(read);
    }
    return static_cast<int>(records.size());
}

void ClAccountManage::GetRights(RightsMatrix &rights) const { rights = m_database->GetRights(); }

int ClAccountManage::SetAccessRights(const RightsMatrix &rights, bool isDefault)
{
    if (!IsAdministrator())
        return AccountNotPermitted;
    if (!m_database->SaveRights(rights))
        return -1;
    Record(m_current.user, EventSetAccessRights, isDefault ? "default value" : "");
    return 0;
}

St_SecuritySwitches ClAccountManage::GetSwitches() const { return m_database->GetSwitches(); }

int ClAccountManage::SetSwitches(const St_SecuritySwitches &switches)
{
    if (switches.maxWaitTime < 0 || switches.maxWaitTime > MaxWaitMinutes)
        return AccountInvalidValue;
    ClFragConfig &ini = FragConfig;
    // The switches live in two places, the database and the settings in force, and the call ends
    // early when both already match.
    const St_SecuritySwitches inForce{ini.DoSecurityProtect, ini.DoOverTimeProtect, ini.DoDataEditHistoryRecord,
                                      ini.MaxWaitTime};
    const bool stored = IsConnected() && switches == m_database->GetSwitches();
    if (stored && switches == inForce)
        return 0;
    if (!IsAdministrator())
        return AccountNotPermitted;
    // Values already stored aren't saved again. With a MaxWaitTime of 10 stored and 5 in force,
    // asking for 10 skips the save but still records the change and puts 10 in force.
    if (!stored && !m_database->SaveSwitches(switches))
        return -1;
    auto flag = [](bool on) { return on ? "1" : "0"; };
    Record(m_current.user, EventChangeSettings,
           std::string("DoSecurityProtect=") + flag(switches.doSecurityProtect) +
               ", DoOverTimeProtect=" + flag(switches.doOverTimeProtect) +
               ", DoDataEditHistoryRecord=" + flag(switches.doDataEditHistoryRecord) +
               ", MaxWaitTime=" + std::to_string(switches.maxWaitTime));
    // Set after the save, so a failed save leaves the settings in force untouched.
    ini.DoSecurityProtect = switches.doSecurityProtect;
    ini.DoOverTimeProtect = switches.doOverTimeProtect;
    ini.DoDataEditHistoryRecord = switches.doDataEditHistoryRecord;
    ini.MaxWaitTime = switches.maxWaitTime;
    return 0;
}

bool ClAccountManage::RecordEvent(const std::string &event, const std::string &detail)
{
    if (!IsConnected())
        return false;
    // With nobody logged in, the event goes under the last user's name kept in the settings.
    return m_database->AddEvent(m_loggedIn ? m_current.user : GetLastUser(), event, detail) == 1;
}

void ClAccountManage::Record(const std::string &user, const std::string &event, const std::string &detail)
{
    m_database->AddEvent(user, event, detail);
}

int ClAccountManage::AdministratorCount() const
{
    int count = 0;
    for (const St_Account &account : m_database->GetAccounts())
        count += account.accessLevel == AdministratorLevel ? 1 : 0;
    return count;
}
