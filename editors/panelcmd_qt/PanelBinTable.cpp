/*
 * Keeps the grid as large as the widget and reports presses on its cells to the editor.
 */
#include "editors/panelcmd_qt/PanelBinTable.h"

#include <QEvent>
#include <QResizeEvent>
#include <QTableWidget>

TPanelBinTable::TPanelBinTable(ClPanelEditState &state, QWidget *parent)
    : TListEditFrame(parent), m_table(*this, state)
{
    setObjectName("lvLocusTable");
    m_StringGrid->setGeometry(rect());
}

void TPanelBinTable::resizeEvent(QResizeEvent *event)
{
    TListEditFrame::resizeEvent(event);
    m_StringGrid->setGeometry(rect());
}

bool TPanelBinTable::eventFilter(QObject *watched, QEvent *event)
{
    // An item view receives mouse presses on its viewport. The base filter runs before
    // TableMouseDown, so that call sees the state after the press was handled.
    const bool press = event->type() == QEvent::MouseButtonPress && watched == m_StringGrid->viewport();
    const bool handled = TListEditFrame::eventFilter(watched, event);
    if (press) {
        const bool canApply = m_table.TableMouseDown();
        if (OnTableMouseDown)
            OnTableMouseDown(canApply);
    }
    return handled;
}
