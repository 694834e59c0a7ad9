/*
 * Tests a project from loading real runs through allele calling to saving and opening its file.
 * The base fixture supplies a temporary folder, a recorder for messages and scripted sample steps,
 * through which a test can count processing calls or provoke a cancel or a failed write. The file
 * fixture runs and saves a project first and keeps the bytes, and its tests then reopen, cut or
 * patch them at known offsets. The progress dialog is shared by the whole program, so every test
 * starts by closing it.
 */
#include "settings/ProjectFileHeader.h"
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/AbifTestTraces.h"
#include "common/SpecialFiles.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "ScriptedSampleSteps.h"
#include "ScriptedSmxRun.h"
#include "sample/SampleFixtures.h"
#include "model/sample/ProjectHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

// A missing or unreadable file gives an empty string and no error, so a check against known
// content still fails as it should.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteBytes(const std::string &path, const std::string &bytes)
{
    // The stream is a temporary that is flushed and closed at the end of this statement, so the
    // file is complete when the caller opens it.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The kit's standard under the name the report header shows.
ClSizeStandard IdentifilerStandard()
{
    // The standard is copied, so the new name applies to this copy alone.
    ClSizeStandard standard = *MakeIdentifilerStandard();
    standard.Name = "GS500 LIZ";
    return standard;
}

class ProjectTest : public ::testing::Test {
protected:
    void SetUp() override { ProgressDlg->Close(); }

    // The four real runs, ladder first, with the kit's panel and standard.
    void LoadRuns(ClProject &project)
    {
        std::vector<int16_t> flags;
        // An ASSERT inside a helper ends only the helper; the calling test goes on with whatever
        // was loaded.
        ASSERT_EQ(project.LoadSampleFiles(IdentifilerRunPaths(), flags), 1);
        const std::unique_ptr<ClPanel> panel = LoadIdentifilerPanel();
        const ClSizeStandard standard = IdentifilerStandard();
        // The panel and the standard are locals of this function. The project can go on using them
        // only because it keeps its own Panel and SizeStandard, to which the samples then point.
        project.ChangePanel(panel.get());
        project.SetSizeStandard(&standard);
        project.SetReferenceSample(0);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const St_LogLine &line : ProgressDlg->Lines())
            lines.push_back(line.Shown());
        return lines;
    }

    TempProgramFolder folder;
    // Records the messages a test provokes. Tests that provoke several in turn clear the list
    // between cases.
    ClRecordingMessageSink messages;
    ClScriptedSampleSteps steps;
};

TEST_F(ProjectTest, ANewProjectHasNoStageAndNoFile)
{
    ClProject project;
    EXPECT_EQ(project.GetStage(), -1);
    EXPECT_TRUE(project.IsUntitled());
    EXPECT_EQ(project.GetStageNames(), (std::vector<std::string>{"Raw Data", "Allele Call", "Trace Compare"}));
    std::string message;
    // With true as second argument the complaint is also shown as a message; with false it is only
    // returned in the text.
    EXPECT_FALSE(project.CheckOptions(message, true));
    EXPECT_EQ(message, "No file loaded!");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    EXPECT_FALSE(project.Modified);
    project.SetStandardColor(4); // no samples, no dye count to clamp to
    EXPECT_EQ(project.StdColor, 4);
}

TEST_F(ProjectTest, FileNameIsTheFullPathOnlyWhenAsked)
{
    ClProject project;
    const std::string path = "/data/plates/p1.BXF";
    // A non-null pointer stores the path, and the flag decides only the form of the returned name.
    // A null pointer just asks, so the next call still finds the full path.
    EXPECT_EQ(project.GetFileName(&path, false), "p1.BXF");
    EXPECT_EQ(project.GetFileName(nullptr, true), path);
    EXPECT_FALSE(project.IsUntitled());
}

