/*
 * Tests the peak records, from their texts and quality rules to comparison, sorting and binary
 * form. What a peak shows depends on state outside it: the display settings, normally taken from
 * FragConfig, and the score limits of an open project. The fixture restores both, so tests can set
 * them freely. Tables own their peaks, while selections and reference peaks are plain pointers
 * into them, which is why freeing peaks is tracked by a stamp. The reading tests feed damaged
 * records and counts through string streams and check what remains in the target.
 */
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"

#include "ChartSettingsGuard.h"
#include "model/base/DisplaySettings.h"
#include "model/base/PeakSites.h"
#include "model/base/RunDateTime.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <algorithm>
#include <random>
#include <sstream>

namespace {

using namespace std::string_literals;

// Restores the settings and the project's score limits after each test.
class PeakRecordsTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the score limits go first and m_saved then puts
    // the chart settings back.
    void TearDown() override { SetScoreLimitsSource(nullptr); }
    // Installs limits as an open project would; with no source installed there are none. The
    // lambda captures both numbers by value because it is called long after this function has
    // returned.
    static void OpenProject(float reject, float confirm)
    {
        SetScoreLimitsSource([=] { return std::optional<St_ScoreLimits>(St_ScoreLimits{reject, confirm}); });
    }

private:
    // The test framework builds a new fixture for each test, so this saves the settings just
    // before the test body and restores them after it.
    ChartSettingsGuard m_saved;
};

// The position is the size in tenths, rounded by adding 0.5 and cutting: 123.46 gives 1235.1 and
// so 1235.
St_AllelePeak MakePeak(int dye, float size, const char *marker = "", const char *allele = "")
{
    St_AllelePeak p;
    p.Dye = dye;
    p.Size = size;
    p.Position = TruncToInt32(size * 10 + 0.5f);
    p.SetMarkerName(marker);
    p.SetAlleleName(allele);
    return p;
}

TEST_F(PeakRecordsTest, InitialValues)
{
    // Most numbers start at -1 for "not set", but Score starts at 0, which counts as low as soon
    // as a project sets positive limits.
    const St_AllelePeak p;
    EXPECT_EQ(p.Dye, -1);
    EXPECT_EQ(p.Position, -1);
    EXPECT_EQ(p.Height, -1);
    EXPECT_EQ(p.Size, -1.0f);
    EXPECT_EQ(p.Deleted, 0);
    EXPECT_STREQ(p.Comment, "");
    EXPECT_EQ(p.Difference, -1.0f);
    EXPECT_EQ(p.Score, 0.0f);
    EXPECT_EQ(p.QualityClass, qcUnknown);
    EXPECT_EQ(p.Confirmed, 0);
    EXPECT_TRUE(p.QualityReasons.empty());
    EXPECT_EQ(p.ReferencePeak, nullptr);
}

