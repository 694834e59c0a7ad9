/*
 * Drives the security and edit-history dialogs as a user would: clicks, keys and typed text go to
 * the real widgets, and the checks read back what the widgets show, which messages appeared and
 * what the account manager holds. The account tests start from a database with an administrator, a
 * reviewer and an analyst and nobody logged in, so a test that needs a user logs in first. Message
 * questions are answered from a script and their texts recorded. Dialogs shown directly are
 * clicked from the test body, while those run modally are worked from a zero timer queued
 * beforehand. The edit-history tests set up no database and use three prepared records.
 */
#include "HistoryTestRecords.h"
#include "SecurityTestSupport.h"
#include "common/CaptionFit.h"
#include "common/QtTestSupport.h"

#include "security/core/SoftwareSecurity.h"
#include "security/ui/DlgAccessRight.h"
#include "security/ui/DlgAddUser.h"
#include "security/ui/DlgLogin.h"
#include "security/ui/DlgShowEditHist.h"
#include "security/ui/DlgUserManager.h"
#include "security/ui/QtSecurityDialogs.h"
#include "security/ui/SecurityHost.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

namespace {

// The variable exists for its initializer, which registers the Qt environment before main runs the
// tests. GoogleTest owns the environment and deletes it, so nothing here may.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("security_gui_tests"));

// Members are destroyed in reverse order, so the manager goes before the folder that holds its
// database; keep the folder declared first.
class SecurityDialogsGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder.CreateDatabase();
        ASSERT_TRUE(manager.Connect(folder.DatabasePath()));
        // An ASSERT inside a helper returns from that helper alone; this wrapper makes SetUp stop
        // as well when an account cannot be added.
        ASSERT_NO_FATAL_FAILURE(AddStaffAccounts(manager));
        // AddStaffAccounts leaves "Admin" logged in, and the tests count on starting without a
        // current user.
        ASSERT_EQ(manager.LogOut(), 0);
    }

    std::vector<std::string> Texts() const { return ShownTexts(messages); }

    ClSecurityTestFolder folder;
    ClRecordingMessageSink messages;
    ClAccountManage manager;
};

TEST_F(SecurityDialogsGui, LoginDialogLogsInAndOnlyItsButtonsCloseIt)
{
    // Set here because the folder's constructor cleared it, and before the dialog is built, which
    // then proposes this user instead of the first in the list.
    FragConfig.LastUser = "analyst";
    ClSoftwareSecurity guard("PLXT", "Brindlecorex Plexotrace");
    // Hides the fixture's manager of the same name: from here on the test checks the guard's own
    // manager, which shows the same three accounts and organization.
    ClAccountManage &manager = guard.GetAccountManager();
    TDlgLogin dialog(nullptr, manager);
    dialog.SetCaption("Login (Overtime Protected)");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Login (Overtime Protected)");
    EXPECT_EQ(dialog.pnlTitle->text(), "Brindlecorex Plexotrace");
    EXPECT_EQ(dialog.cbUsers->count(), 3);
    EXPECT_EQ(dialog.cbUsers->currentText(), "analyst");
    EXPECT_EQ(dialog.edOrganize->text(), "Forensic Lab");
    EXPECT_FALSE(dialog.edOrganize->isEnabled());
    EXPECT_EQ(dialog.edPass->echoMode(), QLineEdit::Password);
    SaveScreenshot(dialog, "login");

    // Escape and close() are tried together; if either of them closed the dialog, the one
    // visibility check below would fail.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());

    dialog.edPass->setText("wrong-password");
    dialog.Ok->click();
    EXPECT_TRUE(dialog.isVisible());
    // A failed attempt leaves the dialog open with its message recorded and the user still
    // selected, so only the password has to be typed again.
    EXPECT_EQ(Texts(), std::vector<std::string>{"Password does not match!"});
    EXPECT_EQ(dialog.cbUsers->currentText(), "analyst");

    dialog.edPass->setText("analyst-pass");
    dialog.Ok->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(manager.GetCurrentAccount().user, "analyst");
}