TEST_F(ProjectTest, TheRealRunsRunToAlleleCalling)
{
    ClProject project;
    LoadRuns(project);
    EXPECT_EQ(project.GetStage(), 0);
    EXPECT_EQ(project.StdColor, 4);
    EXPECT_TRUE(project.Modified);
    EXPECT_EQ(project.Samples.GetItem(0)->Status.SampleType, SampleType_Ladder);
    for (const ClSample *sample : project.Samples.GetVector()) {
        // The samples point at the project's own panel and standard, so a sample must not outlive
        // its project.
        EXPECT_EQ(sample->Panel, &project.Panel);
        EXPECT_EQ(sample->SizeStandard, &project.SizeStandard);
        EXPECT_EQ(sample->ReferenceSample, project.Samples.GetItem(0));
    }
    std::string message;
    EXPECT_TRUE(project.CheckOptions(message, true));

    ASSERT_EQ(project.RunStages(0, 1), 1);
    EXPECT_EQ(project.GetStage(), 1);
    EXPECT_EQ(project.Samples.ProcessState, 3);
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ(lines[0], "Processing Ladder: Identifiler LADDER.fsa");
    EXPECT_EQ(lines[1], "Processing Samples...");
    EXPECT_EQ(lines[2], "Identifiler LADDER.fsa...Completed.");
    for (int k = 3; k < 6; ++k)
        EXPECT_NE(lines[k].find("...Completed."), std::string::npos) << lines[k];
    EXPECT_EQ(lines[7], "4 samples processed. ");
    // Only the label is compared, since the time differs from run to run.
    EXPECT_EQ(lines[8].rfind("Analysis Time: ", 0), 0u);
}

