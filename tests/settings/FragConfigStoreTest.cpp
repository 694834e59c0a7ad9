/*
 * Checks how ClFragConfig moves settings between Plexotrace.ini, its own members, the modules'
 * records and a few program-wide variables. A typical test writes the ini text into a temporary
 * program folder, loads a store from it, and compares members or the text that SaveConfig writes
 * back. Values set through WriteString, WriteInteger and the like form a separate list of pending
 * items, which reads consult before the file and which a save writes along with the members. The
 * module records, DateTimeStyle and PeakTableColumnVisible outlive a store, so the fixture resets
 * them around each test. Range rules are tested with tables of one-setting files run through
 * CheckLoadCases.
 */
#include "settings/FragConfig.h"

#include "analysis/text/TextConvert.h"
#include "modules/trisomy/settings/TrisomySettings.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include "common/TempProgramFolder.h"
#include "common/TestFiles.h"
#include "tests/settings/ModuleSettingsSections.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The path starts at the source directory compiled in as PLEXO_SOURCE_DIR, so the fixtures are
// found whatever the working directory of the test run is.
std::string ReadFixture(const std::string &name)
{
    return ReadFileText(std::string(PLEXO_SOURCE_DIR) + "/tests/settings/data/" + name);
}

// Gives each test its own program folder and message sink, and brings the process-wide state to a
// known start. A test may change the registered modules, the module records or the program-wide
// variables, because SetUp builds them up again for the next one.
class FragConfigStoreTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The program-wide values outside the store start from their defaults.
        DateTimeStyle = 0;
        PeakTableColumnVisible = DefaultPeakTableColumns;
        // The modules keep their sections in the store, as in the program.
        RegisterModule(RegisterTrisomyModule);
        RegisterModule(RegisterModuleSections);
        // Has to follow both registrations, because the loop reaches just the sections registered
        // by then. It also wipes what an earlier test left in the module records, such as the
        // MinIntensity of 7 set while the module was unregistered.
        for (const St_SettingsSectionDef *section : RegisteredSettingsSections())
            section->SetDefaults();
    }

    void TearDown() override
    {
        // These variables belong to the process and not to the fixture, so they are put back for
        // tests of other suites that run in the same program.
        DateTimeStyle = 0;
        PeakTableColumnVisible = DefaultPeakTableColumns;
        UnregisterModule("Trisomy");
        // One test has already unregistered this module itself, so this call can run for a name
        // that is no longer registered.
        UnregisterModule(ModuleSectionsName);
    }

    // Asks the store for the path, so it follows the current program folder. IniText and WriteIni
    // go through the temporary folder instead and keep reaching the same file even while a test
    // points the program folder elsewhere.
    std::string IniName() const { return ClFragConfig::GetIniFileName(); }
    std::string IniText() const { return folder.ReadText("Plexotrace.ini"); }
    void WriteIni(const std::string &text) const { folder.WriteText("Plexotrace.ini", text); }

    TempProgramFolder folder;
    // Collects the messages that would be shown to the user, so a test can count them and compare
    // text, caption and icon.
    ClRecordingMessageSink messages;
};

TEST_F(FragConfigStoreTest, SettingsFileIsTheProgramNameWithIni)
{
    EXPECT_EQ(ClFragConfig::GetIniFileName(), folder.File("Plexotrace.ini"));
}

TEST_F(FragConfigStoreTest, MissingFileGivesEveryDefaultOfTheCatalogue)
{
    ClFragConfig config;
    config.LoadConfig();
    EXPECT_FALSE(fs::exists(IniName())); // loading creates nothing
    // A save after a load without a file writes the defaults out. Comparing the whole text with
    // the fixture covers names, order, number format and blank lines at once, so a new or changed
    // default also needs a change in DefaultSettings.ini.
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(IniText(), ReadFixture("DefaultSettings.ini"));
    EXPECT_TRUE(messages.shown.empty());

    // The members that are not stored start from their own values.
    EXPECT_FALSE(config.CurrentShowGelImage);
    EXPECT_FALSE(config.CurrentShowReport);
    EXPECT_EQ(config.PeakSortColumn, 0);
    EXPECT_EQ(config.PeakSortValue, 0);
    EXPECT_EQ(config.AlleleLabelFont.Size, 8);
    EXPECT_EQ(config.AlleleLabelFont.Color, 0);
    EXPECT_EQ(config.MarkerBoxFont.Size, 8);
    EXPECT_FALSE(config.KeepOldCalibration); // the first question offers "Call size again"
    EXPECT_FALSE(config.OldCalibrationAnswered);
    EXPECT_TRUE(config.AlleleReportKey.empty() && config.TCReportKey.empty() && config.ProjectReportKey.empty());
    EXPECT_FALSE(config.UseSizeRange);
    EXPECT_EQ(config.SizeFrom, 0);
    EXPECT_EQ(config.SizeTo, 1000);
    EXPECT_TRUE(config.RecentProjects.empty());
    EXPECT_TRUE(config.RecentDirs.empty());
    EXPECT_EQ(PeakTableColumnVisible, DefaultPeakTableColumns);
}

TEST_F(FragConfigStoreTest, EveryValueIsReadBackUnchanged)
{
    const std::string changed = ReadFixture("ChangedSettings.ini");
    WriteIni(changed);
    ClFragConfig config;
    config.LoadConfig();
    // A save keeps lines of an existing file that it does not own. With the file removed, the text
    // compared below can come from nothing but the values held in memory.
    fs::remove(IniName());
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(IniText(), changed);

    // A second store reads the written file to the same values.
    ClFragConfig again;
    again.LoadConfig();
    fs::remove(IniName());
    ASSERT_TRUE(again.SaveConfig());
    EXPECT_EQ(IniText(), changed);
}

