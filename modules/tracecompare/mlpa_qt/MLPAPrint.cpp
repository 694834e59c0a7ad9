#include "modules/tracecompare/mlpa_qt/MLPAPrint.h"

#include "app/project/Project.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/MLPAPrintForm.h"
#include "platform/messages/Messages.h"
#include "reports/print/PrintOptions.h"
#include "reports/print_qt/MLPAPrintOptionDialog.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/core/ChartController.h"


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

void TakeChartState(St_MLPAPrintOption &option, const ClChartController &controller)
{
    controller.GetXRange(option.XMin, option.XMax);
    float yMin = option.YMin, yMax = option.YMax;
    if (controller.GetYRange(1, yMin, yMax)) {
        option.YMin = yMin;
        option.YMax = yMax;
    }
    const auto *table = dynamic_cast<const ClTableChartController *>(&controller);
    option.YScaleMode = controller.GetAutoY() ? 1 : table && table->GetAutoYByAllele() ? 2 : 0;
}

} // namespace

bool PrintMLPAReport(ClProject &project, ClTraceCompareUnit *current, ClChartController *controller, QWidget *window)
{
    ClPrintForegroundGuard guard;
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
    if (controller)
        TakeChartState(option, *controller);
    St_MLPAPrintDialogs &dialogs = MLPAPrintDialogs();
    TMLPAPrintForm form(project, current);
    bool prepared = false;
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
                            if (dialogs.Options(option, false, window))
                                prepare();
                        },
                        prepare);
    };
    steps.Reset = [] {};
    RunAnalysisPrint(steps);
    return true;
}
