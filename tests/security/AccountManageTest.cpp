/*
 * Checks the account manager against a database file in a test folder: who may log in, who may
 * change accounts, rights and settings, and which event rows this leaves behind. The fixture
 * creates the database and connects a manager; AddStaff then adds the accounts and leaves the
 * administrator logged in, so a test that needs another user logs in again. Results are often read
 * back through direct queries or a further manager on the same path, which tells stored data from
 * what the first manager holds in memory. After an edit by SQL, a manager connects before it is
 * used.
 */
#include "SecurityTestSupport.h"

#include "security/core/AccountManage.h"
#include "security/core/PasswordHash.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <tuple>

namespace {

class AccountManageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.CreateDatabase();
        ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
    }

    // "Admin" plus one account of each other type, with the administrator logged in.
    void AddStaff()
    {
        // An ASSERT inside a helper only leaves that helper; this wrapper makes AddStaff stop as
        // well.
        ASSERT_NO_FATAL_FAILURE(AddStaffAccounts(manager));
        ASSERT_EQ(manager.AddUser("manager", "manager-pass", 2), 0);
    }

    // user|event|detail of every event row, oldest first.
    std::vector<std::string> Events() const { return folder.EventRows(); }

    // Members are destroyed in reverse order, so the manager goes first, while the message sink
    // and the folder with its database still exist.
    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClAccountManage manager;
};

TEST_F(AccountManageTest, LogInAndOutAreRecorded)
{
    AddStaff();
    EXPECT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    EXPECT_EQ(manager.GetCurrentAccount().user, "analyst");
    EXPECT_EQ(FragConfig.LastUser, "analyst");
    // The analyst is already logged in, so this is recorded as a re-log in. The earlier switch
    // from Admin needed no log-out and leaves no log-out row.
    EXPECT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    EXPECT_EQ(manager.LogOut(ForcedLogOutReason), 0);
    EXPECT_FALSE(manager.IsLoggedIn());
    EXPECT_EQ(manager.GetCurrentAccount().user, "");
    EXPECT_EQ(manager.LogOut(), -1);
    EXPECT_EQ(Events(), (std::vector<std::string>{
                            "System|Add administrator|", "Admin|Log in|", "Admin|Add new user|reviewer",
                            "Admin|Add new user|analyst", "Admin|Add new user|manager", "analyst|Log in|",
                            "analyst|Re-log in|", "analyst|Log out|Forced to log out."}));
}

TEST_F(AccountManageTest, FailedLogInsChangeNothing)
{
    AddStaff();
    manager.LogOut();
    const auto before = Events();
    // Names are case-sensitive: "admin" is unknown and gives -2, while a wrong or empty password
    // for a known name gives AccountNotPermitted.
    EXPECT_EQ(manager.LogIn("admin", kAdminPass), -2);
    EXPECT_EQ(manager.LogIn("Admin", "admin-secret-2"), AccountNotPermitted);
    EXPECT_EQ(manager.LogIn("Admin", ""), AccountNotPermitted);
    EXPECT_EQ(manager.LogIn("x' OR '1'='1", kAdminPass), -2);
    EXPECT_FALSE(manager.IsLoggedIn());
    EXPECT_EQ(Events(), before);
}

TEST_F(AccountManageTest, TheWholePasswordCounts)
{
    AddStaff();
    // The password tried first below shares its first 15 characters with this one. A check of that
    // prefix alone would accept both it and the cut one.
    const std::string password = "abcdefghijklmno-first";
    ASSERT_EQ(manager.AddUser("long", password, 1), 0);
    manager.LogOut();
    EXPECT_EQ(manager.LogIn("long", "abcdefghijklmno-other"), AccountNotPermitted);
    EXPECT_EQ(manager.LogIn("long", password.substr(0, 15)), AccountNotPermitted);
    EXPECT_EQ(manager.LogIn("long", password), 0);
}

TEST_F(AccountManageTest, PasswordLengthsAreChecked)
{
    AddStaff();
    const std::string shortest(MinPasswordLength, 's');
    const std::string longest(MaxPasswordLength, 'l');
    // One character below the minimum and, further down, one above the maximum are refused; the
    // exact limits are accepted. The refused attempts must not reserve the names, as "short" and
    // "long" are added right after.
    EXPECT_EQ(manager.AddUser("short", shortest.substr(1), 0), AccountInvalidPassword);
    EXPECT_EQ(manager.AddUser("empty", "", 0), AccountInvalidPassword);
    EXPECT_EQ(manager.AddUser("long", longest + "x", 0), AccountInvalidPassword);
    EXPECT_EQ(manager.AddUser("short", shortest, 0), 0);
    EXPECT_EQ(manager.AddUser("long", longest, 0), 0);
    EXPECT_EQ(manager.ChangePassword("short", "tiny"), AccountInvalidPassword);
    manager.LogOut();
    EXPECT_EQ(manager.LogIn("long", longest), 0);
}

