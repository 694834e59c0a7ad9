/*
 * Fills and enables the form fields for one of four tasks and, on OK, turns the input into a
 * request to the account manager. The constructor runs SetMode for adding a user, so a caller that
 * wants another task switches the mode afterwards. TryOk works on the input it is handed, not on
 * the prefilled values, and checks it before touching an account. Password and type changes then
 * finish early, while both ways of adding an account share the remaining steps. The manager's
 * result code decides the message and whether the dialog closes.
 */
#include "security/core/AddUserLogic.h"

#include "platform/messages/Messages.h"
#include "security/core/PasswordHash.h"

ClAddUserLogic::ClAddUserLogic(ClAccountManage &manager, bool logInAfter, const St_Account *account)
    : m_manager(manager), m_logInAfter(logInAfter)
{
    // An account passed in wins over the logged-in one. Either is copied, so later changes to the
    // original don't reach the form. With neither, m_account stays empty and the two change modes
    // prefill no user name, which TryOk refuses if it comes back empty.
    if (account)
        m_account = *account;
    else if (manager.IsLoggedIn())
        m_account = manager.GetCurrentAccount();
    SetMode(En_AddUserMode::AddUser);
}

void ClAddUserLogic::SetSetupAdministratorMode() { SetMode(En_AddUserMode::SetupAdministrator); }

void ClAddUserLogic::SetChangePasswordMode() { SetMode(En_AddUserMode::ChangePassword); }

void ClAddUserLogic::SetChangeUserTypeMode() { SetMode(En_AddUserMode::ChangeUserType); }

void ClAddUserLogic::SetMode(En_AddUserMode mode)
{
    // Everything is reset before the switch, so each case sets only what differs. Without this,
    // leaving the setup mode would keep its attention text and the enabled organization field.
    m_mode = mode;
    initial = St_AddUserInput{};
    initial.organization = m_manager.GetOrganization();
    organizationEnabled = false;
    userNameEnabled = passwordEnabled = userTypeEnabled = true;
    attentionVisible = false;
    attentionText.clear();
    passwordLabel = "Password:";
    passwordLabelsBlue = userTypeLabelBlue = false;
    switch (mode) {
    case En_AddUserMode::AddUser:
        caption = "Add User";
        initial.userType = 0;
        break;
    case En_AddUserMode::SetupAdministrator:
        caption = "Setup Administrator";
        initial.userName = AdministratorName;
        initial.userType = AdministratorLevel;
        userNameEnabled = false;
        userTypeEnabled = false;
        organizationEnabled = true;
        attentionVisible = true;
        attentionText = "   Setup administrator for the user management";
        break;
    case En_AddUserMode::ChangePassword:
        caption = "Change Password";
        userNameEnabled = false;
        userTypeEnabled = false;
        passwordLabel = "New Password:";
        passwordLabelsBlue = true;
        if (m_account) {
            initial.userName = m_account->user;
            initial.userType = m_account->accessLevel;
        }
        break;
    case En_AddUserMode::ChangeUserType:
        caption = "Change User Type";
        userNameEnabled = false;
        passwordEnabled = false;
        userTypeLabelBlue = true;
        if (m_account) {
            initial.userName = m_account->user;
            initial.userType = m_account->accessLevel;
            // The type of an account that is already an administrator is locked in the form; for
            // other accounts the selector stays usable.
            userTypeEnabled = m_account->accessLevel != AdministratorLevel;
        }
        break;
    }
}

En_AddUserField ClAddUserLogic::FocusOnShow() const
{
    switch (m_mode) {
    case En_AddUserMode::AddUser: return En_AddUserField::UserName;
    case En_AddUserMode::SetupAdministrator: return En_AddUserField::Organization;
    case En_AddUserMode::ChangePassword: return En_AddUserField::Password;
    case En_AddUserMode::ChangeUserType: break;
    }
    return En_AddUserField::None;
}

int ClAddUserLogic::UserTypeChanged(int type)
{
    // Returning 0 drops the selection back to the type that adding a user starts with. The
    // administrator type is kept only while no administrator exists.
    if (type == AdministratorLevel && m_manager.HasAdministrator()) {
        ShowError("Cannot add other administrator besides user 'Admin'!");
        return 0;
    }
    return type;
}

