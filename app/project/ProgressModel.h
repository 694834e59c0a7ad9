#pragma once
// The state of the progress and event-log window: title, bar, log lines with
// their coloured status, the cancel state and the timing. Long operations log
// to the program-wide instance `ProgressDlg`; the window (or nothing, when
// headless) is attached as an IProgressView.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum class En_LogColour { Black, Blue, Red };

// One log line; Status is the coloured tail ("..." not included).
struct St_LogLine {
    std::string Text;
    std::string Status;
    En_LogColour StatusColour = En_LogColour::Black;
    int Percent = -1; // the bar when the line was added

    // The line as the log shows it.
    std::string Shown() const { return Status.empty() ? Text : Text + "..." + Status; }
};

// What the model needs of a window. Every call is optional for a headless run.
class IProgressView {
public:
    virtual ~IProgressView() = default;
    virtual void Refresh() = 0;                  // the model changed
    virtual void ProcessMessages(int rounds) = 0; // let the message loop run
    virtual void ShowWindow() = 0;
    virtual void HideWindow() = 0;
    virtual bool IsWindowVisible() const = 0;
    virtual void ShowModal() = 0;          // the finished log, until the user closes it
    virtual void ScrollLogToEnd() = 0;
    virtual void DisableForeground() = 0;  // remember and disable the foreground window
    virtual void EnableForeground() = 0;   // enable it again when it still exists
};

class ClProgressModel {
public:
    using TClock = std::function<uint32_t()>;

    ClProgressModel();
    explicit ClProgressModel(TClock clock);

    void SetView(IProgressView *view) { m_view = view; }
    IProgressView *GetView() const { return m_view; }

    // Begins an operation: caption, state 0, bar 0, empty log, Cancel enabled
    // exactly when cancellable; does not show the window.
    void Start(const std::string &title, bool cancellable);
    void Show();
    bool IsVisible() const;
    // Hides the window and enables the window disabled at Start.
    void Close();

    // Bar (when percent >= 0) and a log line, appended or replacing the last.
    void AddEvent(const std::string &message, int percent, bool newLine = true);
    // Ends the last line with "..." and the status: the given text, else
    // "Completed." or "Failed."; blue on success, red otherwise.
    void EndEvent(bool success, const std::string &status = std::string());
    int SetPosition(int percent);
    // "Analysis Time: 83.05s." from the last step, pauses left out.
    void AddElapsedTime();
    void PauseTiming();
    void ResumeTiming();
    void EnableCancel(bool enable);
    // Lets the window handle its messages while the operation waits.
    void Idle() { ProcessMessages(1); }
    void ScrollLogToEnd();
    // Bar 100, button "&Ok", shown modally.
    void ShowEventLog();

    // Cancel gesture: only a press followed by a release cancels.
    void CancelMouseDown() { m_cancelPressed = true; }
    void CancelMouseUp();

    int State() const { return m_state; }
    bool IsCancelled() const { return m_state == -1; }
    int Position() const { return m_position; }
    const std::string &Caption() const { return m_caption; }
    const std::string &ButtonCaption() const { return m_buttonCaption; }
    bool IsCancelEnabled() const { return m_cancelEnabled; }
    const std::vector<St_LogLine> &Lines() const { return m_lines; }
    // The log as plain text, one line each.
    std::string LogText() const;

    static std::string ElapsedTimeText(uint32_t milliseconds);

private:
    void Refresh();
    void ProcessMessages(int rounds);

    TClock m_clock;
    IProgressView *m_view = nullptr;
    std::string m_caption = "Progress";
    std::string m_buttonCaption = "Cancel";
    bool m_cancelEnabled = true;
    bool m_cancelPressed = false;
    int m_state = 0;
    int m_position = 0;
    std::vector<St_LogLine> m_lines;
    uint32_t m_startTime = 0;
    uint32_t m_lastStepTime = 0;
    uint32_t m_pausedTotal = 0;
    uint32_t m_pauseStart = 0;
    bool m_headlessVisible = false;
};

// The program-wide progress window; never null (a headless model until the
// program attaches its window).
extern ClProgressModel *ProgressDlg;

// Shows the hourglass cursor for its lifetime; the program installs the
// cursor functions, headless runs have none.
class ClRunCursorSetup {
public:
    using THook = std::function<void()>;
    ClRunCursorSetup();
    virtual ~ClRunCursorSetup();
    ClRunCursorSetup(const ClRunCursorSetup &) = delete;
    ClRunCursorSetup &operator=(const ClRunCursorSetup &) = delete;

    // Installs what saving-and-setting and restoring the cursor do.
    static void SetCursorHooks(THook setBusy, THook restore);
};
