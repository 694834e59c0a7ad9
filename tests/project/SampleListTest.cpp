/*
 * Tests a sample list from loading through sorting to grouping. The loading tests compare the
 * return value, the flag per path and the lines left in ProgressDlg; SpectruMedix tests can put a
 * scripted run in place of the reader. The sorting and grouping tests fill a list with bare
 * samples, set the order in FragConfig and compare the names joined into one string. ProgressDlg,
 * FragConfig and the colour question are shared by the program, so the fixtures reset them, and a
 * new test that changes further settings must restore those too.
 */
#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "ScriptedSmxRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Closing the progress dialog before each test keeps log lines of an earlier test out of the line
// counts and indexes checked here. The sink is a member, so each test starts with an empty record
// of messages.
class SampleListTest : public ::testing::Test {
protected:
    void SetUp() override { ProgressDlg->Close(); }
    ClRecordingMessageSink messages;
};

// Takes a snapshot of the dialog's lines at the time of the call, so it must be called after the
// load whose log is wanted.
std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    for (const St_LogLine &line : ProgressDlg->Lines())
        lines.push_back(line.Shown());
    return lines;
}

TEST_F(SampleListTest, LoadsTheFourRealRunsLadderFirst)
{
    ClSampleArray list;
    std::vector<int16_t> flags;
    const std::vector<std::string> paths = IdentifilerRunPaths();
    ASSERT_EQ(list.LoadFiles(paths, flags), 4);
    // One flag per path, in the order of the paths: 1 for a run that is in the list after the
    // call, 0 for one that is not.
    EXPECT_EQ(flags, (std::vector<int16_t>{1, 1, 1, 1}));
    EXPECT_EQ(list.GetCount(), 4);
    EXPECT_EQ(list.DyeCount, 5);
    // Dyes are numbered from 0 and the standard is the last one: 4 of five dyes here, 3 where a
    // run has four.
    EXPECT_EQ(list.StandardDye, 4);
    EXPECT_EQ(list.ProcessState, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(list.GetItem(i)->Index, i);
    EXPECT_EQ(list.GetItem(0)->GetDisplayName(false), "Identifiler LADDER.fsa");
    const std::vector<std::string> lines = LogLines();
    // Four file lines, the total and the time.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "Identifiler LADDER.fsa...Completed.");
    EXPECT_EQ(lines[4], "4 samples loaded. ");
    EXPECT_EQ(lines[5].rfind("Analysis Time: ", 0), 0u);
}

TEST_F(SampleListTest, AnUnreadableRunCostsOnlyItsOwnLine)
{
    ClSampleArray list;
    std::vector<int16_t> flags;
    std::vector<std::string> paths = IdentifilerRunPaths();
    // Placed second, so the failure must show as flags[1] and lines[1] while the runs after it
    // still load. The total then moves to lines[5], behind five file lines.
    paths.insert(paths.begin() + 1, TestDataPath("runs/ppfusion/PPF_1_FTA_A06_01.hid"));
    ASSERT_EQ(list.LoadFiles(paths, flags), 4);
    EXPECT_EQ(flags, (std::vector<int16_t>{1, 0, 1, 1, 1}));
    const std::vector<std::string> lines = LogLines();
    EXPECT_EQ(lines[1], "PPF_1_FTA_A06_01.hid...Failed. not an SCF file (no \".scf\" magic)");
    EXPECT_EQ(lines[5], "4 samples loaded.  1 failed.");
}

// Runs of 5, 5 and 4 dyes (the 4-dye one written from a real run).
class ColorCountTest : public SampleListTest {
protected:
    // Writes a 4-dye file from a real run and puts it last, so the two 5-dye runs are already
    // loaded when the counts clash. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        SampleListTest::SetUp();
        ClSample source;
        ASSERT_TRUE(source.LoadSampleFile(IdentifilerRunPaths()[1]));
        fourDye = folder.File("four.scf");
        ASSERT_TRUE(source.ExportScf(fourDye, {}));
        paths = {IdentifilerRunPaths()[0], IdentifilerRunPaths()[2], fourDye};
    }
    // The question is held outside the fixture, and some tests install a lambda that refers to
    // their own local counter. It has to be removed once the test body has ended, or a later load
    // could call into a dead variable.
    void TearDown() override { SetColorCountQuestion({}); }

    TempProgramFolder folder;
    std::string fourDye;
    std::vector<std::string> paths;
};

