/*
 * Compares two projects in steps that build on each other: samples are paired, then the peaks
 * within each sample pair, then the differences are flagged, and the report is laid out from the
 * result. Each later step reads what the earlier one left in the pair objects, so a new pairing of
 * samples needs its peaks paired and its flags computed again before a report means anything. The
 * pairs and the report hold plain pointers to samples, peaks and options owned elsewhere.
 * Regrouping replaces the sample pairs through an external grouping function and then runs the
 * same later steps.
 */
#include "modules/forensic/prjcompare/ProjectCompare.h"

#include "analysis/text/TextConvert.h"
#include "app/project/DynamicDLL.h"
#include "app/project/Project.h"
#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>

namespace {

// Indexed by En_CompareItem, so the order here must follow that enumeration.
const char *const ItemNames[CompareItemCount] = {"Marker", "Allele Name", "Dye",     "Size",      "Height",  "Area",
                                                 "Quality", "Score",      "Deleted", "Confirmed", "Comments"};

std::string DyeName(int dye)
{
    static const char *const names[] = {"Blue", "Green", "Yellow", "Red", "Orange"};
    // A number outside the table is shown as digits, so dye 7 reads "7" and the lookup stays
    // within its five names.
    return dye >= 0 && dye < 5 ? names[dye] : std::to_string(dye);
}

std::string QualityName(int quality)
{
    static const char *const names[] = {"Pass", "Check", "Undetermined", "Unknown"};
    return quality >= 0 && quality < 4 ? names[quality] : std::to_string(quality);
}

std::string Comment(const St_AllelePeak &peak)
{
    // The length is capped at CommentSize, so a comment that fills its whole array without a
    // terminating zero is still read within bounds.
    return std::string(peak.Comment, strnlen(peak.Comment, St_SizePeak::CommentSize));
}

std::string ItemValue(const St_AllelePeak &p, int item)
{
    switch (item) {
    case ciMarkerName: return p.MarkerName;
    case ciAlleleName: return p.GetLabel();
    case ciDye: return DyeName(p.Dye);
    case ciSize: return FloatToText(p.Size, 1);
    case ciHeight: return std::to_string(p.Height);
    case ciArea: return std::to_string(p.Area);
    case ciQuality: return QualityName(p.GetQuality());
    case ciScore: return FloatToText(p.Score, 1);
    case ciDeleted: return p.Deleted ? "1" : "0";
    case ciConfirmed: return p.Confirmed ? "1" : "0";
    // Comments come here, as would any item added to the enumeration without a case of its own.
    default: return Comment(p);
    }
}

bool IsDisabled(const ClSample *sample) { return sample->Status.Disabled != 0; }

std::string FileName(const ClSample *sample) { return sample->GetDisplayName(false); }

} // namespace

const char *GetCompareItemName(int item) { return item >= 0 && item < CompareItemCount ? ItemNames[item] : ""; }

bool PercentDiffers(int32_t r, int32_t s, float tolerance)
{
    // The half rounds to the nearest whole percent: a tolerance of 0.1 gives p = 10. A zero
    // reference is caught below together with p = 0, which keeps the division defined.
    const auto p = static_cast<int64_t>(tolerance * 100.0f + 0.5f);
    if (p == 0 || r == 0)
        return r != s;
    // Widening to 64 bits keeps the subtraction and the multiplication by 100 from overflowing.
    // The division drops the fraction: with r = 1000 and p = 10, s = 1109 gives 10 and passes,
    // while s = 1110 gives 11 and differs.
    const int64_t diff = std::llabs(static_cast<int64_t>(s) - r) * 100 / r;
    return std::llabs(diff) > p;
}

bool ScoreDiffers(float r, float s, float tolerance)
{
    if (s == 0.0f)
        return r != 0.0f;
    // The ratio is taken against the sample's score, not the reference's as in PercentDiffers.
    // With a tolerance of 0.1, r = 1.0 and s = 0.9 give about 0.111 and differ.
    return std::fabs(r / s - 1.0f) > tolerance;
}

