/*
 * Exercises the logic behind the login, add-user, user-manager and access-rights dialogs without
 * opening windows, against a real account manager on a database in a test folder. Each test builds
 * a logic object on the fixture's manager, sets its fields or calls its handlers as a user would,
 * then compares returned values, recorded messages, manager state and event rows. Questions and
 * nested dialogs are answered from scripts, so a script has to be filled before the call that
 * consumes it. Handlers mostly edit the dialog's own copy of the data, and TryOk is the step that
 * writes it to the manager.
 */
#include "SecurityTestSupport.h"

#include "security/core/AccessRightLogic.h"
#include "security/core/AddUserLogic.h"
#include "security/core/LoginLogic.h"
#include "security/core/UserManagerLogic.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

namespace {

// Shared set-up for the tests: an open database that holds no accounts until a test calls
// AddStaff, so the first-run cases can simply leave that call out.
class DialogLogicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database has to exist before the manager connects to it. A failed assertion here
        // makes GoogleTest skip the test body, so tests can rely on a connected manager.
        folder.CreateDatabase();
        ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
    }

    // Leaves three accounts, listed as Admin (type 3), reviewer (type 0) and analyst (type 1),
    // with nobody logged in. The user-manager tests address rows by this order, so row 1 is the
    // reviewer.
    void AddStaff()
    {
        // A fatal assertion in a helper only returns from that helper. The wrapper makes this
        // function stop too, rather than go on with half of the accounts.
        ASSERT_NO_FATAL_FAILURE(AddStaffAccounts(manager));
        ASSERT_EQ(manager.LogOut(), 0);
        // Tests compare the complete list of messages, so anything recorded during set-up must be
        // dropped first.
        messages.shown.clear();
    }

    // Derives the password from the name, so "analyst" logs in with "analyst-pass"; Admin has its
    // own constant. The manager reports success as 0.
    void LogIn(const std::string &user)
    {
        ASSERT_EQ(manager.LogIn(user, user == "Admin" ? kAdminPass : user + "-pass"), 0);
    }

    std::vector<std::string> Texts() const { return ShownTexts(messages); }

    // Reads the newest event straight from the table rather than through the manager, so it checks
    // what was really stored. The parts are joined with bars, and an empty detail leaves a
    // trailing one, as in "newbie|Log in|". With no events the result is an empty string.
    std::string LastEvent() const
    {
        const auto rows = folder.QueryColumn(
            "SELECT \"user\" || '|' || event || '|' || detail FROM tab_event_history ORDER BY id DESC LIMIT 1");
        return rows.empty() ? std::string() : rows[0];
    }

    // Members are destroyed in reverse order, so the manager goes first, while the folder, the
    // message recorder and the scripted dialogs still exist. Keep the manager last.
    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClScriptedSecurityDialogs dialogs;
    ClAccountManage manager;
};

// Login dialog.

TEST_F(DialogLogicTest, LoginWithoutAccountsOffersOnlyExit)
{
    ClLoginLogic login(manager);
    EXPECT_TRUE(login.users.empty());
    EXPECT_EQ(login.proposedUser, "");
    EXPECT_FALSE(login.TryOk("anyone", "whatever-pass"));
    EXPECT_EQ(Texts(), std::vector<std::string>{"User does not exist!"});
    // Scripted answers are used up one per question. The first TryExit consumes the No and stays;
    // the second finds no answer left, and the question then counts as accepted. Many later tests
    // depend on this default.
    messages.answers = {En_MsgResult::No};
    EXPECT_FALSE(login.TryExit());
    EXPECT_TRUE(login.TryExit());
}

// Checks the order of preference for the proposed name. With nobody logged in, the remembered user
// wins if the account exists; "deleted" has no account, so the first listed user is proposed. A
// logged-in user takes precedence over both.
TEST_F(DialogLogicTest, LoginProposesTheCurrentThenTheLastThenTheFirstUser)
{
    AddStaff();
    FragConfig.LastUser = "analyst";
    EXPECT_EQ(ClLoginLogic(manager).proposedUser, "analyst");
    FragConfig.LastUser = "deleted";
    EXPECT_EQ(ClLoginLogic(manager).proposedUser, "Admin");
    LogIn("reviewer");
    ClLoginLogic login(manager);
    EXPECT_EQ(login.proposedUser, "reviewer");
    EXPECT_EQ(login.users, (std::vector<std::string>{"Admin", "reviewer", "analyst"}));
    EXPECT_EQ(login.organization, "Forensic Lab");
}