TEST_F(ColorCountTest, KeepingTheCountExcludesTheOtherRun)
{
    int asked = 0;
    // The answer is the dye count to go on with. Returning current keeps the 5-dye runs, so the
    // 4-dye file gets flag 0 and counts as failed: 2 loaded and 1 failed of 3 paths.
    SetColorCountQuestion([&](int current, int next) {
        ++asked;
        EXPECT_EQ(current, 5);
        EXPECT_EQ(next, 4);
        return current;
    });
    ClSampleArray list;
    std::vector<int16_t> flags;
    EXPECT_EQ(list.LoadFiles(paths, flags), 2);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(flags, (std::vector<int16_t>{1, 1, 0}));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list.DyeCount, 5);
    EXPECT_EQ(LogLines()[2], "four.scf...Color excluded!");
    EXPECT_EQ(LogLines()[3], "2 samples loaded.  1 failed.");
}

TEST_F(ColorCountTest, ChoosingTheNewCountDropsTheEarlierRuns)
{
    // Taking the new count removes the two runs accepted earlier in the same call, so their flags
    // go back to 0 and the result is 1 loaded and 2 failed.
    SetColorCountQuestion([](int, int next) { return next; });
    ClSampleArray list;
    std::vector<int16_t> flags;
    EXPECT_EQ(list.LoadFiles(paths, flags), 1);
    EXPECT_EQ(flags, (std::vector<int16_t>{0, 0, 1}));
    ASSERT_EQ(list.GetCount(), 1);
    // The remaining sample was third in the paths but must be numbered from 0 again.
    EXPECT_EQ(list.GetItem(0)->Index, 0);
    EXPECT_EQ(list.DyeCount, 4);
    EXPECT_EQ(list.StandardDye, 3);
    EXPECT_EQ(LogLines()[2], "four.scf...Change to load 4-color data.");
    EXPECT_EQ(LogLines()[3], "1 samples loaded.  2 failed.");
}

TEST_F(ColorCountTest, AListWithSamplesNeverAsksAndExcludesOtherCounts)
{
    int asked = 0;
    // Answers with the new count on purpose: if the question were asked, the list would switch to
    // 4 dyes and the checks below would fail.
    SetColorCountQuestion([&](int, int next) {
        ++asked;
        return next;
    });
    ClSampleArray list;
    std::vector<int16_t> flags;
    ASSERT_EQ(list.LoadFiles({paths[0]}, flags), 1);
    EXPECT_EQ(list.LoadFiles({fourDye, paths[1]}, flags), 1);
    EXPECT_EQ(asked, 0);
    // The flags describe the second call alone, with one entry for each of its two paths, though
    // the list now holds two samples from two calls.
    EXPECT_EQ(flags, (std::vector<int16_t>{0, 1}));
    EXPECT_EQ(list.GetCount(), 2);
}

TEST_F(SampleListTest, DataStartsAreFoundInTheRealRuns)
{
    ClSampleArray list;
    std::vector<int16_t> flags;
    ASSERT_EQ(list.LoadFiles(IdentifilerRunPaths(), flags), 4);
    // Clears the starts found while loading, so a value above 0 can come only from
    // DetectDataStarts.
    for (ClSample *sample : list.GetVector())
        sample->RawData.DataStart = 0;
    list.DetectDataStarts();
    for (const ClSample *sample : list.GetVector())
        EXPECT_GT(sample->RawData.DataStart, 0) << sample->Path;
}

TEST_F(SampleListTest, NoFilesIsMinusOne)
{
    ClSampleArray list;
    std::vector<int16_t> flags;
    EXPECT_EQ(list.LoadFiles({}, flags), -1);
}

