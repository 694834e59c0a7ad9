// The batch pipeline of the sample list: processing, size calling, allele
// calling, the calibration check and the trace-height normalisation.
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "app/project/SampleRun.h"
#include "app/project/SampleSteps.h"
#include "model/sample/OldCalibrationQuestion.h"
#include "model/sample/ProjectHooks.h"
#include "moduleseam/AnalysisTypes.h"
#include "moduleseam/Module.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "platform/workers/WorkerPool.h"
#include "settings/DataProcOption.h"
#include "settings/FragConfig.h"

#include <cfloat>
#include <cmath>
#include <exception>
#include <functional>
#include <future>
#include <string>
#include <utility>

namespace {

// Base is where the bar stands when the run begins and Processing is how many points the samples
// may use from there, so their sum is where the sample phase ends.
struct St_Spans {
    int Base = 0;
    int Processing = 90;
};

// Continues from the bar of a visible window, else starts the window.
St_Spans StartProcessingWindow(int analysisType, bool *started = nullptr)
{
    ClProgressModel &progress = *ProgressDlg;
    St_Spans spans;
    // The sample phase ends at 70 or 90 whatever the base. A visible bar at 20 in a run that is
    // not MLPA gives Base 20 and Processing 70, which again ends at 90.
    spans.Processing = IsAnalysisType(analysisType, En_AnalysisType::MLPA) ? 70 : 90;
    if (progress.IsVisible()) {
        spans.Base = progress.Position();
        spans.Processing -= spans.Base;
        if (started)
            *started = false;
    } else {
        progress.Start("Data processing...", true);
        progress.Show();
        if (started)
            *started = true;
    }
    return spans;
}

// Failed and skipped appear only when above zero, and the comma only when both do: 5, 1 and 2 end
// in "1 failed, 2 skipped", while 5, 0 and 2 end in "2 skipped".
std::string SummaryLine(int count, int failed, int skipped)
{
    std::string line = std::to_string(count) + " samples processed. ";
    if (failed > 0)
        line.append(" ").append(std::to_string(failed)).append(" failed");
    if (skipped > 0) {
        if (failed > 0)
            line += ",";
        line.append(" ").append(std::to_string(skipped)).append(" skipped");
    }
    return line;
}

// The keep choice of a sample's size call: asked when the sample has a
// calibration, the answer kept program-wide for the next question. A kept
// calibration with sizes the standard lacks gets its log line in note.
bool KeepCalibrationOf(const ClSample &sample, ClOldCalibrationAnswers &answers, std::string &note)
{
    // Cleared first, so that a sample without a calibration, or one whose calibration is not kept,
    // leaves no text from an earlier use of the string.
    note.clear();
    if (!sample.HasSizeCalibration())
        return false;
    // The answer goes back into FragConfig right after the question, so it is stored even if the
    // run is cancelled later.
    const bool keep = answers.Ask();
    FragConfig.KeepOldCalibration = answers.KeepOld();
    FragConfig.OldCalibrationAnswered = answers.AnsweredForAll();
    if (keep)
        note = SizesOffStandardText(SizesOffStandard(sample.MatchedPoints, *sample.SizeStandard), *sample.SizeStandard);
    return keep;
}

// Calls the alleles of a sized sample.
bool CallSampleAlleles(ClSampleSteps &steps, ClSample &sample, const St_DataProcOption &options, int analysisType,
                       bool &error)
{
    if (options.DoBaselineSubtract)
        steps.SubtractBaseline(sample.AlleleData);
    // An exception becomes the error flag and a false result, so one failed call does not end the
    // run for the other samples.
    try {
        return steps.CallAlleles(sample, options, analysisType, nullptr, nullptr);
    } catch (...) {
        error = true;
        return false;
    }
}

// One sample's pass through processing, size calling and allele calling.
struct St_SamplePass {
    // Read in Prepare, before Work can enable or disable the sample.
    bool DisabledByUser = false;
    bool Keep = false; // the answer for its calibration
    std::string Note;  // the log line of a kept calibration the standard does not fit
    // Also false when sizing threw; Error is then set as well.
    bool Sized = false;
    bool Called = false;
    bool Error = false;
};

// A ladder's match that runs beside the other samples' processing and sizing:
// their allele calls wait for it, and so does the ladder's own pass.
struct St_LadderGate {
    // Valid only when the match runs on its own thread. An invalid future means that no sample has
    // to wait.
    std::shared_future<void> Matched;
    int Index = -1;
    // Once, before the first sample's report: the ladder's log lines.
    std::function<void()> BeforeReports;
};

// Brings every marker's range up to date where it is read, so that the
// workers only read it.
template <class SampleAt>
void UpdateMarkerRanges(SampleAt sampleAt, int n)
{
    // A panel shared by several samples is updated once for each of them, and a sample without a
    // panel is skipped. This has to be finished before a worker starts an allele call.
    for (int k = 0; k < n; ++k)
        if (ClPanel *panel = sampleAt(k).Panel)
            for (ClLocus *locus : panel->Loci.GetVector())
                locus->UpdateRange();
}

// Processes, sizes and calls the samples of the list (n of them) in list order,
// each on its share of the bar from base over span, the samples' work on the
// run's workers. A whole-list run leaves samples that the user disabled as
// they are, enables those that size again and stops at Cancel.
template <class SampleAt>
void ProcessInListOrder(ClSampleSteps &steps, SampleAt sampleAt, int n, int base, int span,
                        const St_DataProcOption &options, int analysisType, ClOldCalibrationAnswers &answers,
                        bool wholeList, std::vector<bool> &sized, int &failed, int &skipped,
                        St_LadderGate *ladder = nullptr)
{
    ClProgressModel &progress = *ProgressDlg;
    // One entry per sample, allocated before the run starts, so the vector never grows while
    // workers hold references into it. Prepare and Work fill the entry, and End turns it into log
    // lines and counts.
    std::vector<St_SamplePass> passes(static_cast<std::size_t>(n));
    const bool gated = ladder && ladder->Matched.valid();
    // The exchange empties the function before calling it, so the ladder's lines are written once
    // although Begin asks for them at every sample.
    const auto beforeReports = [ladder] {
        if (ladder && ladder->BeforeReports)
            std::exchange(ladder->BeforeReports, nullptr)();
    };
    // Guards the division for an empty list. posOf needs no guard, because it is called only for a
    // sample that exists.
    const int step = n > 0 ? span / n : 0;
    // With n = 4, span = 90 and base = 0, sample 0 starts at 22 and step is 22. End then moves the
    // bar to 29, 38 and 44, and sample 1 starts at 45.
    auto posOf = [&](int k) { return (k + 1) * span / n + base; };
    St_SampleRunSteps run;
    // A run over part of the list ignores Cancel here and in End, and goes through to its last
    // sample.
    run.Start = [&](int) { return !wholeList || !progress.IsCancelled(); };
    run.Begin = [&](int k) {
        beforeReports();
        progress.AddEvent(sampleAt(k).GetDisplayName(true), posOf(k));
    };
    run.Prepare = [&](int k) {
        St_SamplePass &pass = passes[std::size_t(k)];
        pass.DisabledByUser = wholeList && sampleAt(k).IsDisabledByUser();
        pass.Keep = KeepCalibrationOf(sampleAt(k), answers, pass.Note);
    };
    // Work writes nothing to the progress log; it leaves its outcome in the pass entry for End to
    // report.
    run.Work = [&](int k) {
        ClSample &sample = sampleAt(k);
        St_SamplePass &pass = passes[std::size_t(k)];
        // The match processes and finally resets this same sample object, so the ladder's own pass
        // must not touch it earlier. The wait does not rethrow what the match threw; that is left
        // to the ladder report.
        if (gated && k == ladder->Index)
            ladder->Matched.wait();
        steps.ProcessRawData(sample, options, StageSized);
        try {
            pass.Sized = steps.CallSizes(sample, options, pass.Keep);
        } catch (...) {
            pass.Error = true;
        }
        // A sample disabled by the user is still processed, sized and called. Only the reset, the
        // disabling and the enabling are held back, so the user's choice survives the run.
        if (!pass.DisabledByUser) {
            if (!pass.Sized) {
                sample.ResetAnalysis();
                sample.Disable("Size Call Failed", 1);
            } else if (wholeList && sample.Status.Disabled) {
                sample.Enable();
            }
        }
        // Allele calls read the marker ranges, which the match may change and the matching thread
        // then updates. Processing and sizing above have no need to wait, and that is the time
        // gained by running the match alongside.
        if (gated)
            ladder->Matched.wait();
        // A sample without sizes is never called, and it shows as failed in the log.
        pass.Called = pass.Sized && CallSampleAlleles(steps, sample, options, analysisType, pass.Error);
    };
    run.End = [&](int k) {
        const St_SamplePass &pass = passes[std::size_t(k)];
        const int pos = posOf(k);
        progress.SetPosition(pos + step / 3);
        progress.SetPosition(pos + step * 3 / 4);
        // Elements of a vector<bool> share bytes, so workers writing neighbouring entries would
        // race. Work therefore keeps the result in its pass, and it is copied here.
        sized[std::size_t(k)] = pass.Sized;
        // User-disabled samples are left out, so no sample counts as both failed and skipped. A
        // sample that was sized but whose allele call failed gets a failed line without raising
        // this count.
        if (!pass.DisabledByUser && !pass.Sized)
            ++failed;
        if (pass.DisabledByUser) {
            progress.EndEvent(false, "User Disabled.");
            ++skipped;
        } else if (pass.Called) {
            progress.EndEvent(true);
        } else {
            progress.EndEvent(false, pass.Error ? "Error occured" : "");
        }
        // The note follows the sample's end, because EndEvent writes to the last line of the log.
        // The -1 leaves the bar where it is.
        if (!pass.Note.empty())
            progress.AddEvent(pass.Note, -1);
        progress.SetPosition(pos + step);
        return !wholeList || !progress.IsCancelled();
    };
    // A gated run's ladder match brings the ranges up to date itself.
    if (!gated)
        UpdateMarkerRanges(sampleAt, n);
    RunSamplesInOrder(n, run, WorkerCount());
    // Covers a run in which no sample began, because the list was empty or Cancel came first: the
    // ladder's lines are still written and its exception still surfaces.
    beforeReports();
}

// Calls the alleles again of the sized samples whose calibration check flagged
// them (c of them), over the next tenth of the bar.
template <class SampleAt>
void RecallFlaggedSamples(ClSampleSteps &steps, SampleAt sampleAt, int count, const std::vector<bool> &flags,
                          const std::vector<bool> &sized, int c, int base, int span,
                          const St_DataProcOption &options, int analysisType)
{
    ClProgressModel &progress = *ProgressDlg;
    // The early return also protects the divisions by c below.
    if (c <= 0)
        return;
    int i = 0;
    for (int l = 0; l < count; ++l) {
        if (!flags[l])
            continue;
        ClSample &sample = sampleAt(l);
        // The counter i runs over flagged samples only, so c of them share ten points. With c = 4,
        // base 0 and span 90, the first is placed at 92 and ends at 94.
        const int pos = (i + 1) * 10 / c + base + span;
        progress.AddEvent(sample.GetDisplayName(true), pos);
        // A sample that was never sized has nothing to call alleles from, even when the check
        // flagged it.
        if (sized[l]) {
            try {
                if (steps.CallAlleles(sample, options, analysisType, nullptr, nullptr))
                    progress.EndEvent(true);
            } catch (...) {
                progress.EndEvent(false, "Error occured");
            }
        }
        progress.SetPosition(pos + 10 / c);
        ++i;
    }
}

} // namespace

