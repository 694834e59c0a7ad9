/*
 * Implements the panel model: a panel owns loci, a locus owns bins, and each bin points back to
 * its locus. A locus range is adjusted lazily: UpdateRange widens it to cover the bins, and it
 * runs from the add and remove hooks and from GetRange. Sorting loci depends on this, so the
 * sorting methods call GetRange on each locus first. A boundary of -1 means not set, and the limit
 * methods use -1 for no limit on that side.
 */
#include "panels/model/Panel.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "analysis/text/TextCase.h"

#include <algorithm>
#include <cstring>

namespace {

// Insertion sort: well defined for the truncated-difference keys of the
// model, which are not a strict weak ordering (near-equal keys tie).
template <class T, class Less> void InsertionSort(std::vector<T *> &items, Less less)
{
    for (size_t i = 1; i < items.size(); ++i) {
        T *item = items[i];
        size_t j = i;
        // Only a strictly smaller item moves forward, so items that tie keep their order.
        while (j > 0 && less(item, items[j - 1])) {
            items[j] = items[j - 1];
            --j;
        }
        items[j] = item;
    }
}

// strnlen stops at the end of the buffer, so text that fills it without a terminator is still read
// correctly.
std::string FixedText(const char *buffer, size_t size)
{
    return std::string(buffer, strnlen(buffer, size));
}

} // namespace

// ---- St_Allele ----

std::string St_Allele::GetLabel() const { return FixedText(Label, sizeof Label); }

void St_Allele::SetLabel(const std::string &label) { CopyStringN(Label, label.c_str(), sizeof Label); }

std::string St_Allele::GetComments() const { return FixedText(Comments, sizeof Comments); }

void St_Allele::SetComments(const std::string &comments)
{
    CopyStringN(Comments, comments.c_str(), sizeof Comments);
}

// ---- ClLocus ----

ClLocus::ClLocus(const char *name, int dye, bool enabled)
{
    // The filter points back to its own locus, so each constructor sets this pointer and Assign
    // copies the filter field by field without it.
    LocusFilter.Locus = this;
    Reset(name, dye, enabled);
    n_NucleotideRepeats = 2;
    LowerBoundary = -1.0f;
    UpperBoundary = -1.0f;
}

// The base starts empty instead of being copied, so the two loci do not share bin pointers; Assign
// then adds copies.
ClLocus::ClLocus(const ClLocus &source) : ClPointerArray<St_Allele>()
{
    LocusFilter.Locus = this;
    Assign(source);
}

ClLocus &ClLocus::operator=(const ClLocus &source)
{
    if (this != &source)
        Assign(source);
    return *this;
}

std::string ClLocus::GetMarkerTitle() const { return FixedText(MarkerTitle, sizeof MarkerTitle); }

void ClLocus::Reset(const char *name, int dye, bool enabled)
{
    Clear();
    // A null name keeps the present title.
    if (name)
        CopyStringN(MarkerTitle, name, sizeof MarkerTitle);
    DyeIndex = dye;
    Enabled = enabled ? 1 : 0;
}

void ClLocus::Assign(const ClLocus &source)
{
    if (this == &source)
        return;
    const std::string title = source.GetMarkerTitle();
    Reset(title.c_str(), source.DyeIndex, source.Enabled != 0);
    for (int i = 0; i < source.GetCount(); ++i)
        AddCopy(source.GetItem(i));
    // The range is copied after the bins, because Reset clears it and OnAdd can widen it.
    LowerBoundary = source.LowerBoundary;
    UpperBoundary = source.UpperBoundary;
    n_NucleotideRepeats = source.n_NucleotideRepeats;
    const St_LocusFilter &filter = source.LocusFilter;
    LocusFilter.MinIntensity = filter.MinIntensity;
    LocusFilter.HetroImbalancePer = filter.HetroImbalancePer;
    LocusFilter.StutterPer_N_L4 = filter.StutterPer_N_L4;
    LocusFilter.StutterPer_N_L8 = filter.StutterPer_N_L8;
    LocusFilter.StutterPer_N_R4 = filter.StutterPer_N_R4;
    LocusFilter.LocalPercent = filter.LocalPercent;
    LocusFilter.MinHeteroIntensity = filter.MinHeteroIntensity;
}

// Finds the outer edges of all bins, in any order. Without bins it returns false and leaves low at
// 1000000 and high at 0.
bool ClLocus::GetBinExtent(float &low, float &high) const
{
    low = 1000000.0f;
    high = 0.0f;
    for (int i = 0; i < GetCount(); ++i) {
        const St_Allele *bin = GetItem(i);
        low = std::min(low, bin->Size - bin->Left_Binning);
        high = std::max(high, bin->Size + bin->Right_Binning);
    }
    return low < high;
}