TEST_F(ProjectTest, OptionChecksNameTheMissingStandardColour)
{
    ClProject project;
    LoadRuns(project);
    // The runs have five dyes, numbered 0 to 4, so 5 is the first colour they lack. Writing the
    // field directly bypasses the clamping of SetStandardColor, which below turns 7 into 4 and
    // passes it on to the list and the samples.
    project.StdColor = 5;
    std::string message;
    EXPECT_FALSE(project.CheckOptions(message, false));
    EXPECT_EQ(message, "Cannot select the standard color '' that the samples do not have!");
    project.SetStandardColor(7);
    EXPECT_EQ(project.StdColor, 4);
    EXPECT_EQ(project.Samples.StandardDye, 4);
    EXPECT_EQ(project.Samples.GetItem(2)->Status.StandardDye, 4);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(ProjectTest, SettingsReachEverySample)
{
    ClProject project;
    LoadRuns(project);
    // There are only four samples, so index 9 selects none and clears the reference in each of
    // them.
    project.SetReferenceSample(9);
    for (const ClSample *sample : project.Samples.GetVector())
        EXPECT_EQ(sample->ReferenceSample, nullptr);
    // With automatic start and end switched on, the given start of 500 is not kept and reads 0,
    // while the end of 9000 is stored.
    project.SetStartEnd(500, 9000, true);
    EXPECT_EQ(project.Options.ValidDataStart, 0);
    EXPECT_EQ(project.Options.ValidDataEnd, 9000u);
    EXPECT_EQ(project.Options.IsAutoStartEnd, 1);
    // A null panel does two things: it empties the project's own panel and detaches the samples
    // from it.
    project.SetPanel(nullptr);
    EXPECT_EQ(project.CurrentPanel, nullptr);
    EXPECT_TRUE(project.Panel.GetPanelName().empty());
    EXPECT_EQ(project.Samples.GetItem(1)->Panel, nullptr);
    project.SetSizeStandard(nullptr);
    EXPECT_EQ(project.Samples.GetItem(1)->SizeStandard, nullptr);
}

TEST_F(ProjectTest, TheIntensityCoefficientsScaleTheRawTracesOnce)
{
    ClProject project;
    LoadRuns(project);
    const float before = project.Samples.GetItem(1)->RawData.Traces.GetMatrix().GetRow(0)[3000];
    project.DoIntensityCorrection = true;
    project.IntensityCoefficients[0] = 2.0f;
    ASSERT_EQ(project.RunStages(0, 1), 1);
    // The first run scales the traces and clears the flag. If the flag stayed set, this second run
    // would scale them again and the value would be four times the original, not twice.
    ASSERT_EQ(project.RunStages(0, 1), 1);
    EXPECT_FLOAT_EQ(project.Samples.GetItem(1)->RawData.Traces.GetMatrix().GetRow(0)[3000], before * 2.0f);
    EXPECT_FALSE(project.DoIntensityCorrection);
}

TEST_F(ProjectTest, AddedRunsAreProcessedOnlyOnceTheProjectRan)
{
    const std::vector<std::string> runs = IdentifilerRunPaths();
    ClProject project;
    std::vector<int16_t> flags;
    ASSERT_EQ(project.LoadSampleFiles({runs[0], runs[1]}, flags), 1);
    ASSERT_EQ(project.AddSampleFiles({runs[2]}, flags), 1);
    // Before the project has run, adding files only loads them, so no sample is processed yet.
    EXPECT_EQ(steps.ProcessCalls, 0);
    ASSERT_EQ(project.RunStages(0, 1), 1);
    // Set back to zero so that the count covers the added file alone and not the three samples of
    // the full run.
    steps.ProcessCalls = 0;
    ASSERT_EQ(project.AddSampleFiles({runs[3]}, flags), 1);
    EXPECT_EQ(steps.ProcessCalls, 1);
    EXPECT_EQ(project.GetStage(), 1);
    EXPECT_EQ(project.Samples.GetCount(), 4);
}

TEST_F(ProjectTest, ACancelledRunKeepsTheStartStage)
{
    ClProject project;
    LoadRuns(project);
    // The cancel is tied to one sample by its file name, so it strikes in the middle of the run.
    steps.Scripts["Negative Control.fsa"].CancelAfterCall = true;
    EXPECT_EQ(project.RunStages(0, 1), 0);
    EXPECT_EQ(project.GetStage(), 0);
    // Stage -1 is that of a project with nothing loaded, and a run cannot start from it.
    EXPECT_EQ(project.RunStages(-1, 1), 0);
}

TEST_F(ProjectTest, ReportHeaderNamesProjectPanelStandardAndType)
{
    ClProject project;
    std::ostringstream empty;
    // Type 9 has no name to print, so the whole type line is left out, as is the project line
    // while the project is untitled. Type 6 prints as HID further down.
    project.AnalysisType = 9;
    project.WriteReportHeader(empty);
    const std::string text = empty.str();
    // The comparison ends at the date label, because what follows changes with the clock.
    EXPECT_EQ(text.rfind("Software Package: Brindlecorex Plexotrace 1.75\nDate/Time: ", 0), 0u);
    EXPECT_NE(text.find("\n\nPanel: \nSize: \n\n\n"), std::string::npos);
    EXPECT_EQ(text.find("Analysis Type: "), std::string::npos);
    EXPECT_EQ(text.find("Project: "), std::string::npos);

    LoadRuns(project);
    project.AnalysisType = 6;
    const std::string path = "/plates/p.BXF";
    project.GetFileName(&path, true);
    std::ostringstream full;
    project.WriteReportHeader(full);
    EXPECT_NE(full.str().find("\n\nProject: /plates/p.BXF\nPanel: Identifiler_Panels_v1\nSize: GS500 LIZ\n"
                              "Analysis Type: HID\n\n\n"),
              std::string::npos);
}

TEST_F(ProjectTest, ASingleSpectruMedixRunIsRecognisedInAnyLetterCase)
{
    ClScriptedSmxRun run(4, 8, 200, 8);
    // The usable range set here, 25 to 180, is what the project's options must hold after loading.
    run.SetUsableScans(0, 25, 180);
    ClProject project;
    std::vector<int16_t> flags;
    // The extension mixes upper and lower case, so a case-sensitive comparison would miss it.
    ASSERT_EQ(project.LoadSampleFiles({"/runs/plate.sMr"}, flags), 1);
    EXPECT_EQ(flags, std::vector<int16_t>{1});
    EXPECT_EQ(project.GetStage(), 0);
    EXPECT_EQ(project.Samples.GetCount(), 4);
    EXPECT_EQ(project.StdColor, 3);
    EXPECT_EQ(project.Options.ValidDataStart, 25);
    EXPECT_EQ(project.Options.ValidDataEnd, 180u);
    EXPECT_TRUE(project.Modified);
}

TEST_F(ProjectTest, StageItemsAreTheSamplesInListOrder)
{
    ClProject project;
    LoadRuns(project);
    std::vector<std::string> names;
    std::vector<ClSample *> items;
    // Names and items are filled in step: the same index in both lists refers to the same sample.
    project.GetStageItems(2, names, items);
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(names[0], project.Samples.GetItem(0)->GetDisplayName(true));
    EXPECT_EQ(items[3], project.Samples.GetItem(3));
}

TEST_F(ProjectTest, TheCurrentProjectIsMarkedModifiedByEdits)
{
    ClProject project;
    LoadRuns(project);
    project.Modified = false;
    // No current project is set yet, so the call has nothing to mark and the flag stays false.
    MarkProjectModified();
    EXPECT_FALSE(project.Modified);
    SetCurrentProject(&project);
    // The edit is made on a sample, and reaches the project's flag only through the current
    // project set just before.
    project.Samples.GetItem(1)->Disable("by hand", 0);
    EXPECT_TRUE(project.Modified);
    // The global is a plain pointer and the project a local, so it has to be cleared before the
    // test ends, or later edits would write through a dangling pointer.
    SetCurrentProject(nullptr);
    EXPECT_EQ(g_CurrentProject, nullptr);
}

TEST_F(ProjectTest, ARunToTraceComparisonStopsAtAlleleCalling)
{
    ClProject project;
    LoadRuns(project);
    // The result is 0 although the first step succeeded: allele calling is done and kept as stage
    // 1, and only the step to comparison is refused with a message.
    EXPECT_EQ(project.RunStages(0, 2), 0);
    EXPECT_EQ(project.GetStage(), 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Error");
}

// Saving and opening.
class ProjectFileTest : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        path = folder.File("plate.BXF");
        LoadRuns(saved);
        saved.Comments = "Plate 7, run by night shift";
        // Sample 2 is the only one given a group, so the file gets exactly one group record, and
        // the other samples read back as -1.
        saved.Samples.GetItem(2)->GroupInfo = St_GroupInfo{3, 0, -1};
        saved.Samples.GetItem(1)->MatchedPoints = {{1200, 350}, {1500, 500}};
        ASSERT_EQ(saved.RunStages(0, 1), 1);
        ASSERT_TRUE(saved.WriteProjectFile(path));
        // The saved bytes serve as the reference for the tests, which patch copies of them and
        // leave this string as it is.
        bytes = ReadBytes(path);
    }

    // Copied out with memcpy, since the string's buffer need not be aligned for the header type.
    // At least a whole header must have been read into the bytes beforehand.
    St_ProjectFileHeader Header() const
    {
        St_ProjectFileHeader header;
        std::memcpy(&header, bytes.data(), sizeof header);
        return header;
    }

    ClProject saved;
    std::string path;
    std::string bytes;
};