int ClSampleArray::ProcessSamples(const St_DataProcOption &options, int ladderIndex, int analysisType)
{
    ClSampleSteps *steps = GetSampleSteps();
    ClProgressModel &progress = *ProgressDlg;
    // ProcessNewSamples returns at once while this is 0. The value 3 is set at the end of a run,
    // after the return taken on Cancel.
    ProcessState = 0;
    FragConfig.OldCalibrationAnswered = false;
    // The last keep choice carries over as a starting value, but the answered flag is cleared, so
    // an answer given for all samples in an earlier run does not count as given for this one.
    ClOldCalibrationAnswers answers(FragConfig.KeepOldCalibration, false);
    std::string note;
    ResetForRun(true);
    St_Spans spans = StartProcessingWindow(analysisType);
    const int base = spans.Base;
    int span = spans.Processing;

    const int n = GetCount();
    const auto sampleAt = [this](int k) -> ClSample & { return *GetItem(k); };
    // The ladder's match: processed, sized and matched to the panel, then reset
    // for its own pass with the others. With more than one worker it runs beside
    // the others' processing and sizing.
    struct St_LadderMatch {
        bool Ok = false;
        std::vector<std::string> Unmatched;
        std::vector<St_ShownMessage> Messages;
        bool Marked = false;
    } match;
    // Declared after match, so it is destroyed first. Letting go of the last handle on a
    // std::async task blocks until the task ends, and the task writes to match; the reverse order
    // would let it write to a dead object if this method left early.
    St_LadderGate gate;
    // An index outside the list, such as -1, means a run without a ladder: the samples are called
    // against the marker ranges as they stand.
    const bool hasLadder = ladderIndex >= 0 && ladderIndex < n;
    if (hasLadder) {
        ClSample &ladder = *GetItem(ladderIndex);
        progress.AddEvent("Processing Ladder: " + ladder.GetDisplayName(true), base);
        // Asked here and not inside matchLadder, so that the question is put on the calling thread
        // even when the match moves to another one.
        const bool keep = KeepCalibrationOf(ladder, answers, note);
        // keep is captured by value because it ends with this block, while the task may still be
        // running. The other captures refer to objects that outlive the task.
        const auto matchLadder = [&, keep] {
            steps->ProcessRawData(ladder, options, StageSized);
            try {
                match.Ok = steps->CallSizes(ladder, options, keep) && steps->MatchLadder(ladder);
            } catch (...) {
                match.Ok = false;
            }
            // Copied out before the reset below, since the report is written later, after the
            // sample's analysis has been cleared.
            match.Unmatched = ladder.AlleleData.UnmatchedLoci;
            ladder.ResetAnalysis();
        };
        if (WorkerCount() > 1) {
            gate.Index = ladderIndex;
            gate.Matched = std::async(std::launch::async, [&, matchLadder] {
                // Messages and the project's modified mark are collected on this thread and passed
                // on through match, and reportLadder replays them on the reporting side. Both
                // collectors must exist before the match starts.
                ClDeferredMessages messages;
                ClDeferredProjectMarks marks;
                std::exception_ptr thrown;
                try {
                    matchLadder();
                } catch (...) {
                    thrown = std::current_exception();
                }
                match.Messages = messages.Take();
                match.Marked = marks.Marked();
                // Runs even after a failed match, because the waiting samples go on to their
                // allele calls either way. It must come before the task ends, as that is what
                // releases them.
                UpdateMarkerRanges(sampleAt, n);
                if (thrown)
                    std::rethrow_exception(thrown);
            }).share();
        } else {
            matchLadder();
        }
    }
    const auto reportLadder = [&] {
        if (hasLadder) {
            if (gate.Matched.valid()) {
                // The order matters: the fields of match may be read only once the task is done,
                // and messages and mark are passed on before get, which may throw and skip the
                // rest.
                gate.Matched.wait();
                ShowMessages(match.Messages);
                if (match.Marked)
                    MarkProjectModified();
                gate.Matched.get(); // what the match threw reaches the caller
            }
            if (!note.empty())
                progress.AddEvent(note, -1);
            for (const std::string &locus : match.Unmatched) {
                progress.AddEvent("Locus " + locus + " not matched to the ladder", base);
                progress.EndEvent(false);
            }
            // Follows the unmatched loci, so the log gives the details first and then the verdict.
            // An exception in sizing or matching ends here too, as Ok is then false.
            if (!match.Ok) {
                progress.AddEvent("", base);
                progress.EndEvent(false, "Failed to match ladder!");
            }
        }
        progress.AddEvent("Processing Samples...", base);
    };
    // With a match still running, the report waits until the first sample begins, so that other
    // samples can already be worked on. Without one, the match is complete and is reported at
    // once.
    if (gate.Matched.valid())
        gate.BeforeReports = reportLadder;
    else
        reportLadder();

    int failed = 0;
    int skipped = 0;
    std::vector<bool> sized(static_cast<std::size_t>(n), false);
    ProcessInListOrder(*steps, sampleAt, n, base, span, options, analysisType, answers, true, sized, failed, skipped,
                       &gate);

    if (!progress.IsCancelled()) {
        progress.AddEvent("Checking Calibration...", base + span);
        std::vector<bool> flags;
        // The null list has the check cover the whole sample list, so flags and sized share the
        // same indices.
        const int c = CheckCalibration(options, flags, options.SizeAlignMethod, nullptr);
        RecallFlaggedSamples(*steps, [this](int l) -> ClSample & { return *GetItem(l); }, n, flags, sized, c, base,
                             span, options, analysisType);
        span += 10;
        progress.SetPosition(span);
    }

    if (options.DoDataNormalize)
    {
        const std::vector<int> chosen = ChooseAflpDyes();
        NormalizeTraceHeights(std::vector<bool>(chosen.begin(), chosen.end()));
    }

    if (!progress.IsCancelled()) {
        St_PipelineContext context{this, &options, analysisType, &GetVector(), span};
        RunPipelineHooks(En_PipelinePoint::AfterProcessing, context);
    }

    // Close only hides the window and leaves the cancel state alone, so it can still be asked for
    // below.
    progress.Close();
    if (progress.IsCancelled()) {
        progress.EndEvent(false, "\nUser canceled");
        ResetForRun(false);
        return 0;
    }
    // AddEvent also stamps the time of the last step, which is where AddElapsedTime stops
    // counting.
    progress.AddEvent(SummaryLine(n, failed, skipped), 100);
    progress.AddElapsedTime();
    progress.ShowEventLog();
    ProcessState = 3;
    return 1;
}

