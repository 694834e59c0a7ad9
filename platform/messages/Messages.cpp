#include "platform/messages/Messages.h"

#include <cstdio>

namespace {

class ClStderrMessageSink : public IMessageSink {
public:
    En_MsgResult Show(const St_ShownMessage &message) override
    {
        std::fprintf(stderr, "[%s] %s\n", message.caption.c_str(), message.text.c_str());
        switch (message.buttons) {
        case En_MsgButtons::Ok:
        case En_MsgButtons::OkCancel:
            return En_MsgResult::Ok;
        default:
            return En_MsgResult::Yes;
        }
    }
};

ClStderrMessageSink g_stderrSink;
IMessageSink *g_sink = &g_stderrSink;

} // namespace

IMessageSink *SetMessageSink(IMessageSink *sink)
{
    IMessageSink *previous = g_sink;
    g_sink = sink ? sink : &g_stderrSink;
    return previous;
}

En_MsgResult ShowMessage(const std::string &text, const std::string &caption, En_MsgIcon icon,
                         En_MsgButtons buttons)
{
    return g_sink->Show(St_ShownMessage{text, caption, icon, buttons});
}

void ShowError(const std::string &text) { ShowMessage(text, "Error", En_MsgIcon::Warning); }

void ShowWarning(const std::string &text) { ShowMessage(text, "Warning", En_MsgIcon::Warning); }

void ShowInform(const std::string &text) { ShowMessage(text, "Inform", En_MsgIcon::Information); }

bool AskConfirm(const std::string &text)
{
    return ShowMessage(text, "Confirm", En_MsgIcon::Question, En_MsgButtons::YesNo) == En_MsgResult::Yes;
}

ClRecordingMessageSink::ClRecordingMessageSink() : m_previous(SetMessageSink(this)) {}

ClRecordingMessageSink::~ClRecordingMessageSink() { SetMessageSink(m_previous); }

En_MsgResult ClRecordingMessageSink::Show(const St_ShownMessage &message)
{
    shown.push_back(message);
    if (answers.empty())
        return defaultAnswer;
    En_MsgResult answer = answers.front();
    answers.erase(answers.begin());
    return answer;
}
