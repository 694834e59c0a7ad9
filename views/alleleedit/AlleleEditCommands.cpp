/*
 * Carries out the edits of allele peaks and keeps a history beside them. Each command records the
 * peak first, then changes its fields and marks the project as modified. The history goes to the
 * tables in St_PeakEditLog when both are given, otherwise to the sample's own. Peaks and histories
 * are matched by index, so InsertAllelePeak, which puts a peak into the middle of the table, has
 * to keep both in step.
 */
#include "views/alleleedit/AlleleEditCommands.h"

#include "analysis/core/CalibrationRefit.h"
#include "analysis/text/CommentTags.h"
#include "model/sample/PeakEditHistory.h"
#include "model/sample/ProjectHooks.h"
#include "panels/model/Panel.h"
#include "security/core/AccessRights.h"

#include <algorithm>
#include <cmath>
#include <span>

int RightOfAlleleEdit(uint8_t kind)
{
    switch (kind) {
    case aeEditAllele: return OpEditAlleles;
    case aeInsertAllele: return OpInsertAlleles;
    case aeDeleteAllele: return OpDeleteAlleles;
    case aeUndeleteAllele: return OpUndeleteAlleles;
    case aeConfirmAllele: return OpConfirmAlleles;
    case aeUnconfirmAllele: return OpUnconfirmAlleles;
    case aeCommentAllele: return OpCommentAlleles;
    // -1 means that no right belongs to the kind; MayEditAlleles then allows it without asking.
    default: return -1;
    }
}

bool MayEditAlleles(uint8_t kind)
{
    const int right = RightOfAlleleEdit(kind);
    return right < 0 || CheckAccessRight(right, true);
}

namespace {

// The marker of the dye whose bins hold the size, or null.
const ClLocus *MarkerAt(const ClPanel &panel, int dye, float size)
{
    for (const ClLocus *locus : panel.Loci.GetVector()) {
        float low = 0;
        float high = 0;
        // Both ends of the extent count as inside, and the first matching locus in panel order
        // wins.
        if (locus->DyeIndex == dye && locus->GetBinExtent(low, high) && low <= size && size <= high)
            return locus;
    }
    return nullptr;
}

} // namespace

// Returns whether the edit was recorded. With a panel in the log, an unnamed peak also gets its
// marker looked up for the history: at size 152 it takes the name of a marker of its dye whose
// bins run from 140 to 160. Named peaks and inserts skip that step.
bool RecordAllelePeakEdit(ClSample &sample, const St_PeakEditLog &log, uint8_t kind, const char *caller,
                          const St_AllelePeak &peak)
{
    if (!log.Table || !log.Histories)
        return ClSample::AddAlleleEditHistory(sample, kind, caller, peak);
    if (!log.Panel || peak.MarkerName[0] != 0 || kind == aeInsertAllele)
        return AddPeakEditHistory(*log.Table, *log.Histories, kind, caller, peak);
    // The stored old value names the marker; the peak itself keeps its fields.
    const int k = log.Table->IndexOf(&peak);
    // A peak that is not in the table has no history slot, and the index is needed below to find
    // the entry.
    if (k < 0 || !AddPeakEditHistory(*log.Table, *log.Histories, kind, caller, peak))
        return false;
    if (const ClLocus *marker = MarkerAt(*log.Panel, peak.Dye, peak.Size)) {
        St_AlleleEditHistory &history = (*log.Histories)[size_t(k)];
        // The last item is the one just added by AddPeakEditHistory.
        history.GetItem(history.GetCount() - 1)->OldValue.SetMarkerName(marker->GetMarkerTitle().c_str());
    }
    return true;
}

// Null when the peak is not in the table or the histories are shorter than it. The pointer goes
// into a vector, so it must not be kept across an insert.
St_AlleleEditHistory *AllelePeakHistory(ClSample &sample, const St_PeakEditLog &log, const St_AllelePeak &peak)
{
    const St_AllelePeakTable &table = log.Table ? *log.Table : sample.AlleleData.AllelePeaks;
    std::vector<St_AlleleEditHistory> &histories = log.Histories ? *log.Histories : sample.AlleleEditHistories;
    const int k = table.IndexOf(&peak);
    return k >= 0 && size_t(k) < histories.size() ? &histories[size_t(k)] : nullptr;
}

// Only flags the peak and leaves it in the table, so the indexes shared with the histories do not
// move and UndeleteAllelePeak can bring it back.
void DeleteAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log)
{
    // Recorded before the fields change, so the history receives the peak as it was; the other
    // commands keep the same order.
    RecordAllelePeakEdit(sample, log, aeDeleteAllele, caller, peak);
    peak.Deleted = 1;
    AddCommentTag(peak.Comment, "Deleted");
    MarkProjectModified();
}

void UndeleteAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log)
{
    RecordAllelePeakEdit(sample, log, aeUndeleteAllele, caller, peak);
    peak.Deleted = 0;
    RemoveCommentTag(peak.Comment, "Deleted");
    MarkProjectModified();
}

void ConfirmAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log)
{
    RecordAllelePeakEdit(sample, log, aeConfirmAllele, caller, peak);
    peak.Confirmed = 1;
    AddCommentTag(peak.Comment, "Confirmed");
    MarkProjectModified();
}

void UnconfirmAllelePeak(ClSample &sample, St_AllelePeak &peak, const char *caller, const St_PeakEditLog &log)
{
    RecordAllelePeakEdit(sample, log, aeUnconfirmAllele, caller, peak);
    peak.Confirmed = 0;
    RemoveCommentTag(peak.Comment, "Confirmed");
    MarkProjectModified();
}