TEST_F(DialogLogicTest, LoginRefusalsKeepTheDialogOpen)
{
    AddStaff();
    ClLoginLogic login(manager);
    EXPECT_FALSE(login.TryOk("analyst", "wrong-password"));
    // User names are case-sensitive: "Analyst" is reported as unknown, not as a wrong password.
    // The successful third attempt adds no message, which is why two texts are expected.
    EXPECT_FALSE(login.TryOk("Analyst", "analyst-pass"));
    EXPECT_TRUE(login.TryOk("analyst", "analyst-pass"));
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Password does not match!", "User does not exist!"}));
    EXPECT_EQ(messages.shown[0].caption, "Error");
}

// Add-user dialog.

TEST_F(DialogLogicTest, AddUserModesShowTheirFields)
{
    // An administrator and two other accounts are needed here because the modes take their initial
    // values from existing accounts and from the stored organization.
    AddStaff();
    LogIn("Admin");
    ClAddUserLogic dialog(manager, false, nullptr);
    EXPECT_EQ(dialog.caption, "Add User");
    EXPECT_EQ(dialog.initial.userType, 0);
    EXPECT_FALSE(dialog.organizationEnabled);
    EXPECT_EQ(dialog.initial.organization, "Forensic Lab");
    EXPECT_EQ(dialog.FocusOnShow(), En_AddUserField::UserName);

    // Switches the same object from adding a user to setting up the administrator. Name and type
    // become fixed, the organization becomes editable, and the focus moves there as the first
    // field left to fill in.
    dialog.SetSetupAdministratorMode();
    EXPECT_EQ(dialog.caption, "Setup Administrator");
    EXPECT_EQ(dialog.initial.userName, "Admin");
    EXPECT_FALSE(dialog.userNameEnabled);
    EXPECT_FALSE(dialog.userTypeEnabled);
    EXPECT_EQ(dialog.initial.userType, 3);
    EXPECT_TRUE(dialog.organizationEnabled);
    EXPECT_TRUE(dialog.attentionVisible);
    EXPECT_EQ(dialog.attentionText, "   Setup administrator for the user management");
    EXPECT_EQ(dialog.FocusOnShow(), En_AddUserField::Organization);

    // The account is copied to a local, so the pointer given to the dialog stays valid for the
    // rest of the test whatever happens to the manager's own list.
    const St_Account analyst = *manager.FindAccount("analyst");
    ClAddUserLogic password(manager, false, &analyst);
    password.SetChangePasswordMode();
    EXPECT_EQ(password.caption, "Change Password");
    EXPECT_EQ(password.initial.userName, "analyst");
    EXPECT_EQ(password.initial.userType, 1);
    EXPECT_EQ(password.passwordLabel, "New Password:");
    EXPECT_TRUE(password.passwordLabelsBlue);
    EXPECT_FALSE(password.userTypeEnabled);
    EXPECT_TRUE(password.NeedsPassword());
    EXPECT_EQ(password.FocusOnShow(), En_AddUserField::Password);

    // Opened on Admin on purpose: the type field is disabled even in the mode meant for changing
    // it. With the password fields disabled as well, there is nothing to focus.
    ClAddUserLogic type(manager, false, manager.FindAccount("Admin"));
    type.SetChangeUserTypeMode();
    EXPECT_EQ(type.caption, "Change User Type");
    EXPECT_FALSE(type.passwordEnabled);
    EXPECT_FALSE(type.userTypeEnabled);   // the account is an administrator
    EXPECT_TRUE(type.userTypeLabelBlue);
    EXPECT_FALSE(type.NeedsPassword());
    EXPECT_EQ(type.FocusOnShow(), En_AddUserField::None);

    // Without an account the dialog works on the logged-in one.
    ClAddUserLogic own(manager, false, nullptr);
    own.SetChangePasswordMode();
    EXPECT_EQ(own.initial.userName, "Admin");
    // The position of a name is the numeric access level: 0 is Reviewer and 3 is Administrator.
    // Reordering the names would relabel existing accounts.
    EXPECT_EQ(UserTypeNames(),
              (std::vector<std::string>{"Reviewer", "Analyst", "Lab Manager", "Administrator"}));
}