TEST_F(ProjectFileTest, HeaderAndChunkTableHaveTheirFixedLayout)
{
    EXPECT_FALSE(saved.Modified);
    EXPECT_EQ(saved.GetFileName(nullptr, true), path);
    ASSERT_GT(bytes.size(), 132u);
    const St_ProjectFileHeader header = Header();
    EXPECT_EQ(std::memcmp(header.Magic, "BFP", 4), 0);
    EXPECT_EQ(header.FormatNumber, 289);
    EXPECT_EQ(std::string(header.Version, 4), "1.75");
    for (std::size_t i = 20; i < 132; ++i)
        EXPECT_EQ(bytes[i], 0) << i;
    const std::size_t table = static_cast<std::size_t>(header.DataDescriptionOffset);
    // The table takes 12 bytes and each record another 12. Two records make 36, and the table must
    // be the last thing in the file.
    ASSERT_EQ(table + 12 + 2 * 12, bytes.size()); // one GRUP record and the PLSA record
    EXPECT_EQ(bytes.substr(table, 4), std::string("ADD\0", 4));
    int32_t records[8];
    // Copying starts after the four-byte tag, so entry 0 is the record count, entries 2 to 4 are
    // the first record and entries 5 to 7 the second. Each record is an index, a tag and a value;
    // index -1 goes with the record that belongs to no sample.
    std::memcpy(records, bytes.data() + table + 4, sizeof records);
    EXPECT_EQ(records[0], 2);
    EXPECT_EQ(records[2], 2); // sample index
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&records[3]), 4), "GRUP");
    EXPECT_EQ(records[5], -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(&records[6]), 4), "PLSA");
    // In this record the third value is the option itself, 0 or 1, and not a file offset as it is
    // for the group.
    EXPECT_EQ(records[7], saved.Options.DoPlusAPeakClear ? 1 : 0);
    // The group chunk sits where its record says.
    int32_t group;
    std::memcpy(&group, bytes.data() + records[4], 4);
    EXPECT_EQ(group, 3);
}