std::vector<int> ClSampleArray::ChooseAflpDyes() const
{
    std::vector<int> chosen(static_cast<std::size_t>(std::max(DyeCount, 0)), 0);
    const bool standardValid = StandardDye >= 0 && StandardDye < DyeCount;
    // The default choice is the first dye that is not the size standard: standard dye 0 gives 1,
    // standard dye 3 gives 0. Without a valid standard dye nothing is chosen by default, though a
    // stored setting can still choose a dye.
    const int firstOther = StandardDye == 0 ? 1 : 0;
    for (int d = 0; d < DyeCount; ++d) {
        if (standardValid && d == StandardDye)
            continue;
        const bool byDefault = standardValid && d == firstOther;
        chosen[d] = FragConfig.ReadBool("AFLPDyeSelect", DyeName(d), byDefault) ? 1 : 0;
    }
    return chosen;
}

int ClSampleArray::ProcessNewSamples(const St_DataProcOption &options, int analysisType,
                                     const std::vector<ClSample *> &newSamples)
{
    // New samples are added only to a list that has been through a run; otherwise there is nothing
    // to do, and that is not an error.
    if (ProcessState == 0)
        return 1;
    ClSampleSteps *steps = GetSampleSteps();
    ClProgressModel &progress = *ProgressDlg;
    FragConfig.OldCalibrationAnswered = true;
    // Starts with the answered flag set, unlike a full run, so the stored keep choice is passed on
    // as already settled.
    ClOldCalibrationAnswers answers(FragConfig.KeepOldCalibration, true);
    bool started = false;
    St_Spans spans = StartProcessingWindow(analysisType, &started);
    // Cancel is switched off only in a window opened here. A window that was already visible keeps
    // the setting of whoever started it.
    if (started)
        progress.EnableCancel(false);
    const int base = spans.Base;
    int span = spans.Processing;
    progress.AddEvent("Processing new samples...", base);
    const int m = static_cast<int>(newSamples.size());
    int failed = 0;
    int skipped = 0;
    std::vector<bool> sized(newSamples.size(), false);
    ProcessInListOrder(*steps, [&newSamples](int k) -> ClSample & { return *newSamples[std::size_t(k)]; }, m, base,
                       span, options, analysisType, answers, false, sized, failed, skipped);

    progress.AddEvent("Checking Calibration...", base + span);
    std::vector<bool> flags;
    const int c = CheckCalibration(options, flags, options.SizeAlignMethod, &newSamples);
    RecallFlaggedSamples(*steps, [&newSamples](int l) -> ClSample & { return *newSamples[l]; }, m, flags, sized, c,
                         base, span, options, analysisType);
    span += 10;
    progress.SetPosition(span);

    St_PipelineContext context{this, &options, analysisType, &newSamples, span};
    RunPipelineHooks(En_PipelinePoint::AfterNewSamples, context);

    progress.Close();
    // Skipped is given as 0 because only a whole-list run looks at the user's disabling.
    progress.AddEvent(SummaryLine(m, failed, 0), 100);
    progress.AddElapsedTime();
    progress.ShowEventLog();
    ProcessState = 3;
    return 1;
}