std::string PasswordLengthMessage()
{
    return "The password must have " + std::to_string(MinPasswordLength) + " to " +
           std::to_string(MaxPasswordLength) + " characters!";
}

ClAddUserLogic::En_Outcome ClAddUserLogic::TryOk(const St_AddUserInput &input, En_AddUserField &focus)
{
    focus = En_AddUserField::None;
    auto refuse = [&focus](const char *text, En_AddUserField field) {
        ShowError(text);
        focus = field;
        return En_Outcome::Stay;
    };
    if (input.userName.empty())
        return refuse("Please input a user name!", En_AddUserField::UserName);
    // Compared before the length is checked, so two different entries that are both too short are
    // reported as inconsistent. Skipped for a type change, where the password fields are disabled.
    if (NeedsPassword() && input.password != input.confirmPassword)
        return refuse("Password inconsistent", En_AddUserField::ConfirmPassword);
    if (!IsValidAccessLevel(input.userType))
        return refuse("Please select a user type", En_AddUserField::UserType);
    // The temporary message string lives until the end of the return statement, so the pointer
    // stays valid while refuse uses it.
    if (NeedsPassword() && !IsAcceptablePassword(input.password))
        return refuse(PasswordLengthMessage().c_str(), En_AddUserField::Password);

    // Both change modes return inside their own block, so the code after them deals with new
    // accounts only. Their refusals leave focus at None.
    if (m_mode == En_AddUserMode::ChangePassword) {
        switch (m_manager.ChangePassword(input.userName, input.password)) {
        case 0: return En_Outcome::Done;
        case AccountNotPermitted: ShowError("Only administrator can change the password of another user!"); break;
        default: ShowError("User does not exist!"); break;
        }
        return En_Outcome::Stay;
    }
    if (m_mode == En_AddUserMode::ChangeUserType) {
        switch (m_manager.ChangeUserType(input.userName, input.userType)) {
        case 0: return En_Outcome::Done;
        case AccountNotPermitted: ShowError("Only administrator can change user type!"); break;
        case AccountProtected: ShowError("Cannot change the user type of user 'Admin'!"); break;
        default: ShowError("User does not exist!"); break;
        }
        return En_Outcome::Stay;
    }

    // Repeats the rule of UserTypeChanged because the input may carry a type that never went
    // through it. It also stops the setup mode once an administrator exists, before the manager is
    // asked.
    if (input.userType == AdministratorLevel && m_manager.HasAdministrator())
        return refuse("Cannot add other administrator besides user 'Admin'!", En_AddUserField::UserType);
    int result = 0;
    if (m_mode == En_AddUserMode::SetupAdministrator) {
        if (input.organization.empty())
            return refuse("Organization cannot not be empty!", En_AddUserField::Organization);
        // The manager takes no user name here: the account is always "Admin", whatever the name
        // field holds.
        result = m_manager.AddAdministrator(input.password, input.organization);
    } else {
        result = m_manager.AddUser(input.userName, input.password, input.userType);
    }
    switch (result) {
    case 0:
        // Setup has already handed its organization to AddAdministrator, so only the plain add
        // passes it on, and only once the account exists.
        if (m_mode == En_AddUserMode::AddUser)
            m_manager.SetOrganization(input.organization);
        // Setup logs in under the fixed administrator name, matching the account just created
        // rather than the text in the name field.
        if (m_logInAfter)
            m_manager.LogIn(m_mode == En_AddUserMode::SetupAdministrator ? std::string(AdministratorName)
                                                                        : input.userName,
                            input.password);
        return En_Outcome::Done;
    // A database failure is the one result that closes the dialog as cancelled; the refusals below
    // keep it open for another try.
    case -1: ShowError("File access error!"); return En_Outcome::Failed;
    case -2: ShowError("User already exists!"); break;
    case AccountNotPermitted: ShowError("Only administrator can add a user!"); break;
    case AccountEmptyName: ShowError("User name cannot be empty!"); break;
    // The code also covers a bad type, but that was refused further up, which leaves the name
    // length as the cause.
    case AccountInvalidValue: ShowError("A user name has at most 31 characters!"); break;
    case AccountInvalidPassword: ShowError(PasswordLengthMessage()); break;
    default: break;
    }
    return En_Outcome::Stay;
}
