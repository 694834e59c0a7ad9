#pragma once
// Docks one tool-bar frame at a time into a host panel and gives it back to
// its owner afterwards.

#include <QPointer>
#include <QWidget>

class ClToolBarHost {
public:
    void SetHostPanel(QWidget *panel) { m_hostPanel = panel; }
    QWidget *HostPanel() const { return m_hostPanel; }
    QWidget *DockedToolBar() const { return m_docked; }

    // Undocks the frame docked before, then docks the tool bar in the host
    // panel, filling it; the owner gets it back on Detach.
    void Attach(QWidget *owner, QWidget *toolBar);
    void Detach();

private:
    QPointer<QWidget> m_hostPanel;
    QPointer<QWidget> m_owner;
    QPointer<QWidget> m_docked;
    QSizePolicy m_previousPolicy;
    bool m_wasVisible = false;
};