// One refused input with the message and focus it must produce. The name becomes part of the
// generated test name, so it must be unique and use only letters, digits and underscores.
struct St_AddUserCase {
    const char *name;
    St_AddUserInput input;
    const char *message;
    En_AddUserField focus;
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of the struct. Without it, the parameter would be printed as raw bytes.
void PrintTo(const St_AddUserCase &c, std::ostream *os) { *os << c.name; }

// Adds a parameter to the common fixture, so each case runs with its own fresh database and
// message list.
class AddUserValidation : public DialogLogicTest, public ::testing::WithParamInterface<St_AddUserCase> {};

TEST_P(AddUserValidation, BadInputIsRefusedWithItsMessageAndFocus)
{
    AddStaff();
    LogIn("Admin");
    const auto before = manager.FindAccount("analyst");
    // The "exists" case only means something if this account is already there.
    ASSERT_NE(before, nullptr);
    ClAddUserLogic dialog(manager, false, nullptr);
    // Starts at None because some cases expect no focus change. If the dialog leaves the variable
    // untouched, the comparison still reads a defined value.
    En_AddUserField focus = En_AddUserField::None;
    St_AddUserInput input = GetParam().input;
    // The rows leave the organization empty; filling it here keeps the fault of each row the only
    // one in the input.
    input.organization = "Forensic Lab";
    EXPECT_EQ(dialog.TryOk(input, focus), ClAddUserLogic::En_Outcome::Stay);
    EXPECT_EQ(Texts(), std::vector<std::string>{GetParam().message});
    EXPECT_EQ(focus, GetParam().focus);
    // Still the three staff accounts, so the refusal happened without a row being stored.
    EXPECT_EQ(folder.QueryColumn("SELECT count(*) FROM tab_user")[0], "3");
}

// Inputs are organization, name, password, confirmation and type. Every row has a single fault,
// close to the limit where there is one: "seven77" has 7 characters against a minimum of 8, and
// the long name has 32 against a maximum of 31. Two empty passwords agree with each other, so that
// row gets past the consistency check and fails on length.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddUserValidation,
    ::testing::Values(
        St_AddUserCase{"empty_name", {"", "", "new-user-pass", "new-user-pass", 0}, "Please input a user name!",
                       En_AddUserField::UserName},
        St_AddUserCase{"inconsistent", {"", "newbie", "new-user-pass", "new-user-pasz", 0}, "Password inconsistent",
                       En_AddUserField::ConfirmPassword},
        St_AddUserCase{"no_type", {"", "newbie", "new-user-pass", "new-user-pass", -1}, "Please select a user type",
                       En_AddUserField::UserType},
        St_AddUserCase{"no_password", {"", "newbie", "", "", 0}, "The password must have 8 to 128 characters!",
                       En_AddUserField::Password},
        St_AddUserCase{"short_password", {"", "newbie", "seven77", "seven77", 0},
                       "The password must have 8 to 128 characters!", En_AddUserField::Password},
        St_AddUserCase{"second_administrator", {"", "boss", "new-user-pass", "new-user-pass", 3},
                       "Cannot add other administrator besides user 'Admin'!", En_AddUserField::UserType},
        St_AddUserCase{"exists", {"", "analyst", "new-user-pass", "new-user-pass", 1}, "User already exists!",
                       En_AddUserField::None},
        St_AddUserCase{"long_name", {"", std::string(32, 'n'), "new-user-pass", "new-user-pass", 1},
                       "A user name has at most 31 characters!", En_AddUserField::None}),
    [](const ::testing::TestParamInfo<St_AddUserCase> &param) { return std::string(param.param.name); });

