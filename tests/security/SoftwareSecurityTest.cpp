/*
 * Exercises the guard that refuses protected operations, asks for a login at start and after idle
 * time, and supplies user and organization names for history records. A typical test prepares a
 * user database in a test folder, sets FragConfig, scripts the dialogs and answers, and only then
 * builds the guard, because the constructor connects, reads the switches and may already ask for a
 * login. CheckAccessRight then finds the guard through the global g_SoftwareSecurity. Clock, timer
 * and activity registration enter as hooks, which lets idle minutes pass by assigning a number.
 */
#include "SecurityTestSupport.h"

#include "platform/paths/ProgramPaths.h"
#include "security/core/AccessRights.h"
#include "security/core/SoftwareSecurity.h"
#include "security/core/UserManagerLogic.h"
#include "security/history/OperationHistory.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>

namespace {

constexpr std::int64_t kStart = 1700000000;

// Guards are locals of the test bodies, so they end before these members do; that order matters
// because the hooks capture the fixture and are still called while a guard is being destroyed.
class SoftwareSecurityTest : public ::testing::Test {
protected:
    // A database with "Admin" and one user of each other type, and the given switches.
    void PrepareDatabase(const St_SecuritySwitches &switches)
    {
        folder.CreateDatabase();
        {
            ClAccountManage manager;
            ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
            ASSERT_NO_FATAL_FAILURE(AddStaffAccounts(manager));
            // The password is the name plus "-pass", the pattern from which LoggedInGuard builds
            // the login of each user except Admin.
            ASSERT_EQ(manager.AddUser("manager", "manager-pass", 2), 0);
            ASSERT_EQ(manager.SetSwitches(switches), 0);
        }
        // Global settings outlive the set-up above, so they are put back here; what a test later
        // sees in FragConfig comes from the guard or from the test's own assignments.
        ResetSecuritySettings();
    }

    St_SecurityHooks Hooks()
    {
        St_SecurityHooks hooks;
        // A count instead of a flag shows unpaired calls: registering twice would give 2, and
        // unregistering without registering -1.
        hooks.registerActivity = [this] { ++registered; };
        hooks.unregisterActivity = [this] { --registered; };
        hooks.setTimer = [this](bool running) { timerRunning = running; };
        hooks.clock = [this] { return now; };
        return hooks;
    }

    std::unique_ptr<ClSoftwareSecurity> MakeGuard()
    {
        return std::make_unique<ClSoftwareSecurity>("PLXT-extra", "Brindlecorex Plexotrace", Hooks());
    }

    // The guard of a protected database with `user` logged in and overtime protection armed.
    std::unique_ptr<ClSoftwareSecurity> LoggedInGuard(const std::string &user, int waitMinutes)
    {
        PrepareDatabase({true, true, false, waitMinutes});
        // The step must be queued before MakeGuard, since the constructor shows the login and
        // takes it from this list. For "analyst" the password becomes "analyst-pass".
        dialogs.loginSteps.push_back({user, user == "Admin" ? kAdminPass : user + "-pass"});
        auto guard = MakeGuard();
        // EXPECT is needed here because the ASSERT macros return without a value and so do not
        // compile in a function that returns a guard.
        EXPECT_EQ(guard->GetAccountManager().GetCurrentAccount().user, user);
        // Start registers for activity, runs the timer and takes the current time as the last
        // activity, so idle time counts from kStart.
        guard->Start();
        return guard;
    }

    // Rows read back from the database in the form "user|event|remark", oldest first, so back() is
    // the latest entry.
    std::vector<std::string> Events() const { return folder.EventRows(); }

