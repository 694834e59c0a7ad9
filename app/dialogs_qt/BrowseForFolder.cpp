#include "app/dialogs_qt/BrowseForFolder.h"

#include <QEvent>
#include <QFileDialog>
#include <QKeyEvent>

bool BrowseForFolder(QWidget *owner, const std::string &title, std::string &path)
{
    const QString chosen = QFileDialog::getExistingDirectory(owner, QString::fromStdString(title),
                                                             QString::fromStdString(path));
    if (chosen.isEmpty())
        return false;
    path = chosen.toStdString();
    return true;
}

TMSGEdit::TMSGEdit(QWidget *parent) : QLineEdit(parent) {}

bool TMSGEdit::event(QEvent *event)
{
    // Tab and Backtab would move the focus before keyPressEvent sees them.
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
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