TEST_F(ProjectFileTest, OpensAgainWithEverythingAndSavesTheSameBytes)
{
    ClProject opened;
    // Opening must leave the same state as the run that was saved: stage, options, panel, traces
    // and status, with no message shown.
    ASSERT_TRUE(ReadProjectFile(opened, path));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ProgressDlg->Caption(), "Load Project");
    EXPECT_FALSE(ProgressDlg->IsCancelEnabled());
    EXPECT_EQ(ProgressDlg->Lines().at(0).Text, "Loading project: plate.BXF");
    EXPECT_EQ(ProgressDlg->Position(), 100);
    EXPECT_FALSE(ProgressDlg->IsVisible());
    EXPECT_EQ(opened.GetStage(), 1);
    EXPECT_FALSE(opened.Modified);
    EXPECT_EQ(opened.Comments, saved.Comments);
    EXPECT_EQ(opened.Samples.GetCount(), 4);
    EXPECT_EQ(opened.Samples.DyeCount, 5);
    EXPECT_EQ(opened.Samples.ProcessState, 3);
    for (int i = 0; i < 4; ++i) {
        const ClSample &a = *saved.Samples.GetItem(i);
        const ClSample &b = *opened.Samples.GetItem(i);
        EXPECT_EQ(b.Path, a.Path);
        EXPECT_EQ(b.Index, i);
        const ClMatrix<float> &ma = a.RawData.Traces.GetMatrix();
        const ClMatrix<float> &mb = b.RawData.Traces.GetMatrix();
        ASSERT_EQ(mb.GetRowCount(), ma.GetRowCount());
        ASSERT_EQ(mb.GetColCount(), ma.GetColCount());
        // The traces are compared row by row and bit for bit, so even a tiny rounding difference
        // on the way through the file would show.
        for (int r = 0; r < ma.GetRowCount(); ++r)
            EXPECT_EQ(std::memcmp(ma.GetRow(r), mb.GetRow(r), sizeof(float) * ma.GetColCount()), 0);
        EXPECT_EQ(b.MatchedPoints, a.MatchedPoints);
        EXPECT_EQ(std::memcmp(&b.Status, &a.Status, sizeof a.Status), 0);
        // The pointers must lead to the opened project's own panel and standard. They cannot come
        // from the file and have to be set again after reading.
        EXPECT_EQ(b.Panel, &opened.Panel);
        EXPECT_EQ(b.SizeStandard, &opened.SizeStandard);
    }
    EXPECT_EQ(opened.Samples.GetItem(2)->GroupInfo.GroupNumber, 3);
    EXPECT_EQ(opened.Samples.GetItem(1)->GroupInfo.GroupNumber, -1);
    EXPECT_EQ(opened.Panel.GetPanelName(), "Identifiler_Panels_v1");
    EXPECT_EQ(opened.CurrentPanel, &opened.Panel);
    EXPECT_EQ(opened.SizeStandard.Sizes, saved.SizeStandard.Sizes);
    EXPECT_EQ(opened.Options, saved.Options);
    EXPECT_EQ(opened.ReferenceSample, 0);
    EXPECT_EQ(opened.StdColor, 4);

    const std::string again = folder.File("again.BXF");
    ASSERT_TRUE(opened.WriteProjectFile(again));
    // Writing what was read must reproduce the first file exactly, which also covers fields that
    // are not compared one by one above.
    EXPECT_EQ(ReadBytes(again), bytes);
}

TEST_F(ProjectFileTest, LongCommentsRoundTripAndTooLongOnesAreNotSaved)
{
    saved.Comments = std::string(10000, 'c');
    ASSERT_TRUE(saved.WriteProjectFile(path));
    ClProject opened;
    ASSERT_TRUE(ReadProjectFile(opened, path));
    EXPECT_EQ(opened.Comments, saved.Comments);

    const std::string before = ReadBytes(path);
    // A text of 10000 characters fits, one of 40000 does not. The save is refused as a whole
    // instead of cutting the text, so the old file stays and the project remains modified.
    saved.Comments = std::string(40000, 'c');
    saved.Modified = true;
    EXPECT_FALSE(saved.WriteProjectFile(path));
    EXPECT_TRUE(saved.Modified);
    EXPECT_EQ(ReadBytes(path), before);
    ASSERT_EQ(messages.shown.size(), 1u);
}