void CommentAllelePeak(ClSample &sample, St_AllelePeak &peak, const std::string &text, const char *caller,
                       const St_PeakEditLog &log)
{
    RecordAllelePeakEdit(sample, log, aeCommentAllele, caller, peak);
    SetCommentText(peak.Comment, text.c_str());
    MarkProjectModified();
}

void EditAllelePeak(ClSample &sample, St_AllelePeak &peak, const std::string &marker, const std::string &allele,
                    const char *caller, const St_PeakEditLog &log)
{
    RecordAllelePeakEdit(sample, log, aeEditAllele, caller, peak);
    peak.SetMarkerName(marker.c_str());
    peak.SetAlleleName(allele.c_str());
    MarkProjectModified();
}

namespace {

// The measured fields of a manual peak go onto the target.
void TakeMeasurement(St_AllelePeak &target, const St_AllelePeak &measured)
{
    // Assigns only the St_AllelePeakData part; members that St_AllelePeak adds itself stay, which
    // is why the quality reasons of the earlier measurement are cleared separately.
    static_cast<St_AllelePeakData &>(target) = measured;
    target.QualityReasons.clear();
}

// Index at which a peak of the dye and size keeps the table ordered.
int InsertIndex(const St_AllelePeakTable &table, int dye, float size)
{
    const auto &peaks = table.GetVector();
    // Order is by dye, then size, and an equal size goes behind the existing one: among 100, 150
    // and 200 of one dye a new 150 gets index 2. If nothing is greater, the result is the end.
    const auto at = std::find_if(peaks.begin(), peaks.end(), [&](const St_AllelePeak *p) {
        return p->Dye > dye || (p->Dye == dye && p->Size > size);
    });
    return int(at - peaks.begin());
}

} // namespace

St_InsertOutcome InsertAllelePeak(ClSample &sample, const St_AllelePeak &prepared, const char *caller)
{
    St_InsertOutcome outcome;
    const DynMatrix &traces = sample.AlleleData.Traces;
    const int dye = prepared.Dye;
    const int columns = traces.GetColCount();
    // The negated comparison also rejects NaN. With 5000 columns size 499.9 gives about 4999.5 and
    // passes, while 500 gives 5000.5 and is out of range. A matrix without columns fails here too,
    // so the clamp below has a valid upper bound.
    if (!(prepared.Size >= 0.0f) || dye < 0 || dye >= traces.GetRowCount() ||
        prepared.Size * 10.0f + 0.5f >= float(columns)) {
        outcome.Result = En_InsertResult::OutOfRange;
        return outcome;
    }
    St_AllelePeak measured;
    static_cast<St_AllelePeakData &>(measured) = prepared;
    // Ten columns per size unit, rounded to the nearest: 123.46 becomes 1235.1 and is cut to 1235.
    measured.Position = int(prepared.Size * 10.0f + 0.5f);
    const float *row = traces.GetRow(dye);
    const int first = std::clamp(sample.AlleleData.DataStart, 0, columns - 1);
    // A DataEnd that does not lie beyond first is ignored in favour of the last column: start 300
    // and end 0 of 5000 columns give 300 to 4999. An end of 6000 is cut to 4999.
    const int last = sample.AlleleData.DataEnd > first ? std::min(sample.AlleleData.DataEnd, columns - 1) : columns - 1;
    // On failure the table is still untouched and the outcome keeps its initial result.
    if (!BuildManualPeak(measured, std::span<const float>(row, size_t(columns)), first, last))
        return outcome;

    St_AllelePeakTable &table = sample.AlleleData.AllelePeaks;
    // The closest peak of the same dye within InsertOverwriteDistance is measured anew instead of
    // getting a neighbour; at equal distance the earlier one in the table wins.
    St_AllelePeak *nearest = nullptr;
    for (St_AllelePeak *p : table.GetVector())
        if (p->Dye == dye && std::fabs(p->Size - prepared.Size) <= InsertOverwriteDistance &&
            (!nearest || std::fabs(p->Size - prepared.Size) < std::fabs(nearest->Size - prepared.Size)))
            nearest = p;
    if (nearest) {
        ClSample::AddAlleleEditHistory(sample, aeEditAllele, caller, *nearest);
        TakeMeasurement(*nearest, measured);
        outcome.Result = En_InsertResult::Overwritten;
        outcome.Peak = nearest;
    } else {
        // Found before table.New(), while the table is still in order without the blank peak.
        const int at = InsertIndex(table, dye, measured.Size);
        St_AllelePeak *added = table.New();
        TakeMeasurement(*added, measured);
        auto &peaks = table.GetVector();
        // Moves the new peak from the end to its place and shifts the rest by one: with four peaks
        // and at = 2 the order becomes 0, 1, new, 2, 3.
        std::rotate(peaks.begin() + at, peaks.end() - 1, peaks.end());
        // The histories run parallel to the table: an unrecorded insert still needs its slot.
        if (!ClSample::AddAlleleEditHistory(sample, aeInsertAllele, caller, *added) &&
            size_t(at) < sample.AlleleEditHistories.size())
            sample.AlleleEditHistories.emplace(sample.AlleleEditHistories.begin() + at);
        outcome.Result = En_InsertResult::Appended;
        outcome.Peak = added;
    }
    // Needed on both paths, since an overwritten peak has new measurements as well.
    sample.AlleleData.GroupPeaksByLocus();
    MarkProjectModified();
    return outcome;
}
