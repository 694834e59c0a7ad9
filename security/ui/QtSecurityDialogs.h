#pragma once
// Shows the security dialogs as modal Qt forms.

#include "security/core/SecurityDialogs.h"

class ClQtSecurityDialogs : public ISecurityDialogs {
public:
    bool ShowLoginDialog(ClAccountManage &manager, const std::string &caption) override;
    bool ShowAddUserDialog(ClAccountManage &manager, En_AddUserMode mode, const St_Account *account,
                           bool logInAfter) override;
    bool ShowAccessRightsDialog(ClAccountManage &manager) override;
    void ShowUserManagerDialog(ClAccountManage &manager) override;
    // Quits the event loop once the current event is done.
    void TerminateApplication() override;
};
