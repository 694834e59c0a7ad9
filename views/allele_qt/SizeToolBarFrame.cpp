/*
 * Turns the raw-data toolbar into one for sized data by hiding the correction buttons and adding
 * the calibration command. The review itself is a function installed through SetCalibrationReview;
 * a click runs it and refreshes report and viewer only if it returns true.
 */
#include "views/allele_qt/SizeToolBarFrame.h"

#include "reports/allele/ReportDrawing.h"
#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/ReportFrame.h"
#include "settings/FragConfig.h"
#include "views/ui/SampleViewerFrame.h"

#include <QAction>
#include <QToolBar>

#include <optional>
#include <utility>

namespace {
TCalibrationReview g_review;
}

// Hands back the earlier function, so a caller can restore it.
TCalibrationReview SetCalibrationReview(TCalibrationReview review) { return std::exchange(g_review, std::move(review)); }

TSizeToolBarFrame::TSizeToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                                     ClChartController *controller)
    : TSampleToolBarFrame(owner, stage, samples, controller), m_viewer(owner), m_sampleList(samples)
{
    // HideItem compares whole strings, so the trailing space in one hint matters.
    for (const char *hint : {"Spike Removal", "Saturation Correction", "Smooth", "Baseline Subtraction",
                             "Auto Pullup Removal", "Manual Pull-up Correction ", "2nd Derivative Trace"})
        HideItem(hint);
    // Taken before the new separator is added, so the backward search finds the last one of the
    // base toolbar.
    const QList<QAction *> actions = m_toolBar->actions();
    for (int i = int(actions.size()) - 1; i >= 0; --i)
        if (actions[i]->isSeparator()) {
            actions[i]->setVisible(false); // the separator before the derivative button
            break;
        }
    m_toolBar->addSeparator()->setVisible(false);
    m_calibration = m_toolBar->addAction("Size Calibration");
    m_calibration->setToolTip("Size Calibration");
    connect(m_calibration, &QAction::triggered, this, [this] { CalibrationClick(); });
}

void TSizeToolBarFrame::HideItem(const char *hint)
{
    for (QAction *action : m_toolBar->actions())
        if (action->toolTip() == hint || action->text() == hint)
            action->setVisible(false);
}

void TSizeToolBarFrame::CalibrationClick()
{
    if (!g_review)
        return;
    // Lives until the function returns, so the pause covers the review and both refreshes and ends
    // on the early return too.
    std::optional<ClReportDrawingPause> pause;
    if (CurrentReportFrame)
        pause.emplace();
    if (!g_review(m_viewer, m_sampleList))
        return;
    if (auto *report = dynamic_cast<TAlleleReportFrame *>(CurrentReportFrame))
        report->UpdateReport(FragConfig.AutoSort, false);
    if (m_viewer)
        m_viewer->RefreshAll();
}
