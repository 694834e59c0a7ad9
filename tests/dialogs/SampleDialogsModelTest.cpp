/*
 * Tests the logic of three sample dialogs apart from their windows: the information table, the
 * sort options and the channel setup. The information rows are built from a plain record that each
 * check alters a little. Sort options and channel setups are loaded from a ClFragConfig, edited
 * and stored back. The sorting cases go one step further and run the sample comparison itself,
 * which reads the global FragConfig, so their fixture saves and restores the sort settings around
 * each case.
 */
#include "editors/sample/SampleDialogsModel.h"

#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using Rows = std::vector<std::pair<std::string, std::string>>;

St_SampleInfo FiveDyeInfo()
{
    St_SampleInfo info;
    info.Name = "victim";
    info.Well = "A01";
    info.Machine = "3130xl";
    info.Lane = 3;
    info.DyeCount = 5;
    info.StandardDye = 4;
    info.DyeNames = {"FAM", "VIC", "NED", "PET", "LIZ"};
    // The same key appears twice on purpose: run information must be kept as a list, since a map
    // would lose one of the two users.
    info.RunInformation = {St_KeyContent{"User", "ana"}, St_KeyContent{"User", "bob"}};
    return info;
}

TEST(SampleInfo, Rows)
{
    St_SampleInfo info = FiveDyeInfo();
    // The seven fixed rows come first in this order, followed by the run information as it was
    // read. Later checks rely on it: row 2 is the lane and row 6 the size dye.
    Rows expected = {{"Sample Name", "victim"},
                     {"Well Name", "A01"},
                     {"Lane Number", "3"},
                     {"Machine", "3130xl"},
                     {"Dye Number", "5"},
                     {"Chemistry", "FAM;   VIC;   NED;   PET;   LIZ;   "},
                     {"Size Dye", "LIZ"},
                     {"User", "ana"},
                     {"User", "bob"}};
    EXPECT_EQ(SampleInfoRows(info), expected);

    // A negative lane reads "NA". Dye 5 lies past the five names, whose indexes are 0 to 4, so the
    // size dye is left empty instead of being read out of range.
    info.Lane = -1;
    info.StandardDye = 5;
    const Rows rows = SampleInfoRows(info);
    EXPECT_EQ(rows[2].second, "NA");
    EXPECT_EQ(rows[6].second, "");

    info.StartDate = {26, 12, 2026};
    info.StartTime = {0, 5, 4, 13};
    info.EndDate = {26, 12, 2026};
    // The time fields run from small to large: {0, 5, 4, 13} is shown as 13:04:05. The date is
    // given as day, month, year.
    info.EndTime = {0, 0, 30, 14};
    const Rows dated = SampleInfoRows(info);
    // Seven fixed rows, the start and end of the run, and two user rows make 11. The dates go
    // between the fixed rows and the run information.
    ASSERT_EQ(dated.size(), 11u);
    EXPECT_EQ(dated[7].first, "Run Start");
    // Just the time part is compared, so the check does not depend on how the date is written.
    EXPECT_NE(dated[7].second.find(" - 13:04:05"), std::string::npos);
    EXPECT_EQ(dated[8].first, "Run End");

    // A record without dyes counts as having no information at all, whatever its other fields
    // hold.
    info.DyeCount = 0;
    EXPECT_TRUE(SampleInfoRows(info).empty());
}

TEST(SampleInfo, Caption)
{
    ClSample sample;
    sample.Path = "/runs/Positive Control.fsa";
    EXPECT_EQ(SampleInfoCaption(sample), "Sample Information - Positive Control.fsa");
}

TEST(SortOptions, SeparatorsStoredOnlyWhileIgnored)
{
    ClFragConfig config;
    St_SortSampleOptions options = LoadSortOptions(config);
    EXPECT_EQ(options.Order[0], 1);
    EXPECT_EQ(options.Order[1], 3);
    EXPECT_EQ(options.Order[2], 4);
    options.IgnoreSeparators = false;
    options.Separators = "#";
    options.Order[2] = -1;
    StoreSortOptions(options, config);
    // The edited "#" is dropped because ignoring is off, while the switch and the sort order are
    // stored. With ignoring on, the same text is saved.
    EXPECT_EQ(config.Separators, ".-_");
    EXPECT_FALSE(config.IsIgnorSeparators);
    EXPECT_EQ(config.Order3, -1);
    options.IgnoreSeparators = true;
    StoreSortOptions(options, config);
    EXPECT_EQ(config.Separators, "#");
}

// The comparison the sort options drive, over two samples.
struct SortCase {
    const char *name;
    St_SortSampleOptions options;
    const char *fileA, *fileB;
    const char *wellA, *wellB;
    int scoreA, scoreB;
    bool disabledA, disabledB;
    int sign; // of the comparison of a with b
};

// CompareSamples takes no options and reads the global FragConfig, so the settings must be put
// back or later tests would sort by those of the last case.
class SortKeyTest : public testing::TestWithParam<SortCase> {
protected:
    void SetUp() override { saved = LoadSortOptions(FragConfig); }
    void TearDown() override
    {
        StoreSortOptions(saved, FragConfig);
        FragConfig.IsIgnorSeparators = saved.IgnoreSeparators;
    }
    St_SortSampleOptions saved;
};

