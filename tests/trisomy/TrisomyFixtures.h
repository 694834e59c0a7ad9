#pragma once
// Hand-made samples for the trisomy tests: one panel of dye-0 markers and,
// per sample, the called peaks of each marker.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

struct St_MadePeak {
    float sizeBp;
    int height;
    bool confirmed = false;
    int area = 0; // 0: ten times the height
};

using MadeMarker = std::vector<St_MadePeak>;

// Samples over one panel of the given number of markers M0, M1, ...
class ClSamples {
public:
    explicit ClSamples(int markers)
    {
        for (int m = 0; m < markers; ++m)
            panel.Loci.Add(new ClLocus(("M" + std::to_string(m)).c_str(), 0, true));
    }

    ClSample *Add(const std::vector<MadeMarker> &markers)
    {
        auto sample = std::make_unique<ClSample>();
        sample->Panel = &panel;
        ClAlleleData &layer = sample->AlleleData;
        layer.MarkerPeaks.assign(size_t(panel.Loci.GetCount()), {});
        for (size_t m = 0; m < markers.size(); ++m)
            for (const St_MadePeak &made : markers[m]) {
                St_AllelePeak *p = layer.AllelePeaks.New();
                p->Dye = 0;
                p->Size = made.sizeBp;
                p->Position = int(std::lround(made.sizeBp * 10));
                p->Height = made.height;
                p->Area = made.area ? made.area : made.height * 10;
                p->Start = p->Position - 5;
                p->End = p->Position + 5;
                p->Confirmed = made.confirmed;
                p->SetAlleleName(std::to_string(int(made.sizeBp)).c_str());
                layer.MarkerPeaks[m].push_back(p);
            }
        samples.push_back(std::move(sample));
        return samples.back().get();
    }

    ClPanel panel;
    std::vector<std::unique_ptr<ClSample>> samples;
};
