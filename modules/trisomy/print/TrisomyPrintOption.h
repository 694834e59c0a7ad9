#pragma once
// The choices of one trisomy printout: samples, markers, the ratio plot's
// population, and (through the print settings of the style) the table rows
// and the electropherograms' size range; one record per print form for the
// program's run.

#include "modules/trisomy/settings/TrisomySettings.h"
#include "reports/print/PrintOptions.h"

#include <cstdint>
#include <string>
#include <vector>

struct St_TrisomyPrintOption {
    explicit St_TrisomyPrintOption(St_TrisomyPrintSettings *content) : m_Content(content) {}

    uint8_t m_Action = 0;       // 0 preview, 1 print, 255 neither
    uint8_t m_SampleMode = 0;   // 0 all, 1 selected
    uint8_t m_RatioPlotMode = 0; // 0 the population, 1 the sample only
    uint8_t m_MarkerMode = 0;   // 0 all, 1 selected
    std::vector<St_StringSelection> m_Samples;
    std::vector<St_StringSelection> m_Markers;
    float m_CurrentStart = 90.0f; // bp
    float m_CurrentEnd = 500.0f;
    bool m_ShowBins = false;
    St_TrisomyPrintSettings *m_Content; // not owned
};

// The two size edits of the dialog, checked in order: the index of the first
// that is not an integer, or -1.
int CheckTrisomyPrintSizes(const std::string &start, const std::string &end);
