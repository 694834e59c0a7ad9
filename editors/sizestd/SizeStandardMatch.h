#pragma once
// Matching a size standard to samples without touching them: each sample's raw
// layer is processed on a scratch copy (baseline subtraction only), and the
// copy's standard-dye trace is matched. The samples keep their layers, data
// ranges, match lists and scores, and never point at the matched standard.

#include "analysis/core/SizePoint.h"

#include <cstdint>
#include <memory>
#include <vector>

class ClProgressModel;
class ClSample;
class ClSizeStandard;
struct St_DataProcOption;

// The result of matching one standard to one sample.
struct St_StandardMatch {
    std::vector<St_Point> Points; // scan, size in tenths
    std::vector<int> StandardPeaks;
    int16_t Score = 0; // 0 when the match failed
    bool Matched = false;
};

// The processing of the matching: spike removal, saturation correction,
// smoothing and matrix refinement off, baseline subtraction on; with
// autoStart off the raw layer's own data start is kept.
St_DataProcOption SizeMatchOptions(bool autoStart);

// The sample's trace of the dye after that processing, truncated to integers,
// with the processed layer's data range. Empty when the dye is not a channel.
struct St_MatchTrace {
    std::vector<int> Trace;
    int First = 0;
    int Last = 0;
};
St_MatchTrace ProcessedMatchTrace(const ClSample &sample, const ClSizeStandard *standard, int dye, bool autoStart);

// Matches the standard to a processed trace.
St_StandardMatch MatchTrace(const ClSizeStandard &standard, const St_MatchTrace &trace);

// Matches standards to a list of samples and picks a typical sample as the
// sample list's own matching does (PickTypicalScore). The processed traces are
// kept between standards that give a sample the same data start, so matching
// several standards processes each sample about once.
class ClTypicalMatchFinder {
public:
    ClTypicalMatchFinder(std::vector<ClSample *> samples, int dye);
    ~ClTypicalMatchFinder();
    ClTypicalMatchFinder(const ClTypicalMatchFinder &) = delete;
    ClTypicalMatchFinder &operator=(const ClTypicalMatchFinder &) = delete;

    // The position of the typical sample, or -1 (none qualifies, no samples,
    // or cancelled on the progress window). With a progress window, one log
    // line per sample as the sample list writes it; the window is left to
    // the caller to start and close.
    int FindTypical(const ClSizeStandard &standard, ClProgressModel *progress = nullptr);
    // The match of sample i from the last FindTypical.
    const St_StandardMatch &MatchOf(int i) const { return m_matches[static_cast<size_t>(i)]; }
    bool WasCancelled() const { return m_cancelled; }
    int SampleCount() const { return static_cast<int>(m_samples.size()); }
    ClSample *SampleAt(int i) const { return m_samples[static_cast<size_t>(i)]; }

private:
    struct St_Cache;
    const St_MatchTrace &TraceOf(int i, const ClSizeStandard &standard);

    std::vector<ClSample *> m_samples;
    int m_dye;
    std::vector<St_StandardMatch> m_matches;
    std::vector<std::unique_ptr<St_Cache>> m_cache;
    bool m_cancelled = false;
};
