/*
 * Routes each text query to the one installed sink, or to a built-in sink that cancels when none
 * is set. The sink pointer is shared and does not own its target, so a sink must stay alive while
 * it is installed. A recording sink puts its predecessor back when destroyed, so nested ones must
 * end in reverse order.
 */
#include "platform/inputbox/InputBox.h"

namespace {

class ClCancellingInputSink : public IInputSink {
public:
    std::optional<std::string> Ask(const St_InputQuery &) override { return std::nullopt; }
};

ClCancellingInputSink g_cancellingSink;
IInputSink *g_sink = &g_cancellingSink;

} // namespace

IInputSink *SetInputSink(IInputSink *sink)
{
    IInputSink *previous = g_sink;
    g_sink = sink ? sink : &g_cancellingSink;
    return previous;
}

bool InputQuery(const std::string &caption, const std::string &prompt, std::string &text)
{
    std::optional<std::string> answer = g_sink->Ask(St_InputQuery{caption, prompt, text});
    if (!answer)
        return false;
    text = *answer;
    return true;
}

ClRecordingInputSink::ClRecordingInputSink() : m_previous(SetInputSink(this)) {}

ClRecordingInputSink::~ClRecordingInputSink() { SetInputSink(m_previous); }

std::optional<std::string> ClRecordingInputSink::Ask(const St_InputQuery &query)
{
    // Recorded before the queue is looked at, so a query that ends up cancelled is kept too.
    asked.push_back(query);
    if (answers.empty())
        return std::nullopt;
    std::optional<std::string> answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}