TEST_F(SampleListTest, SmrRunKeepsChannelsTwoFourFiveAndSevenClipped)
{
    // Three capillaries of 8 channels and 100 scans, with 8 dyes in the header. Capillaries are
    // numbered from 0 in the script but from 1 in the sample paths, so capillary 0 becomes "Cap
    // 1".
    ClScriptedSmxRun run(3, 8, 100, 8);
    run.SetUsableScans(1, 20, -1);  // end becomes the last scan
    run.SetUsableScans(2, 200, 50); // start beyond the end becomes 0
    ClSampleArray list;
    ASSERT_EQ(list.LoadSpectruMedixRun("/runs/plate.smr"), 1);
    // The run must be given back exactly once, on success as well as on refusal.
    EXPECT_EQ(run.Releases, 1);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.DyeCount, 4);
    EXPECT_EQ(list.StandardDye, 3);
    EXPECT_EQ(list.ProcessState, 0);
    EXPECT_EQ(list.SourcePath, "/runs/plate.smr");
    const ClSample &first = *list.GetItem(0);
    EXPECT_EQ(first.Path, "/runs/plate.smr - Cap 1");
    EXPECT_EQ(first.GetFileType(), FileType_SpectruMedix);
    EXPECT_EQ(first.Status.StandardDye, 3);
    const ClMatrix<float> &m = first.RawData.Traces.GetMatrix();
    ASSERT_EQ(m.GetRowCount(), 4);
    // The value shows which channel a row came from: 2005 is channel 2 at scan 5, and 7005 in the
    // last row is channel 7.
    EXPECT_EQ(m.GetRow(0)[5], 2005.0f);
    EXPECT_EQ(m.GetRow(3)[5], 7005.0f);
    EXPECT_EQ(first.RawData.DataStart, 10);
    EXPECT_EQ(first.RawData.DataEnd, 90);
    // The end of -1 becomes 99, the last index of 100 scans.
    EXPECT_EQ(list.GetItem(1)->RawData.DataEnd, 99);
    EXPECT_EQ(list.GetItem(1)->RawData.DataStart, 20);
    // A start of 200 lies beyond the end of 50, so the start falls back to 0 while the end stays.
    EXPECT_EQ(list.GetItem(2)->RawData.DataStart, 0);
    EXPECT_EQ(list.GetItem(2)->RawData.DataEnd, 50);
    // Capillary 3 holds values from 200000 on.
    EXPECT_EQ(list.GetItem(2)->RawData.Traces.GetMatrix().GetRow(0)[0], 65535.0f);
}

TEST_F(SampleListTest, SmdRunKeepsEveryChannel)
{
    ClScriptedSmxRun run(2, 5, 50, 5);
    ClSampleArray list;
    // The mixed case of the extension is deliberate: it must be recognised whatever its case.
    // Unlike an .smr run, this one keeps all 5 rows, so the standard is dye 4.
    ASSERT_EQ(list.LoadSpectruMedixRun("/runs/plate.SmD"), 1);
    EXPECT_EQ(list.DyeCount, 5);
    EXPECT_EQ(list.GetItem(1)->RawData.Traces.GetMatrix().GetRowCount(), 5);
    EXPECT_EQ(list.GetItem(1)->Status.StandardDye, 4);
}

