#pragma once
// Test support for the security tests: a temporary program folder holding
// the user database schema, and a scripted stand-in for the security
// dialogs that drives the dialogs' own logic, and the accounts most tests
// start from.

#include "platform/messages/Messages.h"
#include "security/core/AccountManage.h"
#include "security/core/AddUserLogic.h"
#include "security/core/SecurityDialogs.h"
#include "tests/common/TempProgramFolder.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The "Security" settings back at their defaults.
void ResetSecuritySettings();

// The password of "Admin"; every other account's is its name plus "-pass".
inline constexpr const char *kAdminPass = "admin-secret-1";

// Adds "Admin" (left logged in), "reviewer" (type 0) and "analyst" (type 1)
// to a connected database that has no accounts yet.
void AddStaffAccounts(ClAccountManage &manager);

// The text of every message shown, in order.
std::vector<std::string> ShownTexts(const ClRecordingMessageSink &messages);

// A fresh program folder with the schema file, fast password hashes and
// default "Security" settings; removed again at the end.
class ClSecurityTestFolder {
public:
    ClSecurityTestFolder();
    ~ClSecurityTestFolder();
    ClSecurityTestFolder(const ClSecurityTestFolder &) = delete;
    ClSecurityTestFolder &operator=(const ClSecurityTestFolder &) = delete;

    const std::filesystem::path &Folder() const { return m_folder.Path(); }
    std::string DatabasePath() const;
    // Creates the database from the shipped schema.
    void CreateDatabase() const;
    // Runs SQL directly on the database file (to craft or inspect it).
    void ExecSql(const std::string &sql) const;
    // The first column of every row of a query, as text.
    std::vector<std::string> QueryColumn(const std::string &sql) const;
    // user|event|detail of every event row, oldest first.
    std::vector<std::string> EventRows() const;
    // Every byte of the database file and its side files.
    std::string DatabaseBytes() const;

private:
    TempProgramFolder m_folder;
};

// One scripted answer of the login dialog: a login attempt or Exit.
struct St_LoginStep {
    std::string user;
    std::string password;
    bool exit = false;
};

// One scripted attempt in the add-user dialog; nullopt presses Cancel.
using AddUserStep = std::optional<St_AddUserInput>;

class ClScriptedSecurityDialogs : public ISecurityDialogs {
public:
    ClScriptedSecurityDialogs();
    ~ClScriptedSecurityDialogs() override;

    bool ShowLoginDialog(ClAccountManage &manager, const std::string &caption) override;
    bool ShowAddUserDialog(ClAccountManage &manager, En_AddUserMode mode, const St_Account *account,
                           bool logInAfter) override;
    bool ShowAccessRightsDialog(ClAccountManage &manager) override;
    void ShowUserManagerDialog(ClAccountManage &manager) override;
    void TerminateApplication() override { ++terminations; }

    // Each dialog tries its steps in order until one closes it; with no
    // steps left a login dialog exits and an add-user dialog is cancelled.
    std::deque<St_LoginStep> loginSteps;
    std::deque<AddUserStep> addUserSteps;
    std::vector<std::string> loginCaptions;
    std::vector<En_AddUserMode> addUserModes;
    int accessRightsShown = 0;
    int userManagersShown = 0;
    int terminations = 0;
    // Fills a step's empty fields from what the dialog shows first.
    bool fillFromDialog = true;
    // Called as each login dialog opens.
    std::function<void()> onLoginShown;

private:
    ISecurityDialogs *m_previous;
};
