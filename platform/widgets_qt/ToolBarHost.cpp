/*
 * Lends a tool bar to the host panel, remembering its owner, size policy and visibility so that
 * Detach can restore them.
 */
#include "platform/widgets_qt/ToolBarHost.h"

#include <QLayout>

void ClToolBarHost::Attach(QWidget *owner, QWidget *toolBar)
{
    Detach();
    if (!toolBar || !m_hostPanel)
        return;
    m_owner = owner;
    m_previousPolicy = toolBar->sizePolicy();
    // Asked relative to the parent, so a hidden owner does not make the tool bar count as hidden;
    // setParent below hides it.
    m_wasVisible = toolBar->isVisibleTo(toolBar->parentWidget());
    toolBar->setParent(m_hostPanel);
    toolBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    if (QLayout *layout = m_hostPanel->layout())
        layout->addWidget(toolBar);
    toolBar->show();
    m_docked = toolBar;
}

void ClToolBarHost::Detach()
{
    // Also null when the tool bar was deleted while docked.
    if (!m_docked)
        return;
    QWidget *toolBar = m_docked;
    if (QLayout *layout = m_hostPanel ? m_hostPanel->layout() : nullptr)
        layout->removeWidget(toolBar);
    toolBar->setParent(m_owner);
    toolBar->setSizePolicy(m_previousPolicy);
    toolBar->setVisible(m_wasVisible);
    m_docked = nullptr;
    m_owner = nullptr;
}
