#pragma once
// The checks and texts of the MS-MLPA option dialogs, without their widgets.

#include <cstdint>
#include <string>

extern const char *const MSMLPAInvalidValueText;  // "Invalid value!"
extern const char *const MSMLPAShiftRangeText;    // "Shift distance should be within 0~5 bps!"
extern const char *const MSMLPANotRealNumberText; // "is not a valid real number!"

// The ratio edits of the analysis settings, tested in this order whatever the
// analysis type: the promoter ratio, the 0-allele limit, the 2-allele limit.
enum class En_MSMLPARatioEdit { None = -1, Promoter = 0, ZeroAllele = 1, TwoAllele = 2 };
struct St_MSMLPARatioCheck {
    En_MSMLPARatioEdit Failed = En_MSMLPARatioEdit::None; // the edit to focus
    float Promoter = 0, ZeroAllele = 0, TwoAllele = 0;
    bool IsValid() const { return Failed == En_MSMLPARatioEdit::None; }
};
// Each must be a number of at least 0, the 2-allele limit not below the
// 0-allele limit; a failure shows MSMLPAInvalidValueText.
St_MSMLPARatioCheck CheckMSMLPARatios(const std::string &promoter, const std::string &zeroAllele,
                                      const std::string &twoAllele);

// The reference shift of the display settings: empty when it is a number from
// -0.000001 to 5 (written into shift), else the message to show.
std::string CheckMSMLPAShift(const std::string &text, float &shift);

// "MS-MLPA Report Option (Promoter Methylation)" and the like.
std::string MSMLPAReportOptionCaption(uint8_t analysisType);
// "Status (-, +)" or "Status (0, 1, 2)".
std::string MSMLPAStatusCaption(uint8_t analysisType);