TEST_F(SampleListTest, SpectruMedixRunsThatDoNotFitAreRefusedWhole)
{
    struct Case {
        const char *name;
        int rows, headerDyes, listDyes;
        const char *path;
    };
    // Each row breaks one condition. An .smr run needs 8 rows because channel 7 is picked from it;
    // an .smd run needs as many rows as its header has dyes, and that number must match a list
    // that already has samples.
    const Case cases[] = {
        {"smr with fewer than 8 rows", 6, 6, 0, "/r/a.smr"},
        {"no capillary", 5, 5, 0, "/r/a.smd"},
        {"smd rows differ from the header", 4, 5, 0, "/r/a.smd"},
        {"dye count differs from the list", 5, 5, 4, "/r/a.smd"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClScriptedSmxRun run(2, c.rows, 30, c.headerDyes);
        ClSampleArray list;
        if (c.listDyes > 0) {
            // Gives the list one sample of 4 dyes, so that the valid 5-dye run below is refused
            // for the mismatch alone.
            ClScriptedSmxRun existing(1, c.listDyes, 30, c.listDyes);
            ASSERT_EQ(list.LoadSpectruMedixRun("/r/first.smd"), 1);
        }
        // Created after the first load, so that this is the run the refused load reads and
        // releases. It has 2 capillaries, or none where that is the fault under test.
        ClScriptedSmxRun again(std::string(c.name) == "no capillary" ? 0 : 2, c.rows, 30, c.headerDyes);
        const int before = list.GetCount();
        messages.shown.clear();
        EXPECT_EQ(list.LoadSpectruMedixRun(c.path), 0);
        // Refused whole: with 2 capillaries on offer, not even the first may be added.
        EXPECT_EQ(list.GetCount(), before);
        EXPECT_EQ(again.Releases, 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].caption, "Error");
    }
}

TEST_F(SampleListTest, TheLinkedSpectruMedixReaderReadsNothing)
{
    ClSampleArray list;
    // No scripted run exists in this test, so the linked reader answers. Its result is 0 without a
    // message, whereas a refused run gives 0 with one.
    EXPECT_EQ(list.LoadSpectruMedixRun("/r/a.smd"), 0);
    EXPECT_TRUE(messages.shown.empty());
}

TEST(SortFloats, ShellSortWithIndex)
{
    float a[] = {3, 1, 2};
    // The last argument chooses the direction: false sorts downwards, true upwards.
    SortFloats(a, 3, false);
    EXPECT_EQ(std::vector<float>(a, a + 3), (std::vector<float>{3, 2, 1}));

    float b[] = {5, 1, 4, 1, 3};
    int index[5];
    // index[k] receives the old position of the value now at k. The 4 came from position 2 and the
    // 5 from position 0, which gives index[3] and index[4]. The two 1s came from positions 1 and 3
    // and may appear in either order, so their entries are checked only through the values they
    // lead to.
    SortFloatsWithIndex(b, index, 5, true);
    EXPECT_EQ(std::vector<float>(b, b + 5), (std::vector<float>{1, 1, 3, 4, 5}));
    const float original[] = {5, 1, 4, 1, 3};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(b[k], original[index[k]]);
    EXPECT_EQ(index[3], 2);
    EXPECT_EQ(index[4], 0);
}

// The sort settings are program-wide; each case sets them and restores the defaults.
class SortTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        // A fresh object supplies the defaults, so this code need not repeat their values. A test
        // that changes another setting must add it here.
        const ClFragConfig defaults;
        FragConfig.Order1 = defaults.Order1;
        FragConfig.Order2 = defaults.Order2;
        FragConfig.Order3 = defaults.Order3;
        FragConfig.IsAcsend = defaults.IsAcsend;
        FragConfig.IsCaseSensitive = defaults.IsCaseSensitive;
        FragConfig.IsDisabledToBottom = defaults.IsDisabledToBottom;
        FragConfig.IsOrderByGroup = defaults.IsOrderByGroup;
        FragConfig.IsIgnorSeparators = defaults.IsIgnorSeparators;
        FragConfig.DoSampleGrouping = defaults.DoSampleGrouping;
    }

    // Samples named by the names, with groups and disabled flags.
    static void Fill(ClSampleArray &list, const std::vector<std::string> &names, const std::vector<int> &groups,
                     const std::vector<int> &disabled)
    {
        // The three vectors run in parallel, so groups and disabled need at least as many entries
        // as names. The folder in front of the name does not show in the display name that Order
        // collects.
        for (std::size_t i = 0; i < names.size(); ++i) {
            ClSample *s = list.AddNewSample();
            s->Path = "/runs/" + names[i];
            s->GroupInfo.GroupNumber = groups[i];
            s->Status.Disabled = static_cast<uint8_t>(disabled[i]);
        }
    }
    // Joins the names with a space after each, the last included, which is why the expected
    // strings end in one. It also checks that Index was renumbered to match the new order.
    static std::string Order(const ClSampleArray &list)
    {
        std::string order;
        for (int i = 0; i < list.GetCount(); ++i) {
            order += list.GetItem(i)->GetDisplayName(false) + " ";
            EXPECT_EQ(list.GetItem(i)->Index, i);
        }
        return order;
    }
};

