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
// the print disabled, named the print's window (PrintWindow) and no report
// frame current; all come back afterwards.
class ClPrintForegroundGuard {
public:
    ClPrintForegroundGuard();
    ~ClPrintForegroundGuard();
    ClPrintForegroundGuard(const ClPrintForegroundGuard &) = delete;
    ClPrintForegroundGuard &operator=(const ClPrintForegroundGuard &) = delete;

    QWidget *Window() const { return m_window; }

private:
    QPointer<QWidget> m_guide;
    IReportFrame *m_report;
    bool m_guideVisible = false;
    QPointer<QWidget> m_window;
    QPointer<QWidget> m_outerWindow;
};

// The start guide, hidden while a print runs and shown again after it when it was visible.
void SetPrintStartGuide(QWidget *guide);

// What an analysis print form gives the run. The preview is the program's
// shared one, or one made for the run when there is none.
struct St_AnalysisPrintSteps {
    // The module's print-option dialog; false when it was cancelled.
    std::function<bool()> ShowOptions;
    // The output the dialog chose: 0 the preview, anything else the printer.
    std::function<int()> Output;
    std::function<void(TFrmPrintPreview &)> Prepare;
    // Runs the preview, typically through ShowAnalysisPreview.
    std::function<void(TFrmPrintPreview &)> Preview;
    // The prepared report the printer output prints; null prints nothing.
    std::function<ClPrintReport *()> Printed;
    // Prints the generated pages (PrintPagesOnPrinter when empty).
    std::function<bool(const ClPrintReport &report, QWidget *parent)> PrintPages;
    std::function<void()> Reset;
};

// Margins 12 / 13 / 12 / 13 mm, the option dialog, then on confirmation
// prepare, the preview or the printer (the pages generated on the preview's
// page setup, the preview not shown) and reset inside a handler that shows
// any failure (and still resets). False when the dialog was cancelled or a
// step failed.
bool RunAnalysisPrint(const St_AnalysisPrintSteps &steps);

// The preview step of an analysis print form: the page names emptied (the
// form appends one per page while generating), the report attached with the
// options callback, which runs only once paging is done, and the re-layout
// callback; returns when the preview is closed.
void ShowAnalysisPreview(TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()> options,
                         std::function<void()> relayout);
