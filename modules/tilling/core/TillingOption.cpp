// Reading and writing the TILLING options.

#include "modules/tilling/core/TillingOption.h"

#include "platform/ini/IniFile.h"

// The reference choice, its members and the analysed channels have no key here and keep what the
// record already holds.
void St_TillingOption::ReadFromIni(const ClIniFile &ini)
{
    // A fresh record supplies the fallbacks, so a missing key resets its field to the header's
    // initialiser even when this record held another value. The defaults thus have a single place
    // to be changed.
    const St_TillingOption d;
    const char *s = TillingSection;
    MutDataCut_Ratio = static_cast<float>(ini.ReadFloat(s, "MutDataCut_Ratio", d.MutDataCut_Ratio));
    SizeStdDye = ini.ReadInteger(s, "SizeStdDye", d.SizeStdDye);
    MinSampleScore = ini.ReadInteger(s, "MinSampleScore", d.MinSampleScore);
    StartSize = ini.ReadInteger(s, "StartSize", d.StartSize);
    EndSize = ini.ReadInteger(s, "EndSize", d.EndSize);
    SizeStdFile = ini.ReadString(s, "SizeStdFile", d.SizeStdFile);
    WholeLength = ini.ReadInteger(s, "WholeLength", d.WholeLength);
    MinPeakHeight = ini.ReadInteger(s, "MinPeakHeight", d.MinPeakHeight);
    MinPeakSNRatio = static_cast<float>(ini.ReadFloat(s, "MinPeakSNRatio", d.MinPeakSNRatio));
    MinPeakScore = static_cast<float>(ini.ReadFloat(s, "MinPeakScore", d.MinPeakScore));
    AutoDetect_MinPeakSpaceFrame = ini.ReadInteger(s, "AutoDetect_MinPeakSpaceFrame", d.AutoDetect_MinPeakSpaceFrame);
}

// The key names must match those in ReadFromIni. Values equal to the defaults are written too, so
// a later change of a default in the header does not affect a section that has been saved.
void St_TillingOption::WriteToIni(ClIniFile &ini) const
{
    const char *s = TillingSection;
    ini.WriteFloat(s, "MutDataCut_Ratio", MutDataCut_Ratio);
    ini.WriteInteger(s, "SizeStdDye", SizeStdDye);
    ini.WriteInteger(s, "MinSampleScore", MinSampleScore);
    ini.WriteInteger(s, "StartSize", StartSize);
    ini.WriteInteger(s, "EndSize", EndSize);
    ini.WriteString(s, "SizeStdFile", SizeStdFile);
    ini.WriteInteger(s, "WholeLength", WholeLength);
    ini.WriteInteger(s, "MinPeakHeight", MinPeakHeight);
    ini.WriteFloat(s, "MinPeakSNRatio", MinPeakSNRatio);
    ini.WriteFloat(s, "MinPeakScore", MinPeakScore);
    ini.WriteFloat(s, "AutoDetect_MinPeakSpaceFrame", AutoDetect_MinPeakSpaceFrame);
}