TEST_F(SortTest, OrdersByGroupDisabledFlagAndName)
{
    struct Case {
        const char *name;
        bool ascend, byGroup, grouping, disabledToBottom, caseSensitive, ignoreSeparators;
        const char *order;
    };
    // Names b, C, a-c, d; groups 1, -1, 0, 1; b disabled.
    const Case cases[] = {
        {"names, ignoring case", true, false, false, false, false, false, "a-c b C d "},
        {"case sensitive", true, false, false, false, true, false, "C a-c b d "},
        {"disabled to bottom", true, false, false, true, false, false, "a-c C d b "},
        {"grouped, ungrouped last", true, true, true, false, false, false, "a-c b d C "},
        {"group key skipped without grouping", true, true, false, false, false, false, "a-c b C d "},
        {"descending puts disabled first", false, false, false, true, false, false, "b d C a-c "},
    };
    // Grouped, a-c of group 0 comes first, then b and d of group 1, and C last since -1 means no
    // group. Case sensitive, C comes before a-c because capitals have lower codes. Descending
    // turns the disabled flag round as well as the names, so the disabled b leads.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FragConfig.Order1 = 1;
        FragConfig.Order2 = 0;
        FragConfig.Order3 = 0;
        FragConfig.IsAcsend = c.ascend;
        FragConfig.IsOrderByGroup = c.byGroup;
        FragConfig.DoSampleGrouping = c.grouping;
        FragConfig.IsDisabledToBottom = c.disabledToBottom;
        FragConfig.IsCaseSensitive = c.caseSensitive;
        FragConfig.IsIgnorSeparators = c.ignoreSeparators;
        // A new list for each case starts from the same order, so no result leans on the sort
        // before it.
        ClSampleArray list;
        Fill(list, {"b", "C", "a-c", "d"}, {1, -1, 0, 1}, {1, 0, 0, 0});
        list.SortSamples();
        EXPECT_EQ(Order(list), c.order);
    }
}

TEST_F(SortTest, SeparatorsCanBeIgnoredInFileNames)
{
    FragConfig.Order1 = 1;
    FragConfig.IsDisabledToBottom = false;
    for (bool ignore : {false, true}) {
        FragConfig.IsIgnorSeparators = ignore;
        ClSampleArray list;
        // Both samples are enabled and without a group, so the name alone decides.
        Fill(list, {"a_c", "ab"}, {-1, -1}, {0, 0});
        list.SortSamples();
        // '_' sorts before 'b'; without it "ac" comes after "ab".
        EXPECT_EQ(Order(list), ignore ? "ab a_c " : "a_c ab ");
    }
}

TEST_F(SortTest, SetGroupInfoNeedsOneRecordPerSample)
{
    ClSampleArray list;
    Fill(list, {"x", "y"}, {-1, -1}, {0, 0});
    St_GroupInfo g0{3, 1, -1}, g1{4, 2, -1};
    // One record for two samples is refused before anything is written: the first sample keeps -1
    // although a record for it was given.
    EXPECT_FALSE(list.SetGroupInfo({&g0}));
    EXPECT_EQ(list.GetItem(0)->GroupInfo.GroupNumber, -1);
    EXPECT_TRUE(list.SetGroupInfo({&g0, &g1}));
    EXPECT_EQ(list.GetItem(1)->GroupInfo.GroupNumber, 4);
}

class GroupingTest : public SortTest {
protected:
    // Copies the library into this test's own program folder, where GroupByFileName looks for it.
    // A test that leaves this call out sees it as missing.
    void InstallLibrary()
    {
        std::filesystem::copy_file(std::filesystem::path(PLEXO_BIN_DIR) / "Batchwise.dll", folder.File("Batchwise.dll"));
    }
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
};