// The modules' own sections of an older file: read into the modules' values,
// written again in their places, byte for byte.
TEST_F(FragConfigStoreTest, ModuleSectionsOfAnOlderFileAreWrittenBackUnchanged)
{
    const std::string changed = ReadFixture("ChangedSettings.ini");
    WriteIni(changed);
    ClFragConfig config;
    config.LoadConfig();
    // The module records are read through their own accessors, not through the store. The values
    // differ from the defaults, for instance MinIntensity is 103 here and 100 by default, so a
    // section that was not read would show.
    EXPECT_EQ(MLPAConfig().RegressChartRow, 5);
    EXPECT_EQ(MSIConfig().MinIntensity, 103);
    EXPECT_EQ(MSIConfig().GroupFileName, "some text");
    EXPECT_EQ(MSMLPAConfig().PlotMaxCol, 5);
    EXPECT_FLOAT_EQ(LOHConfig().MaxLOHRatio, 0.65f);
    EXPECT_EQ(PrjCompareConfig().PeakIdenticalType, 2);
    EXPECT_EQ(PrjCompareConfig().PeakCompareParaData, 1);

    // Every section back to its defaults, then the file read again.
    for (const St_SettingsSectionDef *section : RegisteredSettingsSections())
        section->SetDefaults();
    fs::remove(IniName());
    // Loading without a file has to leave the module records at their defaults. MinIntensity is
    // 100 here, so the 103 written back further down must come from the second reading of the
    // file.
    config.LoadConfig();
    EXPECT_EQ(MSIConfig().MinIntensity, 100);
    WriteIni(changed);
    config.LoadConfig();
    fs::remove(IniName());
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(IniText(), changed);
    // SNPCluster and Forensic are held in the store's own members, yet they stand between sections
    // of the modules. The module sections therefore have fixed places in the order and are not
    // appended as a block at the end.
    EXPECT_EQ(ClIniFile(IniName()).ReadSections(),
              (std::vector<std::string>{"Form", "Program", "Chart", "Display", "GelImage", "PullupCoeficient",
                                        "PanelEditor", "Report", "FileName", "PeakTableColumn",
                                        "MarkerGroupedPeakTableColumn", "Print", "AllColorView",
                                        "LastProjectOption", "AlleleReport", "ShowPeakLabel", "ChartDisplay",
                                        "Luminex", "MLPA", "SNPCluster", "MSI", "MSMLPA", "Trisomy", "QSTRTrisomy",
                                        "LOH", "Forensic", "PrjCompare", "Recent Project", "Recent Dir", "Default",
                                        "SortSample", "Security", "Channel", "ChannelColor_4", "ChannelColor_5"}));
}

// Damaged values of the modules' sections read to the values the store's own
// blocks gave them, and are written fixed.
TEST_F(FragConfigStoreTest, DamagedModuleSectionsReadAsTheStoreReadThem)
{
    WriteIni(ReadFixture("DamagedModuleSettings.ini"));
    ClFragConfig config;
    config.LoadConfig();
    ASSERT_TRUE(config.SaveConfig());
    // The file is loaded and saved once, so the result holds the repaired values instead of the
    // damaged text. The checks below then look at the same values in memory, where a value that is
    // written correctly but held wrongly would show.
    EXPECT_EQ(IniText(), ReadFixture("DamagedModuleSettingsSaved.ini"));
    const St_MLPAConfig &m = MLPAConfig();
    EXPECT_FLOAT_EQ(m.SampleListWidthPercent, 20);
    EXPECT_FLOAT_EQ(m.TraceChartWidthPercent, 50);
    EXPECT_EQ(m.RegressChartRow, 2);
    EXPECT_EQ(m.RegressBoxHeight, 50);
    EXPECT_EQ(m.MLPAMethod, 1);
    EXPECT_FLOAT_EQ(m.MinDosageRatio, 0.9f);
    EXPECT_FLOAT_EQ(m.MaxDosageRatio, 1.3f);
    EXPECT_FLOAT_EQ(m.IncreConfidence, 0.01f);
    EXPECT_FLOAT_EQ(m.MinDistance, 0.05f);
    EXPECT_EQ(m.IsDoPopulation, 0);
    EXPECT_FLOAT_EQ(m.Population_StartRatio, 0.6f);
    EXPECT_EQ(m.IsDoDecreRegress, 1);
    EXPECT_FLOAT_EQ(m.DecreConfidence, 0.01f);
    EXPECT_FLOAT_EQ(m.DecUseProbePercent, 0.99f);
    EXPECT_TRUE(m.IsByAllSignal);
    EXPECT_FLOAT_EQ(m.MinAvePeakScore, 10);
    EXPECT_FLOAT_EQ(m.ReferenceSizeShift, 2);
    EXPECT_EQ(MSIConfig().MinIntensity, 100);
    EXPECT_FLOAT_EQ(MSIConfig().MinLocalPercent, 0.15f);
    EXPECT_FALSE(MSIConfig().DoFilterStutter);
    // Not each number is forced to be positive: LowerRatio here, and PeakIdenticalType and
    // MaxHeightDiffThreshold below, come out negative. A general lower limit of zero would change
    // what these settings read to.
    EXPECT_FLOAT_EQ(MSIConfig().LowerRatio, -0.5f);
    EXPECT_EQ(MSIConfig().GroupFileName, "spaced name");
    EXPECT_EQ(MSMLPAConfig().QuantifyByMethod, 1);
    EXPECT_EQ(MSMLPAConfig().MethylationAnaysisType, 9);
    EXPECT_FLOAT_EQ(MSMLPAConfig().Prom_MinMetRatio, 0.3f);
    EXPECT_EQ(MSMLPAConfig().PlotMaxCol, 3);
    EXPECT_EQ(MSMLPAConfig().PlotMaxRow, 0);
    EXPECT_FALSE(MSMLPAConfig().IsReportVertical);
    EXPECT_FLOAT_EQ(LOHConfig().SampleListWidthPercent, 20);
    EXPECT_FLOAT_EQ(LOHConfig().TraceChartWidthPercent, 50);
    EXPECT_EQ(LOHConfig().LOHStatBoxHeight, 40);
    EXPECT_EQ(LOHConfig().LOHStatChartRow, 1);
    EXPECT_EQ(LOHConfig().LOHStatChartCol, 5);
    EXPECT_FLOAT_EQ(LOHConfig().MinLOHRatio, 0.7f);
    EXPECT_TRUE(LOHConfig().IsShowLOHScore);
    EXPECT_EQ(PrjCompareConfig().PeakIdenticalType, -1);
    // 1.5e38 is huge but still under the largest float, about 3.4e38, so it counts as a valid
    // number and is not replaced by a default.
    EXPECT_FLOAT_EQ(PrjCompareConfig().MaxSizeDiff, 1.5e38f);
    EXPECT_FLOAT_EQ(PrjCompareConfig().MaxHeightDiffThreshold, -0.5f);
    EXPECT_EQ(PrjCompareConfig().PeakCompareParaData, 0);
}

// A program without a module neither reads nor writes its section: the
// section's lines stay in the file as they are, and a new file has none.
TEST_F(FragConfigStoreTest, SectionsOfModulesNotRegisteredStayAsTheyAre)
{
    // SetUp has registered the module already, so it is taken out before the store first loads.
    UnregisterModule(ModuleSectionsName);
    const std::string changed = ReadFixture("ChangedSettings.ini");
    WriteIni(changed);
    ClFragConfig config;
    config.LoadConfig();
    EXPECT_EQ(MSIConfig().MinIntensity, 100); // not read
    // A value that differs from both the file's 103 and the default of 100. If the save wrote the
    // MSI section after all, the 7 would appear in the text compared below.
    MSIConfig().MinIntensity = 7;
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(IniText(), changed);

    // With no old file there are no lines to keep, so a section found now must have been written
    // by the save itself.
    fs::remove(IniName());
    ASSERT_TRUE(config.SaveConfig());
    const std::vector<std::string> sections = ClIniFile(IniName()).ReadSections();
    for (const char *name : {"MLPA", "MSI", "MSMLPA", "LOH", "PrjCompare"})
        EXPECT_EQ(std::find(sections.begin(), sections.end(), name), sections.end()) << name;
    // The Trisomy module is still registered and still gets its section, so leaving out one module
    // does not affect the others.
    EXPECT_NE(std::find(sections.begin(), sections.end(), "Trisomy"), sections.end());
}