// Finds the usual relative height of each size standard peak and lets RefineSizeMatch recheck the
// listed samples against it. The reference comes from the whole sample list even when only some
// samples are checked, so a few new samples are measured against all the others. Returns how many
// were flagged.
int ClSampleArray::CheckCalibration(const St_DataProcOption &options, std::vector<bool> &flags, int alignMethod,
                                    const std::vector<ClSample *> *list)
{
    const std::vector<ClSample *> &listed = list ? *list : GetVector();
    // Sized before the early returns, so a caller can index flags for every listed sample even
    // when nothing was checked.
    flags.assign(listed.size(), false);
    ClSampleSteps *steps = GetSampleSteps();
    if (listed.empty() || GetCount() == 0)
        return 0;
    // The first sample's standard serves for the whole list.
    const ClSizeStandard *standard = GetItem(0)->SizeStandard;
    if (!standard)
        return 0;
    std::vector<float> sizes;
    // A size counts as used when its flag is nonzero or when the flag list is too short to cover
    // it.
    for (std::size_t i = 0; i < standard->Sizes.size(); ++i)
        if (i >= standard->SIZESTDFLAG.size() || standard->SIZESTDFLAG[i] != 0)
            sizes.push_back(standard->Sizes[i]);
    if (sizes.empty())
        return 0;

    std::vector<std::vector<float>> values(sizes.size());
    for (const ClSample *sample : GetVector()) {
        if (sample->MatchedPoints.empty())
            continue;
        const ClMatrix<float> &raw = sample->RawData.Traces.GetMatrix();
        const int dye = sample->Status.StandardDye;
        if (dye >= raw.GetRowCount())
            continue;
        auto rawAt = [&](int scan) {
            // Positions outside the trace read as 0, and fractions are cut off: 812.7 becomes 812.
            return scan >= 0 && scan < raw.GetColCount() ? static_cast<float>(static_cast<int>(raw.GetRow(dye)[scan])) : 0.0f;
        };
        std::vector<float> heights;
        for (const St_Point &p : sample->MatchedPoints)
            heights.push_back(rawAt(p.x));
        SortFloats(heights.data(), static_cast<int>(heights.size()), false);
        // The middle entry after sorting, index 2 for both 4 and 5 heights. Dividing by it cancels
        // the overall strength of a sample, so strong and weak runs can be compared; a median of 0
        // cannot be divided by, and the sample is left out.
        const float median = heights[static_cast<std::size_t>(heights.size() * 0.5)];
        if (median == 0.0f)
            continue;
        std::size_t cursor = 0;
        for (std::size_t f = 0; f < sizes.size(); ++f) {
            // Matched points hold sizes in tenths as integers, so 75.5 becomes key 755. Adding 0.5
            // rounds to the nearest tenth, and float error cannot miss a match.
            const int key = static_cast<int>(sizes[f] * 10.0f + 0.5f);
            for (std::size_t p = cursor; p < sample->MatchedPoints.size(); ++p)
                if (sample->MatchedPoints[p].y == key) {
                    values[f].push_back(rawAt(sample->MatchedPoints[p].x) / median);
                    // The search moves only forward, so sizes and matched points must run in the
                    // same order. A size that is not found leaves the cursor alone, and the next
                    // size starts from the same point.
                    cursor = p + 1;
                    break;
                }
        }
    }
    std::vector<float> reference(sizes.size(), 0.0f);
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        std::vector<float> &v = values[f];
        if (v.empty())
            continue;
        SortFloats(v.data(), static_cast<int>(v.size()), false);
        // The median ratio keeps one odd sample from shifting the reference: 0.8, 1.0 and 3.0 give
        // 1.0. A size that no sample matched stays at 0.
        reference[f] = v[v.size() / 2];
    }
    int changed = 0;
    for (std::size_t i = 0; i < listed.size(); ++i) {
        flags[i] = steps->RefineSizeMatch(*listed[i], options, sizes, reference, alignMethod);
        changed += flags[i] ? 1 : 0;
    }
    return changed;
}

