/*
 * Checks the defaults of ClFragConfig, its channel order and its typed reads and writes. A write
 * puts a text item into the pending list in memory; a read looks there first, then in the settings
 * file, and last returns the caller's default. Tests that read therefore keep a TempProgramFolder
 * alive, and each test works on its own local config.
 */
#include "settings/FragConfig.h"

#include "analysis/text/TextConvert.h"

#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

TEST(FragConfigTest, Defaults)
{
    const ClFragConfig config;
    EXPECT_TRUE(config.IsAutoAdjustChannel);
    EXPECT_EQ(config.GetChannelOrder(4), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(config.GetChannelOrder(5), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(config.IsShowSampleNameInFileName);
    EXPECT_FALSE(config.IsShowWellIDInFileName);
    EXPECT_FALSE(config.IsShowPlateIDInFileName);
    EXPECT_EQ(config.LADDER_ID, "LADDER");
    EXPECT_EQ(config.PC_ID, "-PC-");
    EXPECT_EQ(config.NC_ID, "-NC-");
    EXPECT_EQ(config.DecimalPrecision, 1);
    EXPECT_FALSE(config.UseSizeForAllele);
    EXPECT_TRUE(config.MarkOffAlleleOL);
    EXPECT_FALSE(config.DoDataEditHistoryRecord);
    EXPECT_FALSE(config.KeepOldCalibration); // the first question offers "Call size again"
    EXPECT_FALSE(config.OldCalibrationAnswered);
    // This is a global, not a member of config, so the check holds only while no earlier test in
    // the same program has left it changed.
    EXPECT_EQ(DateTimeStyle, 0);
    EXPECT_TRUE(config.GetPendingItems().empty());
}

TEST(FragConfigTest, ChannelOrderFallsBackToOwnIndex)
{
    struct Case {
        int channels;
        std::vector<int> stored;
        std::vector<int> order;
    };
    // An entry outside 0 to channels - 1, or missing, becomes its own index. With 4 channels {3,
    // 7, 2, -1} gives {3, 1, 2, 3}, so the result may name a channel twice. Counts other than 4
    // and 5 give an empty order.
    const Case cases[] = {
        {4, {3, 7, 2, -1}, {3, 1, 2, 3}},
        {4, {1, 0}, {1, 0, 2, 3}},
        {5, {4, 3, 2, 1, 0}, {4, 3, 2, 1, 0}},
        {5, {5, 0, 1, 2, 3}, {0, 0, 1, 2, 3}},
        {6, {0, 1, 2, 3, 4, 5}, {}},
        {1, {0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.stored));
        // The lists for 6 and 1 channels land in ChannelColor_4, so those cases test the count and
        // not the stored list.
        ClFragConfig config;
        (c.channels == 5 ? config.ChannelColor_5 : config.ChannelColor_4) = c.stored;
        EXPECT_EQ(config.GetChannelOrder(c.channels), c.order);
    }
}

TEST(FragConfigTest, PendingItemsAnswerReads)
{
    const TempProgramFolder folder; // reads fall back to the settings file
    ClFragConfig config;
    // Nothing is pending yet, so these reads go past the pending list and end at the defaults.
    EXPECT_EQ(config.ReadInteger("Tilling", "Window", 7), 7);
    EXPECT_EQ(config.ReadString("Tilling", "Name", "none"), "none");
    EXPECT_FLOAT_EQ(config.ReadFloat("Tilling", "Ratio", 0.25f), 0.25f);
    EXPECT_TRUE(config.ReadBool("Tilling", "On", true));

    config.WriteInteger("Tilling", "Window", -12);
    config.WriteString("Tilling", "Name", "a = b");
    config.WriteFloat("Tilling", "Ratio", 0.3f);
    config.WriteBool("Tilling", "On", false);
    EXPECT_EQ(config.ReadInteger("Tilling", "Window", 7), -12);
    EXPECT_EQ(config.ReadString("Tilling", "Name", "none"), "a = b");
    EXPECT_EQ(config.ReadFloat("Tilling", "Ratio", 0), 0.3f);
    EXPECT_FALSE(config.ReadBool("Tilling", "On", true));
    // 0.3f is stored with 15 significant digits, enough to read back the identical float, which is
    // why the read above can compare exactly. FindItem gives null for an absent key, so the
    // dereference relies on the writes before it.
    EXPECT_EQ(config.FindItem("Tilling", "Ratio")->Value, "0.300000011920929");
    EXPECT_EQ(config.FindItem("Tilling", "On")->Value, "0");

    // One item per key: a second write replaces the value in place.
    config.WriteInteger("Tilling", "Window", 3);
    // Five writes to four keys leave four items, and Window keeps its place at index 0.
    ASSERT_EQ(config.GetPendingItems().size(), 4u);
    EXPECT_EQ(config.GetPendingItems()[0].Value, "3");

    // Sections and keys compare exactly, case included.
    config.WriteInteger("tilling", "Window", 9);
    config.WriteInteger("Tilling", "window", 10);
    EXPECT_EQ(config.GetPendingItems().size(), 6u);
    EXPECT_EQ(config.ReadInteger("Tilling", "Window", 0), 3);
    EXPECT_EQ(config.ReadInteger("tilling", "Window", 0), 9);
    EXPECT_EQ(config.FindItem("TILLING", "Window"), nullptr);
}

TEST(FragConfigTest, FloatsRoundTrip)
{
    const TempProgramFolder folder; // reads fall back to the settings file
    // The values include one near the top of the float range and one that is tiny. The default of
    // -99 is none of them, so a failed read cannot pass for a good one.
    for (float value : {0.0f, 1.0f, -2.5f, 0.1f, 123.456f, 1e-7f, 3.4e38f}) {
        SCOPED_TRACE(value);
        ClFragConfig config;
        config.WriteFloat("S", "K", value);
        EXPECT_EQ(config.ReadFloat("S", "K", -99), value);
    }
    ClFragConfig config;
    config.WriteFloat("S", "K", 2.5f);
    EXPECT_EQ(config.FindItem("S", "K")->Value, "2.5");
}

TEST(FragConfigTest, UnconvertiblePendingTextGivesTheDefault)
{
    const TempProgramFolder folder; // reads fall back to the settings file
    ClFragConfig config;
    // The text is converted when read, not when written. "abc" stays in the list and ReadString
    // returns it, while the numeric and bool reads fall back to their defaults.
    config.WriteString("S", "Number", "abc");
    EXPECT_EQ(config.ReadInteger("S", "Number", 1), 1);
    EXPECT_TRUE(config.ReadBool("S", "Number", true));
    EXPECT_FLOAT_EQ(config.ReadFloat("S", "Number", 1), 1.0f);
    EXPECT_EQ(config.ReadString("S", "Number", ""), "abc");
    // Blanks around a number do not stop the conversion.
    config.WriteString("S", "Number", " 12 ");
    EXPECT_EQ(config.ReadInteger("S", "Number", 1), 12);
}

} // namespace