TEST_F(DialogLogicTest, AddUserAddsAndCanLogTheNewUserIn)
{
    AddStaff();
    LogIn("Admin");
    // The second argument asks for the new user to be logged in after being added. The session
    // therefore moves from Admin to "newbie", and the newest event is the login rather than the
    // addition.
    ClAddUserLogic dialog(manager, true, nullptr);
    En_AddUserField focus;
    ASSERT_EQ(dialog.TryOk({"Forensic Lab", "newbie", "new-user-pass", "new-user-pass", 2}, focus), ClAddUserLogic::En_Outcome::Done);
    EXPECT_TRUE(messages.shown.empty());
    ASSERT_NE(manager.FindAccount("newbie"), nullptr);
    EXPECT_EQ(manager.FindAccount("newbie")->accessLevel, 2);
    EXPECT_EQ(manager.GetCurrentAccount().user, "newbie");
    EXPECT_EQ(LastEvent(), "newbie|Log in|");
}

// The right to add users is checked in two places: when the dialog is confirmed, and in the entry
// function. In the second case no dialog mode is recorded, which proves that the dialog was not
// opened.
TEST_F(DialogLogicTest, AddUserByANonAdministratorIsRefused)
{
    AddStaff();
    LogIn("analyst");
    ClAddUserLogic dialog(manager, false, nullptr);
    En_AddUserField focus;
    EXPECT_EQ(dialog.TryOk({"Forensic Lab", "newbie", "new-user-pass", "new-user-pass", 0}, focus), ClAddUserLogic::En_Outcome::Stay);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Only administrator can add a user!"});
    // The entry function refuses before the dialog opens.
    messages.shown.clear();
    EXPECT_FALSE(ShowAddUser(manager, false));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Only administrator can add a user!"});
    EXPECT_TRUE(dialogs.addUserModes.empty());
}

// The handler returns the type the field should show. With no administrator yet, 3 is accepted;
// once one exists, 3 falls back to 0 with a message, while 2 passes silently. That is why one
// message is expected.
TEST_F(DialogLogicTest, ChoosingAdministratorIsRefusedWhileOneExists)
{
    ClAddUserLogic before(manager, false, nullptr);
    EXPECT_EQ(before.UserTypeChanged(3), 3);
    AddStaff();
    ClAddUserLogic dialog(manager, false, nullptr);
    EXPECT_EQ(dialog.UserTypeChanged(3), 0);
    EXPECT_EQ(dialog.UserTypeChanged(2), 2);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot add other administrator besides user 'Admin'!"});
}

TEST_F(DialogLogicTest, SetUpNeedsAnOrganizationAndSetsIt)
{
    ClAddUserLogic dialog(manager, true, nullptr);
    dialog.SetSetupAdministratorMode();
    // Starts from the values the mode filled in, so the fixed name "Admin" and type 3 are
    // submitted as the dialog would submit them.
    St_AddUserInput input = dialog.initial;
    input.password = input.confirmPassword = "first-admin-pass";
    input.organization = "";
    En_AddUserField focus;
    EXPECT_EQ(dialog.TryOk(input, focus), ClAddUserLogic::En_Outcome::Stay);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Organization cannot not be empty!"});
    EXPECT_EQ(focus, En_AddUserField::Organization);
    input.organization = "County Lab";
    // The same dialog object accepts the corrected input after a refusal. As it was created with
    // the login flag, the new administrator is also logged in.
    EXPECT_EQ(dialog.TryOk(input, focus), ClAddUserLogic::En_Outcome::Done);
    EXPECT_EQ(manager.GetOrganization(), "County Lab");
    EXPECT_TRUE(manager.IsAdministrator());
    // A second set-up is refused.
    ClAddUserLogic again(manager, false, nullptr);
    again.SetSetupAdministratorMode();
    messages.shown.clear();
    // The input that has just succeeded is submitted again, so the refusal can only come from the
    // administrator that now exists.
    EXPECT_EQ(again.TryOk(input, focus), ClAddUserLogic::En_Outcome::Stay);
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot add other administrator besides user 'Admin'!"});
}

