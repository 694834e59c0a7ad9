#pragma once
// The logic of the quantitative window without widgets: one analysis and one
// peak-table backup per sample, the current dye, the peak-series filter and
// the region pick as guarded and recorded edits, the analysis of every
// sample, the report's text matrix with its peak cells, the text report and
// the restore of the backups.

#include "model/base/PeakRecords.h"
#include "model/base/PointerArray.h"
#include "model/sample/EditHistory.h"
#include "modules/trisomy/model/QuantitativeAnalysis.h"

#include <string>
#include <vector>

class ClSample;
class ClSampleArray;

// The settings dialog's fields: peak count, spacing, boundary in percent.
struct St_QuantitativeSettingsTexts {
    std::string PeakNumber, PeakSpace, PeakBoundary;
};
St_QuantitativeSettingsTexts QuantitativeSettingsTexts(const St_QuantitativeOption &option);
// The first field that fails (0 count, an integer >= 0; 1 spacing, a number
// >= 1; 2 boundary, an integer 1 to 99, checked only for Curtain), or -1.
int CheckQuantitativeSettingsTexts(const St_QuantitativeSettingsTexts &texts, bool curtain);
// After the check: the numbers into the option (the boundary only for Curtain).
void StoreQuantitativeSettingsTexts(const St_QuantitativeSettingsTexts &texts, bool curtain,
                                    St_QuantitativeOption &option);

class ClQuantitativeSession {
public:
    static constexpr const char *Caller = "QuantitativeAnalysis";
    static constexpr const char *ChangedQuestion = "Some allele peaks have been changed, save the changes?";
    static constexpr const char *SaveFailedMessage = "Fail to save report";

    explicit ClQuantitativeSession(ClSampleArray &samples);

    ClSampleArray &Samples() const { return m_samples; }
    int GetDyeCount() const;
    St_QuantitativeAnalysis *FindAnalysis(const ClSample *sample) const;
    // The dye's peaks of the sample the methods work on, deleted or not.
    static std::vector<St_AllelePeak *> DyePeaks(const ClSample &sample, int dye);

    // The best series of every sample's current dye (one rights check for the
    // whole command), then the analysis of all; false when refused.
    bool FilterPeaks();
    // The series inside [from, to] (points, either order) of the sample's dye,
    // then its analysis. A region without a peak of the dye changes nothing;
    // false then, or when refused.
    bool SelectRegion(ClSample &sample, int dye, int from, int to);
    // Every sample's region around its kept peaks of the current dye, analysed.
    void AnalyzeAll();
    void AnalyzeSample(ClSample &sample, int dye);

    // The report of the current dye: a block of rows per enabled sample
    // (name, "Size", "Height", then "Area", or "Fit Height" and "Area" under
    // Deconvolute), a column per analysed peak.
    void BuildReport();
    int GetRowCount() const { return int(m_texts.size()); }
    int GetColCount() const { return m_cols; }
    const std::string &Text(int row, int col) const;
    St_AllelePeak *PeakAt(int row, int col) const;
    // Whether some peak was reported: the report then can be saved.
    bool HasResults() const { return m_hasPeaks; }
    // The enabled sample of the row's block, or null.
    ClSample *SampleOfRow(int row) const;
    // The report cell (row, col) of the peak in the sample's "Size" row; false when none.
    bool FindPeakCell(const ClSample *sample, const St_AllelePeak *peak, int &row, int &col) const;
    // Every cell as "%s \t", an empty one as " ", rows ending "\n". Written
    // whole through a temporary file: false, leaving no partial file, when
    // writing or closing fails.
    bool SaveReport(const std::string &path) const;
    std::string ReportText() const;

    // The changed flag or an edit in a chart; the answer is kept.
    bool IsDataChanged(bool viewerEdited);
    // Every sample's peaks back from its backup, regrouped; nothing is changed then.
    void RestoreBackups();

    St_QuantitativeOption Option;
    int CurrentDye = 0;
    int RowsPerSample = 4;
    bool DataChanged = false;

private:
    // Applies the flags SelectPeakSeries chooses, as recorded edits; false
    // when the rights refuse. Each entry is a sample with its peaks and range.
    struct St_SeriesPick {
        ClSample *Sample;
        std::vector<St_AllelePeak *> Peaks;
        int From, To;
    };
    bool ApplySeries(const std::vector<St_SeriesPick> &picks);

    ClSampleArray &m_samples;
    ClPointerArray<St_QuantitativeAnalysis> m_analyses;
    std::vector<St_AllelePeakTable> m_backups;
    std::vector<std::vector<St_AlleleEditHistory>> m_historyBackups;
    std::vector<std::vector<std::string>> m_texts;
    std::vector<std::vector<St_AllelePeak *>> m_peaks;
    int m_cols = 2;
    bool m_hasPeaks = false;
};