TEST_F(GroupingTest, GroupsByFileNameStemAndSortsGroupsTogether)
{
    InstallLibrary();
    // Both settings are needed for the list to be ordered by group; with grouping off the group
    // key is skipped.
    FragConfig.DoSampleGrouping = true;
    FragConfig.IsOrderByGroup = true;
    ClSampleArray list;
    Fill(list, {"caseB_2.fsa", "ladder.fsa", "caseA_1.fsa", "caseB_1.fsa"}, {-1, -1, -1, -1}, {0, 0, 0, 0});
    ASSERT_TRUE(list.GroupByFileName(false));
    // Groups are numbered as their stems first appear: caseB_2 comes first and gives caseB group
    // 0, caseA gets 1, and ladder stays at -1. The sort follows these numbers, so caseB comes
    // before caseA, and within a group the names decide.
    EXPECT_EQ(Order(list), "caseB_1.fsa caseB_2.fsa caseA_1.fsa ladder.fsa ");
    EXPECT_EQ(list.GetItem(0)->GroupInfo.GroupNumber, 0);
    EXPECT_EQ(list.GetItem(2)->GroupInfo.GroupNumber, 1);
    EXPECT_EQ(list.GetItem(3)->GroupInfo.GroupNumber, -1);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(GroupingTest, WithoutSamplesTheLibraryIsStillCalled)
{
    InstallLibrary();
    ClSampleArray list;
    EXPECT_TRUE(list.GroupByFileName(false));
}

TEST_F(GroupingTest, AMissingLibraryIsReportedAndChangesNothing)
{
    // A library in the working folder is never used.
    const std::filesystem::path planted = std::filesystem::current_path() / "Batchwise.dll";
    // A file that is already there is neither overwritten nor deleted at the end.
    const bool plant = !std::filesystem::exists(planted);
    if (plant)
        std::filesystem::copy_file(std::filesystem::path(PLEXO_BIN_DIR) / "Batchwise.dll", planted);
    ClSampleArray list;
    Fill(list, {"a_1", "a_2"}, {-1, -1}, {0, 0});
    EXPECT_FALSE(list.GroupByFileName(false));
    // Removed before the ASSERT below, which would leave the test early and the file behind.
    if (plant)
        std::filesystem::remove(planted);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Failed to load DLL file 'Batchwise.dll'.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_EQ(list.GetItem(0)->GroupInfo.GroupNumber, -1);
}

TEST_F(GroupingTest, TheGroupToolChangesNoSample)
{
    InstallLibrary();
    // Without a list the tool must return quietly; messages are checked after the next call, which
    // covers both.
    RunBatchwiseTool(nullptr);
    ClSampleArray list;
    Fill(list, {"a_1", "a_2"}, {-1, -1}, {0, 0});
    RunBatchwiseTool(&list);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(list.GetItem(0)->GroupInfo.GroupNumber, -1);
    // The library is looked for again on each call, so deleting it between two calls makes the
    // second one report it.
    std::filesystem::remove(folder.File("Batchwise.dll"));
    RunBatchwiseTool(&list);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Failed to load DLL file 'Batchwise.dll'.");
}

TEST_F(GroupingTest, ALibraryWithoutTheEntryIsReported)
{
    // Any shared object without the entry: the SpectruMedix reader.
    bool copied = false;
    // Searches from the folder above the program folder and copies the first match only, as
    // copy_file throws when the target exists.
    for (const auto &entry : std::filesystem::recursive_directory_iterator(std::filesystem::path(PLEXO_BIN_DIR) / ".."))
        if (!copied && entry.path().filename() == "libplexo_quillfeed.so") {
            std::filesystem::copy_file(entry.path(), folder.File("Batchwise.dll"));
            copied = true;
        }
    // Without the copy the load itself would fail, and the test would meet the message for a
    // missing library instead of the one for a missing entry.
    ASSERT_TRUE(copied);
    ClSampleArray list;
    // The list is empty and the error still appears, so the library is opened even when there is
    // nothing to group.
    EXPECT_FALSE(list.GroupByFileName(false));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Function entry cannot be found in 'Batchwise.dll'.");
}

} // namespace
