// The size editor's check and the manual calibration grid: validation texts,
// completion, restore and clear.

#include "editors/calibtrace/ManualCalibration.h"

#include <gtest/gtest.h>

TEST(CaliSizeEditorTest, TheSizeTextAndItsCheck)
{
    EXPECT_EQ(CaliSizeEditorText(250), "250.0");
    // The float nearest 35.55 lies slightly below it, at about 35.549999, so rounding to one
    // decimal gives 35.5 and not 35.6.
    EXPECT_EQ(CaliSizeEditorText(35.55f), "35.5");
    // A size of -1 means that no size is set, and it shows as an empty text.
    EXPECT_EQ(CaliSizeEditorText(-1), "");
    struct Case {
        const char *text;
        bool ok;
        float size;
    };
    // Blanks around the number are accepted, but characters after it are not, as in "12x". A
    // negative sign alone does not fail the check: -0.5 passes while -5 is refused.
    const Case cases[] = {
        {"300", true, 300}, {" 139.5 ", true, 139.5f}, {"-0.5", true, -0.5f}, {"0", true, 0},
        {"abc", false, 0},  {"-5", false, 0},          {"", false, 0},        {"12x", false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // 77 is a marker that no case uses as its size. A refused text must leave the caller's
        // variable untouched, so 77 has to survive the call.
        float size = 77;
        EXPECT_EQ(CheckCaliSizeText(c.text, size), c.ok);
        EXPECT_FLOAT_EQ(size, c.ok ? c.size : 77);
    }
}

namespace {

// 100, 100.5 and 100.7 share one whole part, which lets the grid cases tell sizes apart by their
// fraction alone.
const std::vector<float> Standard = {50, 75, 100, 100.5f, 100.7f, 150, 200, 250};

} // namespace

TEST(ManualCalibrationTest, TheGridIsCheckedRowByRow)
{
    struct Case {
        const char *what;
        std::vector<std::string> peaks, sizes;
        bool ok;
        int row;
        const char *message;
        // Sizes read back after the check. Rows accepted before the failing one keep their size,
        // while the failing row stays at -1.
        std::vector<float> stored;
    };
    // A size may differ a little from a standard one: 250.04 is 0.04 away and passes, 250.06 is
    // not accepted. The typed value is stored, not the standard size it matched. Empty sizes are
    // skipped by the order check, and an equal size counts as a decrease.
    const Case cases[] = {
        {"a standard size", {"10", "20"}, {"250", ""}, true, -1, "", {250, -1}},
        {"within half a tenth", {"10", "20"}, {"100", "250.04"}, true, -1, "", {100, 250.04f}},
        {"past half a tenth", {"10", "20"}, {"100", "250.06"}, false, 1, "The value doesn't exist in standard size.",
         {100, -1}},
        {"the same size twice", {"10", "20"}, {"100", "100"}, false, 1, "The value is less than previous size.",
         {100, -1}},
        {"a fraction above the whole part", {"10", "20"}, {"100.5", "100.7"}, true, -1, "", {100.5f, 100.7f}},
        {"an empty size between", {"10", "20", "30"}, {"75", "", "150"}, true, -1, "", {75, -1, 150}},
        {"scans out of order", {"10", "5"}, {"", ""}, false, 1, "Invalid value!", {-1, -1}},
        {"a size that is no number", {"10", "20"}, {"50", "x"}, false, 1, "Invalid value!", {50, -1}},
        {"a decreasing size", {"10", "20"}, {"200", "150"}, false, 1, "The value is less than previous size.",
         {200, -1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClManualCalibration manual;
        std::vector<int> peaks;
        for (const std::string &text : c.peaks)
            peaks.push_back(std::stoi(text));
        // The empty size list leaves each row at -1, so a size read back later can only come from
        // Validate.
        manual.SetData(Standard, peaks, {});
        const St_ManualValidation result = manual.Validate(c.peaks, c.sizes);
        EXPECT_EQ(result.Ok, c.ok);
        EXPECT_EQ(result.FailedRow, c.row);
        EXPECT_EQ(result.Message, c.message);
        std::vector<int> gotPeaks;
        std::vector<float> sizes;
        manual.GetData(gotPeaks, sizes);
        // A fatal check, because the loop below indexes both vectors by the same position.
        ASSERT_EQ(sizes.size(), c.stored.size());
        for (size_t i = 0; i < sizes.size(); ++i)
            EXPECT_FLOAT_EQ(sizes[i], c.stored[i]) << i;
    }
}

TEST(ManualCalibrationTest, RestoreClearAndCompletion)
{
    ClManualCalibration manual;
    // Peaks 100 scans per 25 bp; two sizes given.
    const std::vector<float> standard = {50, 75, 100, 125, 150, 175};
    const std::vector<int> peaks = {1000, 1100, 1200, 1300, 1400, 1500};
    manual.SetData(standard, peaks, {50, 75, -1, -1, -1, -1});
    EXPECT_EQ(manual.StandardSizeTexts().front(), "50.0");
    EXPECT_EQ(manual.RowCount(), 6);
    EXPECT_EQ(manual.PeakText(1), "1100");
    EXPECT_EQ(manual.SizeText(1), "75.0");
    EXPECT_EQ(manual.SizeText(2), "");

    // 50 at scan 1000 and 75 at 1100 give 25 bp per 100 scans, so 1200 becomes 100 and 1500
    // becomes 175. The exact comparison below requires the standard sizes themselves, not close
    // estimates.
    manual.AutoComplete();
    std::vector<int> gotPeaks;
    std::vector<float> sizes;
    manual.GetData(gotPeaks, sizes);
    EXPECT_EQ(gotPeaks, peaks);
    EXPECT_EQ(sizes, standard);

    manual.ClearSizes();
    manual.GetData(gotPeaks, sizes);
    EXPECT_EQ(sizes, std::vector<float>(6, -1.0f));
    // Restore returns to the sizes last given to SetData, so the four completed ones do not come
    // back.
    manual.Restore();
    manual.GetData(gotPeaks, sizes);
    EXPECT_EQ(sizes, (std::vector<float>{50, 75, -1, -1, -1, -1}));

    // Sizes of another count become none; fewer than three peaks are not completed.
    manual.SetData(standard, {1000, 1100}, {50});
    manual.AutoComplete();
    manual.GetData(gotPeaks, sizes);
    EXPECT_EQ(sizes, std::vector<float>(2, -1.0f));
}