TEST_P(SortKeyTest, Compares)
{
    const SortCase &c = GetParam();
    StoreSortOptions(c.options, FragConfig);
    // Written directly, because StoreSortOptions skips the separators while they are not ignored.
    FragConfig.Separators = c.options.Separators;
    ClSample a, b;
    a.Path = std::string("/r/") + c.fileA;
    b.Path = std::string("/r/") + c.fileB;
    a.SampleInfo.Well = c.wellA;
    b.SampleInfo.Well = c.wellB;
    a.Status.SizeCallScore = static_cast<int16_t>(c.scoreA);
    b.Status.SizeCallScore = static_cast<int16_t>(c.scoreB);
    a.Status.Disabled = c.disabledA;
    b.Status.Disabled = c.disabledB;
    const int r = ClSampleArray::CompareSamples(a, b);
    // A comparison may return any positive or negative number, so it is reduced to its sign: for
    // -32 this gives 0 - 1 = -1.
    EXPECT_EQ((r > 0) - (r < 0), c.sign) << c.name;
}

// Sets the first sort key and the switches; the second and third keys keep the defaults of the
// record.
St_SortSampleOptions Options(bool ascend, bool caseSensitive, bool ignoreSeparators, int order1 = 1)
{
    St_SortSampleOptions o;
    o.Order[0] = order1;
    o.Ascend = ascend;
    o.CaseSensitive = caseSensitive;
    o.IgnoreSeparators = ignoreSeparators;
    return o;
}

// Samples that tie on one key are decided by the next. With separators ignored, "S-01" equals
// "S_01" and well B01 comes after A01, giving 1. With separators kept, '-' sorts before '_' and
// the names decide, giving -1. Without case, "B" follows "a"; with case, 'b' follows 'B' by
// character code. Descending order also turns round the place of disabled samples.
INSTANTIATE_TEST_SUITE_P(
    Keys, SortKeyTest,
    testing::Values(SortCase{"file name first", Options(true, false, true), "B.fsa", "a.fsa", "A01", "A01", 0, 0, false,
                             false, 1},
                    SortCase{"separators ignored, then the well", Options(true, false, true), "S-01.fsa", "S_01.fsa",
                             "B01", "A01", 0, 0, false, false, 1},
                    SortCase{"separators kept", Options(true, false, false), "S-01.fsa", "S_01.fsa", "B01", "A01", 0, 0,
                             false, false, -1},
                    SortCase{"case sensitive", Options(true, true, true), "b.fsa", "B.fsa", "A01", "A01", 0, 0, false,
                             false, 1},
                    SortCase{"then the size score", Options(true, false, true), "x.fsa", "x.fsa", "A01", "A01", 90, 40,
                             false, false, 1},
                    SortCase{"disabled to bottom", Options(true, false, true), "a.fsa", "b.fsa", "A01", "A01", 0, 0,
                             true, false, 1},
                    SortCase{"descending puts disabled first", Options(false, false, true), "a.fsa", "b.fsa", "A01",
                             "A01", 0, 0, true, false, -1},
                    SortCase{"sample type orders nothing", Options(true, false, true, 0), "b.fsa", "a.fsa", "A01", "A01",
                             0, 0, false, false, 0},
                    SortCase{"nothing selected orders nothing", Options(true, false, true, -1), "b.fsa", "a.fsa", "A01",
                             "A01", 0, 0, false, false, 0}));

TEST(ChannelSetup, DuplicateColours)
{
    St_ChannelSetup setup;
    EXPECT_EQ(FindDuplicateColorPage(setup), -1);
    // Page 1 is the 5-dye map. Channel 2 now has colour 0, which channel 1 has already.
    setup.Map5[1] = 0;
    EXPECT_EQ(FindDuplicateColorPage(setup), 1);
    setup.Map4[0] = 3; // Red for channels 1 and 4
    // Both pages have a duplicate by now, and the first one, page 0, is reported.
    EXPECT_EQ(FindDuplicateColorPage(setup), 0);
    setup = St_ChannelSetup();
    setup.Map4[1] = -1;
    setup.Map4[2] = -1; // two rows without a colour count as equal
    EXPECT_EQ(FindDuplicateColorPage(setup), 0);
}

TEST(ChannelSetup, PresetsFillTheirPagesOnly)
{
    St_ChannelSetup setup;
    // Values unlike the ABI preset, so it can be seen whether a preset touched the 5-dye page.
    setup.Map5[0] = 4;
    setup.Names5[0] = "kept";
    ApplyChannelPreset(setup, 1); // MegaBACE: 4-dye only
    EXPECT_EQ(std::vector<int>(std::begin(setup.Map4), std::end(setup.Map4)), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_EQ(setup.Names4[0], "ROX");
    EXPECT_EQ(setup.Map5[0], 4);
    EXPECT_EQ(setup.Names5[0], "kept");
    ApplyChannelPreset(setup, 0); // ABI: both
    EXPECT_EQ(std::vector<int>(std::begin(setup.Map4), std::end(setup.Map4)), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(setup.Names4[1], "HEX");
    // The ABI preset overwrites the marks left on the 5-dye page, which the 4-dye preset had to
    // keep.
    EXPECT_EQ(setup.Map5[0], 0);
    EXPECT_EQ(setup.Names5[4], "LIZ");
    ApplyChannelPreset(setup, 2);
    EXPECT_EQ(setup.Names4[3], "D4");
}

TEST(ChannelSetup, StoredInTheSettings)
{
    ClFragConfig config;
    St_ChannelSetup setup = LoadChannelSetup(config);
    ApplyChannelPreset(setup, 2);
    setup.AutoSetChannels = false;
    StoreChannelSetup(setup, config);
    EXPECT_EQ(config.ChannelColor_4, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(config.ChannelColorName_4[0], "D1");
    EXPECT_FALSE(config.IsAutoAdjustChannel);
    // A second load from the same settings shows that colours and names survive the way there and
    // back.
    const St_ChannelSetup again = LoadChannelSetup(config);
    EXPECT_EQ(again.Map4[0], 3);
    EXPECT_EQ(again.Names4[3], "D4");
}

} // namespace
