#pragma once
// The report's electropherograms on the chart layer: the sized traces of the
// chosen dyes on a base-pair axis, the markers of the sample's panel as bars
// above the plot, and the allele names over their peaks.

#include "reports/sampleprint/ReportPrintForm.h"

class ClTraceChartPainter : public IReportChartPainter {
public:
    PrintPaintFn Snapshot(const St_ReportChartRequest &request) const override;
};