TEST_F(PeakRecordsTest, Vocabulary)
{
    struct Case {
        int index;
        const char *dye, *quality, *code, *reason, *operation;
    };
    // The lists differ in length: 5 dyes, 4 quality classes, 10 reasons and 8 operations. Past its
    // end, and for a negative index, each function returns an empty string and never null, so
    // callers can print the result directly.
    const Case cases[] = {
        {0, "Blue", "Pass", "LS", "Low Score", "Recover"},
        {1, "Green", "Check", "OL", "Off Ladder", "Edit Allele"},
        {2, "Yellow", "Undetermined", "OB", "Out of Bin", "Insert Allele"},
        {3, "Red", "Unknown", "SR", "Saturate Repaired", "Delete Allele"},
        {4, "Orange", "", "SP", "Saturate Pullup", "Undelete Allele"},
        {5, "", "", "PL", "Beyond Ploidy", "Confirm Allele"},
        {6, "", "", "BC", "Bin Conflict", "Unconfirm Allele"},
        {7, "", "", "LO", "Low Intensity", "Comment Allele"},
        {8, "", "", "HI", "High Intensity", ""},
        {9, "", "", "IMB", "Imbalance", ""},
        {10, "", "", "", "", ""},
        {-1, "", "", "", "", ""},
        {255, "", "", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_STREQ(GetDyeName(c.index), c.dye);
        EXPECT_STREQ(GetQualityClassName(c.index), c.quality);
        EXPECT_STREQ(GetQualityReasonCode(c.index), c.code);
        EXPECT_STREQ(GetQualityReasonName(c.index), c.reason);
        EXPECT_STREQ(GetAlleleEditOperationName(c.index), c.operation);
    }
}

TEST_F(PeakRecordsTest, PeakTableColumns)
{
    // The "x" must disappear, since the call replaces the list and does not append to it.
    std::vector<std::string> titles = {"x"};
    std::vector<int> widths;
    // Zero widths are replaced by the defaults, which must then appear both in the returned list
    // and in the global array.
    PeakTableColumnWidths.fill(0);
    GetPeakTableColumns(titles, widths);
    EXPECT_EQ(titles, (std::vector<std::string>{"Dye", "Size", "Height", "Ht_Ratio", "Area", "Ar_Ratio", "Marker",
                                                "Allele", "Difference", "Quality", "Score", "Start", "End",
                                                "Comments", "Quality Reasons"}));
    EXPECT_EQ(widths, (std::vector<int>{50, 46, 48, 56, 56, 56, 72, 50, 72, 60, 50, 50, 50, 120, 80}));
    EXPECT_EQ(std::vector<int>(PeakTableColumnWidths.begin(), PeakTableColumnWidths.end()), widths);
}

TEST_F(PeakRecordsTest, DisplayedQualityClass)
{
    // Confirmed shows Pass whatever the score. Otherwise a score below 10 turns a stored Pass into
    // Undetermined and one from 10 to below 20 into Check, while exactly 20 leaves it alone. The
    // score never improves a class: Undetermined at 15 stays so. Without a project the stored
    // class is shown, and an unknown value such as 200 passes through.
    struct Case {
        bool project;
        uint8_t confirmed, stored;
        float score;
        uint8_t shown;
    };
    // Limits: reject 10, confirm 20.
    const Case cases[] = {
        {false, 0, qcPass, 0, qcPass},         {false, 0, qcUndetermined, 50, qcUndetermined},
        {false, 1, qcUnknown, 0, qcPass},      {true, 1, qcUndetermined, 0, qcPass},
        {true, 0, qcPass, 5, qcUndetermined},  {true, 0, qcPass, 15, qcCheck},
        {true, 0, qcUndetermined, 15, qcUndetermined},
        {true, 0, qcUnknown, 15, qcUnknown},   {true, 0, qcPass, 20, qcPass},
        {true, 0, qcCheck, 25, qcCheck},       {true, 0, 200, 25, 200},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.project << " " << int(c.confirmed) << " " << int(c.stored) << " "
                                        << c.score);
        // The previous case may have opened a project, so the limits are removed before each case.
        SetScoreLimitsSource(nullptr);
        if (c.project)
            OpenProject(10, 20);
        St_AllelePeak p;
        p.Confirmed = c.confirmed;
        p.QualityClass = c.stored;
        p.Score = c.score;
        EXPECT_EQ(p.GetQuality(), c.shown);
    }
}

TEST_F(PeakRecordsTest, QualityReasons)
{
    struct Case {
        bool project;
        std::vector<uint16_t> stored;
        float score;
        std::vector<uint16_t> shown;
        std::string cell;
    };
    // Low Score is not stored but worked out from the confirm limit and added at the end: 19.9 is
    // below 20 and gives LS. The unknown reason 77 stays in the list, yet the cell leaves it out
    // together with its separator.
    const Case cases[] = {
        {false, {qrOutOfBin}, 0, {qrOutOfBin}, "OB"},
        {true, {}, 25, {}, ""},
        {true, {}, 19.9f, {qrLowScore}, "LS"},
        {true, {qrOutOfBin, qrBinConflict}, 5, {qrOutOfBin, qrBinConflict, qrLowScore}, "OB, BC, LS"},
        {true, {qrImbalance, 77, qrHighIntensity}, 30, {qrImbalance, 77, qrHighIntensity}, "IMB, HI"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cell);
        SetScoreLimitsSource(nullptr);
        if (c.project)
            OpenProject(10, 20);
        St_AllelePeak p;
        p.QualityReasons = c.stored;
        p.Score = c.score;
        EXPECT_EQ(p.IsLowScore(), c.project && c.score < 20);
        EXPECT_EQ(p.GetQualityReasons(), c.shown);
        std::vector<std::string> cells;
        p.GetTableRow(cells);
        EXPECT_EQ(cells[ptcQualityReasons], c.cell);
    }
}

