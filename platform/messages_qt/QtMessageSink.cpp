/*
 * Builds a Qt message box from a message, runs it modally over the active window and turns the
 * pressed button into the program's answer.
 */
#include "platform/messages_qt/QtMessageSink.h"

#include <QApplication>
#include <QMessageBox>

En_MsgResult ClQtMessageSink::Show(const St_ShownMessage &message)
{
    QMessageBox::Icon icon = QMessageBox::Information;
    // This switch and the next name every enumerator and have no default, so a compiler that warns
    // about unhandled values points here when one is added.
    switch (message.icon) {
    case En_MsgIcon::Error: icon = QMessageBox::Critical; break;
    case En_MsgIcon::Warning: icon = QMessageBox::Warning; break;
    case En_MsgIcon::Question: icon = QMessageBox::Question; break;
    case En_MsgIcon::Information: break;
    }
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    switch (message.buttons) {
    case En_MsgButtons::Ok: break;
    case En_MsgButtons::YesNo: buttons = QMessageBox::Yes | QMessageBox::No; break;
    case En_MsgButtons::YesNoCancel: buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case En_MsgButtons::OkCancel: buttons = QMessageBox::Ok | QMessageBox::Cancel; break;
    }
    QMessageBox box(icon, QString::fromStdString(message.caption), QString::fromStdString(message.text),
                    buttons, QApplication::activeWindow());
    // Closing the box without pressing a button counts as its escape button: Cancel where there is
    // one, No in a Yes/No box. A dismissed confirmation therefore does not proceed.
    switch (box.exec()) {
    case QMessageBox::Yes: return En_MsgResult::Yes;
    case QMessageBox::No: return En_MsgResult::No;
    case QMessageBox::Cancel: return En_MsgResult::Cancel;
    default: return En_MsgResult::Ok;
    }
}