void ClLocus::UpdateRange()
{
    float low, high;
    if (GetBinExtent(low, high)) {
        // A boundary below 0.1 counts as not set. The range only grows here: a bin at 100 with
        // widths of 0.5 turns an unset range into 99.4 to 100.6, but a range of 90 to 110 stays.
        if (LowerBoundary < 0.1f || LowerBoundary > low)
            LowerBoundary = low - 0.1f;
        if (UpperBoundary < 0.1f || UpperBoundary < high)
            UpperBoundary = high + 0.1f;
    }
    if (LowerBoundary < 0.0f)
        LowerBoundary = 0.0f;
    if (UpperBoundary < 0.0f)
        UpperBoundary = 0.0f;
}

void ClLocus::GetRange(float &lower, float &upper)
{
    UpdateRange();
    lower = LowerBoundary;
    upper = UpperBoundary;
}

void ClLocus::SortBins()
{
    if (GetCount() < 2)
        return;
    InsertionSort(GetVector(), [](const St_Allele *a, const St_Allele *b) {
        // Sizes less than 0.01 apart tie: 100.004 and 100 differ by 0.4 after scaling, which
        // truncates to 0.
        return TruncToInt32((a->Size - b->Size) * 100.0f) < 0;
    });
}

void ClLocus::ShiftBins(float offset)
{
    for (St_Allele *bin : GetVector()) {
        bin->Size += offset;
        bin->DefSize += offset;
    }
    LowerBoundary += offset;
    UpperBoundary += offset;
}

// Stretches bin positions about one fixed boundary and moves the other; bin widths stay. With a
// range of 100 to 200 and factor 1.1 from the lower end, a bin at 150 goes to 155 and the upper
// boundary to 210.
void ClLocus::ScaleBins(float factor, bool fromLower)
{
    const int n = GetCount();
    std::vector<float> centres(n);
    for (int i = 0; i < n; ++i) {
        const float size = GetItem(i)->Size;
        centres[i] = fromLower ? LowerBoundary + factor * (size - LowerBoundary)
                               : UpperBoundary - factor * (UpperBoundary - size);
    }
    const float boundary = fromLower ? LowerBoundary + factor * (UpperBoundary - LowerBoundary)
                                     : UpperBoundary - factor * (UpperBoundary - LowerBoundary);
    // All new positions are checked before any is stored, so an overlap leaves the locus
    // unchanged. Neighbours are compared in list order, so bins not sorted by size fail this test
    // too.
    for (int k = 1; k < n; ++k)
        if (centres[k] - centres[k - 1] < GetItem(k - 1)->Right_Binning + GetItem(k)->Left_Binning)
            return;
    for (int i = 0; i < n; ++i) {
        GetItem(i)->Size = centres[i];
        GetItem(i)->DefSize = centres[i];
    }
    if (fromLower)
        UpperBoundary = boundary;
    else
        LowerBoundary = boundary;
}

// The width applies to each side, so 0.5 makes a bin 1 base pair wide.
void ClLocus::SetBinWidth(float width)
{
    for (St_Allele *bin : GetVector()) {
        bin->Left_Binning = width;
        bin->Right_Binning = width;
    }
}

void ClLocus::DeleteBin(St_Allele *bin) { Delete(bin); }

void ClLocus::OnAdd(St_Allele *bin)
{
    bin->Locus = this;
    if (bin->Size > 0.0f)
        UpdateRange();
}

// Expects the bin to be out of the list already but still readable. Removing an outermost bin
// pulls the range in: with bins at 100, 104 and 108 and widths of 0.5, removing 100 sets the lower
// boundary to 103.5 - 0.5 = 103. After the last bin the range stays.
void ClLocus::OnRemove(int, St_Allele *bin)
{
    if (GetCount() == 0)
        return;
    float low, high;
    GetBinExtent(low, high);
    if (bin->Size < low)
        LowerBoundary = low - 0.5f;
    else if (bin->Size > high)
        UpperBoundary = high + 0.5f;
    UpdateRange();
}

void ClLocus::OnClear()
{
    LowerBoundary = -1.0f;
    UpperBoundary = -1.0f;
}

// ---- ClPanel ----

ClPanel::ClPanel(const ClPanel &source) { *this = source; }

ClPanel &ClPanel::operator=(const ClPanel &source)
{
    if (this == &source)
        return *this;
    PanelName = source.PanelName;
    n_Ploidy = source.n_Ploidy;
    PanelType = source.PanelType;
    std::memcpy(Bases, source.Bases, sizeof Bases);
    Original = source.Original;
    Loci.Clear();
    for (int i = 0; i < source.Loci.GetCount(); ++i) {
        auto *locus = new ClLocus();
        locus->Assign(*source.Loci.GetItem(i));
        // A locus that the list did not take has no owner, so it is freed here.
        if (!Loci.Add(locus))
            delete locus;
    }
    return *this;
}

// Returns the first match, ignoring ASCII case; dye -1 accepts any dye.
ClLocus *ClPanel::FindLocus(const std::string &name, int dye) const
{
    for (int i = 0; i < Loci.GetCount(); ++i) {
        ClLocus *locus = Loci.GetItem(i);
        if (EqualsIgnoreAsciiCase(locus->GetMarkerTitle(), name) && (dye == -1 || locus->DyeIndex == dye))
            return locus;
    }
    return nullptr;
}

