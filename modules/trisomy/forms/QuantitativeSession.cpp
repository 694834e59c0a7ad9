/*
 * Holds the quantitative window's working state: per sample an analysis and a backup of its peaks
 * and edit history, plus a report matrix of texts and peak pointers. FilterPeaks and SelectRegion
 * go through ApplySeries, which turns the chosen series into recorded edits, and then analyse the
 * result. None of them rebuilds the report, so BuildReport has to follow before the cells show the
 * new analysis. RestoreBackups undoes the edits and rebuilds the report itself.
 */
#include "modules/trisomy/forms/QuantitativeSession.h"

#include "analysis/text/TextConvert.h"
#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "platform/files/AtomicWrite.h"
#include "views/alleleedit/AlleleEditCommands.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

namespace {

void CopyPeakTable(const St_AllelePeakTable &from, St_AllelePeakTable &to)
{
    // The destination gets new peak records, so pointers to its former peaks must not be used
    // after this call.
    to.Clear();
    for (int i = 0; i < from.GetCount(); ++i)
        to.Add(new St_AllelePeak(*from.GetItem(i)));
}

const std::string Empty;

} // namespace

St_QuantitativeSettingsTexts QuantitativeSettingsTexts(const St_QuantitativeOption &option)
{
    return {std::to_string(option.PeakCount), FloatToText(option.PeakSpace, 1),
            std::to_string(int(option.PeakBoundary * 100))};
}

int CheckQuantitativeSettingsTexts(const St_QuantitativeSettingsTexts &texts, bool curtain)
{
    // Fields are tested in dialog order and the first failure wins. A conversion that throws
    // counts as a failure of its own field, so no exception of that kind reaches the caller.
    try {
        if (TextToInt(texts.PeakNumber) < 0)
            return 0;
    } catch (const std::exception &) {
        return 0;
    }
    try {
        if (TextToFloat(texts.PeakSpace) < 1)
            return 1;
    } catch (const std::exception &) {
        return 1;
    }
    if (curtain) {
        try {
            const int boundary = TextToInt(texts.PeakBoundary);
            if (boundary < 1 || boundary > 99)
                return 2;
        } catch (const std::exception &) {
            return 2;
        }
    }
    return -1;
}

void StoreQuantitativeSettingsTexts(const St_QuantitativeSettingsTexts &texts, bool curtain,
                                    St_QuantitativeOption &option)
{
    // The conversions are not guarded here, so the texts must have passed
    // CheckQuantitativeSettingsTexts with the same curtain value. The boundary is stored as a
    // fraction: "40" becomes 0.4.
    option.PeakCount = TextToInt(texts.PeakNumber);
    option.PeakSpace = float(TextToFloat(texts.PeakSpace));
    if (curtain)
        option.PeakBoundary = float(TextToInt(texts.PeakBoundary) * 0.01);
}

ClQuantitativeSession::ClQuantitativeSession(ClSampleArray &samples) : m_samples(samples)
{
    // Backups are stored in list order and RestoreBackups pairs them with the samples by index, so
    // the sample list must keep its order while the session lives.
    for (ClSample *sample : samples.GetVector()) {
        m_analyses.Add(new St_QuantitativeAnalysis(sample));
        m_backups.emplace_back();
        CopyPeakTable(sample->AlleleData.AllelePeaks, m_backups.back());
        m_historyBackups.push_back(sample->AlleleEditHistories);
    }
    BuildReport();
}

// Capped because each analysis is only used for dyes below QuantitativeDyeCount.
int ClQuantitativeSession::GetDyeCount() const { return std::min(m_samples.DyeCount, QuantitativeDyeCount); }

St_QuantitativeAnalysis *ClQuantitativeSession::FindAnalysis(const ClSample *sample) const
{
    for (St_QuantitativeAnalysis *analysis : m_analyses.GetVector())
        if (analysis->sample == sample)
            return analysis;
    return nullptr;
}