struct St_StoredHashCase {
    const char *name;
    std::string password;
    unsigned long long ops;
    std::size_t mem;
    int algorithm;
    En_PasswordHashCost policy;
    bool logsIn;
};

// GoogleTest finds this through the struct's namespace and prints the case's name where it would
// otherwise dump bytes.
void PrintTo(const St_StoredHashCase &c, std::ostream *os) { *os << c.name; }

class StoredHashTest : public AccountManageTest, public ::testing::WithParamInterface<St_StoredHashCase> {};

// A hash written into the database by hand logs in only when its algorithm,
// its cost and the typed password's length all meet the rules.
TEST_P(StoredHashTest, OnlyAHashAsCostlyAsThePolicyWithAnAcceptablePasswordLogsIn)
{
    const St_StoredHashCase &c = GetParam();
    ASSERT_GE(sodium_init(), 0);
    char hash[crypto_pwhash_STRBYTES];
    ASSERT_EQ(crypto_pwhash_str_alg(hash, c.password.data(), c.password.size(), c.ops, c.mem, c.algorithm), 0);
    // Written by SQL because AddUser would refuse passwords of a wrong length and choose its own
    // cost. The encoded hash contains no single quote, so it can stand in the statement as it is.
    folder.ExecSql("INSERT INTO tab_user (\"user\", password, \"group\", access_level) VALUES ('crafted', '" +
                   std::string(hash) + "', 'Analyst', 1)");
    // Connects again so that what the manager loads includes the new row.
    ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
    // The policy is global. The result is stored and the policy set back to Minimal before
    // anything is checked, so later tests do not run at the Interactive cost.
    SetPasswordHashCost(c.policy);
    const int result = manager.LogIn("crafted", c.password);
    SetPasswordHashCost(En_PasswordHashCost::Minimal);
    EXPECT_EQ(result, c.logsIn ? 0 : AccountNotPermitted);
    EXPECT_EQ(manager.IsLoggedIn(), c.logsIn);
}

constexpr unsigned long long kMinOps = crypto_pwhash_OPSLIMIT_MIN;
constexpr std::size_t kMinMem = crypto_pwhash_MEMLIMIT_MIN;
constexpr unsigned long long kOps = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr std::size_t kMem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
constexpr int kId = crypto_pwhash_ALG_ARGON2ID13;
constexpr int kArgon2i = crypto_pwhash_ALG_ARGON2I13;
// Argon2i needs more passes than Argon2id: libsodium's least is 3, while the interactive limit for
// Argon2id is 2, so the Argon2i case has its own count.
constexpr unsigned long long kArgon2iOps = crypto_pwhash_argon2i_OPSLIMIT_INTERACTIVE;
constexpr En_PasswordHashCost kFast = En_PasswordHashCost::Minimal;
constexpr En_PasswordHashCost kProgram = En_PasswordHashCost::Interactive;

// Each refused case fails in one point: a length of 7, 0 or 129, less memory, fewer passes or the
// other algorithm. The hash is made from the very password that is typed, so a refusal comes from
// the rules and not from a mismatch. The name generator must return letters, digits and
// underscores, as GoogleTest builds the test names from them.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredHashTest,
    ::testing::Values(St_StoredHashCase{"policy_cost", "eight-ok", kMinOps, kMinMem, kId, kFast, true},
                      St_StoredHashCase{"program_cost", "eight-ok", kOps, kMem, kId, kProgram, true},
                      St_StoredHashCase{"seven_characters", "seven-c", kMinOps, kMinMem, kId, kFast, false},
                      St_StoredHashCase{"empty", "", kMinOps, kMinMem, kId, kFast, false},
                      St_StoredHashCase{"over_128", std::string(129, 'p'), kMinOps, kMinMem, kId, kFast, false},
                      St_StoredHashCase{"cheaper_memory", "eight-ok", kOps, kMinMem, kId, kProgram, false},
                      St_StoredHashCase{"fewer_passes", "eight-ok", kMinOps, kMem, kId, kProgram, false},
                      St_StoredHashCase{"argon2i", "eight-ok", kArgon2iOps, kMem, kArgon2i, kProgram, false}),
    [](const ::testing::TestParamInfo<St_StoredHashCase> &param) { return std::string(param.param.name); });

