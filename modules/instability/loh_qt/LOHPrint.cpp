/*
 * Prints the LOH report by tying the options, the report form and the shared preview together.
 * PrintLOHReport builds the form on a ClLOHPrintCharts, which renders the trace and ratio strips
 * as images, and hands RunAnalysisPrint a set of callbacks for the single steps. The options and
 * the replaceable steps are statics, so they carry over from one print to the next.
 */
#include "modules/instability/loh_qt/LOHPrint.h"

#include "model/sample/Sample.h"
#include "modules/instability/loh_qt/LOHChartFrame.h"
#include "modules/instability/loh_qt/LOHPrintOptionDialog.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "views/chart_qt/Chart.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleToolBarFrame.h"


ClLOHPrintCharts::ClLOHPrintCharts()
    : m_chart(std::make_unique<TLOHChartFrame>(nullptr)), m_stat(std::make_unique<TLOHStatFrame>(nullptr))
{
    m_chart->setAttribute(Qt::WA_DontShowOnScreen);
    m_stat->setAttribute(Qt::WA_DontShowOnScreen);
}

ClLOHPrintCharts::~ClLOHPrintCharts() = default;

QImage ClLOHPrintCharts::TraceStrip(ClLOHCompareUnit &unit, int dye, float xMin, float xMax, QSize size)
{
    TLOHChartFrame &chart = *m_chart;
    // The same chart frame serves every strip, so each call sets the sample, unit, dye, size and
    // range anew.
    chart.SetData(unit.GetSample());
    chart.SetCompareUnit(&unit);
    chart.UpdateView();
    // Only the wanted dye is flagged: dye 2 gives flags[2] = 1 and zeros elsewhere. A dye out of
    // range leaves all flags at zero.
    char flags[CompareDyeCount] = {};
    if (dye >= 0 && dye < CompareDyeCount)
        flags[dye] = 1;
    chart.ShowChannels(flags, CompareDyeCount);
    // The frame grows by the title's height so that the chart keeps the requested size. For a 600
    // x 200 strip and a visible title 20 pixels high, the frame becomes 600 x 220.
    const int title = chart.TitlePanel()->isVisible() ? chart.TitlePanel()->sizeHint().height() : 0;
    chart.resize(size.width(), size.height() + title);
    chart.Chart().resize(size);
    chart.SetAxisRange(xMin, xMax, 0, 1);
    chart.AutoScaleY();
    chart.UpdateLabelMargin();
    return chart.Chart().RenderImage(size);
}

QImage ClLOHPrintCharts::RatioStrip(ClLOHCompareUnit &unit, int dye, const std::vector<ClLocus *> &markers,
                                    QSize size)
{
    std::vector<bool> dyes(MaxViewChannels, false);
    if (dye >= 0 && dye < MaxViewChannels)
        dyes[size_t(dye)] = true;
    m_stat->ShowUnit(&unit, dyes, markers);
    m_stat->SetTitle(QString(), false);
    m_stat->resize(size);
    m_stat->Chart().resize(size);
    return m_stat->Chart().RenderImage(size);
}

St_LOHPrintSteps &LOHPrintSteps()
{
    // The Preview step starts empty, which makes PrintLOHReport use the shared preview window.
    static St_LOHPrintSteps steps{
        [](St_LOHPrintOption &option, QWidget *parent) { return ShowLOHPrintOptions(option, parent); },
        [](const ClPrintReport &report, QWidget *parent) { return PrintPagesOnPrinter(report, parent); }, {}};
    return steps;
}

St_LOHPrintOption &LOHPrintOption()
{
    static St_LOHPrintOption option;
    return option;
}

bool PrintLOHReport(ClProject &project, ClLOHCompareGroup &group, ClLOHCompareUnit *current,
                    ClChartController *controller, QWidget *parent)
{
    St_LOHPrintOption &option = LOHPrintOption();
    // Locals are destroyed in reverse order, so the charts outlive the form that is built on them.
    ClLOHPrintCharts charts;
    ClLOHPrintForm form(charts);
    form.SetData(&project, &group, current);
    FillLOHPrintLists(group, current, option);
    if (controller)
        controller->GetXRange(option.XMin, option.XMax);
    // Landscape is set before the page setup is read, so the report is laid out for the turned
    // page.
    const auto prepare = [&](TFrmPrintPreview &preview) {
        preview.SetPortrait(false);
        form.PrepareReport(option, preview.State.PageSetup());
    };
    // The callbacks capture this function's locals by reference and must not be kept after it
    // returns.
    St_AnalysisPrintSteps steps;
    steps.ShowOptions = [&] { return LOHPrintSteps().Options(option, parent); };
    steps.Output = [&] { return int(option.Output); };
    steps.Prepare = prepare;
    steps.Preview = [&](TFrmPrintPreview &preview) {
        if (LOHPrintSteps().Preview) {
            LOHPrintSteps().Preview(form);
            return;
        }
        ShowAnalysisPreview(
            preview, form.Report(),
            [&] {
                // Cancelling the settings from inside the preview leaves the prepared report as it
                // is; OK prepares and generates it again.
                if (!LOHPrintSteps().Options(option, &preview))
                    return;
                prepare(preview);
                preview.Generate();
            },
            [&] { prepare(preview); });
    };
    // "&Ok      " prints the pages on the chosen printer.
    steps.Printed = [&] { return &form.Report(); };
    // This step is copied now, while Options and Preview are looked up at the moment they are
    // needed.
    steps.PrintPages = LOHPrintSteps().PrintPages;
    steps.Reset = [&] { form.ReleaseData(); };
    RunAnalysisPrint(steps);
    return true;
}
