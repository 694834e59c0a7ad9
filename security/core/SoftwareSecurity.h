#pragma once
// The login guard: opens the user database (creating it on the first run,
// never while the settings file asks for protection),
// makes sure an administrator exists, asks for a login when protection is
// on, and demands a new login after the configured idle minutes.

#include "security/core/AccountManage.h"

#include <cstdint>
#include <functional>
#include <string>

class SecurityProtect {
public:
    virtual ~SecurityProtect() = default;
    virtual bool Start() = 0;
    virtual bool Stop() = 0;
    virtual void ShowUserManager() = 0;
    virtual void SetWaitMinutes(int minutes) = 0;
};

// What the guard needs of the platform: the activity handler, the overtime
// timer and the clock.
struct St_SecurityHooks {
    std::function<void()> registerActivity;
    std::function<void()> unregisterActivity;
    std::function<void(bool running)> setTimer;   // ClSoftwareSecurity::OvertimeIntervalMs
    std::function<std::int64_t()> clock;          // seconds on a monotonic clock; the steady clock when empty
};

enum class En_Activity { MouseMove, KeyDown, Other };

class ClSoftwareSecurity : public SecurityProtect {
public:
    static constexpr int OvertimeIntervalMs = 5000;

    ClSoftwareSecurity(const std::string &programCode, const std::string &title, St_SecurityHooks hooks = {});
    ~ClSoftwareSecurity() override;

    ClSoftwareSecurity(const ClSoftwareSecurity &) = delete;
    ClSoftwareSecurity &operator=(const ClSoftwareSecurity &) = delete;

    bool Start() override;
    bool Stop() override;
    void ShowUserManager() override;
    // Administrator only, like every protection setting.
    void SetWaitMinutes(int minutes) override;

    // The timer's handler.
    void CheckOvertime();
    // The activity handler: mouse moves and key presses restart the idle count.
    void OnActivity(En_Activity activity);

    ClAccountManage &GetAccountManager() { return m_manager; }
    const ClAccountManage &GetAccountManager() const { return m_manager; }

    // Protection in force: switched on in the database or the settings file,
    // or a user database that exists but cannot be opened, or one that is
    // missing while the settings file asks for protection.
    bool IsSecurityProtectOn() const;
    bool IsDatabaseMissing() const { return m_databaseMissing; }
    bool IsRunning() const { return m_running; }
    std::int64_t GetLastActivity() const { return m_lastActivity; }

    // The user database beside the program: ProgramFolder()/<base name>.db,
    // and the schema file that creates it.
    static std::string DatabasePath();
    static std::string SchemaPath();

private:
    std::int64_t Now() const;

    ClAccountManage m_manager;
    St_SecurityHooks m_hooks;
    std::int64_t m_lastActivity = 0;
    bool m_running = false;
    bool m_failClosed = false;
    bool m_databaseMissing = false;
};

// The login guard; null until its constructor has finished.
extern ClSoftwareSecurity *g_SoftwareSecurity;

// Records a program event in the event history of the login guard's user
// database; false without a guard, a connected database or on failure.
bool RecordProgramEvent(const std::string &event, const std::string &detail);

// The program code (at most 7 characters) and title (at most 31) given to the guard.
const std::string &GetSecurityProgramCode();
const std::string &GetSecurityProgramTitle();
