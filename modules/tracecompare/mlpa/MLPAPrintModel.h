#pragma once
// What the MLPA printout prints, without the page layer: the samples, dyes
// and probe order chosen in the print options, the sequence and names of the
// sample and summary pages, the header texts, and the texts and shading of
// the probe table and the summary table.

#include <string>
#include <vector>

class ClPanel;
class ClSample;
class ClTraceCompareSet;
class ClTraceCompareUnit;
class St_TraceCompareOption;
struct St_MLPAPrintOption;

inline constexpr const char *MLPANothingToPrintMessage = "Nothing to print";

// The print options before the dialog: the samples (the current unit's
// selected), the dyes that carry markers (those shown selected), whether the
// reference is the set's synthetic control.
void FillMLPAPrintOptions(St_MLPAPrintOption &option, ClTraceCompareSet &set, const ClTraceCompareUnit *current,
                          const ClPanel *panel, const bool shownDyes[5]);

// Header values.
std::string MLPACompareTypeText(int compareType);
std::string MLPAClassificationText(const St_TraceCompareOption &options);
std::string MLPANormalizationText(const St_TraceCompareOption &options, bool adjusted);

// One page of the printout.
struct St_MLPAPrintPage {
    bool Summary = false;
    ClTraceCompareUnit *Unit = nullptr; // sample pages
    int Dye = 0;
    int FirstColumn = 0; // summary pages: the first sample column
    int Columns = 0;     // summary pages: the sample columns on the page
    std::string Name;
};

// One row of a probe table or a summary table.
struct St_MLPAProbeRow {
    int Site = 0; // index into the set's sites
    std::string Name, Size;
    bool Control = false; // printed bold
};

class ClMLPAPrintModel {
public:
    ClMLPAPrintModel(ClTraceCompareSet &set, ClTraceCompareUnit *current);

    // The units, dyes and probe order of the options; false (nothing
    // prepared) when they leave no unit or no dye.
    bool Prepare(const St_MLPAPrintOption &option);

    // The pages in order: per unit each dye, then with the summary switch per
    // dye the summary pages of columnsPerPage samples. Names follow the
    // program-wide memory of the last named sample; without names the
    // memory stays as it is.
    std::vector<St_MLPAPrintPage> Pages(bool summary, int columnsPerPage, bool withNames = true) const;

    // The name of sample page pageNumber (from 1): the sample's file name
    // without extension, the dye when several are printed, and the repeat
    // counter while the pages stay with one sample.
    std::string SamplePageName(int pageNumber, const ClSample *sample, int dye) const;

    // The probes of the dye in print order.
    std::vector<St_MLPAProbeRow> ProbeRows(int dye) const;
    // The ratio text of the unit at the site (" " for an invalid sample) and
    // whether it is shaded (a loss or a gain).
    std::string RatioText(const ClTraceCompareUnit &unit, int site, bool &shaded, const char *invalid = " ") const;
    // The site's "# / Mean / SE".
    std::string SiteStatisticsText(int site) const;

    const std::vector<ClTraceCompareUnit *> &PrintUnits() const { return m_units; }
    const std::vector<int> &PrintDyes() const { return m_dyes; }
    const std::vector<int> &DyeProbes(int dye) const { return m_probes[dye]; }
    ClTraceCompareSet &CompareSet() const { return m_set; }

private:
    ClTraceCompareSet &m_set;
    ClTraceCompareUnit *m_current;
    std::vector<ClTraceCompareUnit *> m_units;
    std::vector<int> m_dyes;
    std::vector<int> m_probes[5];
};

// The summary table's room: probe rows (with the header row) and sample
// columns on a band of the size, in millimetres.
struct St_MLPASummaryGeometry {
    int Rows = 0, Columns = 0;
};
inline constexpr float MLPASummaryRowHeight = 3.8f;
inline constexpr float MLPASummaryFixedWidths[4] = {7.8f, 18.0f, 11.0f, 22.0f};
inline constexpr float MLPASummarySampleWidth = 25.0f;
St_MLPASummaryGeometry MLPASummaryGeometry(float bandWidth, float bandHeight, float titleTop, float titleHeight);

// Forgets the last named sample (tests).
void ResetMLPAPageNames();
