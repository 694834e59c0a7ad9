/*
 * Checks the user database layer against real SQLite files in a test folder. The usual path is to
 * create the file, open it through the class, change something, and then look at the rows directly
 * or through a second ClSecurityDB, so that memory and file are compared separately. Refused
 * changes must leave both as they were. Messages land in a recording sink, which lets the tests
 * check their wording and number. The later tests cover databases with odd or missing content and
 * the creation of new ones.
 */
#include "SecurityTestSupport.h"

#include "security/core/PasswordHash.h"
#include "security/core/SecurityDB.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace security_db;

namespace {

// The database member is declared last and so destroyed first, before the folder that holds its
// file.
class SecurityDBTest : public ::testing::Test {
protected:
    // Creates the file but does not open it, so a test can edit the tables before the first Open.
    void SetUp() override { folder.CreateDatabase(); }

    bool Open() { return db.Open(folder.DatabasePath()); }

    // Reads through the folder's own query helper and not through db, so it reports what the file
    // holds. The result is text, hence comparisons such as "84".
    std::string Count(const std::string &table) { return folder.QueryColumn("SELECT count(*) FROM " + table).at(0); }

    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClSecurityDB db;
};

TEST_F(SecurityDBTest, FirstOpenFillsTheBasicRowAndTheDefaultRights)
{
    ASSERT_TRUE(Open());
    EXPECT_TRUE(db.IsConnected());
    EXPECT_EQ(db.GetOrganization(), "Brindlecorex");
    EXPECT_EQ(db.GetProgram(), "Plexotrace");
    EXPECT_EQ(db.GetSwitches(), St_SecuritySwitches{});
    EXPECT_EQ(db.GetRights(), DefaultRights());
    EXPECT_EQ(Count("tab_basic"), "1");
    // 84 rows, level by level and operation by operation in index order.
    const auto rows = folder.QueryColumn(
        "SELECT access_level || ':' || right_name || '=' || right_enabled FROM tab_level_right_def ORDER BY rowid");
    // Four access levels times 21 operations.
    ASSERT_EQ(rows.size(), 84u);
    EXPECT_EQ(rows[0], "0:Edit Alleles=0");
    EXPECT_EQ(rows[6], "0:Comment Alleles=1");
    // A row's index is level * 21 + operation, so this is operation 17 of level 1, and row 83 is
    // operation 20 of level 3.
    EXPECT_EQ(rows[21 + 17], "1:Edit Panel=0");
    EXPECT_EQ(rows[83], "3:Update Software=1");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SecurityDBTest, OneStoredRuleChangesOnlyItsEntry)
{
    // One rule that differs from the defaults and one for an operation that does not exist, both
    // stored before the first Open.
    folder.ExecSql("INSERT INTO tab_level_right_def VALUES (1, 'Edit Panel', 1);"
                   "INSERT INTO tab_level_right_def VALUES (2, 'No Such Operation', 0);");
    ASSERT_TRUE(Open());
    RightsMatrix expected = DefaultRights();
    expected[1][OpEditPanel] = 1;
    EXPECT_EQ(db.GetRights(), expected);
    // A table that already has rows is not filled up: missing rules take their default in memory
    // only, and the unknown operation is ignored without being deleted.
    EXPECT_EQ(Count("tab_level_right_def"), "2");
}

TEST_F(SecurityDBTest, SavingTwiceKeepsOneRowPerTypeAndOperation)
{
    ASSERT_TRUE(Open());
    RightsMatrix rights = DefaultRights();
    rights[0][OpEditAlleles] = 1;
    ASSERT_TRUE(db.SaveRights(rights));
    // The second save changes a different entry, so the checks below show that the first change
    // survived it.
    rights[3][OpUpdateSoftware] = 0;
    ASSERT_TRUE(db.SaveRights(rights));
    EXPECT_EQ(Count("tab_level_right_def"), "84");
    EXPECT_EQ(folder.QueryColumn("SELECT right_enabled FROM tab_level_right_def WHERE access_level = 0 AND "
                                 "right_name = 'Edit Alleles'")[0], "1");
    EXPECT_EQ(folder.QueryColumn("SELECT right_enabled FROM tab_level_right_def WHERE access_level = 3 AND "
                                 "right_name = 'Update Software'")[0], "0");
    // A second object has nothing in memory yet, so equal rights here must have come from the
    // file.
    ClSecurityDB again;
    ASSERT_TRUE(again.Open(folder.DatabasePath()));
    EXPECT_EQ(again.GetRights(), rights);
}

TEST_F(SecurityDBTest, FailedRightsSaveRollsBackAndKeepsTheLiveMatrix)
{
    ASSERT_TRUE(Open());
    // The trigger refuses a single row in the middle of the matrix, level 2 "Edit Size", so the
    // rows of levels 0 and 1 are updated before the save fails.
    folder.ExecSql("CREATE TRIGGER refuse BEFORE UPDATE ON tab_level_right_def WHEN NEW.access_level = 2 AND "
                   "NEW.right_name = 'Edit Size' BEGIN SELECT RAISE(ABORT, 'refused'); END;");
    RightsMatrix rights{};   // everything refused
    EXPECT_FALSE(db.SaveRights(rights));
    EXPECT_EQ(db.GetRights(), DefaultRights());
    // Nothing of the failed save reached the file, not even the rows before the failing one.
    EXPECT_EQ(folder.QueryColumn("SELECT count(*) FROM tab_level_right_def WHERE right_enabled = 0")[0], "21");
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message names the kind of error; the trigger's own text, "refused", does not appear in
    // it.
    EXPECT_EQ(messages.shown[0].text, "User management database error: constraint failed.");
}

TEST_F(SecurityDBTest, AccountsAreWrittenThroughAndFoundExactly)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(db.AddAccount("Admin", HashPassword("admin-pass"), 3), 1);
    EXPECT_EQ(db.AddAccount("analyst", HashPassword("analyst-pass"), 1), 2);
    // A name that is already taken gives -2, even with another password and level, and adds no
    // row.
    EXPECT_EQ(db.AddAccount("analyst", HashPassword("other-pass"), 2), -2);
    EXPECT_EQ(Count("tab_user"), "2");
    // Names are matched with case, so "admin" does not find "Admin".
    EXPECT_EQ(db.FindAccount("admin"), nullptr);
    ASSERT_NE(db.FindAccount("Admin"), nullptr);
    EXPECT_TRUE(db.HasAdministrator());
    EXPECT_EQ(folder.QueryColumn("SELECT \"group\" FROM tab_user ORDER BY rowid"),
              (std::vector<std::string>{"Administrator", "Analyst"}));

