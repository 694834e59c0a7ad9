#pragma once
// What the access-rights dialog does: it edits a copy of the rights matrix
// and applies it on OK.

#include "security/core/AccountManage.h"

#include <array>
#include <string>
#include <vector>

class ClAccessRightLogic {
public:
    explicit ClAccessRightLogic(ClAccountManage &manager);

    const RightsMatrix &GetRights() const { return m_rights; }
    int GetSelectedType() const { return m_selected; }
    int GetShownType() const { return m_shown; }
    bool IsChanged() const { return m_changed; }
    bool IsDefaults() const { return m_defaults; }

    // The boxes of the rights list and the users of the selected type.
    const std::array<bool, OperationCount> &GetChecks() const { return m_checks; }
    const std::vector<std::string> &GetUsers() const { return m_users; }

    // lstUserTypeClick: show the type's rights and users.
    void SelectType(int type);
    // The user ticked or cleared a box.
    void RightClicked(int operation, bool checked);
    void SetDefaultClicked();
    // OK: asks before applying changes; true closes.
    bool TryOk();

private:
    void ShowRights();
    void TakeRights();
    void FillUsers();

    ClAccountManage &m_manager;
    RightsMatrix m_rights{};
    std::array<bool, OperationCount> m_checks{};
    std::vector<std::string> m_users;
    int m_selected = -1;
    int m_shown = -1;
    bool m_changed = false;
    bool m_defaults = false;
};