TEST_F(DialogLogicTest, DatabaseFailureClosesTheSetUpAsCancelled)
{
    // The trigger makes SQLite abort every insert into the user table, simulating a write failure
    // while reads still work. SQLite classes RAISE(ABORT) as a constraint error, hence the wording
    // expected below.
    folder.ExecSql("CREATE TRIGGER refuse BEFORE INSERT ON tab_user BEGIN SELECT RAISE(ABORT, 'disk'); END;");
    St_AddUserInput setup;
    setup.password = setup.confirmPassword = "first-admin-pass";
    setup.organization = "County Lab";
    dialogs.addUserSteps = {setup};
    // Here 0 stands for a set-up that did not happen, unlike the manager's own calls, where 0 is
    // success. Both follow-up checks confirm that no account and no session were left behind.
    EXPECT_EQ(EnsureAdministrator(manager, true), 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"User management database error: constraint failed.",
                                                 "File access error!"}));
    EXPECT_FALSE(manager.HasAdministrator());
    EXPECT_FALSE(manager.IsLoggedIn());
}

TEST_F(DialogLogicTest, ChangePasswordAndUserTypeModesAct)
{
    AddStaff();
    LogIn("analyst");
    ASSERT_TRUE(ShowChangePassword(manager, "analyst") == false);   // no scripted step: cancelled
    // Name and type are left unset in this step. Adding a user would refuse type -1, but the
    // password mode works on the given account and ignores both fields.
    dialogs.addUserSteps = {St_AddUserInput{"", "", "analyst-new-pass", "analyst-new-pass", -1}};
    EXPECT_TRUE(ShowChangePassword(manager, "analyst"));
    EXPECT_EQ(LastEvent(), "analyst|Change pasword|analyst");

    // Another user's password is refused to a non-administrator.
    ClAddUserLogic other(manager, false, manager.FindAccount("reviewer"));
    other.SetChangePasswordMode();
    En_AddUserField focus;
    EXPECT_EQ(other.TryOk({"", "reviewer", "taken-over-pass", "taken-over-pass", 0}, focus), ClAddUserLogic::En_Outcome::Stay);
    EXPECT_EQ(Texts().back(), "Only administrator can change the password of another user!");

    // An unknown name is reported as such even though the current user, a non-administrator, could
    // not change a type anyway.
    EXPECT_FALSE(ShowChangeUserType(manager, "ghost"));
    EXPECT_EQ(Texts().back(), "User not found!");

    LogIn("Admin");
    ClAddUserLogic type(manager, false, manager.FindAccount("reviewer"));
    type.SetChangeUserTypeMode();
    // The password fields are not validated in this mode.
    EXPECT_EQ(type.TryOk({"", "reviewer", "x", "y", 2}, focus), ClAddUserLogic::En_Outcome::Done);
    EXPECT_EQ(manager.FindAccount("reviewer")->accessLevel, 2);
    // The ban on choosing administrator applies in this mode too: the choice is replaced by 0.
    EXPECT_EQ(type.UserTypeChanged(3), 0);
}

// User manager.

TEST_F(DialogLogicTest, UserManagerListsUsersHistoryAndCaption)
{
    // The last thing AddStaff does is log out, so the caption names no user and that event is the
    // newest. History is listed newest first: the front is the log-out, the back is the creation
    // of the administrator.
    AddStaff();
    ClUserManagerLogic dialog(manager);
    EXPECT_EQ(dialog.GetCaption(), "User Manager - No user");
    ASSERT_EQ(dialog.GetUsers().size(), 3u);
    EXPECT_EQ(dialog.GetUsers()[1].user, "reviewer");
    EXPECT_EQ(dialog.GetUsers()[1].type, "Reviewer");
    EXPECT_EQ(dialog.GetUsers()[0].createTime.size(), 19u);
    EXPECT_EQ(dialog.GetHistory().front().event, "Log out");
    EXPECT_EQ(dialog.GetHistory().back().event, "Add administrator");
    LogIn("analyst");
    // The login went directly to the manager, past the dialog, so the caption has to be refreshed
    // explicitly.
    dialog.UpdateCaption();
    EXPECT_EQ(dialog.GetCaption(), "User Manager - 'analyst' logged in");
}

