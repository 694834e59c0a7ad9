#pragma once
// Program-wide suspension of report drawing around bulk changes (allele
// recalls, calibration, reference changes, bin-column edits).

#include <functional>

extern bool ReportDrawingSuspended;

void SuspendReportDrawing();
// Clears the flag, then repaints the current report through the installed hook.
void ResumeReportDrawing();
// The report window installs the repaint of the current report; returns the previous hook.
std::function<void()> SetReportRepaintHook(std::function<void()> hook);

// Suspends drawing for its lifetime, so drawing resumes also when the work throws.
class ClReportDrawingPause {
public:
    ClReportDrawingPause() { SuspendReportDrawing(); }
    ~ClReportDrawingPause() { ResumeReportDrawing(); }
    ClReportDrawingPause(const ClReportDrawingPause &) = delete;
    ClReportDrawingPause &operator=(const ClReportDrawingPause &) = delete;
};