TEST_F(AccountManageTest, ProgramNameIsAnAdministratorsSetting)
{
    AddStaff();
    // Reads the table itself, so a refused change is seen not to have been written.
    const auto stored = [this] { return folder.QueryColumn("SELECT program FROM tab_basic"); };
    ASSERT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    EXPECT_EQ(manager.SetProgram("Renamed"), AccountNotPermitted);
    EXPECT_EQ(manager.SetProgram("Plexotrace"), 0) << "an unchanged name is accepted";
    manager.LogOut();
    EXPECT_EQ(manager.SetProgram("Renamed"), AccountNotPermitted);
    EXPECT_EQ(stored(), std::vector<std::string>{"Plexotrace"});
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    EXPECT_EQ(manager.SetProgram("Renamed"), 0);
    EXPECT_EQ(stored(), std::vector<std::string>{"Renamed"});
}

TEST_F(AccountManageTest, NoTypedPasswordReachesTheDatabaseFile)
{
    AddStaff();
    ASSERT_EQ(manager.ChangePassword("analyst", "changed-analyst-pass"), 0);
    const std::string bytes = folder.DatabaseBytes();
    // An empty read would let every search below pass without having looked at anything.
    ASSERT_FALSE(bytes.empty());
    for (const char *typed : {kAdminPass, "reviewer-pass", "analyst-pass", "manager-pass", "changed-analyst-pass"})
        EXPECT_EQ(bytes.find(typed), std::string::npos) << typed;
    const auto stored = folder.QueryColumn("SELECT password FROM tab_user");
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    for (const std::string &hash : stored)
        EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u) << hash;
}

TEST_F(AccountManageTest, AdministratorIsSetUpOnlyWhileThereIsNone)
{
    EXPECT_FALSE(manager.HasAdministrator());
    // The refused password leaves no account behind, otherwise the next call would find an
    // administrator and return -2.
    EXPECT_EQ(manager.AddAdministrator("short", "Lab"), AccountInvalidPassword);
    EXPECT_EQ(manager.AddAdministrator(kAdminPass, "Forensic Lab"), 0);
    EXPECT_TRUE(manager.HasAdministrator());
    EXPECT_EQ(manager.GetOrganization(), "Forensic Lab");
    EXPECT_FALSE(manager.IsLoggedIn());
    EXPECT_EQ(manager.AddAdministrator("another-secret", "Other Lab"), -2);
    EXPECT_EQ(manager.GetOrganization(), "Forensic Lab");
    EXPECT_EQ(folder.QueryColumn("SELECT count(*) FROM tab_user")[0], "1");
}

TEST_F(AccountManageTest, AdministratorOnlyChangesAreRefusedToOthers)
{
    AddStaff();
    RightsMatrix rights = DefaultRights();
    // Differs from the defaults, so a change that slipped through would show in the final
    // comparison.
    rights[0][OpEditAlleles] = 1;
    St_SecuritySwitches switches{true, false, false, 30};
    for (const char *user : {"reviewer", "analyst", "manager"}) {
        ASSERT_EQ(manager.LogIn(user, std::string(user) + "-pass"), 0);
        const auto before = Events();
        EXPECT_EQ(manager.AddUser("new", "new-user-pass", 0), AccountNotPermitted) << user;
        // The empty name is reported before the missing permission.
        EXPECT_EQ(manager.AddUser("", "new-user-pass", 0), AccountEmptyName) << user;
        EXPECT_EQ(manager.DeleteUser("reviewer"), AccountNotPermitted) << user;
        EXPECT_EQ(manager.ChangeUserType("reviewer", 2), AccountNotPermitted) << user;
        EXPECT_EQ(manager.ChangePassword("Admin", "taken-over-pass"), AccountNotPermitted) << user;
        EXPECT_EQ(manager.SetAccessRights(rights, false), AccountNotPermitted) << user;
        EXPECT_EQ(manager.SetSwitches(switches), AccountNotPermitted) << user;
        EXPECT_EQ(manager.SetOrganization("Other"), AccountNotPermitted) << user;
        EXPECT_EQ(Events(), before) << user;
    }
    EXPECT_EQ(manager.GetOrganization(), "Forensic Lab");
    EXPECT_FALSE(manager.GetSwitches().doSecurityProtect);
    RightsMatrix live;
    manager.GetRights(live);
    EXPECT_EQ(live, DefaultRights());
    manager.LogOut();
    // Without a log-in there is no own account, so even a reviewer's own name is refused.
    EXPECT_EQ(manager.ChangePassword("reviewer", "nobody-logged-in"), AccountNotPermitted);
}