    std::vector<std::string> Texts() const { return ShownTexts(messages); }

    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClScriptedSecurityDialogs dialogs;
    std::int64_t now = kStart;
    int registered = 0;
    bool timerRunning = false;
};

TEST_F(SoftwareSecurityTest, FirstRunCreatesTheDatabaseBesideTheProgram)
{
    ASSERT_FALSE(std::filesystem::exists(folder.DatabasePath()));
    EXPECT_EQ(g_SoftwareSecurity, nullptr);
    {
        auto guard = MakeGuard();
        EXPECT_EQ(g_SoftwareSecurity, guard.get());
        EXPECT_TRUE(std::filesystem::exists(folder.DatabasePath()));
        EXPECT_TRUE(guard->GetAccountManager().IsConnected());
        EXPECT_FALSE(guard->IsSecurityProtectOn());
        // Only the first seven of the ten characters in "PLXT-extra" are kept, and the same short
        // code is what the new database stores.
        EXPECT_EQ(GetSecurityProgramCode(), "PLXT-ex");
        EXPECT_EQ(GetSecurityProgramTitle(), "Brindlecorex Plexotrace");
        EXPECT_TRUE(dialogs.loginCaptions.empty());
        EXPECT_TRUE(messages.shown.empty());
    }
    EXPECT_EQ(g_SoftwareSecurity, nullptr);
    EXPECT_EQ(folder.QueryColumn("SELECT program FROM tab_basic"), std::vector<std::string>{"PLXT-ex"});
}

TEST_F(SoftwareSecurityTest, DatabaseTakesTheProgramsBaseName)
{
    SetProgramBaseName("Prog");
    EXPECT_EQ(ClSoftwareSecurity::DatabasePath(), (folder.Folder() / "Prog.db").string());
    auto guard = MakeGuard();
    EXPECT_TRUE(std::filesystem::exists(folder.Folder() / "Prog.db"));
}

TEST_F(SoftwareSecurityTest, ProtectionAsksForALoginAtStart)
{
    PrepareDatabase({true, false, false, 30});
    // Two failing attempts and a good one are used up by a single dialog: the caption list holds
    // one "Login", as the dialog stays open after a refusal and reports the reason.
    dialogs.loginSteps = {{"analyst", "wrong-password"}, {"ghost", "analyst-pass"}, {"analyst", "analyst-pass"}};
    auto guard = MakeGuard();
    EXPECT_EQ(dialogs.loginCaptions, std::vector<std::string>{"Login"});
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Password does not match!", "User does not exist!"}));
    EXPECT_EQ(guard->GetAccountManager().GetCurrentAccount().user, "analyst");
    EXPECT_TRUE(dialogs.addUserModes.empty());
    EXPECT_EQ(dialogs.terminations, 0);
}

TEST_F(SoftwareSecurityTest, ProtectionWithoutAdministratorOffersTheSetUpFirst)
{
    folder.CreateDatabase();
    FragConfig.DoSecurityProtect = true;   // asked for by the settings file before an administrator exists
    St_AddUserInput setup;
    setup.password = setup.confirmPassword = "first-admin-pass";
    setup.organization = "County Lab";
    dialogs.addUserSteps = {setup};
    dialogs.loginSteps = {{"Admin", "first-admin-pass"}};
    auto guard = MakeGuard();
    EXPECT_EQ(dialogs.addUserModes, std::vector<En_AddUserMode>{En_AddUserMode::SetupAdministrator});
    EXPECT_EQ(guard->GetAccountManager().GetOrganization(), "County Lab");
    EXPECT_TRUE(guard->GetAccountManager().IsAdministrator());
    // Nobody is logged in while the administrator is being added, so that row carries "System" as
    // its user.
    EXPECT_EQ(Events(), (std::vector<std::string>{"System|Add administrator|", "Admin|Log in|"}));
}

TEST_F(SoftwareSecurityTest, ExitInTheLoginEndsTheProgram)
{
    PrepareDatabase({true, false, false, 30});
    // No login step is scripted, so the dialog is left through its exit. The answer No brings the
    // user back to the login, which asks again on the next exit; Yes then ends the program.
    messages.answers = {En_MsgResult::No, En_MsgResult::Yes};
    auto guard = MakeGuard();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"This will close the program, continue anyway?",
                                                 "This will close the program, continue anyway?"}));
    EXPECT_EQ(messages.shown[0].caption, "Confirm");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(dialogs.terminations, 1);
    EXPECT_FALSE(guard->GetAccountManager().IsLoggedIn());
}

