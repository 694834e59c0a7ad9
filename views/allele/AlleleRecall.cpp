/*
 * Carries one recall from the rights check to the refreshes. RunAlleleRecall collects the samples
 * of the mode, builds a starting request, lets the dialog change it, and only then reads marker
 * and dyes from it for the calling. A failed check returns before the calling, so the callbacks
 * that refresh chart, combo and report run only after it has returned.
 */
#include "views/allele/AlleleRecall.h"

#include "app/project/Project.h"
#include "app/project/SampleSteps.h"
#include "reports/allele/ReportDrawing.h"
#include "security/core/AccessRights.h"
#include "views/allele/AlleleChartFrame.h"

#include <optional>

bool CollectRecallSamples(int mode, ClProject &project, const ClChartController *controller,
                          std::vector<ClSample *> &samples, TAlleleChartFrame *&current)
{
    samples.clear();
    current = nullptr;
    if (mode == rmOpenedSamples || mode == rmCurrentSample) {
        if (!controller)
            return false;
        if (mode == rmCurrentSample) {
            // The chart can be set in current while the result is still false, when the active
            // allele chart has no sample. A chart of another kind leaves it null.
            current = dynamic_cast<TAlleleChartFrame *>(controller->GetActiveChart());
            if (current && current->GetSample())
                samples.push_back(current->GetSample());
        } else {
            std::vector<TParentChartFrame *> charts;
            controller->GetCharts(charts);
            for (TParentChartFrame *chart : charts)
                if (auto *allele = dynamic_cast<TAlleleChartFrame *>(chart); allele && allele->GetSample())
                    samples.push_back(allele->GetSample());
        }
    } else {
        samples = project.Samples.GetVector();
    }
    return !samples.empty();
}

St_RecallAlleleOption MakeRecallRequest(int mode, const ClChartController *controller, int dyeCount,
                                        ClLocus *reportMarker)
{
    St_RecallAlleleOption request;
    if (mode == rmMarker)
        request.Mode = 1;
    else if (mode == rmDyes)
        request.Mode = 2;
    if (controller) {
        char flags[5] = {};
        controller->GetChannelVisibility(flags, 5);
        // A dye is on only when it lies within the dye count and its channel is visible: with
        // dyeCount 4 and flags 1,0,1,1,1 the result is 1,0,1,1,0. Without a controller the flags
        // keep the defaults of the struct.
        for (int dye = 0; dye < 5; ++dye)
            request.DyeFlags[dye] = dye < dyeCount && flags[dye] ? 1 : 0;
    }
    if (mode != rmDyes)
        request.Marker = reportMarker;
    return request;
}

En_RecallOutcome RunAlleleRecall(int mode, St_RecallContext &context)
{
    if (!CheckAccessRight(OpRecallAlleles, true))
        return En_RecallOutcome::Refused;
    if (!context.Project)
        return En_RecallOutcome::NoScope;
    ClProject &project = *context.Project;
    std::vector<ClSample *> samples;
    TAlleleChartFrame *current = nullptr;
    if (!CollectRecallSamples(mode, project, context.Controller, samples, current))
        return En_RecallOutcome::NoScope;
    St_RecallAlleleOption request =
        MakeRecallRequest(mode, context.Controller, project.Samples.DyeCount, context.ReportMarker);
    if (!context.ShowOptions || !context.ShowOptions(project, mode, request))
        return En_RecallOutcome::Cancelled;
    // The pause lasts until the function returns, so the refreshes below run under it too; an
    // exception ends it as well.
    std::optional<ClReportDrawingPause> pause;
    if (context.HasAlleleReport)
        pause.emplace();
    ClLocus *marker = request.GetMarker();
    const uint8_t *dyes = request.GetDyes();
    // front() relies on the check above that the samples are not empty.
    if (mode == rmCurrentSample)
        GetSampleSteps()->CallAlleles(*samples.front(), project.Options, project.AnalysisType, marker, dyes);
    else if (mode == rmOpenedSamples)
        project.Samples.CallAlleles(project.Options, project.AnalysisType, marker, dyes, &samples);
    else
        project.Samples.CallAlleles(project.Options, project.AnalysisType, marker, mode == rmMarker ? nullptr : dyes,
                                    nullptr);
    if (context.Refresh)
        context.Refresh(mode, current);
    if (context.SelectMarker)
        context.SelectMarker(marker);
    if (context.HasAlleleReport && context.RefreshReport)
        context.RefreshReport(mode != rmDyes ? marker : nullptr);
    return En_RecallOutcome::Called;
}
