// Loading and running a plate of real runs on one worker and on several: the
// same project file byte for byte and the same log lines, but for the time.
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "RealPlate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// The path is read in binary mode, so no byte is translated. A file that cannot be opened yields
// an empty string instead of an error, so callers have to check the size before trusting a
// comparison.
std::string ReadBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The log without its time lines.
std::vector<std::string> LogLines()
{
    std::vector<std::string> lines;
    // rfind with position 0 can match only at the very start of the text, so a line is dropped
    // only when it begins with the time label. The percent is appended to what remains, which
    // makes a difference in the progress bar fail the comparison too.
    for (const St_LogLine &line : ProgressDlg->Lines())
        if (line.Text.rfind("Analysis Time: ", 0) != 0)
            lines.push_back(line.Shown() + " @" + std::to_string(line.Percent));
    return lines;
}

// What one run leaves behind, copied out of the project, the shared log and the message sink so
// that it can be compared after they are gone or reset.
struct St_PlateRun {
    std::vector<std::string> loadLog, runLog;
    std::string bytes;
    std::vector<St_ShownMessage> messages;
};

// A null worker count removes the variable instead of setting it. The environment is changed
// before loading, so loading and running see the same setting, and it stays changed on return: the
// calling test has to put it back.
St_PlateRun RunPlate(const char *workers, const std::vector<std::string> &paths, TempProgramFolder &folder,
                     int ladder = 0)
{
    if (workers)
        setenv("PLEXO_WORKERS", workers, 1);
    else
        unsetenv("PLEXO_WORKERS");
    St_PlateRun result;
    ClRecordingMessageSink messages;
    ClProject project;
    ProgressDlg->Close();
    std::vector<int16_t> flags;
    EXPECT_EQ(project.LoadSampleFiles(paths, flags), 1);
    // Starting an operation empties the shared log, so the loading lines are copied out before the
    // run begins.
    result.loadLog = LogLines();
    EXPECT_TRUE(RunIdentifiler(project, ladder));
    result.runLog = LogLines();
    // The worker setting and the ladder index are both part of the name, as in plate-1-0.BXF or
    // plate-all-2.BXF, so no run overwrites the file of another.
    const std::string file =
        folder.File(std::string("plate-") + (workers ? workers : "all") + "-" + std::to_string(ladder) + ".BXF");
    EXPECT_TRUE(project.WriteProjectFile(file));
    result.bytes = ReadBytes(file);
    result.messages = messages.shown;
    return result;
}

TEST(PooledRunTest, OneWorkerAndEveryCoreGiveTheSameProjectFileAndLog)
{
    // The text is copied because a later setenv may invalidate the pointer that getenv returned.
    // After that the pointer serves only to tell an unset variable from an empty one.
    const char *saved = std::getenv("PLEXO_WORKERS");
    const std::string keep = saved ? saved : "";
    TempProgramFolder folder;
    // Two plates' worth of the four runs, with a run file that cannot be read among them.
    std::vector<std::string> paths = IdentifilerPlatePaths(2);
    paths.insert(paths.begin() + 3, TestDataPath("runs/ppfusion/PPF_ladder1_A12_01.hid"));
    // The ladder matched while the others are processed, and a reference (the
    // negative control) whose match fails with its log lines.
    for (const int ladder : {0, 2}) {
        const St_PlateRun one = RunPlate("1", paths, folder, ladder);
        // A file of 132 bytes or fewer would hold no project data beyond the header, and two such
        // files could be equal without proving anything.
        ASSERT_GT(one.bytes.size(), 132u);
        ASSERT_EQ(one.loadLog.size(), paths.size() + 1);
        EXPECT_NE(one.loadLog[3].find("PPF_ladder1_A12_01.hid...Failed."), std::string::npos) << one.loadLog[3];
        const bool failedMatch = std::find_if(one.runLog.begin(), one.runLog.end(), [](const std::string &line) {
                                     return line.find("Failed to match ladder!") != std::string::npos;
                                 }) != one.runLog.end();
        EXPECT_EQ(failedMatch, ladder == 2);
        // The cast gives both entries the type const char *, without which the list would have no
        // common element type.
        for (const char *workers : {"3", static_cast<const char *>(nullptr)}) {
            const St_PlateRun many = RunPlate(workers, paths, folder, ladder);
            const std::string name = std::string(workers ? workers : "every core") + ", ladder " + std::to_string(ladder);
            EXPECT_EQ(many.loadLog, one.loadLog) << name;
            EXPECT_EQ(many.runLog, one.runLog) << name;
            EXPECT_EQ(many.messages.size(), one.messages.size()) << name;
            EXPECT_EQ(many.bytes.size(), one.bytes.size()) << name;
            // The strings are compared inside EXPECT_TRUE so that a failure prints this short text
            // and not two whole binary files.
            EXPECT_TRUE(many.bytes == one.bytes) << name << ": the project files differ";
        }
    }
    if (saved)
        setenv("PLEXO_WORKERS", keep.c_str(), 1);
    else
        unsetenv("PLEXO_WORKERS");
}