TEST_F(PeakRecordsTest, ConfirmedPeakWithLowScoreStillListsLowScore)
{
    // Confirming changes the shown class only. The reasons still follow the score, so Pass and LS
    // can stand in one row.
    OpenProject(10, 20);
    St_AllelePeak p;
    p.Confirmed = 1;
    p.Score = 0;
    std::vector<std::string> cells;
    p.GetTableRow(cells);
    EXPECT_EQ(cells[ptcQuality], "Pass");
    EXPECT_EQ(cells[ptcQualityReasons], "LS");
}

TEST_F(PeakRecordsTest, ChartLabel)
{
    struct Case {
        const char *allele;
        bool useSize, markOL;
        std::string label;
    };
    // UseSizeForAllele wins over any allele name, and an empty name also gives the size. "OL" is
    // shown only with MarkOffAlleleOL set, otherwise the size takes its place. The match is exact,
    // so "ol" counts as an ordinary name. The text 123.5 assumes a DecimalPrecision of 1, which
    // this test does not set itself.
    const Case cases[] = {
        {"", false, true, "123.5"},   {"", true, false, "123.5"},  {"12", false, false, "12"},
        {"12", true, true, "123.5"},  {"OL", false, true, "OL"},   {"OL", false, false, "123.5"},
        {"OL", true, true, "123.5"},  {"ol", false, false, "ol"},  {"9.3", false, true, "9.3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.allele << " " << c.useSize << " " << c.markOL);
        FragConfig.UseSizeForAllele = c.useSize;
        FragConfig.MarkOffAlleleOL = c.markOL;
        const St_AllelePeak p = MakePeak(0, 123.46f, "TH01", c.allele);
        EXPECT_EQ(p.GetLabel(), c.label);
    }
}

TEST_F(PeakRecordsTest, SizeTextFollowsDecimalPrecision)
{
    const St_AllelePeak p = MakePeak(0, 123.456f);
    // Asking for 9 decimals yields only 7. The trailing 13 is the rounding error of the float
    // nearest to 123.456.
    const std::pair<int, std::string> cases[] = {{0, "123"}, {1, "123.5"}, {2, "123.46"}, {9, "123.4560013"}};
    for (const auto &[decimals, text] : cases) {
        FragConfig.DecimalPrecision = decimals;
        EXPECT_EQ(p.GetSizeText(), text);
    }
}

// The base model reads its display settings through the installed source
// only; the settings store is one such source.
TEST_F(PeakRecordsTest, TextsFollowTheInstalledDisplaySettings)
{
    struct St_Fixed : IDisplaySettings {
        int DecimalPrecision() const override { return 3; }
        bool UseSizeForAllele() const override { return true; }
        uint8_t DateTimeStyle() const override { return 2; }
    } fixed;
    // The call returns the source that was installed before, which is needed to put it back at the
    // end. The pointer to the local object must not stay installed once this test returns.
    const IDisplaySettings *store = SetDisplaySettings(&fixed);
    ASSERT_NE(store, nullptr) << "the settings store installs itself";
    const St_AllelePeak p = MakePeak(0, 123.456f, "TH01", "9.3");
    EXPECT_EQ(p.GetSizeText(), "123.456");
    EXPECT_EQ(p.GetLabel(), "123.456");
    // The fields are day, month, year. Style 2 puts the year first, and the default style used
    // further down puts the month first.
    EXPECT_EQ(FormatRunDate(St_RunDate{7, 3, 2024}), "2024/03/07");
    SetDisplaySettings(nullptr);
    EXPECT_EQ(p.GetSizeText(), "123.5") << "the defaults without a source";
    EXPECT_EQ(p.GetLabel(), "9.3");
    EXPECT_EQ(FormatRunDate(St_RunDate{7, 3, 2024}), "03/07/2024");
    // Without this, later tests in the same program would get the built-in defaults and their
    // changes to FragConfig would have no effect.
    SetDisplaySettings(store);
}

TEST_F(PeakRecordsTest, TableRow)
{
    FragConfig.DecimalPrecision = 2;
    St_AllelePeak reference = MakePeak(1, 150.0f);
    reference.Height = 2000;
    reference.Area = 9000;
    St_AllelePeak p = MakePeak(1, 149.56f, "D3S1358", "15");
    p.Height = 1000;
    p.Area = 3000;
    p.Difference = -0.25f;
    // Score and difference keep one decimal although the precision is 2: 37.25 becomes "37.3", and
    // -0.25 becomes "0.3" without its sign. Start and End are in tenths, so 1491 reads "149.1".
    p.Score = 37.25f;
    p.QualityClass = qcCheck;
    p.Start = 1491;
    p.End = 1502;
    std::strcpy(p.Comment, "[<Confirmed>]seen");
    p.QualityReasons = {qrOutOfBin};

    std::vector<std::string> cells;
    p.GetTableRow(cells);
    EXPECT_EQ(cells, (std::vector<std::string>{"Green", "149.56", "1000", "", "3000", "", "D3S1358", "15", "0.3",
                                               "Check", "37.3", "149.1", "150.2", "[<Confirmed>]seen", "OB"}));
    // Both ratio cells were empty without a reference peak. Now they hold 1000 / 2000 = 0.50 and
    // 3000 / 9000 = 0.33. The peak keeps only a pointer, so the reference must outlive its use.
    p.ReferencePeak = &reference;
    p.GetTableRow(cells);
    EXPECT_EQ(cells[ptcHtRatio], "0.50");
    EXPECT_EQ(cells[ptcArRatio], "0.33");
    p.Dye = 7;
    p.GetTableRow(cells);
    EXPECT_EQ(cells[ptcDye], "");
}

TEST_F(PeakRecordsTest, Names)
{
    St_AllelePeak p;
    p.SetMarkerName("D21S11");
    p.SetAlleleName("29.2");
    EXPECT_TRUE(p.IsAssigned());
    // The name is cut to 31 characters, which leaves room for the terminator in the 32-byte field.
    const std::string longName(40, 'M');
    p.SetMarkerName(longName.c_str());
    EXPECT_EQ(std::string(p.MarkerName), longName.substr(0, 31));
    // A null name is accepted and clears the field. A peak counts as assigned only while both
    // names are non-empty, which the two checks below test from either side.
    p.SetAlleleName(nullptr);
    EXPECT_STREQ(p.AlleleName, "");
    EXPECT_FALSE(p.IsAssigned());
    p.SetAlleleName("OL");
    p.SetMarkerName("");
    EXPECT_FALSE(p.IsAssigned());
}

TEST_F(PeakRecordsTest, SamePeaks)
{
    struct Case {
        St_AllelePeak a, b;
        bool same;
    };
    // For named peaks the marker and allele decide: the second pair is the same despite another
    // dye and size, and the third differs by the allele alone at nearly the same size. Peaks
    // without names at the same dye and size are the same too.
    const Case cases[] = {
        {MakePeak(0, 100), MakePeak(0, 100), true},
        {MakePeak(0, 100, "M", "1"), MakePeak(1, 200, "M", "1"), true},
        {MakePeak(0, 100, "M", "1"), MakePeak(0, 100.1f, "M", "2"), false},
        {MakePeak(0, 100, "M", "1"), MakePeak(1, 100, "N", "1"), false},
    };
    St_AllelePeakTable table;
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.b.Dye << " " << c.b.Size);
        EXPECT_EQ(IsSamePeak(c.a, c.b), c.same);
        // Leaves only the peak of this case in the table, so an earlier one cannot produce the
        // match.
        table.Clear();
        *table.New() = c.a;
        EXPECT_EQ(ContainsEqualPeak(table, c.b), c.same);
    }
    table.Clear();
    EXPECT_FALSE(ContainsEqualPeak(table, cases[0].a));
}