bool PeaksMatch(const St_AllelePeak *a, const St_AllelePeak *b, const St_ProjectCompareOption &options)
{
    // The same peak matches itself, but two null pointers do not match. PairPeaks relies on a null
    // reference never matching, since its list also holds pairs that have a sample peak alone.
    if (a == b)
        return a != nullptr;
    if (!a || !b)
        return false;
    switch (options.MatchMode) {
    case cmmMarkerAllele:
        return std::strcmp(a->MarkerName, b->MarkerName) == 0 && a->GetLabel() == b->GetLabel();
    case cmmMarkerSize:
        return std::strcmp(a->MarkerName, b->MarkerName) == 0 && std::fabs(a->Size - b->Size) < options.SizeTolerance;
    // Dye and size also serve for a mode number outside the enumeration. The size limit is strict
    // here while the size flag needs a difference above the tolerance, so two peaks matched by
    // size do not get the size flag under that same tolerance.
    default:
        return a->Dye == b->Dye && std::fabs(a->Size - b->Size) < options.SizeTolerance;
    }
}

int St_PeakCompare::ComputeFlags()
{
    // Flags from an earlier run are dropped before the check for a missing peak, so a one-sided
    // pair ends with none set.
    Flags.reset();
    if (!ReferencePeak || !SamplePeak)
        return -1;
    const St_AllelePeak &r = *ReferencePeak, &s = *SamplePeak;
    // All items are flagged, whether or not they are chosen for comparison. The choice is applied
    // later as a mask in HasDifference, and GetDetailTable uses it to pick its rows.
    Flags[ciMarkerName] = std::strcmp(r.MarkerName, s.MarkerName) != 0;
    Flags[ciAlleleName] = r.GetLabel() != s.GetLabel();
    Flags[ciDye] = r.Dye != s.Dye;
    Flags[ciSize] = std::fabs(r.Size - s.Size) > Options->SizeTolerance;
    Flags[ciHeight] = PercentDiffers(r.Height, s.Height, Options->HeightTolerance);
    Flags[ciArea] = PercentDiffers(r.Area, s.Area, Options->AreaTolerance);
    Flags[ciQuality] = r.GetQuality() != s.GetQuality();
    Flags[ciScore] = ScoreDiffers(r.Score, s.Score, Options->ScoreTolerance);
    Flags[ciDeleted] = r.Deleted != s.Deleted;
    Flags[ciConfirmed] = r.Confirmed != s.Confirmed;
    Flags[ciComments] = Comment(r) != Comment(s);
    return 0;
}

int St_PeakCompare::HasDifference() const
{
    if (!ReferencePeak || !SamplePeak)
        return -1;
    // A difference in an item that is not chosen stays in Flags but does not count here: with Size
    // alone chosen, a pair differing in height gives 0.
    return (Flags & Options->CompareItems).any() ? 1 : 0;
}

int St_PeakCompare::GetDye() const
{
    if (ReferencePeak)
        return ReferencePeak->Dye;
    if (SamplePeak)
        return SamplePeak->Dye;
    return -1;
}

int St_PeakCompare::GetDetailTable(std::vector<std::string> &names, std::vector<std::string> &referenceValues,
                                   std::vector<std::string> &sampleValues, std::vector<bool> &differs) const
{
    names.clear();
    referenceValues.clear();
    sampleValues.clear();
    differs.clear();
    for (int item = 0; item < CompareItemCount; ++item) {
        if (!Options->CompareItems[static_cast<std::size_t>(item)])
            continue;
        names.emplace_back(ItemNames[item]);
        referenceValues.push_back(ReferencePeak ? ItemValue(*ReferencePeak, item) : std::string());
        sampleValues.push_back(SamplePeak ? ItemValue(*SamplePeak, item) : std::string());
        differs.push_back(Flags[static_cast<std::size_t>(item)]);
    }
    return static_cast<int>(names.size());
}

