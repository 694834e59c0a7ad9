#pragma once
// The sample report as pages: per sample a line with its number and name, a
// note when it is disabled or its size call failed, an electropherogram per dye
// (or one with all chosen dyes) and a fixed-width table of the peaks shown.
// Layout is in millimetres; the sizes the report's designers gave in screen
// pixels are converted at 96 pixels per inch.

#include "reports/print/PrintLayer.h"
#include "reports/print/PrintOptions.h"

#include <memory>
#include <string>
#include <vector>

class ClProject;
class ClSample;
struct St_AllelePeak;

// What one chart of the report shows.
struct St_ReportChartRequest {
    const ClSample *Sample = nullptr;
    std::vector<int> Dyes;      // channels shown
    float XMin = -1, XMax = -1; // base pairs; a range of 0.01 or less: the whole trace
    bool AutoY = true;
    float YMin = 0, YMax = 0;
    bool ShowMarkers = true;
    bool ShowAlleles = true;
    bool AbideByPanel = false;
    bool AutoScaleMarkers = false;
    bool ShowXLabels = true; // base-pair labels on the top axis
    int LabelSpace = 36;     // room above the plot for the top axis labels, in pixels
    bool AlleleLabels = true;
    float WidthMm = 0, HeightMm = 0; // the chart image on the page
};

// Draws the report's charts; the painter returned is kept with the page and
// must not depend on state that changes later.
class IReportChartPainter {
public:
    virtual ~IReportChartPainter() = default;
    virtual PrintPaintFn Snapshot(const St_ReportChartRequest &request) const = 0;
    // What a snapshot of this painter does once before its first paint.
    virtual PrintPrepareFn Preparation(const PrintPaintFn &) const { return {}; }
};

class TReportPrintForm {
public:
    // Millimetres per designer pixel.
    static constexpr float Px = 25.4f / 96.0f;

    TReportPrintForm(St_SamplePrintOption &settings, const IReportChartPainter &charts);
    ~TReportPrintForm();
    TReportPrintForm(const TReportPrintForm &) = delete;
    TReportPrintForm &operator=(const TReportPrintForm &) = delete;

    // False for a null project; the selected samples may be empty.
    bool SetData(ClProject *project, const std::vector<ClSample *> *selectedSamples);
    // Rebuilds the run-time bands from the settings; also the preview's re-layout.
    void LayoutReport();
    ClPrintReport &Report() { return m_report; }
    const std::vector<std::string> &PageNames() const { return m_report.PageNames; }
    // The charts requested while generating, in order (for checks and tests).
    const std::vector<St_ReportChartRequest> &ChartRequests() const { return m_requests; }

private:
    void BuildBands();
    void BeforePrint();
    bool NeedSample();
    bool NextSample();
    bool NeedChart();
    bool NextChart();
    bool NeedPeakRow();
    void StartPage();
    bool DyeChosen(int dye) const;
    std::string PeakHeader() const;
    std::string PeakRow(const St_AllelePeak &peak, int row) const;
    int FirstColumn() const;
    // The characters of each printed column for the current chart's peaks,
    // narrowed to fit the page when the designed widths do not.
    void FitPeakColumns();

    St_SamplePrintOption &m_settings;
    const IReportChartPainter &m_charts;
    ClPrintReport m_report;
    ClProject *m_project = nullptr;
    const std::vector<ClSample *> *m_selected = nullptr;
    std::vector<ClSample *> m_allSamples;
    const std::vector<ClSample *> *m_samples = nullptr;
    int m_sampleIndex = -1, m_dyeIndex = -1, m_peakRow = -1;
    std::vector<std::string> m_columnTitles;
    std::vector<int> m_columnWidths;
    std::vector<St_AllelePeak *> m_dyePeaks;
    std::vector<size_t> m_columnChars; // per column; 0 not printed
    bool m_wrapCells = false;          // cells wider than their column wrap under it
    float m_baseChartBandHeight = 0; // millimetres
    int m_lastChartBandHeight = 0;   // whole millimetres
    bool m_chartOnPage = false;
    int m_headerSample = -1;
    int m_continuationCount = 0;
    bool m_newSample = true;
    bool m_groupChartDone = false;
    int m_pageSample = -1; // sample of the page being started
    std::vector<St_ReportChartRequest> m_requests;
    St_ReportChartRequest m_pending;

    // Bands and controls; the bands belong to the report.
    ClPrintBand *m_head = nullptr;
    ClPrintBand *m_sampleInfo = nullptr;
    ClPrintBand *m_sampleComments = nullptr;
    ClPrintBand *m_chartBand = nullptr;
    ClPrintBand *m_peakBand = nullptr;
    ClPrintShape *m_line = nullptr;
    ClPrintMemo *m_comments = nullptr;
    ClPrintLabel *m_contIndex = nullptr;
    ClPrintLabel *m_contFile = nullptr;
    ClPrintLabel *m_sampleIndexLabel = nullptr;
    ClPrintLabel *m_fileNameLabel = nullptr;
    ClPrintMemo *m_sampleCommentsMemo = nullptr;
    ClPrintImage *m_chartImage = nullptr;
    ClPrintLabel *m_dyeLabel = nullptr;
    ClPrintLabel *m_sideLabel = nullptr;
    ClPrintLabel *m_peakHeaderLabel = nullptr;
    ClPrintLabel *m_peakRowLabel = nullptr;
};
