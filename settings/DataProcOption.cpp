/*
 * Moves the data-processing options of a run between three forms: the record in memory, its fixed
 * byte image and a named section of the options ini file. LoadProcOptions and SaveProcOptions open
 * the file for one call and hand it to ReadProcOptions and WriteProcOptions, which must agree on
 * every key name. RepairAfterRead is a separate step that none of these call.
 * SetDefaultsForAnalysisType and StandardMatchOptions start from a newly constructed record, so a
 * changed member default reaches their results too.
 */
#include "settings/DataProcOption.h"

#include "moduleseam/AnalysisTypes.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <cmath>
#include <cstring>
#include <type_traits>

// ToImage and FromImage copy the record with memcpy, which is defined only for trivially copyable
// types. A std::string member, for example, would break the build here.
static_assert(std::is_trivially_copyable_v<St_DataProcOption>);

namespace {

// Truncated toward zero into a byte, keeping the low eight bits of the integer.
uint8_t TruncToByte(double value)
{
    const double t = std::trunc(value);
    // Written as a negated range so that NaN, which fails both comparisons, also gives 0.
    // Converting a double outside the int32_t range would be undefined. Inside it, 300.7 becomes
    // 300 and then 44, and -1.5 becomes -1 and then 255.
    if (!(t > -2147483648.0 && t < 2147483648.0))
        return 0;
    return static_cast<uint8_t>(static_cast<int32_t>(t));
}

uint8_t Flag(int value) { return value != 0 ? 1 : 0; }

} // namespace

std::string GetAnalysisTypeName(int analysisType)
{
    return AnalysisTypeName(analysisType);
}

void St_DataProcOption::ToImage(uint8_t (&image)[ImageSize]) const
{
    // The padding is cleared in a copy because the method is const; equal options then give
    // identical bytes.
    St_DataProcOption copy = *this;
    std::memset(copy.Padding49, 0, sizeof copy.Padding49);
    copy.Padding63 = 0;
    copy.Padding71 = 0;
    std::memcpy(image, &copy, ImageSize);
}

St_DataProcOption St_DataProcOption::FromImage(const uint8_t (&image)[ImageSize])
{
    St_DataProcOption options;
    std::memcpy(&options, image, ImageSize);
    // The padding arrays are ordinary members, so the defaulted operator== compares them. Zeroing
    // them keeps stray bytes in a file from making equal options differ.
    std::memset(options.Padding49, 0, sizeof options.Padding49);
    options.Padding63 = 0;
    options.Padding71 = 0;
    return options;
}

bool St_DataProcOption::ReadProcOptions(const ClIniFile *ini, const std::string &section)
{
    // Reserved, MLPANormalizeMethod and Ploidy have no key here or in WriteProcOptions, so they
    // keep whatever the record held before the call.
    if (!ini || !ini->SectionExists(section))
        return false;
    const auto integer = [&](const char *key, int def) { return ini->ReadInteger(section, key, def); };
    const auto real = [&](const char *key, double def) { return static_cast<float>(ini->ReadFloat(section, key, def)); };

    DoDataNormalize = Flag(integer("DoDataNormalize", 0));
    // The cast keeps the low 16 bits, as for the other int16_t fields: the text 70000 is stored as
    // 4464.
    nMaxIntensity = static_cast<int16_t>(integer("nMaxIntensity", 30000));
    DoMLPASqrtIntensity = Flag(integer("DoMLPASqrtIntensity", 1));
    // Written as integers, read as floats.
    OLFilter_MinScorePercentage = TruncToByte(ini->ReadFloat(section, "OLFilter_MinScorePercentage", 12));
    OLFilter_MinHeightPercentage = TruncToByte(ini->ReadFloat(section, "OLFilter_MinHeightPercentage", 12));
    TypicalAlleleScore = real("TypicalAlleleScore", 30.0);
    RejectScore = real("RejectScore", 1.0);
    ConfirmScore = real("ConfirmScore", 7.0);
    IsAutoAlleleRange = Flag(integer("IsAutoAlleleRange", 1));
    // A missing key gives 100 here and 1000 for the end, while a new record has 60 and 600.
    // ValidDataEnd, DoSmooth, DoRefineMatrix and the two OLFilter fields differ in the same way.
    CallAlleleStart = static_cast<int16_t>(integer("CallAlleleStart", 100));
    CallAlleleEnd = static_cast<int16_t>(integer("CallAlleleEnd", 1000));
    nIntensity = static_cast<int16_t>(integer("nIntensity", 100));
    nPercentage = static_cast<int16_t>(integer("nPercentage", 5));
    nNeighborPercentage = static_cast<int16_t>(integer("nNeighborPercentage", 25));
    DoMLPANormalize = Flag(integer("DoMLPANormalize", 1));
    DoRepeatPeakClear = Flag(integer("DoRepeatPeakClear", 1));
    DoPlusAPeakClear = Flag(integer("DoPlusAPeakClear", 1));
    RepeatSpace = real("RepeatSpace", 2.0);
    PlusASpace = real("PlusASpace", 1.0);
    LeftSuttterPercentage = static_cast<int16_t>(integer("LeftSuttterPercentage", 90));
    RightSuttterPercentage = static_cast<int16_t>(integer("RightSuttterPercentage", 40));
    IsAutoStartEnd = Flag(integer("IsAutoStartEnd", 1));
    ValidDataStart = integer("ValidDataStart", 0);
    ValidDataEnd = static_cast<uint32_t>(integer("ValidDataEnd", 60000));
    DoSpikeRemoval = Flag(integer("DoSpikeRemoval", 1));
    DoSaturateCorrect = Flag(integer("DoSaturateCorrect", 1));
    DoSmooth = Flag(integer("DoSmooth", 0));
    SmoothCutPercentage = static_cast<int16_t>(integer("SmoothCutPercentage", 65));
    EnhancedSmooth = Flag(integer("EnhancedSmooth", 0));
    DoBaselineSubtract = Flag(integer("DoBaselineSubtract", 1));
    DoRefineMatrix = Flag(integer("DoRefineMatrix", 0));
    SizeAlignMethod = static_cast<uint8_t>(integer("SizeAlignMethod", 0));
    return true;
}