TEST_F(SoftwareSecurityTest, SettingsFileCannotSwitchProtectionOff)
{
    PrepareDatabase({true, true, true, 20});
    // The settings ask for 45 minutes and the database for 20. With protection on in the database
    // its values replace those of the settings, the two other switches included.
    FragConfig.MaxWaitTime = 45;
    dialogs.loginSteps = {{"reviewer", "reviewer-pass"}};
    auto guard = MakeGuard();
    EXPECT_TRUE(guard->IsSecurityProtectOn());
    EXPECT_TRUE(FragConfig.DoSecurityProtect);
    EXPECT_TRUE(FragConfig.DoOverTimeProtect);
    EXPECT_TRUE(FragConfig.DoDataEditHistoryRecord);
    EXPECT_EQ(FragConfig.MaxWaitTime, 20);
    EXPECT_FALSE(CheckAccessRight(OpDeleteAlleles, false));
}

TEST_F(SoftwareSecurityTest, SettingsFileCanSwitchProtectionOn)
{
    PrepareDatabase({false, false, false, 30});
    FragConfig.DoSecurityProtect = true;
    FragConfig.MaxWaitTime = 5;
    dialogs.loginSteps = {{"reviewer", "reviewer-pass"}};
    auto guard = MakeGuard();
    EXPECT_TRUE(guard->IsSecurityProtectOn());
    EXPECT_EQ(FragConfig.MaxWaitTime, 5);
    EXPECT_FALSE(CheckAccessRight(OpEditPanel, false));
}

TEST_F(SoftwareSecurityTest, UnreadableDatabaseFailsClosed)
{
    // These 2048 bytes are no database, but the file exists, and that is enough to count as
    // protected although no setting asks for it.
    std::ofstream(folder.DatabasePath()) << std::string(2048, 'x');
    auto guard = MakeGuard();
    EXPECT_FALSE(guard->GetAccountManager().IsConnected());
    EXPECT_TRUE(guard->IsSecurityProtectOn());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text, "Failed to connect user management database!");
    EXPECT_EQ(messages.shown[1].caption, "Error");
    messages.shown.clear();
    EXPECT_FALSE(CheckAccessRight(OpCommentAlleles, true));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Failed to connect user management database! The operation "
                                                "\"Comment Alleles\" is refused."});
    guard->ShowUserManager();
    EXPECT_EQ(messages.shown.back().text, "Failed to connect user management database!");
    EXPECT_EQ(dialogs.userManagersShown, 0);
    EXPECT_TRUE(dialogs.loginCaptions.empty());
}

// A missing file is only created when protection is off. Under protection a new database without
// accounts would offer the administrator set-up to whoever started the program, so the guard stays
// unconnected and refuses.
TEST_F(SoftwareSecurityTest, MissingDatabaseUnderProtectionIsNotMadeAnewAndRefuses)
{
    FragConfig.DoSecurityProtect = true;
    auto guard = MakeGuard();
    EXPECT_FALSE(std::filesystem::exists(folder.DatabasePath()));
    EXPECT_FALSE(guard->GetAccountManager().IsConnected());
    EXPECT_TRUE(guard->IsSecurityProtectOn());
    EXPECT_TRUE(dialogs.loginCaptions.empty());
    EXPECT_EQ(Texts(),
              std::vector<std::string>{"The user management database is missing! Protected operations are refused."});
    messages.shown.clear();
    EXPECT_FALSE(CheckAccessRight(OpEditPanel, true));
    EXPECT_EQ(Texts(), std::vector<std::string>{"The user management database is missing! The operation "
                                                "\"Edit Panel\" is refused."});
    // Switching protection off in the settings file does not open the door.
    FragConfig.DoSecurityProtect = false;
    EXPECT_FALSE(CheckAccessRight(OpEditPanel, false));
}