TEST_F(PeakRecordsTest, SelectDyePeaks)
{
    St_AllelePeakTable table;
    // Peaks 0 and 3 have dye 0 and peak 3 is deleted, so dye 0 gives two peaks, or one when
    // deleted ones are skipped.
    for (int i = 0; i < 6; ++i) {
        St_AllelePeak *p = table.New();
        p->Dye = i % 3;
        p->Deleted = i == 3;
    }
    // Starts with a null entry to show that the selection replaces the old content. The selected
    // pointers still belong to the table.
    std::vector<St_AllelePeak *> target = {nullptr};
    const std::vector<St_AllelePeak *> &all = table.GetVector();
    EXPECT_EQ(SelectDyePeaks(0, all, target, false), 2);
    EXPECT_EQ(target, (std::vector<St_AllelePeak *>{all[0], all[3]}));
    EXPECT_EQ(SelectDyePeaks(0, all, target, true), 1);
    EXPECT_EQ(target[0], all[0]);
    // Dye -1 selects the peaks of all dyes: five of the six without the deleted one.
    EXPECT_EQ(SelectDyePeaks(-1, all, target, true), 5);
    EXPECT_EQ(SelectDyePeaks(-1, all, target, false), 6);
    EXPECT_EQ(target, all);
    EXPECT_EQ(SelectDyePeaks(4, all, target, false), 0);
}

