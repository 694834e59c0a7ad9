// The TILLING model: units, the synthetic reference and the analysis run.

#include "modules/tilling/core/Tilling.h"

#include "analysis/core/Distributions.h"
#include "analysis/core/PeakFinding.h"
#include "analysis/text/CommentTags.h"
#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

namespace {

// Copies one row as whole numbers for the peak functions, which take int values. The row is not
// checked here; DetectPeaks and MeasurePeak test it first.
std::vector<int> TruncatedRow(const DynMatrix &trace, int row)
{
    std::vector<int> v(static_cast<std::size_t>(trace.GetColCount()));
    const float *r = trace.GetRow(row);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = TruncToInt32(r[i]);
    return v;
}

} // namespace

std::string St_TillingPeak::GetSizeText(bool other) const { return FloatToText(other ? OtherSize : Size, 1); }

std::string St_TillingPeak::GetSNText() const { return FloatToText(SNRatio, 2); }

// The caller sets Channel beforehand, since OtherChannel is derived from it: channel 0 pairs with
// 1, and any other channel with 0. Column 2534 gives a size of 253.4 bp, and with a whole length
// of 1000 the other size is 746.6.
bool FillTillingPeak(St_TillingPeak &peak, std::span<const int> values, int column, int wholeLength)
{
    if (column < 0 || static_cast<std::size_t>(column) >= values.size())
        return false;
    peak.Column = column;
    peak.Size = static_cast<float>(column) * 0.1f;
    peak.Height = values[static_cast<std::size_t>(column)];
    std::vector<int> starts;
    std::vector<int> ends;
    const int positions[] = {column};
    FindPeakBounds(values, positions, starts, ends, 3, 30);
    peak.LeftColumn = starts[0];
    peak.RightColumn = ends[0];
    peak.Area = TruncToInt32(PeakArea(values, column, peak.LeftColumn, peak.RightColumn, 0.2f));
    peak.OtherChannel = peak.Channel == 0 ? 1 : 0;
    peak.OtherSize = static_cast<float>(wholeLength) - peak.Size;
    peak.MeasuredHeight = peak.Height;
    return true;
}

// Divides the height by the combined noise of two channels. In the peak's own channel a gap of
// about 40 columns on each side is skipped, so the peak does not count as its own noise; the other
// channel is read without a gap.
void ScoreTillingPeak(const ClTillingUnit &unit, St_TillingPeak &peak)
{
    const DynMatrix &d = unit.Difference;
    const int n = d.GetColCount();
    const int a = peak.Column;
    // For column 500 the bounds are gL 459, lo 358, gR 540 and hi 640, so the peak's own noise
    // comes from columns 358 to 459 and 540 to 639. Near the ends of the trace they are clamped to
    // it.
    const int gL = std::max(0, TruncToInt32(a - 40.5));
    const int lo = std::max(0, TruncToInt32(gL - 100.5));
    const int gR = std::min(n, TruncToInt32(a + 40.5));
    const int hi = std::min(n, TruncToInt32(gR + 100.5));
    float n1 = -std::numeric_limits<float>::max();
    float n2 = -std::numeric_limits<float>::max();
    if (peak.Channel >= 0 && peak.Channel < d.GetRowCount()) {
        const float *own = d.GetRow(peak.Channel);
        for (int i = lo; i < hi; ++i)
            if ((i <= gL || i >= gR) && own[i] > n1)
                n1 = own[i];
    }
    if (peak.OtherChannel >= 0 && peak.OtherChannel < d.GetRowCount()) {
        const float *other = d.GetRow(peak.OtherChannel);
        for (int i = lo; i < hi; ++i)
            n2 = std::max(n2, other[i]);
    }
    // The floor of 20 keeps a flat or negative surrounding from inflating the ratio, and also
    // replaces the start value when no column was read.
    n1 = std::max(20.0f, n1);
    n2 = std::max(20.0f, n2);
    // Height 100 with noises 30 and 40 gives 100 / 50 = 2. The score is then -10 x ln(erfc(2 /
    // sqrt 2)), about 30.9, and it grows with the ratio.
    peak.SNRatio = static_cast<float>(peak.Height / std::sqrt(double(n1) * n1 + double(n2) * n2));
    peak.Score = static_cast<float>(-10.0 * std::log(static_cast<double>(
                                                ComplementaryErrorFunction(peak.SNRatio / std::sqrt(2.0f)))));
}

bool CompareTillingPeaks(const St_TillingPeak &a, const St_TillingPeak &b)
{
    if (a.Channel != b.Channel)
        return a.Channel < b.Channel;
    return TruncToInt32((double(a.Size) - double(b.Size)) * 100) < 0;
}