// The round-trip tests would still pass if a key were both read into and written from a wrong
// member. Here each key's value is checked in the member it belongs to, in the store, in the
// module records and in the program-wide variables.
TEST_F(FragConfigStoreTest, KeysReachTheirMembers)
{
    WriteIni(ReadFixture("ChangedSettings.ini"));
    ClFragConfig c;
    c.LoadConfig();
    EXPECT_EQ(c.Left, 2);
    EXPECT_TRUE(c.ClassicMode);
    EXPECT_EQ(c.MaxChartInPage, 7);
    EXPECT_TRUE(c.CurrentShowGelImage);
    EXPECT_TRUE(c.CurrentShowReport);
    EXPECT_EQ(DateTimeStyle, 1);
    EXPECT_FLOAT_EQ(c.PullupCoeficient[1][2], 0.125f * 8);
    EXPECT_EQ(c.PeakTableColumn, (std::vector<int>{1, 13, 2}));
    EXPECT_EQ(c.MarkerGroupedPeakTableColumn, (std::vector<int>{4}));
    EXPECT_EQ(c.Print.Width, 21593);
    EXPECT_FALSE(c.Print.IsShowDye[4]);
    EXPECT_EQ(c.LastProjectTemplate.TemplateName, "some text");
    EXPECT_EQ(c.LastProjectTemplate.PanelType, "Unknownx");
    EXPECT_EQ(c.LastProcOption.ValidDataEnd, 10003u);
    EXPECT_EQ(c.LastProcOption.OLFilter_MinScorePercentage, 19);
    // Loading fills the program-wide array as well as the store's members. Both flags are taken
    // from the file's column settings, one switched on and one switched off.
    EXPECT_TRUE(PeakTableColumnVisible[3]);
    EXPECT_FALSE(PeakTableColumnVisible[0]);
    EXPECT_FLOAT_EQ(MLPAConfig().MinDosageRatio, 0.375f);
    EXPECT_FLOAT_EQ(LOHConfig().SampleListWidthPercent, 10.0f);
    EXPECT_EQ(MSMLPAConfig().MethylationAnaysisType, 1);
    EXPECT_EQ(TrisomyConfig.AnalysisStyle, 1);
    EXPECT_FLOAT_EQ(TrisomyConfig.QSTRTrisomySettings.Analysis.MinPeakHeight, 25.0f);
    EXPECT_EQ(c.LADDER_ID, "ALLELIC LADDER");
    EXPECT_EQ(c.RecentProjects, (std::vector<std::string>{"/data/projects/first.BXF", "/data/projects/second one.BXF",
                                                          "/data/projects/third.BFP"}));
    EXPECT_EQ(c.RecentDirs, (std::vector<std::string>{"/data/runs"}));
    EXPECT_EQ(c.DefaultDir, "c:\\x");
    EXPECT_EQ(c.LastUser, "some text");
    EXPECT_EQ(c.ChannelColor_5, (std::vector<int>{4, 0, 3, 1, 2}));
    EXPECT_EQ(c.ChannelColorName_4[3], "ROXx");
}

TEST_F(FragConfigStoreTest, GenericItemsFollowTheMembers)
{
    ClFragConfig config;
    config.LoadConfig();
    config.WriteString("OutputTraceGraph", "FileNamePrefix", "EPG_");
    config.WriteInteger("CODIS", "SPECIMENTYPE", 2);
    config.WriteFloat("Tilling", "MinPeakSNRatio", 2.5f);
    config.WriteBool("AFLPDyeSelect", "Green", true);
    // Written last, but its section already exists among the pending items, so it goes beside
    // FileNamePrefix and does not open a second OutputTraceGraph section at the end.
    config.WriteString("OutputTraceGraph", "FileNameSuffix", "");
    ASSERT_TRUE(config.SaveConfig());
    // Pending sections come after the members' sections, in the order in which they were first
    // written and each after a blank line. A bool is stored as 1, the float as 2.5, and an empty
    // string still gets its key.
    EXPECT_EQ(IniText(), ReadFixture("DefaultSettings.ini") +
                             "\n[OutputTraceGraph]\nFileNamePrefix=EPG_\nFileNameSuffix=\n"
                             "\n[CODIS]\nSPECIMENTYPE=2\n"
                             "\n[Tilling]\nMinPeakSNRatio=2.5\n"
                             "\n[AFLPDyeSelect]\nGreen=1\n");
}

TEST_F(FragConfigStoreTest, GenericWritesWaitForTheNextSave)
{
    WriteIni("[Tilling]\nStartSize=50\n");
    ClFragConfig config;
    // LoadConfig has not been called: the generic readers look into the file themselves when no
    // pending item has the key.
    EXPECT_EQ(config.ReadInteger("Tilling", "StartSize", 0), 50); // from the file
    config.WriteInteger("Tilling", "StartSize", 70);
    // The pending 70 hides the 50 in the file for this store. The file itself must stay as it was
    // until SaveConfig runs, which the next check confirms.
    EXPECT_EQ(config.ReadInteger("Tilling", "StartSize", 0), 70);
    EXPECT_EQ(IniText(), "[Tilling]\nStartSize=50\n");
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ClIniFile(IniName()).ReadInteger("Tilling", "StartSize", 0), 70);

    // Pending items are written again at every save, over what the file holds.
    WriteIni("[Tilling]\nStartSize=10\n");
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ClIniFile(IniName()).ReadInteger("Tilling", "StartSize", 0), 70);

    // A new store (a restart) has no pending items and reads the file.
    ClFragConfig restarted;
    EXPECT_TRUE(restarted.GetPendingItems().empty());
    // 70 and not 10, because the second save above put the pending value back over the edited
    // file. The new store has no pending items, so the number can come from the file alone.
    EXPECT_EQ(restarted.ReadInteger("Tilling", "StartSize", 0), 70);
    EXPECT_EQ(restarted.ReadInteger("Tilling", "Missing", -3), -3);
    // The file holds plain text, so one key can be read as any of the types: the same 70 gives a
    // string, a float, and true for a bool because it is not zero.
    EXPECT_EQ(restarted.ReadString("Tilling", "StartSize", ""), "70");
    EXPECT_FLOAT_EQ(restarted.ReadFloat("Tilling", "StartSize", 0), 70.0f);
    EXPECT_TRUE(restarted.ReadBool("Tilling", "StartSize", false));
}