TEST_F(PeakRecordsTest, ComparePeaks)
{
    struct Case {
        St_AllelePeak a, b;
        int primary, secondary, sign;
    };
    // The taller peak has the smaller area, so the sign of the result tells which of the two keys
    // was used.
    St_AllelePeak tall = MakePeak(0, 100), small = MakePeak(0, 100);
    tall.Height = 5000;
    small.Height = 100;
    tall.Area = 1;
    small.Area = 2;
    // Sizes closer than 0.01 count as equal: 100.004 and 100.009 tie, while 100.0 and 100.02 do
    // not. The secondary key matters only when the primary one ties, as in the case with equal
    // dyes and different areas.
    const Case cases[] = {
        {MakePeak(0, 100.004f), MakePeak(0, 100.009f), pskDye, pskSize, 0},
        {MakePeak(0, 100.0f), MakePeak(0, 100.02f), pskDye, pskSize, -1},
        {MakePeak(1, 50), MakePeak(0, 300), pskDye, pskSize, 1},
        {MakePeak(1, 50), MakePeak(0, 300), pskSize, pskDye, -1},
        {tall, small, pskHeight, pskDye, 1},
        {tall, small, pskArea, pskDye, -1},
        {tall, small, pskDye, pskArea, -1},
        {MakePeak(2, 101), MakePeak(2, 100), pskDye, pskHeight, 1}, // tie on both keys: the size decides
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.primary << " " << c.secondary << " " << c.a.Size << " " << c.b.Size);
        const int result = ComparePeaks(c.a, c.b, c.primary, c.secondary);
        // Just the sign is defined, so the result is reduced to -1, 0 or 1 before comparing.
        EXPECT_EQ((result > 0) - (result < 0), c.sign);
    }
}

TEST_F(PeakRecordsTest, SortByDyeAndSize)
{
    St_AllelePeakTable table;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> dye(0, 4);
    // Many sizes closer than 0.01 bp: the comparison is not a strict order there.
    std::uniform_real_distribution<float> size(99.99f, 100.03f);
    for (int i = 0; i < 500; ++i) {
        St_AllelePeak *p = table.New();
        p->Dye = dye(random);
        // Odd entries crowd around 100, even ones spread from 50 to 548. Among close sizes ties do
        // not carry over: 100.000 ties with 100.008 and that with 100.016, but the first and last
        // do not tie. An algorithm that requires a strict order, such as std::sort, must not be
        // given this comparison as it is.
        p->Size = i % 2 ? size(random) : 50.0f + static_cast<float>(i);
    }
    const std::vector<St_AllelePeak *> before = table.GetVector();
    SortPeaksByDyeAndSize(table);
    ASSERT_EQ(table.GetCount(), 500);
    std::vector<St_AllelePeak *> after = table.GetVector();
    for (int i = 1; i < table.GetCount(); ++i) {
        const St_AllelePeak *a = table.GetItem(i - 1), *b = table.GetItem(i);
        ASSERT_LE(a->Dye, b->Dye);
        if (a->Dye == b->Dye) {
            // Neighbours less than 0.01 apart may come in either order, hence the tolerance.
            ASSERT_LE(a->Size, b->Size + 0.01f) << i;
        }
    }
    // Both pointer lists are sorted by address, so equality means that no peak was lost, doubled
    // or replaced by a copy.
    std::sort(after.begin(), after.end());
    std::vector<St_AllelePeak *> sortedBefore = before;
    std::sort(sortedBefore.begin(), sortedBefore.end());
    EXPECT_EQ(after, sortedBefore);
}

