// The use-old-calibration question on real widgets, installed as the sample
// layer's asker.
#include "common/QtTestSupport.h"
#include "editors/calibration_qt/DlgUseOldCalibration.h"
#include "model/sample/OldCalibrationQuestion.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

// Drives the question through its widgets, first alone and then as the asker that the sample layer
// calls. The countdown is advanced by calling Tick directly, so no test waits for real seconds.
// The Qt environment must be registered before the tests run, because widgets need an application;
// GoogleTest takes ownership of it.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("calibration_gui_tests"));

namespace {

// Finds the question among the top-level widgets, since the asker creates the dialog itself and
// gives no pointer to it. Answers null when none is visible.
TDlgUseOldCalibration *OpenQuestion()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (auto *dialog = dynamic_cast<TDlgUseOldCalibration *>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

} // namespace

TEST(UseOldCalibrationDialog, ClosesByItselfAfterItsCountdown)
{
    TDlgUseOldCalibration dialog(false);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Use Old Calibration - Being closed in 30 seconds");
    SaveScreenshot(dialog, "use_old_calibration");
    // Twenty-nine ticks leave one second, so the dialog must still be open; the thirtieth accepts
    // it for all samples.
    for (int second = 0; second < 29; ++second)
        dialog.Tick();
    EXPECT_TRUE(dialog.isVisible());
    dialog.Tick();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_TRUE(dialog.State.ApplyToAll);
}

TEST(UseOldCalibrationDialog, KeysStopTheCountdownAndEscapeAnswersNothing)
{
    TDlgUseOldCalibration dialog(false);
    dialog.show();
    // A QDialog normally closes on Escape. Here the key only stops the countdown, so no answer is
    // given.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Use Old Calibration");
    // Forty ticks are more than the full countdown.
    for (int second = 0; second < 40; ++second)
        dialog.Tick();
    EXPECT_TRUE(dialog.isVisible());
}

TEST(UseOldCalibrationDialog, AnswersTheSampleLayersQuestion)
{
    // The click is queued before the question is asked, because the call blocks until the dialog
    // is answered and the timer fires in its event loop.
    InstallUseOldCalibrationDialog();
    // Clear "Call size again" and apply to the current sample only.
    QTimer::singleShot(0, [] {
        TDlgUseOldCalibration *dialog = OpenQuestion();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->CallAgain()->isChecked());
        dialog->CallAgain()->click();
        dialog->CurrentButton()->click();
    });
    uint8_t keep = 0;
    // 0 means the answer holds for the current sample only. Keep is 1 because "Call size again"
    // was cleared.
    EXPECT_EQ(ShowUseOldCalibrationDialog(keep), 0);
    EXPECT_EQ(keep, 1);
    // The next question shows the answer just given; "Apply to All" answers for the run.
    QTimer::singleShot(0, [] {
        TDlgUseOldCalibration *dialog = OpenQuestion();
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->CallAgain()->isChecked());
        dialog->AllButton()->click();
    });
    EXPECT_EQ(ShowUseOldCalibrationDialog(keep), 1);
    EXPECT_EQ(keep, 1);
    // Removes the dialog as asker, so that it does not stay installed for later tests.
    SetUseOldCalibrationAsker(nullptr);
}
