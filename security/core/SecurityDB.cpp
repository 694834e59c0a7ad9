/*
 * Keeps user accounts, access rights, protection switches and an event history in an SQLite file,
 * with all but the history mirrored in memory. A small statement wrapper carries its first error
 * through binding and stepping, so callers test the result once at the end. Opening reads the
 * basic row, then the accounts, then the rights, and drops the connection if one of them fails.
 * Changes run their SQL first and touch the members only after it succeeded, so the getters and
 * lookups answer from memory without a query. Events are written and read straight from the file.
 */
#include "security/core/SecurityDB.h"

#include "platform/messages/Messages.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <system_error>

namespace security_db {

namespace {

// One prepared statement; values are bound, never spliced into the text.
class ClStatement {
public:
    // When preparing fails, SQLite leaves the statement null and the code stays in m_rc, so the
    // later Bind and Step calls do nothing.
    ClStatement(sqlite3 *db, const char *sql)
    {
        m_rc = sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr);
    }
    // Finalizing a null statement is a no-op, which covers a failed prepare.
    ~ClStatement() { sqlite3_finalize(m_stmt); }
    // A copy would finalize the same statement twice.
    ClStatement(const ClStatement &) = delete;
    ClStatement &operator=(const ClStatement &) = delete;

    // m_rc also holds the last step result, so a ready row and a normal end count as success too.
    bool Ok() const { return m_rc == SQLITE_OK || m_rc == SQLITE_ROW || m_rc == SQLITE_DONE; }
    int Code() const { return m_rc; }

    ClStatement &Bind(int index, const std::string &text)
    {
        // The first failed bind sticks and the rest of the chain is skipped. SQLITE_TRANSIENT
        // makes SQLite copy the text, so a temporary argument may be gone before Step runs.
        if (Ok())
            m_rc = sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
        return *this;
    }
    ClStatement &Bind(int index, std::int64_t value)
    {
        if (Ok())
            m_rc = sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }

    // True while a row is ready; false at the end or on failure (see Ok()).
    bool Step()
    {
        if (!Ok())
            return false;
        m_rc = sqlite3_step(m_stmt);
        return m_rc == SQLITE_ROW;
    }
    // Runs a statement that returns no rows.
    bool Run()
    {
        Step();
        // A statement that yields a row leaves SQLITE_ROW here and so counts as failed;
        // AddAccount, which uses RETURNING, calls Step itself.
        return m_rc == SQLITE_DONE;
    }
    // Makes the statement ready for new values. It also wipes a recorded error, so a loop has to
    // check the result of one round before it resets for the next, as SaveRights does.
    void Reset()
    {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_rc = SQLITE_OK;
    }

    std::string Text(int column) const
    {
        // The text has to be fetched before its byte count, because fetching may convert the value
        // and the count then refers to the converted form. NULL becomes an empty string.
        const unsigned char *text = sqlite3_column_text(m_stmt, column);
        return text ? std::string(reinterpret_cast<const char *>(text),
                                  static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)))
                    : std::string();
    }
    // NULL reads as 0, so a column where 0 has a meaning of its own needs IsNull as well.
    std::int64_t Int(int column) const { return sqlite3_column_int64(m_stmt, column); }
    bool IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

private:
    sqlite3_stmt *m_stmt = nullptr;
    int m_rc = SQLITE_OK;
};

// Length is counted in bytes: 31 pass, 32 do not. Loading and adding accounts share this test.
bool IsValidUserName(const std::string &user) { return !user.empty() && user.size() <= MaxUserNameLength; }

// 0 refused, anything else allowed; values beyond 16 bits read as allowed.
std::int16_t RightValue(std::int64_t value)
{
    // Plain narrowing would turn 65536 into 0 and so an allowed right into a refused one; here it
    // gives 1, while 5 or -5 pass unchanged.
    if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max())
        return 1;
    return static_cast<std::int16_t>(value);
}

} // namespace

// The seconds already stand for local time, so they are split with gmtime_r; localtime_r would add
// the zone offset a second time. For example, 3661 gives "1970-01-01 01:01:01". The result is
// empty when the value cannot be converted.
std::string FormatLocalTime(std::int64_t seconds)
{
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm parts{};
    if (!gmtime_r(&t, &parts))
        return {};
    // A four-digit year needs 19 characters and the terminator; the rest leaves room for longer
    // years.
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
    return text;
}