TEST_F(SecurityDialogsGui, ReturnInThePasswordFieldPressesOk)
{
    FragConfig.LastUser = "analyst";
    ClSoftwareSecurity guard("PLXT", "Brindlecorex Plexotrace");
    ClAccountManage &manager = guard.GetAccountManager();
    TDlgLogin dialog(nullptr, manager);
    dialog.show();
    EXPECT_TRUE(dialog.Ok->isDefault());
    EXPECT_FALSE(dialog.btnExit->isDefault());
    dialog.edPass->setText("analyst-pass");
    // The key goes to the password field, not to the button; it reaches Ok because Ok is the
    // dialog's default button.
    QTest::keyClick(dialog.edPass, Qt::Key_Return);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(manager.GetCurrentAccount().user, "analyst");
    EXPECT_TRUE(Texts().empty());
}

TEST_F(SecurityDialogsGui, LoginExitAsksFirst)
{
    TDlgLogin dialog(nullptr, manager);
    dialog.show();
    // One scripted No covers the first click. The second click has no scripted answer left and is
    // expected to close the dialog, so the question is recorded twice.
    messages.answers = {En_MsgResult::No};
    dialog.btnExit->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.btnExit->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"This will close the program, continue anyway?",
                                                 "This will close the program, continue anyway?"}));
}

TEST_F(SecurityDialogsGui, SetUpAdministratorDialogRefusesAnEmptyOrganization)
{
    // The fixture's database already has an administrator, so setting one up needs a second
    // database without accounts.
    ClSecurityTestFolder fresh;
    fresh.CreateDatabase();
    ClAccountManage empty;
    ASSERT_TRUE(empty.Connect(fresh.DatabasePath()));
    TDlgAddUser dialog(nullptr, true, nullptr, empty);
    dialog.SetSetupAdministratorMode();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Setup Administrator");
    EXPECT_TRUE(dialog.pnlAttention->isVisible());
    EXPECT_EQ(dialog.edUserName->text(), "Admin");
    EXPECT_FALSE(dialog.edUserName->isEnabled());
    EXPECT_FALSE(dialog.cbUserType->isEnabled());
    EXPECT_EQ(dialog.cbUserType->currentText(), "Administrator");
    EXPECT_TRUE(dialog.edOrganize->isEnabled());
    SaveScreenshot(dialog, "setup_administrator");

    dialog.edOrganize->clear();
    dialog.edPass->setText("first-admin-pass");
    dialog.edConfirmPass->setText("first-admin-pass");
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(Texts(), std::vector<std::string>{"Organization cannot not be empty!"});
    // A widget reports focus only while its window is active. On a platform that does not activate
    // the window, the second half lets the check pass.
    EXPECT_TRUE(dialog.edOrganize->hasFocus() || !dialog.isActiveWindow());

    dialog.edOrganize->setText("County Lab");
    dialog.btnOk->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(empty.GetOrganization(), "County Lab");
    // No LogIn call is made in this test: accepting the dialog is what leaves the new
    // administrator logged in.
    EXPECT_TRUE(empty.IsAdministrator());
}

TEST_F(SecurityDialogsGui, AddUserDialogChecksAndAdds)
{
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    TDlgAddUser dialog(nullptr, false, nullptr, manager);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Add User");
    EXPECT_FALSE(dialog.pnlAttention->isVisible());
    EXPECT_FALSE(dialog.edOrganize->isEnabled());
    EXPECT_EQ(dialog.cbUserType->currentText(), "Reviewer");
    // Index 3 is the administrator type. Choosing it is refused at once: the box falls back to
    // "Reviewer" and the first of the two expected messages is recorded, before Ok is pressed.
    dialog.cbUserType->setCurrentIndex(3);
    EXPECT_EQ(dialog.cbUserType->currentText(), "Reviewer");
    // The quotes must be stored as plain text: the account is looked up below under exactly this
    // name.
    dialog.edUserName->setText("x' OR '1'='1");
    dialog.edPass->setText("new-user-pass");
    // Differs from the password in its last two letters, so the first Ok keeps the dialog open and
    // adds the second expected message.
    dialog.edConfirmPass->setText("new-user-paxx");
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.edConfirmPass->setText("new-user-pass");
    // Index 1 becomes the access level 1 that is checked on the stored account.
    dialog.cbUserType->setCurrentIndex(1);
    SaveScreenshot(dialog, "add_user");
    dialog.btnOk->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Cannot add other administrator besides user 'Admin'!",
                                                 "Password inconsistent"}));
    ASSERT_NE(manager.FindAccount("x' OR '1'='1"), nullptr);
    EXPECT_EQ(manager.FindAccount("x' OR '1'='1")->accessLevel, 1);
}