// The pending list compares names with their case and so holds two items, while the ini file
// ignores case and has one key for both. The items are written one after the other, so 400
// replaces 300, and the section keeps the spelling Tilling under which it was created.
TEST_F(FragConfigStoreTest, PendingItemsDifferingInCaseShareOneKeyOfTheFile)
{
    ClFragConfig config;
    config.WriteInteger("Tilling", "EndSize", 300);
    config.WriteInteger("tilling", "EndSize", 400);
    EXPECT_EQ(config.GetPendingItems().size(), 2u);
    ASSERT_TRUE(config.SaveConfig());
    const ClIniFile ini(IniName());
    EXPECT_EQ(ini.ReadInteger("TILLING", "EndSize", 0), 400);
    EXPECT_EQ(ini.ReadSections().back(), "Tilling");
}

// The save has two values for one key, 3 from the member and 6 from the pending item, and the file
// must end up with 6. The pending value is not copied into the member, so the two can differ after
// a save.
TEST_F(FragConfigStoreTest, PendingItemWinsOverTheMemberOfTheSameKey)
{
    ClFragConfig config;
    config.MaxChartInPage = 3;
    config.WriteInteger("Chart", "MaxChartInPage", 6);
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ClIniFile(IniName()).ReadInteger("Chart", "MaxChartInPage", 0), 6);
    EXPECT_EQ(config.MaxChartInPage, 3);
}

// A key reads the same whether it is pending or saved, and a list entry reads
// as a single key does.
TEST_F(FragConfigStoreTest, IntegerTextReadsTheSameOnEveryPath)
{
    struct Case {
        const char *text;
        int expected; // -3 is the default
    };
    // A leading zero does not mean octal, so 010 is 10. Hexadecimal is accepted with 0x or $, so
    // $10 is 16. The whole text has to be a number that fits an int: 12abc is not cut to 12, 1.5
    // is not rounded, and 99999999999 is too large, so these give the default.
    const Case cases[] = {
        {"010", 10}, {"12", 12}, {" 7 ", 7}, {"-5", -5}, {"0x1F", 31}, {"$10", 16},
        {"abc", -3}, {"", -3}, {"12abc", -3}, {"99999999999", -3}, {"1.5", -3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("text '") + c.text + "'");
        // Each path gets a new store. A pending item left in a shared store would hide the file's
        // value, and the second check would then repeat the first.
        ClFragConfig pending;
        pending.WriteString("Tilling", "StartSize", c.text);
        EXPECT_EQ(pending.ReadInteger("Tilling", "StartSize", -3), c.expected);

        WriteIni(std::string("[Tilling]\nStartSize=") + c.text + "\n");
        ClFragConfig saved;
        EXPECT_EQ(saved.ReadInteger("Tilling", "StartSize", -3), c.expected);

        WriteIni(std::string("[PeakTableColumn]\nValue0=") + c.text + "\nValue1=4\n");
        ClFragConfig listed;
        listed.LoadConfig();
        // A list has no default for a single entry, so an entry that is not a number is dropped
        // and just the 4 of Value1 remains. The value -3 marks such texts, so no row of the table
        // may use it as a real number.
        const std::vector<int> list = c.expected == -3 ? std::vector<int>{4} : std::vector<int>{c.expected, 4};
        EXPECT_EQ(listed.PeakTableColumn, list);
    }
    ClFragConfig pending;
    pending.WriteString("Tilling", "MinPeakSNRatio", "x");
    EXPECT_FLOAT_EQ(pending.ReadFloat("Tilling", "MinPeakSNRatio", 1.5f), 1.5f);
}

TEST_F(FragConfigStoreTest, ValueLists)
{
    struct Case {
        const char *section;
        const char *lines;
        std::vector<int> PeakTableColumn;
    };
    const std::vector<int> defaults = {7, 6, 0, 1, 2, 3, 4, 5, 9, 10, 13};
    // The names of the keys do not matter, just their order: First and Third give 3 and 5.
    // Unreadable entries leave no hole, and a gap such as Value0 followed by Value3 is closed.
    // When no entry can be read, because the section is empty, damaged or absent, the whole
    // default list is used.
    const Case cases[] = {
        {"PeakTableColumn", "First=3\nSecond=abc\nThird=5\n", {3, 5}},
        {"PeakTableColumn", "Value0=7\nValue1=x\n", {7}},
        {"PeakTableColumn", "Value0= 12 \nValue3=0x10\n", {12, 16}},
        {"PeakTableColumn", "", defaults},
        {"PeakTableColumn", "Value0=x\n", defaults},
        {"OtherSection", "Value0=1\n", defaults},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        WriteIni(std::string("[") + c.section + "]\n" + c.lines);
        ClFragConfig config;
        // A value that appears in none of the expected lists. It would remain if loading added to
        // the old list or left it alone when the section is missing.
        config.PeakTableColumn = {99};
        config.LoadConfig();
        EXPECT_EQ(config.PeakTableColumn, c.PeakTableColumn);
        EXPECT_EQ(config.MarkerGroupedPeakTableColumn, (std::vector<int>{7, 1, 2, 4}));
    }

    // Saving rewrites the whole section as Value0, Value1, ...
    WriteIni("[PeakTableColumn]\nA=1\nB=2\nC=3\nD=4\n");
    ClFragConfig config;
    // Two entries replace four. If the save wrote its keys without clearing the section first, A
    // to D would remain and be read as extra columns at the next load, since key names are not
    // looked at.
    config.PeakTableColumn = {5, 6};
    ASSERT_TRUE(config.SaveConfig());
    const ClIniFile ini(IniName());
    EXPECT_EQ(ini.ReadSectionValues("PeakTableColumn"),
              (std::vector<std::pair<std::string, std::string>>{{"Value0", "5"}, {"Value1", "6"}}));
}

TEST_F(FragConfigStoreTest, IniStringListsNeedAFile)
{
    std::vector<std::string> list = {"stale"};
    // A null file makes both calls return false. The list is emptied all the same, so a caller
    // that ignores the result does not go on with old entries.
    EXPECT_FALSE(ReadIniStringList(nullptr, "S", list));
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(WriteIniStringList(nullptr, "S", {"a"}));

    ClIniFile ini(folder.File("list.ini"));
    // The second entry contains an equals sign, and it comes back whole because a line is divided
    // at its first one. The empty entry also keeps its place, unlike an unreadable entry in the
    // integer lists.
    ASSERT_TRUE(WriteIniStringList(&ini, "S", {"a", "b = c", ""}));
    EXPECT_EQ(ini.GetText(), "[S]\nValue0=a\nValue1=b = c\nValue2=\n");
    ASSERT_TRUE(ReadIniStringList(&ini, "S", list));
    EXPECT_EQ(list, (std::vector<std::string>{"a", "b = c", ""}));
}

