/*
 * Checks how processing options and project templates are filled, stored and repaired. An option
 * record gets its values from its constructor, from an ini section, from the defaults of an
 * analysis type or from a binary image, and the tests fix what each source gives and which fields
 * it leaves alone. Templates go through save, delete, list and load in one ini file. Each test
 * starts from a fixture with its own program folder, where both ini files are created, and a sink
 * that records messages, so that file errors can be read back as text.
 */
#include "settings/DataProcOption.h"
#include "settings/ProjectTemplate.h"

#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include "common/TempProgramFolder.h"
#include "common/TestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Reads the expected text from the source tree, not from the temporary program folder that the
// tests write to.
std::string ReadFixture(const std::string &name)
{
    return ReadFileText(std::string(PLEXO_SOURCE_DIR) + "/tests/settings/data/" + name);
}

class RunOptionsTest : public testing::Test {
protected:
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
};

// A record has two sets of defaults that must not be merged: the constructor's, and the fallbacks
// the reader uses for a key missing from the section. CallAlleleStart is 60 in a new record but
// 100 after reading a section without that key.
TEST_F(RunOptionsTest, NewRecordAndReadDefaultsDiffer)
{
    const St_DataProcOption fresh;
    EXPECT_EQ(fresh.CallAlleleStart, 60);
    EXPECT_EQ(fresh.CallAlleleEnd, 600);
    EXPECT_EQ(fresh.ValidDataEnd, 10000u);
    EXPECT_EQ(fresh.DoSmooth, 1);
    EXPECT_EQ(fresh.DoRefineMatrix, 1);
    EXPECT_EQ(fresh.OLFilter_MinScorePercentage, 16);
    EXPECT_EQ(fresh.OLFilter_MinHeightPercentage, 1);
    EXPECT_EQ(fresh.Ploidy, 2);
    EXPECT_EQ(fresh.MLPANormalizeMethod, 1);

    ClIniFile ini(folder.File("options.ini"));
    // The read succeeds only if the section exists. An unrelated key creates it without supplying
    // an option, so the checked values below are the reader's fallbacks.
    ini.WriteString("Empty", "Unrelated", "1");
    St_DataProcOption read;
    ASSERT_TRUE(read.ReadProcOptions(&ini, "Empty"));
    EXPECT_EQ(read.CallAlleleStart, 100);
    EXPECT_EQ(read.CallAlleleEnd, 1000);
    EXPECT_EQ(read.ValidDataEnd, 60000u);
    EXPECT_EQ(read.DoSmooth, 0);
    EXPECT_EQ(read.DoRefineMatrix, 0);
    EXPECT_EQ(read.OLFilter_MinScorePercentage, 12);
    EXPECT_EQ(read.OLFilter_MinHeightPercentage, 12);
    EXPECT_EQ(read.nMaxIntensity, 30000);
    EXPECT_FLOAT_EQ(read.ConfirmScore, 7.0f);
}

TEST_F(RunOptionsTest, MissingSectionOrFileLeavesTheRecord)
{
    St_DataProcOption options;
    // A marker value: after the failed reads it must still be there, which shows that a refused
    // read does not reset the record to defaults.
    options.nIntensity = 77;
    EXPECT_FALSE(options.ReadProcOptions(nullptr, "Default"));
    const ClIniFile ini(folder.File("none.ini"));
    EXPECT_FALSE(options.ReadProcOptions(&ini, "Default"));
    EXPECT_EQ(options.nIntensity, 77);
    EXPECT_FALSE(options.WriteProcOptions(nullptr, "Default"));
}

