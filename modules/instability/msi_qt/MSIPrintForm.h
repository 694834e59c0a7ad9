#pragma once
// "MSI Print": the MSI printout run from the window's "Print", its
// electropherogram strips drawn by an MSI chart frame, shown in the shared
// preview or printed directly.

#include <functional>

class ClChartController;
class ClMSISet;
class ClMSIUnit;
class ClPrintReport;
class ClProject;
class QImage;
class QWidget;
class TFrmPrintPreview;
struct St_MSIPrintOption;
struct St_MSITraceRequest;

// The steps of a print a test replaces.
struct St_MSIPrintHooks {
    std::function<bool(St_MSIPrintOption &option, QWidget *parent)> Options;
    // Shows the generated report (options: the preview's options command; relayout: prepares again).
    std::function<void(TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()> options,
                       std::function<void()> relayout)>
        Preview;
    // Prints the generated pages; false when cancelled or failed.
    std::function<bool(const ClPrintReport &report, QWidget *parent)> PrintPages;
};
St_MSIPrintHooks &MSIPrintHooks();

// The strips of one page drawn by an MSI chart frame: one per dye, each with
// its histogram when asked.
QImage PaintMSITraces(const St_MSITraceRequest &request);

// Always true: a cancelled dialog or a failure (shown) ends the print.
bool PrintMSIReport(ClProject &project, ClMSISet &set, ClMSIUnit *unit, ClChartController *controller,
                    QWidget *parent = nullptr);