// The stamp is new whenever a peak may have been freed, and only then.
TEST_F(PeakRecordsTest, AllelePeakTableStampFollowsFreedPeaks)
{
    St_AllelePeakTable other;
    other.New();
    struct St_Case {
        const char *name;
        std::function<void(St_AllelePeakTable &)> change;
        bool renewed;
    };
    // Each table starts with two peaks, so both index 0 and index 1 can be deleted. Adding and
    // sorting leave existing peaks where they are, so pointers to them stay valid and the stamp
    // stays. Assigning a table to itself must free nothing and so must keep the stamp too.
    const St_Case cases[] = {
        {"add", [](St_AllelePeakTable &t) { t.New(); }, false},
        {"sort", [](St_AllelePeakTable &t) { SortPeaksByDyeAndSize(t); }, false},
        {"delete", [](St_AllelePeakTable &t) { t.Delete(t.GetItem(0)); }, true},
        {"delete at", [](St_AllelePeakTable &t) { t.DeleteAt(1); }, true},
        {"clear", [](St_AllelePeakTable &t) { t.Clear(); }, true},
        {"assign", [&](St_AllelePeakTable &t) { t = other; }, true},
        {"assign itself",
         [](St_AllelePeakTable &t) {
             const St_AllelePeakTable &same = t;
             t = same;
         },
         false},
    };
    for (const St_Case &c : cases) {
        St_AllelePeakTable table;
        table.New()->Size = 100.0f;
        table.New()->Size = 50.0f;
        const uint64_t stamp = table.Stamp();
        c.change(table);
        EXPECT_EQ(table.Stamp() != stamp, c.renewed) << c.name;
        // Stamps also differ between tables, even after an assignment or a copy, because the
        // copied peaks are separate objects. Equal stamps therefore cannot come from two different
        // tables.
        EXPECT_NE(table.Stamp(), other.Stamp()) << c.name;
    }
    const St_AllelePeakTable copy(other);
    EXPECT_NE(copy.Stamp(), other.Stamp());
}

std::string Bytes(const std::string &s, size_t from, size_t n) { return s.substr(from, n); }

TEST_F(PeakRecordsTest, AllelePeakBinaryForm)
{
    St_AllelePeak p = MakePeak(3, 123.46f, "vWA", "17");
    p.Position = 1235;
    // Four different bytes make the byte order visible: the lowest comes first in the record, so
    // 04 03 02 01 is expected. The -2 in Start checks the same for a negative number.
    p.Height = 0x01020304;
    p.Start = -2;
    p.End = 1300;
    p.Area = 77;
    p.Deleted = 1;
    std::strcpy(p.Comment, "[<Inserted>]");
    p.Difference = 0.5f;
    p.Score = 42.0f;
    p.QualityClass = qcCheck;
    p.Confirmed = 1;
    p.QualityReasons = {qrOutOfBin};

    std::ostringstream out;
    WriteAllelePeak(out, p);
    const std::string bytes = out.str();
    // The record has a fixed length and its offsets are part of the file format. The comment takes
    // 67 bytes from 29 to 95, then come two names of 32 bytes each at 96 and 128, and Difference
    // at 160. Changing a field's size would move all that follows it.
    ASSERT_EQ(bytes.size(), 172u);
    // The s suffix keeps the zero bytes; a plain literal would end at the first one.
    EXPECT_EQ(Bytes(bytes, 0, 4), "\x03\0\0\0"s);
    EXPECT_EQ(Bytes(bytes, 8, 4), "\x04\x03\x02\x01"s);
    EXPECT_EQ(Bytes(bytes, 12, 4), "\xfe\xff\xff\xff"s);
    EXPECT_EQ(Bytes(bytes, 24, 4), "\x85\xeb\xf6\x42"s); // 123.46f
    EXPECT_EQ(bytes[28], 1);
    EXPECT_EQ(Bytes(bytes, 29, 13), "[<Inserted>]\0"s);
    EXPECT_EQ(Bytes(bytes, 96, 4), "vWA\0"s);
    EXPECT_EQ(Bytes(bytes, 128, 3), "17\0"s);
    EXPECT_EQ(Bytes(bytes, 160, 4), "\0\0\0\x3f"s); // 0.5f
    EXPECT_EQ(bytes[168], qcCheck);
    EXPECT_EQ(bytes[169], 1);

    std::istringstream in(bytes);
    St_AllelePeak q;
    ASSERT_TRUE(ReadAllelePeak(in, q));
    // Writing the peak again must give the same bytes, so reading loses nothing that is stored.
    // The quality reasons are not part of the record and come back empty.
    std::ostringstream again;
    WriteAllelePeak(again, q);
    EXPECT_EQ(again.str(), bytes);
    EXPECT_TRUE(q.QualityReasons.empty());
    EXPECT_STREQ(q.MarkerName, "vWA");
}

