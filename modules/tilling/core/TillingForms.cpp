/*
 * Moves the TILLING options between the settings file, the option record and the dialog's texts,
 * and lays out the peak rows and chart frame. For the dialog, the dye list is filled first,
 * LoadOptions turns the record into texts, FirstInvalidField tests them, and StoreOptions converts
 * them back. The peak cells and the index of the other size depend on the same test of the first
 * analysed channel and must change together. The settings record is shared by its callers through
 * one static object, which is read from and written to the ini section.
 */
#include "modules/tilling/core/TillingForms.h"

#include <utility>

#include "analysis/text/TextConvert.h"
#include "modules/tilling/core/Tilling.h"
#include "platform/ini/IniFile.h"

#include <algorithm>
#include <exception>

std::string TillingDyeName(int dye) { return dye >= 0 && dye < 5 ? TillingDyeNames[dye] : std::string(); }

void St_TillingOptionsForm::FillDyeList(int dyeCount)
{
    DyeList.clear();
    // A count of zero or less leaves the list empty. Entries stand in dye order from 0, so a list
    // index is also the dye number.
    for (int i = 0; i < std::min(dyeCount, 5); ++i)
        DyeList.emplace_back(TillingDyeNames[i]);
}

void St_TillingOptionsForm::LoadOptions(const St_TillingOption &options)
{
    SizeFile = options.SizeStdFile;
    MutRatio = FloatToText(options.MutDataCut_Ratio, 2);
    const int count = static_cast<int>(DyeList.size());
    // A stored dye 3 stays 3 in a list of four, but becomes 2 in a list of three. An empty list
    // gives -1, no selection.
    StdColor = options.SizeStdDye >= 0 && options.SizeStdDye < count ? options.SizeStdDye : count - 1;
    Start = std::to_string(options.StartSize);
    End = std::to_string(options.EndSize);
    WholeLength = std::to_string(options.WholeLength);
    MinIntensity = std::to_string(options.MinPeakHeight);
    MinSNRatio = FloatToText(options.MinPeakSNRatio, 1);
}

