// The allele-call options dialog on real widgets.
#include "alleleoptions/AlleleOptionsFixture.h"
#include "common/QtTestSupport.h"
#include "editors/alleleoptions_qt/DlgAlleleOption.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("alleleoptions_gui_tests"));

TEST(AlleleOptionDialog, AnUnreadableScoreKeepsTheDialogOpen)
{
    AlleleOptionsFixture f;
    ClRecordingMessageSink sink;
    IMessageSink *previous = SetMessageSink(&sink);
    TAlleleOptionDlg dialog(&f.settings, &f.samples, rmMarker, St_RecallAlleleOption());
    EXPECT_EQ(dialog.windowTitle(), "Recall Allele - Call the Marker");
    EXPECT_TRUE(dialog.ByMarker()->isChecked());
    EXPECT_FALSE(dialog.ByDyes()->isEnabled());
    EXPECT_FALSE(dialog.Panels()->isEnabled());
    EXPECT_FALSE(dialog.DyeButton(4)->isEnabled());
    dialog.AdditionalButton()->click();
    EXPECT_FALSE(dialog.AdditionalPanel()->isHidden());
    dialog.show();
    SaveScreenshot(dialog, "allele_call_options");
    dialog.PassScore()->setText("x");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Invalid float number!");
    dialog.PassScore()->setText("6");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.AdditionalButton()->click(); // leave the panel hidden for later openings
    SetMessageSink(previous);
}