TEST_F(FragConfigStoreTest, ASecondSaveWritesTheSameText)
{
    // Files without the column lists, and files with them where the store would not put them.
    for (const std::string &text : {std::string("[Display]\nDateTimeStyle=1\n"),
                                   std::string("[PeakTableColumn]\nValue0=3\n[Other]\nK=v\n"),
                                   std::string("[MarkerGroupedPeakTableColumn]\nValue0=1.625\n"),
                                   ReadFixture("ChangedSettings.ini")}) {
        WriteIni(text);
        ClFragConfig first;
        first.LoadConfig();
        ASSERT_TRUE(first.SaveConfig());
        // The first save may add sections or move them, so its output need not match the input.
        // What counts is that loading and saving that output once more changes nothing; otherwise
        // the file would keep changing from run to run.
        const std::string saved = IniText();
        ClFragConfig second;
        second.LoadConfig();
        ASSERT_TRUE(second.SaveConfig());
        EXPECT_EQ(IniText(), saved) << text;
    }
}

// One member read from a settings file holding one line, for the range tables.
struct St_LoadCase {
    const char *section;
    // May hold several settings divided by line breaks, which is needed where one value limits
    // another, as with MinDosageRatio and MaxDosageRatio.
    const char *line;
    // Returns a double so that int and float settings fit one table. For a setting kept outside
    // the store the function ignores its argument and reads the module record or the program-wide
    // variable.
    std::function<double(const ClFragConfig &)> member;
    double expected;
};

// Each case replaces the whole file and loads a new store, but the module records live on from
// case to case. A row expecting a default therefore also shows that loading drops the earlier
// value: MaxDosageRatio=50 gives 1.3 although the row before it left 0.9.
void CheckLoadCases(const TempProgramFolder &folder, const std::vector<St_LoadCase> &cases)
{
    for (const St_LoadCase &c : cases) {
        SCOPED_TRACE(std::string(c.section) + ": " + c.line);
        folder.WriteText("Plexotrace.ini", std::string("[") + c.section + "]\n" + c.line + "\n");
        ClFragConfig config;
        config.LoadConfig();
        // Both sides are narrowed to float first. The double 0.3 in a table and a float member
        // holding 0.3 differ in their last digits and would not match as doubles.
        EXPECT_FLOAT_EQ(static_cast<float>(c.member(config)), static_cast<float>(c.expected));
    }
}

TEST_F(FragConfigStoreTest, FloatsBeyondTheFloatRangeGiveTheDefault)
{
    const auto dye00 = [](const ClFragConfig &c) { return c.PullupCoeficient[0][0]; };
    // The largest float is about 3.4e38, so 1e39 cannot be held and gives the default of 1 instead
    // of infinity. The limit applies to both signs, while an ordinary negative number such as -0.5
    // is accepted.
    CheckLoadCases(folder, {
                               {"PullupCoeficient", "Dye00=1e39", dye00, 1},
                               {"PullupCoeficient", "Dye00=-1e39", dye00, 1},
                               {"PullupCoeficient", "Dye00=3.4e38", dye00, 3.4e38},
                               {"PullupCoeficient", "Dye00=-0.5", dye00, -0.5},
                           });
    folder.WriteText("Plexotrace.ini", "[S]\nHuge=1e39\nSmall=0.25\n");
    // The generic reader follows the same rule, here with the caller's default: 1e39 gives 2.5.
    // Exact comparison works because 2.5 and 0.25 have exact binary forms.
    const ClFragConfig config;
    EXPECT_EQ(config.ReadFloat("S", "Huge", 2.5f), 2.5f);
    EXPECT_EQ(config.ReadFloat("S", "Small", 2.5f), 0.25f);
}

TEST_F(FragConfigStoreTest, ChartCountsAreKeptInTheirRanges)
{
    const auto page = [](const ClFragConfig &c) { return c.MaxChartInPage; };
    const auto open = [](const ClFragConfig &c) { return c.MaxOpenChart; };
    const auto layers = [](const ClFragConfig &c) { return c.MaxAlleleLabelLayer; };
    // A number outside the range moves to the nearer limit, so 9 charts in a page become 8 and -5
    // become 1. Text that is not a number has no nearer limit and gives the default, 4 for
    // MaxChartInPage. The limits are 1 to 8, 1 to 96 and 1 to 10.
    CheckLoadCases(folder, {
                               {"Chart", "MaxChartInPage=0", page, 1},
                               {"Chart", "MaxChartInPage=-5", page, 1},
                               {"Chart", "MaxChartInPage=1", page, 1},
                               {"Chart", "MaxChartInPage=8", page, 8},
                               {"Chart", "MaxChartInPage=9", page, 8},
                               {"Chart", "MaxChartInPage=x", page, 4},
                               {"Chart", "MaxOpenChart=0", open, 1},
                               {"Chart", "MaxOpenChart=96", open, 96},
                               {"Chart", "MaxOpenChart=97", open, 96},
                               {"Chart", "MaxAlleleLabelLayer=0", layers, 1},
                               {"Chart", "MaxAlleleLabelLayer=10", layers, 10},
                               {"Chart", "MaxAlleleLabelLayer=11", layers, 10},
                           });

    // A value set outside the range is also kept in it when saved.
    ClFragConfig config;
    config.MaxChartInPage = 0;
    ASSERT_TRUE(config.SaveConfig());
    // The save corrects the member too, not just the text it writes, so the running program and
    // the file agree afterwards.
    EXPECT_EQ(config.MaxChartInPage, 1);
    EXPECT_EQ(ClIniFile(IniName()).ReadInteger("Chart", "MaxChartInPage", 0), 1);
}