    // The group text is stored beside the level and has to change with it: level 2 becomes "Lab
    // Manager".
    EXPECT_EQ(db.SetAccessLevel("analyst", 2), 0);
    EXPECT_EQ(folder.QueryColumn("SELECT \"group\" || access_level FROM tab_user WHERE \"user\" = 'analyst'")[0],
              "Lab Manager2");
    // An unknown name gives -1.
    EXPECT_EQ(db.DeleteAccount("nobody"), -1);
    EXPECT_EQ(db.DeleteAccount("analyst"), 1);
    EXPECT_EQ(Count("tab_user"), "1");

    ClSecurityDB again;
    ASSERT_TRUE(again.Open(folder.DatabasePath()));
    ASSERT_EQ(again.GetAccounts().size(), 1u);
    EXPECT_EQ(again.GetAccounts()[0].user, "Admin");
    EXPECT_EQ(again.GetAccounts()[0].accessLevel, 3);
    EXPECT_EQ(again.GetAccounts()[0].enabled, 1);
    // One second of tolerance for a creation time that has been to the file and back.
    EXPECT_NEAR(static_cast<double>(again.GetAccounts()[0].createTime),
                static_cast<double>(db.GetAccounts()[0].createTime), 1.0);
}

TEST_F(SecurityDBTest, QuotesAndSqlInTextsAreStoredLiterally)
{
    ASSERT_TRUE(Open());
    // As part of a spliced condition this name would be true for every row; as a bound value it is
    // just an unusual name.
    const std::string name = "x' OR '1'='1";
    const std::string organization = "Lab \"B\"; DROP TABLE tab_user; --";
    EXPECT_EQ(db.AddAccount("plain", HashPassword("plain-pass"), 0), 1);
    EXPECT_EQ(db.AddAccount(name, HashPassword("quoted-pass"), 0), 2);
    // Set before the event is added, because the event row stores the organization of that moment,
    // as the last check confirms.
    EXPECT_TRUE(db.SetOrganization(organization));
    EXPECT_EQ(db.AddEvent(name, "Log in", "'); DELETE FROM tab_event_history; --"), 1);
    // A name that would match every row in spliced SQL changes only its own row.
    EXPECT_EQ(db.SetAccessLevel(name, 2), 0);
    EXPECT_EQ(folder.QueryColumn("SELECT \"user\" || '=' || access_level FROM tab_user ORDER BY rowid"),
              (std::vector<std::string>{"plain=0", name + "=2"}));
    EXPECT_EQ(db.DeleteAccount(name), 1);
    EXPECT_EQ(Count("tab_user"), "1");

    ClSecurityDB again;
    ASSERT_TRUE(again.Open(folder.DatabasePath()));
    EXPECT_EQ(again.GetOrganization(), organization);
    std::vector<St_HistRecord> history;
    ASSERT_EQ(again.LoadHistory(history, 10), 1);
    EXPECT_EQ(history[0].user, name);
    EXPECT_EQ(history[0].detail, "'); DELETE FROM tab_event_history; --");
    EXPECT_EQ(folder.QueryColumn("SELECT org FROM tab_event_history")[0], organization);
}

