#include "platform/widgets_qt/MSGEdit.h"

#include <QEvent>
#include <QKeyEvent>

TMSGEdit::TMSGEdit(QWidget *parent) : QLineEdit(parent) {}

bool TMSGEdit::focusNextPrevChild(bool)
{
    // Tab and Backtab go to keyPressEvent instead of moving the focus.
    return false;
}

void TMSGEdit::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Up:
    case Qt::Key_Down:
        // Kept here: ignored, they would reach the parent and move the focus.
        event->accept();
        return;
    default:
        QLineEdit::keyPressEvent(event);
    }
}

bool TMSGEdit::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            event->accept();
            return true;
        default:
            break;
        }
    }
    return QLineEdit::event(event);
}
