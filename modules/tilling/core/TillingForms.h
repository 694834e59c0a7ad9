#pragma once
// The logic of the TILLING forms, headless: the options dialog's fields and
// their checks, the peak columns shared by the chart's table and the report,
// and the arrangement of the chart frame.

#include "modules/tilling/core/TillingOption.h"

#include <array>
#include <string>
#include <vector>

class ClIniFile;
struct St_TillingPeak;

// The names of the dyes 0 to 4.
inline constexpr const char *TillingDyeNames[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};
std::string TillingDyeName(int dye);

inline constexpr const char *TillingInvalidNumberMessage = "Invalid number!";

// The checked fields of the options dialog, in the order they are checked.
enum class En_TillingOptionField { None = -1, MutRatio, Start, End, MinIntensity, MinSNRatio, WholeLength };

// The texts and choices of the options dialog.
struct St_TillingOptionsForm {
    std::string SizeFile;
    std::string MutRatio;
    std::string Start;
    std::string End;
    std::string WholeLength;
    std::string MinIntensity;
    std::string MinSNRatio;
    std::vector<std::string> DyeList;
    int StdColor = -1;

    // The first dyeCount names of the dye table (at most its five).
    void FillDyeList(int dyeCount);
    // The list must be filled first: a dye outside it selects the last entry.
    void LoadOptions(const St_TillingOption &options);
    // The first field that does not parse, or None.
    En_TillingOptionField FirstInvalidField() const;
    // Only after FirstInvalidField gave None.
    void StoreOptions(St_TillingOption &options) const;
};

// A column of the peak table and of the report after "No." and "Sample".
struct St_TillingPeakColumn {
    const char *Header;
    int Width;
};
inline constexpr St_TillingPeakColumn TillingPeakColumns[7] = {
    {"Dye", 40}, {"Size", 50}, {"cSize", 50}, {"Height", 44}, {"Area", 50}, {"S/N Ratio", 52}, {"Comment", 50}};

// The seven texts of a peak. "Size" is seen from the end of the first analysed
// channel; "cSize" is the other of the two sizes.
std::array<std::string, 7> TillingPeakCells(const St_TillingPeak &peak, const St_TillingOption &options);
// The cell index (0 to 6) of the two size cells that holds OtherSize.
int TillingOtherSizeCell(const St_TillingPeak &peak, const St_TillingOption &options);

// The report's choices, kept in section "Tilling".
struct St_TillingReportSettings {
    bool ShowLowQualitySample = true; // a menu check mark only
    bool ShowNoPeakSample = true;
    bool HideRepeatSampleName = false;
    bool GroupSampleByBackGround = false; // stored only
};

// What the module keeps in section "Tilling" of the settings file: the
// options, the report's choices and the chart frame's table height.
struct St_TillingSettings {
    St_TillingOption Options;
    St_TillingReportSettings Report;
    float TableHeightRatio = 0.25f;
    // The Set Axis dialog's ranges ("SetAxis_MinX" ... "SetAxis_MaxY"),
    // written once the dialog has been confirmed or when the file had them.
    int AxisMinX = 80, AxisMaxX = 940, AxisMinY = -100, AxisMaxY = 1000;
    bool AxisStored = false;

    void ReadFromIni(const ClIniFile &ini);
    bool WriteToIni(ClIniFile &ini) const;
};
// The program's one record, exchanged with the settings file by the module's
// registered section.
St_TillingSettings &TillingSettings();

// The heights of the chart frame's parts, top to bottom.
struct St_TillingChartHeights {
    int Reference = 0;
    int Sample = 0;
    int Mutation = 0;
    int Table = 0;
};
// The charts share trunc(height x (1 - tableRatio) - titleHeight) at 32, 30
// and 38 %; the table takes the rest.
St_TillingChartHeights ArrangeTillingCharts(int frameHeight, float tableRatio, int titleHeight);
