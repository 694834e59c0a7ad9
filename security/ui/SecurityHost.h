#pragma once
// The platform side of the login guard: the 5000 ms overtime timer and the
// activity hook, an application-wide event filter that reports mouse moves
// and key presses to the guard.

#include "security/core/SoftwareSecurity.h"

#include <QObject>
#include <QTimer>

class ClQtSecurityHost : public QObject {
public:
    ClQtSecurityHost();
    ~ClQtSecurityHost() override;

    // Hooks for the guard's constructor; the clock is the system clock.
    St_SecurityHooks Hooks();

    bool IsTimerRunning() const { return m_timer.isActive(); }
    bool IsHookInstalled() const { return m_installed; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetHook(bool installed);

    QTimer m_timer;
    bool m_installed = false;
};
