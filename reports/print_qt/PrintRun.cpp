/*
 * Runs one print from start to finish: a guard parks the windows and the current report frame, an
 * option dialog decides, and the pages go to the preview or the printer. RunAnalysisPrint drives
 * its caller's callbacks in a fixed order, and ShowAnalysisPreview is what the preview callback
 * can use to wait until the window is closed. The guard saves what it replaces, so a print started
 * inside another gives the outer one its window and frame back.
 */
#include "reports/print_qt/PrintRun.h"

#include "app/navigator/StageView.h"
#include "platform/messages/Messages.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print_qt/PrintPreview.h"

#include <QApplication>

#include <exception>
#include <memory>

namespace {

QPointer<QWidget> &StartGuide()
{
    static QPointer<QWidget> guide;
    return guide;
}

} // namespace

ClPrintForegroundGuard::ClPrintForegroundGuard() : m_guide(StartGuide()), m_report(CurrentReportFrame)
{
    m_guideVisible = m_guide && m_guide->isVisible();
    if (m_guide)
        m_guide->hide();
    m_window = QApplication::activeWindow();
    // A print started from the guide's link disables the window the guide belongs to.
    if (m_window && m_window == m_guide)
        m_window = m_guide->parentWidget() ? m_guide->parentWidget()->window() : nullptr;
    if (m_window)
        m_window->setEnabled(false);
    m_outerWindow = PrintWindow();
    SetPrintWindow(m_window);
    CurrentReportFrame = nullptr;
}

ClPrintForegroundGuard::~ClPrintForegroundGuard()
{
    CurrentReportFrame = m_report;
    SetPrintWindow(m_outerWindow);
    // Enabled before it is activated, because a disabled window does not take the focus. The
    // pointer is null when the window was destroyed during the print.
    if (m_window) {
        m_window->setEnabled(true);
        m_window->activateWindow();
    }
    if (m_guide && m_guideVisible)
        m_guide->show();
}

void SetPrintStartGuide(QWidget *guide) { StartGuide() = guide; }

bool RunAnalysisPrint(const St_AnalysisPrintSteps &steps)
{
    // Declared before ownPreview, so that a preview made for this run is destroyed while the guard
    // still holds.
    const ClPrintForegroundGuard foreground;
    std::unique_ptr<TFrmPrintPreview> ownPreview;
    if (!FrmPrintPreview)
        ownPreview = std::make_unique<TFrmPrintPreview>();
    // Read through the global even for an own preview, so the TFrmPrintPreview constructor has to
    // set FrmPrintPreview.
    TFrmPrintPreview &preview = *FrmPrintPreview;
    preview.SetMargins(AnalysisPrintMargins());
    // Cancelling leaves before Prepare, so Reset is not called for it.
    if (!steps.ShowOptions || !steps.ShowOptions())
        return false;
    bool shown = true;
    try {
        if (steps.Prepare)
            steps.Prepare(preview);
        if (!steps.Output || steps.Output() == 0) {
            if (steps.Preview)
                steps.Preview(preview);
        } else if (ClPrintReport *report = steps.Printed ? steps.Printed() : nullptr) {
            report->PageNames.clear();
            preview.AttachReport(report, {}, {});
            const bool generated = preview.Generate();
            preview.DetachReport();
            if (generated && !report->Pages().empty())
                shown = steps.PrintPages ? steps.PrintPages(*report, foreground.Window())
                                         : PrintPagesOnPrinter(*report, foreground.Window());
        }
    } catch (const std::exception &e) {
        ShowError(e.what());
        shown = false;
    }
    if (steps.Reset)
        steps.Reset();
    return shown;
}

void ShowAnalysisPreview(TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()> options,
                         std::function<void()> relayout)
{
    report.PageNames.clear();
    auto guarded = [&preview, options = std::move(options)] {
        if (options && preview.State.Status == En_PagingStatus::Done)
            options();
    };
    preview.Preview(&report, guarded, std::move(relayout));
}