TEST_F(SecurityDialogsGui, ChangePasswordDialogShowsTheAccount)
{
    ASSERT_EQ(manager.LogIn("analyst", "analyst-pass"), 0);
    // No account is passed, yet the dialog shows "analyst": in this mode it takes the user who is
    // logged in.
    TDlgAddUser dialog(nullptr, false, nullptr, manager);
    dialog.SetChangePasswordMode();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Change Password");
    EXPECT_EQ(dialog.edUserName->text(), "analyst");
    EXPECT_EQ(dialog.cbUserType->currentText(), "Analyst");
    EXPECT_EQ(dialog.Label2->text(), "New Password:");
    EXPECT_FALSE(dialog.cbUserType->isEnabled());
    SaveScreenshot(dialog, "change_password");
    dialog.edPass->setText("analyst-new-pass");
    dialog.edConfirmPass->setText("analyst-new-pass");
    dialog.btnOk->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Logging in again proves that the new password reached the accounts and was not just accepted
    // by the dialog.
    EXPECT_EQ(manager.LogIn("analyst", "analyst-new-pass"), 0);
}

TEST_F(SecurityDialogsGui, UserManagerShowsAndGuardsItsSettings)
{
    // A reviewer may open the manager and read its lists, but each attempt to change a setting
    // below must be undone.
    ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    TDlgUserManager dialog(nullptr, manager);
    dialog.LoadSettings();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "User Manager - 'reviewer' logged in");
    EXPECT_EQ(dialog.lvUsers->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.lvUsers->topLevelItem(2)->text(1), "Analyst");
    EXPECT_GT(dialog.lvHistory->topLevelItemCount(), 0);
    EXPECT_EQ(dialog.lvHistory->topLevelItem(0)->text(2), "Log in");
    // Equals the MaxWaitTime of 30 that ResetSecuritySettings puts in place.
    EXPECT_EQ(dialog.edWaitTime->value(), 30);
    EXPECT_FALSE(dialog.edWaitTime->isEnabled());
    SaveScreenshot(dialog, "user_manager");

    dialog.chkOverTime->click();
    EXPECT_FALSE(dialog.chkOverTime->isChecked());
    dialog.chkUserProtect->click();
    EXPECT_FALSE(dialog.chkUserProtect->isChecked());
    QTest::keyClicks(dialog.edOrganize, "X");
    EXPECT_EQ(dialog.edOrganize->text(), "Forensic Lab");
    // Two clicks and one typed letter make three refused changes with one message each, so a
    // longer typed text would change this count.
    EXPECT_EQ(Texts(), std::vector<std::string>(3, "Only administrator can change this setting!"));
    dialog.Button4->click();
    EXPECT_FALSE(dialog.isVisible());
}

// The times of the lists ("2026-12-28 12:44:40") are wider than their
// columns' 120 and 130 pixels at the desktop's font; the columns widen to them.
TEST_F(SecurityDialogsGui, UserManagerListsShowEveryTextWhole)
{
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    TDlgUserManager dialog(nullptr, manager);
    dialog.LoadSettings();
    dialog.show();
    // Column widths mean something only once the window is on screen and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    // The position in this table is also the page number of the tab. Row counts and widths are
    // lower limits, so wider columns and further history rows still pass.
    const struct {
        QTreeWidget *list;
        int rows;
        std::vector<int> widths;
    } cases[] = {{dialog.lvUsers, 3, {130, 90, 130}}, {dialog.lvHistory, 4, {120, 90, 130, 110}}};
    for (int page = 0; page < 2; ++page) {
        const auto &c = cases[page];
        SCOPED_TRACE(page);
        dialog.PageControl1->setCurrentIndex(page);
        // Lets the page change take effect before the list on it is measured.
        QApplication::processEvents();
        // Stops the test when rows are missing, since a list without rows has no cut texts and
        // would pass the next check without showing anything.
        ASSERT_GE(c.list->topLevelItemCount(), c.rows);
        EXPECT_EQ(CutTexts(*c.list), std::vector<std::string>());
        for (int column = 0; column < static_cast<int>(c.widths.size()); ++column)
            EXPECT_GE(c.list->columnWidth(column), c.widths[static_cast<std::size_t>(column)]) << column;
    }
    SaveScreenshot(dialog, "user_manager_history");
}

