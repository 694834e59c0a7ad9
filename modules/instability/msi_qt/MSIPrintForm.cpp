/*
 * Drives the MSI printout as a set of callbacks for RunAnalysisPrint and paints its trace strips
 * off the screen. PrintMSIReport holds one print form, which gets its strips from PaintMSITraces,
 * and the shared print options; the callbacks capture both by reference, so they are usable only
 * during that call. Dialog, preview and printer go through MSIPrintHooks, where a caller can put
 * replacements.
 */
#include "modules/instability/msi_qt/MSIPrintForm.h"

#include "modules/instability/msi/MSIPrint.h"
#include "modules/instability/msi_qt/MSIChartFrame.h"
#include "modules/instability/msi_qt/MSIDialogs.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "settings/FragConfig.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/core/ChartController.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

// Built on the first call and returned by reference, so a replaced hook stays in force for later
// prints.
St_MSIPrintHooks &MSIPrintHooks()
{
    static St_MSIPrintHooks hooks{
        [](St_MSIPrintOption &option, QWidget *parent) { return ShowMSIPrintOptions(option, parent); },
        [](TFrmPrintPreview &preview, ClPrintReport &report, std::function<void()> options,
           std::function<void()> relayout) { ShowAnalysisPreview(preview, report, options, relayout); },
        [](const ClPrintReport &report, QWidget *parent) { return PrintPagesOnPrinter(report, parent); }};
    return hooks;
}

QImage PaintMSITraces(const St_MSITraceRequest &request)
{
    // A QImage with a side of 0 is null and cannot be painted on, hence the minimum of 1 pixel.
    QImage image(std::max(1, request.Width), std::max(1, request.Height), QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!request.Unit || request.Dyes.empty())
        return image;
    // The label limit is a global setting, so it is saved here and put back after the inner block
    // has destroyed the chart.
    const int savedLayers = FragConfig.MaxAlleleLabelLayer;
    FragConfig.MaxAlleleLabelLayer = 1;
    {
        ClTableChartController controller;
        TMSIChartFrame chart(nullptr);
        // The widget must count as shown to get its layout, but no window may flash up.
        chart.setAttribute(Qt::WA_DontShowOnScreen);
        chart.show();
        chart.SetUnit(request.Unit);
        controller.AddChart(&chart);
        QPainter painter(&image);
        const int count = int(request.Dyes.size());
        for (int j = 0; j < count; ++j) {
            char flags[MaxViewChannels] = {};
            flags[request.Dyes[size_t(j)]] = 1;
            controller.SetChannelVisibility(flags, MaxViewChannels);
            chart.ShowChannels(flags, MaxViewChannels);
            // Both edges come from the full height, so rounding leaves no gap: 100 pixels for 3
            // dyes give 0-33, 33-66 and 66-100.
            const int top = request.Height * j / count;
            const int bottom = request.Height * (j + 1) / count;
            chart.resize(request.Width, bottom - top);
            chart.ShowPoissonChart(request.ShowHistogram);
            // Pending resize and layout events are handled before the range is set and the chart
            // is grabbed.
            QApplication::processEvents();
            // An empty or reversed range leaves the X axis as the chart set it.
            if (request.XMax > request.XMin)
                chart.SetAxisRange(request.XMin, request.XMax, 0, 0);
            chart.AutoScaleY();
            chart.UpdateView();
            chart.RepaintChart();
            painter.drawPixmap(0, top, chart.grab());
        }
        // The chart is destroyed before the controller, which was declared first, so it is taken
        // off while it still exists.
        controller.RemoveChart(&chart);
    }
    FragConfig.MaxAlleleLabelLayer = savedLayers;
    return image;
}

bool PrintMSIReport(ClProject &project, ClMSISet &set, ClMSIUnit *unit, ClChartController *controller,
                    QWidget *parent)
{
    St_MSIPrintOption &option = MSIPrintOption();
    ClMSIPrintForm form;
    form.PaintTraces = PaintMSITraces;
    const auto showOptions = [&] {
        // Failing data ends this step as a cancelled dialog does, with false.
        if (!form.SetData(&project, &set, unit))
            return false;
        form.FillOptionLists(option);
        if (controller)
            controller->GetXRange(option.XMin, option.XMax);
        return MSIPrintHooks().Options(option, parent);
    };
    St_AnalysisPrintSteps steps;
    steps.ShowOptions = showOptions;
    steps.Output = [&] { return option.Output == St_MSIPrintOption::OutputPrint ? 1 : 0; };
    steps.Prepare = [&](TFrmPrintPreview &preview) {
        form.PrepareReport(option);
        preview.SetPortrait(false);
    };
    steps.Preview = [&](TFrmPrintPreview &preview) {
        const auto relayout = [&] { form.PrepareReport(option); };
        const auto options = [&] {
            if (!MSIPrintHooks().Options(option, &preview))
                return;
            // The report must be prepared with the new options before the preview generates its
            // pages from it.
            form.PrepareReport(option);
            preview.Generate();
        };
        MSIPrintHooks().Preview(preview, form.Report, options, relayout);
    };
    steps.Printed = [&] { return &form.Report; };
    steps.PrintPages = MSIPrintHooks().PrintPages;
    steps.Reset = [&] { form.Reset(); };
    RunAnalysisPrint(steps);
    return true;
}
