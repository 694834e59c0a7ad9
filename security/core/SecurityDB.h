#pragma once
// The user database: an SQLite file holding the organisation, the protection
// switches, the accounts, the rights matrix and the event history. Accounts
// and rights are kept in memory and every change is written through at once;
// memory follows only changes the database accepted. Every value is bound as
// a statement parameter.

#include "security/core/AccessRights.h"

#include <cstdint>
#include <string>
#include <vector>

struct sqlite3;

namespace security_db {

constexpr std::size_t MaxUserNameLength = 31;
// What the organisation fields accept.
constexpr int MaxOrganizationLength = 64;

struct St_Account {
    std::int16_t accessLevel = 0;
    std::int16_t enabled = 0;       // the column as read; 0 for an account added in this run
    std::string user;               // at most 31 bytes
    std::string password;           // the password hash string
    std::int64_t createTime = 0;    // seconds since 1970 of the local date and time
};

struct St_HistRecord {
    std::int64_t time = 0;          // seconds since 1970 of the local date and time
    std::string user;
    std::string event;
    std::string detail;
};

// Protection settings held in tab_basic.
struct St_SecuritySwitches {
    bool doSecurityProtect = false;
    bool doOverTimeProtect = false;
    bool doDataEditHistoryRecord = false;
    int maxWaitTime = 30;           // idle minutes, 0 to 1000

    bool operator==(const St_SecuritySwitches &) const = default;
};

constexpr int MaxWaitMinutes = 1000;

// The schema file that creates the database, in the program folder.
inline constexpr const char *UserDatabaseSchemaFile = "UserDatabase.sql";

// "YYYY-MM-DD HH:MM:SS" of a local date and time held as seconds since 1970.
std::string FormatLocalTime(std::int64_t seconds);

// Creates a new database file, readable and writable by its owner only, from
// the schema file, with its one basic row naming the program. False when the
// file already exists, the schema cannot be read or a statement fails (a
// partly made file is removed).
bool CreateSecurityDatabase(const std::string &databasePath, const std::string &schemaPath,
                            const std::string &program = "Plexotrace");

class ClSecurityDB {
public:
    explicit ClSecurityDB(const std::string &path = {});
    virtual ~ClSecurityDB();

    ClSecurityDB(const ClSecurityDB &) = delete;
    ClSecurityDB &operator=(const ClSecurityDB &) = delete;

    // Opens an existing database and loads the basic row, the accounts and
    // the rights. A failure (a missing basic row among them) shows a fixed
    // message and leaves it not connected.
    bool Open(const std::string &path);
    void Close();
    bool IsConnected() const { return m_connected; }
    const std::string &GetPath() const { return m_path; }

    const std::string &GetOrganization() const { return m_organization; }
    const std::string &GetProgram() const { return m_program; }
    // Without a database only the value in memory changes. With one, memory
    // follows when the update succeeded; false when it failed.
    bool SetOrganization(const std::string &text);
    bool SetProgram(const std::string &text);

    const St_SecuritySwitches &GetSwitches() const { return m_switches; }
    bool SaveSwitches(const St_SecuritySwitches &switches);

    const St_Account *FindAccount(const std::string &user) const;
    const std::vector<St_Account> &GetAccounts() const { return m_accounts; }
    bool HasAdministrator() const;

    // Number of accounts after the addition; -2 the name exists; -1 no
    // database, an invalid name or level, or a failed statement.
    int AddAccount(const std::string &user, const std::string &passwordHash, int accessLevel);
    // Number of accounts left; -1 no such account; -2 no database or failure.
    int DeleteAccount(const std::string &user);
    // 0; -1 no such account; -2 no database, a bad value or failure.
    int SetPassword(const std::string &user, const std::string &passwordHash);
    int SetAccessLevel(const std::string &user, int accessLevel);

    const RightsMatrix &GetRights() const { return m_rights; }
    // Writes the whole matrix in one transaction (one row per type and
    // operation); the live matrix becomes `rights` only after the commit.
    bool SaveRights(const RightsMatrix &rights);

    // The newest events, at most n, newest first; -1 without a database or on failure.
    int LoadHistory(std::vector<St_HistRecord> &records, int n);
    // 1 on success, -1 without a database or on failure.
    int AddEvent(const std::string &user, const std::string &event, const std::string &detail);

private:
    bool LoadBasic();
    bool LoadAccounts();
    bool LoadRights();
    St_Account *FindStored(const std::string &user);
    bool Exec(const char *sql);
    void ReportError(int code);

    std::vector<St_Account> m_accounts;
    RightsMatrix m_rights{};
    St_SecuritySwitches m_switches;
    std::string m_organization;
    std::string m_program;
    std::string m_path;
    sqlite3 *m_db = nullptr;
    bool m_connected = false;
};

} // namespace security_db