int ClSampleArray::CallAlleles(const St_DataProcOption &options, int analysisType, ClLocus *marker,
                               const uint8_t *dyeSelection, const std::vector<ClSample *> *list)
{
    // A copy of the pointers, so the loop and the hooks see the same samples even if the list
    // changes while AddEvent handles window messages.
    const std::vector<ClSample *> samples = list ? *list : GetVector();
    ClSampleSteps *steps = GetSampleSteps();
    ClProgressModel &progress = *ProgressDlg;
    progress.Start("Allele Calling...", true);
    progress.Show();
    const int n = static_cast<int>(samples.size());
    bool problem = false;
    for (int k = 0; k < n; ++k) {
        progress.AddEvent("Processing:  " + samples[k]->GetDisplayName(true), k * 100 / n);
        bool ok = false;
        bool error = false;
        try {
            ok = steps->CallAlleles(*samples[k], options, analysisType, marker, dyeSelection);
        } catch (...) {
            error = true;
        }
        if (ok)
            progress.EndEvent(true);
        else
            progress.EndEvent(false, error ? "Error Occured!" : "");
        // Any failed call or a cancel makes the log open at the end; a run without either closes
        // quietly.
        if (!ok || progress.IsCancelled())
            problem = true;
        if (progress.IsCancelled())
            break;
    }
    St_PipelineContext context{this, &options, analysisType, &samples, 0};
    RunPipelineHooks(En_PipelinePoint::AfterCalling, context);
    progress.Close();
    if (progress.IsCancelled()) {
        progress.EndEvent(false, "\nUser canceled");
    } else {
        progress.AddEvent(std::to_string(n) + " samples processed. ", 100);
        progress.AddElapsedTime();
    }
    if (problem)
        progress.ShowEventLog();
    ProcessState = 3;
    return 1;
}