TEST_F(SoftwareSecurityTest, DeletedBasicRowFailsClosed)
{
    PrepareDatabase({true, false, false, 30});
    // The file is still there, yet without its row in tab_basic the guard treats it as unconnected
    // rather than as a new database with protection off.
    folder.ExecSql("DELETE FROM tab_basic");
    auto guard = MakeGuard();
    EXPECT_FALSE(guard->GetAccountManager().IsConnected());
    EXPECT_TRUE(guard->IsSecurityProtectOn());
    EXPECT_FALSE(CheckAccessRight(OpEditPanel, false));
    EXPECT_TRUE(folder.QueryColumn("SELECT count(*) FROM tab_basic") == std::vector<std::string>{"0"});
}

TEST_F(SoftwareSecurityTest, IdleTimeIsMeasuredOnTheMonotonicClock)
{
    // With no hooks given the guard falls back to the steady clock, which changes of the system
    // time do not move. Two seconds of tolerance cover the gap between its reading and the one
    // below.
    ClSoftwareSecurity guard("PLXT", "Brindlecorex Plexotrace", {});
    guard.Start();
    const auto steady = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count();
    EXPECT_NEAR(double(guard.GetLastActivity()), double(steady), 2.0);
    guard.Stop();
}

TEST_F(SoftwareSecurityTest, DatabaseThatCannotBeMadeFollowsTheSettingsFile)
{
    // Without the schema file no database can be created. Nothing was protected before, so the
    // guard goes by the settings, unlike the case of a file that exists but cannot be read.
    std::filesystem::remove(folder.Folder() / security_db::UserDatabaseSchemaFile);
    auto guard = MakeGuard();
    EXPECT_FALSE(guard->GetAccountManager().IsConnected());
    EXPECT_FALSE(std::filesystem::exists(folder.DatabasePath()));
    EXPECT_TRUE(CheckAccessRight(OpEditPanel, true));
    // The setting is read again at the next check, so the change counts without building a new
    // guard.
    FragConfig.DoSecurityProtect = true;
    EXPECT_FALSE(CheckAccessRight(OpEditPanel, false));
}

struct St_RightCase {
    const char *user;
    int operation;
    bool allowed;
};

class SoftwareSecurityRights : public SoftwareSecurityTest, public ::testing::WithParamInterface<St_RightCase> {};

