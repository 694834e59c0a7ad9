// The allele-call options dialog on real widgets.
#include "alleleoptions/AlleleOptionsFixture.h"
#include "common/QtTestSupport.h"
#include "editors/alleleoptions_qt/DlgAlleleOption.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>

// The variable exists only for its initializer, which registers the environment before the tests
// run. GoogleTest takes ownership of the object, so nothing here deletes it.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("alleleoptions_gui_tests"));

TEST(AlleleOptionDialog, AnUnreadableScoreKeepsTheDialogOpen)
{
    AlleleOptionsFixture f;
    ClRecordingMessageSink sink;
    // Messages go to a local recorder so that their text can be checked. The earlier sink is kept
    // and put back at the end, because the recorder dies with this test.
    IMessageSink *previous = SetMessageSink(&sink);
    TAlleleOptionDlg dialog(&f.settings, &f.samples, rmMarker, St_RecallAlleleOption());
    EXPECT_EQ(dialog.windowTitle(), "Recall Allele - Call the Marker");
    EXPECT_TRUE(dialog.ByMarker()->isChecked());
    EXPECT_FALSE(dialog.ByDyes()->isEnabled());
    EXPECT_FALSE(dialog.Panels()->isEnabled());
    EXPECT_FALSE(dialog.DyeButton(4)->isEnabled());
    dialog.AdditionalButton()->click();
    // The dialog has not been shown yet, so isVisible would be false for any child. isHidden
    // reports the panel's own state and works before show.
    EXPECT_FALSE(dialog.AdditionalPanel()->isHidden());
    dialog.show();
    SaveScreenshot(dialog, "allele_call_options");
    dialog.PassScore()->setText("x");
    // "x" is no number, so accept must report it and return without closing. One message is
    // expected, not one per score field.
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Invalid float number!");
    dialog.PassScore()->setText("6");
    dialog.accept();
    // After the score is corrected the same dialog object accepts, so the failed attempt leaves no
    // lasting block.
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    dialog.AdditionalButton()->click(); // leave the panel hidden for later openings
    SetMessageSink(previous);
}

// The two percentage thresholds read as sentences: the label before the spin
// and the one after it on the same line.
TEST(AlleleOptionDialog, PercentageThresholdsNameTheirMaximum)
{
    AlleleOptionsFixture f;
    TAlleleOptionDlg dialog(&f.settings, &f.samples, rmAllSamples, St_RecallAlleleOption());
    // The geometry checks below need a laid-out dialog, and isVisible is true only once the
    // parents are shown.
    dialog.show();
    struct St_Case {
        const char *Spin, *Before, *After;
    };
    for (const St_Case &c : {St_Case{"spnPercentage", "Percentage >", "Global Max"},
                             St_Case{"spnNeighborPercent", "Local Region % > ", "Local Max"}}) {
        SCOPED_TRACE(c.Spin);
        auto *spin = dialog.findChild<QSpinBox *>(c.Spin);
        ASSERT_NE(spin, nullptr);
        // The form's field is the widget that holds the spin box, not the spin box itself, so
        // labelForField has to be asked about the parent.
        QWidget *row = spin->parentWidget();
        auto *form = qobject_cast<QFormLayout *>(row->parentWidget()->layout());
        ASSERT_NE(form, nullptr);
        auto *before = qobject_cast<QLabel *>(form->labelForField(row));
        ASSERT_NE(before, nullptr);
        // The text is compared exactly, including the trailing space of the second label.
        EXPECT_EQ(before->text().toStdString(), c.Before);
        const QLabel *after = nullptr;
        for (const QLabel *label : row->findChildren<QLabel *>())
            if (label->text() == c.After)
                after = label;
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->isVisible());
        // Qt's right() is the last pixel inside the widget, so a label that directly touches the
        // spin box still passes.
        EXPECT_GE(after->geometry().left(), spin->geometry().right());
        EXPECT_NEAR(after->geometry().center().y(), spin->geometry().center().y(), 3);
    }
    SaveScreenshot(dialog, "allele_call_options_thresholds");
}