// Writes a record with changed values and reads it into another one. A field whose key is missing,
// misspelt or used twice shows up as a difference in the final comparison.
TEST_F(RunOptionsTest, WrittenOptionsReadBackInEveryKeyedField)
{
    St_DataProcOption written;
    written.DoDataNormalize = 1;
    written.nMaxIntensity = 25000;
    written.DoMLPASqrtIntensity = 0;
    written.OLFilter_MinScorePercentage = 40;
    written.OLFilter_MinHeightPercentage = 55;
    written.TypicalAlleleScore = 12.5f;
    written.RejectScore = 0.3f;
    written.ConfirmScore = 9.25f;
    written.IsAutoAlleleRange = 0;
    written.CallAlleleStart = -20;
    written.CallAlleleEnd = 480;
    written.nIntensity = 75;
    written.nPercentage = 3;
    written.nNeighborPercentage = 18;
    written.DoMLPANormalize = 0;
    written.DoRepeatPeakClear = 0;
    written.DoPlusAPeakClear = 0;
    written.RepeatSpace = 4.0f;
    written.PlusASpace = 0.7f;
    written.LeftSuttterPercentage = 33;
    written.RightSuttterPercentage = 21;
    written.IsAutoStartEnd = 0;
    written.ValidDataStart = 1200;
    // Above the signed 32-bit limit on purpose. The text written is 4000000000 - 4294967296 =
    // -294967296, and reading it must give the same unsigned value again.
    written.ValidDataEnd = 4000000000u;
    written.DoSpikeRemoval = 0;
    written.DoSaturateCorrect = 0;
    written.DoSmooth = 0;
    written.SmoothCutPercentage = 40;
    written.EnhancedSmooth = 1;
    written.DoBaselineSubtract = 0;
    written.DoRefineMatrix = 0;
    written.SizeAlignMethod = 1;
    // Fields without a key.
    written.Reserved = 9;
    written.MLPANormalizeMethod = 0;
    written.Ploidy = 4;

    ClIniFile ini(folder.File("options.ini"));
    ASSERT_TRUE(written.WriteProcOptions(&ini, "Set A"));
    St_DataProcOption read;
    // The three fields without a key start with values other than the written ones (3 against 9, 1
    // against 0, 3 against 4), so a read that touched them would be noticed.
    read.Reserved = 3;
    read.MLPANormalizeMethod = 1;
    read.Ploidy = 3;
    ASSERT_TRUE(read.ReadProcOptions(&ini, "Set A"));

    St_DataProcOption expected = written;
    expected.Reserved = 3; // not keyed: kept from before the read
    expected.MLPANormalizeMethod = 1;
    expected.Ploidy = 3;
    EXPECT_EQ(read, expected);
    EXPECT_EQ(ini.ReadString("Set A", "ValidDataEnd", ""), "-294967296");
    // Floats are written with the digits of their double value: 0.3f is not exactly 0.3, and the
    // text shows it to 15 significant digits.
    EXPECT_EQ(ini.ReadString("Set A", "RejectScore", ""), "0.300000011920929");
}