TEST_P(SoftwareSecurityRights, CheckFollowsTheLoggedInUsersType)
{
    const St_RightCase c = GetParam();
    auto guard = LoggedInGuard(c.user, 30);
    messages.shown.clear();
    // The quiet check runs first, so the message list shows that it reported nothing; the second
    // call must give the same answer and report exactly once when it refuses.
    EXPECT_EQ(CheckAccessRight(c.operation, false), c.allowed);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(CheckAccessRight(c.operation, true), c.allowed);
    if (c.allowed) {
        EXPECT_TRUE(messages.shown.empty());
    } else {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Your user type is not permited to do operation \"" +
                                              GetOperationName(c.operation) + "\"!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    }
}

// The manager is refused OpUpdateSoftware, which Admin may do; the numbers 21 and -1 are refused
// even to Admin, so they do not pass by default.
INSTANTIATE_TEST_SUITE_P(
    Cases, SoftwareSecurityRights,
    ::testing::Values(St_RightCase{"reviewer", OpCommentAlleles, true}, St_RightCase{"reviewer", OpDeleteAlleles, false},
                      St_RightCase{"reviewer", OpSaveProject, true}, St_RightCase{"analyst", OpEditPanel, false},
                      St_RightCase{"analyst", OpRecoverData, true}, St_RightCase{"manager", OpEditSize, true},
                      St_RightCase{"manager", OpUpdateSoftware, false}, St_RightCase{"Admin", OpUpdateSoftware, true},
                      St_RightCase{"Admin", 21, false}, St_RightCase{"Admin", -1, false}),
    [](const ::testing::TestParamInfo<St_RightCase> &param) {
        // Test names must be unique, and users occur more than once, so the case's index is added:
        // operation 21 runs as "Admin_8".
        return std::string(param.param.user) + "_" + std::to_string(param.index);
    });

TEST_F(SoftwareSecurityTest, RefusalMessageNamesTheOperation)
{
    EXPECT_EQ(AccessRefusedMessage(OpDeleteAlleles), "Your user type is not permited to do operation \"Delete Alleles\"!");
}

TEST_F(SoftwareSecurityTest, NobodyLoggedInIsRefusedEverything)
{
    auto guard = LoggedInGuard("analyst", 30);
    guard->GetAccountManager().LogOut();
    for (int op = 0; op < OperationCount; ++op)
        EXPECT_FALSE(CheckAccessRight(op, false)) << op;
}

TEST_F(SoftwareSecurityTest, MatrixAndSwitchChangesApplyToTheNextCheck)
{
    auto guard = LoggedInGuard("Admin", 30);
    ClAccountManage &manager = guard->GetAccountManager();
    ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    EXPECT_FALSE(CheckAccessRight(OpEditAlleles, false));

    RightsMatrix rights = DefaultRights();
    // Row 0 belongs to the reviewer's type. Admin is logged in to store the matrix, hence the
    // change of user before and after.
    rights[0][OpEditAlleles] = 1;
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    ASSERT_EQ(manager.SetAccessRights(rights, false), 0);
    ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    EXPECT_TRUE(CheckAccessRight(OpEditAlleles, false));

    // Protection switched off: every check passes and nobody is logged out.
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    ASSERT_EQ(manager.SetSwitches({false, true, false, 30}), 0);
    ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    EXPECT_TRUE(CheckAccessRight(OpEditPanel, true));
    EXPECT_TRUE(CheckAccessRight(OpUpdateSoftware, true));
    EXPECT_TRUE(manager.IsLoggedIn());
}

TEST(SoftwareSecurityWithoutGuard, BeforeTheGuardOnlyTheSettingsFileCounts)
{
    // The settings are global and may hold values of an earlier test, so they are reset first, and
    // again at the end before the true set below can reach another test.
    ResetSecuritySettings();
    ClRecordingMessageSink messages;
    ASSERT_EQ(g_SoftwareSecurity, nullptr);
    EXPECT_TRUE(CheckAccessRight(OpEditPanel, true));
    FragConfig.DoSecurityProtect = true;
    EXPECT_FALSE(CheckAccessRight(OpEditPanel, true));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "User management has not started yet. The operation \"Edit Panel\" is refused.");
    ResetSecuritySettings();
}

TEST_F(SoftwareSecurityTest, OvertimeAsksAfterTheIdleMinutesAndNotBefore)
{
    auto guard = LoggedInGuard("analyst", 30);
    EXPECT_TRUE(timerRunning);
    EXPECT_EQ(registered, 1);
    bool runningDuringLogin = true;
    // Samples the state while the login is open, when the guard must have stopped. The variable
    // starts as true, so a callback that did not run fails the test too.
    dialogs.onLoginShown = [&] { runningDuringLogin = guard->IsRunning() || timerRunning || registered != 0; };
    dialogs.loginCaptions.clear();

    // 1799 seconds idle are one short of the limit; exactly 1800, below, are enough to ask.
    now = kStart + 29 * 60 + 59;
    guard->CheckOvertime();
    EXPECT_TRUE(dialogs.loginCaptions.empty());

    now = kStart + 30 * 60;
    dialogs.loginSteps = {{"analyst", "analyst-pass"}};
    guard->CheckOvertime();
    EXPECT_EQ(dialogs.loginCaptions, std::vector<std::string>{"Login (Overtime Protected)"});
    EXPECT_FALSE(runningDuringLogin);
    EXPECT_TRUE(guard->IsRunning());
    EXPECT_TRUE(timerRunning);
    EXPECT_EQ(registered, 1);
    // Logging in counts as activity; the check a minute later measures 60 seconds, not 1860.
    EXPECT_EQ(guard->GetLastActivity(), now);
    EXPECT_EQ(Events().back(), "analyst|Re-log in|");
    // No log-out question and no report in the overtime login.
    EXPECT_TRUE(messages.shown.empty());

    now += 60;
    guard->CheckOvertime();
    EXPECT_EQ(dialogs.loginCaptions.size(), 1u);
}

