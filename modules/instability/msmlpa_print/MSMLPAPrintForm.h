#pragma once
// The MS-MLPA printout without its widgets: one landscape page per printed
// unit and dye with the header table, the electropherogram, the probe table
// of ratios, the ratio plot and the authorisation block. The two pictures are
// drawn by the callers' painters.

#include "modules/instability/msmlpa_print/MSMLPAPrintOption.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print/PrintLayer.h"

#include <QImage>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClMSMLPA_Set;
class ClMSMLPA_Unit;
class St_MSMLPA_Options;
class ClProject;
struct St_CompareSite;

extern const char *const MSMLPAPrintTitle; // "MS-MLPA Analysis Report"

// "Normal <= 0.30 < Methylated" and the like; "!!!" for an unknown type.
std::string MSMLPAClassificationText(const St_MSMLPA_Options &options);

class ClMSMLPAPrintForm {
public:
    explicit ClMSMLPAPrintForm(St_MSMLPA_PrintOption &option);
    ~ClMSMLPAPrintForm();
    ClMSMLPAPrintForm(const ClMSMLPAPrintForm &) = delete;
    ClMSMLPAPrintForm &operator=(const ClMSMLPAPrintForm &) = delete;

    bool SetData(ClProject *project, ClMSMLPA_Set *set, ClMSMLPA_Unit *current);
    // Pages, header, tables and pictures from the options; run again by the
    // preview's re-layout and options. The page is laid out for the report's
    // page when the pages are generated.
    void PrepareReport();
    // Forgets the set and unit and frees what PrepareReport built.
    void Reset();

    // The sample and dye lists of the option before its dialog: every
    // compared unit (the current one marked) and every dye of the panel's
    // markers (marked when visible).
    static void FillSelections(St_MSMLPA_PrintOption &option, const ClMSMLPA_Set &set, const ClMSMLPA_Unit *current,
                               const ClProject *project, const char *visibleDyes);

    // The pictures of a page, in pixels of the given size; an empty image
    // leaves the picture blank.
    std::function<QImage(ClMSMLPA_Unit &unit, int dye, QSize size)> DrawTrace;
    std::function<QImage(ClMSMLPA_Unit &unit, int dye, QSize size)> DrawRatioPlot;

    ClPrintReport Report;
    ClPrintBand *MainBand;

    // What the form prints, for its tests.
    const std::vector<ClMSMLPA_Unit *> &Units() const { return m_units; }
    const std::vector<int> &Dyes() const { return m_dyes; }
    const std::array<std::vector<int>, 5> &ProbeOrder() const { return m_probeOrder; }
    const ClAnalysisHeader &Header() const { return m_header; }
    const ClAuthorisationBlock &Authorisation() const { return *m_authorisation; }
    // Column c (0 row number, 1 probe name, 2 bin size, 3 ratio), row r (0 the heads).
    const St_QRCell *ProbeCell(int c, int r) const;
    int ProbeRows() const { return m_probe[0].GetCount(); }
    std::string FileNameLine() const { return m_fileName->Caption; }
    const ClPrintImage *RatioImage() const { return m_ratioImage; }
    const ClPrintImage *TraceImage() const { return m_traceImage; }

private:
    bool MainBandNeedData();
    void BuildHeader();
    void BuildProbeTable();
    void BuildImages();
    void LayoutPage();
    void FillProbeTable(ClMSMLPA_Unit &unit, int dye);
    // The site of probe row r (from 1) on the unit's page of the dye, and its
    // index among the reference's sites; null past the dye's probes.
    const St_CompareSite *RowSite(const ClMSMLPA_Unit &unit, int dye, int r, int *index = nullptr) const;
    // The rows' heights, the head first, for the texts of every printed page.
    std::vector<float> ProbeRowHeights(float plain);
    void OrderProbes();

    St_MSMLPA_PrintOption &m_option;
    ClProject *m_project = nullptr;
    ClMSMLPA_Set *m_set = nullptr;
    ClMSMLPA_Unit *m_current = nullptr;
    ClAnalysisHeader m_header;
    std::unique_ptr<ClAuthorisationBlock> m_authorisation;
    std::array<ClPointerArray<St_QRCell>, 4> m_probe;
    St_QRCell *m_title = nullptr, *m_control = nullptr, *m_type = nullptr, *m_normalization = nullptr,
              *m_time = nullptr, *m_slope = nullptr;
    ClPrintLabel *m_sampleName, *m_machine, *m_runTime, *m_fileName;
    ClPrintImage *m_traceImage = nullptr, *m_ratioImage = nullptr;
    std::vector<ClMSMLPA_Unit *> m_units;
    std::vector<int> m_dyes;
    size_t m_unitIndex = 0, m_dyeIndex = 0;
    int m_page = 0;
    std::array<std::vector<int>, 5> m_probeOrder;
    float m_headerBottom = 0;
};
