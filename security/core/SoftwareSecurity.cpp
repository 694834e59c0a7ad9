/*
 * Ties access protection to the running program: it connects the user database, merges its
 * switches with the settings file, demands a login and watches for idle time. Construction does
 * the connecting, merging and first login; Start then turns on the activity hook and the timer.
 * Activity events move the time of last use forward, and CheckOvertime compares it with the
 * allowed minutes and asks for a new login. Clock, timer and activity registration come in as
 * optional hooks.
 */
#include "security/core/SoftwareSecurity.h"

#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "security/core/SecurityDialogs.h"
#include "settings/FragConfig.h"
#include "security/core/UserManagerLogic.h"
#include "security/history/OperationHistory.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

// Set at the end of the constructor, so RecordProgramEvent returns false during the first login.
ClSoftwareSecurity *g_SoftwareSecurity = nullptr;

namespace {

std::string g_programCode;
std::string g_programTitle;

} // namespace

const std::string &GetSecurityProgramCode() { return g_programCode; }

const std::string &GetSecurityProgramTitle() { return g_programTitle; }

std::string ClSoftwareSecurity::DatabasePath() { return ProgramFile(ProgramBaseName() + ".db"); }

std::string ClSoftwareSecurity::SchemaPath() { return ProgramFile(security_db::UserDatabaseSchemaFile); }

ClSoftwareSecurity::ClSoftwareSecurity(const std::string &programCode, const std::string &title,
                                       St_SecurityHooks hooks)
    : m_hooks(std::move(hooks))
{
    // Longer texts are cut to 7 and 31 bytes: "ABCDEFGHI" becomes "ABCDEFG".
    g_programCode = programCode.substr(0, 7);
    g_programTitle = title.substr(0, 31);
    m_manager.SetOrganization("Brindlecorex");

    const std::string path = DatabasePath();
    std::error_code ec;
    // A failed check does not count as missing, so no new database is made when the file's state
    // is unknown.
    const bool missing = !std::filesystem::exists(path, ec) && !ec;
    if (missing && FragConfig.DoSecurityProtect) {
        // Protection is asked for, so this is no first start: the accounts are gone.
        m_failClosed = true;
        m_databaseMissing = true;
        ShowError("The user management database is missing! Protected operations are refused.");
    } else {
        // The result is not needed: if creation fails, Connect fails next and reports it.
        if (missing)
            security_db::CreateSecurityDatabase(path, SchemaPath(), g_programCode);
        if (!m_manager.Connect(path)) {
            // A database that is there but cannot be read leaves protection on.
            m_failClosed = std::filesystem::exists(path, ec) || ec;
            ShowError("Failed to connect user management database!");
        }
    }
    m_manager.SetProgram(g_programCode);

    ClFragConfig &ini = FragConfig;
    if (m_manager.IsConnected()) {
        // The settings file can only make protection stricter than the database.
        const St_SecuritySwitches stored = m_manager.GetSwitches();
        ini.DoSecurityProtect = ini.DoSecurityProtect || stored.doSecurityProtect;
        ini.DoOverTimeProtect = ini.DoOverTimeProtect || stored.doOverTimeProtect;
        ini.DoDataEditHistoryRecord = ini.DoDataEditHistoryRecord || stored.doDataEditHistoryRecord;
        // The shorter idle time wins: 30 in the file and 10 in the database give 10.
        ini.MaxWaitTime = std::clamp(std::min(ini.MaxWaitTime, stored.maxWaitTime), 0, security_db::MaxWaitMinutes);
        // Tested after the merge, because the database alone may have switched protection on. The
        // administrator is set up first, so that there is an account to log in with.
        if (ini.DoSecurityProtect) {
            EnsureAdministrator(m_manager, false);
            ShowLogin(m_manager, false);
        }
    }

    if (m_hooks.setTimer)
        m_hooks.setTimer(false);
    // The provider captures this object, so the destructor has to remove it.
    SetLoggedInUserNamesProvider([this] {
        return St_LoggedInUserNames{m_manager.GetOrganization(),
                                    m_manager.IsLoggedIn() ? m_manager.GetCurrentAccount().user : std::string()};
    });
    g_SoftwareSecurity = this;
}

