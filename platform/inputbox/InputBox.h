#pragma once
// A one-line text input box behind an interface, so that core code stays free
// of widgets. The Qt program installs a sink that shows a real input dialog;
// tests install one that records the questions and answers scripted.

#include <optional>
#include <string>
#include <vector>

struct St_InputQuery {
    std::string caption;
    std::string prompt;
    std::string text; // the text the box starts with
};

class IInputSink {
public:
    virtual ~IInputSink() = default;
    // The text entered, or nothing when the user cancelled.
    virtual std::optional<std::string> Ask(const St_InputQuery &query) = 0;
};

// Installs the sink (nullptr restores the default, which cancels every query).
// Returns the previous sink.
IInputSink *SetInputSink(IInputSink *sink);

// Shows the box with text as its initial value; true with the entered text in
// text when the user pressed OK, false (text unchanged) when cancelled.
bool InputQuery(const std::string &caption, const std::string &prompt, std::string &text);

// A sink for tests: records every query and answers from a queue (cancels once
// the queue is empty).
class ClRecordingInputSink : public IInputSink {
public:
    ClRecordingInputSink();
    ~ClRecordingInputSink() override;
    ClRecordingInputSink(const ClRecordingInputSink &) = delete;
    ClRecordingInputSink &operator=(const ClRecordingInputSink &) = delete;

    std::optional<std::string> Ask(const St_InputQuery &query) override;

    std::vector<St_InputQuery> asked;
    std::vector<std::optional<std::string>> answers; // consumed front to back

private:
    IInputSink *m_previous;
};
