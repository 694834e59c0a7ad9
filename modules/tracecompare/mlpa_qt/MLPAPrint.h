#pragma once
// The MLPA analysis window's "Print Report": the print options, then the
// MLPA printout in the preview or on the printer.

#include "reports/print/PrintLayer.h"

#include <functional>

class ClChartController;
class ClPrintReport;
class ClProject;
class ClTraceCompareUnit;
class QWidget;
class TFrmPrintPreview;
struct St_MLPAPrintOption;
struct St_MLPATraceRequest;

// The sample page's trace drawn by an MLPA chart frame off screen: the dye of
// the sample with the reference curve, scaled as the request says.
PrintPaintFn MLPATracePainter(const St_MLPATraceRequest &request);

// The option dialog and the preview of a printout, replaceable by tests.
struct St_MLPAPrintDialogs {
    std::function<bool(St_MLPAPrintOption &option, bool allowPrinting, QWidget *parent)> Options;
    // Shows the pages (options and relayout: the preview's callbacks).
    std::function<void(TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()> options,
                       std::function<void()> relayout)>
        Preview;
};
St_MLPAPrintDialogs &MLPAPrintDialogs();

// The options from the compare set and the viewer's charts, the dialog,
// then the pages. A selection without a sample or a dye says "Nothing to
// print" and prints nothing. The window is disabled while it runs; the
// preview shows above it.
bool PrintMLPAReport(ClProject &project, ClTraceCompareUnit *current, ClChartController *controller,
                     QWidget *window = nullptr);