TEST_F(DialogLogicTest, UserManagerRefusesAdministratorOnlyChangesToOthers)
{
    AddStaff();
    LogIn("analyst");
    ClUserManagerLogic dialog(manager);
    dialog.LoadSettings();
    // A snapshot for checking that each refused click was undone, not merely reported.
    const St_UserManagerSettings loaded = dialog.settings;
    dialog.UserProtectClicked(true);
    dialog.OverTimeClicked(true);
    dialog.RecordEditHistoryClicked(true);
    dialog.OrganizationEdited("Other Lab");
    dialog.ChangeUserTypeClicked(1);
    dialog.DeleteUserClicked(1);
    // Four refused settings and one refused type change come first. Deleting gives two entries,
    // because the question is asked before the right is checked; with no script it counts as
    // accepted. That puts the question at index 5.
    EXPECT_EQ(Texts(), (std::vector<std::string>{
                           "Only administrator can change this setting!", "Only administrator can change this setting!",
                           "Only administrator can change this setting!", "Only administrator can change this setting!",
                           "Only administrator can change user type!", "User 'reviewer' will be deleted, continue?",
                           "Only administrator can delete a user!"}));
    EXPECT_EQ(messages.shown[5].caption, "Confirm");
    EXPECT_EQ(dialog.settings, loaded);
    EXPECT_FALSE(dialog.IsWaitTimeEnabled());
    // A changed wait time is refused when saved.
    messages.shown.clear();
    // Sets the field directly, as typing into it would, so no click handler can refuse it. TryOk
    // has to notice the difference, and it puts back the stored 30.
    dialog.settings.waitTime = 1;
    EXPECT_FALSE(dialog.TryOk());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Only administrator can change this setting!"});
    EXPECT_EQ(dialog.settings.waitTime, 30);
    EXPECT_EQ(manager.GetSwitches().maxWaitTime, 30);
}

// Without an administrator, turning protection on opens the set-up instead of refusing. After it
// succeeds, the click takes effect, and the user list and caption already show the new account.
// TryOk then writes the switch to both the manager and the global configuration.
TEST_F(DialogLogicTest, UserManagerWithoutAdministratorOffersTheSetUp)
{
    ClUserManagerLogic dialog(manager);
    dialog.LoadSettings();
    St_AddUserInput setup;
    setup.password = setup.confirmPassword = "first-admin-pass";
    setup.organization = "County Lab";
    dialogs.addUserSteps = {setup};
    dialog.UserProtectClicked(true);
    EXPECT_EQ(dialogs.addUserModes, std::vector<En_AddUserMode>{En_AddUserMode::SetupAdministrator});
    EXPECT_TRUE(manager.IsAdministrator());
    EXPECT_TRUE(dialog.settings.userProtect);
    EXPECT_EQ(dialog.GetUsers().size(), 1u);
    EXPECT_EQ(dialog.GetCaption(), "User Manager - 'Admin' logged in");
    EXPECT_TRUE(dialog.TryOk());
    EXPECT_TRUE(FragConfig.DoSecurityProtect);
    EXPECT_TRUE(manager.GetSwitches().doSecurityProtect);
}

TEST_F(DialogLogicTest, ProtectionOnWithoutAdministratorKeepsTheDialogOpen)
{
    FragConfig.DoSecurityProtect = true;   // asked for by the settings file
    ClUserManagerLogic dialog(manager);
    dialog.LoadSettings();
    // An empty step means that the nested dialog was cancelled. Protection cannot be saved without
    // an administrator, so TryOk fails and the user manager stays open.
    dialogs.addUserSteps = {std::nullopt};   // the set-up is cancelled
    EXPECT_FALSE(dialog.TryOk());
    EXPECT_EQ(Texts(), std::vector<std::string>{"The Admin must be setup when the user protection is turned on!"});
}

TEST_F(DialogLogicTest, TurningProtectionOffAsksBeforeClosing)
{
    AddStaff();
    LogIn("Admin");
    // The switches are, in order, user protection, over-time protection, edit-history recording
    // and the maximum wait time.
    ASSERT_EQ(manager.SetSwitches({true, false, false, 30}), 0);
    ClUserManagerLogic dialog(manager);
    dialog.LoadSettings();
    dialog.UserProtectClicked(false);
    // One No for two attempts: the first TryOk is turned down at the warning, the second finds no
    // answer left and closes.
    messages.answers = {En_MsgResult::No};
    EXPECT_FALSE(dialog.TryOk());
    EXPECT_EQ(Texts(), std::vector<std::string>{"User Management Protection is not activated, click OK to continue?"});
    EXPECT_EQ(messages.shown[0].caption, "Warning");
    // The settings are stored even though the dialog stays.
    EXPECT_FALSE(manager.GetSwitches().doSecurityProtect);
    EXPECT_TRUE(dialog.TryOk());
    EXPECT_EQ(LastEvent(), "Admin|Change Settings|DoSecurityProtect=0, DoOverTimeProtect=0, "
                           "DoDataEditHistoryRecord=0, MaxWaitTime=30");
}