int ClPanel::GetLociOfDye(int dye, std::vector<ClLocus *> &loci) const
{
    loci.clear();
    for (int i = 0; i < Loci.GetCount(); ++i) {
        ClLocus *locus = Loci.GetItem(i);
        if (locus->DyeIndex != dye)
            continue;
        float lower, upper;
        // Called for its effect on the locus: the sort below compares LowerBoundary, which must be
        // up to date. The values themselves are not needed.
        locus->GetRange(lower, upper);
        loci.push_back(locus);
    }
    InsertionSort(loci, [](const ClLocus *a, const ClLocus *b) {
        return TruncToInt32((a->LowerBoundary - b->LowerBoundary) * 100.0f) < 0;
    });
    return static_cast<int>(loci.size());
}

void ClPanel::SortLoci()
{
    if (Loci.GetCount() < 2)
        return;
    for (ClLocus *locus : Loci.GetVector()) {
        float lower, upper;
        locus->GetRange(lower, upper);
    }
    InsertionSort(Loci.GetVector(), [](const ClLocus *a, const ClLocus *b) {
        // Loci are grouped by dye, then ordered by lower boundary; starts less than 0.1 apart tie
        // and keep their order.
        if (a->DyeIndex != b->DyeIndex)
            return a->DyeIndex < b->DyeIndex;
        return TruncToInt32((a->LowerBoundary - b->LowerBoundary) * 10.0f) < 0;
    });
}

void ClPanel::RemoveEmptyLoci()
{
    // Runs backwards so that a deletion does not shift the loci still to be visited.
    for (int i = Loci.GetCount() - 1; i >= 0; --i)
        if (Loci.GetItem(i)->GetCount() == 0)
            Loci.Delete(Loci.GetItem(i));
}

// Moves a bin to the named locus of the same dye, creating it when there is none. The bin is
// copied before the original is deleted, so callers must go on with the returned pointer. Every
// empty locus of the panel is removed as well, which can include the former owner.
St_Allele *ClPanel::MoveBinToLocus(St_Allele *bin, const std::string &name)
{
    if (!bin || !bin->Locus)
        return bin;
    ClLocus *owner = bin->Locus;
    if (owner->GetMarkerTitle() == name)
        return bin;
    ClLocus *target = FindLocus(name, owner->DyeIndex);
    if (!target) {
        target = Loci.New();
        target->Reset(name.c_str(), owner->DyeIndex, true);
    }
    St_Allele *copy = target->AddCopy(bin);
    owner->DeleteBin(bin);
    RemoveEmptyLoci();
    return copy;
}

// Gives the room a locus has between its neighbours of the same dye, measured from their bins and
// not their ranges. If the locus before ends with a bin edge at 150.5, low is 150.6.
void ClPanel::GetLocusLimits(const ClLocus *locus, float &low, float &high) const
{
    low = -1.0f;
    high = -1.0f;
    if (!locus)
        return;
    std::vector<ClLocus *> loci;
    const int n = GetLociOfDye(locus->DyeIndex, loci);
    int p = -1;
    for (int i = 0; i < n; ++i)
        if (loci[i] == locus)
            p = i;
    if (p < 0)
        return;
    float extentLow, extentHigh;
    if (p > 0) {
        loci[p - 1]->GetBinExtent(extentLow, extentHigh);
        low = extentHigh + 0.1f;
    }
    if (p < n - 1) {
        loci[p + 1]->GetBinExtent(extentLow, extentHigh);
        high = extentLow - 0.1f;
    }
}

void ClPanel::GetBinLimits(const St_Allele *bin, float &low, float &high) const
{
    low = -1.0f;
    high = -1.0f;
    if (!bin || !bin->Locus)
        return;
    const ClLocus *locus = bin->Locus;
    const int n = locus->GetCount();
    // The neighbours are those in list order, so the limits are meaningful only while the bins are
    // sorted by size.
    const int q = locus->IndexOf(bin);
    if (q > 0) {
        const St_Allele *before = locus->GetItem(q - 1);
        low = before->Size + before->Right_Binning;
    }
    if (q >= 0 && q < n - 1) {
        const St_Allele *after = locus->GetItem(q + 1);
        high = after->Size - after->Left_Binning;
    }
    // The first and last bin have no neighbour on one side, so the limit there comes from the
    // adjoining locus, and stays -1 if there is none.
    if (low < 0.0f || high < 0.0f) {
        float locusLow, locusHigh;
        GetLocusLimits(locus, locusLow, locusHigh);
        if (low < 0.0f)
            low = locusLow;
        if (high < 0.0f)
            high = locusHigh;
    }
}

void ClPanel::SetAllBinWidths(float width)
{
    for (ClLocus *locus : Loci.GetVector())
        locus->SetBinWidth(width);
}