TEST_F(AccountManageTest, AnyUserChangesTheirOwnPassword)
{
    AddStaff();
    ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    EXPECT_EQ(manager.ChangePassword("reviewer", "reviewer-new-pass"), 0);
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    EXPECT_EQ(manager.ChangePassword("analyst", "analyst-new-pass"), 0);
    EXPECT_EQ(manager.ChangePassword("ghost", "analyst-new-pass"), -1);
    EXPECT_EQ(manager.LogIn("reviewer", "reviewer-pass"), AccountNotPermitted);
    EXPECT_EQ(manager.LogIn("reviewer", "reviewer-new-pass"), 0);
    EXPECT_EQ(manager.LogIn("analyst", "analyst-new-pass"), 0);
    const auto events = Events();
    // The first field is who made the change and the last whose password it was; one row each.
    EXPECT_EQ(std::count(events.begin(), events.end(), "reviewer|Change pasword|reviewer"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Admin|Change pasword|analyst"), 1);
}

TEST_F(AccountManageTest, UserTypeChangesAreRecordedAndTakeEffectAtTheNextLogIn)
{
    AddStaff();
    EXPECT_EQ(manager.ChangeUserType("analyst", 2), 0);
    EXPECT_EQ(manager.ChangeUserType("analyst", 4), AccountInvalidValue);
    EXPECT_EQ(manager.ChangeUserType("Admin", 2), AccountProtected);
    EXPECT_EQ(manager.ChangeUserType("ghost", 1), -1);
    EXPECT_EQ(folder.QueryColumn("SELECT \"group\" FROM tab_user WHERE \"user\" = 'analyst'")[0], "Lab Manager");
    // The refused changes before it left no row, or the last one would name another account.
    EXPECT_EQ(Events().back(), "Admin|Change User Type|analyst");
    ASSERT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    // Analysts lack this right by default, so having it shows that the new type applies.
    EXPECT_TRUE(manager.HasRight(OpEditPanel));
}

TEST_F(AccountManageTest, ProtectedAccountsCannotBeDeleted)
{
    AddStaff();
    EXPECT_EQ(manager.DeleteUser("Admin"), AccountProtected);
    EXPECT_EQ(manager.DeleteUser("ghost"), -2);
    EXPECT_EQ(manager.DeleteUser("reviewer"), 0);
    EXPECT_EQ(Events().back(), "Admin|Delete user|reviewer");
    EXPECT_EQ(manager.FindAccount("reviewer"), nullptr);

    // A second administrator (from an older database) may go, but never the last one or oneself.
    folder.ExecSql("UPDATE tab_user SET access_level = 3, \"group\" = 'Administrator' WHERE \"user\" = 'manager'");
    ClAccountManage second;
    ASSERT_TRUE(second.Connect(folder.DatabasePath()));
    ASSERT_EQ(second.LogIn("manager", "manager-pass"), 0);
    EXPECT_TRUE(second.IsAdministrator());
    EXPECT_EQ(second.DeleteUser("manager"), AccountProtected);
    EXPECT_EQ(second.ChangeUserType("manager", 1), 0);   // "Admin" is still an administrator
    // The running session keeps its administrator rights after its own type was lowered, so this
    // still succeeds; the new type counts from the next log-in.
    EXPECT_EQ(second.DeleteUser("analyst"), 0);
    // Makes "manager" the sole administrator, so lowering or deleting that account would leave
    // none.
    folder.ExecSql("DELETE FROM tab_user WHERE \"user\" = 'Admin';"
                   "UPDATE tab_user SET access_level = 3 WHERE \"user\" = 'manager'");
    ClAccountManage fourth;
    ASSERT_TRUE(fourth.Connect(folder.DatabasePath()));
    ASSERT_EQ(fourth.LogIn("manager", "manager-pass"), 0);
    EXPECT_EQ(fourth.ChangeUserType("manager", 0), AccountProtected);   // the last administrator
    EXPECT_EQ(fourth.DeleteUser("manager"), AccountProtected);
}

TEST_F(AccountManageTest, DefaultRightsMatrixGivesEachTypeItsOperations)
{
    AddStaff();
    // Reviewers only comment and save; analysts do all but panels, sizes and
    // software updates; lab managers all but software updates.
    const std::vector<int> reviewer = {OpCommentAlleles, OpCommentSamples, OpCommentProject, OpSaveProject};
    const std::vector<int> notAnalyst = {OpEditPanel, OpEditSize, OpUpdateSoftware};
    for (int op = 0; op < OperationCount; ++op) {
        const bool isReviewerOp = std::find(reviewer.begin(), reviewer.end(), op) != reviewer.end();
        const bool analystRefused = std::find(notAnalyst.begin(), notAnalyst.end(), op) != notAnalyst.end();
        const std::tuple<const char *, bool> expected[] = {
            {"reviewer", isReviewerOp},
            {"analyst", !analystRefused},
            {"manager", op != OpUpdateSoftware},
            {"Admin", true},
        };
        for (const auto &[user, allowed] : expected) {
            // Rights are asked for the account logged in, hence a log-in per user and operation.
            // Admin's password does not follow the pattern of name plus "-pass".
            ASSERT_EQ(manager.LogIn(user, std::string(user) == "Admin" ? kAdminPass : std::string(user) + "-pass"), 0);
            EXPECT_EQ(manager.HasRight(op), allowed) << user << " " << GetOperationName(op);
        }
    }
    // Numbers outside 0 to OperationCount - 1 are no operation and give false, even for Admin, who
    // is still logged in.
    EXPECT_FALSE(manager.HasRight(-1));
    EXPECT_FALSE(manager.HasRight(OperationCount));
    manager.LogOut();
    EXPECT_FALSE(manager.HasRight(OpCommentAlleles));
}

TEST_F(AccountManageTest, AccessRightsAreSavedAndRecorded)
{
    AddStaff();
    RightsMatrix rights = DefaultRights();
    // The first index is the user type, the second the operation: analysts may now edit panels.
    rights[1][OpEditPanel] = 1;
    EXPECT_EQ(manager.SetAccessRights(rights, false), 0);
    // True marks the change as a return to the defaults in the event detail. Saved last, this
    // matrix is the one the second manager must read.
    EXPECT_EQ(manager.SetAccessRights(DefaultRights(), true), 0);
    const auto events = Events();
    EXPECT_EQ(events[events.size() - 2], "Admin|Set Access Rights|");
    EXPECT_EQ(events.back(), "Admin|Set Access Rights|default value");
    ClAccountManage again;
    ASSERT_TRUE(again.Connect(folder.DatabasePath()));
    RightsMatrix stored;
    again.GetRights(stored);
    EXPECT_EQ(stored, DefaultRights());
}

TEST_F(AccountManageTest, SwitchesAreChangedByAnAdministratorAndPutInForce)
{
    AddStaff();
    const St_SecuritySwitches on{true, true, true, 10};
    EXPECT_EQ(manager.SetSwitches({true, true, true, 1001}), AccountInvalidValue);
    EXPECT_EQ(manager.SetSwitches(on), 0);
    EXPECT_EQ(manager.GetSwitches(), on);
    EXPECT_TRUE(FragConfig.DoSecurityProtect);
    EXPECT_TRUE(FragConfig.DoDataEditHistoryRecord);
    EXPECT_EQ(FragConfig.MaxWaitTime, 10);
    EXPECT_EQ(Events().back(), "Admin|Change Settings|DoSecurityProtect=1, DoOverTimeProtect=1, "
                               "DoDataEditHistoryRecord=1, MaxWaitTime=10");
    const auto count = Events().size();
    EXPECT_EQ(manager.SetSwitches(on), 0);   // nothing changed: nothing recorded
    EXPECT_EQ(Events().size(), count);
    // A value the settings file asked for is switched off by an administrator only.
    ASSERT_EQ(manager.SetSwitches({}), 0);
    // Switches the protection on in the live settings only, while the stored value stays off. The
    // same empty set then no longer counts as unchanged: the analyst is refused, and the
    // administrator's call clears the live flag.
    FragConfig.DoOverTimeProtect = true;
    ASSERT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    EXPECT_EQ(manager.SetSwitches({}), AccountNotPermitted);
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    EXPECT_EQ(manager.SetSwitches({}), 0);
    EXPECT_FALSE(FragConfig.DoOverTimeProtect);
}

TEST_F(AccountManageTest, UserNamesAreCheckedAndStoredLiterally)
{
    AddStaff();
    const std::string quoted = "x' OR '1'='1";
    EXPECT_EQ(manager.AddUser(std::string(32, 'n'), "long-name-pass", 0), AccountInvalidValue);
    EXPECT_EQ(manager.AddUser("typed", "typed-pass", 4), AccountInvalidValue);
    EXPECT_EQ(manager.AddUser("analyst", "again-analyst", 0), -2);
    // The quotes belong to the name: it must be found whole after connecting again, and a log-in
    // as "x" must fail.
    EXPECT_EQ(manager.AddUser(quoted, "quoted-pass", 0), 0);
    EXPECT_EQ(manager.SetOrganization("O'Brien \"Lab\""), 0);
    manager.LogOut();
    EXPECT_EQ(manager.LogIn("x", "quoted-pass"), -2);
    EXPECT_EQ(manager.LogIn(quoted, "quoted-pass"), 0);
    EXPECT_FALSE(manager.IsAdministrator());
    ClAccountManage again;
    ASSERT_TRUE(again.Connect(folder.DatabasePath()));
    EXPECT_EQ(again.GetOrganization(), "O'Brien \"Lab\"");
    ASSERT_NE(again.FindAccount(quoted), nullptr);
}

TEST_F(AccountManageTest, HistoryIsTheNewest300)
{
    AddStaff();
    // 310 log-ins exceed MaxHistoryRecords, so the cap applies. The first replaces Admin and the
    // others repeat, which makes the newest row a re-log in.
    for (int i = 0; i < 310; ++i)
        ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    std::vector<St_HistRecord> records;
    EXPECT_EQ(manager.GetHistory(records, true), MaxHistoryRecords);
    EXPECT_EQ(records.front().event, "Re-log in");
    std::vector<St_HistRecord> untouched(2);
    // With false the list is left as it is and its size returned.
    EXPECT_EQ(manager.GetHistory(untouched, false), 2);
}

TEST(AccountManageUnconnected, EverythingFailsWithoutADatabase)
{
    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClAccountManage manager;
    // The folder has no database, as CreateDatabase was not called.
    EXPECT_FALSE(manager.Connect(folder.DatabasePath()));
    EXPECT_FALSE(manager.IsConnected());
    EXPECT_EQ(manager.SetOrganization("Memory Lab"), 0);
    EXPECT_EQ(manager.GetOrganization(), "");
    EXPECT_EQ(manager.LogIn("Admin", kAdminPass), -2);
    EXPECT_EQ(manager.AddAdministrator(kAdminPass, "Lab"), -1);
    // One placeholder shows that a failed read leaves the caller's list alone.
    std::vector<St_Account> accounts(1);
    EXPECT_EQ(manager.GetAccounts(accounts), -1);
    EXPECT_EQ(accounts.size(), 1u);
    std::vector<St_HistRecord> records;
    EXPECT_EQ(manager.GetHistory(records, true), 0);
}

} // namespace

// Can use the fixture although it stands outside the unnamed namespace, whose names are visible in
// the rest of the file.
TEST_F(AccountManageTest, ProgramEventsAreRecordedUnderTheUserWithTheirTime)
{
    AddStaff();
    ASSERT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    EXPECT_TRUE(manager.RecordEvent("Export Codis", "/data/plate.xml; 2 specimens"));
    manager.LogOut();
    // Nobody logged in: the last user.
    EXPECT_TRUE(manager.RecordEvent("Export Codis", "/data/plate.dat; 0 specimens"));
    const std::vector<std::string> events = Events();
    // Guards the subtraction below: with fewer than two rows, size() - 2 would wrap around to a
    // huge index.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2], "analyst|Log out|");
    EXPECT_EQ(events.back(), "analyst|Export Codis|/data/plate.dat; 0 specimens");
    EXPECT_NE(std::find(events.begin(), events.end(), "analyst|Export Codis|/data/plate.xml; 2 specimens"),
              events.end());
    std::vector<St_HistRecord> history;
    ASSERT_GT(manager.GetHistory(history, true), 0);
    // The history is newest first while Events() is oldest first, so the same row is front() here
    // and back() above.
    EXPECT_EQ(history.front().event, "Export Codis");
    EXPECT_GT(history.front().time, 0);

    ClAccountManage unconnected;
    EXPECT_FALSE(unconnected.RecordEvent("Export Codis", ""));
}