TEST_F(DialogLogicTest, UserManagerSavesTheAdministratorsSettings)
{
    AddStaff();
    LogIn("Admin");
    ClUserManagerLogic dialog(manager);
    dialog.LoadSettings();
    dialog.OverTimeClicked(true);
    // The wait time can be edited only while over-time protection is on, so the box has to be
    // ticked before 12 would be entered.
    EXPECT_TRUE(dialog.IsWaitTimeEnabled());
    dialog.settings.waitTime = 12;
    dialog.RecordEditHistoryClicked(true);
    dialog.OrganizationEdited("County Lab");
    EXPECT_TRUE(dialog.TryOk());
    // Protection was never ticked and stays off; the other three values are the edited ones. They
    // are checked in the manager and in the global configuration, since TryOk has to update both.
    EXPECT_EQ(manager.GetSwitches(), (St_SecuritySwitches{false, true, true, 12}));
    EXPECT_EQ(manager.GetOrganization(), "County Lab");
    EXPECT_TRUE(FragConfig.DoDataEditHistoryRecord);
    EXPECT_EQ(FragConfig.MaxWaitTime, 12);
}

TEST_F(DialogLogicTest, UserManagerDeletesAfterTheQuestion)
{
    AddStaff();
    LogIn("Admin");
    ClUserManagerLogic dialog(manager);
    // Covers only the first click, so the same request is first declined and then carried out.
    messages.answers = {En_MsgResult::No};
    dialog.DeleteUserClicked(1);
    EXPECT_NE(manager.FindAccount("reviewer"), nullptr);
    dialog.DeleteUserClicked(1);
    EXPECT_EQ(manager.FindAccount("reviewer"), nullptr);
    EXPECT_EQ(dialog.GetUsers().size(), 2u);
    EXPECT_EQ(dialog.GetHistory().front().event, "Delete user");
    messages.shown.clear();
    // Row 0 is Admin, who is both the administrator and the logged-in user. Only the last message
    // is compared because the deletion may ask its question first.
    dialog.DeleteUserClicked(0);   // "Admin"
    EXPECT_EQ(Texts().back(), "User 'Admin', the last administrator and the logged-in user cannot be deleted!");
    dialog.ChangeUserTypeClicked(0);
    EXPECT_EQ(Texts().back(), "Cannot change the user type of user 'Admin'!");
    messages.shown.clear();
    // With two users left, -1 (no selection) and 7 are both outside the list. Such rows are
    // ignored without a question or an error.
    dialog.DeleteUserClicked(-1);
    dialog.DeleteUserClicked(7);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(DialogLogicTest, UserManagerPasswordAndChangeUser)
{
    AddStaff();
    ClUserManagerLogic dialog(manager);
    dialog.PasswordClicked();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please login first!"});
    messages.shown.clear();
    // The nested login dialog takes its name and password from this script, so it must be set
    // before the click.
    dialogs.loginSteps = {{"reviewer", "reviewer-pass"}};
    dialog.ChangeUserClicked();
    EXPECT_EQ(dialog.GetCaption(), "User Manager - 'reviewer' logged in");
    // Changing the user reports the new login.
    EXPECT_EQ(Texts(), std::vector<std::string>{"User reviewer logged in."});
    messages.shown.clear();
    // The reviewer is still logged in this time, so a question precedes the switch; unanswered by
    // the script, it counts as accepted.
    dialogs.loginSteps = {{"analyst", "analyst-pass"}};
    dialog.ChangeUserClicked();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"User 'reviewer' will be logged out first, continue anyway?",
                                                 "User analyst logged in."}));
    // Newest first, entry 0 is the analyst's login and entry 1 the reviewer's log-out that had to
    // come before it.
    EXPECT_EQ(dialog.GetHistory()[1].event, "Log out");
    EXPECT_EQ(dialog.GetHistory()[1].detail, "Forced to log out.");
    dialogs.addUserSteps = {St_AddUserInput{"", "", "analyst-new-pass", "analyst-new-pass", -1}};
    dialog.PasswordClicked();
    EXPECT_EQ(dialog.GetHistory().front().event, "Change pasword");
    dialog.RightsClicked();
    EXPECT_EQ(dialogs.accessRightsShown, 1);
}

