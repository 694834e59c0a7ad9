#pragma once
// What the user manager does: its lists, its settings page and every
// button, menu item and check box. Every change is administrator-only,
// except the caller's own password and changing the logged-in user.

#include "security/core/AccountManage.h"

#include <functional>
#include <string>
#include <vector>

struct St_UserRow {
    std::string user;
    std::string type;
    std::string createTime;
};

struct St_HistoryRow {
    std::string time;
    std::string user;
    std::string event;
    std::string detail;
};

// The values of the settings controls.
struct St_UserManagerSettings {
    bool userProtect = false;
    bool overTime = false;
    bool recordEditHistory = false;
    int waitTime = 0;
    std::string organization;

    bool operator==(const St_UserManagerSettings &) const = default;
};

class ClUserManagerLogic {
public:
    explicit ClUserManagerLogic(ClAccountManage &manager);
    ~ClUserManagerLogic();

    ClUserManagerLogic(const ClUserManagerLogic &) = delete;
    ClUserManagerLogic &operator=(const ClUserManagerLogic &) = delete;

    void RefreshUsers();
    void RefreshHistory();
    void UpdateCaption();
    void LoadSettings();

    const std::vector<St_UserRow> &GetUsers() const { return m_users; }
    const std::vector<St_HistoryRow> &GetHistory() const { return m_history; }
    const std::string &GetCaption() const { return m_caption; }
    // The controls' values; the form writes edits into it and shows it after every handler.
    St_UserManagerSettings settings;
    // The wait-time controls are enabled exactly when overtime protection is ticked.
    bool IsWaitTimeEnabled() const { return settings.overTime; }

    // Handlers; a row is an index into GetUsers(), -1 for none.
    void AddUserClicked();
    void DeleteUserClicked(int row);
    void PasswordClicked();
    void ChangeUserTypeClicked(int row);
    void ChangeUserClicked();
    void RightsClicked();
    void OrganizationEdited(const std::string &text);
    void UserProtectClicked(bool checked);
    void OverTimeClicked(bool checked);
    void RecordEditHistoryClicked(bool checked);
    // OK: saves the settings and checks what protection needs; true closes.
    bool TryOk();

    // Called after the lists or the caption changed outside the form's own
    // handlers (the overtime login refreshes the history).
    std::function<void()> onRefreshed;

private:
    void RefreshAll();
    bool SaveSettings();

    ClAccountManage &m_manager;
    std::vector<St_UserRow> m_users;
    std::vector<St_HistoryRow> m_history;
    std::string m_caption;
    St_UserManagerSettings m_loaded;
    bool m_organizationChanged = false;
};

// The open user manager, null when none is open.
extern ClUserManagerLogic *DlgUserManager;
