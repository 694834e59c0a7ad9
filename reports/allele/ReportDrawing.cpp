/*
 * Keeps one drawing flag, not a count, so the first resume ends nested pauses too. It is cleared
 * before the hook runs, so the repaint finds drawing enabled.
 */
#include "reports/allele/ReportDrawing.h"

#include <utility>

bool ReportDrawingSuspended = false;

namespace {
std::function<void()> &RepaintHook()
{
    static std::function<void()> hook;
    return hook;
}
} // namespace

void SuspendReportDrawing() { ReportDrawingSuspended = true; }

void ResumeReportDrawing()
{
    ReportDrawingSuspended = false;
    if (RepaintHook())
        RepaintHook()();
}

std::function<void()> SetReportRepaintHook(std::function<void()> hook) { return std::exchange(RepaintHook(), std::move(hook)); }