TEST_F(PeakRecordsTest, ReadAllelePeakFixesPosition)
{
    struct Case {
        int32_t stored;
        float size;
        int32_t read;
    };
    // A position above zero is kept, even 812 with a size of 123.46. Zero or less is replaced by
    // size * 10 + 0.5, cut towards zero: 100.04 gives 1000.9 and so 1000, and -3 gives -29.5 and
    // so -29.
    const Case cases[] = {{0, 123.46f, 1235}, {812, 123.46f, 812}, {-5, 100.04f, 1000}, {0, 999999.0f, 9999990},
                          {0, -3.0f, -29}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        St_AllelePeak p = MakePeak(0, c.size);
        // Replaces the position MakePeak worked out, so that the record carries the stored value
        // under test.
        p.Position = c.stored;
        std::stringstream stream;
        WriteAllelePeak(stream, p);
        St_AllelePeak q;
        ASSERT_TRUE(ReadAllelePeak(stream, q));
        EXPECT_EQ(q.Position, c.read);
    }
}

// A size, difference or score that is not finite or beyond its range marks
// the record damaged: it is refused and the target keeps its values.
TEST_F(PeakRecordsTest, FloatsOutOfRangeAreRefused)
{
    struct Case {
        float size, difference, score;
        bool ok;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Size and difference may reach one million either way, the limit itself included, so 1.0e6
    // passes and 1.1e6 does not. The score has a wider range: -1e9 is accepted and 3e9 refused.
    const Case cases[] = {
        {-4.3e13f, 0.0f, 1.0f, false}, {nan, 0.0f, 1.0f, false},    {inf, 0.0f, 1.0f, false},
        {1.0e6f, 0.0f, 1.0f, true},    {-1.0e6f, 0.0f, 1.0f, true}, {1.1e6f, 0.0f, 1.0f, false},
        {100.0f, -inf, 1.0f, false},   {100.0f, 2e6f, 1.0f, false}, {100.0f, 0.5f, nan, false},
        {100.0f, 0.5f, 3e9f, false},   {100.0f, -1.0f, -1e9f, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " " << c.difference << " " << c.score);
        St_AllelePeak p;
        p.Size = c.size;
        p.Position = 1000;
        p.Difference = c.difference;
        p.Score = c.score;
        std::stringstream stream;
        WriteAllelePeak(stream, p);
        // Starts with a size of its own, so a refused record that had partly overwritten the
        // target would show.
        St_AllelePeak q = MakePeak(1, 42.0f);
        EXPECT_EQ(ReadAllelePeak(stream, q), c.ok);
        EXPECT_EQ(q.Size, c.ok ? c.size : 42.0f);

        std::stringstream sized;
        WriteSizePeak(sized, p);
        St_SizePeak s;
        s.Size = 42.0f;
        // A size peak carries neither difference nor score, so a record refused above for one of
        // those is still readable here if its size is in range.
        EXPECT_EQ(ReadSizePeak(sized, s), c.ok || StoredFloatFits(c.size, MaxStoredSizeBp));
    }
}

TEST_F(PeakRecordsTest, UnterminatedTextsAreCutOnReading)
{
    // No text field in this record has a terminator, so the reader must set one itself: 67 bytes
    // give 66 characters and 32 give 31. The same bytes read as floats are about 12.08, within
    // range, so the record is accepted.
    std::string bytes(172, 'A');
    std::istringstream in(bytes);
    St_AllelePeak p;
    ASSERT_TRUE(ReadAllelePeak(in, p));
    EXPECT_EQ(std::strlen(p.Comment), 66u);
    EXPECT_EQ(std::strlen(p.MarkerName), 31u);
    EXPECT_EQ(std::strlen(p.AlleleName), 31u);
    std::vector<std::string> cells;
    p.GetTableRow(cells);
    EXPECT_EQ(cells[ptcMarker], std::string(31, 'A'));
}

TEST_F(PeakRecordsTest, TablesRoundTrip)
{
    St_AllelePeakTable alleles;
    St_SizePeakTable sizes;
    for (int i = 0; i < 3; ++i) {
        *alleles.New() = MakePeak(i, 100.0f + static_cast<float>(i), "M", std::to_string(i).c_str());
        St_SizePeak *s = sizes.New();
        s->Size = 35.0f * static_cast<float>(i + 1);
        s->Position = 1000 + i;
    }
    std::stringstream stream;
    WriteSizePeakTable(stream, sizes);
    WriteAllelePeakTable(stream, alleles);
    // Each table is a 4-byte count followed by its records, 96 bytes per size peak and 172 per
    // allele peak, here 812 bytes in total. The tables must be read in the order they were
    // written, as nothing in the stream marks which is which.
    EXPECT_EQ(stream.str().size(), 4 + 3 * 96 + 4 + 3 * 172u);

    St_SizePeakTable sizesBack;
    // An extra peak in the target shows that reading replaces the old content; otherwise the count
    // would be 4.
    sizesBack.New();
    St_AllelePeakTable allelesBack;
    ASSERT_TRUE(ReadSizePeakTable(stream, sizesBack));
    ASSERT_TRUE(ReadAllelePeakTable(stream, allelesBack));
    ASSERT_EQ(sizesBack.GetCount(), 3);
    ASSERT_EQ(allelesBack.GetCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(sizesBack.GetItem(i)->Size, sizes.GetItem(i)->Size);
        EXPECT_EQ(sizesBack.GetItem(i)->Position, 1000 + i);
        EXPECT_STREQ(allelesBack.GetItem(i)->AlleleName, std::to_string(i).c_str());
    }
}

// Builds the count as stored, lowest byte first: 2 becomes 02 00 00 00. The cast to unsigned comes
// before the shift, so -1 gives four bytes of FF on any compiler.
std::string Count(int32_t n)
{
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k)
        s[static_cast<size_t>(k)] = static_cast<char>((static_cast<uint32_t>(n) >> (8 * k)) & 0xFF);
    return s;
}