TEST_F(SecurityDialogsGui, UserManagerSavesTheAdministratorsChanges)
{
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    TDlgUserManager dialog(nullptr, manager);
    dialog.LoadSettings();
    dialog.show();
    // Page 2 holds the settings; pages 0 and 1 are the user and history lists.
    dialog.PageControl1->setCurrentIndex(2);
    // Switching the overtime protection on is what enables the waiting time, so this click has to
    // come before the value is set.
    dialog.chkOverTime->click();
    EXPECT_TRUE(dialog.edWaitTime->isEnabled());
    dialog.edWaitTime->setValue(15);
    dialog.chkUserProtect->click();
    SaveScreenshot(dialog, "user_manager_settings");
    dialog.Button4->click();
    EXPECT_FALSE(dialog.isVisible());
    // The clicked switches read true, the untouched one stays false, and 15 is the value from the
    // spin box. They are read from the manager after the dialog closed, so they show what was
    // saved.
    EXPECT_EQ(manager.GetSwitches(), (St_SecuritySwitches{true, true, false, 15}));
    // The global settings must follow the manager, not just the manager's own switches.
    EXPECT_TRUE(FragConfig.DoSecurityProtect);
}

TEST_F(SecurityDialogsGui, AccessRightsDialogEditsACopyUntilOk)
{
    // The inner block ends the reviewer's dialog before "Admin" logs in, so the second dialog is
    // built for the new user.
    ASSERT_EQ(manager.LogIn("reviewer", "reviewer-pass"), 0);
    {
        TDlgAccessRight dialog(nullptr, manager);
        dialog.show();
        EXPECT_EQ(dialog.lstUserType->currentRow(), 0);
        EXPECT_EQ(dialog.chklstRights->count(), 21);
        // The operation's number is used directly as its row in the list, so the list has to keep
        // the order of that enumeration.
        QListWidgetItem *edit = dialog.chklstRights->item(OpEditAlleles);
        EXPECT_EQ(edit->checkState(), Qt::Unchecked);
        edit->setCheckState(Qt::Checked);
        // The box was checked one line earlier; the dialog took the check back and reported the
        // refusal.
        EXPECT_EQ(edit->checkState(), Qt::Unchecked);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Only administrator can change user type!"});
    }
    ASSERT_EQ(manager.LogIn("Admin", kAdminPass), 0);
    TDlgAccessRight dialog(nullptr, manager);
    dialog.show();
    dialog.lstUserType->setCurrentRow(3);
    EXPECT_EQ(dialog.lstUsers->count(), 1);
    EXPECT_EQ(dialog.lstUsers->item(0)->text(), "Admin");
    // Row 1 is user type 1, the analysts, and therefore also the first index into the rights
    // matrix below.
    dialog.lstUserType->setCurrentRow(1);
    dialog.chklstRights->item(OpEditPanel)->setCheckState(Qt::Checked);
    SaveScreenshot(dialog, "access_rights");
    dialog.Button1->click();
    EXPECT_FALSE(dialog.isVisible());
    // Read from the manager rather than from the list, so the check shows that Button1 handed the
    // edited rights over.
    RightsMatrix live;
    manager.GetRights(live);
    EXPECT_EQ(live[1][OpEditPanel], 1);
}

