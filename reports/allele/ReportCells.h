#pragma once
// The objects attached to report cells: they point at the samples, peaks,
// markers and sites a cell stands for and own none of them.

#include "model/sites/PeakSite.h"

class ClSample;
class ClLocus;
struct St_AllelePeak;

struct St_CellData {
    ClSample *Sample = nullptr; // null for a cell that stands for a marker alone
    St_AllelePeak *Peak = nullptr;
    int Dye = -1;
    int Point = -1;         // data point (trace index)
    bool IsMessage = false; // the cell holds a message about its sample

    St_CellData(ClSample *sample, int dye, int point) : Sample(sample), Dye(dye), Point(point) {}
    virtual ~St_CellData() = default;
    St_CellData(const St_CellData &) = default;
    St_CellData &operator=(const St_CellData &) = default;

    virtual ClSample *GetSample() const { return Sample; }
    // The trace value of the layer (0 raw, 1 sized, 2 allele) at (Dye, Point),
    // rounded; 0 without a sample or outside the layer's matrix.
    int GetIntensity(int layer) const;
};

struct St_AlleleCellData : St_CellData {
    St_AllelePeak *AllelePeak = nullptr;
    St_PeakSite *Site = nullptr; // a bin column, or a compare site of a derived report
    ClLocus *Marker = nullptr;
    bool ShowQualityIcon = false;

    St_AlleleCellData(ClSample *sample, int dye, int point) : St_CellData(sample, dye, point) {}
    St_AlleleCellData(ClSample *sample, ClLocus *marker);
    St_AlleleCellData(ClSample *sample, St_AllelePeak *peak, bool icon);
};

// A bin column of the Bin Table; the shown flag is the site's Selected.
struct St_BinSite : St_PeakSite {
    bool IsShown() const { return Selected != 0; }
};
