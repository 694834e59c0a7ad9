#pragma once
// The printout behind "&Print Report" and the All Color Browser's Print: the
// print setup dialog, then the sample report in the preview or on the printer.

#include <vector>

class ClProject;
class ClSample;

// The chart view the report follows: its automatic Y flag, its shared X range
// and, when it has a chart, that chart's Y range.
struct St_PrintChartState {
    bool AutoY = true;
    float XMin = -1, XMax = -1;
    bool HasYRange = false;
    float YMin = -1, YMax = -1;
};

// The axis settings of a chart controller (auto-Y, the shared X range and the
// Y range of the given chart).
template <class Controller>
St_PrintChartState PrintChartStateOf(const Controller &controller, int chart)
{
    St_PrintChartState state;
    state.AutoY = controller.GetAutoY();
    controller.GetXRange(state.XMin, state.XMax);
    state.HasYRange = controller.GetYRange(chart, state.YMin, state.YMax);
    return state;
}

// The samples are those whose charts are open; chart may be null.
bool PrintSampleReport(ClProject *project, const std::vector<ClSample *> &selected, const St_PrintChartState *chart);
// The same with the print type fixed to "Chart Overlay", without peak table
// and project comments.
bool PrintChartOverlayReport(ClProject *project, const std::vector<ClSample *> &selected,
                             const St_PrintChartState *chart);