std::vector<St_AllelePeak *> ClQuantitativeSession::DyePeaks(const ClSample &sample, int dye)
{
    std::vector<St_AllelePeak *> peaks;
    SelectDyePeaks(dye, sample.AlleleData.PassingPeaks, peaks, false);
    return peaks;
}

// Works in two passes so that a refusal leaves every peak as it was. The first lets
// SelectPeakSeries set the flags, notes the differences and puts the old flags back; the second
// runs after the rights check and repeats the differences as edits. Picks that change no flag
// still return true.
bool ClQuantitativeSession::ApplySeries(const std::vector<St_SeriesPick> &picks)
{
    // The flags the series choose, per pick, found on the peaks and put back.
    std::vector<std::vector<std::pair<St_AllelePeak *, bool>>> changes(picks.size());
    bool deletes = false, undeletes = false;
    for (size_t k = 0; k < picks.size(); ++k) {
        const St_SeriesPick &pick = picks[k];
        std::vector<uint8_t> before;
        for (const St_AllelePeak *peak : pick.Peaks)
            before.push_back(peak->Deleted);
        SelectPeakSeries(pick.Peaks, Option.PeakCount, int(Option.PeakSpace), pick.From, pick.To);
        for (size_t i = 0; i < pick.Peaks.size(); ++i) {
            St_AllelePeak *peak = pick.Peaks[i];
            const bool deleted = peak->Deleted != 0;
            // For example, a peak that was kept and is now flagged is noted as (peak, true) and
            // its flag goes back to 0, so that DeleteAllelePeak later makes the change itself.
            if (deleted != (before[i] != 0)) {
                changes[k].emplace_back(peak, deleted);
                (deleted ? deletes : undeletes) = true;
            }
            peak->Deleted = before[i];
        }
    }
    // Only the rights for the directions that really occur are asked for, once for all picks
    // together.
    if ((deletes && !MayEditAlleles(aeDeleteAllele)) || (undeletes && !MayEditAlleles(aeUndeleteAllele)))
        return false;
    for (size_t k = 0; k < picks.size(); ++k) {
        for (const auto &[peak, deleted] : changes[k]) {
            if (deleted)
                DeleteAllelePeak(*picks[k].Sample, *peak, Caller);
            else
                UndeleteAllelePeak(*picks[k].Sample, *peak, Caller);
        }
        if (!changes[k].empty()) {
            // Runs once per changed sample, after the last of its flags is set.
            picks[k].Sample->AlleleData.CollectActiveLocusPeaks();
            DataChanged = true;
        }
    }
    return true;
}

bool ClQuantitativeSession::FilterPeaks()
{
    // The fifth row holds the fit height. BuildReport, SampleOfRow and FindPeakCell all use this
    // number to convert between a sample's block and its rows.
    RowsPerSample = Option.AnalysisMethod == 1 ? 5 : 4;
    std::vector<St_SeriesPick> picks;
    for (ClSample *sample : m_samples.GetVector())
        picks.push_back({sample, DyePeaks(*sample, CurrentDye), 0, 999999});
    if (!ApplySeries(picks))
        return false;
    AnalyzeAll();
    // A filter that went through counts as a change even when every flag came out as before.
    DataChanged = true;
    return true;
}

bool ClQuantitativeSession::SelectRegion(ClSample &sample, int dye, int from, int to)
{
    St_QuantitativeAnalysis *analysis = FindAnalysis(&sample);
    if (!analysis || dye < 0 || dye >= QuantitativeDyeCount)
        return false;
    if (from > to)
        std::swap(from, to);
    const std::vector<St_AllelePeak *> peaks = DyePeaks(sample, dye);
    // Tested before the region is stored, so a range without a peak leaves the previous region and
    // analysis in place. Deleted peaks count too, since the series may bring them back.
    if (std::none_of(peaks.begin(), peaks.end(),
                     [&](const St_AllelePeak *p) { return p->Position >= from && p->Position <= to; }))
        return false;
    analysis->data[dye].RegionStart = from;
    analysis->data[dye].RegionEnd = to;
    if (!ApplySeries({{&sample, peaks, from, to}}))
        return false;
    AnalyzeDyePeaks(&sample, analysis, &Option, dye);
    return true;
}