TEST_F(SecurityDialogsGui, QtDialogsRunModally)
{
    ClQtSecurityDialogs qtDialogs;
    // The previous dialogs are kept because qtDialogs is a local: they must be put back before it
    // goes out of scope, or a dangling pointer stays registered.
    ISecurityDialogs *previous = SetSecurityDialogs(&qtDialogs);
    // The next call blocks until its dialog closes. A zero timer queued beforehand fires inside
    // the dialog's own event loop, where the dialog is the active modal widget.
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<TDlgLogin *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->cbUsers->setEditText("reviewer");
        dialog->edPass->setText("reviewer-pass");
        dialog->Ok->click();
    });
    EXPECT_TRUE(ShowOvertimeLogin(manager));
    EXPECT_EQ(manager.GetCurrentAccount().user, "reviewer");

    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<TDlgUserManager *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The global points to the logic of the open dialog, and must be null again once the call
        // below returns.
        EXPECT_EQ(DlgUserManager, &dialog->GetLogic());
        dialog->Button4->click();
    });
    ShowUserManagerDialog(manager);
    EXPECT_EQ(DlgUserManager, nullptr);
    SetSecurityDialogs(previous);
}

TEST_F(SecurityDialogsGui, HostRunsTheTimerAndReportsActivity)
{
    ClQtSecurityHost host;
    St_SecurityHooks hooks = host.Hooks();
    std::int64_t now = 1000;
    // The clock reads the local variable by reference, so the test moves time by assigning to it.
    // The variable is declared before the guard and so outlives it.
    hooks.clock = [&now] { return now; };
    ClSoftwareSecurity guard("PLXT", "Brindlecorex Plexotrace", hooks);
    // Building the guard must not start the timer; Start does that and installs the event hook.
    EXPECT_FALSE(host.IsTimerRunning());
    guard.Start();
    EXPECT_TRUE(host.IsTimerRunning());
    EXPECT_TRUE(host.IsHookInstalled());

    QWidget widget;
    widget.show();
    now = 2000;
    // Sent at time 2000, this move must be noted as activity.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    EXPECT_EQ(guard.GetLastActivity(), 2000);
    // Time goes on to 3000, but a mouse press must not count, so the last activity stays at 2000.
    // The key press that follows does count and raises it to 3000.
    now = 3000;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    EXPECT_EQ(guard.GetLastActivity(), 2000);
    QTest::keyClick(&widget, Qt::Key_A);
    EXPECT_EQ(guard.GetLastActivity(), 3000);

    guard.Stop();
    EXPECT_FALSE(host.IsTimerRunning());
    EXPECT_FALSE(host.IsHookInstalled());
}

// Gives three records, oldest first and one hour apart, and a current item. Records 1 and 2 hold
// the current values (1000 and 9000), while record 0 differs in both (1500 and 12000), so
// comparing with it must show differences.
class EditHistoryGui : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char *operations[] = {"Edit Allele", "Delete Allele", "Recover"};
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_unique<St_TestPeakItem>();
            item->SetTime(1700000000 + 3600 * i);
            item->SetOrganization("Forensic Lab");
            item->SetUser("analyst");
            item->SetOperation(operations[i]);
            item->SetModule(i == 1 ? "AlleleReport" : "AlleleChart");
            item->OldValue = TestPeak(i == 0 ? 1500 : 1000, i == 0 ? 12000 : 9000);
            // The plain pointer has to be taken before the next line moves the item away and
            // leaves it null. It stays valid when the owning vector grows, because the record
            // itself does not move.
            records.push_back(item.get());
            owned.push_back(std::move(item));
        }
        current.OldValue = TestPeak(1000, 9000);
    }

    ClRecordingMessageSink messages;
    std::vector<std::unique_ptr<St_TestPeakItem>> owned;
    std::vector<St_ABT_RecoverableOperationHistoryItem *> records;
    St_TestPeakItem current;
};

