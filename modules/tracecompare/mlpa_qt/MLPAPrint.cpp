/*
 * Runs the MLPA printout from the option dialog to the preview or the printer, and draws the
 * sample traces for its pages. PrintMLPAReport collects the options from the compare set and the
 * chart, then hands a set of callbacks to RunAnalysisPrint. These callbacks share one option
 * record, one form and a flag that tells whether the pages could be prepared. The form receives
 * MLPATracePainter, which renders a trace into an image off screen and returns a function that
 * draws it on the page.
 */
#include "modules/tracecompare/mlpa_qt/MLPAPrint.h"

#include "app/project/Project.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAPrintForm.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewerFrame.h"
#include "platform/messages/Messages.h"
#include "reports/print/PrintOptions.h"
#include "reports/print_qt/MLPAPrintOptionDialog.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/chart/ChartRenderer.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/core/DyeTables.h"

#include <QImage>
#include <QPainter>

// The record is created on the first call and shared afterwards, so a replaced dialog function
// stays in place for later printouts until it is set back.
St_MLPAPrintDialogs &MLPAPrintDialogs()
{
    static St_MLPAPrintDialogs dialogs{
        [](St_MLPAPrintOption &option, bool allowPrinting, QWidget *parent) {
            return ShowMLPAPrintOptions(option, allowPrinting, parent);
        },
        ShowAnalysisPreview};
    return dialogs;
}

namespace {

// Copies the X range and, if the controller reports one for axis 1, the Y range; otherwise the
// option keeps its Y values.
void TakeChartState(St_MLPAPrintOption &option, const ClChartController &controller)
{
    controller.GetXRange(option.XMin, option.XMax);
    float yMin = option.YMin, yMax = option.YMax;
    if (controller.GetYRange(1, yMin, yMax)) {
        option.YMin = yMin;
        option.YMax = yMax;
    }
    const auto *table = dynamic_cast<const ClTableChartController *>(&controller);
    // Mode 1 is automatic Y, 2 is automatic Y by allele and 0 is the fixed range. Automatic Y is
    // tested first, so with both switches on the result is 1. A controller that is no table
    // controller gives a null cast and can only yield 1 or 0.
    option.YScaleMode = controller.GetAutoY() ? 1 : table && table->GetAutoYByAllele() ? 2 : 0;
}

} // namespace

// Returns an empty function without a sample or with a size below 1, so a caller has to test the
// result before calling it.
PrintPaintFn MLPATracePainter(const St_MLPATraceRequest &request)
{
    if (!request.Sample || request.Width < 1 || request.Height < 1)
        return {};
    TMLPAChartFrame frame(nullptr);
    frame.setAttribute(Qt::WA_DontShowOnScreen);
    frame.SetData(request.Sample);
    frame.SetSeriesColors(DyeColorTable, 0);
    frame.SetCompareUnit(request.Unit);
    frame.UpdateView();
    // A dye outside the range leaves all flags zero, so no channel is asked for.
    char flags[CompareDyeCount] = {};
    if (request.Dye >= 0 && request.Dye < CompareDyeCount)
        flags[request.Dye] = 1;
    frame.ShowChannels(flags, CompareDyeCount);
    const QRect bounds(0, 0, request.Width, request.Height);
    frame.resize(request.Width, request.Height * 4 / 3 + frame.TitlePanel()->sizeHint().height());
    // The chart and its model get exactly the requested size, whatever the frame's layout would
    // give them.
    frame.Chart().resize(bounds.size());
    frame.Chart().Model().SetBounds(bounds);
    // A range no wider than 0.01 counts as not given, for example 0 to 0, and the frame's own X
    // range is used instead.
    float xMin = request.XMin, xMax = request.XMax;
    if (xMax - xMin <= 0.01f)
        frame.GetXRange(xMin, xMax);
    frame.UpdateLabelMargin();
    if (request.YScaleMode != 0) {
        frame.SetAutoY(true);
        frame.SetAutoYByAllele(request.YScaleMode == 2);
        frame.SetAxisRange(xMin, xMax, 0, 0);
        // Scaling comes after the X range is set; the zeros passed for Y above are only
        // placeholders in this branch.
        frame.AutoScaleY();
    } else {
        frame.SetAutoY(false);
        frame.SetAutoYByAllele(false);
        frame.SetAxisRange(xMin, xMax, request.YMin, request.YMax);
    }
    // Drawn at twice the pixels, so that the page keeps sharp lines.
    constexpr int Scale = 2;
    QImage image(bounds.size() * Scale, QImage::Format_ARGB32_Premultiplied);
    // Painting still uses logical units: a request of 900 x 600 fills 1800 x 1200 pixels while the
    // bounds stay 900 x 600.
    image.setDevicePixelRatio(Scale);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is copied into the returned function.
        // That function holds its own image, so it remains usable after the frame is destroyed.
        QPainter painter(&image);
        RenderChart(frame.Chart().Model(), painter, bounds);
    }
    return [image](QPainter &painter, const QRectF &rect) { painter.drawImage(rect, image); };
}

// Returns true also when the user cancels or there is nothing to print. Without a controller, no
// channel is marked as shown and the option's ranges are not taken from a chart.
bool PrintMLPAReport(ClProject &project, ClTraceCompareUnit *current, ClChartController *controller, QWidget *window)
{
    ClTraceCompareSet &set = GetMLPACompareSet(project.Samples);
    St_MLPAPrintOption &option = MLPAPrintOption();
    bool shown[5] = {};
    if (controller) {
        char flags[5] = {};
        controller->GetChannelVisibility(flags, 5);
        for (int d = 0; d < 5; ++d)
            shown[d] = flags[d] != 0;
    }
    FillMLPAPrintOptions(option, set, current, project.CurrentPanel, shown);
    // Done after the fill, so that the chart's ranges and scale mode are the ones that stand.
    if (controller)
        TakeChartState(option, *controller);
    St_MLPAPrintDialogs &dialogs = MLPAPrintDialogs();
    TMLPAPrintForm form(project, current);
    form.TracePainter = MLPATracePainter;
    bool prepared = false;
    // Used for the first layout, after a change of options and for a relayout. Like the steps
    // below, it refers to locals of this function and must not be kept beyond the call.
    const auto prepare = [&] {
        prepared = form.Prepare(option);
        // A selection without a sample or a dye would have no page to fill.
        if (!prepared)
            ShowError(MLPANothingToPrintMessage);
    };
    St_AnalysisPrintSteps steps;
    steps.ShowOptions = [&] { return dialogs.Options && dialogs.Options(option, true, window); };
    steps.Output = [&] { return int(option.OutputMode); };
    steps.Prepare = [&](TFrmPrintPreview &preview) {
        preview.SetPortrait(false);
        prepare();
    };
    steps.Preview = [&](TFrmPrintPreview &preview) {
        if (!prepared || !dialogs.Preview)
            return;
        dialogs.Preview(preview, form.Report,
                        [&] {
                            // Opened from the preview, the dialog gets false for allowPrinting.
                            // Cancelling it leaves the current pages alone.
                            if (!dialogs.Options(option, false, &preview))
                                return;
                            prepare();
                            preview.Generate();
                        },
                        prepare);
    };
    // A null report tells the runner that the last preparation failed.
    steps.Printed = [&]() -> ClPrintReport * { return prepared ? &form.Report : nullptr; };
    steps.Reset = [] {};
    RunAnalysisPrint(steps);
    return true;
}