void ClQuantitativeSession::AnalyzeSample(ClSample &sample, int dye)
{
    St_QuantitativeAnalysis *analysis = FindAnalysis(&sample);
    if (!analysis || dye < 0 || dye >= QuantitativeDyeCount)
        return;
    int lo = 9999999, hi = -1;
    for (const St_AllelePeak *peak : DyePeaks(sample, dye))
        if (!peak->Deleted) {
            lo = std::min(lo, peak->Position);
            hi = std::max(hi, peak->Position);
        }
    // Kept peaks at 1500 and 1620 with a spacing of 4 bp give a margin of 40 points and a region
    // from 1460 to 1660; a spacing below 3 bp still gets 30 points.
    const int margin = std::max(30, int(Option.PeakSpace * 10));
    analysis->data[dye].RegionStart = lo - margin;
    analysis->data[dye].RegionEnd = hi + margin;
    AnalyzeDyePeaks(&sample, analysis, &Option, dye);
}

void ClQuantitativeSession::AnalyzeAll()
{
    for (ClSample *sample : m_samples.GetVector())
        AnalyzeSample(*sample, CurrentDye);
}

// Rebuilds both matrices from scratch for the enabled samples and the current dye. Texts and peaks
// always have the same shape, so one bounds check serves Text and PeakAt alike.
void ClQuantitativeSession::BuildReport()
{
    const int r = RowsPerSample;
    const bool deconvolute = Option.AnalysisMethod == 1;
    std::vector<ClSample *> enabled;
    m_samples.GetEnabledSamples(enabled);
    m_texts.assign(enabled.size() * size_t(r), std::vector<std::string>(2));
    m_peaks.assign(m_texts.size(), std::vector<St_AllelePeak *>(2, nullptr));
    m_cols = 2;
    m_hasPeaks = false;
    const auto put = [&](int row, int col, std::string text, St_AllelePeak *peak) {
        // Widens every row at once to keep the matrix rectangular; samples with fewer peaks get
        // empty texts and null peaks there.
        if (col >= m_cols) {
            m_cols = col + 1;
            for (auto &line : m_texts)
                line.resize(size_t(m_cols));
            for (auto &line : m_peaks)
                line.resize(size_t(m_cols), nullptr);
        }
        m_texts[size_t(row)][size_t(col)] = std::move(text);
        if (peak)
            m_peaks[size_t(row)][size_t(col)] = peak;
    };
    for (size_t b = 0; b < enabled.size(); ++b) {
        // With four rows per sample, the third enabled sample (b = 2) starts at row 8.
        const int row = int(b) * r;
        put(row, 0, enabled[b]->GetDisplayName(false), nullptr);
        put(row + 1, 0, "Size", nullptr);
        put(row + 2, 0, "Height", nullptr);
        if (r == 5) {
            put(row + 3, 0, "Fit Height", nullptr);
            put(row + 4, 0, "Area", nullptr);
        } else {
            put(row + 3, 0, "Area", nullptr);
        }
        const St_QuantitativeAnalysis *analysis = FindAnalysis(enabled[b]);
        if (!analysis || CurrentDye < 0 || CurrentDye >= QuantitativeDyeCount)
            continue;
        const auto &d = analysis->data[CurrentDye];
        for (size_t p = 0; p < d.Peaks.size(); ++p) {
            St_AllelePeak *peak = d.Peaks[p];
            const int col = int(p) + 1;
            put(row + 1, col, FloatToText(peak->Position * 0.1, 1), peak);
            put(row + 2, col, std::to_string(peak->Height), peak);
            // The option can change before FilterPeaks updates RowsPerSample. Testing r as well
            // keeps row + 4 from running into the next sample's block or past the last row.
            if (deconvolute && d.Deconvoluted && r == 5 && p < d.FitHeights.size() && p < d.Widths.size()) {
                put(row + 3, col, std::to_string(d.FitHeights[p]), peak);
                put(row + 4, col, std::to_string(GaussianArea(d.Widths[p], d.FitHeights[p])), peak);
            } else if (!deconvolute && d.Curtained && p < d.Areas.size()) {
                put(row + 3, col, std::to_string(int(d.Areas[p])), peak);
            } else {
                // Without a matching result the cells stay blank but still carry the peak, so
                // PeakAt finds it there.
                for (int k = 3; k < r; ++k)
                    put(row + k, col, {}, peak);
            }
            m_hasPeaks = true;
        }
    }
}