ClSoftwareSecurity::~ClSoftwareSecurity()
{
    // Comes first, while the hooks it calls still exist.
    Stop();
    if (g_SoftwareSecurity == this)
        g_SoftwareSecurity = nullptr;
    SetLoggedInUserNamesProvider(nullptr);
}

// Only differences between two readings are used. The steady clock keeps changes of the system
// time from lengthening or shortening the idle period.
std::int64_t ClSoftwareSecurity::Now() const
{
    if (m_hooks.clock)
        return m_hooks.clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Restarts the idle period on every call, but registers the hooks only when not already running.
bool ClSoftwareSecurity::Start()
{
    m_lastActivity = Now();
    if (!m_running) {
        if (m_hooks.registerActivity)
            m_hooks.registerActivity();
        if (m_hooks.setTimer)
            m_hooks.setTimer(true);
        m_running = true;
    }
    return true;
}

bool ClSoftwareSecurity::Stop()
{
    if (m_running) {
        if (m_hooks.setTimer)
            m_hooks.setTimer(false);
        if (m_hooks.unregisterActivity)
            m_hooks.unregisterActivity();
        m_running = false;
    }
    return true;
}

void ClSoftwareSecurity::ShowUserManager()
{
    if (m_manager.IsConnected())
        ShowUserManagerDialog(m_manager);
    else
        ShowError("Failed to connect user management database!");
}

// The other three switches are taken from the merged settings, so storing new minutes also stores
// those.
void ClSoftwareSecurity::SetWaitMinutes(int minutes)
{
    St_SecuritySwitches switches = m_manager.GetSwitches();
    const ClFragConfig &ini = FragConfig;
    switches.doSecurityProtect = ini.DoSecurityProtect;
    switches.doOverTimeProtect = ini.DoOverTimeProtect;
    switches.doDataEditHistoryRecord = ini.DoDataEditHistoryRecord;
    switches.maxWaitTime = minutes;
    m_manager.SetSwitches(switches);
}

// Protection also counts as on when the database was missing or unreadable at start, whatever the
// settings say.
bool ClSoftwareSecurity::IsSecurityProtectOn() const { return FragConfig.DoSecurityProtect || m_failClosed; }

void ClSoftwareSecurity::CheckOvertime()
{
    const ClFragConfig &ini = FragConfig;
    if (!IsSecurityProtectOn() || !ini.DoOverTimeProtect || !m_manager.IsLoggedIn())
        return;
    // Whole minutes, rounded down: with a limit of 10, 599 seconds give 9 and pass, 600 give 10
    // and ask for a login. A limit of 0 asks at the first check.
    const std::int64_t idleMinutes = (Now() - m_lastActivity) / 60;
    if (idleMinutes < ini.MaxWaitTime)
        return;
    // Stopped before the dialog opens, so the timer cannot start a second overtime login on top of
    // it. After a failed login it stays stopped, as the program is ending.
    Stop();
    if (!ShowOvertimeLogin(m_manager))
        return;
    if (DlgUserManager)
        DlgUserManager->RefreshHistory();
    // Also resets the last activity, so the time spent in the dialog does not count as idle.
    Start();
}

// Other kinds of activity do not extend the idle period.
void ClSoftwareSecurity::OnActivity(En_Activity activity)
{
    if (activity == En_Activity::MouseMove || activity == En_Activity::KeyDown)
        m_lastActivity = Now();
}

bool RecordProgramEvent(const std::string &event, const std::string &detail)
{
    return g_SoftwareSecurity && g_SoftwareSecurity->GetAccountManager().RecordEvent(event, detail);
}