TEST_F(EditHistoryGui, ViewerComparesAndMarksTheChosenRecord)
{
    TDlgShowEditHist dialog(nullptr, true, {records.begin(), records.end()});
    dialog.SetCurrentItem(&current);
    dialog.FillHistory();
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Show Edit History");
    ASSERT_EQ(dialog.lvHistory->rowCount(), 3);
    // The newest record comes first: row 0 shows number 3, which is records[2], and row 2 shows
    // number 1, which is records[0].
    EXPECT_EQ(dialog.lvHistory->item(0, 0)->text(), "3");
    EXPECT_EQ(dialog.lvHistory->item(2, 0)->text(), "1");
    EXPECT_EQ(dialog.lvHistory->item(1, 5)->text(), "AlleleReport");
    EXPECT_TRUE(dialog.Panel1->isVisible());
    EXPECT_FALSE(dialog.btnRecover->isVisible());

    dialog.lvHistory->selectRow(2);   // the oldest record: height and area differ
    ASSERT_EQ(dialog.grdValues->columnCount(), 16);
    // Row 0 of the grid holds the headings, row 1 the current values and row 2 those of the
    // selected record.
    EXPECT_EQ(dialog.grdValues->item(1, 0)->text(), "Current Value");
    EXPECT_EQ(dialog.grdValues->item(0, 3)->text(), "Height");
    EXPECT_EQ(dialog.grdValues->item(2, 3)->text(), "1500");
    // Height is 1000 now and 1500 in the record, so its cells turn red. Column 2 is equal in both
    // and keeps no background at all.
    EXPECT_EQ(dialog.grdValues->item(1, 3)->background().color(), QColor(Qt::red));
    EXPECT_EQ(dialog.grdValues->item(2, 5)->background().color(), QColor(Qt::red));
    EXPECT_EQ(dialog.grdValues->item(2, 2)->background().style(), Qt::NoBrush);
    EXPECT_GE(dialog.grdValues->columnWidth(14), 60);

    dialog.miRecoverOldValue->trigger();
    EXPECT_EQ(dialog.lvHistory->item(2, 6)->text(), "*");
    EXPECT_FALSE(dialog.lvHistory->item(2, 0)->icon().isNull());
    SaveScreenshot(dialog, "edit_history");
    // Marking another record moves the mark: the star and icon leave row 2, since at most one
    // record can be chosen.
    dialog.lvHistory->selectRow(0);
    dialog.miRecoverOldValue->trigger();
    EXPECT_EQ(dialog.lvHistory->item(2, 6)->text(), "");
    EXPECT_TRUE(dialog.lvHistory->item(2, 0)->icon().isNull());
    EXPECT_EQ(dialog.lvHistory->item(0, 6)->text(), "*");

    // Ok asks before it recovers. The scripted No keeps the dialog open with its mark, and the
    // second click goes through.
    messages.answers = {En_MsgResult::No};
    dialog.btnOk->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.btnOk->click();
    EXPECT_FALSE(dialog.isVisible());
    // The star was last on row 0, the newest record, hence the last element.
    EXPECT_EQ(dialog.GetChosenItem(), records[2]);
}

TEST_F(EditHistoryGui, ViewerWithoutRecoveryHidesTheValues)
{
    TDlgShowEditHist dialog(nullptr, false, {records.begin(), records.end()});
    dialog.FillHistory();
    dialog.show();
    EXPECT_FALSE(dialog.Panel1->isVisible());
    // Even a selected row must not fill the grid when recovery is off; it stays at one column.
    dialog.lvHistory->selectRow(0);
    EXPECT_EQ(dialog.grdValues->columnCount(), 1);
}

TEST_F(EditHistoryGui, ShowEditHistoryReturnsTheChosenRecordOrNull)
{
    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<TDlgShowEditHist *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // The middle of three rows is records[1] whichever way the list is sorted.
        dialog->lvHistory->selectRow(1);
        dialog->miRecoverOldValue->trigger();
        dialog->btnOk->click();
    });
    EXPECT_EQ(ShowEditHistory(records, &current), records[1]);

    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<TDlgShowEditHist *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->lvHistory->selectRow(1);
        dialog->miRecoverOldValue->trigger();
        // Cancel must drop the mark made just before, so the call returns null.
        dialog->btnCancel->click();
    });
    EXPECT_EQ(ShowEditHistory(records, &current), nullptr);

    QTimer::singleShot(0, [] {
        auto *dialog = dynamic_cast<TDlgShowEditHist *>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        // With nothing marked, Ok closes without a question and also gives null.
        dialog->btnOk->click();
    });
    EXPECT_EQ(ShowEditHistory(records, &current), nullptr);
    EXPECT_EQ(messages.shown.size(), 1u);   // only the question of the first
}

} // namespace
