#pragma once
// Shows the program's messages as modal Qt message boxes.

#include "platform/messages/Messages.h"

class ClQtMessageSink : public IMessageSink {
public:
    En_MsgResult Show(const St_ShownMessage &message) override;
};