TEST_F(RunOptionsTest, IniTextForms)
{
    struct Case {
        const char *line;
        int field; // which field the case checks
        int expected;
    };
    // These constants index the values array in the loop below, so both must keep the same order.
    enum { MinScore, MinHeight, Smooth, Enhanced, AlignMethod, MaxIntensity };
    // Number keys differ in how they are parsed. The score key takes fractions and cuts them (12.9
    // gives 12), then keeps the low byte: 300 - 256 = 44, and -1 becomes 255. Text that is no
    // number gives the reader's fallback of 12. A switch becomes 1 for a nonzero number such as 7
    // or -3. The intensity key wants a whole number, so 1.5 falls back to 30000.
    const Case cases[] = {
        {"OLFilter_MinScorePercentage=12.9", MinScore, 12},
        {"OLFilter_MinScorePercentage=300", MinScore, 44}, // the low byte
        {"OLFilter_MinScorePercentage=-1", MinScore, 255},
        {"OLFilter_MinScorePercentage=x", MinScore, 12},
        {"OLFilter_MinHeightPercentage=1e12", MinHeight, 0},
        {"DoSmooth=7", Smooth, 1},
        {"DoSmooth=abc", Smooth, 0},
        {"EnhancedSmooth=-3", Enhanced, 1},
        {"SizeAlignMethod=258", AlignMethod, 2},
        {"nMaxIntensity=1.5", MaxIntensity, 30000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        folder.WriteText("o.ini", std::string("[S]\n") + c.line + "\n");
        const ClIniFile ini(folder.File("o.ini"));
        St_DataProcOption o;
        ASSERT_TRUE(o.ReadProcOptions(&ini, "S"));
        const int values[] = {o.OLFilter_MinScorePercentage, o.OLFilter_MinHeightPercentage, o.DoSmooth,
                              o.EnhancedSmooth, o.SizeAlignMethod, o.nMaxIntensity};
        EXPECT_EQ(values[c.field], c.expected);
    }
}

TEST_F(RunOptionsTest, DefaultsByAnalysisType)
{
    struct Case {
        int type;
        int smooth, percentage, neighbour, stutterLeft, stutterRight, intensity, repeat, plusA;
        float reject, confirm;
    };
    // Columns follow the struct: type, then smoothing, the percentages, intensity, the two peak
    // switches and the two scores. The unknown types 7 and -1 get the same row as type 0, and type
    // 5 has the clearing switches off and both scores at zero.
    const Case cases[] = {
        {0, 1, 5, 25, 90, 40, 100, 1, 1, 1.0f, 7.0f},
        {1, 0, 1, 30, 25, 25, 100, 1, 1, 1.0f, 10.0f},
        {2, 0, 1, 1, 5, 5, 100, 1, 1, 1.0f, 7.0f},
        {3, 1, 1, 5, 5, 5, 100, 1, 1, 1.0f, 10.0f},
        {4, 1, 5, 35, 90, 40, 100, 1, 1, 1.0f, 7.0f},
        {5, 1, 0, 0, 0, 0, 1, 0, 0, 0.0f, 0.0f},
        {6, 1, 1, 25, 20, 20, 50, 1, 1, 0.5f, 7.0f},
        {7, 1, 5, 25, 90, 40, 100, 1, 1, 1.0f, 7.0f},
        {-1, 1, 5, 25, 90, 40, 100, 1, 1, 1.0f, 7.0f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        St_DataProcOption o;
        // Each field set here differs from the defaults expected below, so the checks can tell a
        // field that is kept from one that is overwritten.
        o.Reserved = 5;
        o.DoDataNormalize = 1;
        o.nMaxIntensity = 20000;
        o.nIntensity = 999;
        o.DoSmooth = 0;
        o.Ploidy = 4;
        o.ValidDataEnd = 7;
        o.MLPANormalizeMethod = 0;
        SetDefaultsForAnalysisType(o, c.type);
        // These three fields do not belong to the analysis type and keep what the caller had set.
        EXPECT_EQ(o.Reserved, 5);
        EXPECT_EQ(o.DoDataNormalize, 1);
        EXPECT_EQ(o.nMaxIntensity, 20000);
        EXPECT_EQ(o.DoSmooth, c.smooth);
        EXPECT_EQ(o.nPercentage, c.percentage);
        EXPECT_EQ(o.nNeighborPercentage, c.neighbour);
        EXPECT_EQ(o.LeftSuttterPercentage, c.stutterLeft);
        EXPECT_EQ(o.RightSuttterPercentage, c.stutterRight);
        EXPECT_EQ(o.nIntensity, c.intensity);
        EXPECT_EQ(o.DoRepeatPeakClear, c.repeat);
        EXPECT_EQ(o.DoPlusAPeakClear, c.plusA);
        EXPECT_FLOAT_EQ(o.RejectScore, c.reject);
        EXPECT_FLOAT_EQ(o.ConfirmScore, c.confirm);
        // These are set to the same value for every type in the table, replacing the 4, 7 and 0
        // given above.
        EXPECT_EQ(o.Ploidy, 2);
        EXPECT_EQ(o.ValidDataEnd, 10000u);
        EXPECT_EQ(o.MLPANormalizeMethod, 1);
    }
}

// Fixes the byte positions of the binary image. Numbers are stored low byte first: 0x1234 puts
// 0x34 at offset 2 and 0x12 at offset 3, and -2 puts 0xFE at 52 and 0xFF at 55.
TEST_F(RunOptionsTest, ImageLayout)
{
    St_DataProcOption o;
    o.DoDataNormalize = 1;
    o.nMaxIntensity = 0x1234;
    o.ConfirmScore = 7.0f;
    o.ValidDataStart = -2;
    o.ValidDataEnd = 0xA0B0C0D0u;
    o.SizeAlignMethod = 1;
    o.Padding49[1] = 0x55; // whatever the padding holds is not written
    uint8_t image[St_DataProcOption::ImageSize];
    o.ToImage(image);
    EXPECT_EQ(image[1], 1);
    EXPECT_EQ(image[2], 0x34);
    EXPECT_EQ(image[3], 0x12);
    float confirm = 0;
    // The float is copied out byte by byte, since the image is a plain byte array with no
    // alignment for a float.
    std::memcpy(&confirm, image + 16, 4);
    EXPECT_EQ(confirm, 7.0f);
    EXPECT_EQ(image[32], 2); // ploidy
    // The bytes are joined with OR, so a single nonzero one fails the check. Offset 50 belongs to
    // the 0x55 set above.
    EXPECT_EQ(image[49] | image[50] | image[51] | image[63] | image[71], 0);
    EXPECT_EQ(image[52], 0xFE);
    EXPECT_EQ(image[55], 0xFF);
    EXPECT_EQ(image[56], 0xD0);
    EXPECT_EQ(image[59], 0xA0);
    EXPECT_EQ(image[70], 1);

    // Junk in a padding byte of the image must not reach the record: the field is expected as
    // zero, neither 0x77 nor the 0x55 of the source record.
    image[50] = 0x77;
    const St_DataProcOption back = St_DataProcOption::FromImage(image);
    St_DataProcOption expected = o;
    expected.Padding49[1] = 0;
    EXPECT_EQ(back, expected);
}

TEST_F(RunOptionsTest, RepairAfterReadingAProjectStream)
{
    struct Case {
        int ploidy, intensity, percentage, maxIntensity, minScore, minHeight;
        int ploidyOut, intensityOut, percentageOut, maxIntensityOut, minScoreOut, minHeightOut;
    };
    // The first six numbers go in, the last six are expected. Ploidy 7 and 1 become 2 while 4
    // stays; a percentage is clamped to 0..100 (250 gives 100, -5 gives 0); a negative intensity
    // becomes 100 but 0 stays; a maximum intensity of 0 or less becomes 30000; a filter percentage
    // above 100 is replaced by 12, not clamped.
    const Case cases[] = {
        {7, 100, 250, 30000, 200, 200, 2, 100, 100, 30000, 12, 12},
        {1, -1, -5, 0, 101, 100, 2, 100, 0, 30000, 12, 100},
        {4, 0, 100, 1, 100, 255, 4, 0, 100, 1, 100, 12},
        {2, 5, 0, -30000, 0, 0, 2, 5, 0, 30000, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ploidy);
        St_DataProcOption o;
        o.Ploidy = static_cast<uint8_t>(c.ploidy);
        o.nIntensity = static_cast<int16_t>(c.intensity);
        o.nPercentage = static_cast<int16_t>(c.percentage);
        o.nMaxIntensity = static_cast<int16_t>(c.maxIntensity);
        o.OLFilter_MinScorePercentage = static_cast<uint8_t>(c.minScore);
        o.OLFilter_MinHeightPercentage = static_cast<uint8_t>(c.minHeight);
        o.RepairAfterRead();
        EXPECT_EQ(o.Ploidy, c.ploidyOut);
        EXPECT_EQ(o.nIntensity, c.intensityOut);
        EXPECT_EQ(o.nPercentage, c.percentageOut);
        EXPECT_EQ(o.nMaxIntensity, c.maxIntensityOut);
        EXPECT_EQ(o.OLFilter_MinScorePercentage, c.minScoreOut);
        EXPECT_EQ(o.OLFilter_MinHeightPercentage, c.minHeightOut);
    }
}

TEST_F(RunOptionsTest, OptionSetsInTheirFile)
{
    EXPECT_EQ(ProcOptionsFilePath(), folder.File("DataProcOptions.ini"));
    St_DataProcOption o;
    o.nIntensity = 321;
    EXPECT_FALSE(LoadProcOptions(o, "Default")); // the file is created, the section is missing
    EXPECT_TRUE(fs::exists(folder.File("DataProcOptions.ini")));
    EXPECT_EQ(o.nIntensity, 321);

    ASSERT_TRUE(SaveProcOptions(o, "Default_" + GetAnalysisTypeName(0)));
    St_DataProcOption loaded;
    // Saved under a composed name and loaded under the literal one, which ties the section name to
    // the caption of type 0.
    ASSERT_TRUE(LoadProcOptions(loaded, "Default_Fragment (Animal)"));
    EXPECT_EQ(loaded.nIntensity, 321);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RunOptionsTest, OptionSetFileThatCannotBeWritten)
{
    // A folder in the place of the ini file makes it impossible to open or write, whatever rights
    // the test runs with.
    fs::create_directory(folder.File("DataProcOptions.ini"));
    St_DataProcOption o;
    EXPECT_FALSE(LoadProcOptions(o, "Default"));
    EXPECT_FALSE(SaveProcOptions(o, "Default"));
    // One message for two failures: the load fails silently and the save is the one that reports.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot write to file " + folder.File("DataProcOptions.ini") + "!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
}

TEST_F(RunOptionsTest, AnalysisTypeNames)
{
    const char *expected[] = {"Fragment (Animal)", "SNaPshot", "AFLP", "MLPA", "Fragment (Plant)", "SNPlex", "HID"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetAnalysisTypeName(i), expected[i]);
    EXPECT_EQ(GetAnalysisTypeName(7), "");
    EXPECT_EQ(GetAnalysisTypeName(-1), "");
}

TEST_F(RunOptionsTest, TemplateFileMatchesItsFixture)
{
    EXPECT_EQ(TemplatesFilePath(), folder.File("ExpTemplates.ini"));
    ClProjectTemplate identifiler;
    identifiler.PanelType = "Identifiler_v1";
    identifiler.SizeType = "GS500LIZ";
    identifiler.ProcOptionType = "Default";
    identifiler.AnalysisType = 6;
    identifiler.StdColor = 4;
    ASSERT_TRUE(identifiler.SaveTemplate("Identifiler HID"));
    EXPECT_EQ(identifiler.TemplateName, "Identifiler HID");

    ClProjectTemplate mlpa;
    mlpa.PanelType = "P036";
    mlpa.AnalysisType = 3;
    mlpa.StdColor = 3;
    ASSERT_TRUE(mlpa.SaveTemplate("MLPA"));
    // Saved and then deleted in another letter case. The file must end up equal to the fixture, so
    // the deletion may leave nothing behind.
    ASSERT_TRUE(mlpa.SaveTemplate("Scratch"));
    ASSERT_TRUE(DeleteTemplate("scratch"));
    EXPECT_EQ(folder.ReadText("ExpTemplates.ini"), ReadFixture("ExpTemplates.ini"));

    // The old entry shows that the list is replaced, not appended to.
    std::vector<std::string> names = {"stale"};
    ASSERT_TRUE(ListTemplates(names));
    EXPECT_EQ(names, (std::vector<std::string>{"Identifiler HID", "MLPA"}));

    ClProjectTemplate loaded;
    ASSERT_TRUE(loaded.LoadTemplate("identifiler hid"));
    // The section is found whatever the letter case, and the template takes the name as it was
    // asked for, not as it is stored in the file. The comparison below therefore adopts that name
    // first.
    EXPECT_EQ(loaded.TemplateName, "identifiler hid");
    identifiler.TemplateName = loaded.TemplateName;
    EXPECT_EQ(loaded, identifiler);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RunOptionsTest, TemplateDefaultsAndMissingFile)
{
    std::vector<std::string> names = {"stale"};
    EXPECT_FALSE(ListTemplates(names));
    EXPECT_TRUE(names.empty());
    // Listing and deleting do not create the file, unlike the load further down.
    EXPECT_FALSE(DeleteTemplate("Any"));
    EXPECT_FALSE(fs::exists(TemplatesFilePath()));

    ClProjectTemplate t;
    t.PanelType = "before";
    ASSERT_TRUE(t.LoadTemplate("Missing")); // the file is created empty, the section gives the defaults
    EXPECT_TRUE(fs::exists(TemplatesFilePath()));
    EXPECT_EQ(folder.ReadText("ExpTemplates.ini"), "");
    EXPECT_EQ(t, (ClProjectTemplate{"Missing", "Unknown", "Unknown", "Unknown", 0, 0}));

    EXPECT_FALSE(t.ReadTemplate(nullptr, "Missing"));
    EXPECT_FALSE(t.WriteTemplate(nullptr, "Missing"));

    // A standard colour outside the dyes is kept as it is.
    folder.WriteText("ExpTemplates.ini", "[Odd]\nStdColor=9\nAnalysisType=x\n");
    ASSERT_TRUE(t.LoadTemplate("Odd"));
    EXPECT_EQ(t.StdColor, 9);
    EXPECT_EQ(t.AnalysisType, 0);
}

TEST_F(RunOptionsTest, TemplateThatCannotBeSaved)
{
    ClProjectTemplate t;
    t.TemplateName = "old";
    // A closing bracket would end the section header early, so this name is refused. The template
    // keeps its old name because the save failed.
    EXPECT_FALSE(t.SaveTemplate("Bad]Name"));
    EXPECT_EQ(t.TemplateName, "old");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot write to file " + TemplatesFilePath() + "!");

    // With the program folder missing, both save and load fail, but together they add one message.
    // The folder is set back before the fixture is torn down.
    SetProgramFolder(folder.File("gone"));
    EXPECT_FALSE(t.SaveTemplate("Fine"));
    EXPECT_FALSE(t.LoadTemplate("Fine"));
    SetProgramFolder(folder.Path().string());
    EXPECT_EQ(messages.shown.size(), 2u);
}

} // namespace