bool CreateSecurityDatabase(const std::string &databasePath, const std::string &schemaPath,
                            const std::string &program)
{
    std::error_code ec;
    // If the check itself fails, the file is taken as present and nothing is created.
    if (std::filesystem::exists(databasePath, ec) || ec)
        return false;
    // The schema is read before the database file is made, so an unreadable or empty schema leaves
    // no file behind.
    std::ifstream in(schemaPath, std::ios::binary);
    if (!in)
        return false;
    const std::string schema((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (schema.empty())
        return false;

    // The file is made here so that it is never readable by others; SQLite
    // gives its side files the same permissions.
    const int fd = ::open(databasePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // O_EXCL makes the open fail if the file appeared after the check above, so the clean-up
    // further down removes only a file made by this call.
    if (fd < 0)
        return false;
    ::close(fd);

    sqlite3 *db = nullptr;
    // SQLite accepts the empty file as a new database, so no create flag is needed.
    int rc = sqlite3_open_v2(databasePath.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);
    // The transaction begun here stays open until the COMMIT below, so schema and basic row arrive
    // together. The added semicolon lets the schema text end without one.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, ("BEGIN;" + schema + ";").c_str(), nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        // The block ends the statement's life before the commit and the close; sqlite3_close
        // refuses a connection that still has statements.
        ClStatement insert(db, "INSERT INTO tab_basic (program, organization) VALUES (?, ?)");
        rc = insert.Bind(1, program).Bind(2, std::string("Brindlecorex")).Run() ? SQLITE_OK : SQLITE_ERROR;
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    // Closing rolls back a transaction left open by a failure, and it has to come before the file
    // is removed.
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        // A leftover file would make the next attempt stop at the existence check.
        std::filesystem::remove(databasePath, ec);
        return false;
    }
    return true;
}

// Only remembers the path; connecting takes a call to Open.
ClSecurityDB::ClSecurityDB(const std::string &path) : m_path(path) {}

ClSecurityDB::~ClSecurityDB() { Close(); }

// Shows SQLite's general text for the code rather than the connection's last message, so it also
// works for a code chosen by the caller, such as SQLITE_CORRUPT in LoadBasic.
void ClSecurityDB::ReportError(int code)
{
    ShowMessage(std::string("User management database error: ") + sqlite3_errstr(code) + ".",
                "Brindlecorex Plexotrace");
}

// For fixed SQL without values, such as the transaction commands of SaveRights.
bool ClSecurityDB::Exec(const char *sql)
{
    const int rc = sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        ReportError(rc);
        return false;
    }
    return true;
}

bool ClSecurityDB::Open(const std::string &path)
{
    Close();
    int rc = sqlite3_open_v2(path.c_str(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
    // A lock held by another connection is waited on for up to two seconds before a statement
    // fails as busy.
    if (rc == SQLITE_OK)
        rc = sqlite3_busy_timeout(m_db, 2000);
    if (rc != SQLITE_OK) {
        // SQLite usually hands back a handle even when opening fails, so Close has to release it.
        ReportError(rc);
        Close();
        return false;
    }
    // m_db is set but m_connected is not yet. LoadRights may already write through SaveRights,
    // which is why the writing methods test m_db and not the connected flag.
    if (!LoadBasic() || !LoadAccounts() || !LoadRights()) {
        Close();
        return false;
    }
    m_path = path;
    m_connected = true;
    return true;
}

// May be called repeatedly, and on a half-opened connection. Statements live only inside the
// methods that use them, so none is left to make sqlite3_close refuse.
void ClSecurityDB::Close()
{
    if (m_db)
        sqlite3_close(m_db);
    m_db = nullptr;
    m_connected = false;
}

bool ClSecurityDB::LoadBasic()
{
    ClStatement query(m_db, "SELECT organization, program, do_security_protect, do_overtime_protect, "
                            "do_edit_history_record, max_wait_time FROM tab_basic ORDER BY rowid LIMIT 1");
    // Step is false both for an empty table and for an error. Ok() tells them apart: an empty
    // table ends normally and is reported as corrupt, an error with its own code.
    if (!query.Step()) {
        // Without its basic row the protection switches are unknown: damaged.
        ReportError(query.Ok() ? SQLITE_CORRUPT : query.Code());
        return false;
    }
    m_organization = query.Text(0);
    m_program = query.Text(1);
    // Held in 64 bits until it is limited below, so a huge stored number cannot wrap into the
    // range: -5 becomes 0, 5000 becomes 1000 and 30 stays.
    const std::int64_t wait = query.Int(5);
    m_switches.doSecurityProtect = query.Int(2) != 0;
    m_switches.doOverTimeProtect = query.Int(3) != 0;
    m_switches.doDataEditHistoryRecord = query.Int(4) != 0;
    m_switches.maxWaitTime = wait < 0 ? 0 : wait > MaxWaitMinutes ? MaxWaitMinutes : static_cast<int>(wait);
    return true;
}

bool ClSecurityDB::LoadAccounts()
{
    ClStatement query(m_db, "SELECT \"user\", password, access_level, CAST(strftime('%s', create_time) AS INTEGER), enabled "
                            "FROM tab_user ORDER BY rowid");
    // Rows are gathered in a local list, so a read that fails midway leaves m_accounts as it was.
    std::vector<St_Account> accounts;
    while (query.Step()) {
        St_Account account;
        account.user = query.Text(0);
        account.password = query.Text(1);
        // The 64-bit value is kept for comparison with its narrowed form: 4294967297 would narrow
        // to 1 but differs from it, so the row is skipped. NULL would read as level 0 and is
        // tested separately.
        const std::int64_t level = query.Int(2);
        // An account with a name or type the program cannot hold is never loaded, so it cannot log in.
        if (query.IsNull(2) || !IsValidAccessLevel(static_cast<int>(level)) || level != static_cast<int>(level) ||
            !IsValidUserName(account.user))
            continue;
        account.accessLevel = static_cast<std::int16_t>(level);
        account.createTime = query.Int(3);
        account.enabled = query.Int(4) != 0 ? 1 : 0;
        accounts.push_back(std::move(account));
    }
    // The loop also ends on an error, so a normal end has to be confirmed before the list is taken
    // over.
    if (!query.Ok()) {
        ReportError(query.Code());
        return false;
    }
    m_accounts = std::move(accounts);
    return true;
}

bool ClSecurityDB::LoadRights()
{
    // Starting from the defaults gives a value to each operation that has no row in the table.
    RightsMatrix rights = DefaultRights();
    ClStatement query(m_db, "SELECT access_level, right_name, right_enabled FROM tab_level_right_def ORDER BY rowid");
    int rows = 0;
    while (query.Step()) {
        // Rows that are skipped below count too, so a table holding only unknown names is not
        // taken for an empty one and filled with defaults.
        ++rows;
        const std::int64_t level = query.Int(0);
        const int op = FindOperation(query.Text(1));
        if (level < 0 || level >= UserTypeCount || op < 0)
            continue;
        rights[static_cast<std::size_t>(level)][static_cast<std::size_t>(op)] = RightValue(query.Int(2));
    }
    if (!query.Ok()) {
        ReportError(query.Code());
        return false;
    }
    // An empty table is filled with the defaults. SaveRights also sets m_rights, and its failure
    // makes Open fail.
    if (rows == 0)
        return SaveRights(rights);
    m_rights = rights;
    return true;
}

bool ClSecurityDB::SetOrganization(const std::string &text)
{
    // A text set before opening lasts only until LoadBasic replaces it with the stored one.
    if (!m_db) {
        m_organization = text;
        return true;
    }
    // No WHERE clause is needed, as the table is created with a single row.
    ClStatement update(m_db, "UPDATE tab_basic SET organization = ?");
    if (!update.Bind(1, text).Run()) {
        ReportError(update.Code());
        return false;
    }
    m_organization = text;
    return true;
}

// Follows the same steps as SetOrganization, for the program column.
bool ClSecurityDB::SetProgram(const std::string &text)
{
    if (!m_db) {
        m_program = text;
        return true;
    }
    ClStatement update(m_db, "UPDATE tab_basic SET program = ?");
    if (!update.Bind(1, text).Run()) {
        ReportError(update.Code());
        return false;
    }
    m_program = text;
    return true;
}

bool ClSecurityDB::SaveSwitches(const St_SecuritySwitches &switches)
{
    // An idle time out of range is refused here, whereas LoadBasic limits it.
    if (!m_db || switches.maxWaitTime < 0 || switches.maxWaitTime > MaxWaitMinutes)
        return false;
    ClStatement update(m_db, "UPDATE tab_basic SET do_security_protect = ?, do_overtime_protect = ?, "
                             "do_edit_history_record = ?, max_wait_time = ?");
    update.Bind(1, std::int64_t(switches.doSecurityProtect))
        .Bind(2, std::int64_t(switches.doOverTimeProtect))
        .Bind(3, std::int64_t(switches.doDataEditHistoryRecord))
        .Bind(4, std::int64_t(switches.maxWaitTime));
    if (!update.Run()) {
        ReportError(update.Code());
        return false;
    }
    // An UPDATE that matches no row still succeeds, so the change count shows whether anything was
    // stored.
    if (sqlite3_changes(m_db) < 1)
        return false;
    m_switches = switches;
    return true;
}

// Names are compared byte by byte, so case matters. The pointer leads into m_accounts and may
// dangle after an account is added or deleted or the database is opened again.
const St_Account *ClSecurityDB::FindAccount(const std::string &user) const
{
    for (const St_Account &account : m_accounts)
        if (account.user == user)
            return &account;
    return nullptr;
}

// The writable counterpart of FindAccount, private so that callers cannot change an account in
// memory without the matching database update.
St_Account *ClSecurityDB::FindStored(const std::string &user)
{
    for (St_Account &account : m_accounts)
        if (account.user == user)
            return &account;
    return nullptr;
}

// Sees only loaded accounts; an administrator row that LoadAccounts skipped does not count.
bool ClSecurityDB::HasAdministrator() const
{
    for (const St_Account &account : m_accounts)
        if (account.accessLevel == AdministratorLevel)
            return true;
    return false;
}

int ClSecurityDB::AddAccount(const std::string &user, const std::string &passwordHash, int accessLevel)
{
    if (!m_db)
        return -1;
    // Tested before the other values, so an existing name gives -2 even with an invalid level.
    if (FindAccount(user))
        return -2;
    if (!IsValidUserName(user) || !IsValidAccessLevel(accessLevel) || passwordHash.empty())
        return -1;
    // RETURNING hands back the creation time as the database wrote it, in the same form that
    // LoadAccounts reads.
    ClStatement insert(m_db, "INSERT INTO tab_user (\"user\", password, \"group\", access_level, create_time, enabled) "
                             "VALUES (?, ?, ?, ?, datetime('now', 'localtime'), 1) "
                             "RETURNING CAST(strftime('%s', create_time) AS INTEGER)");
    insert.Bind(1, user).Bind(2, passwordHash).Bind(3, GetUserTypeName(accessLevel)).Bind(4, std::int64_t(accessLevel));
    if (!insert.Step()) {
        ReportError(insert.Code());
        return -1;
    }
    St_Account account;
    account.accessLevel = static_cast<std::int16_t>(accessLevel);
    account.user = user;
    account.password = passwordHash;
    // The column has to be read before the next Step, which leaves the row.
    account.createTime = insert.Int(0);
    // The second Step has to reach SQLITE_DONE, so an error while the insert is being completed is
    // seen before the account enters memory.
    if (insert.Step() || insert.Code() != SQLITE_DONE) {
        ReportError(insert.Code());
        return -1;
    }
    m_accounts.push_back(std::move(account));
    return static_cast<int>(m_accounts.size());
}

int ClSecurityDB::DeleteAccount(const std::string &user)
{
    const St_Account *account = FindAccount(user);
    if (!account)
        return -1;
    if (!m_db)
        return -2;
    ClStatement remove(m_db, "DELETE FROM tab_user WHERE \"user\" = ?");
    if (!remove.Bind(1, user).Run()) {
        ReportError(remove.Code());
        return -2;
    }
    // Zero changes mean the row is no longer in the file; the account in memory is then kept and
    // the call fails.
    if (sqlite3_changes(m_db) != 1)
        return -2;
    // The pointer distance is the index: the third account is at offset 2.
    m_accounts.erase(m_accounts.begin() + (account - m_accounts.data()));
    return static_cast<int>(m_accounts.size());
}

int ClSecurityDB::SetPassword(const std::string &user, const std::string &passwordHash)
{
    St_Account *account = FindStored(user);
    if (!account)
        return -1;
    // HashPassword returns an empty string on failure, and refusing it here keeps that from
    // replacing a working hash.
    if (!m_db || passwordHash.empty())
        return -2;
    ClStatement update(m_db, "UPDATE tab_user SET password = ? WHERE \"user\" = ?");
    if (!update.Bind(1, passwordHash).Bind(2, user).Run()) {
        ReportError(update.Code());
        return -2;
    }
    if (sqlite3_changes(m_db) != 1)
        return -2;
    account->password = passwordHash;
    return 0;
}

int ClSecurityDB::SetAccessLevel(const std::string &user, int accessLevel)
{
    St_Account *account = FindStored(user);
    if (!account)
        return -1;
    if (!m_db || !IsValidAccessLevel(accessLevel))
        return -2;
    // Group name and level are written by one statement, so they cannot drift apart.
    ClStatement update(m_db, "UPDATE tab_user SET \"group\" = ?, access_level = ? WHERE \"user\" = ?");
    if (!update.Bind(1, GetUserTypeName(accessLevel)).Bind(2, std::int64_t(accessLevel)).Bind(3, user).Run()) {
        ReportError(update.Code());
        return -2;
    }
    if (sqlite3_changes(m_db) != 1)
        return -2;
    account->accessLevel = static_cast<std::int16_t>(accessLevel);
    return 0;
}

bool ClSecurityDB::SaveRights(const RightsMatrix &rights)
{
    if (!m_db)
        return false;
    // IMMEDIATE takes the write lock at once, so a busy database shows up before a row is written.
    if (!Exec("BEGIN IMMEDIATE"))
        return false;
    // The conflict clause needs a unique key on access_level and right_name in the schema; without
    // one SQLite refuses to prepare the statement.
    ClStatement upsert(m_db, "INSERT INTO tab_level_right_def (access_level, right_name, right_enabled) "
                             "VALUES (?, ?, ?) ON CONFLICT (access_level, right_name) "
                             "DO UPDATE SET right_enabled = excluded.right_enabled");
    bool ok = upsert.Ok();
    for (int level = 0; ok && level < UserTypeCount; ++level)
        for (int op = 0; ok && op < OperationCount; ++op) {
            // SQLite rejects new bindings on a statement that has been stepped and not reset.
            upsert.Reset();
            ok = upsert.Bind(1, std::int64_t(level))
                     .Bind(2, GetOperationName(op))
                     .Bind(3, std::int64_t(rights[level][op]))
                     .Run();
        }
    if (!ok) {
        ReportError(upsert.Code());
        // Run directly instead of through Exec, so a failing rollback does not show a second
        // message.
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    // A failed commit can leave the transaction open, and the next BEGIN would then fail; hence
    // the rollback.
    if (!Exec("COMMIT")) {
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    m_rights = rights;
    return true;
}

int ClSecurityDB::LoadHistory(std::vector<St_HistRecord> &records, int n)
{
    if (!m_db)
        return -1;
    ClStatement query(m_db, "SELECT CAST(strftime('%s', \"time\") AS INTEGER), \"user\", event, detail FROM tab_event_history "
                            "ORDER BY id DESC LIMIT ?");
    // SQLite takes a negative LIMIT as no limit, so a negative n is turned into 0 and returns no
    // rows.
    query.Bind(1, std::int64_t(n < 0 ? 0 : n));
    // The caller's list is replaced only after a complete read.
    std::vector<St_HistRecord> read;
    while (query.Step()) {
        St_HistRecord record;
        record.time = query.Int(0);
        record.user = query.Text(1);
        record.event = query.Text(2);
        record.detail = query.Text(3);
        read.push_back(std::move(record));
    }
    if (!query.Ok()) {
        ReportError(query.Code());
        return -1;
    }
    records = std::move(read);
    return static_cast<int>(records.size());
}

// The time is not passed, so it is left to the column's default in the schema. The organization is
// the one in memory at this moment.
int ClSecurityDB::AddEvent(const std::string &user, const std::string &event, const std::string &detail)
{
    if (!m_db)
        return -1;
    ClStatement insert(m_db, "INSERT INTO tab_event_history (\"user\", event, detail, org) VALUES (?, ?, ?, ?)");
    if (!insert.Bind(1, user).Bind(2, event).Bind(3, detail).Bind(4, m_organization).Run()) {
        ReportError(insert.Code());
        return -1;
    }
    return 1;
}

} // namespace security_db
