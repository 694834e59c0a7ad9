#pragma once
// Test support for the SNP module: hand-made SNPlex and SNaPshot samples whose
// peaks are triangles on the allele trace, so that each slope is known.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <memory>
#include <string>
#include <vector>

// One allele peak of a hand-made sample: its size in base pairs, its height
// and its flank width in points (slope = height / flank).
struct St_TrianglePeak {
    float size = 0;
    int height = 0;
    int flank = 1;
    const char *comment = "";
    bool deleted = false;
};

class ClSNPTestProject {
public:
    // SNPlex: one dye-0 marker per name with the given bin count; bins at
    // 100 + 20 m + 10 b bp, half-width 0.5.
    static ClSNPTestProject SNPlex(const std::vector<int> &binCounts);
    // SNaPshot: markers "snp<m>a" and "snp<m>b" with one bin each, at
    // 100 + 20 m and 110 + 20 m bp.
    static ClSNPTestProject SNaPshot(int snpCount);

    // A sample with the given peaks on dye 0; its passing peaks are grouped.
    ClSample &AddSample(const std::vector<St_TrianglePeak> &peaks);
    std::vector<ClSample *> Samples() const;
    float BinSize(int marker, int bin) const;

    std::unique_ptr<ClPanel> panel = std::make_unique<ClPanel>();
    std::vector<std::unique_ptr<ClSample>> samples;
    int analysisType = 0;
};