// Access-rights dialog.

TEST_F(DialogLogicTest, AccessRightsShowTheSelectedTypeAndItsUsers)
{
    // Nobody is logged in here: looking at the rights needs no session. Type 0 is selected at the
    // start, and selecting another type changes both the user list and the checks.
    AddStaff();
    ClAccessRightLogic dialog(manager);
    EXPECT_EQ(dialog.GetSelectedType(), 0);
    EXPECT_EQ(dialog.GetShownType(), 0);
    EXPECT_EQ(dialog.GetUsers(), std::vector<std::string>{"reviewer"});
    EXPECT_TRUE(dialog.GetChecks()[OpCommentAlleles]);
    EXPECT_FALSE(dialog.GetChecks()[OpEditAlleles]);
    dialog.SelectType(3);
    EXPECT_EQ(dialog.GetUsers(), std::vector<std::string>{"Admin"});
    EXPECT_TRUE(dialog.GetChecks()[OpUpdateSoftware]);
    EXPECT_EQ(OperationNames().size(), 21u);
    EXPECT_EQ(OperationNames()[12], "Enable/Disable Samples");
}

// For a non-administrator a click is reported and the check stays as it was, so the dialog counts
// as unchanged and can still be closed with OK.
TEST_F(DialogLogicTest, AccessRightsClicksOfOthersAreUndone)
{
    AddStaff();
    LogIn("reviewer");
    ClAccessRightLogic dialog(manager);
    dialog.RightClicked(OpEditAlleles, true);
    EXPECT_FALSE(dialog.GetChecks()[OpEditAlleles]);
    EXPECT_FALSE(dialog.IsChanged());
    dialog.SetDefaultClicked();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Only administrator can change user type!",
                                                 "Only administrator can change user type!"}));
    EXPECT_TRUE(dialog.TryOk());
}

TEST_F(DialogLogicTest, AccessRightsDefaultsAndChangesAreApplied)
{
    AddStaff();
    LogIn("Admin");
    ClAccessRightLogic dialog(manager);
    dialog.SelectType(1);
    dialog.RightClicked(OpEditPanel, true);
    EXPECT_TRUE(dialog.IsChanged());
    EXPECT_FALSE(dialog.IsDefaults());
    messages.answers = {En_MsgResult::No};
    // Declining the question keeps the edit in the dialog but leaves the manager's matrix at its
    // defaults. The second attempt applies the same edit without clicking again.
    EXPECT_FALSE(dialog.TryOk());
    RightsMatrix live;
    manager.GetRights(live);
    EXPECT_EQ(live, DefaultRights());
    EXPECT_TRUE(dialog.TryOk());
    manager.GetRights(live);
    // The first index is the user type and the second the operation, so this is the analyst's
    // right to edit panels.
    EXPECT_EQ(live[1][OpEditPanel], 1);
    EXPECT_EQ(LastEvent(), "Admin|Set Access Rights|");

    ClAccessRightLogic defaults(manager);
    defaults.SetDefaultClicked();
    EXPECT_TRUE(defaults.IsDefaults());
    EXPECT_TRUE(defaults.TryOk());
    // The detail "default value" is recorded when the defaults are applied untouched.
    EXPECT_EQ(LastEvent(), "Admin|Set Access Rights|default value");
    manager.GetRights(live);
    EXPECT_EQ(live, DefaultRights());

    ClAccessRightLogic after(manager);
    after.SetDefaultClicked();
    // One click after restoring the defaults is enough to lose that status, so the event is logged
    // with an empty detail again. Reviewers lack this right by default, so the click is a real
    // change.
    after.RightClicked(OpEditAlleles, true);
    EXPECT_FALSE(after.IsDefaults());
    EXPECT_TRUE(after.TryOk());
    EXPECT_EQ(LastEvent(), "Admin|Set Access Rights|");
}

} // namespace