// For each chosen dye, scales every sample to the level of the one with the smallest fit error.
// Samples without a positive level are left as they are.
void ClSampleArray::NormalizeTraceHeights(const std::vector<bool> &dyeFlags)
{
    ClSampleSteps *steps = GetSampleSteps();
    const int n = GetCount();
    if (n == 0)
        return;
    std::vector<float> levels(static_cast<std::size_t>(n), 0.0f);
    for (int d = 0; d < static_cast<int>(dyeFlags.size()) && d < DyeCount; ++d) {
        if (!dyeFlags[d])
            continue;
        int reference = -1;
        float bestError = FLT_MAX;
        for (int i = 0; i < n; ++i) {
            float error = 0.0f;
            float level = 0.0f;
            levels[i] = steps->NormalizeDyeIntensity(*GetItem(i), StageAllele, d, error, level) ? level : 0.0f;
            // The strict comparison keeps the earlier sample on a tie.
            if (levels[i] > 0.0f && error < bestError) {
                bestError = error;
                reference = i;
            }
        }
        // No sample with a level above 0 and a finite fit error: nothing to scale to.
        if (reference < 0)
            continue;
        for (int i = 0; i < n; ++i) {
            if (i == reference || levels[i] <= 0.0f)
                continue;
            // With a reference level of 300, a sample at 200 is multiplied by 1.5. Peak areas
            // measured before the scaling no longer fit the trace, so they are measured again.
            GetItem(i)->MultiplyChannel(StageAllele, d, levels[reference] / levels[i]);
            steps->RemeasureAlleleAreas(*GetItem(i), d);
        }
        steps->RemeasureAlleleAreas(*GetItem(reference), d);
    }
}