TEST_F(SecurityDBTest, NamesOver31BytesAndBadTypesAreRefused)
{
    ASSERT_TRUE(Open());
    // 31 bytes is the longest name accepted, the same length that a history record's user field
    // can hold. One byte more, or an empty name, gives -1.
    EXPECT_EQ(db.AddAccount(std::string(31, 'n'), HashPassword("long-name"), 0), 1);
    EXPECT_EQ(db.AddAccount(std::string(32, 'n'), HashPassword("long-name"), 0), -1);
    EXPECT_EQ(db.AddAccount("", HashPassword("long-name"), 0), -1);
    // Valid levels run from 0 to 3, so both neighbours, 4 and -1, are tried.
    EXPECT_EQ(db.AddAccount("typed", HashPassword("long-name"), 4), -1);
    EXPECT_EQ(db.AddAccount("typed", HashPassword("long-name"), -1), -1);
    // A bad level gives -2 here, whereas AddAccount answers -1.
    EXPECT_EQ(db.SetAccessLevel(std::string(31, 'n'), 4), -2);
    EXPECT_EQ(Count("tab_user"), "1");
}

TEST_F(SecurityDBTest, ChangesThatMatchNoStoredRowFailAndKeepMemory)
{
    ASSERT_TRUE(Open());
    ASSERT_EQ(db.AddAccount("gone", HashPassword("gone-pass"), 1), 1);
    // Copied as a string, so the later comparison does not depend on the account entry it came
    // from.
    const std::string hash = db.FindAccount("gone")->password;
    folder.ExecSql("DELETE FROM tab_user");   // removed by another copy of the program
    // The account is still in memory but its row is gone. Success depends on a stored row being
    // changed, so these calls give -2 and leave the password, the level and the entry itself
    // alone.
    EXPECT_EQ(db.SetPassword("gone", HashPassword("new-pass!")), -2);
    EXPECT_EQ(db.SetAccessLevel("gone", 2), -2);
    EXPECT_EQ(db.DeleteAccount("gone"), -2);
    ASSERT_NE(db.FindAccount("gone"), nullptr);
    EXPECT_EQ(db.FindAccount("gone")->password, hash);
    EXPECT_EQ(db.FindAccount("gone")->accessLevel, 1);
}

TEST_F(SecurityDBTest, HistoryIsReadNewestFirstUpToN)
{
    ASSERT_TRUE(Open());
    for (int i = 1; i <= 5; ++i)
        ASSERT_EQ(db.AddEvent("user" + std::to_string(i), "Log in", ""), 1);
    std::vector<St_HistRecord> records;
    // The limit is an upper bound: 300 returns the five events present, 2 returns user5 and user4.
    EXPECT_EQ(db.LoadHistory(records, 300), 5);
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records.front().user, "user5");
    EXPECT_EQ(records.back().user, "user1");
    EXPECT_EQ(db.LoadHistory(records, 2), 2);
    EXPECT_EQ(records[1].user, "user4");
    // A negative limit reads nothing and is not treated as an error.
    EXPECT_EQ(db.LoadHistory(records, -3), 0);
}

