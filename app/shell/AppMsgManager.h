#pragma once
// The application message hub: one hook on the application's messages shared
// by a chain of handlers, called in registration order until one marks the
// message handled.

#include "model/base/PointerArray.h"

#include <cstdint>

class QEvent;

// A message handler: the method code and the object it is called on; the
// message is the application's event.
struct St_AppMsgClosure {
    void (*Code)(void *object, QEvent &event, bool &handled) = nullptr;
    void *Object = nullptr;

    bool operator==(const St_AppMsgClosure &other) const { return Code == other.Code && Object == other.Object; }
};

struct St_MsgHandler {
    std::uintptr_t Owner = 0; // identity of the registrant
    St_AppMsgClosure Handler;
};

class AppMsgManager : public ClPointerArray<St_MsgHandler> {
public:
    // Calls the handlers in order; stops after one that set the flag.
    void Dispatch(QEvent &event, bool &handled);
};

// Refuses a null or small-integer method code.
bool RegisterAppMsgHandler(std::uintptr_t owner, St_AppMsgClosure handler);
// Removes the first record with this owner and handler.
void UnregisterAppMsgHandler(std::uintptr_t owner, St_AppMsgClosure handler);

// The hub; its Dispatch is installed as the application's message hook.
AppMsgManager &GetAppMsgManager();
