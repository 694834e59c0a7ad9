// Running a project of real runs again: the use-old-calibration question
// starts with "Call size again" ticked, and a calibration kept after the
// project's size standard changed is named in the run's log.
#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "model/sample/OldCalibrationQuestion.h"
#include "platform/messages/Messages.h"
#include "RealPlate.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class RerunCalibrationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ProgressDlg->Close();
        FragConfig.KeepOldCalibration = ClFragConfig().KeepOldCalibration;
        const std::vector<std::string> all = IdentifilerRunPaths();
        ASSERT_TRUE(LoadAndRunIdentifiler(project, {all[0], all[1]}));
    }
    void TearDown() override
    {
        SetUseOldCalibrationAsker(previous);
        FragConfig.KeepOldCalibration = false;
        FragConfig.OldCalibrationAnswered = false;
    }
    // Answers every question with the keep flag given, for all samples, and
    // records the flag each question starts from.
    void Answer(int keep)
    {
        previous = SetUseOldCalibrationAsker([this, keep](uint8_t &flag) {
            shown.push_back(flag);
            if (keep >= 0)
                flag = static_cast<uint8_t>(keep);
            return uint8_t(1);
        });
    }
    static std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        for (const St_LogLine &line : ProgressDlg->Lines())
            lines.push_back(line.Shown());
        return lines;
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClProject project;
    TUseOldCalibrationAsker previous;
    std::vector<uint8_t> shown;
};

TEST_F(RerunCalibrationTest, AnUnansweredFirstQuestionCallsTheSizesAgain)
{
    ClSample &sample = *project.Samples.GetItem(1);
    const std::vector<St_Point> calibrated = sample.MatchedPoints;
    ASSERT_TRUE(sample.HasSizeCalibration());
    for (St_Point &p : sample.MatchedPoints)
        p.x += 7; // a calibration that only a new size call puts right
    Answer(-1);   // the countdown ends: the box stays as shown
    ASSERT_EQ(project.RunStages(0, 1), 1);
    EXPECT_EQ(shown, std::vector<uint8_t>{0}); // "Call size again" ticked, asked once for all
    EXPECT_EQ(sample.MatchedPoints, calibrated);
    EXPECT_FALSE(FragConfig.KeepOldCalibration);
    for (const std::string &line : Lines())
        EXPECT_EQ(line.rfind("Kept calibration", 0), std::string::npos) << line;
}

TEST_F(RerunCalibrationTest, ACalibrationKeptUnderAnotherStandardIsNamedInTheLog)
{
    std::unique_ptr<ClSizeStandard> other = MakeIdentifilerStandard();
    other->Name = "Other 16";
    for (float &size : other->Sizes)
        size += 1.0f;
    project.SetSizeStandard(other.get());
    std::vector<std::vector<St_Point>> before;
    for (const ClSample *sample : project.Samples.GetVector())
        before.push_back(sample->MatchedPoints);
    Answer(1);
    ASSERT_EQ(project.RunStages(0, 1), 1);
    EXPECT_EQ(shown, std::vector<uint8_t>{0});
    EXPECT_TRUE(FragConfig.KeepOldCalibration);
    const std::vector<std::string> lines = Lines();
    const std::string line = "Kept calibration: sizes 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, "
                             "490, 500 bp are not in the size standard Other 16";
    // The ladder's own pass, then the positive control after its line; the
    // ladder's analysis is reset after its pass, so the list sizes it anew.
    ASSERT_EQ(std::count(lines.begin(), lines.end(), line), 2) << ::testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Processing Ladder: Identifiler LADDER.fsa");
    EXPECT_EQ(lines[1], line);
    const ClSample &positive = *project.Samples.GetItem(1);
    const auto at = std::find(lines.begin(), lines.end(), positive.GetDisplayName(true) + "...Completed.");
    ASSERT_NE(at, lines.end());
    EXPECT_EQ(*(at + 1), line);
    EXPECT_EQ(positive.MatchedPoints, before[1]);
}

} // namespace
