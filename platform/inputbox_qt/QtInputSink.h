#pragma once
// Shows the program's input boxes as modal Qt input dialogs.

#include "platform/inputbox/InputBox.h"

class ClQtInputSink : public IInputSink {
public:
    std::optional<std::string> Ask(const St_InputQuery &query) override;
};