void St_SampleCompare::PairPeaks()
{
    if (!ReferenceSample || !Sample)
        return;
    // The groups point to objects owned by PeakPairs, so they are emptied before those objects are
    // destroyed.
    MarkerGroups.clear();
    PeakPairs.clear();
    // Each reference peak first gets a pair without a partner, in the order of the reference list.
    // The sample's peaks then fill these pairs or add their own, and a reference peak nobody
    // matches stays one-sided.
    for (St_AllelePeak *peak : ReferenceSample->AlleleData.PassingPeaks) {
        auto pair = std::make_unique<St_PeakCompare>();
        pair->ReferencePeak = peak;
        pair->Options = Options;
        PeakPairs.push_back(std::move(pair));
    }
    // The place where the next unmatched sample peak goes in. It follows the last match, so that
    // extra peaks land near their neighbours rather than at the end of the list.
    std::size_t position = 0;
    for (St_AllelePeak *q : Sample->AlleleData.PassingPeaks) {
        std::size_t found = PeakPairs.size();
        for (std::size_t i = 0; i < PeakPairs.size(); ++i)
            if (PeaksMatch(PeakPairs[i]->ReferencePeak, q, *Options)) {
                // The first match in list order wins, even if a later reference peak is closer in
                // size.
                found = i;
                break;
            }
        if (found < PeakPairs.size()) {
            PeakPairs[found]->SamplePeak = q;
            position = found;
        } else {
            auto pair = std::make_unique<St_PeakCompare>();
            pair->SamplePeak = q;
            pair->Options = Options;
            // The extra peak goes directly before the pair matched last, and stepping the position
            // on keeps several extras in their own order. After a match at index 4, two extras
            // take indexes 4 and 5 and the matched pair moves to 6.
            PeakPairs.insert(PeakPairs.begin() + static_cast<std::ptrdiff_t>(position), std::move(pair));
            ++position;
        }
    }
    ClPanel *panel = ReferenceSample->Panel;
    // Without a panel there are no markers: the groups stay empty and the panel pointer is not
    // used in the loops below.
    const int markers = panel ? panel->Loci.GetCount() : 0;
    MarkerGroups.assign(static_cast<std::size_t>(markers), {});
    std::vector<float> lower(static_cast<std::size_t>(markers)), upper(static_cast<std::size_t>(markers));
    for (int m = 0; m < markers; ++m)
        panel->Loci.GetItem(m)->GetRange(lower[static_cast<std::size_t>(m)], upper[static_cast<std::size_t>(m)]);
    for (const auto &pair : PeakPairs) {
        // The reference peak's size decides the marker, so a matched pair goes into one group even
        // if its two sizes fall on either side of a range limit.
        const St_AllelePeak *peak = pair->ReferencePeak ? pair->ReferencePeak : pair->SamplePeak;
        for (int m = 0; m < markers; ++m) {
            const auto k = static_cast<std::size_t>(m);
            // Both range limits belong to the marker, and the first marker that fits takes the
            // pair. A pair outside all ranges stays in PeakPairs but enters no group, and
            // therefore does not appear in the report.
            if (panel->Loci.GetItem(m)->DyeIndex == pair->GetDye() && peak->Size >= lower[k] && peak->Size <= upper[k]) {
                MarkerGroups[k].push_back(pair.get());
                break;
            }
        }
    }
}

int St_SampleCompare::ComputeFlags()
{
    int computed = 0;
    for (const auto &pair : PeakPairs)
        if (pair->ComputeFlags() == 0)
            ++computed;
    return computed;
}

void ClProjectCompare::SetProjects(ClProject *reference, ClProject *second)
{
    m_reference = reference;
    m_second = second;
    // The present pairs point to samples of the former projects and must not outlive the change.
    Clear();
}

int ClProjectCompare::PairSamples()
{
    Clear();
    if (!m_reference || !m_second)
        return 0;
    const std::vector<ClSample *> &rs = m_reference->Samples.GetVector();
    const std::vector<ClSample *> &ss = m_second->Samples.GetVector();
    std::vector<bool> rPaired(rs.size(), false), sPaired(ss.size(), false);
    // Every pair points to this object's own Options, so edited options take effect at the next
    // pairing or flagging without being handed out again.
    const auto add = [this](ClSample *r, ClSample *s) {
        St_SampleCompare *pair = New();
        pair->ReferenceSample = r;
        pair->Sample = s;
        pair->Options = &Options;
    };
    for (std::size_t i = 0; i < rs.size(); ++i) {
        if (IsDisabled(rs[i]))
            continue;
        const std::string name = FileName(rs[i]);
        for (std::size_t j = 0; j < ss.size(); ++j)
            if (!IsDisabled(ss[j]) && FileName(ss[j]) == name) {
                rPaired[i] = sPaired[j] = true;
                add(rs[i], ss[j]);
                break;
            }
    }
    // Samples left without a partner, disabled ones among them, still get a one-sided pair, which
    // lets the report list them as "Unmatched" or "Disabled".
    for (std::size_t i = 0; i < rs.size(); ++i)
        if (!rPaired[i])
            add(rs[i], nullptr);
    for (std::size_t j = 0; j < ss.size(); ++j)
        if (!sPaired[j])
            add(nullptr, ss[j]);
    return GetCount();
}

