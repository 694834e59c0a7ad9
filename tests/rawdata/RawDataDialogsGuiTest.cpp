// The raw-data dialogs as forms: which edits are enabled, the refusals of OK
// and the all-colour browser on the real Identifiler runs.

#include "common/QtTestSupport.h"
#include "editors/rawdata_qt/RawDataDialogsQt.h"
#include "platform/messages/Messages.h"
#include "views/ViewFixtures.h"
#include "views/chart/ChartModel.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleChartWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>

namespace {
// Runs during static initialisation, so the environment is registered before the tests start.
// GoogleTest takes ownership and deletes it; the pointer is kept just to have something to
// initialise.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("rawdata_dialog_gui_tests"));
}

TEST(IntensityCorrectionDialog, FourDyesAndRefusals)
{
    ClRecordingMessageSink sink;
    TRawDataCorrectDlg dialog(4);
    EXPECT_EQ(dialog.windowTitle(), "Data Intensity Correction");
    EXPECT_FALSE(dialog.chkDoCorrection->isChecked());
    // With four dyes the edit at index 4 is disabled yet holds "1", a valid coefficient, so it
    // cannot be the cause of a refusal.
    EXPECT_FALSE(dialog.edDye[4]->isEnabled());
    EXPECT_FALSE(dialog.lbDye[4]->isEnabled());
    EXPECT_EQ(dialog.edDye[4]->text(), "1");
    dialog.show();
    dialog.edDye[2]->setText("0");
    // Calls done() directly, the way OK ends a dialog. A refusal shows as the dialog staying
    // visible, with one message and the focus on the offending edit.
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Please input a float number larger than 0");
    EXPECT_EQ(sink.shown[0].caption, "Error");
    EXPECT_EQ(dialog.focusWidget(), dialog.edDye[2]);
    // Trailing blanks do not make the number invalid.
    dialog.edDye[2]->setText("1.5  ");
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(PullUpDialog, FourDyeMatrixAndSingleDyeMode)
{
    ClRecordingMessageSink sink;
    ClMatrix<float> m(4, 4, 0);
    for (int i = 0; i < 4; ++i)
        m.At(i, i) = 1;
    // The last argument is the chosen dye: 1 is Green, whose own edit is therefore disabled while
    // the other three can be filled in.
    TDlg_RevPullUp dialog(false, m, 1);
    EXPECT_EQ(dialog.windowTitle(), "Pull-up Correction ");
    EXPECT_EQ(dialog.cbSelDye->count(), 4); // no "Orange"
    EXPECT_FALSE(dialog.edCoef[4][4]->isEnabled());
    EXPECT_EQ(dialog.edCoef[4][0]->text(), " ");
    EXPECT_EQ(dialog.edCoef[1][1]->text(), "1.0000");
    EXPECT_TRUE(dialog.rbSingle->isChecked());
    EXPECT_FALSE(dialog.edSingle[1]->isEnabled()); // Green is not cut by itself
    dialog.show();
    dialog.edSingle[0]->setText("blue?");
    dialog.done(QDialog::Accepted);
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Invalid value!");
    // Edit 0 still holds "blue?". Choosing dye 0 disables that edit and takes it out of the check,
    // so the same text no longer stops OK.
    dialog.cbSelDye->setCurrentIndex(0);
    EXPECT_TRUE(dialog.edSingle[1]->isEnabled());
    EXPECT_FALSE(dialog.edSingle[0]->isEnabled());
    dialog.done(QDialog::Accepted);
    EXPECT_FALSE(dialog.isVisible());
    // Both start with values other than the expected ones, so the checks fail if GetValues leaves
    // them unwritten.
    int dye = -1;
    ClMatrix<float> out;
    bool full = true;
    dialog.GetValues(dye, out, full);
    EXPECT_EQ(dye, 0);
    EXPECT_FALSE(full);
    dialog.rbMatrix->setChecked(true);
    // The dialog is closed by now, so isVisible() would be false for both panels; isVisibleTo()
    // tells whether a panel would show if its dialog did.
    EXPECT_TRUE(dialog.pnlMulti->isVisibleTo(&dialog));
    EXPECT_FALSE(dialog.pnlSingle->isVisibleTo(&dialog));
    SaveScreenshot(dialog, "pullup_dialog_matrix");
}

TEST(AllColorBrowserDialog, OneChartPerDyeOnTheRealRuns)
{
    ClSampleArray samples;
    LoadIdentifilerSamples(samples);
    std::vector<ClSample *> list;
    samples.GetEnabledSamples(list);
    TDlgAllColorBrowse dialog;
    dialog.resize(1200, 900);
    ASSERT_TRUE(dialog.SetSamples(0, list, list[1]));
    dialog.show();
    // Lets the pending layout and resize events run before the chart heights are compared.
    QApplication::processEvents();
    ASSERT_EQ(dialog.ChartCount(), 5);
    EXPECT_EQ(dialog.CurrentSample(), list[1]);
    EXPECT_EQ(dialog.ScrollBar1->value(), 1);
    EXPECT_EQ(dialog.windowTitle().toStdString(), "All Color Browser - " + list[1]->GetDisplayName(true));
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(dialog.Chart(i).Frame->IsSeriesActive(i));
        // Looks at the next dye, wrapping round: chart 4 is checked against series 0.
        EXPECT_FALSE(dialog.Chart(i).Frame->IsSeriesActive((i + 1) % 5));
        // One pixel of difference is allowed, since the height to share need not divide by five.
        EXPECT_LE(std::abs(dialog.Chart(i).Widget->height() - dialog.Chart(0).Widget->height()), 1);
    }
    SaveScreenshot(dialog, "all_color_browser");
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &end);
    // Positions count from 0 and the hint from 1, so the last of four samples is list[3] and reads
    // "4/4".
    EXPECT_EQ(dialog.CurrentSample(), list[3]);
    EXPECT_EQ(dialog.ScrollBar1->toolTip().toStdString(), "4/4: " + list[3]->GetDisplayName(true));
    QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &down);
    // Already at the last sample, PageDown stays there and does not wrap to the first.
    EXPECT_EQ(dialog.CurrentSample(), list[3]);
    dialog.cbSamples->setCurrentIndex(0);
    EXPECT_EQ(dialog.CurrentSample(), list[0]);
    EXPECT_EQ(dialog.ScrollBar1->value(), 0);
    // Zooming moves all five together.
    dialog.Controller()->ZoomIn();
    // The zoom goes through the shared controller, so the first and last charts must end with the
    // same left edge.
    const double from = dialog.Chart(4).Chart->Model().TopAxis().GetMinimum();
    EXPECT_DOUBLE_EQ(dialog.Chart(0).Chart->Model().TopAxis().GetMinimum(), from);
}