TEST_F(ProjectFileTest, AFailedSaveKeepsThePreviousFile)
{
    steps.FailWrites = true;
    saved.Modified = true;
    EXPECT_FALSE(saved.WriteProjectFile(path));
    EXPECT_TRUE(saved.Modified);
    EXPECT_EQ(ReadBytes(path), bytes);
    // Two reasons to fail apply here, and the message checked below names the data: the scripted
    // write failure is met before the missing folder.
    EXPECT_FALSE(saved.WriteProjectFile(folder.File("no/such/folder/p.BXF")));
    steps.FailWrites = false;

    // Each failure is said with its reason; the file name stays.
    const std::string missing = folder.File("no/such/folder/p.BXF");
    // The same path again, now with writes working, so this time the folder is what fails and the
    // message carries the system's reason.
    EXPECT_FALSE(saved.WriteProjectFile(missing));
    ::chmod(path.c_str(), 0444);
    // The file has just lost its write permission. The save must respect that and leave the
    // content alone, even though the folder itself can be written.
    EXPECT_FALSE(saved.WriteProjectFile(path));
    EXPECT_EQ(ReadBytes(path), bytes);
    EXPECT_TRUE(saved.Modified);
    EXPECT_EQ(saved.GetFileName(nullptr, true), path);
    const std::string start = "The project could not be saved to ";
    // Four refused saves, four messages, in the order of the calls above.
    ASSERT_EQ(messages.shown.size(), 4u);
    EXPECT_EQ(messages.shown[0].text, start + path + ": the project data could not be written");
    EXPECT_EQ(messages.shown[1].text, start + missing + ": the project data could not be written");
    EXPECT_EQ(messages.shown[2].text, start + missing + ": create temporary file: No such file or directory");
    EXPECT_EQ(messages.shown[3].text, start + path + ": read-only file: Permission denied");
    for (const St_ShownMessage &shown : messages.shown)
        EXPECT_EQ(shown.caption, "Error");
    ::chmod(path.c_str(), 0644);
}

TEST_F(ProjectFileTest, DamagedFilesAreRefusedAndLeftAsTheyAre)
{
    const std::size_t table = static_cast<std::size_t>(Header().DataDescriptionOffset);
    struct Case {
        const char *name;
        std::string content;
        std::string message;
    };
    // Replaces as many bytes as it inserts, so all the offsets behind the patch stay valid.
    auto patched = [&](std::size_t at, const std::string &with) {
        std::string b = bytes;
        b.replace(at, with.size(), with);
        return b;
    };
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char *>(&v), 2); };
    // Gives the four bytes of the number as they lie in memory, which is how the file holds them.
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); };
    const std::string fail = "Fail to open project file!";
    // Header faults each have their own message; damage behind the header gets the general one.
    // The sample count lies 264 bytes after the 132-byte header, at byte 396, and the samples
    // begin at 400. The cut at 1400 therefore falls 1000 bytes into the first sample. Version 290
    // is one above the current 289.
    const Case cases[] = {
        {"empty", "", "plate.BXF is not a valid Fragment project file!"},
        {"short header", bytes.substr(0, 100), "plate.BXF is not a valid Fragment project file!"},
        {"other magic", patched(0, "BXP"), "plate.BXF is not a valid Fragment project file!"},
        {"higher version", patched(4, u16(290)), "plate.BXF is a higher version project, please update your software!"},
        {"too old", patched(4, u16(90)),
         "The project version of 'plate.BXF' is too old and unsupported by this program!\n    To solve this problem, "
         "please contact Brindlecorex."},
        {"header only", bytes.substr(0, 132), fail},
        {"cut in a sample", bytes.substr(0, 132 + 268 + 1000), fail},
        {"huge sample count", patched(132 + 264, i32(0x7fffffff)), fail},
        {"negative sample count", patched(132 + 264, i32(-4)), fail},
        {"cut in the settings", bytes.substr(0, table - 200), fail},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        WriteBytes(path, c.content);
        messages.shown.clear();
        ClProject opened;
        EXPECT_FALSE(ReadProjectFile(opened, path));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, "Error");
        // Even when the damage comes after some data was read, the project must end up as if
        // nothing had been opened: no samples, no stage, no name.
        EXPECT_EQ(opened.Samples.GetCount(), 0);
        EXPECT_EQ(opened.GetStage(), -1);
        EXPECT_TRUE(opened.IsUntitled());
        EXPECT_FALSE(ProgressDlg->IsVisible());
        // A refused file must not be rewritten or repaired.
        EXPECT_EQ(ReadBytes(path), c.content);
    }
    messages.shown.clear();
    ClProject opened;
    EXPECT_FALSE(ReadProjectFile(opened, folder.File("missing.BXF")));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, fail);
}