bool St_DataProcOption::WriteProcOptions(ClIniFile *ini, const std::string &section) const
{
    if (!ini)
        return false;
    bool ok = true;
    // Once one write fails, the short circuit skips all the remaining keys and ok stays false.
    const auto integer = [&](const char *key, int value) { ok = ok && ini->WriteInteger(section, key, value); };
    const auto real = [&](const char *key, float value) { ok = ok && ini->WriteFloat(section, key, value); };

    // Flags are normalised on the way out, so a stored byte of 2 is written as 1.
    integer("DoDataNormalize", DoDataNormalize != 0);
    integer("nMaxIntensity", nMaxIntensity);
    integer("DoMLPASqrtIntensity", DoMLPASqrtIntensity != 0);
    integer("OLFilter_MinScorePercentage", OLFilter_MinScorePercentage);
    integer("OLFilter_MinHeightPercentage", OLFilter_MinHeightPercentage);
    real("TypicalAlleleScore", TypicalAlleleScore);
    real("RejectScore", RejectScore);
    real("ConfirmScore", ConfirmScore);
    integer("IsAutoAlleleRange", IsAutoAlleleRange != 0);
    integer("CallAlleleStart", CallAlleleStart);
    integer("CallAlleleEnd", CallAlleleEnd);
    integer("nIntensity", nIntensity);
    integer("nPercentage", nPercentage);
    integer("nNeighborPercentage", nNeighborPercentage);
    integer("DoMLPANormalize", DoMLPANormalize != 0);
    integer("DoRepeatPeakClear", DoRepeatPeakClear != 0);
    integer("DoPlusAPeakClear", DoPlusAPeakClear != 0);
    real("RepeatSpace", RepeatSpace);
    real("PlusASpace", PlusASpace);
    integer("LeftSuttterPercentage", LeftSuttterPercentage);
    integer("RightSuttterPercentage", RightSuttterPercentage);
    integer("IsAutoStartEnd", IsAutoStartEnd != 0);
    integer("ValidDataStart", ValidDataStart);
    // Written through int32_t to match the cast in ReadProcOptions: 4294967295 goes out as -1 and
    // is cast back to 4294967295.
    integer("ValidDataEnd", static_cast<int32_t>(ValidDataEnd));
    integer("DoSpikeRemoval", DoSpikeRemoval != 0);
    integer("DoSaturateCorrect", DoSaturateCorrect != 0);
    integer("DoSmooth", DoSmooth != 0);
    integer("SmoothCutPercentage", SmoothCutPercentage);
    integer("EnhancedSmooth", EnhancedSmooth != 0);
    integer("DoBaselineSubtract", DoBaselineSubtract != 0);
    integer("DoRefineMatrix", DoRefineMatrix != 0);
    integer("SizeAlignMethod", SizeAlignMethod);
    return ok;
}

void St_DataProcOption::RepairAfterRead()
{
    if (Ploidy < 2 || Ploidy > 4)
        Ploidy = 2;
    // Zero is kept as a valid threshold; only a negative value is replaced. The percentage below
    // is clamped instead, so 130 becomes 100 and -5 becomes 0.
    if (nIntensity < 0)
        nIntensity = 100;
    if (nPercentage < 0)
        nPercentage = 0;
    else if (nPercentage > 100)
        nPercentage = 100;
    if (nMaxIntensity < 1)
        nMaxIntensity = 30000;
    // The field is unsigned, so only the upper bound needs a test. The replacement 12 is the read
    // default of the ini key, not the 16 or 1 of a new record.
    if (OLFilter_MinScorePercentage > 100)
        OLFilter_MinScorePercentage = 12;
    if (OLFilter_MinHeightPercentage > 100)
        OLFilter_MinHeightPercentage = 12;
}

