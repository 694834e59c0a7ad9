#pragma once
// "Print" of the LOH window: the print settings, then the printout in the
// shared preview, or straight to the chosen printer.

#include "modules/instability/loh/LOHPrintForm.h"

#include <functional>
#include <memory>

class ClChartController;
class QWidget;
class TLOHChartFrame;
class TLOHStatFrame;

// The strips drawn by an LOH chart frame and a ratio chart frame without a window.
class ClLOHPrintCharts : public ILOHPrintCharts {
public:
    ClLOHPrintCharts();
    ~ClLOHPrintCharts() override;
    QImage TraceStrip(ClLOHCompareUnit &unit, int dye, float xMin, float xMax, QSize size) override;
    QImage RatioStrip(ClLOHCompareUnit &unit, int dye, const std::vector<ClLocus *> &markers, QSize size) override;

private:
    std::unique_ptr<TLOHChartFrame> m_chart;
    std::unique_ptr<TLOHStatFrame> m_stat;
};

// The steps a test replaces: the settings dialog (true unless cancelled), the
// printing of the generated pages to the chosen printer, and the preview.
struct St_LOHPrintSteps {
    std::function<bool(St_LOHPrintOption &option, QWidget *parent)> Options;
    std::function<bool(const ClPrintReport &report, QWidget *parent)> PrintPages;
    std::function<void(ClLOHPrintForm &form)> Preview;
};
St_LOHPrintSteps &LOHPrintSteps();

// The print options kept for the whole run of the program.
St_LOHPrintOption &LOHPrintOption();

// Always true, as the window expects.
bool PrintLOHReport(ClProject &project, ClLOHCompareGroup &group, ClLOHCompareUnit *current,
                    ClChartController *controller, QWidget *parent);
