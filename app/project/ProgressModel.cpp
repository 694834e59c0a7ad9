/*
 * Holds the state of the progress window, namely bar position, log lines, cancel state and timing,
 * and passes changes on to a view if one is attached. Without a view the same calls work on the
 * model alone, so a run needs no window. Start clears the previous run; AddEvent then opens a log
 * line and EndEvent gives the last line its outcome. Cancelling only sets a state that the running
 * code has to ask for.
 */
#include "app/project/ProgressModel.h"

#include <chrono>
#include <cstdio>

namespace {

uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    // Cutting to 32 bits makes the value wrap after about 49 days. Unsigned subtraction still
    // gives the right difference across one wrap.
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

ClProgressModel &HeadlessProgress()
{
    static ClProgressModel model;
    return model;
}

ClRunCursorSetup::THook &CursorSetHook()
{
    static ClRunCursorSetup::THook hook;
    return hook;
}

ClRunCursorSetup::THook &CursorRestoreHook()
{
    static ClRunCursorSetup::THook hook;
    return hook;
}

} // namespace

// Points to the model without a view until another is assigned, so callers can use it without a
// null check.
ClProgressModel *ProgressDlg = &HeadlessProgress();

ClProgressModel::ClProgressModel() : m_clock(SteadyMilliseconds) {}

ClProgressModel::ClProgressModel(TClock clock) : m_clock(clock ? std::move(clock) : TClock(SteadyMilliseconds)) {}

void ClProgressModel::Refresh()
{
    if (m_view)
        m_view->Refresh();
}

void ClProgressModel::ProcessMessages(int rounds)
{
    if (m_view)
        m_view->ProcessMessages(rounds);
}

void ClProgressModel::Start(const std::string &title, bool cancellable)
{
    m_caption = title;
    m_state = 0;
    m_position = 0;
    m_buttonCaption = "&Cancel";
    m_cancelEnabled = cancellable;
    m_lines.clear();
    m_cancelPressed = false;
    if (m_view)
        m_view->DisableForeground();
    m_startTime = m_clock();
    m_lastStepTime = m_startTime;
    m_pausedTotal = 0;
    m_pauseStart = 0;
    Refresh();
    ProcessMessages(1);
}

void ClProgressModel::Show()
{
    // Set with or without a view, but read only when there is none.
    m_headlessVisible = true;
    if (m_view)
        m_view->ShowWindow();
}

bool ClProgressModel::IsVisible() const
{
    return m_view ? m_view->IsWindowVisible() : m_headlessVisible;
}

void ClProgressModel::Close()
{
    m_headlessVisible = false;
    if (m_view) {
        m_view->HideWindow();
        m_view->EnableForeground();
    }
}

int ClProgressModel::SetPosition(int percent)
{
    // A negative percent keeps the bar in place yet still counts as a step for the timing.
    if (percent >= 0)
        m_position = percent;
    m_lastStepTime = m_clock();
    return m_position;
}

void ClProgressModel::AddEvent(const std::string &message, int percent, bool newLine)
{
    SetPosition(percent);
    if (newLine || m_lines.empty())
        m_lines.push_back(St_LogLine{message, {}, En_LogColour::Black, m_position});
    else
        m_lines.back() = St_LogLine{message, {}, En_LogColour::Black, m_position};
    Refresh();
    ProcessMessages(1);
}

void ClProgressModel::EndEvent(bool success, const std::string &status)
{
    if (m_lines.empty())
        m_lines.emplace_back();
    St_LogLine &line = m_lines.back();
    // A line ended twice keeps both tails, as the log text shows them.
    if (!line.Status.empty())
        line.Text = line.Shown();
    // An empty status falls back on the result: "Completed." or "Failed.".
    line.Status = !status.empty() ? status : (success ? "Completed." : "Failed.");
    line.StatusColour = success ? En_LogColour::Blue : En_LogColour::Red;
    Refresh();
    ProcessMessages(5);
    ScrollLogToEnd();
}

std::string ClProgressModel::ElapsedTimeText(uint32_t milliseconds)
{
    char text[48];
    // Hundredths are cut off, not rounded: 83456 ms gives 83.45s.
    std::snprintf(text, sizeof text, "Analysis Time: %u.%02us.", milliseconds / 1000u, (milliseconds % 1000u) / 10u);
    return text;
}

void ClProgressModel::AddElapsedTime()
{
    // Measured up to the last SetPosition, not to now, and without the paused time.
    const uint32_t elapsed = m_lastStepTime - m_startTime - m_pausedTotal;
    m_lines.push_back(St_LogLine{ElapsedTimeText(elapsed), {}, En_LogColour::Black, m_position});
    Refresh();
}

void ClProgressModel::PauseTiming()
{
    m_pauseStart = m_clock();
}

void ClProgressModel::ResumeTiming()
{
    // Needs a PauseTiming before it, as the pause start is not cleared here.
    m_pausedTotal += m_clock() - m_pauseStart;
}

void ClProgressModel::EnableCancel(bool enable)
{
    m_cancelEnabled = enable;
    Refresh();
}

void ClProgressModel::ScrollLogToEnd()
{
    if (m_view && m_view->IsWindowVisible())
        m_view->ScrollLogToEnd();
}

void ClProgressModel::ShowEventLog()
{
    m_position = 100;
    m_buttonCaption = "&Ok";
    // The cancel button now serves as Ok, so it is enabled even when the run had cancelling
    // switched off.
    m_cancelEnabled = true;
    Refresh();
    if (m_view)
        m_view->ShowModal();
}

void ClProgressModel::CancelMouseUp()
{
    // A release counts only if the press was on the button too.
    if (m_cancelPressed)
        m_state = -1;
}

std::string ClProgressModel::LogText() const
{
    std::string text;
    for (const St_LogLine &line : m_lines) {
        text += line.Shown();
        text += '\n';
    }
    return text;
}

// The busy cursor lasts as long as this object; the destructor restores it on every way out of the
// scope, exceptions included.
ClRunCursorSetup::ClRunCursorSetup()
{
    if (CursorSetHook())
        CursorSetHook()();
}

ClRunCursorSetup::~ClRunCursorSetup()
{
    if (CursorRestoreHook())
        CursorRestoreHook()();
}

void ClRunCursorSetup::SetCursorHooks(THook setBusy, THook restore)
{
    CursorSetHook() = std::move(setBusy);
    CursorRestoreHook() = std::move(restore);
}