namespace {

// Runs the same conversion as StoreOptions and discards the value, so a text accepted here also
// converts there.
bool ParsesAsInt(const std::string &text)
{
    try {
        (void)TextToInt(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

bool ParsesAsFloat(const std::string &text)
{
    try {
        (void)TextToFloat(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// Tests in the order of the enum, so the caller learns of the first field to correct. A field
// passes when its text converts; its range and the order of Start and End are not compared.
En_TillingOptionField St_TillingOptionsForm::FirstInvalidField() const
{
    if (!ParsesAsFloat(MutRatio))
        return En_TillingOptionField::MutRatio;
    if (!ParsesAsInt(Start))
        return En_TillingOptionField::Start;
    if (!ParsesAsInt(End))
        return En_TillingOptionField::End;
    if (!ParsesAsInt(MinIntensity))
        return En_TillingOptionField::MinIntensity;
    if (!ParsesAsFloat(MinSNRatio))
        return En_TillingOptionField::MinSNRatio;
    if (!ParsesAsInt(WholeLength))
        return En_TillingOptionField::WholeLength;
    return En_TillingOptionField::None;
}

// The fields are assigned one after another, and a conversion that throws would leave the record
// half updated; hence the check beforehand. Options without a dialog field, such as
// MinSampleScore, keep their values.
void St_TillingOptionsForm::StoreOptions(St_TillingOption &options) const
{
    options.SizeStdFile = SizeFile;
    options.MutDataCut_Ratio = static_cast<float>(TextToFloat(MutRatio));
    options.MinPeakSNRatio = static_cast<float>(TextToFloat(MinSNRatio));
    options.SizeStdDye = StdColor;
    options.StartSize = TextToInt(Start);
    options.EndSize = TextToInt(End);
    options.WholeLength = TextToInt(WholeLength);
    options.MinPeakHeight = TextToInt(MinIntensity);
}

int TillingOtherSizeCell(const St_TillingPeak &peak, const St_TillingOption &options)
{
    // Must mirror the cell order in TillingPeakCells, where GetSizeText(true) lands in cell 2 for
    // the first channel and in cell 1 for another.
    return peak.Channel == options.Channels[0] ? 2 : 1;
}

std::array<std::string, 7> TillingPeakCells(const St_TillingPeak &peak, const St_TillingOption &options)
{
    const bool first = peak.Channel == options.Channels[0];
    // The order must match TillingPeakColumns. Swapping the two size texts by channel lets the
    // "Size" column count from the same end for both channels.
    return {TillingDyeName(peak.Channel), peak.GetSizeText(!first), peak.GetSizeText(first),
            std::to_string(peak.Height),  std::to_string(peak.Area),  peak.GetSNText(),
            std::string(peak.Comment)};
}

St_TillingChartHeights ArrangeTillingCharts(int frameHeight, float tableRatio, int titleHeight)
{
    // For a frame of 600, ratio 0.25 and title 20, h is 430 and the charts get 137, 129 and 163. A
    // frame too low for the title gives 0 instead of a negative height.
    const int h = std::max(0, static_cast<int>(static_cast<double>(frameHeight) * (1.0 - tableRatio) - titleHeight));
    St_TillingChartHeights heights;
    heights.Reference = static_cast<int>(0.32 * h);
    heights.Sample = static_cast<int>(0.30 * h);
    heights.Mutation = static_cast<int>(0.38 * h);
    // Taking the remainder hands the pixels lost by truncation to the table: 151 in the same
    // example.
    heights.Table = std::max(0, frameHeight - titleHeight - heights.Reference - heights.Sample - heights.Mutation);
    return heights;
}

void St_TillingSettings::ReadFromIni(const ClIniFile &ini)
{
    Options.ReadFromIni(ini);
    // From here on a missing key keeps the record's current value, unlike the options above, which
    // fall back to fresh defaults.
    Report.ShowLowQualitySample = ini.ReadBool(TillingSection, "Report_ShowLowQualitySample", Report.ShowLowQualitySample);
    Report.ShowNoPeakSample = ini.ReadBool(TillingSection, "Report_ShowNoPeakSample", Report.ShowNoPeakSample);
    Report.HideRepeatSampleName = ini.ReadBool(TillingSection, "Report_HideRepeatSampleName", Report.HideRepeatSampleName);
    Report.GroupSampleByBackGround =
        ini.ReadBool(TillingSection, "Report_GroupSampleByBackGround", Report.GroupSampleByBackGround);
    TableHeightRatio = static_cast<float>(ini.ReadFloat(TillingSection, "Chart_TableHeightRatio", TableHeightRatio));
    AxisStored = false;
    for (auto [key, value] : {std::pair{"SetAxis_MinX", &AxisMinX}, std::pair{"SetAxis_MaxX", &AxisMaxX},
                              std::pair{"SetAxis_MinY", &AxisMinY}, std::pair{"SetAxis_MaxY", &AxisMaxY}}) {
        // One of the four keys is enough to mark the ranges as stored; the next write then puts
        // out the full set.
        AxisStored = AxisStored || ini.ValueExists(TillingSection, key);
        *value = ini.ReadInteger(TillingSection, key, *value);
    }
}

bool St_TillingSettings::WriteToIni(ClIniFile &ini) const
{
    Options.WriteToIni(ini);
    // The chain stops at the first write that reports failure, leaving the later keys unwritten.
    return ini.WriteBool(TillingSection, "Report_ShowLowQualitySample", Report.ShowLowQualitySample) &&
           ini.WriteBool(TillingSection, "Report_ShowNoPeakSample", Report.ShowNoPeakSample) &&
           ini.WriteBool(TillingSection, "Report_HideRepeatSampleName", Report.HideRepeatSampleName) &&
           ini.WriteBool(TillingSection, "Report_GroupSampleByBackGround", Report.GroupSampleByBackGround) &&
           ini.WriteFloat(TillingSection, "Chart_TableHeightRatio", TableHeightRatio) &&
           (!AxisStored || (ini.WriteInteger(TillingSection, "SetAxis_MinX", AxisMinX) &&
                            ini.WriteInteger(TillingSection, "SetAxis_MaxX", AxisMaxX) &&
                            ini.WriteInteger(TillingSection, "SetAxis_MinY", AxisMinY) &&
                            ini.WriteInteger(TillingSection, "SetAxis_MaxY", AxisMaxY)));
}

St_TillingSettings &TillingSettings()
{
    // Built on the first call, so other static objects may use it whatever their initialisation
    // order.
    static St_TillingSettings settings;
    return settings;
}
