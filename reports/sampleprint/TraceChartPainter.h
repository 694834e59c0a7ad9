#pragma once
// The report's electropherograms drawn by the allele chart itself: an
// off-screen TAlleleChartFrame per printed chart with the sized traces of the
// chosen dyes on the base-pair axis, the panel's markers with their
// magnification marks and bins, the peak bars and the allele label rows
// coloured by quality class. Each chart is laid out and recorded when the
// report is generated, at 96 pixels per inch, and played back onto the page.

#include "reports/sampleprint/ReportPrintForm.h"
#include "views/allele/AlleleOverlay.h"

#include <QSize>

#include <memory>
#include <vector>

class ClChartModel;
class QPicture;

// One printed chart as recorded: the chart model it was drawn from (its axes
// and plot rectangle; the series are let go once drawn), the overlay display
// list painted over the traces, the marker multipliers and the picture played
// back onto the page.
struct St_PrintedAlleleChart {
    std::shared_ptr<ClChartModel> Model;
    std::shared_ptr<QPicture> Picture;
    QSize Size; // pixels at 96 per inch
    TOverlayList Overlay;
    std::vector<int> Multipliers;
};

// Plays a chart picture recorded at 96 pixels per inch, size pixels large,
// back into the rectangle of the painter's device.
void PlayChartPicture(QPainter &painter, const QRectF &rect, const QPicture &picture, QSize size);

// The painter of an image control. The chart is laid out and recorded at its
// first paint (or first Chart()), so generating the pages stays quick; every
// copy of the painter shares the one recording. Tests reach it through
// PrintPaintFn::target.
class ClPrintedAlleleChartPaint {
public:
    explicit ClPrintedAlleleChartPaint(const St_ReportChartRequest &request);
    void operator()(QPainter &painter, const QRectF &rect) const;
    const St_PrintedAlleleChart &Chart() const;

private:
    struct St_State {
        St_ReportChartRequest Request;
        std::shared_ptr<const St_PrintedAlleleChart> Chart;
    };
    std::shared_ptr<St_State> m_state;
};

class ClTraceChartPainter : public IReportChartPainter {
public:
    PrintPaintFn Snapshot(const St_ReportChartRequest &request) const override;
    // Records the snapshot's chart.
    PrintPrepareFn Preparation(const PrintPaintFn &paint) const override;
    // The chart of the request laid out and recorded; its sample must be set.
    static std::shared_ptr<St_PrintedAlleleChart> Record(const St_ReportChartRequest &request);
};