TEST_F(SoftwareSecurityTest, MouseMovesAndKeyPressesRestartTheIdleCount)
{
    auto guard = LoggedInGuard("analyst", 10);
    dialogs.loginCaptions.clear();
    dialogs.loginSteps = {{"analyst", "analyst-pass"}};

    // The wait is 10 minutes. At minute 17 the move at minute 8 is nine minutes old, so nothing is
    // asked; measured from the start it would have been 17.
    now = kStart + 8 * 60;
    guard->OnActivity(En_Activity::MouseMove);
    now = kStart + 12 * 60;
    guard->OnActivity(En_Activity::Other);   // a click without movement
    now = kStart + 17 * 60;
    guard->CheckOvertime();
    EXPECT_TRUE(dialogs.loginCaptions.empty());
    // The key press at minute 17 moves the limit to minute 27, which the two checks below meet
    // from either side.
    guard->OnActivity(En_Activity::KeyDown);
    now = kStart + 26 * 60 + 59;
    guard->CheckOvertime();
    EXPECT_TRUE(dialogs.loginCaptions.empty());
    now = kStart + 27 * 60;
    guard->CheckOvertime();
    EXPECT_EQ(dialogs.loginCaptions.size(), 1u);
}

TEST_F(SoftwareSecurityTest, ZeroWaitMinutesAsksAtTheFirstTick)
{
    auto guard = LoggedInGuard("analyst", 0);
    dialogs.loginCaptions.clear();
    dialogs.loginSteps = {{"reviewer", "reviewer-pass"}};
    now += 5;
    guard->CheckOvertime();
    EXPECT_EQ(dialogs.loginCaptions.size(), 1u);
    // Another user may take over; the first is not logged out.
    EXPECT_EQ(guard->GetAccountManager().GetCurrentAccount().user, "reviewer");
    EXPECT_EQ(Events().back(), "reviewer|Log in|");
}

TEST_F(SoftwareSecurityTest, OvertimeDoesNothingWithoutProtectionOrLogin)
{
    auto guard = LoggedInGuard("analyst", 0);
    dialogs.loginCaptions.clear();
    // The wait is zero and an hour passes, so only the condition under test holds the login back:
    // first protection off, then nobody logged in, then overtime protection off.
    ASSERT_EQ(guard->GetAccountManager().LogIn("Admin", kAdminPass), 0);
    ASSERT_EQ(guard->GetAccountManager().SetSwitches({false, true, false, 0}), 0);
    now += 3600;
    guard->CheckOvertime();
    EXPECT_TRUE(dialogs.loginCaptions.empty());

    ASSERT_EQ(guard->GetAccountManager().SetSwitches({true, true, false, 0}), 0);
    guard->GetAccountManager().LogOut();
    guard->CheckOvertime();
    EXPECT_TRUE(dialogs.loginCaptions.empty());

    ASSERT_EQ(guard->GetAccountManager().LogIn("Admin", kAdminPass), 0);
    ASSERT_EQ(guard->GetAccountManager().SetSwitches({true, false, false, 0}), 0);
    guard->CheckOvertime();
    EXPECT_TRUE(dialogs.loginCaptions.empty());
}