TEST_F(PeakRecordsTest, DamagedTableCounts)
{
    struct Case {
        int32_t count;
        size_t records; // records present after the count
        bool ok;
        int peaks;
    };
    // A negative count reads as an empty table and succeeds. When records run out, reading fails
    // but keeps the complete ones, so a count of 2 with one record leaves one peak. The largest
    // count must end at the first missing record, which rules out reserving memory for it
    // beforehand.
    const Case cases[] = {
        {0, 0, true, 0}, {-1, 1, true, 0}, {2, 2, true, 2}, {2, 1, false, 1}, {2147483647, 2, false, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.count);
        std::istringstream sizeIn(Count(c.count) + std::string(c.records * 96, '\0'));
        St_SizePeakTable sizes;
        sizes.New();
        EXPECT_EQ(ReadSizePeakTable(sizeIn, sizes), c.ok);
        EXPECT_EQ(sizes.GetCount(), c.peaks);

        std::istringstream alleleIn(Count(c.count) + std::string(c.records * 172, '\0'));
        St_AllelePeakTable alleles;
        EXPECT_EQ(ReadAllelePeakTable(alleleIn, alleles), c.ok);
        EXPECT_EQ(alleles.GetCount(), c.peaks);
    }
    // Not even a count can be read here, so the call fails, and the peak added before must be gone
    // all the same.
    std::istringstream empty("");
    St_SizePeakTable sizes;
    sizes.New();
    EXPECT_FALSE(ReadSizePeakTable(empty, sizes));
    EXPECT_EQ(sizes.GetCount(), 0);
}

} // namespace
