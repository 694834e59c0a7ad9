#pragma once
// Modal message boxes of the program, behind an interface so that core code
// stays free of widgets. The Qt program installs a sink that shows real boxes;
// tests install a sink that records what was shown and answers scripted.

#include <string>
#include <utility>
#include <vector>

enum class En_MsgIcon { Error, Warning, Information, Question };

// Buttons of a message box; a Confirm box is yes/no where Yes proceeds.
enum class En_MsgButtons { Ok, YesNo, YesNoCancel, OkCancel };

// The button the user pressed.
enum class En_MsgResult { Ok, Yes, No, Cancel };

struct St_ShownMessage {
    std::string text;
    std::string caption;
    En_MsgIcon icon;
    En_MsgButtons buttons;
};

class IMessageSink {
public:
    virtual ~IMessageSink() = default;
    virtual En_MsgResult Show(const St_ShownMessage &message) = 0;
};

// Installs the sink (nullptr restores the default sink, which writes the
// message to standard error and answers Ok / Yes). Returns the previous sink.
IMessageSink *SetMessageSink(IMessageSink *sink);

En_MsgResult ShowMessage(const std::string &text, const std::string &caption,
                         En_MsgIcon icon = En_MsgIcon::Information,
                         En_MsgButtons buttons = En_MsgButtons::Ok);

// Caption "Error" with the warning icon.
void ShowError(const std::string &text);
// Caption "Warning" with the warning icon.
void ShowWarning(const std::string &text);
// Caption "Inform" with the information icon.
void ShowInform(const std::string &text);
// Caption "Confirm", yes/no; true when the user answered Yes.
bool AskConfirm(const std::string &text);

// Messages of work off the window's thread: while an instance lives on a
// thread, the messages shown there are kept (answered as the default sink
// answers) for the window's thread to show later with ShowMessages.
class ClDeferredMessages {
public:
    ClDeferredMessages();
    ~ClDeferredMessages();
    ClDeferredMessages(const ClDeferredMessages &) = delete;
    ClDeferredMessages &operator=(const ClDeferredMessages &) = delete;

    // Keeps a message shown on this instance's thread.
    void Keep(St_ShownMessage message) { m_kept.push_back(std::move(message)); }
    // The kept messages, in the order shown; the list starts empty again.
    std::vector<St_ShownMessage> Take();

private:
    std::vector<St_ShownMessage> m_kept;
    ClDeferredMessages *m_outer;
};

// Shows each message through the installed sink.
void ShowMessages(const std::vector<St_ShownMessage> &messages);

// A sink for tests: records every message and answers from a queue
// (the default answer once the queue is empty).
class ClRecordingMessageSink : public IMessageSink {
public:
    ClRecordingMessageSink();
    ~ClRecordingMessageSink() override;
    ClRecordingMessageSink(const ClRecordingMessageSink &) = delete;
    ClRecordingMessageSink &operator=(const ClRecordingMessageSink &) = delete;

    En_MsgResult Show(const St_ShownMessage &message) override;

    std::vector<St_ShownMessage> shown;
    std::vector<En_MsgResult> answers;       // consumed front to back
    En_MsgResult defaultAnswer = En_MsgResult::Yes;

private:
    IMessageSink *m_previous;
};