// Reorders the pointers, not the peaks, so a peak pointer held by a caller stays valid. The sort
// is stable: peaks that compare equal keep their relative order.
void SortTillingPeaks(ClPointerArray<St_TillingPeak> &peaks)
{
    auto &v = peaks.GetVector();
    std::stable_sort(v.begin(), v.end(), [](const St_TillingPeak *a, const St_TillingPeak *b) {
        return CompareTillingPeaks(*a, *b);
    });
}

bool MakeTillingTrace(const ClMatrix<float> &channels, int standardDye, TTillingTrace &trace)
{
    const int rows = channels.GetRowCount();
    const int cols = channels.GetColCount();
    if ((rows != 4 && rows != 5) || standardDye < 0 || standardDye >= rows) {
        trace.Resize(0, 0);
        return false;
    }
    trace.Resize(TillingTraceRows, cols);
    int row = 0;
    // Keeps dye order while skipping the standard. With 5 dyes and standard 4, dyes 0, 1 and 2 are
    // copied and dye 3 is dropped; with 4 dyes and standard 1, rows 0 to 2 take dyes 0, 2 and 3.
    for (int dye = 0; dye < rows && row < TillingStandardRow; ++dye)
        if (dye != standardDye)
            std::copy(channels.GetRow(dye), channels.GetRow(dye) + cols, trace.GetRow(row++));
    std::copy(channels.GetRow(standardDye), channels.GetRow(standardDye) + cols, trace.GetRow(TillingStandardRow));
    return true;
}

// --- ClTillingUnit -----------------------------------------------------------------

ClTillingUnit::ClTillingUnit(ClSample *sample, St_TillingOption *options, ClTillingUnit *const *referenceSlot)
    : m_sample(sample), m_options(options), m_referenceSlot(referenceSlot)
{
    if (m_sample) {
        // The corrected copy is kept apart from Trace, which an analysis changes in place, so that
        // ResetTrace can start again from the same data without subtracting the baseline twice.
        m_baseline = m_sample->RawData;
        m_baseline.SubtractBaseline();
    }
    ResetTrace();
}

bool ClTillingUnit::ResetTrace()
{
    Peaks.Clear();
    Difference.Reset();
    QualityScore = 0;
    // The synthetic unit has no raw data to restore, so its Trace stays as last built and the call
    // succeeds.
    if (!m_sample)
        return true;
    return MakeTillingTrace(m_baseline.Traces.GetMatrix(), m_options->SizeStdDye, Trace.GetMatrix());
}

// Size 100 bp becomes column 1000. DetectPeaks takes its range from the options, not from these
// two fields.
void ClTillingUnit::SetSizeRange()
{
    DataStart = m_options->StartSize * 10;
    DataEnd = m_options->EndSize * 10;
}

// The reference is looked up through the model's slot at call time, so a changed reference needs
// no update in the units. Its trace must be ready before this call. Without a reference the old
// difference is left in place.
void ClTillingUnit::ComputeDifference()
{
    const ClTillingUnit *reference = GetReference();
    if (!reference)
        return;
    ComputeTillingDifference(reference->Trace.GetMatrix(), Trace.GetMatrix(), Difference.GetMatrix(),
                             m_options->MutDataCut_Ratio);
}

// Searches up to two configured channels of the difference trace, thins out crowded peaks, then
// measures and scores the rest. ComputeDifference must have run before; a channel without a row in
// the difference is skipped.
void ClTillingUnit::DetectPeaks()
{
    Peaks.Clear();
    const int start = m_options->StartSize * 10;
    const int end = m_options->EndSize * 10;
    const int space = m_options->AutoDetect_MinPeakSpaceFrame;
    for (int k = 0; k < m_options->ChannelCount && k < 2; ++k) {
        const int c = m_options->Channels[k];
        if (c < 0 || c >= Difference.GetRowCount())
            continue;
        const std::vector<int> v = TruncatedRow(Difference, c);
        std::vector<int> positions;
        std::vector<int> heights;
        if (!FindPeaksByPercent(v, start, end, positions, heights, m_options->MinPeakHeight, 0))
            continue;
        // Of two peaks at most space columns apart the lower one goes; equal heights both stay.
        // The early end of the inner loop relies on ascending positions. With space 10, positions
        // 100, 106, 112 and heights 50, 80, 60, peak 112 falls to 106, then 100 falls to 106.
        for (int s = static_cast<int>(positions.size()) - 1; s > 0; --s)
            for (int p = s - 1; p >= 0 && positions[s] - positions[p] <= space; --p) {
                const int removed = heights[s] > heights[p] ? p : heights[p] > heights[s] ? s : -1;
                if (removed < 0)
                    continue;
                // After an earlier peak is erased the surviving later one moves down an index, so
                // the outer loop's decrement lands on it again and it is compared with its next
                // neighbours.
                positions.erase(positions.begin() + removed);
                heights.erase(heights.begin() + removed);
                break;
            }
        for (int position : positions) {
            St_TillingPeak peak;
            peak.Channel = c;
            peak.Column = position;
            FillTillingPeak(peak, v, position, m_options->WholeLength);
            ScoreTillingPeak(*this, peak);
            // The ratio exists once the peak has been scored, so the threshold is applied last.
            if (peak.SNRatio >= m_options->MinPeakSNRatio)
                Peaks.Add(new St_TillingPeak(peak));
        }
    }
}

