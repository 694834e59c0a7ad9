/*
 * Gives the security tests a temporary database and replaces the dialogs with scripted answers.
 * The folder receives the schema first, then the database is created from it, and raw SQLite
 * connections let a test change or read the file beside the account manager. The scripted dialogs
 * pass their steps to the same login and add-user logic classes the program uses, so its checks
 * and messages still run without a window. Settings live in the global FragConfig and are
 * therefore reset when a folder is made and when it goes.
 */
#include "SecurityTestSupport.h"

#include "security/core/LoginLogic.h"
#include "security/core/PasswordHash.h"
#include "settings/FragConfig.h"
#include "security/core/SoftwareSecurity.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

void ResetSecuritySettings()
{
    FragConfig.DoSecurityProtect = false;
    FragConfig.DoOverTimeProtect = false;
    FragConfig.DoDataEditHistoryRecord = false;
    FragConfig.MaxWaitTime = 30;
    FragConfig.LastUser.clear();
}

ClSecurityTestFolder::ClSecurityTestFolder()
{
    // CreateDatabase reads the schema from this folder, so the copy has to come first. A failed
    // copy throws and ends the test here.
    std::filesystem::copy_file(std::filesystem::path(PLEXO_SOURCE_DIR) / "security" / security_db::UserDatabaseSchemaFile,
                               Folder() / security_db::UserDatabaseSchemaFile);
    SetPasswordHashCost(En_PasswordHashCost::Minimal);
    ResetSecuritySettings();
}

ClSecurityTestFolder::~ClSecurityTestFolder() { ResetSecuritySettings(); }

std::string ClSecurityTestFolder::DatabasePath() const { return (Folder() / "Plexotrace.db").string(); }

void ClSecurityTestFolder::CreateDatabase() const
{
    if (!security_db::CreateSecurityDatabase(DatabasePath(), (Folder() / security_db::UserDatabaseSchemaFile).string()))
        throw std::runtime_error("cannot create the test database");
}

void ClSecurityTestFolder::ExecSql(const std::string &sql) const
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open(DatabasePath().c_str(), &db);
    char *error = nullptr;
    // After a failed open nothing is run and the message stays empty; rc still leads to the
    // exception below.
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
    // Copied before the buffer is freed. The throw waits until the connection is closed too, so a
    // failing statement leaks nothing.
    const std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    if (rc != SQLITE_OK)
        throw std::runtime_error("test SQL failed: " + message);
}

// A failed open or a faulty query gives an empty result, the same as a query without rows.
std::vector<std::string> ClSecurityTestFolder::QueryColumn(const std::string &sql) const
{
    sqlite3 *db = nullptr;
    std::vector<std::string> values;
    // Read-only also means that a missing database is not created, unlike in ExecSql.
    if (sqlite3_open_v2(DatabasePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt *stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // SQL NULL comes back as a null pointer and is stored as an empty text. The
                // pointer is valid only until the next step, hence the copy.
                const unsigned char *text = sqlite3_column_text(stmt, 0);
                values.emplace_back(text ? reinterpret_cast<const char *>(text) : "");
            }
        // Has to come before the close, which fails while a statement is still open.
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return values;
}

std::vector<std::string> ClSecurityTestFolder::EventRows() const
{
    // Joining with NULL gives NULL, so a row with one missing part comes back as an empty text.
    return QueryColumn("SELECT \"user\" || '|' || event || '|' || detail FROM tab_event_history ORDER BY id");
}

void AddStaffAccounts(ClAccountManage &manager)
{
    ASSERT_EQ(manager.AddAdministrator(kAdminPass, "Forensic Lab"), 0);
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    ASSERT_EQ(manager.AddUser("reviewer", "reviewer-pass", 0), 0);
    ASSERT_EQ(manager.AddUser("analyst", "analyst-pass", 1), 0);
}

std::vector<std::string> ShownTexts(const ClRecordingMessageSink &messages)
{
    std::vector<std::string> texts;
    for (const St_ShownMessage &m : messages.shown)
        texts.push_back(m.text);
    return texts;
}

std::string ClSecurityTestFolder::DatabaseBytes() const
{
    std::string bytes;
    for (const char *suffix : {"", "-journal", "-wal"}) {
        // A side file that does not exist fails to open and adds no bytes.
        std::ifstream in(DatabasePath() + suffix, std::ios::binary);
        bytes.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// Registers itself and remembers the dialogs it replaced; nested objects must end in reverse order
// for the right ones to return.
ClScriptedSecurityDialogs::ClScriptedSecurityDialogs() : m_previous(SetSecurityDialogs(this)) {}

ClScriptedSecurityDialogs::~ClScriptedSecurityDialogs() { SetSecurityDialogs(m_previous); }

bool ClScriptedSecurityDialogs::ShowLoginDialog(ClAccountManage &manager, const std::string &caption)
{
    loginCaptions.push_back(caption);
    // Runs before the first step is read, so the callback can still add or change steps.
    if (onLoginShown)
        onLoginShown();
    ClLoginLogic logic(manager);
    logic.caption = caption;
    // The limit ends the loop when the exit question keeps being refused: with no steps left, each
    // round would ask again.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (loginSteps.empty() || loginSteps.front().exit) {
            if (!loginSteps.empty())
                loginSteps.pop_front();
            if (logic.TryExit())
                return false;
            continue;
        }
        St_LoginStep step = loginSteps.front();
        loginSteps.pop_front();
        if (step.user.empty() && fillFromDialog)
            step.user = logic.proposedUser;
        if (logic.TryOk(step.user, step.password))
            return true;
    }
    return false;
}

bool ClScriptedSecurityDialogs::ShowAddUserDialog(ClAccountManage &manager, En_AddUserMode mode,
                                                  const St_Account *account, bool logInAfter)
{
    addUserModes.push_back(mode);
    ClAddUserLogic logic(manager, logInAfter, account);
    logic.SetMode(mode);
    while (!addUserSteps.empty()) {
        AddUserStep step = addUserSteps.front();
        addUserSteps.pop_front();
        if (!step)
            return false;
        St_AddUserInput input = *step;
        // Only fields the dialog has disabled are filled in, as a user could not type there. An
        // empty field that is enabled stays empty, so a test can try it; a negative type counts as
        // not given.
        if (fillFromDialog) {
            if (input.userName.empty() && !logic.userNameEnabled)
                input.userName = logic.initial.userName;
            if (input.organization.empty() && !logic.organizationEnabled)
                input.organization = logic.initial.organization;
            if (input.userType < 0 && !logic.userTypeEnabled)
                input.userType = logic.initial.userType;
        }
        En_AddUserField focus = En_AddUserField::None;
        const ClAddUserLogic::En_Outcome outcome = logic.TryOk(input, focus);
        // Stay means the input was refused, and the next step is tried as the user's next attempt.
        if (outcome != ClAddUserLogic::En_Outcome::Stay)
            return outcome == ClAddUserLogic::En_Outcome::Done;
    }
    return false;
}

bool ClScriptedSecurityDialogs::ShowAccessRightsDialog(ClAccountManage &)
{
    ++accessRightsShown;
    return false;
}

void ClScriptedSecurityDialogs::ShowUserManagerDialog(ClAccountManage &) { ++userManagersShown; }
