#pragma once
// The probability texts a trace-compare chart draws over the peaks of its
// shown dyes: each peak scored against its trace, kept per chart and scored
// again only for a dye whose trace, data window or peaks changed.

#include <cstdint>
#include <string>
#include <vector>

class ClSample;
struct St_AllelePeak;

struct St_PeakProbability {
    int Position = 0;   // trace point, tenths of a base pair
    int TraceValue = 0; // the truncated trace there
    float Probability = 0.0f;
};

// What a text is drawn over: the chart's base-pair window and value range,
// and its plot rectangle.
struct St_ProbabilityFrame {
    double XMin = 0.0, XMax = 0.0;
    double YMin = 0.0, YMax = 0.0;
    int PlotLeft = 0, PlotTop = 0, PlotWidth = 0, PlotHeight = 0;
};

struct St_ProbabilityText {
    int X = 0, Y = 0; // the text's origin
    int Dye = 0;
    std::string Text; // "%.5f"
};

class ClPeakProbabilityCache {
public:
    // The probabilities of the dye's peaks (table order) on the sample's
    // allele-stage trace; a peak outside the trace has none.
    const std::vector<St_PeakProbability> &Get(const ClSample &sample, const std::vector<St_AllelePeak *> &peaks,
                                               int dye);
    void Clear() { m_dyes.clear(); }
    // How many times a dye was scored (for tests).
    int GetScoreCount() const { return m_scores; }

private:
    struct St_DyeEntry {
        const ClSample *Sample = nullptr;
        uint64_t TraceHash = 0;
        int Length = -1, First = 0, Last = 0;
        std::vector<int> Positions; // of every peak of the dye, in table order
        std::vector<St_PeakProbability> Values;
    };
    std::vector<St_DyeEntry> m_dyes;
    std::vector<int> m_positions; // of the dye asked for, reused between calls
    int m_scores = 0;
};

// The texts of the probabilities whose position lies in the base-pair window;
// none for a window or value range below 0.001.
std::vector<St_ProbabilityText> LayoutPeakProbabilities(const std::vector<St_PeakProbability> &values, int dye,
                                                        const St_ProbabilityFrame &frame);
