#pragma once
// The allele recall commands of the allele toolbar in their five scopes (all,
// opened or current samples, the report's marker, some dyes): the rights
// check, the samples of the scope, the options dialog, the calling and the
// refreshes, with the report's drawing suspended around the calling and
// resumed however the calling ends.

#include "editors/alleleoptions/AlleleCallOptions.h"

#include <functional>
#include <vector>

class ClChartController;
class ClLocus;
class ClProject;
class ClSample;
class TAlleleChartFrame;

struct St_RecallContext {
    ClProject *Project = nullptr;            // the open project; null: none
    ClChartController *Controller = nullptr; // the view's charts; may be null
    bool HasAlleleReport = false;            // the current report frame is an allele report
    ClLocus *ReportMarker = nullptr;         // that report's marker filter
    // The options dialog (ShowAlleleCallOptions); true on OK.
    std::function<bool(ClProject &, int mode, St_RecallAlleleOption &)> ShowOptions;
    // The refresh of the scope after calling (all: the viewer's selection,
    // opened, marker and dyes: the controller, current: the chart).
    std::function<void(int mode, TAlleleChartFrame *current)> Refresh;
    // The toolbar's marker combo.
    std::function<void(ClLocus *)> SelectMarker;
    // The report refreshed, then filtered to the marker when not null.
    std::function<void(ClLocus *)> RefreshReport;
};

enum class En_RecallOutcome { Refused, NoScope, Cancelled, Called };

// The samples a recall in the mode covers: every sample of the project for
// all, marker and dyes; the samples of the open allele charts for opened; the
// active allele chart's for current (its chart in current). False when the
// scope holds no sample.
bool CollectRecallSamples(int mode, ClProject &project, const ClChartController *controller,
                          std::vector<ClSample *> &samples, TAlleleChartFrame *&current);
// The recall request the dialog starts from: mode by command, dye flags from
// the view's channels, the report's marker except for the dyes command.
St_RecallAlleleOption MakeRecallRequest(int mode, const ClChartController *controller, int dyeCount,
                                        ClLocus *reportMarker);
// One recall command; the caller sets its recall mode unless Refused.
En_RecallOutcome RunAlleleRecall(int mode, St_RecallContext &context);
