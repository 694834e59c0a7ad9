/*
 * A site keeps its window in whole tenths and may also point to a bin. The numeric getters and the
 * label follow the bin live, while the texts and the ordering use the stored tenths, so a changed
 * bin reaches those only through another SetBin.
 */
#include "model/sites/PeakSite.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"

#include <charconv>

namespace {

// "%.1f" whatever the C locale.
std::string OneDecimal(double value)
{
    // The largest double has 309 digits before the point, so 400 characters also hold sign, point
    // and decimal.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 1);
    return ec == std::errc() ? std::string(text, end) : std::string();
}

} // namespace

void St_PeakSite::SetBin(St_Allele *bin)
{
    if (!bin)
        return;
    Bin = bin;
    Locus = bin->Locus;
    // A bin without a marker leaves the previous Dye in place.
    if (Locus)
        Dye = Locus->DyeIndex;
    Size = SizeToTenths(bin->Size);
    Low = SizeToTenths(bin->Size - bin->Left_Binning);
    High = SizeToTenths(bin->Size + bin->Right_Binning);
}

float St_PeakSite::GetSize() const { return Bin ? Bin->Size : static_cast<float>(Size * 0.1); }

float St_PeakSite::GetLow() const
{
    return Bin ? Bin->Size - Bin->Left_Binning : static_cast<float>(Low * 0.1);
}

float St_PeakSite::GetHigh() const
{
    return Bin ? Bin->Size + Bin->Right_Binning : static_cast<float>(High * 0.1);
}

bool St_PeakSite::IsControlProbe() const { return Bin && IsControlProbeBin(*Bin); }

std::string St_PeakSite::GetLabel() const { return Bin ? Bin->GetLabel() : Label; }

std::string St_PeakSite::GetSizeText() const { return FloatToText(Size * 0.1, FragConfig.DecimalPrecision); }

std::string St_PeakSite::GetWindowText() const
{
    // Widths, not positions: Size 1204, Low 1199 and High 1210 give "0.5 - 0.6". Converting to
    // double first keeps the integer subtraction from overflowing.
    return OneDecimal((double(Size) - Low) * 0.1) + " - " + OneDecimal((double(High) - Size) * 0.1);
}

int ComparePeakSites(const St_PeakSite *a, const St_PeakSite *b)
{
    if (a->Dye != b->Dye)
        return a->Dye < b->Dye ? -1 : 1;
    return a->Size < b->Size ? -1 : a->Size > b->Size ? 1 : 0;
}
