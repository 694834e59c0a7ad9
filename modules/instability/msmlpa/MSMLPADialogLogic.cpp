/*
 * Turns the texts of the MS-MLPA option edits into numbers, checks their ranges and names the
 * first edit that fails, leaving the display of messages to the caller.
 */
#include "modules/instability/msmlpa/MSMLPADialogLogic.h"

#include "analysis/text/TextConvert.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"

#include <exception>

const char *const MSMLPAInvalidValueText = "Invalid value!";
const char *const MSMLPAShiftRangeText = "Shift distance should be within 0~5 bps!";
const char *const MSMLPANotRealNumberText = "is not a valid real number!";

namespace {

// Turns the converter's exception into false; the value is then left as it was.
bool ToFloat(const std::string &text, float &value)
{
    try {
        value = float(TextToFloat(text));
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

} // namespace

// The chain stops at the first failure, so later values stay 0. Equal limits pass: 0.3 and 0.3 are
// valid, while 0.3 and 0.2 fail at TwoAllele.
St_MSMLPARatioCheck CheckMSMLPARatios(const std::string &promoter, const std::string &zeroAllele,
                                      const std::string &twoAllele)
{
    St_MSMLPARatioCheck check;
    if (!ToFloat(promoter, check.Promoter) || check.Promoter < 0)
        check.Failed = En_MSMLPARatioEdit::Promoter;
    else if (!ToFloat(zeroAllele, check.ZeroAllele) || check.ZeroAllele < 0)
        check.Failed = En_MSMLPARatioEdit::ZeroAllele;
    else if (!ToFloat(twoAllele, check.TwoAllele) || check.TwoAllele < 0 || check.TwoAllele < check.ZeroAllele)
        check.Failed = En_MSMLPARatioEdit::TwoAllele;
    return check;
}

std::string CheckMSMLPAShift(const std::string &text, float &shift)
{
    float value = 0;
    if (!ToFloat(text, value))
        return text + MSMLPANotRealNumberText;
    // The small margin lets a rounding error such as -0.0000005 pass as zero. The caller's shift
    // is written only after this test.
    if (value < -0.000001f || value > 5.0f)
        return MSMLPAShiftRangeText;
    shift = value;
    return "";
}

std::string MSMLPAReportOptionCaption(uint8_t analysisType)
{
    return std::string("MS-MLPA Report Option (") + GetMethylationAnalysisTypeName(analysisType) + ")";
}

std::string MSMLPAStatusCaption(uint8_t analysisType)
{
    return analysisType == matGenomicImprinting ? "Status (0, 1, 2)" : "Status (-, +)";
}
