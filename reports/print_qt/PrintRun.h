#pragma once
// The steps around a print: the window that started it disabled and no report
// frame current while it runs, and the run of an analysis print form (margins,
// its option dialog, preparing, the preview, resetting) with any failure shown.

#include <QPointer>
#include <QWidget>

#include <functional>

class ClPrintReport;
class IReportFrame;
class TFrmPrintPreview;

// For the run of a print: the start guide is hidden, the window that started
// the print disabled and no report frame current; all come back afterwards.
class ClPrintForegroundGuard {
public:
    ClPrintForegroundGuard();
    ~ClPrintForegroundGuard();
    ClPrintForegroundGuard(const ClPrintForegroundGuard &) = delete;
    ClPrintForegroundGuard &operator=(const ClPrintForegroundGuard &) = delete;

private:
    QPointer<QWidget> m_guide;
    IReportFrame *m_report;
    bool m_guideVisible = false;
    QPointer<QWidget> m_window;
};

// The start guide, hidden while a print runs and shown again after it when it was visible.
void SetPrintStartGuide(QWidget *guide);

// What an analysis print form gives the run. The preview is the program's
// shared one, or one made for the run when there is none.
struct St_AnalysisPrintSteps {
    // The module's print-option dialog; false when it was cancelled.
    std::function<bool()> ShowOptions;
    // The output the dialog chose: 0 the preview; anything else prints nothing
    // here (printing goes through the preview's own command).
    std::function<int()> Output;
    std::function<void(TFrmPrintPreview &)> Prepare;
    // Runs the preview, typically through ShowAnalysisPreview.
    std::function<void(TFrmPrintPreview &)> Preview;
    std::function<void()> Reset;
};

// Margins 12 / 13 / 12 / 13 mm, the option dialog, then on confirmation
// prepare, preview and reset inside a handler that shows any failure (and
// still resets). False when the dialog was cancelled or a step failed.
bool RunAnalysisPrint(const St_AnalysisPrintSteps &steps);

// The preview step of an analysis print form: the page names emptied (the
// form appends one per page while generating), the report attached with the
// options callback, which runs only once paging is done, and the re-layout
// callback; returns when the preview is closed.
void ShowAnalysisPreview(TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()> options,
                         std::function<void()> relayout);
