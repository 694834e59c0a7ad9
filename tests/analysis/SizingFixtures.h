#pragma once
// Size-standard fixtures: the 16-fragment standard of the shared runs and
// synthetic standard traces with a known scan for every fragment.

#include "analysis/SyntheticTraces.h"
#include "panels/model/SizeStandard.h"

#include <vector>

inline const std::vector<float> &StandardSizes16()
{
    static const std::vector<float> sizes{35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, 490, 500};
    return sizes;
}

inline ClSizeStandard MakeStandard(const std::vector<float> &sizes)
{
    ClSizeStandard standard;
    standard.Name = "Test";
    standard.Sizes = sizes;
    standard.SIZESTDFLAG.assign(sizes.size(), 1);
    return standard;
}

// Scan of a fragment: a gently curved mobility, 20 scans per base pair.
inline double ScanOfSize(double size)
{
    return 1500 + 20.0 * size - 0.004 * size * size;
}

struct St_StandardTrace {
    std::vector<int> trace;
    std::vector<int> scans; // one per size, -1 when left out
};

// A standard trace with every size except those listed as missing, on a
// rippled baseline; heights vary a little from peak to peak.
inline St_StandardTrace MakeStandardTrace(const std::vector<float> &sizes, const std::vector<int> &missing = {},
                                          int length = 12000)
{
    std::vector<St_TestPeak> peaks;
    St_StandardTrace out;
    for (size_t k = 0; k < sizes.size(); ++k) {
        bool skip = false;
        for (int m : missing)
            skip = skip || size_t(m) == k;
        if (skip) {
            out.scans.push_back(-1);
            continue;
        }
        const double scan = ScanOfSize(sizes[k]);
        out.scans.push_back(int(scan + 0.5));
        peaks.push_back({double(int(scan + 0.5)), 1500.0 + 300.0 * double(k % 3), 3.0});
    }
    out.trace = MakeTrace(length, peaks, 40);
    AddRipple(out.trace, 8);
    return out;
}
