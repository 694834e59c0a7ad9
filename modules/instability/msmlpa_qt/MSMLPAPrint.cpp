/*
 * Prints the MS-MLPA report and draws the pictures its pages need. PrintMSMLPAReport copies the
 * viewer's state into the shared print option, gives the form two drawing callbacks and passes the
 * steps of the run to RunAnalysisPrint. The callbacks build a temporary chart or plot for each
 * picture, render it to an image and drop it again.
 */
#include "modules/instability/msmlpa_qt/MSMLPAPrint.h"

#include "model/sample/Sample.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa_print/MSMLPAPrintForm.h"
#include "modules/instability/msmlpa_qt/MSMLPAChartFrame.h"
#include "modules/instability/msmlpa_qt/MSMLPADialogs.h"
#include "modules/instability/msmlpa_qt/MSMLPARatioPlotFrame.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/core/DyeTables.h"

// Returns a null image when the unit has no sample or the size is empty.
QImage DrawMSMLPATrace(ClMSMLPA_Unit &unit, int dye, QSize size, const St_MSMLPA_PrintOption &option)
{
    if (!unit.GetSample() || size.isEmpty())
        return QImage();
    TMSMLPA_ChartFrame chart(nullptr);
    chart.ShowPoissonChart(false);
    // The title panel takes its height from the frame, so that height is added: for a picture 400
    // high and a panel of 24 the frame becomes 424.
    chart.resize(size.width(), size.height() + chart.TitlePanel()->sizeHint().height());
    chart.SetData(unit.GetSample());
    chart.SetUnit(&unit);
    chart.SetSeriesColors(DyeColorTable, 0);
    // One flag per dye; a dye outside 0 to 4 leaves them all off.
    char flags[5] = {};
    if (dye >= 0 && dye < 5)
        flags[dye] = 1;
    chart.ShowChannels(flags, 5);
    float from = 0, to = 0;
    chart.GetXRange(from, to);
    // The option's X range counts only if it starts at 0 or above and is not empty: 100 to 500 is
    // used, while 0 to 0 keeps the chart's own range.
    if (option.XMin >= 0 && option.XMax > option.XMin) {
        from = option.XMin;
        to = option.XMax;
    }
    // Mode 0 keeps the option's Y range. Modes 1 and 2 let AutoScaleY set it, so the by-allele
    // switch, on for mode 2 only, must be set before that call.
    if (option.YMode == 0) {
        chart.SetAxisRange(from, to, option.YMin, option.YMax);
    } else {
        chart.SetAxisRange(from, to, option.YMin, option.YMax);
        chart.SetAutoYByAllele(option.YMode == 2);
        chart.AutoScaleY();
    }
    return chart.RenderChartImage(size);
}

QImage DrawMSMLPARatioPlot(ClMSMLPA_Unit &unit, int dye, QSize size)
{
    if (size.isEmpty())
        return QImage();
    TMSMLPARatioPlotFrame plot;
    // Switched off before the unit is set, because drawing the picture must leave the unit as it
    // is.
    plot.AllowAdjustment = false;
    plot.resize(size);
    plot.SetUnit(&unit, dye);
    plot.SetTitle(QString());
    plot.ShowInfoPanel(false);
    plot.Draw();
    return plot.Chart->RenderImage(size);
}

int PrintMSMLPAReport(ClProject &project, ClMSMLPA_Set &set, ClMSMLPA_Unit *current, ClChartController *controller,
                      QWidget *parent)
{
    // This is a reference, so the viewer's ranges and the user's choices are written straight into
    // the shared option.
    St_MSMLPA_PrintOption &option = MSMLPAPrintOption();
    ClMSMLPAPrintForm form(option);
    form.SetData(&project, &set, current);
    char visible[5] = {};
    if (controller)
        controller->GetChannelVisibility(visible, 5);
    ClMSMLPAPrintForm::FillSelections(option, set, current, &project, visible);
    if (controller) {
        controller->GetXRange(option.XMin, option.XMax);
        controller->GetYRange(1, option.YMin, option.YMax);
        const auto *table = dynamic_cast<const ClTableChartController *>(controller);
        // Plain auto Y wins over scaling by allele: auto Y gives 1, by allele alone gives 2, and a
        // controller that is no table controller gives 1 or 0.
        option.YMode = controller->GetAutoY() ? 1 : table && table->GetAutoYByAllele() ? 2 : 0;
    }
    // Holds the option by reference, so pages drawn after a change in the dialog use the new
    // values.
    form.DrawTrace = [&option](ClMSMLPA_Unit &unit, int dye, QSize size) {
        return DrawMSMLPATrace(unit, dye, size, option);
    };
    form.DrawRatioPlot = [](ClMSMLPA_Unit &unit, int dye, QSize size) { return DrawMSMLPARatioPlot(unit, dye, size); };
    // The steps refer to local objects of this function and must not be run after it returns.
    St_AnalysisPrintSteps steps;
    steps.ShowOptions = [&] { return MSMLPADialogs().PrintOption(option, true, parent); };
    steps.Output = [&] { return int(option.Output); };
    steps.Prepare = [&](TFrmPrintPreview &preview) {
        preview.SetPortrait(false);
        form.PrepareReport();
    };
    steps.Preview = [&](TFrmPrintPreview &preview) {
        ShowAnalysisPreview(
            preview, form.Report,
            [&] {
                // The reduced dialog: "&OK" only.
                if (MSMLPADialogs().PrintOption(option, false, &preview)) {
                    form.PrepareReport();
                    // Cleared before the pages are generated again, so that names from the earlier
                    // layout do not remain.
                    form.Report.PageNames.clear();
                    preview.Generate();
                }
            },
            [&] { form.PrepareReport(); });
    };
    steps.Printed = [&] { return &form.Report; };
    steps.Reset = [&] { form.Reset(); };
    RunAnalysisPrint(steps);
    return 1;
}
