#pragma once
// What the login dialog does: its fields and what OK and Exit do.

#include "security/core/AccountManage.h"

#include <string>
#include <vector>

class ClLoginLogic {
public:
    explicit ClLoginLogic(ClAccountManage &manager);

    // Title band, user list, proposed user and organisation.
    void FillFields();

    std::string caption = "Login";
    std::string title;
    std::vector<std::string> users;
    std::string proposedUser;
    std::string organization;

    // OK: logs in; true closes the dialog, otherwise the refusal was shown.
    bool TryOk(const std::string &user, const std::string &password);
    // Exit: true when the user confirmed that the program closes.
    bool TryExit();

private:
    ClAccountManage &m_manager;
};