// Most settings here go back to their default when out of range and are not moved to the nearer
// limit. The LOHStatChartCol and LOHStatChartRow counts are the exception: they are limited to 1
// to 5, so 9 becomes 5 and -3 becomes 1.
TEST_F(FragConfigStoreTest, ModuleRangeFixes)
{
    using C = const ClFragConfig &;
    // Turns a pointer to a float member into the reader function a table row needs. This one and
    // the next read the module records and ignore the store, while the SNPCluster one reads the
    // store it is given.
    const auto mlpa = [](float St_MLPAConfig::*m) { return [m](C) { return double(MLPAConfig().*m); }; };
    const auto loh = [](float St_LOHConfig::*m) { return [m](C) { return double(LOHConfig().*m); }; };
    const auto snp = [](float ClFragConfig::St_SNPClusterConfig::*m) { return [m](C c) { return double(c.SNPCluster.*m); }; };
    using M = St_MLPAConfig;
    using L = St_LOHConfig;
    using S = ClFragConfig::St_SNPClusterConfig;
    // Rows sit on both sides of a limit to show whether the limit itself is allowed. An MLPA width
    // of 99 stays and 99.5 becomes 20; MinDosageRatio accepts 0 but not 50. MaxDosageRatio must
    // not be below MinDosageRatio: 0.8 under 0.9 becomes 1.3, while an equal 0.9 stays. SNPCluster
    // widths are fractions, so 0.01 and 0.99 pass. PlotMaxCol and PlotMaxRow drop the decimals
    // towards zero, 3.7 to 3 and -2.9 to -2, and 1e30, too large for an int, gives 0.
    CheckLoadCases(folder, {
        {"MLPA", "SampleListWidthPercent=0.5", mlpa(&M::SampleListWidthPercent), 20},
        {"MLPA", "SampleListWidthPercent=99", mlpa(&M::SampleListWidthPercent), 99},
        {"MLPA", "SampleListWidthPercent=99.5", mlpa(&M::SampleListWidthPercent), 20},
        {"MLPA", "SampleListWidthPercent=abc", mlpa(&M::SampleListWidthPercent), 20},
        {"MLPA", "TraceChartWidthPercent=100", mlpa(&M::TraceChartWidthPercent), 50},
        {"MLPA", "TraceChartWidthPercent=1", mlpa(&M::TraceChartWidthPercent), 1},
        {"MLPA", "RegressBoxHeight=0", [](C) { return MLPAConfig().RegressBoxHeight; }, 50},
        {"MLPA", "RegressBoxHeight=99", [](C) { return MLPAConfig().RegressBoxHeight; }, 99},
        {"MLPA", "MLPAMethod=2", [](C) { return MLPAConfig().MLPAMethod; }, 1},
        {"MLPA", "MLPAMethod=0", [](C) { return MLPAConfig().MLPAMethod; }, 0},
        {"MLPA", "MinDosageRatio=-0.1", mlpa(&M::MinDosageRatio), 0.75},
        {"MLPA", "MinDosageRatio=50", mlpa(&M::MinDosageRatio), 0.75},
        {"MLPA", "MinDosageRatio=0", mlpa(&M::MinDosageRatio), 0},
        {"MLPA", "MinDosageRatio=0.9\nMaxDosageRatio=0.8", mlpa(&M::MinDosageRatio), 0.9},
        {"MLPA", "MinDosageRatio=0.9\nMaxDosageRatio=0.8", mlpa(&M::MaxDosageRatio), 1.3},
        {"MLPA", "MinDosageRatio=0.9\nMaxDosageRatio=0.9", mlpa(&M::MaxDosageRatio), 0.9},
        {"MLPA", "MaxDosageRatio=50", mlpa(&M::MaxDosageRatio), 1.3},
        {"MLPA", "IncreConfidence=1", mlpa(&M::IncreConfidence), 0.01},
        {"MLPA", "IncreConfidence=0", mlpa(&M::IncreConfidence), 0},
        {"MLPA", "MinDistance=-1", mlpa(&M::MinDistance), 0.05},
        {"MLPA", "IsDoPopulation=2", [](C) { return MLPAConfig().IsDoPopulation; }, 0},
        {"MLPA", "IsDoPopulation=1", [](C) { return MLPAConfig().IsDoPopulation; }, 1},
        {"MLPA", "Population_StartRatio=1", mlpa(&M::Population_StartRatio), 1},
        {"MLPA", "Population_StartRatio=1.01", mlpa(&M::Population_StartRatio), 0.6},
        {"MLPA", "IsDoDecreRegress=-1", [](C) { return MLPAConfig().IsDoDecreRegress; }, 1},
        {"MLPA", "DecreConfidence=1", mlpa(&M::DecreConfidence), 0.01},
        {"MLPA", "DecUseProbePercent=1", mlpa(&M::DecUseProbePercent), 0.8},
        {"MLPA", "DecUseProbePercent=0.99", mlpa(&M::DecUseProbePercent), 0.99},
        {"MLPA", "ReferenceSizeShift=0.4", mlpa(&M::ReferenceSizeShift), 2},
        {"MLPA", "ReferenceSizeShift=5", mlpa(&M::ReferenceSizeShift), 5},
        {"MLPA", "ReferenceSizeShift=5.1", mlpa(&M::ReferenceSizeShift), 2},
        {"SNPCluster", "SampleWidthPercent=0.005", snp(&S::SampleWidthPercent), 0.25},
        {"SNPCluster", "SampleWidthPercent=0.99", snp(&S::SampleWidthPercent), 0.99},
        {"SNPCluster", "ReportWidthPercent=2", snp(&S::ReportWidthPercent), 0.3},
        {"SNPCluster", "ReportWidthPercent=0.01", snp(&S::ReportWidthPercent), 0.01},
        {"LOH", "SampleListWidthPercent=0", loh(&L::SampleListWidthPercent), 20},
        {"LOH", "TraceChartWidthPercent=120", loh(&L::TraceChartWidthPercent), 50},
        {"LOH", "LOHStatBoxHeight=100", [](C) { return LOHConfig().LOHStatBoxHeight; }, 40},
        {"LOH", "LOHStatBoxHeight=1", [](C) { return LOHConfig().LOHStatBoxHeight; }, 1},
        {"LOH", "LOHStatChartCol=0", [](C) { return LOHConfig().LOHStatChartCol; }, 1},
        {"LOH", "LOHStatChartCol=-3", [](C) { return LOHConfig().LOHStatChartCol; }, 1},
        {"LOH", "LOHStatChartCol=5", [](C) { return LOHConfig().LOHStatChartCol; }, 5},
        {"LOH", "LOHStatChartCol=9", [](C) { return LOHConfig().LOHStatChartCol; }, 5},
        {"LOH", "LOHStatChartRow=0", [](C) { return LOHConfig().LOHStatChartRow; }, 1},
        {"LOH", "LOHStatChartRow=6", [](C) { return LOHConfig().LOHStatChartRow; }, 5},
        {"LOH", "LOHStatChartRow=x", [](C) { return LOHConfig().LOHStatChartRow; }, 2},
        {"MSMLPA", "PlotMaxCol=3.7", [](C) { return MSMLPAConfig().PlotMaxCol; }, 3},
        {"MSMLPA", "PlotMaxRow=-2.9", [](C) { return MSMLPAConfig().PlotMaxRow; }, -2},
        {"MSMLPA", "PlotMaxRow=1e30", [](C) { return MSMLPAConfig().PlotMaxRow; }, 0},
        {"MSMLPA", "PlotMaxCol=wide", [](C) { return MSMLPAConfig().PlotMaxCol; }, 2},
    });
}

