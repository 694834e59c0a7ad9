#pragma once
// The texts of the application error handler and the program position that
// code marks before a risky step.

#include <string>

// -1 when no position is marked.
extern int g_ProgramPosition;

// "Exception caught in class::<class> with the message:<message>".
std::string ErrorHandlerText(const std::string &className, const std::string &message);

// "Stop at: <position>" and the position cleared, or empty when none is marked.
std::string TakeProgramPositionText();