void SetDefaultsForAnalysisType(St_DataProcOption &options, int analysisType)
{
    // Building a new record first means that nothing set for a previous analysis type survives,
    // Ploidy and the scan range included. Only the three fields copied below are carried over.
    St_DataProcOption defaults;
    defaults.Reserved = options.Reserved;
    defaults.DoDataNormalize = options.DoDataNormalize;
    defaults.nMaxIntensity = options.nMaxIntensity;
    St_DataProcOption &o = defaults;
    switch (analysisType) {
    case AnalysisTypeNumber(En_AnalysisType::SNaPshot):
        // Smoothing is on in a new record; SNaPshot and AFLP are the two types that turn it off.
        o.DoSmooth = 0;
        o.nPercentage = 1;
        o.nNeighborPercentage = 30;
        o.LeftSuttterPercentage = o.RightSuttterPercentage = 25;
        o.RejectScore = 1.0f;
        o.ConfirmScore = 10.0f;
        break;
    case AnalysisTypeNumber(En_AnalysisType::AFLP):
        // No scores are set for this type, so RejectScore stays 1.0 and ConfirmScore 7.0 from the
        // new record.
        o.DoSmooth = 0;
        o.nPercentage = 1;
        o.nNeighborPercentage = 1;
        o.LeftSuttterPercentage = o.RightSuttterPercentage = 5;
        break;
    case AnalysisTypeNumber(En_AnalysisType::MLPA):
        o.nPercentage = 1;
        o.nNeighborPercentage = 5;
        o.LeftSuttterPercentage = o.RightSuttterPercentage = 5;
        o.RejectScore = 1.0f;
        o.ConfirmScore = 10.0f;
        o.DoMLPANormalize = 1;
        o.DoMLPASqrtIntensity = 1;
        o.MLPANormalizeMethod = 1;
        break;
    case AnalysisTypeNumber(En_AnalysisType::FragmentPlant):
        o.nPercentage = 5;
        o.nNeighborPercentage = 35;
        o.RejectScore = 1.0f;
        o.ConfirmScore = 7.0f;
        break;
    case AnalysisTypeNumber(En_AnalysisType::SNPlex):
        o.nIntensity = 1;
        o.nPercentage = 0;
        o.nNeighborPercentage = 0;
        o.DoRepeatPeakClear = 0;
        o.DoPlusAPeakClear = 0;
        o.LeftSuttterPercentage = o.RightSuttterPercentage = 0;
        o.RejectScore = 0.0f;
        o.ConfirmScore = 0.0f;
        break;
    case AnalysisTypeNumber(En_AnalysisType::HID):
        o.nIntensity = 50;
        o.nPercentage = 1;
        o.nNeighborPercentage = 25;
        o.LeftSuttterPercentage = o.RightSuttterPercentage = 20;
        o.RejectScore = 0.5f;
        o.ConfirmScore = 7.0f;
        break;
    // An unknown type still resets the record, because the plain defaults are assigned after the
    // switch.
    default:
        break;
    }
    options = defaults;
}

std::string ProcOptionsFilePath() { return ProgramFile("DataProcOptions.ini"); }

bool LoadProcOptions(St_DataProcOption &options, const std::string &name)
{
    ClIniFile ini(ProcOptionsFilePath());
    if (ini.HasReadError())
        return false;
    // A missing file is created here, yet the load still returns false on that first run, because
    // the new file has no section to read.
    if (!ini.FileExisted() && !ini.UpdateFile())
        return false;
    return options.ReadProcOptions(&ini, name);
}

bool SaveProcOptions(const St_DataProcOption &options, const std::string &name)
{
    ClIniFile ini(ProcOptionsFilePath());
    // UpdateFile is reached only when every key was accepted, so a failed write leads straight to
    // the message.
    if (options.WriteProcOptions(&ini, name) && ini.UpdateFile())
        return true;
    ShowError("Cannot write to file " + ini.GetFileName() + "!");
    return false;
}

St_DataProcOption StandardMatchOptions()
{
    St_DataProcOption options;
    // The four steps switched off here are all on in a new record, while DoDataNormalize is
    // already 0 there.
    options.DoSaturateCorrect = 0;
    options.DoSpikeRemoval = 0;
    options.DoSmooth = 0;
    options.DoRefineMatrix = 0;
    options.DoBaselineSubtract = 1;
    return options;
}