TEST_F(FragConfigStoreTest, ProgramSectionFixes)
{
    using C = const ClFragConfig &;
    // Channel keys count from 1 and the members from 0, so Channel2 is index 1. Four channels
    // allow 0 to 3 and five allow 0 to 4: Channel3=4 falls back to 2 in the first set but stays 4
    // in the second. Dye12 sets row 1, column 2 and nothing else; its mirror element stays 0 and
    // the diagonal stays 1.
    CheckLoadCases(folder, {
        {"ChannelColor_4", "Channel2=7", [](C c) { return c.ChannelColor_4[1]; }, 1},
        {"ChannelColor_4", "Channel1=-1", [](C c) { return c.ChannelColor_4[0]; }, 0},
        {"ChannelColor_4", "Channel4=3", [](C c) { return c.ChannelColor_4[3]; }, 3},
        {"ChannelColor_4", "Channel3=4", [](C c) { return c.ChannelColor_4[2]; }, 2},
        {"ChannelColor_5", "Channel3=4", [](C c) { return c.ChannelColor_5[2]; }, 4},
        {"ChannelColor_5", "Channel5=5", [](C c) { return c.ChannelColor_5[4]; }, 4},
        {"PullupCoeficient", "Dye12=0.3", [](C c) { return c.PullupCoeficient[1][2]; }, 0.3},
        {"PullupCoeficient", "Dye12=0.3", [](C c) { return c.PullupCoeficient[2][1]; }, 0},
        {"PullupCoeficient", "Dye12=0.3", [](C c) { return c.PullupCoeficient[3][3]; }, 1},
        {"Display", "DateTimeStyle=2", [](C) { return DateTimeStyle; }, 2},
    });

    struct IdCase {
        const char *line;
        std::string ladder, pc, nc;
    };
    // The IDs are turned to upper case when loaded, but just the ASCII letters: neg_ä becomes
    // NEG_ä. Keys absent from the section give LADDER, -PC- and -NC-.
    const IdCase ids[] = {
        {"LADDER_ID=ladder", "LADDER", "-PC-", "-NC-"},
        {"PC_ID=pos-Ctrl\nNC_ID=neg_ä", "LADDER", "POS-CTRL", "NEG_ä"},
    };
    for (const IdCase &c : ids) {
        SCOPED_TRACE(c.line);
        WriteIni(std::string("[Forensic]\n") + c.line + "\n");
        ClFragConfig config;
        config.LoadConfig();
        EXPECT_EQ(config.LADDER_ID, c.ladder);
        EXPECT_EQ(config.PC_ID, c.pc);
        EXPECT_EQ(config.NC_ID, c.nc);
    }
}

TEST_F(FragConfigStoreTest, WithoutFormSectionTheWindowStartsMaximized)
{
    // The file exists and has another section, so the case tested is a missing Form section and
    // not a missing file. Negative position and size stand for having no stored window place.
    WriteIni("[Chart]\nShowNavigator=0\n");
    ClFragConfig config;
    config.LoadConfig();
    EXPECT_LT(config.Left, 0);
    EXPECT_LT(config.Top, 0);
    EXPECT_LT(config.Width, 0);
    EXPECT_LT(config.Height, 0);
}

TEST_F(FragConfigStoreTest, RecentListsHaveNoGapsAndLoseStaleKeys)
{
    // Both lists start with a gap, and Project5 lies beyond the numbers the store reads.
    WriteIni("[Recent Project]\nProject3=/p/three.BXF\nProject5=/p/five.BXF\n[Recent Dir]\nRecentDir2=/d/two\n");
    ClFragConfig config;
    config.LoadConfig();
    // The entry from Project3 moves to the front, since empty places are skipped. Project5 is not
    // taken into the list.
    EXPECT_EQ(config.RecentProjects, (std::vector<std::string>{"/p/three.BXF"}));
    EXPECT_EQ(config.RecentDirs, (std::vector<std::string>{"/d/two"}));
    ASSERT_TRUE(config.SaveConfig());
    const ClIniFile ini(IniName());
    // The list is numbered again from 1, so the old Project3 key has to go, or the same project
    // would be read twice at the next load. Project5 is not one of the store's keys and is left in
    // its place, which is why it comes before the new Project1.
    EXPECT_EQ(ini.ReadSectionValues("Recent Project"),
              (std::vector<std::pair<std::string, std::string>>{{"Project5", "/p/five.BXF"}, {"Project1", "/p/three.BXF"}}));

    ClFragConfig again;
    again.LoadConfig();
    EXPECT_EQ(again.RecentProjects, config.RecentProjects);
    EXPECT_EQ(again.RecentDirs, config.RecentDirs);
}

TEST_F(FragConfigStoreTest, ColumnFlagsGoThroughTheProgramWideArray)
{
    ClFragConfig config;
    config.LoadConfig();
    // The change is made in the program-wide array and not in the store. SaveConfig has to collect
    // it from there, into AlleleReportColumns and into the file; index 3 is IsShowHeightRatio and
    // index 14 is IsShowQualityReasons.
    PeakTableColumnVisible[3] = true; // "Ht_Ratio" switched on in a peak table
    PeakTableColumnVisible[14] = false;
    ASSERT_TRUE(config.SaveConfig());
    const ClIniFile ini(IniName());
    EXPECT_TRUE(ini.ReadBool("AlleleReport", "IsShowHeightRatio", false));
    EXPECT_FALSE(ini.ReadBool("AlleleReport", "IsShowQualityReasons", true));
    EXPECT_TRUE(config.AlleleReportColumns[3]);

    // Puts the array back first, so the two flags checked below can come from the file alone.
    PeakTableColumnVisible = DefaultPeakTableColumns;
    config.LoadConfig();
    EXPECT_TRUE(PeakTableColumnVisible[3]);
    EXPECT_FALSE(PeakTableColumnVisible[14]);
}

// A protection switch can be turned on by the file but not off. Once a switch is true in the
// store, a 0 or unreadable text for it in the file has no effect.
TEST_F(FragConfigStoreTest, LoadingNeverSwitchesProtectionOff)
{
    struct St_Switches {
        bool protect, overTime, history;
        int wait;
    };
    struct Case {
        St_Switches before;
        const char *lines;
        St_Switches after;
    };
    const St_Switches off{false, false, false, 30};
    const St_Switches on{true, true, true, 10};
    // Any number other than 0 switches on, as the 5 for DoOverTimeProtect shows. MaxWaitTime does
    // not follow the one-way rule: the file's value is taken, even 0, and without one it becomes
    // 30. That is why the last row goes from 10 to 30 while its switches stay on.
    const Case cases[] = {
        {off, "DoSecurityProtect=1\nDoOverTimeProtect=5\nDoDataEditHistoryRecord=1\nMaxWaitTime=5", {true, true, true, 5}},
        {off, "DoSecurityProtect=0\nMaxWaitTime=0", {false, false, false, 0}},
        {off, "", off},
        {on, "DoSecurityProtect=0\nDoOverTimeProtect=0\nDoDataEditHistoryRecord=0\nMaxWaitTime=60", {true, true, true, 60}},
        {on, "DoSecurityProtect=abc", {true, true, true, 30}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.lines);
        // LastUser is in each case, to show that the other keys of the section are read whatever
        // the switches are.
        WriteIni(std::string("[Security]\nLastUser=anna\n") + c.lines + "\n");
        ClFragConfig config;
        config.DoSecurityProtect = c.before.protect;
        config.DoOverTimeProtect = c.before.overTime;
        config.DoDataEditHistoryRecord = c.before.history;
        config.MaxWaitTime = c.before.wait;
        config.LoadConfig();
        EXPECT_EQ(config.DoSecurityProtect, c.after.protect);
        EXPECT_EQ(config.DoOverTimeProtect, c.after.overTime);
        EXPECT_EQ(config.DoDataEditHistoryRecord, c.after.history);
        EXPECT_EQ(config.MaxWaitTime, c.after.wait);
        EXPECT_EQ(config.LastUser, "anna");
    }
}