TEST_F(SoftwareSecurityTest, ExitInTheOvertimeLoginLeavesTheGuardStopped)
{
    auto guard = LoggedInGuard("analyst", 1);
    // 61 seconds pass the limit of one minute, and the only scripted login was used at start, so
    // the dialog is left through its exit.
    now += 61;
    guard->CheckOvertime();
    EXPECT_EQ(dialogs.terminations, 1);
    EXPECT_FALSE(guard->IsRunning());
    EXPECT_FALSE(timerRunning);
    EXPECT_EQ(registered, 0);
    // Until the program has ended the idle user holds no rights.
    EXPECT_FALSE(guard->GetAccountManager().IsLoggedIn());
    EXPECT_FALSE(CheckAccessRight(OpCommentAlleles, false));
    EXPECT_EQ(Events().back(), "analyst|Log out|Forced to log out.");
}

TEST_F(SoftwareSecurityTest, OvertimeLoginRefreshesTheOpenUserManager)
{
    auto guard = LoggedInGuard("Admin", 0);
    ClUserManagerLogic userManager(guard->GetAccountManager());
    int refreshed = 0;
    userManager.onRefreshed = [&refreshed] { ++refreshed; };
    DlgUserManager = &userManager;
    dialogs.loginSteps = {{"Admin", kAdminPass}};
    // The clock has not moved, but zero idle seconds meet a limit of zero, so the login appears at
    // once.
    guard->CheckOvertime();
    EXPECT_EQ(refreshed, 1);
    EXPECT_EQ(userManager.GetHistory().front().event, "Re-log in");
}

TEST_F(SoftwareSecurityTest, WaitMinutesAreAnAdministratorsSetting)
{
    auto guard = LoggedInGuard("analyst", 30);
    guard->SetWaitMinutes(5);
    EXPECT_EQ(FragConfig.MaxWaitTime, 30);
    ASSERT_EQ(guard->GetAccountManager().LogIn("Admin", kAdminPass), 0);
    guard->SetWaitMinutes(5);
    EXPECT_EQ(FragConfig.MaxWaitTime, 5);
    EXPECT_EQ(guard->GetAccountManager().GetSwitches().maxWaitTime, 5);
}

TEST_F(SoftwareSecurityTest, EndingTheGuardLogsOutAndStops)
{
    {
        auto guard = LoggedInGuard("analyst", 30);
        EXPECT_EQ(registered, 1);
    }
    EXPECT_EQ(registered, 0);
    EXPECT_FALSE(timerRunning);
    EXPECT_EQ(Events().back(), "analyst|Log out|");
}

TEST_F(SoftwareSecurityTest, HistoryRecordsAreStampedWithTheLoggedInUser)
{
    auto guard = LoggedInGuard("analyst", 30);
    St_LoggedInUserNames names = GetLoggedInUserNames();
    EXPECT_EQ(names.organization, "Forensic Lab");
    EXPECT_EQ(names.user, "analyst");
    guard->GetAccountManager().LogOut();
    names = GetLoggedInUserNames();
    EXPECT_EQ(names.organization, "Forensic Lab");
    EXPECT_EQ(names.user, "");
    // Both names are read through the guard, so none is left once it has gone.
    guard.reset();
    EXPECT_EQ(GetLoggedInUserNames().organization, "");
}

TEST_F(SoftwareSecurityTest, UnconnectedGuardStampsNoOrganization)
{
    std::filesystem::remove(folder.Folder() / security_db::UserDatabaseSchemaFile);
    auto guard = MakeGuard();
    const St_LoggedInUserNames names = GetLoggedInUserNames();
    EXPECT_EQ(names.organization, "");
    EXPECT_EQ(names.user, "");
}

} // namespace