const std::string &ClQuantitativeSession::Text(int row, int col) const
{
    // Returns a reference to a string that outlives the call. A reference to a real cell holds
    // only until the next BuildReport.
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= m_cols)
        return Empty;
    return m_texts[size_t(row)][size_t(col)];
}

St_AllelePeak *ClQuantitativeSession::PeakAt(int row, int col) const
{
    if (row < 0 || col < 0 || row >= GetRowCount() || col >= m_cols)
        return nullptr;
    return m_peaks[size_t(row)][size_t(col)];
}

ClSample *ClQuantitativeSession::SampleOfRow(int row) const
{
    if (row < 0 || RowsPerSample <= 0)
        return nullptr;
    // The enabled samples are read anew, so the answer fits the report only if the selection is
    // the same as at the last BuildReport. With four rows per sample, row 9 belongs to block 2.
    std::vector<ClSample *> enabled;
    m_samples.GetEnabledSamples(enabled);
    const size_t b = size_t(row / RowsPerSample);
    return b < enabled.size() ? enabled[b] : nullptr;
}

bool ClQuantitativeSession::FindPeakCell(const ClSample *sample, const St_AllelePeak *peak, int &row, int &col) const
{
    std::vector<ClSample *> enabled;
    m_samples.GetEnabledSamples(enabled);
    const auto at = std::find(enabled.begin(), enabled.end(), sample);
    // A null peak is refused because blank cells hold null as well and would match it.
    if (at == enabled.end() || !peak)
        return false;
    row = int(at - enabled.begin()) * RowsPerSample + 1;
    // The caller's row and col are used as the search variables, so they are overwritten even when
    // the peak is not found.
    for (col = 1; col < m_cols; ++col)
        if (PeakAt(row, col) == peak)
            return true;
    return false;
}

std::string ClQuantitativeSession::ReportText() const
{
    std::string text;
    for (const auto &line : m_texts) {
        for (const std::string &cell : line) {
            // A cell "152.3" is written as "152.3", a space and a tab; an empty one as two spaces
            // and a tab.
            text += cell.empty() ? " " : cell;
            text += " \t";
        }
        text += "\n";
    }
    return text;
}

bool ClQuantitativeSession::SaveReport(const std::string &path) const
{
    return !path.empty() && WriteFileAtomically(path, ReportText());
}

bool ClQuantitativeSession::IsDataChanged(bool viewerEdited)
{
    // Once true, the flag stays so for later calls with false, until RestoreBackups clears it.
    DataChanged = DataChanged || viewerEdited;
    return DataChanged;
}

void ClQuantitativeSession::RestoreBackups()
{
    for (int i = 0; i < m_samples.GetCount() && size_t(i) < m_backups.size(); ++i) {
        ClSample *sample = m_samples.GetItem(i);
        // The analyses point into the tables that are replaced.
        if (St_QuantitativeAnalysis *analysis = FindAnalysis(sample))
            for (auto &d : analysis->data)
                d = St_QuantitativeAnalysis::St_DeconvolutedData();
        CopyPeakTable(m_backups[size_t(i)], sample->AlleleData.AllelePeaks);
        // The records of the discarded edits go with them.
        sample->AlleleEditHistories = m_historyBackups[size_t(i)];
        // Regrouping must follow the copy, because the table now holds new peak records.
        sample->AlleleData.GroupPeaksByLocus();
    }
    DataChanged = false;
    // The report's cells still point to the replaced peaks until this rebuild.
    BuildReport();
}