TEST_F(FragConfigStoreTest, FailedSaveShowsTheMessageAndKeepsTheMembers)
{
    const std::string old = "[Chart]\nMaxChartInPage=2\n";
    WriteIni(old);
    ClFragConfig config;
    config.LoadConfig();
    config.MaxChartInPage = 6;

    // The program folder is gone: the settings file cannot be written.
    SetProgramFolder(folder.File("gone"));
    // Taken while the program folder is the missing one, because the message names the path the
    // save tried to write.
    const std::string path = ClFragConfig::GetIniFileName();
    EXPECT_FALSE(config.SaveConfig());
    // Restored before the checks, so that a failed assertion below cannot leave the program folder
    // pointing at a missing place.
    SetProgramFolder(folder.Path().string());

    // An assertion that ends the test, because the lines below would otherwise index an empty
    // list.
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot write to file " + path + "!");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
    EXPECT_EQ(IniText(), old);
    // The unsaved value stays in memory after the failure, so a later save can still write it.
    EXPECT_EQ(config.MaxChartInPage, 6);
}

TEST_F(FragConfigStoreTest, AnUnreadableFileIsNotOverwritten)
{
    // A directory under the settings file's name exists but cannot be read as a file. This differs
    // from a missing file: loading gives the defaults in both cases, but here the save must refuse
    // and leave what is there.
    fs::create_directory(IniName());
    ClFragConfig config;
    config.LoadConfig();
    EXPECT_EQ(config.MaxChartInPage, 4);
    EXPECT_FALSE(config.SaveConfig());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_TRUE(fs::is_directory(IniName()));
}

TEST_F(FragConfigStoreTest, PendingItemWithABadKeyEndsTheSave)
{
    WriteIni("[Chart]\nMaxChartInPage=2\n");
    ClFragConfig config;
    config.LoadConfig();
    // A line is divided at its first equals sign, so a key containing one would be read back as a
    // different key with a different value.
    config.WriteString("Tilling", "Bad=Key", "1");
    EXPECT_FALSE(config.SaveConfig());
    EXPECT_EQ(messages.shown.size(), 1u);
    // The text is exactly the old one, without even the default sections a successful save would
    // add. One bad item therefore stops the whole save before anything reaches the file.
    EXPECT_EQ(IniText(), "[Chart]\nMaxChartInPage=2\n");
}

TEST_F(FragConfigStoreTest, SavingKeepsSectionsOfOtherOwners)
{
    WriteIni("[CODIS]\nSPECIMENTYPE=3\n\n[Chart]\nMaxChartInPage=2\n");
    ClFragConfig config;
    config.LoadConfig();
    ASSERT_TRUE(config.SaveConfig());
    const ClIniFile ini(IniName());
    // The foreign section keeps its place at the front as well as its contents, so the store's
    // sections are worked into the existing file and do not replace it.
    EXPECT_EQ(ini.ReadSections().front(), "CODIS");
    EXPECT_EQ(ini.ReadInteger("CODIS", "SPECIMENTYPE", 0), 3);
    EXPECT_EQ(ini.ReadInteger("Chart", "MaxChartInPage", 0), 2);
}

TEST_F(FragConfigStoreTest, TrisomyRecordsPerStyle)
{
    // The flag is true for any number but 0, so 5 counts as set. AnalysisMethod keeps one byte:
    // 257 is 256 + 1, which leaves 1.
    WriteIni("[Trisomy]\nIsUseCorrectedRatio=5\nAnalysisMethod=257\n");
    ClFragConfig config;
    config.LoadConfig();
    const St_TrisomySettings &classic = TrisomyConfig.TrisomySettings;
    EXPECT_TRUE(classic.Analysis.IsUseCorrectedRatio);
    EXPECT_EQ(classic.Analysis.AnalysisMethod, 1); // the low byte
    EXPECT_EQ(classic.Analysis.Style, 0);

    // Without a "QSTRTrisomy" section the QST*R defaults stand.
    const St_TrisomySettings &qstr = TrisomyConfig.QSTRTrisomySettings;
    // Style tells which of the two records this is, 0 for the classic one and 1 for this one. The
    // Trisomy section read above must not reach it.
    EXPECT_EQ(qstr.Analysis.Style, 1);
    EXPECT_EQ(qstr.Analysis.QuantifyByMethod, 1);
    EXPECT_FLOAT_EQ(qstr.Analysis.MinPeakHeight, 50);
    EXPECT_FLOAT_EQ(qstr.Analysis.LowerRatio, 0.8f);
    EXPECT_FLOAT_EQ(qstr.Analysis.UpperRatio, 1.4f);
    EXPECT_TRUE(qstr.Report.Vertical);
    EXPECT_TRUE(qstr.Report.REP_IsShowPeakRatio);
    EXPECT_FALSE(qstr.Report.REP_IsShowPeakHeight);
    EXPECT_FALSE(qstr.Report.REP_IsShowOddScore);
    EXPECT_EQ(qstr.Report.GetStyleName(), "Trisomy Report");
}

TEST_F(FragConfigStoreTest, ProgramStoreTrisomyChoice)
{
    const int style = TrisomyConfig.AnalysisStyle;
    TrisomyConfig.AnalysisStyle = 1;
    // Addresses are compared, since the function has to return the chosen record itself. Equal
    // contents would not be enough: changes made through a copy would be lost to the program-wide
    // record.
    EXPECT_EQ(&GetTrisomySettings(), &TrisomyConfig.QSTRTrisomySettings);
    TrisomyConfig.AnalysisStyle = 0;
    EXPECT_EQ(&GetTrisomySettings(), &TrisomyConfig.TrisomySettings);
    // Put back for the tests that follow. The checks above do not end the test when they fail, so
    // this line is reached in that case too.
    TrisomyConfig.AnalysisStyle = style;
}

TEST_F(FragConfigStoreTest, ChannelPresets)
{
    // Ends the test when the count is wrong, because the checks below use indexes up to 3.
    ASSERT_EQ(std::size(ChannelPresets), 4u);
    EXPECT_STREQ(ChannelPresets[2].Caption, "MegaBACE Channels");
    // The order is an arrangement of the channel indexes 0 to 3. Copying four entries into a
    // vector compares the values, where comparing the arrays directly would compare addresses.
    EXPECT_EQ(std::vector<int>(ChannelPresets[2].Order, ChannelPresets[2].Order + 4), (std::vector<int>{3, 0, 2, 1}));
    EXPECT_STREQ(ChannelPresets[3].Names[0], "D1");
    EXPECT_EQ(std::vector<int>(ChannelPresets[3].Order, ChannelPresets[3].Order + 4), (std::vector<int>{3, 2, 1, 0}));
}

} // namespace
