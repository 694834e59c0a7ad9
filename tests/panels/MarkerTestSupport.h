#pragma once
// Synthetic curves and samples for the marker algorithm tests.

#include "panels/markers/MarkerSample.h"

#include <cmath>
#include <memory>
#include <vector>

// A curve of the given length with Gaussian peaks (sigma in points).
inline std::vector<float> GaussianCurve(int length, const std::vector<std::pair<int, float>> &peaks,
                                        float sigma = 3.0f)
{
    std::vector<float> curve(static_cast<size_t>(length), 0.0f);
    for (const auto &[position, height] : peaks)
        for (int i = std::max(0, position - 40); i < std::min(length, position + 41); ++i) {
            const float d = static_cast<float>(i - position);
            curve[static_cast<size_t>(i)] += height * std::exp(-d * d / (2.0f * sigma * sigma));
        }
    return curve;
}

// A sample whose peak lists are built from (position, height, score) triples of one dye.
class ClSyntheticSample {
public:
    struct Peak {
        int position;
        int height;
        float score;
    };

    ClSyntheticSample(int dye, const std::vector<Peak> &peaks, float sigma = 3.0f)
    {
        for (const Peak &p : peaks) {
            auto peak = std::make_shared<St_AllelePeak>();
            peak->Dye = dye;
            peak->Position = p.position;
            peak->Height = p.height;
            peak->Score = p.score;
            m_peaks.push_back(std::move(peak));
        }
        m_sigma = sigma;
    }

    St_MarkerSample View() const
    {
        St_MarkerSample view;
        for (const auto &peak : m_peaks) {
            view.AllelePeaks.push_back(peak.get());
            view.AcceptedPeaks.push_back(peak.get());
            view.DetectedPeaks.push_back(peak.get());
        }
        view.TypicalPeakWidth = m_sigma;
        return view;
    }

private:
    std::vector<std::shared_ptr<St_AllelePeak>> m_peaks; // shared by copies
    float m_sigma;
};
