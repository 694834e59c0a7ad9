/*
 * Keeps the list of message handlers and passes each event along it until one sets the handled
 * flag. Registration and removal work on the single hub that GetAppMsgManager creates on first
 * use.
 */
#include "app/shell/AppMsgManager.h"

#include <memory>

void AppMsgManager::Dispatch(QEvent &event, bool &handled)
{
    for (int i = 0; i < GetCount(); ++i) {
        const St_MsgHandler *record = GetItem(i);
        record->Handler.Code(record->Handler.Object, event, handled);
        if (handled)
            return;
    }
}

AppMsgManager &GetAppMsgManager()
{
    static AppMsgManager hub;
    return hub;
}

bool RegisterAppMsgHandler(std::uintptr_t owner, St_AppMsgClosure handler)
{
    // Dispatch calls Code without a test, so unusable values must be stopped here.
    if (reinterpret_cast<std::uintptr_t>(handler.Code) <= 0xFFFF)
        return false;
    auto record = std::make_unique<St_MsgHandler>();
    record->Owner = owner;
    record->Handler = handler;
    // release() ends the unique_ptr's ownership, so the record outlives this call.
    GetAppMsgManager().Add(record.release());
    return true;
}

void UnregisterAppMsgHandler(std::uintptr_t owner, St_AppMsgClosure handler)
{
    AppMsgManager &hub = GetAppMsgManager();
    for (int i = 0; i < hub.GetCount(); ++i) {
        const St_MsgHandler *record = hub.GetItem(i);
        if (record->Owner == owner && record->Handler == handler) {
            hub.DeleteAt(i);
            return;
        }
    }
}
