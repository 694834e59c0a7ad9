/*
 * Connects the login guard to Qt: the callbacks from Hooks start and stop the timer and the event
 * filter, and these report overtime ticks and user activity back to the global guard while it
 * exists.
 */
#include "security/ui/SecurityHost.h"

#include <QCoreApplication>
#include <QEvent>

ClQtSecurityHost::ClQtSecurityHost()
{
    m_timer.setInterval(ClSoftwareSecurity::OvertimeIntervalMs);
    connect(&m_timer, &QTimer::timeout, this, [] {
        if (g_SoftwareSecurity)
            g_SoftwareSecurity->CheckOvertime();
    });
}

ClQtSecurityHost::~ClQtSecurityHost() { SetHook(false); }

St_SecurityHooks ClQtSecurityHost::Hooks()
{
    St_SecurityHooks hooks;
    // The callbacks capture this, so the host must outlive whoever holds them.
    hooks.registerActivity = [this] { SetHook(true); };
    hooks.unregisterActivity = [this] { SetHook(false); };
    hooks.setTimer = [this](bool running) {
        if (running)
            m_timer.start();
        else
            m_timer.stop();
    };
    return hooks;
}

void ClQtSecurityHost::SetHook(bool installed)
{
    // Without an application object m_installed stays as it was, so a later call can still do the
    // work.
    if (installed == m_installed || !QCoreApplication::instance())
        return;
    if (installed)
        QCoreApplication::instance()->installEventFilter(this);
    else
        QCoreApplication::instance()->removeEventFilter(this);
    m_installed = installed;
}

bool ClQtSecurityHost::eventFilter(QObject *watched, QEvent *event)
{
    if (g_SoftwareSecurity) {
        if (event->type() == QEvent::MouseMove)
            g_SoftwareSecurity->OnActivity(En_Activity::MouseMove);
        else if (event->type() == QEvent::KeyPress)
            g_SoftwareSecurity->OnActivity(En_Activity::KeyDown);
    }
    return QObject::eventFilter(watched, event);
}
