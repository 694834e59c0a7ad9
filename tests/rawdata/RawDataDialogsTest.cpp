// The logic of the raw-data dialogs: intensity coefficients, the pull-up
// coefficients with their matrix files, and the all-colour browser's browsing.

#include "editors/rawdata/RawDataDialogs.h"
#include "runio/RunioTestUtil.h"
#include "tests/common/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>

// The check returns the index of the refused edit, or -1 with an empty message when all five pass.
// Text that is no number and a number not above 0 get different messages: "x1" is the former, "-2"
// the latter.
TEST(IntensityCorrection, CoefficientChecks)
{
    struct Case {
        std::array<std::string, RawDialogDyes> texts;
        int refused;
        const char *message;
    };
    const Case cases[] = {
        {{"1", "1", "1", "1", "1"}, -1, ""},
        {{"1.5  ", "2", "0.5", "1", "1"}, -1, ""},
        {{"1", "0", "1", "1", "1"}, 1, "Please input a float number larger than 0"},
        {{"1", "1", "-2", "1", "1"}, 2, "Please input a float number larger than 0"},
        {{"1", "1", "1", "x1", "1"}, 3, "Please input a float number"},
        {{"1", "1", "1", "1", ""}, 4, "Please input a float number"}, // the disabled fifth edit counts too
    };
    for (const Case &c : cases) {
        std::string message;
        EXPECT_EQ(CheckIntensityCoefficients(c.texts, message), c.refused);
        EXPECT_EQ(message, c.message);
    }
    EXPECT_FLOAT_EQ(IntensityCoefficientsOf({"1.5  ", "2", "1", "1", "1"})[0], 1.5f);
}

namespace {
// An n by n matrix with 1 on the diagonal, which stands for no pull-up between dyes.
ClMatrix<float> Identity(int n)
{
    ClMatrix<float> m(n, n, 0);
    for (int i = 0; i < n; ++i)
        m.At(i, i) = 1;
    return m;
}
} // namespace

// In single-dye mode the chosen dye, here 1, is cut by the other dyes. Its own coefficient is
// disabled, skipped by the check and returned as 0, whatever its edit holds.
TEST(PullUpEdits, FourDyesBlankTheFifthAndSingleDyeMode)
{
    ClPullUpEdits edits(false, Identity(4), 1);
    EXPECT_EQ(edits.DyeCount(), 4);
    EXPECT_EQ(edits.Cell[0][0], "1.0000");
    EXPECT_EQ(edits.Cell[0][1], "0.0000");
    // Cells past the fourth dye hold one blank, not an empty string, so a comparison with "" would
    // fail.
    EXPECT_EQ(edits.Cell[4][0], " ");
    EXPECT_EQ(edits.Cell[1][4], " ");
    EXPECT_EQ(edits.Coefficient[4], " ");
    EXPECT_EQ(edits.Coefficient[0], "0.00");
    EXPECT_FALSE(edits.IsCoefficientEnabled(1));
    EXPECT_TRUE(edits.IsCoefficientEnabled(0));
    edits.Coefficient[0] = "abc";
    const ClPullUpEdits::St_Refusal r = edits.Check();
    // A refusal converts to true, and Grid tells whether the matrix or the single-dye coefficients
    // are at fault. Col is then the dye, here 0.
    ASSERT_TRUE(r);
    EXPECT_FALSE(r.Grid);
    EXPECT_EQ(r.Col, 0);
    edits.Coefficient[0] = "0.25";
    edits.Coefficient[1] = "junk"; // the chosen dye's own edit is not checked
    EXPECT_FALSE(edits.Check());
    int dye = -1;
    ClMatrix<float> m;
    bool full = true;
    edits.GetValues(dye, m, full);
    EXPECT_EQ(dye, 1);
    EXPECT_FALSE(full);
    // Single-dye coefficients come back in row 0, one column per dye: "0.25" of dye 0 lands at (0,
    // 0), and the chosen dye's "junk" at (0, 1) comes out as 0.
    EXPECT_FLOAT_EQ(m.At(0, 0), 0.25f);
    EXPECT_FLOAT_EQ(m.At(0, 1), 0.0f);
    // An empty matrix becomes 5 x 5.
    EXPECT_EQ(ClPullUpEdits(true, ClMatrix<float>(), 0).DyeCount(), 5);
}

