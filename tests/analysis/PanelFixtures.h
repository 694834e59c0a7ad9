#pragma once
// Small panels for the calling tests.

#include "panels/model/Panel.h"

#include <string>
#include <utility>
#include <vector>

struct St_TestBin {
    std::string label;
    float size;
    float window = 0.5f;
};

// Appends a marker with its bins; its range follows the bins (0.1 bp beyond
// their windows) unless a range is given.
inline ClLocus *AddLocus(ClPanel &panel, const char *name, int dye, const std::vector<St_TestBin> &bins,
                         int repeat = 4, float lower = -1, float upper = -1, bool enabled = true)
{
    auto *locus = new ClLocus(name, dye, enabled);
    locus->n_NucleotideRepeats = repeat;
    for (const St_TestBin &b : bins) {
        St_Allele bin;
        bin.SetLabel(b.label);
        bin.Size = bin.DefSize = b.size;
        bin.Left_Binning = bin.Right_Binning = b.window;
        locus->AddCopy(&bin);
    }
    if (lower >= 0) {
        locus->LowerBoundary = lower;
        locus->UpperBoundary = upper;
    }
    panel.Loci.Add(locus);
    return locus;
}

inline St_TestBin Bin(const std::string &label, float size, float window = 0.5f)
{
    return {label, size, window};
}