bool ClTillingUnit::IsGoodSample() const { return QualityScore >= m_options->MinSampleScore; }

// Lets a caller turn a rough position into a measured peak. The peak is filled but not stored;
// AddPeak does that.
bool ClTillingUnit::FindPeakNear(int channel, float size, float halfWidth, St_TillingPeak &peak) const
{
    const int cols = Difference.GetColCount();
    const int k = TruncToInt32(size * 10.0 + 0.5);
    if (k < 0 || k >= cols || channel < 0 || channel >= Difference.GetRowCount())
        return false;
    // The upper bound is exclusive: size 253.4 with half width 1 searches columns 2524 to 2543.
    const int lo = std::max(0, TruncToInt32((size - halfWidth) * 10.0 + 0.5));
    const int hi = std::min(cols, TruncToInt32((size + halfWidth) * 10.0 + 0.5));
    const float *row = Difference.GetRow(channel);
    int column = k;
    // The first column replaces the start value, so k itself remains only when the range is empty,
    // as with a half width of 0. On equal heights the lowest column wins.
    for (int i = lo; i < hi; ++i)
        if (i == lo || row[i] > row[column])
            column = i;
    peak.Channel = channel;
    peak.Column = column;
    MeasurePeak(peak);
    return true;
}

// Recomputes the measured values from the peak's Channel and Column and leaves its Deleted flag
// and Comment alone. A channel or column outside the difference leaves the peak unchanged.
void ClTillingUnit::MeasurePeak(St_TillingPeak &peak) const
{
    if (peak.Channel < 0 || peak.Channel >= Difference.GetRowCount())
        return;
    const std::vector<int> v = TruncatedRow(Difference, peak.Channel);
    if (FillTillingPeak(peak, v, peak.Column, m_options->WholeLength))
        ScoreTillingPeak(*this, peak);
}

// Stores a copy, so later changes must go through the returned pointer, not the argument.
St_TillingPeak *ClTillingUnit::AddPeak(const St_TillingPeak &peak)
{
    St_TillingPeak *copy = Peaks.Add(new St_TillingPeak(peak));
    AddCommentTag(copy->Comment, "Added");
    SortTillingPeaks(Peaks);
    return copy;
}

// Marks the peak but keeps it in Peaks, so UndeletePeak can restore it until the list is next
// cleared.
void ClTillingUnit::DeletePeak(St_TillingPeak *peak)
{
    peak->Deleted = true;
    AddCommentTag(peak->Comment, "Deleted");
    SortTillingPeaks(Peaks);
}

void ClTillingUnit::UndeletePeak(St_TillingPeak *peak)
{
    peak->Deleted = false;
    // Other tags stay, so a peak added by hand is still marked "Added".
    RemoveCommentTag(peak->Comment, "Deleted");
    SortTillingPeaks(Peaks);
}

// --- ClTillingSynSample -------------------------------------------------------------

bool ClTillingSynSample::Build(DynMatrix &reference) const
{
    // Gathers pointers to the members' own traces; a unit added twice appears twice in the list.
    std::vector<const TTillingTrace *> traces;
    for (const ClTillingUnit *unit : m_members)
        traces.push_back(&unit->Trace.GetMatrix());
    BuildTillingReferenceTrace(traces, reference.GetMatrix());
    return true;
}

// --- ClTilling -----------------------------------------------------------------------

ClTilling::ClTilling(ClIniFile *settings) : m_settings(settings)
{
    if (m_settings)
        Options.ReadFromIni(*m_settings);
    // Units hold the addresses of Options and Reference, so both must stay where they are for as
    // long as the units live.
    SynUnit = std::make_unique<ClTillingUnit>(nullptr, &Options, &Reference);
}

ClTilling::~ClTilling()
{
    if (m_settings)
        Options.WriteToIni(*m_settings);
}

ClTillingUnit *ClTilling::AddSample(ClSample *sample)
{
    ClTillingUnit *unit = Add(new ClTillingUnit(sample, &Options, &Reference));
    // A new sample joins the synthetic reference by default, while choices already stored for
    // earlier samples are kept.
    Options.RefMembers.resize(static_cast<std::size_t>(GetCount()), true);
    // The last dye of the sample added most recently becomes the size standard for all units: 5
    // rows give dye 4.
    Options.SizeStdDye = sample->RawData.Traces.GetRowCount() - 1;
    return unit;
}