TEST(PullUpEdits, TextAndAbiMatrixFiles)
{
    TempFolder folder;
    struct Case {
        const char *what;
        const char *text;
        ClPullUpEdits::En_LoadResult result;
    };
    // A text matrix needs as many rows as there are dyes, with as many numbers in each. Tabs or
    // runs of blanks separate them, and lines after the last needed row are ignored.
    const Case cases[] = {
        {"tabs", "1\t0.1\t0\t0\n0\t1\t0\t0\n0\t0\t1\t0\n0\t0\t0\t1\n", ClPullUpEdits::Loaded},
        {"blanks and an extra line", "1  0.1 0 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\nignored\n", ClPullUpEdits::Loaded},
        {"three numbers", "1 0.1 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n", ClPullUpEdits::ReadFailed},
        {"a word", "1 0.1 x 0\n0 1 0 0\n0 0 1 0\n0 0 0 1\n", ClPullUpEdits::ReadFailed},
        {"a line missing", "1 0.1 0 0\n0 1 0 0\n0 0 1 0\n", ClPullUpEdits::ReadFailed},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File("m.txt");
        // The temporary stream is closed at the end of this statement, so the file is complete
        // before it is loaded. The next case overwrites it.
        std::ofstream(path) << c.text;
        ClPullUpEdits edits(true, Identity(4), 0);
        EXPECT_EQ(edits.LoadMatrixFile(path), c.result);
        if (c.result == ClPullUpEdits::Loaded) {
            EXPECT_EQ(edits.Cell[0][1], "0.1"); // as written
            EXPECT_EQ(edits.Cell[3][3], "1");
        } else {
            // In the failing cases a valid 0.1 stands at this place before the fault, so a loader
            // that filled the cells while reading would leave it here. The old text must survive.
            EXPECT_EQ(edits.Cell[0][1], "0.0000");
        }
    }
    ClPullUpEdits edits(true, Identity(4), 0);
    // ABI matrices: five rows do not fit four dyes; four do, with four decimals.
    std::vector<float> five(25, 0.0f);
    // 25 floats make a 5 x 5 matrix, which is a size mismatch and not a read failure. Upper and
    // lower case extensions both lead to the ABI reader.
    WriteFileBytes(folder.File("five.MTX"), BuildContainer({FloatsEntry("MRAW", five)}));
    EXPECT_EQ(edits.LoadMatrixFile(folder.File("five.MTX")), ClPullUpEdits::SizeMismatch);
    std::vector<float> four(16, 0.0f);
    // Values run row by row, so element 1 is row 0, column 1. It is formatted to "0.1250", unlike
    // text files, whose digits are kept.
    four[1] = 0.125f;
    WriteFileBytes(folder.File("four.mtx"), BuildContainer({FloatsEntry("MRAW", four)}));
    EXPECT_EQ(edits.LoadMatrixFile(folder.File("four.mtx")), ClPullUpEdits::Loaded);
    EXPECT_EQ(edits.Cell[0][1], "0.1250");
    EXPECT_EQ(edits.LoadMatrixFile(folder.File("missing.txt")), ClPullUpEdits::ReadFailed);
    EXPECT_EQ(edits.LoadMatrixFile(folder.File("missing.MTX")), ClPullUpEdits::ReadFailed);
}

TEST(AllColorBrowser, HeightsKeysAndHint)
{
    int sum = 0;
    for (int i = 0; i < 4; ++i) {
        // 403 is 4 * 100 + 3, so three charts must be 101 high and one 100. The sum proves that
        // the rounding loses no pixel.
        const int h = BrowserChartHeight(403, 4, i);
        EXPECT_TRUE(h == 100 || h == 101);
        sum += h;
    }
    EXPECT_EQ(sum, 403);
    struct Case {
        En_BrowseKey key;
        int from, to;
    };
    // Positions run from 0 to 2 for three samples. PageDown at 2 and PageUp at 0 stay put, and an
    // unrelated key leaves the position as it is.
    for (const Case c : {Case{En_BrowseKey::End, 0, 2}, Case{En_BrowseKey::Home, 2, 0}, Case{En_BrowseKey::PageDown, 2, 2},
                         Case{En_BrowseKey::PageUp, 0, 0}, Case{En_BrowseKey::PageDown, 0, 1}, Case{En_BrowseKey::Other, 1, 1}})
        EXPECT_EQ(BrowsePosition(c.key, c.from, 3), c.to);
    // Position 2 is shown as 3, counted from 1.
    EXPECT_EQ(BrowserHint(2, 3, "c.fsa"), "3/3: c.fsa");
}
