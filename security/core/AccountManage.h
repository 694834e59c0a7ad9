#pragma once
// The one object through which the program deals with users: the login
// state, the administrator-only rules, the rights check and the event
// history of every account change. It owns the user database.

#include "security/core/SecurityDB.h"

#include <memory>
#include <string>
#include <vector>

using security_db::St_Account;
using security_db::St_HistRecord;
using security_db::St_SecuritySwitches;

// Result codes beyond each operation's own 0, -1 and -2.
constexpr int AccountNotPermitted = -3;    // wrong password at login; the caller may not do this
constexpr int AccountEmptyName = -4;
constexpr int AccountProtected = -5;       // "Admin", the last administrator or the caller's own account
constexpr int AccountInvalidValue = -6;    // a name over 31 bytes or a type outside 0-3
constexpr int AccountInvalidPassword = -7; // a password outside the accepted lengths

// Event texts of the event history.
inline constexpr const char *EventLogIn = "Log in";
inline constexpr const char *EventReLogIn = "Re-log in";
inline constexpr const char *EventLogOut = "Log out";
inline constexpr const char *EventAddUser = "Add new user";
inline constexpr const char *EventAddAdministrator = "Add administrator";
inline constexpr const char *EventChangePassword = "Change pasword";
inline constexpr const char *EventChangeUserType = "Change User Type";
inline constexpr const char *EventDeleteUser = "Delete user";
inline constexpr const char *EventSetAccessRights = "Set Access Rights";
inline constexpr const char *EventChangeSettings = "Change Settings";
inline constexpr const char *ForcedLogOutReason = "Forced to log out.";

constexpr int MaxHistoryRecords = 300;

class ClAccountManage {
public:
    ClAccountManage();
    virtual ~ClAccountManage();

    ClAccountManage(const ClAccountManage &) = delete;
    ClAccountManage &operator=(const ClAccountManage &) = delete;

    bool Connect(const std::string &databasePath);
    bool IsConnected() const;

    // The organisation while connected, else empty.
    std::string GetOrganization() const;
    // Before the database is connected only the value in memory changes.
    // Connected: 0, -1 the database failed, -3 the caller is not an
    // administrator (an unchanged text is always accepted).
    int SetOrganization(const std::string &text);
    // The program name, under the same rules as the organisation.
    int SetProgram(const std::string &text);
    std::string GetLastUser() const;

    // 0; -2 no such user (or not connected); -3 wrong password.
    int LogIn(const std::string &user, const std::string &password);
    // 0, or -1 when nobody is logged in.
    int LogOut(const std::string &reason = {});
    bool IsLoggedIn() const { return m_loggedIn; }
    // The logged-in account as it was at login (empty name when nobody is).
    const St_Account &GetCurrentAccount() const { return m_current; }
    bool IsAdministrator() const;
    bool HasAdministrator() const;
    bool HasRight(int operation) const;

    // 0; -1 database failure; -2 exists; -3 caller not an administrator;
    // -4 empty name; -6 name too long or bad type; -7 bad password.
    int AddUser(const std::string &user, const std::string &password, int accessLevel);
    // Sets up "Admin" with the organisation; allowed only while the database
    // has no administrator. 0; -1; -2 an administrator exists; -7.
    int AddAdministrator(const std::string &password, const std::string &organization);
    // The caller's own password, or any as administrator. 0; -1 no such
    // user; -2 database failure; -3; -7.
    int ChangePassword(const std::string &user, const std::string &password);
    // Administrator only. 0; -1 no such user; -2 database failure; -3;
    // -5 "Admin" or the last administrator; -6 bad type.
    int ChangeUserType(const std::string &user, int accessLevel);
    // Administrator only. 0; -1 database failure; -2 no such user; -3;
    // -5 "Admin", the last administrator or the caller's own account.
    int DeleteUser(const std::string &user);

    const St_Account *FindAccount(const std::string &user) const;
    // -1 when not connected (list unchanged), else 0 with a copy of every account.
    int GetAccounts(std::vector<St_Account> &accounts) const;
    // With `load` and connected, the list becomes the newest events (at most
    // 300, newest first). Returns the number of records in the list.
    int GetHistory(std::vector<St_HistRecord> &records, bool load);
    // Records a program event under the logged-in user (the last user when
    // nobody is); the database stamps the time. False when not connected or
    // the write failed.
    bool RecordEvent(const std::string &event, const std::string &detail);

    void GetRights(RightsMatrix &rights) const;
    // Administrator only: saves the matrix, then records it. 0; -1; -3.
    int SetAccessRights(const RightsMatrix &rights, bool isDefault);

    // The protection switches stored in the database.
    St_SecuritySwitches GetSwitches() const;
    // Administrator only when they differ from the stored or the values in
    // force: saves them, records the change and puts them in force (the
    // settings file values follow). 0; -1; -3; -6 bad wait minutes.
    int SetSwitches(const St_SecuritySwitches &switches);

private:
    // The organisation or program name: memory only while unconnected, else
    // written by an administrator when it changes.
    int SetBasicText(const std::string &text, const std::string &stored,
                     bool (security_db::ClSecurityDB::*set)(const std::string &));
    void Record(const std::string &user, const std::string &event, const std::string &detail);
    int AdministratorCount() const;

    std::unique_ptr<security_db::ClSecurityDB> m_database;
    bool m_loggedIn = false;
    St_Account m_current;
    bool m_connected = false;
};