TEST_F(SecurityDBTest, SwitchesAreStoredInTheDatabase)
{
    ASSERT_TRUE(Open());
    const St_SecuritySwitches on{true, true, true, 12};
    EXPECT_TRUE(db.SaveSwitches(on));
    // A wait time of 1001 is refused, and the second object below still reads the 12 saved before.
    EXPECT_FALSE(db.SaveSwitches({true, true, true, 1001}));
    ClSecurityDB again;
    ASSERT_TRUE(again.Open(folder.DatabasePath()));
    EXPECT_EQ(again.GetSwitches(), on);
}

TEST_F(SecurityDBTest, CraftedRowsOutsideTheTypesAreIgnored)
{
    // A database made without the shipped constraints.
    std::filesystem::remove(folder.DatabasePath());
    // The columns have no types or checks, so SQLite takes any value and the filtering is left to
    // Open. Only (0, 'Edit Size', 1) has a valid level among the rights. Among the accounts,
    // levels 9 and -1 and the 40-byte name are out of range, which leaves "fine".
    folder.ExecSql("CREATE TABLE tab_basic (organization, program, do_security_protect, do_overtime_protect, "
                   "do_edit_history_record, max_wait_time);"
                   "CREATE TABLE tab_user (\"user\", password, \"group\", access_level, create_time, enabled);"
                   "CREATE TABLE tab_level_right_def (access_level, right_name, right_enabled);"
                   "CREATE TABLE tab_event_history (id INTEGER PRIMARY KEY, \"time\", \"user\", event, detail, org);"
                   "INSERT INTO tab_basic VALUES ('Lab', 'PLXT', 0, 0, 0, 30);"
                   "INSERT INTO tab_level_right_def VALUES (7, 'Edit Panel', 1), (-1, 'Edit Alleles', 1), "
                   "(1000000, 'Re-Run', 0), (0, 'Edit Size', 1);"
                   "INSERT INTO tab_user VALUES ('ghost', 'x', 'Administrator', 9, '2024-01-01 10:00:00', 1), "
                   "('neg', 'x', 'Reviewer', -1, '2024-01-01 10:00:00', 1), "
                   "('" + std::string(40, 'w') + "', 'x', 'Reviewer', 0, '2024-01-01', 1), "
                   "('fine', 'x', 'Analyst', 1, '2024-01-01 10:00:00', 1);");
    ASSERT_TRUE(Open());
    RightsMatrix expected = DefaultRights();
    expected[0][OpEditSize] = 1;
    EXPECT_EQ(db.GetRights(), expected);
    ASSERT_EQ(db.GetAccounts().size(), 1u);
    EXPECT_EQ(db.GetAccounts()[0].user, "fine");
    // The stored text is read as local time, so formatting it as local time returns the same text.
    EXPECT_EQ(FormatLocalTime(db.GetAccounts()[0].createTime), "2024-01-01 10:00:00");
    // "ghost" has the group text Administrator, but its level is 9 and its row was dropped, so it
    // does not count.
    EXPECT_FALSE(db.HasAdministrator());
}

struct St_OpenFailure {
    const char *name;
    // Leaves the folder in the state that Open has to reject.
    void (*prepare)(const ClSecurityTestFolder &);
};

// Makes GoogleTest print the case name in place of the raw bytes of the struct.
void PrintTo(const St_OpenFailure &c, std::ostream *os) { *os << c.name; }

class SecurityDBOpenFailure : public ::testing::TestWithParam<St_OpenFailure> {};

