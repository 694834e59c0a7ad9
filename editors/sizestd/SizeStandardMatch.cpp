/*
 * Matches a size standard against a trace that is processed on a scratch sample, so the real
 * sample is only read. ProcessedMatchTrace produces such a trace for one sample and MatchTrace
 * scores it. ClTypicalMatchFinder does both for a list of samples, keeps the traces between calls,
 * and hands the scores to PickTypicalScore to choose one position.
 */
#include "editors/sizestd/SizeStandardMatch.h"

#include "analysis/core/SizeMatching.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "app/project/SampleSteps.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandard.h"
#include "settings/DataProcOption.h"

#include <map>

St_DataProcOption SizeMatchOptions(bool autoStart)
{
    St_DataProcOption options = StandardMatchOptions();
    options.IsAutoStartEnd = autoStart ? 1 : 0;
    if (!autoStart)
        options.ValidDataStart = 0;
    return options;
}

namespace {

// Processes a scratch sample holding a copy of the raw layer.
St_MatchTrace ProcessCopy(const ClSample &sample, const ClMatrixData &raw, const ClSizeStandard *standard, int dye,
                          bool autoStart)
{
    St_MatchTrace result;
    ClSample scratch;
    scratch.RawData.CopyMatrixDataFrom(raw);
    scratch.SetFileType(sample.GetFileType());
    scratch.Status.StandardDye = sample.Status.StandardDye;
    // Read only, for the data-start estimate of the scratch sample.
    scratch.SizeStandard = const_cast<ClSizeStandard *>(standard);
    GetSampleSteps()->ProcessRawData(scratch, SizeMatchOptions(autoStart), StageSized);
    // The standard is only borrowed, so scratch lets go of it before it is destroyed.
    scratch.SizeStandard = nullptr;
    const ClMatrix<float> &traces = scratch.SizeData.Traces.GetMatrix();
    // A dye outside the channels leaves the trace empty, which MatchTrace then reports as
    // unmatched.
    if (dye < 0 || dye >= traces.GetRowCount())
        return result;
    const int cols = traces.GetColCount();
    result.Trace.resize(static_cast<size_t>(cols));
    const float *row = traces.GetRow(dye);
    for (int s = 0; s < cols; ++s)
        result.Trace[static_cast<size_t>(s)] = static_cast<int>(row[s]);
    result.First = scratch.SizeData.DataStart;
    result.Last = scratch.SizeData.DataEnd;
    return result;
}

} // namespace

St_MatchTrace ProcessedMatchTrace(const ClSample &sample, const ClSizeStandard *standard, int dye, bool autoStart)
{
    return ProcessCopy(sample, sample.RawData, standard, dye, autoStart);
}

St_StandardMatch MatchTrace(const ClSizeStandard &standard, const St_MatchTrace &trace)
{
    St_StandardMatch match;
    if (trace.Trace.empty())
        return match;
    match.Matched = MatchSizeStandard(standard, trace.Trace, trace.First, trace.Last, match.StandardPeaks,
                                      match.Points, match.Score);
    // A failed match enters the scores of FindTypical as 0, whatever MatchSizeStandard left in
    // Score.
    if (!match.Matched)
        match.Score = 0;
    return match;
}

// Raw is a private copy because FindDataStart writes its result into the layer it runs on. It is
// taken once per sample, so later changes to the sample's raw data do not reach the finder.
struct ClTypicalMatchFinder::St_Cache {
    ClMatrixData Raw;
    std::map<int, St_MatchTrace> ByDataStart;
};

ClTypicalMatchFinder::ClTypicalMatchFinder(std::vector<ClSample *> samples, int dye)
    : m_samples(std::move(samples)), m_dye(dye)
{
    m_cache.resize(m_samples.size());
}

ClTypicalMatchFinder::~ClTypicalMatchFinder() = default;

// The returned reference stays valid while further starts are added, since a std::map does not
// move its entries.
const St_MatchTrace &ClTypicalMatchFinder::TraceOf(int i, const ClSizeStandard &standard)
{
    std::unique_ptr<St_Cache> &cache = m_cache[static_cast<size_t>(i)];
    const ClSample &sample = *m_samples[static_cast<size_t>(i)];
    if (!cache) {
        cache = std::make_unique<St_Cache>();
        cache->Raw.CopyMatrixDataFrom(sample.RawData);
    }
    // The automatic data start depends on the standard's size count; the
    // processing depends only on the data start.
    cache->Raw.FindDataStart(sample.Status.StandardDye, &standard);
    const int start = cache->Raw.DataStart;
    auto found = cache->ByDataStart.find(start);
    // The copy already carries the start just found, so it is processed with the automatic start
    // off.
    if (found == cache->ByDataStart.end())
        found = cache->ByDataStart.emplace(start, ProcessCopy(sample, cache->Raw, &standard, m_dye, false)).first;
    return found->second;
}

int ClTypicalMatchFinder::FindTypical(const ClSizeStandard &standard, ClProgressModel *progress)
{
    m_cancelled = false;
    // Reset for all samples first, so after a cancel MatchOf gives an unmatched result for those
    // not reached.
    m_matches.assign(m_samples.size(), St_StandardMatch());
    const int n = SampleCount();
    std::vector<int> scores;
    for (int i = 0; i < n; ++i) {
        if (progress && progress->IsCancelled()) {
            m_cancelled = true;
            return -1;
        }
        // The loop body runs only when n is at least 1, so neither division meets a zero.
        const int pos = (i + 1) * 100 / n;
        const int step = 100 / n;
        if (progress)
            progress->AddEvent(m_samples[static_cast<size_t>(i)]->GetDisplayName(true), pos);
        const St_MatchTrace &trace = TraceOf(i, standard);
        if (progress)
            progress->SetPosition(pos + step / 3);
        m_matches[static_cast<size_t>(i)] = MatchTrace(standard, trace);
        scores.push_back(m_matches[static_cast<size_t>(i)].Score);
        if (progress) {
            progress->SetPosition(pos + step * 3 / 4);
            progress->EndEvent(true);
            progress->SetPosition(pos + step);
        }
    }
    // Catches a cancel that came while the last sample was being matched.
    if (progress && progress->IsCancelled()) {
        m_cancelled = true;
        return -1;
    }
    return PickTypicalScore(scores);
}
