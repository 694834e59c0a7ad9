/*
 * Holds the defaults of the trisomy settings for two analysis styles and moves the settings to and
 * from an ini file. Reading and writing share one key list, ExchangeKeys, which works through a
 * ClTrisomyKeys object that knows the direction. The global TrisomyConfig keeps one record per
 * style, GetTrisomySettings picks the current one, and RegisterTrisomyModule hooks resetting,
 * loading and saving of that global into the module's settings sections.
 */
#include "modules/trisomy/settings/TrisomySettings.h"

#include "platform/ini/IniFile.h"

#include <type_traits>

// Style 1 selects the second value of each pair of defaults and any other number the first, so the
// lower and upper ratios are 0.8 and 1.4 for style 1 but 0.7 and 1.5 for style 0.
void St_TrisomyAnalysisSettings::SetDefaults(int style)
{
    const bool qstr = style == 1;
    MinPeakHeight = qstr ? 50.0f : 100.0f;
    MinHeightRatio = 0.3f;
    AnalysisMethod = 0;
    AnalysisDataType = 0;
    IsUseCorrectedRatio = true;
    IsApplyMinMaxRatio = true;
    IsDevidedByLargerSize = true;
    QuantifyByMethod = qstr ? 1 : 0;
    LowerRatio = qstr ? 0.8f : 0.7f;
    UpperRatio = qstr ? 1.4f : 1.5f;
    LayoutType = 0;
    IsShowFitLine = true;
    IsShowInitData = true;
    // Kept in the record because ExchangeKeys needs it to find the fallback values while reading.
    Style = static_cast<uint8_t>(style);
}

// Vertical comes from the base class and is set here with the switches, so style 1 starts with one
// line per sample and marker.
void St_TrisomyReportSettings::SetDefaults(int style)
{
    const bool qstr = style == 1;
    Vertical = qstr;
    REP_IsShowPeakNumber = true;
    REP_IsShowTrisomyType = true;
    REP_IsShowPeakSize = true;
    REP_IsShowPeakRatio = qstr;
    REP_IsShowPeakHeight = !qstr;
    REP_IsShowPeakArea = qstr;
    REP_IsShowPeakStartEnd = false;
    REP_IsShowOddScore = !qstr;
    REP_IsShowOnlyTrisomy = false;
    REP_IsHideExtraSampleNames = true;
}

// Of the base class only Vertical takes part. A new switch must be added to this list by hand,
// unlike in the sibling structs with defaulted comparison, and the comparison of
// St_TrisomySettings depends on it.
bool St_TrisomyReportSettings::operator==(const St_TrisomyReportSettings &other) const
{
    return Vertical == other.Vertical && REP_IsShowPeakNumber == other.REP_IsShowPeakNumber &&
           REP_IsShowTrisomyType == other.REP_IsShowTrisomyType && REP_IsShowPeakSize == other.REP_IsShowPeakSize &&
           REP_IsShowPeakRatio == other.REP_IsShowPeakRatio && REP_IsShowPeakHeight == other.REP_IsShowPeakHeight &&
           REP_IsShowPeakArea == other.REP_IsShowPeakArea && REP_IsShowPeakStartEnd == other.REP_IsShowPeakStartEnd &&
           REP_IsShowOddScore == other.REP_IsShowOddScore && REP_IsShowOnlyTrisomy == other.REP_IsShowOnlyTrisomy &&
           REP_IsHideExtraSampleNames == other.REP_IsHideExtraSampleNames;
}

void St_TrisomyPrintSettings::SetDefaults(int style)
{
    // For another style the switches keep what they had; in a newly constructed object that is
    // false, and 0 for the size range.
    if (style == 0 || style == 1) {
        const bool qstr = style == 1;
        PR_IsShowAlleleSize = true;
        PR_IsShowAlleleHeightArea = true;
        PR_IsShowAlleleRatio = qstr;
        PR_IsShowOddScore = !qstr;
        PR_IsShowRatioPlot = false;
        PR_IsAutoScaleMarker = false;
        PR_ShowSizeRange = 1;
    }
    PR_CustomStartSize = 30;
    PR_CustomEndSize = 500;
}

void St_TrisomySettings::SetDefaults(int style)
{
    Analysis.SetDefaults(style);
    Report.SetDefaults(style);
    Print.SetDefaults(style);
}