TEST_P(SecurityDBOpenFailure, OpenFailsWithAFixedMessageAndStaysUsable)
{
    ClSecurityTestFolder folder;
    GetParam().prepare(folder);
    ClRecordingMessageSink messages;
    ClSecurityDB db;
    EXPECT_FALSE(db.Open(folder.DatabasePath()));
    EXPECT_FALSE(db.IsConnected());
    ASSERT_EQ(messages.shown.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    // The next check makes sure the folder's path is not shown to the user.
    EXPECT_EQ(messages.shown[0].text.rfind("User management database error: ", 0), 0u);
    EXPECT_EQ(messages.shown[0].text.find(folder.Folder().string()), std::string::npos);
    // With no connection the storing and reading calls report failure by their result alone. The
    // organization can still be set, but only in memory. The count at the end confirms that none
    // of them showed a second message.
    EXPECT_EQ(db.AddAccount("a", "hash", 0), -1);
    EXPECT_EQ(db.AddEvent("a", "b", "c"), -1);
    EXPECT_FALSE(db.SaveRights(DefaultRights()));
    std::vector<St_HistRecord> records;
    EXPECT_EQ(db.LoadHistory(records, 5), -1);
    EXPECT_TRUE(db.SetOrganization("In memory"));
    EXPECT_EQ(db.GetOrganization(), "In memory");
    EXPECT_EQ(messages.shown.size(), 1u);
}

// The first case prepares nothing, so no file exists. The second writes 4096 bytes without the
// SQLite header. The others create a proper database and then take away one table, the basic row
// or one column.
INSTANTIATE_TEST_SUITE_P(
    Cases, SecurityDBOpenFailure,
    ::testing::Values(
        St_OpenFailure{"missing", [](const ClSecurityTestFolder &) {}},
        St_OpenFailure{"not_a_database",
                       [](const ClSecurityTestFolder &f) { std::ofstream(f.DatabasePath()) << std::string(4096, 'j'); }},
        St_OpenFailure{"missing_table",
                       [](const ClSecurityTestFolder &f) {
                           f.CreateDatabase();
                           f.ExecSql("DROP TABLE tab_user");
                       }},
        St_OpenFailure{"missing_basic_row",
                       [](const ClSecurityTestFolder &f) {
                           f.CreateDatabase();
                           f.ExecSql("DELETE FROM tab_basic");
                       }},
        St_OpenFailure{"missing_column",
                       [](const ClSecurityTestFolder &f) {
                           f.CreateDatabase();
                           f.ExecSql("ALTER TABLE tab_basic DROP COLUMN max_wait_time");
                       }}),
    [](const ::testing::TestParamInfo<St_OpenFailure> &param) { return std::string(param.param.name); });

TEST(SecurityDatabaseCreation, SchemaIsCreatedOnceOnly)
{
    ClSecurityTestFolder folder;
    const std::string schema = (folder.Folder() / security_db::UserDatabaseSchemaFile).string();
    // With the schema file missing, creation fails and must not leave an empty database behind,
    // which a later call would take for an existing one.
    EXPECT_FALSE(CreateSecurityDatabase(folder.DatabasePath(), (folder.Folder() / "missing.sql").string()));
    EXPECT_FALSE(std::filesystem::exists(folder.DatabasePath()));
    EXPECT_TRUE(CreateSecurityDatabase(folder.DatabasePath(), schema, "PLXT"));
    // Only the owner may read and write the file. The mask keeps the nine permission bits and
    // drops special bits such as setuid.
    EXPECT_EQ(std::filesystem::status(folder.DatabasePath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(folder.QueryColumn("SELECT program || '/' || organization FROM tab_basic"),
              std::vector<std::string>{"PLXT/Brindlecorex"});
    // An existing database is never overwritten: the second call is refused and the tables are
    // still there.
    EXPECT_FALSE(CreateSecurityDatabase(folder.DatabasePath(), schema));
    EXPECT_EQ(folder.QueryColumn("SELECT name FROM sqlite_master WHERE type = 'table' AND name LIKE 'tab_%' "
                                 "ORDER BY name"),
              (std::vector<std::string>{"tab_basic", "tab_event_history", "tab_level_right_def", "tab_user"}));
    // A broken schema leaves no half-made file behind.
    std::ofstream(folder.Folder() / "broken.sql") << "CREATE TABLE tab_basic (x); CREATE TABLE;";
    // The good database has to go first, or the call would be refused because the file exists and
    // the broken schema would never run. Its first statement is valid, so the failure comes after
    // work has begun.
    std::filesystem::remove(folder.DatabasePath());
    EXPECT_FALSE(CreateSecurityDatabase(folder.DatabasePath(), (folder.Folder() / "broken.sql").string()));
    EXPECT_FALSE(std::filesystem::exists(folder.DatabasePath()));
}

} // namespace
