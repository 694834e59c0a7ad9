/*
 * Prints the sample report, in its normal form or as a chart overlay. The stored options are
 * loaded, adjusted to the call and the chart view, offered in the setup dialog, and then drive one
 * TReportPrintForm whose report goes to the printer or the preview. The form and the dialog work
 * on the same option record, so a change made from the preview takes effect at the next
 * LayoutReport.
 */
#include "reports/print_qt/SampleReportPrint.h"

#include "app/project/Project.h"
#include "platform/messages/Messages.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "reports/print_qt/ReportSetupDialog.h"
#include "reports/sampleprint/ReportPrintForm.h"
#include "reports/sampleprint/TraceChartPainter.h"

#include <exception>
#include <memory>

namespace {

bool RunSampleReport(ClProject *project, const std::vector<ClSample *> &selected, const St_PrintChartState *chart,
                     bool overlay)
{
    const ClPrintForegroundGuard foreground;
    std::unique_ptr<TFrmPrintPreview> ownPreview;
    if (!FrmPrintPreview)
        ownPreview = std::make_unique<TFrmPrintPreview>();
    TFrmPrintPreview &preview = *FrmPrintPreview;
    preview.SetMargins({1440, 1500, 1440, 1500});

    St_SamplePrintOption &settings = SamplePrintOption();
    // Has to precede the assignments below, which the stored values would otherwise overwrite.
    settings.LoadStored();
    settings.PrintTypeChoice = !overlay;
    if (overlay) {
        settings.PrintType = 1;
        settings.ShowPeakTable = false;
        settings.PrintPrjComments = false;
    }
    settings.DyeCount = static_cast<int16_t>(project ? project->Samples.DyeCount : 0);
    if (chart) {
        settings.AutoY = chart->AutoY;
        settings.XMin = chart->XMin;
        settings.XMax = chart->XMax;
        if (chart->HasYRange) {
            settings.YMin = chart->YMin;
            settings.YMax = chart->YMax;
        }
    }
    // Cancelling returns before StoreStored, so the stored options are not rewritten.
    if (!ShowReportSetupDialog(settings, true))
        return false;

    bool printed = false;
    try {
        // The form keeps using the painter while it generates, so the painter is declared first
        // and destroyed last.
        const ClTraceChartPainter charts;
        TReportPrintForm form(settings, charts);
        if (!form.SetData(project, &selected)) {
            ShowMessage("Print initialization failed!", "Error", En_MsgIcon::Error);
        } else {
            form.LayoutReport();
            if (settings.Action == 1) {
                // The form fits its items to the page width in BeforePrint, so the page setup must
                // be in place before Generate.
                form.Report().Page = preview.State.PageSetup();
                form.Report().Generate();
                printed = PrintPagesOnPrinter(form.Report(), foreground.Window());
            } else {
                const auto options = [&] {
                    // Paging has to be finished first, since LayoutReport replaces bands that a
                    // running generation still uses.
                    if (preview.State.Status != En_PagingStatus::Done || !ShowReportSetupDialog(settings, false))
                        return;
                    form.LayoutReport();
                    preview.Generate();
                };
                preview.Preview(&form.Report(), options, [&] { form.LayoutReport(); });
                printed = true;
            }
        }
    } catch (const std::exception &e) {
        ShowError(e.what());
        printed = false;
    }
    settings.StoreStored();
    settings.PrintTypeChoice = true;
    return printed;
}

} // namespace

bool PrintSampleReport(ClProject *project, const std::vector<ClSample *> &selected, const St_PrintChartState *chart)
{
    return RunSampleReport(project, selected, chart, false);
}

bool PrintChartOverlayReport(ClProject *project, const std::vector<ClSample *> &selected,
                             const St_PrintChartState *chart)
{
    return RunSampleReport(project, selected, chart, true);
}
