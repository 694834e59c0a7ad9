#pragma once
// What the add-user dialog does in its four modes: adding a user, setting up
// the administrator, changing a password and changing a user type.

#include "security/core/AccountManage.h"
#include "security/core/SecurityDialogs.h"

#include <optional>
#include <string>
#include <vector>

enum class En_AddUserField { None, Organization, UserName, Password, ConfirmPassword, UserType };

struct St_AddUserInput {
    std::string organization;
    std::string userName;
    std::string password;
    std::string confirmPassword;
    int userType = -1;   // -1 none selected
};

class ClAddUserLogic {
public:
    // Mode 0. Without an account the dialog works on the logged-in one.
    ClAddUserLogic(ClAccountManage &manager, bool logInAfter, const St_Account *account);

    void SetSetupAdministratorMode();
    void SetChangePasswordMode();
    void SetChangeUserTypeMode();
    void SetMode(En_AddUserMode mode);

    En_AddUserMode GetMode() const { return m_mode; }
    bool NeedsPassword() const { return m_mode != En_AddUserMode::ChangeUserType; }

    // The form's state for the current mode.
    std::string caption;
    St_AddUserInput initial;                 // what the fields show first
    bool organizationEnabled = false;
    bool userNameEnabled = true;
    bool passwordEnabled = true;
    bool userTypeEnabled = true;
    bool attentionVisible = false;
    std::string attentionText;
    std::string passwordLabel = "Password:";
    bool passwordLabelsBlue = false;
    bool userTypeLabelBlue = false;

    // The field that gets the focus when the dialog shows.
    En_AddUserField FocusOnShow() const;
    // The user picked a type; returns the type that stays selected.
    int UserTypeChanged(int type);

    // OK: validates and acts. Done closes the dialog with OK; Failed (the
    // database failed) closes it as cancelled; Stay keeps it open after a
    // message, with `focus` naming the field to return to (None: keep it).
    enum class En_Outcome { Stay, Done, Failed };
    En_Outcome TryOk(const St_AddUserInput &input, En_AddUserField &focus);

private:
    ClAccountManage &m_manager;
    bool m_logInAfter;
    std::optional<St_Account> m_account;
    En_AddUserMode m_mode = En_AddUserMode::AddUser;
};

// The refusal for a password of the wrong length.
std::string PasswordLengthMessage();