TEST_F(ProjectTest, SpecialFilesAreRefusedAsProjects)
{
    // The bound is the largest signed 32-bit number, 2147483647, the same figure the message
    // names.
    const std::uintmax_t bound = std::numeric_limits<int32_t>::max();
    for (const St_SpecialFile &special : MakeSpecialFiles(folder.Path(), bound, "big.BXF")) {
        SCOPED_TRACE(special.why);
        messages.shown.clear();
        ClProject opened;
        EXPECT_FALSE(ReadProjectFile(opened, special.path));
        ASSERT_EQ(messages.shown.size(), 1u);
        // The expected reason follows from the kind of file: a regular one can be refused here
        // only for its size, the rest for not being regular files.
        const std::string reason =
            std::filesystem::is_regular_file(special.path) ? "larger than 2147483647 bytes" : "not a regular file";
        EXPECT_EQ(messages.shown[0].text.rfind("Fail to open project file!\n", 0), 0u);
        EXPECT_NE(messages.shown[0].text.find(reason), std::string::npos) << messages.shown[0].text;
        EXPECT_TRUE(opened.IsUntitled());
    }
    // A file opened whose read then fails gives the read's reason.
    messages.shown.clear();
    ClProject opened;
    // This file opens, but reading it from offset 0 touches an unmapped address, and the kernel
    // answers with an input/output error.
    EXPECT_FALSE(ReadProjectFile(opened, "/proc/self/mem"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Fail to open project file!\nmem: cannot read the file: Input/output error");
    EXPECT_TRUE(opened.IsUntitled());
    EXPECT_FALSE(ProgressDlg->IsVisible());
}

// A float of the panel or size-standard record that is not finite or beyond
// its range marks the file damaged: it is refused as a bad count is, before
// any size reaches an integer conversion.
TEST_F(ProjectFileTest, FloatsOutOfRangeAreRefusedAsDamage)
{
    // The size standard's sizes as stored, and the panel record.
    std::string sizes(16 * 4, '\0');
    // Builds the 64 bytes that 16 stored floats take up, so that their place in the file can be
    // found by searching instead of by a fixed offset.
    for (size_t i = 0; i < 16; ++i) {
        const float size = IdentifilerStandard().Sizes[i];
        std::memcpy(sizes.data() + 4 * i, &size, 4);
    }
    const size_t standard = bytes.find(sizes);
    const size_t panel = bytes.find("012b");
    ASSERT_NE(standard, std::string::npos);
    ASSERT_NE(panel, std::string::npos);
    // Reads through memcpy because a float in the file may start at any byte, aligned or not.
    const auto storedFloat = [this](size_t at) {
        float value;
        std::memcpy(&value, bytes.data() + at, 4);
        return value;
    };
    const ClLocus *first = saved.Panel.Loci.GetItem(0);
    // These two checks prove the offsets before they are used: 122 bytes into the panel record
    // lies the first locus's lower boundary, and 194 bytes in the size of its first bin. If the
    // layout changes, the test stops here instead of patching unrelated bytes.
    ASSERT_EQ(storedFloat(panel + 81 + 41), first->LowerBoundary);
    ASSERT_EQ(storedFloat(panel + 81 + 89 + 24), first->GetItem(0)->Size);
    struct Case {
        const char *name;
        size_t at;
        float value;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    // Each size takes four bytes, so offsets 0, 8 and 60 hit the first, third and sixteenth size
    // of the standard.
    const Case cases[] = {
        {"a standard size of -4.3e13", standard + 8, -4.3e13f},
        {"a standard size that is not a number", standard, nan},
        {"an infinite standard size", standard + 60, inf},
        {"a locus boundary beyond 10^6 bp", panel + 81 + 41, 3.0e38f},
        {"a bin size that is not a number", panel + 81 + 89 + 24, nan},
    };
    const std::string damaged = folder.File("damaged.BXF");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string patched = bytes;
        // One float is overwritten in a fresh copy, so each case carries a single fault.
        std::memcpy(patched.data() + c.at, &c.value, 4);
        WriteBytes(damaged, patched);
        messages.shown.clear();
        ClProject opened;
        EXPECT_FALSE(ReadProjectFile(opened, damaged));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Fail to open project file!");
        EXPECT_EQ(opened.Samples.GetCount(), 0);
    }
    // The bytes as saved still open.
    WriteBytes(damaged, bytes);
    // The same path with unpatched bytes opens, which shows that the refusals above came from the
    // changed floats alone.
    ClProject opened;
    EXPECT_TRUE(ReadProjectFile(opened, damaged));
}

TEST_F(ProjectFileTest, ADamagedChunkTableKeepsTheProjectOpen)
{
    const std::size_t table = static_cast<std::size_t>(Header().DataDescriptionOffset);
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); };
    // The three patches hit the table offset at byte 16 of the header, the record count 4 bytes
    // into the table, and the first record's chunk offset 20 bytes into it. A chunk offset equal
    // to the file size already lies past the last byte.
    const std::string damaged[] = {
        bytes.substr(0, 16) + i32(int32_t(bytes.size() + 100)) + bytes.substr(20), // table past the end
        bytes.substr(0, table + 4) + i32(1000000) + bytes.substr(table + 8),       // too many records
        bytes.substr(0, table + 12 + 8) + i32(int32_t(bytes.size())) + bytes.substr(table + 24), // chunk past the end
    };
    for (const std::string &content : damaged) {
        WriteBytes(path, content);
        messages.shown.clear();
        ClProject opened;
        // The samples are read independently of the table, so damage there costs only what the
        // table holds. The project opens with its four samples and one message.
        EXPECT_TRUE(ReadProjectFile(opened, path));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Failed to read data edit history");
        EXPECT_EQ(opened.Samples.GetCount(), 4);
        EXPECT_EQ(ReadBytes(path), content);
    }
}

