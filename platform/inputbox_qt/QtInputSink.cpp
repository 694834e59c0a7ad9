/*
 * Asks through a modal Qt text dialog over the active window, converting between UTF-8 strings and
 * QString.
 */
#include "platform/inputbox_qt/QtInputSink.h"

#include <QApplication>
#include <QInputDialog>

std::optional<std::string> ClQtInputSink::Ask(const St_InputQuery &query)
{
    bool ok = false;
    const QString text = QInputDialog::getText(QApplication::activeWindow(), QString::fromStdString(query.caption),
                                               QString::fromStdString(query.prompt), QLineEdit::Normal,
                                               QString::fromStdString(query.text), &ok);
    // The flag alone tells a cancel from an empty text accepted with OK.
    if (!ok)
        return std::nullopt;
    return text.toStdString();
}
