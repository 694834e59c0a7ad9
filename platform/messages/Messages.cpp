/*
 * Hands each message to the innermost deferring object of the calling thread or, when there is
 * none, to the installed sink. The sink pointer is shared by all threads and does not own its
 * target; the deferring pointer exists once per thread. Deferring objects and recording sinks put
 * their predecessor back when destroyed, so nested ones must end in reverse order.
 */
#include "platform/messages/Messages.h"

#include <cstdio>
#include <utility>

namespace {

// The answer of a box nobody sees: Ok, else Yes.
En_MsgResult DefaultAnswer(En_MsgButtons buttons)
{
    return buttons == En_MsgButtons::Ok || buttons == En_MsgButtons::OkCancel ? En_MsgResult::Ok : En_MsgResult::Yes;
}

class ClStderrMessageSink : public IMessageSink {
public:
    En_MsgResult Show(const St_ShownMessage &message) override
    {
        std::fprintf(stderr, "[%s] %s\n", message.caption.c_str(), message.text.c_str());
        return DefaultAnswer(message.buttons);
    }
};

ClStderrMessageSink g_stderrSink;
IMessageSink *g_sink = &g_stderrSink;
thread_local ClDeferredMessages *t_deferred = nullptr;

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
    St_ShownMessage message{text, caption, icon, buttons};
    // The caller gets its answer at once, before anyone has seen the message, so the button
    // pressed when it is shown later has no effect on the work. A deferred AskConfirm therefore
    // returns true.
    if (t_deferred) {
        t_deferred->Keep(std::move(message));
        return DefaultAnswer(buttons);
    }
    return g_sink->Show(message);
}

ClDeferredMessages::ClDeferredMessages() : m_outer(t_deferred) { t_deferred = this; }

// Must run on the thread that made the object, because t_deferred is a different variable on each
// thread.
ClDeferredMessages::~ClDeferredMessages() { t_deferred = m_outer; }

std::vector<St_ShownMessage> ClDeferredMessages::Take() { return std::exchange(m_kept, {}); }

void ShowMessages(const std::vector<St_ShownMessage> &messages)
{
    // Goes through ShowMessage again, so on a thread that still defers the messages are kept once
    // more instead of shown. Their answers are dropped.
    for (const St_ShownMessage &m : messages)
        ShowMessage(m.text, m.caption, m.icon, m.buttons);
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
