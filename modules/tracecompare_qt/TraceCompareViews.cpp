/*
 * Registers the trace-comparison module and appends its stage view, given as two factories: one
 * builds the chart viewer over the project's samples and their compare set, the other the report.
 */
#include "modules/tracecompare_qt/TraceCompareViews.h"

#include "app/project/Project.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"
#include "modules/tracecompare_qt/TraceCompareViewFrame.h"
#include "views/stage_qt/StageViewFrame.h"

#include <memory>

void RegisterTraceCompareViewModule(St_Module &module)
{
    RegisterTraceCompareModule(module);
    static constexpr int32_t stage = StageNumber(En_Stage::TraceCompare);
    module.Views.StageViews.push_back(
        {stage,
         [](ClProject &project) -> std::unique_ptr<IStageView> {
             auto viewer = std::make_unique<TTraceCompareViewFrame>(nullptr, &GetTraceCompareSet(project.Samples),
                                                                    &project.Samples);
             // The pointer is taken before the move, which leaves viewer empty. The frame itself
             // stays at the same address, so the callback can hand it to the report later, as long
             // as the stage view keeps the frame.
             TTraceCompareViewFrame *compare = viewer.get();
             return std::make_unique<TStageViewFrame>(std::move(viewer), stage, [compare](IReportFrame *report) {
                 // The report opens its cells in the viewer.
                 if (auto *frame = dynamic_cast<TTraceCompareReportFrame *>(report))
                     frame->SetViewer(compare);
             });
         },
         [](ClProject &) -> std::unique_ptr<IReportFrame> { return std::make_unique<TTraceCompareReportFrame>(); }});
}