namespace {

// Reads or writes one key; bools and bytes go through the integer forms.
class ClTrisomyKeys {
public:
    // One of the two files must be given: a non-null input file means reading, otherwise the
    // output file is written. The section name is held by reference and must outlive this object.
    ClTrisomyKeys(const ClIniFile *in, ClIniFile *out, const std::string &section)
        : m_in(in), m_out(out), m_section(section)
    {
    }

    template <class T> void Integer(const char *key, T &field)
    {
        if (m_in) {
            // The present field value is passed as the default, which is how a missing key leaves
            // the field alone.
            const int32_t value = m_in->ReadInteger(m_section, key, static_cast<int32_t>(field));
            if constexpr (std::is_same_v<T, bool>)
                field = value != 0;
            else
                field = static_cast<T>(value);
        } else {
            // After one failed write the short circuit skips the remaining writes, and Ok reports
            // false.
            m_ok = m_ok && m_out->WriteInteger(m_section, key, static_cast<int32_t>(field));
        }
    }

    // An integer that selects one of count choices; a value read outside
    // 0 .. count - 1 (a byte field after taking its low byte) gives fallback.
    template <class T> void Choice(const char *key, T &field, int count, T fallback)
    {
        Integer(key, field);
        if (m_in) {
            // The check sees the field after conversion. For a byte field with 3 choices, a stored
            // 258 becomes 2 and is accepted, while -1 becomes 255 and gives the fallback. When
            // writing, the value goes out unchecked.
            const int32_t value = static_cast<int32_t>(field);
            if (value < 0 || value >= count)
                field = fallback;
        }
    }

    void Float(const char *key, float &field)
    {
        if (m_in)
            field = static_cast<float>(m_in->ReadFloat(m_section, key, field));
        else
            m_ok = m_ok && m_out->WriteFloat(m_section, key, field);
    }

    bool Ok() const { return m_ok; }

private:
    const ClIniFile *m_in;
    ClIniFile *m_out;
    const std::string &m_section;
    bool m_ok = true;
};

// The keys in their written order; reading takes IsApplyMinMaxRatio first.
// The fields that select a choice read as the style's default when out of range.
template <class Settings> void ExchangeKeys(ClTrisomyKeys &keys, Settings &s, bool reading)
{
    auto &a = s.Analysis;
    auto &r = s.Report;
    auto &p = s.Print;
    // Style has no key of its own, so the record must carry the right one before reading: an
    // invalid QuantifyByMethod becomes 1 in a style 1 record and 0 in a style 0 record.
    const St_TrisomySettings defaults(a.Style);
    keys.Choice("QuantifyByMethod", a.QuantifyByMethod, 2, defaults.Analysis.QuantifyByMethod);
    keys.Choice("AnalysisMethod", a.AnalysisMethod, 2, defaults.Analysis.AnalysisMethod);
    keys.Choice("AnalysisDataType", a.AnalysisDataType, 3, defaults.Analysis.AnalysisDataType);
    if (reading) {
        keys.Integer("IsApplyMinMaxRatio", a.IsApplyMinMaxRatio);
        keys.Integer("IsUseCorrectedRatio", a.IsUseCorrectedRatio);
    } else {
        keys.Integer("IsUseCorrectedRatio", a.IsUseCorrectedRatio);
        keys.Integer("IsApplyMinMaxRatio", a.IsApplyMinMaxRatio);
    }
    // Key names are the file format, spelling included; a renamed key would no longer find the
    // values already saved and the field would keep its earlier value.
    keys.Integer("IsDevidedByLargerSize", a.IsDevidedByLargerSize);
    keys.Float("MinPeakHeight", a.MinPeakHeight);
    keys.Float("MinHeightRatio", a.MinHeightRatio);
    keys.Float("LowerRatio", a.LowerRatio);
    keys.Float("UpperRatio", a.UpperRatio);
    keys.Choice("LayoutType", a.LayoutType, 3, defaults.Analysis.LayoutType);
    keys.Integer("IsShowFitLine", a.IsShowFitLine);
    keys.Integer("IsShowInitData", a.IsShowInitData);
    keys.Integer("REP_IsShowPeakNumber", r.REP_IsShowPeakNumber);
    keys.Integer("REP_IsShowTrisomyType", r.REP_IsShowTrisomyType);
    keys.Integer("REP_IsShowPeakSize", r.REP_IsShowPeakSize);
    keys.Integer("REP_IsShowPeakRatio", r.REP_IsShowPeakRatio);
    keys.Integer("REP_IsShowPeakHeight", r.REP_IsShowPeakHeight);
    keys.Integer("REP_IsShowPeakArea", r.REP_IsShowPeakArea);
    keys.Integer("REP_IsShowPeakStartEnd", r.REP_IsShowPeakStartEnd);
    keys.Integer("REP_IsShowOddScore", r.REP_IsShowOddScore);
    keys.Integer("REP_IsShowOnlyTrisomy", r.REP_IsShowOnlyTrisomy);
    keys.Integer("REP_IsHideExtraSampleNames", r.REP_IsHideExtraSampleNames);
    // The key differs from the field name, which is inherited from the common report settings.
    keys.Integer("REP_IsVertical", r.Vertical);
    keys.Integer("PR_IsShowAlleleSize", p.PR_IsShowAlleleSize);
    keys.Integer("PR_IsShowAlleleHeightArea", p.PR_IsShowAlleleHeightArea);
    keys.Integer("PR_IsShowAlleleRatio", p.PR_IsShowAlleleRatio);
    keys.Integer("PR_IsShowOddScore", p.PR_IsShowOddScore);
    keys.Integer("PR_IsShowRatioPlot", p.PR_IsShowRatioPlot);
    keys.Integer("PR_IsAutoScaleMarker", p.PR_IsAutoScaleMarker);
    keys.Choice("PR_ShowSizeRange", p.PR_ShowSizeRange, 3, defaults.Print.PR_ShowSizeRange);
    keys.Integer("PR_CustomStartSize", p.PR_CustomStartSize);
    keys.Integer("PR_CustomEndSize", p.PR_CustomEndSize);
}

} // namespace