void ClProjectCompare::PairAllPeaks()
{
    for (St_SampleCompare *pair : GetVector())
        pair->PairPeaks();
}

bool ClProjectCompare::ComputeAllFlags()
{
    bool all = true;
    for (St_SampleCompare *pair : GetVector()) {
        // The catch sits inside the loop, so an exception in one pair does not keep the following
        // pairs from being computed.
        try {
            pair->ComputeFlags();
        } catch (const std::exception &) {
            all = false;
        }
    }
    return all;
}

St_PCReport BuildProjectCompareReport(const ClProjectCompare &compare)
{
    St_PCReport report;
    // Returns an index instead of a reference, because adding a row can move the rows in memory.
    const auto newRow = [&report] {
        report.Rows.emplace_back(static_cast<std::size_t>(report.ColumnCount));
        return report.Rows.size() - 1;
    };
    // Rows already made grow along with the count, which keeps the grid rectangular. A group of
    // three peaks needs 3 + 3 = 6 columns, so the header and the earlier rows get 6 cells as well.
    const auto widen = [&report](int columns) {
        if (columns <= report.ColumnCount)
            return;
        report.ColumnCount = columns;
        for (auto &row : report.Rows)
            row.resize(static_cast<std::size_t>(columns));
    };
    newRow();
    report.Rows[0][1].Text = "Sample";
    report.Rows[0][2].Text = "Marker";
    const auto state = [](const ClSample *sample) { return IsDisabled(sample) ? "Disabled" : "Unmatched"; };
    for (int n = 0; n < compare.GetCount(); ++n) {
        const St_SampleCompare *pair = compare.GetItem(n);
        std::size_t row = newRow();
        report.Rows[row][0].Text = std::to_string(n + 1);
        const ClSample *r = pair->ReferenceSample, *s = pair->Sample;
        if (r && s && !IsDisabled(r) && !IsDisabled(s)) {
            report.Rows[row][1].Text = FileName(r) + " - " + FileName(s);
        } else if (r) {
            report.Rows[row][1].Text = "R==> " + FileName(r);
            report.Rows[row][2].Text = state(r);
            continue;
        } else {
            report.Rows[row][1].Text = "S==> " + FileName(s);
            report.Rows[row][2].Text = state(s);
            continue;
        }
        bool first = true;
        for (std::size_t m = 0; m < pair->MarkerGroups.size(); ++m) {
            const std::vector<St_PeakCompare *> &group = pair->MarkerGroups[m];
            if (group.empty())
                continue;
            // The first marker with peaks shares the row that carries the number and the sample
            // names; each further one gets a row with those cells blank. A pair without any
            // grouped peak keeps its single row.
            if (!first)
                row = newRow();
            first = false;
            const ClLocus *locus = r->Panel->Loci.GetItem(static_cast<int>(m));
            // This reference is good only until the widen call below, which may move the cells of
            // the row.
            St_PCReportCell &marker = report.Rows[row][2];
            marker.Text = locus->GetMarkerTitle();
            marker.Data.Locus = locus;
            marker.HasData = true;
            widen(St_PCReport::FixedColumns + static_cast<int>(group.size()));
            for (std::size_t k = 0; k < group.size(); ++k) {
                const St_PeakCompare *peakPair = group[k];
                St_PCReportCell &cell = report.Rows[row][St_PCReport::FixedColumns + k];
                const St_AllelePeak *peak = peakPair->ReferencePeak ? peakPair->ReferencePeak : peakPair->SamplePeak;
                cell.Text = peak->GetLabel();
                const int difference = peakPair->HasDifference();
                if (difference == -1)
                    cell.Text += " #LOSS";
                else if (difference == 1)
                    cell.Text += " #DIFF";
                // The cell keeps plain pointers to the pairs, so a report must be dropped or
                // rebuilt once the samples or peaks are paired again.
                cell.Data = {pair, peakPair, nullptr};
                cell.HasData = true;
                report.Rows[0][St_PCReport::FixedColumns + k].Text = "Allele " + std::to_string(k + 1);
            }
        }
    }
    // The grid has at least one row below the header, even when there are no sample pairs.
    if (report.Rows.size() < 2)
        newRow();
    return report;
}

