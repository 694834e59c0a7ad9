#pragma once
// St_PeakSite: a size window on the base-pair axis of one dye, free-standing or
// tied to a bin of a panel. The allele report's bin columns and the comparison
// sites derive from it.

#include <cstdint>
#include <string>

class ClLocus;
struct St_Allele;

struct St_PeakSite {
    int32_t Dye = 0;
    int32_t Size = 0; // centre, tenths of a base pair
    int32_t Low = 0;  // left bound, tenths of a base pair
    int32_t High = 0; // right bound, tenths of a base pair
    ClLocus *Locus = nullptr; // marker of the bin, not owned
    St_Allele *Bin = nullptr; // bin the site is tied to, not owned; null when free-standing
    uint8_t Selected = 1;
    std::string Label; // label of a free-standing site

    // Ties the site to the bin (null changes nothing): marker, dye and the
    // bin's size and bounds rounded to tenths.
    void SetBin(St_Allele *bin);
    bool HasBin() const { return Bin != nullptr; }
    // In base pairs: the bin's values while a bin is set, else the stored tenths.
    float GetSize() const;
    float GetLow() const;
    float GetHigh() const;
    // A bin is set and it is a control bin.
    bool IsControlProbe() const;
    std::string GetLabel() const;
    // The stored size with the "Chart" DecimalPrecision decimals.
    std::string GetSizeText() const;
    // Left and right widths in base pairs, "%.1f - %.1f".
    std::string GetWindowText() const;
};

// By dye, then by stored size.
int ComparePeakSites(const St_PeakSite *a, const St_PeakSite *b);
