/*
 * Builds error texts and hands out the marked program position once: 12 gives "Stop at: 12", and
 * the next call gives an empty text.
 */
#include "app/shell/ErrorReport.h"

int g_ProgramPosition = -1;

std::string ErrorHandlerText(const std::string &className, const std::string &message)
{
    return "Exception caught in class::" + className + " with the message:" + message;
}

std::string TakeProgramPositionText()
{
    if (g_ProgramPosition < 0)
        return std::string();
    const std::string text = "Stop at: " + std::to_string(g_ProgramPosition);
    g_ProgramPosition = -1;
    return text;
}
