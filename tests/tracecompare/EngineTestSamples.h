#pragma once
// Small constructed samples and panels for the comparison engine's tests.

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <cmath>
#include <memory>
#include <string>

// A sized sample of five dyes and the given points, with an empty panel link.
inline std::unique_ptr<ClSample> MakeTestSample(int columns = 3000)
{
    auto s = std::make_unique<ClSample>();
    s->AlleleData.Traces.GetMatrix().Resize(5, columns, 0.0f);
    s->AlleleData.DataStart = 0;
    s->AlleleData.DataEnd = columns - 1;
    s->Status.SizeCallScore = 100;
    s->Status.StandardDye = 4;
    return s;
}

// An allele peak at the size with a Gaussian of the height drawn into the trace.
inline St_AllelePeak *AddTestPeak(ClSample &s, int dye, float size, int height, int area = 1000,
                                  const char *name = "")
{
    St_AllelePeak *p = s.AlleleData.AllelePeaks.New();
    p->Dye = dye;
    p->Size = size;
    p->Position = int(std::lround(size * 10.0f));
    p->Start = p->Position - 15;
    p->End = p->Position + 15;
    p->Height = height;
    p->Area = area;
    p->SetAlleleName(name);
    p->QualityClass = qcPass;
    p->Score = 10.0f;
    DynMatrix &t = s.AlleleData.Traces;
    for (int x = std::max(0, p->Start - 10); x <= std::min(t.GetColCount() - 1, p->End + 10); ++x) {
        const float g = float(x - p->Position) / 3.0f;
        t.GetRow(dye)[x] += float(height) * std::exp(-0.5f * g * g);
    }
    return p;
}

inline St_Allele *AddTestBin(ClLocus &locus, const char *label, float size, float left = 0.5f, float right = 0.5f,
                             bool control = false)
{
    auto *bin = new St_Allele;
    bin->SetLabel(label);
    bin->Size = bin->DefSize = size;
    bin->Left_Binning = left;
    bin->Right_Binning = right;
    bin->Control = control ? 1 : 0;
    locus.Add(bin);
    return bin;
}

inline ClLocus *AddTestLocus(ClPanel &panel, const char *name, int dye)
{
    return panel.Loci.Add(new ClLocus(name, dye, true));
}