TEST_F(ProjectFileTest, OlderVersionsGetTheValuesTheyDidNotStore)
{
    auto u16 = [](uint16_t v) { return std::string(reinterpret_cast<const char *>(&v), 2); };
    auto i32 = [](int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); };
    // The values saved here differ from those expected for version 91, so the checks can tell a
    // value read from the file from one filled in.
    saved.Samples.GetItem(3)->Disable("by hand", 0);
    saved.Options.DoPlusAPeakClear = 0;
    saved.Options.EnhancedSmooth = 3;
    saved.Options.OLFilter_MinScorePercentage = 40;
    ASSERT_TRUE(saved.WriteProjectFile(path));
    const std::string written = ReadBytes(path);
    struct Case {
        uint16_t version;
        bool withTable;
        int enhanced, scorePercent;
        bool disabled;
        int plusA;
    };
    // Each row lists what must come out for a version. The disabled mark is taken from 287 on;
    // version 91 gets 0 and 12 in place of the stored 3 and 40. The last column depends on the
    // table alone: with it the saved 0 is read, without it the option becomes 1.
    const Case cases[] = {
        {289, true, 3, 40, true, 0},   {288, true, 3, 40, true, 0}, // the PLSA record overrides
        {288, false, 3, 40, true, 1},  {287, false, 3, 40, true, 1},
        {286, false, 3, 40, false, 1}, {91, false, 0, 12, false, 1},
        {91, true, 0, 12, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.version);
        std::string content = written;
        // Only the version number is rewritten; the rest of the file stays as the current version
        // saved it.
        content.replace(4, 2, u16(c.version));
        // A table offset of 0 stands for a file without a table, and it opens without complaint.
        if (!c.withTable)
            content.replace(16, 4, i32(0));
        WriteBytes(path, content);
        ClProject opened;
        ASSERT_TRUE(ReadProjectFile(opened, path));
        EXPECT_EQ(opened.Options.EnhancedSmooth, c.enhanced);
        EXPECT_EQ(opened.Options.OLFilter_MinScorePercentage, c.scorePercent);
        EXPECT_EQ(opened.Samples.GetItem(3)->Status.Disabled != 0, c.disabled);
        EXPECT_EQ(opened.Options.DoPlusAPeakClear, c.plusA);
        // The group is kept only in the table, so without one the sample falls back to -1,
        // whatever the version.
        EXPECT_EQ(opened.Samples.GetItem(2)->GroupInfo.GroupNumber, c.withTable ? 3 : -1);
    }
}

} // namespace