bool LoadTillingSizeStandard(const std::string &file, ClSizeStandard &standard, std::string &message)
{
    // Cleared first, so a failed load does not leave an earlier standard behind.
    standard = ClSizeStandard();
    message.clear();
    if (file.empty()) {
        message = TillingNoSizeStandardMessage;
        return false;
    }
    // A missing file is named here rather than by the loader.
    std::error_code error;
    // The tests run in this order: the file is loaded only if it exists, and its sizes are counted
    // only after loading. Two sizes are the least that calibration accepts.
    if (!std::filesystem::is_regular_file(file, error) || standard.LoadFromFile(file) != 1 ||
        standard.Sizes.size() < 2) {
        standard = ClSizeStandard();
        message = std::string(TillingSizeStandardMessage) + "\n" + file;
        return false;
    }
    return true;
}

// The result and message are remembered for Analyze, which does not load the file itself; this or
// ApplyOptions has to come first.
bool ClTilling::LoadSizeStandard()
{
    m_standardLoaded = LoadTillingSizeStandard(Options.SizeStdFile, SizeStandard, m_standardMessage);
    return m_standardLoaded;
}

void ClTilling::ApplyOptions()
{
    LoadSizeStandard();
    for (ClTillingUnit *unit : GetVector())
        unit->SetSizeRange();
}

// Runs the steps in a fixed order, each building on the one before: fresh traces, calibration and
// scores, normalisation, reference, differences, peaks. Repeated runs are possible because each
// starts from the units' stored raw copies.
En_TillingRun ClTilling::Analyze()
{
    m_runMessage.clear();
    // Each early exit goes through here, so no results of a previous run remain beside the new
    // message.
    const auto stop = [this](En_TillingRun result, std::string message) {
        for (ClTillingUnit *unit : GetVector()) {
            unit->Peaks.Clear();
            unit->Difference.Reset();
        }
        m_runMessage = std::move(message);
        return result;
    };
    if (GetCount() == 0)
        return stop(En_TillingRun::NoSamples, TillingNoSamplesMessage);
    if (!m_standardLoaded)
        return stop(En_TillingRun::SizeStandardNotLoaded,
                    m_standardMessage.empty() ? std::string(TillingSizeStandardMessage) : m_standardMessage);
    std::string refused;
    TTillingTraceList traces;
    // Goes through all units before stopping, so the message can name each refused sample. The
    // list points into the units' own traces, which the later steps therefore change directly.
    for (ClTillingUnit *unit : GetVector()) {
        if (!unit->ResetTrace())
            refused += (refused.empty() ? "" : ", ") + unit->GetSample()->GetDisplayName(false);
        traces.push_back(&unit->Trace.GetMatrix());
    }
    if (!refused.empty())
        return stop(En_TillingRun::TraceLayoutRefused, TillingLayoutMessage + refused);

    // Sizes are cut to whole base pairs in a local list, so 139.7 becomes 139 and SizeStandard
    // stays as loaded.
    std::vector<int32_t> sizes;
    for (float size : SizeStandard.Sizes)
        sizes.push_back(TruncToInt32(size));
    std::vector<int32_t> scores;
    if (!PrepareTillingTraces(traces, scores, sizes, true))
        return stop(En_TillingRun::NotCalibrated, TillingCalibrationMessage);
    // The traces were listed in unit order, so score i belongs to unit i.
    for (int i = 0; i < GetCount(); ++i)
        GetUnit(i)->QualityScore = scores[static_cast<std::size_t>(i)];
    NormalizeTillingTraces(traces);

    // An index outside the units, such as -1, selects the synthetic reference. This must be set
    // before ComputeDifference, which reads it through the slot.
    Reference = Options.RefIndex < 0 || Options.RefIndex >= GetCount() ? SynUnit.get() : GetUnit(Options.RefIndex);
    if (Reference == SynUnit.get()) {
        // Members of the previous run are removed first; otherwise they would be averaged in
        // again.
        SynSample.Clear();
        for (int i = 0; i < GetCount(); ++i)
            if (static_cast<std::size_t>(i) < Options.RefMembers.size() && Options.RefMembers[i])
                SynSample.AddSample(GetUnit(i));
        SynSample.Build(SynUnit->Trace);
    }
    for (ClTillingUnit *unit : GetVector())
        unit->ComputeDifference();
    for (ClTillingUnit *unit : GetVector())
        unit->DetectPeaks();
    return En_TillingRun::Done;
}