// QuantifyByMethod, AnalysisMethod, AnalysisDataType, LayoutType and
// PR_ShowSizeRange read outside their choices take the default of the style.
bool St_TrisomySettings::ReadFromIni(const ClIniFile *ini, const std::string &section)
{
    if (!ini)
        return false;
    ClTrisomyKeys keys(ini, nullptr, section);
    ExchangeKeys(keys, *this, true);
    return true;
}

bool St_TrisomySettings::WriteToIni(ClIniFile *ini, const std::string &section) const
{
    if (!ini)
        return false;
    ClTrisomyKeys keys(nullptr, ini, section);
    // ExchangeKeys takes its fields by modifiable reference for both directions, so this const
    // method hands it a copy.
    St_TrisomySettings copy = *this;
    ExchangeKeys(keys, copy, false);
    return keys.Ok();
}

St_TrisomyConfig TrisomyConfig;

// The reference points into the global, so edits through it change the configuration directly. A
// nonzero style selects the QST*R record. A reference kept across a style change still names the
// earlier record.
St_TrisomySettings &GetTrisomySettings()
{
    return TrisomyConfig.AnalysisStyle != 0 ? TrisomyConfig.QSTRTrisomySettings : TrisomyConfig.TrisomySettings;
}

void RegisterTrisomyModule(St_Module &module)
{
    module.Name = "Trisomy";
    // The first function restores the defaults, the second loads and the third saves. Resetting
    // assigns into the existing global, so references to its records remain valid.
    module.SettingsSections.push_back(
        {"Trisomy", [] { TrisomyConfig = St_TrisomyConfig(); },
         [](const ClIniFile &ini) {
             TrisomyConfig.AnalysisStyle = ini.ReadInteger("Trisomy", "AnalysisStyle", TrisomyConfig.AnalysisStyle);
             // The results can be ignored because reading fails only on a null file, and the
             // address of a reference is passed here.
             TrisomyConfig.TrisomySettings.ReadFromIni(&ini, "Trisomy");
             TrisomyConfig.QSTRTrisomySettings.ReadFromIni(&ini, "QSTRTrisomy");
         },
         [](ClIniFile &ini) {
             // Saving stops at the first failure, so a failed style or Classic record leaves the
             // QST*R section unwritten in that run.
             return ini.WriteInteger("Trisomy", "AnalysisStyle", TrisomyConfig.AnalysisStyle) &&
                    TrisomyConfig.TrisomySettings.WriteToIni(&ini, "Trisomy") &&
                    TrisomyConfig.QSTRTrisomySettings.WriteToIni(&ini, "QSTRTrisomy");
         }});
}