bool ClProjectCompare::RegroupSamples(TBatchwiseFunction group)
{
    struct St_Side {
        ClSample *sample;
        int32_t side; // 0 R, 1 S
    };
    std::vector<St_Side> sides;
    std::vector<St_StringGroupItem> items;
    std::vector<std::string> names;
    for (int n = 0; n < GetCount(); ++n) {
        const St_SampleCompare *pair = GetItem(n);
        for (ClSample *sample : {pair->ReferenceSample, pair->Sample}) {
            if (!sample)
                continue;
            sides.push_back({sample, sample == pair->ReferenceSample ? 0 : 1});
            names.push_back(FileName(sample));
            St_StringGroupItem item;
            item.Group.GroupNumber = n;
            item.Group.SecondKey = sides.back().side;
            items.push_back(item);
        }
    }
    // The name pointers are set only now that the list of names is complete; while it was growing,
    // a reallocation could have moved the strings and left them dangling.
    for (std::size_t i = 0; i < items.size(); ++i)
        items[i].Name = names[i].empty() ? nullptr : names[i].c_str();
    St_CallGroupOption option;
    option.First = 0;
    option.ReturnGroups = 1;
    option.SecondFlag = 0;
    option.Context = "PRJCOMP";
    // The grouping runs before anything is cleared, so a failed call can return with the old pairs
    // intact. The samples belong to the projects, and the pointers collected in sides stay usable
    // after the clearing.
    if (items.empty() || group(items.data(), static_cast<int32_t>(items.size()), &option) <= 0)
        return false;
    Clear();
    const auto add = [this](ClSample *r, ClSample *s) {
        St_SampleCompare *pair = New();
        pair->ReferenceSample = r;
        pair->Sample = s;
        pair->Options = &Options;
    };
    // The side comes from the items as they were made; the library returns the
    // group in the first field, a negative one for a name it did not group.
    std::vector<bool> used(items.size(), false);
    // If R sample A and S sample B come back in group 1 and R sample C in group 2, A and B become
    // a pair and C is left to the last loop. Disabled samples and those with a negative group go
    // there too.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (used[i] || sides[i].side != 0 || IsDisabled(sides[i].sample) || items[i].Group.GroupNumber < 0)
            continue;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (!used[k] && k != i && sides[k].side > 0 && !IsDisabled(sides[k].sample) &&
                items[k].Group.GroupNumber == items[i].Group.GroupNumber) {
                add(sides[i].sample, sides[k].sample);
                used[i] = used[k] = true;
                break;
            }
    }
    for (std::size_t i = 0; i < items.size(); ++i)
        if (!used[i]) {
            if (sides[i].side > 0)
                add(nullptr, sides[i].sample);
            else
                add(sides[i].sample, nullptr);
        }
    return true;
}

bool RegroupByFileNames(ClProjectCompare &compare, const std::string &libraryPath)
{
    // The binding stays in scope until the function has been used, as the function pointer comes
    // from it.
    const ClDynamicDLL<TBatchwiseFunction> binding(
        libraryPath.empty() ? ProgramFile(BatchwiseLibraryName) : libraryPath, BatchwiseEntryName);
    if (!binding.IsLoaded()) {
        ShowMessage(binding.GetErrorText(), "Error", En_MsgIcon::Warning);
        return false;
    }
    if (!compare.RegroupSamples(binding.GetFunction()))
        return false;
    // The new sample pairs carry no peaks yet, so peaks are paired first and the flags, which are
    // computed per peak pair, come second.
    compare.PairAllPeaks();
    compare.ComputeAllFlags();
    return true;
}