// A window whose Cancel is pressed once the log holds the given number of
// finished sample lines.
class ClCancellingView : public IProgressView {
public:
    explicit ClCancellingView(int after) : m_after(after) {}
    void Refresh() override {}
    // The lines are counted afresh on each call. The pressed flag is set before the mouse calls,
    // so Cancel is pressed only once even if they lead back here. Both press and release are
    // needed, since a release alone does not cancel.
    void ProcessMessages(int) override
    {
        int done = 0;
        for (const St_LogLine &line : ProgressDlg->Lines())
            done += line.Status == "Completed." ? 1 : 0;
        if (!m_pressed && done >= m_after) {
            m_pressed = true;
            ProgressDlg->CancelMouseDown();
            ProgressDlg->CancelMouseUp();
        }
    }
    void ShowWindow() override { m_visible = true; }
    void HideWindow() override { m_visible = false; }
    bool IsWindowVisible() const override { return m_visible; }
    void ShowModal() override {}
    void ScrollLogToEnd() override {}
    void DisableForeground() override {}
    void EnableForeground() override {}

private:
    int m_after;
    bool m_pressed = false;
    bool m_visible = false;
};

// Twelve samples run on three workers and Cancel comes after three are reported. Samples already
// completed must lose their results as well, so the final loop checks the whole list and not just
// the unfinished ones.
TEST(PooledRunTest, CancelOnAPoolWaitsForTheSamplesBeingWorkedOnThenResetsEveryAnalysis)
{
    const char *saved = std::getenv("PLEXO_WORKERS");
    const std::string keep = saved ? saved : "";
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    setenv("PLEXO_WORKERS", "3", 1);
    ClProject project;
    ProgressDlg->Close();
    std::vector<int16_t> flags;
    ASSERT_EQ(project.LoadSampleFiles(IdentifilerPlatePaths(3), flags), 1);
    ClCancellingView view(3); // Cancel once three samples are reported
    IProgressView *previous = ProgressDlg->GetView();
    // The view is installed after loading, so its count can cancel only the run. It is a local
    // object, and the earlier view goes back before this one is destroyed, or the shared dialog
    // would keep a dangling pointer.
    ProgressDlg->SetView(&view);
    const bool ran = RunIdentifiler(project);
    ProgressDlg->SetView(previous);
    EXPECT_FALSE(ran);
    // "User canceled" has 13 characters, so this compares just the tail of the last line and
    // leaves open what comes before it.
    EXPECT_EQ(ProgressDlg->Lines().back().Shown().substr(ProgressDlg->Lines().back().Shown().size() - 13),
              "User canceled");
    for (const ClSample *sample : project.Samples.GetVector()) {
        EXPECT_EQ(sample->Status.SizeCallScore, -1) << sample->Path;
        EXPECT_FALSE(sample->AlleleData.HasData()) << sample->Path;
    }
    if (saved)
        setenv("PLEXO_WORKERS", keep.c_str(), 1);
    else
        unsetenv("PLEXO_WORKERS");
}

} // namespace
