// Every form of the shell's dialogs opened once on the offscreen platform,
// filled as a user would and accepted; the record it fills is checked.
#include "app/dialogs/FileSearch.h"
#include "app/dialogs_qt/BrowseForFolder.h"
#include "app/dialogs_qt/CommentsEditor.h"
#include "app/dialogs_qt/DlgDataImport.h"
#include "app/dialogs_qt/FileSearch.h"
#include "app/dialogs_qt/Preferences.h"
#include "app/dialogs_qt/SmallDialogs.h"
#include "app/dialogs_qt/StartGuide.h"
#include "platform/widgets_qt/ButtonRow.h"
#include "platform/widgets_qt/MSGEdit.h"
#include "editors/sample_qt/AdjustChannelDialog.h"
#include "editors/sample_qt/SampleInfoDialog.h"
#include "editors/sample_qt/SortSampleDialog.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include "common/AbifTestTraces.h"
#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <filesystem>
#include <functional>

namespace {

// The initializer runs before main(), so the environment is registered by the time gtest starts
// the tests. gtest owns and deletes the object; the pointer exists just to make the call happen.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("dialog_forms_gui_tests"));


// Looks the widget up by object name at any depth below the dialog. A missing name or a wrong type
// is recorded as a non-fatal failure that prints the name, and null goes back to the caller.
template <class T>
T *Child(QWidget &dialog, const char *name)
{
    T *child = dialog.findChild<T *>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Compares the whole text, in which the ampersand of the mnemonic counts, so the caller has to ask
// for "&Ok" and not "Ok".
QPushButton *ButtonWithText(QWidget &dialog, const QString &text)
{
    for (QPushButton *button : dialog.findChildren<QPushButton *>())
        if (button->text() == text)
            return button;
    ADD_FAILURE() << text.toStdString();
    return nullptr;
}

void Shoot(QWidget &widget, const char *name)
{
    SaveScreenshot(widget, name);
}

// gtest builds a new fixture for each test, so the recorded messages start empty and a test may
// expect exactly one. FragConfig is global and outlives the fixture, so tests that change it put
// values back at their end.
class DialogFormsTest : public testing::Test {
protected:
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
};

TEST_F(DialogFormsTest, SortSampleOptions)
{
    const ClFragConfig defaults;
    // Has to be set up ahead of the Show call below: that call comes back once the dialog is
    // closed, so the clicks and checks must run from inside it. The other modal dialogs here
    // follow the same order.
    WhenShown([](QWidget &d) {
        Shoot(d, "sort_sample");
        Child<QComboBox>(d, "cbOrder1")->setCurrentIndex(3);
        Child<QCheckBox>(d, "chkAscend")->setChecked(false);
        // click() emits clicked as a user's click does, while setChecked() does not.
        Child<QCheckBox>(d, "chkIgnorSeparators")->click();
        EXPECT_FALSE(Child<QLineEdit>(d, "edIgnorSeparators")->isEnabled());
        // setText() works on a disabled edit too. The "#" must not be stored while the option is
        // off, which is why Separators is still ".-_" after Ok.
        Child<QLineEdit>(d, "edIgnorSeparators")->setText("#");
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowSortSampleDialog());
    EXPECT_EQ(FragConfig.Order1, 3);
    EXPECT_FALSE(FragConfig.IsAcsend);
    EXPECT_FALSE(FragConfig.IsIgnorSeparators);
    EXPECT_EQ(FragConfig.Separators, ".-_");
    FragConfig.Order1 = defaults.Order1;
    FragConfig.IsAcsend = defaults.IsAcsend;
    FragConfig.IsIgnorSeparators = defaults.IsIgnorSeparators;
}

TEST_F(DialogFormsTest, ChannelSetupRefusesADuplicateColour)
{
    const std::vector<int> stored4 = FragConfig.ChannelColor_4;
    // Channel 1 gets colour 3, which channel 4 already holds, so Ok shows a message and leaves the
    // dialog open. The menu action then fills in a full set, and the second Ok succeeds because
    // {3, 2, 1, 0} holds no value twice.
    WhenShown([this](QWidget &d) {
        Child<QCheckBox>(d, "chkAutoAdjustChannel")->setChecked(false);
        EXPECT_TRUE(Child<QComboBox>(d, "cbCh4Color1")->isEnabled());
        Child<QComboBox>(d, "cbCh4Color1")->setCurrentIndex(3); // Red, as channel 4
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
        EXPECT_TRUE(d.isVisible());
        // A failed ASSERT leaves the lambda here, before shown[0] is read from an empty list.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Cannot assign a color to more than one channels!");
        Child<QAction>(d, "miBeckmanChannels")->trigger();
        EXPECT_EQ(Child<QLineEdit>(d, "edCh4Color1")->text(), "D1");
        Shoot(d, "adjust_channel");
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowAdjustChannelDialog());
    EXPECT_EQ(FragConfig.ChannelColor_4, (std::vector<int>{3, 2, 1, 0}));
    EXPECT_FALSE(FragConfig.IsAutoAdjustChannel);
    FragConfig.ChannelColor_4 = stored4;
    FragConfig.IsAutoAdjustChannel = true;
}

TEST_F(DialogFormsTest, SampleInformationOfARealRun)
{
    ClSample sample;
    ASSERT_TRUE(sample.LoadSampleFile(TestDataPath("runs/identifiler/Positive Control.fsa")));
    WhenShown([](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), "Sample Information - Positive Control.fsa");
        auto *list = Child<QTableWidget>(d, "lvSampleInfo");
        // item() returns null for a cell outside the table, so the row count is asserted before
        // rows 0 and 4 are read.
        ASSERT_GE(list->rowCount(), 7);
        EXPECT_EQ(list->item(0, 0)->text(), "Sample Name");
        EXPECT_EQ(list->item(4, 1)->text(), "5");
        Shoot(d, "sample_info");
        QTest::mouseClick(Child<QPushButton>(d, "Button1"), Qt::LeftButton);
    });
    ShowSampleInfoDialog(&sample);
}

TEST_F(DialogFormsTest, PreferencesSavedOnOk)
{
    const ClFragConfig defaults;
    FragConfig.PreferenceDialogPage = 2; // the hidden page opens the first one
    WhenShown([](QWidget &d) {
        auto *pages = Child<QTabWidget>(d, "tabPerference");
        EXPECT_EQ(pages->currentIndex(), 0);
        EXPECT_FALSE(pages->isTabVisible(2));
        pages->setCurrentIndex(1);
        Child<QCheckBox>(d, "chkMaxOpenChart")->setChecked(true);
        EXPECT_TRUE(Child<QSpinBox>(d, "cseMaxOpenChart")->isEnabled());
        Child<QSpinBox>(d, "cseMaxOpenChart")->setValue(200); // kept in range by the spin box
        Child<QCheckBox>(d, "chkIsGelGray")->setChecked(false);
        EXPECT_FALSE(Child<QCheckBox>(d, "chkIsGelBackWhite")->isEnabled());
        Shoot(d, "preferences");
        QTest::mouseClick(Child<QPushButton>(d, "BitBtn1"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowPreferences());
    EXPECT_TRUE(FragConfig.MaxOpenChartLimited);
    // 200 was asked for and 96 arrives: QSpinBox::setValue() cuts a value to the maximum of the
    // box, and Ok stores the cut value.
    EXPECT_EQ(FragConfig.MaxOpenChart, 96);
    EXPECT_EQ(FragConfig.PreferenceDialogPage, 1);
    EXPECT_TRUE(std::filesystem::exists(folder.File("Plexotrace.ini")));
    FragConfig.MaxOpenChartLimited = defaults.MaxOpenChartLimited;
    FragConfig.MaxOpenChart = defaults.MaxOpenChart;
    FragConfig.PreferenceDialogPage = 0;
}

TEST_F(DialogFormsTest, PreferencesCancelRemembersOnlyThePage)
{
    // A stored index that cannot be shown makes the dialog fall back to page 0, as with the hidden
    // page 2 in the test above.
    FragConfig.PreferenceDialogPage = 9;
    const bool navigator = FragConfig.ShowNavigator;
    WhenShown([](QWidget &d) {
        auto *pages = Child<QTabWidget>(d, "tabPerference");
        EXPECT_EQ(pages->currentIndex(), 0);
        Child<QCheckBox>(d, "chkShowNavigator")->setChecked(!Child<QCheckBox>(d, "chkShowNavigator")->isChecked());
        pages->setCurrentIndex(3);
        static_cast<QDialog &>(d).reject();
    });
    EXPECT_FALSE(ShowPreferences());
    EXPECT_EQ(FragConfig.ShowNavigator, navigator);
    EXPECT_EQ(FragConfig.PreferenceDialogPage, 3);
    // The page number changes in memory without a write to the ini file, which Ok does create.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Plexotrace.ini")));
    FragConfig.PreferenceDialogPage = 0;
}

TEST_F(DialogFormsTest, FileSearchReturnsThePickedPositions)
{
    const std::vector<std::string> names = {"A01_run.fsa", "B02.fsa", "a01.fsa", "xA01.fsa"};
    // The 7 must be gone afterwards: the dialog replaces the contents and does not append to them.
    std::vector<int> result = {7};
    WhenShown([](QWidget &d) {
        // Case is ignored and the star allows text in front, so names 0, 2 and 3 match and
        // "B02.fsa" does not: three rows.
        Child<QLineEdit>(d, "edtMatchString")->setText("*a01");
        QTest::mouseClick(Child<QPushButton>(d, "btnSearch"), Qt::LeftButton);
        auto *list = Child<QTreeWidget>(d, "listMatchedFile");
        ASSERT_EQ(list->topLevelItemCount(), 3);
        EXPECT_EQ(list->topLevelItem(2)->text(0), "3");
        EXPECT_EQ(list->topLevelItem(2)->text(1), "xA01.fsa");
        list->topLevelItem(0)->setSelected(true);
        // Row 2 of the tree is position 3 in names, because "B02.fsa" was left out. The result
        // therefore holds the positions {0, 3} and not the row numbers {0, 2}.
        list->topLevelItem(2)->setSelected(true);
        Shoot(d, "file_search");
        QTest::mouseClick(Child<QPushButton>(d, "btnOpenSelected"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowFileSearchDialog("", names, result));
    EXPECT_EQ(result, (std::vector<int>{0, 3}));
    EXPECT_EQ(LastFileSearchMatch(), "*a01");

    WhenShown([](QWidget &d) {
        EXPECT_EQ(Child<QLineEdit>(d, "edtMatchString")->text(), "*a01");
        QTest::mouseClick(Child<QPushButton>(d, "btnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(ShowFileSearchDialog("", names, result));
    // Cancel empties the list and does not keep the {0, 3} of the first run.
    EXPECT_TRUE(result.empty());
    // The last pattern lives outside the dialog and would otherwise carry over to later tests in
    // the same process.
    LastFileSearchMatch().clear();
}

TEST_F(DialogFormsTest, StartPointMustBeAnInteger)
{
    bool automatic = true;
    int start = 100;
    WhenShown([this](QWidget &d) {
        auto *edit = Child<QLineEdit>(d, "edStart");
        EXPECT_FALSE(edit->isEnabled());
        Child<QCheckBox>(d, "chkAutomatic")->click();
        EXPECT_TRUE(edit->isEnabled());
        edit->setText("12x");
        // accept() is virtual, so the call through QDialog reaches the dialog's own check. "12x"
        // is refused as a whole; the leading 12 is not taken.
        static_cast<QDialog &>(d).accept();
        EXPECT_TRUE(d.isVisible());
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Invalid integer number!");
        edit->setText("250");
        Shoot(d, "get_start");
        static_cast<QDialog &>(d).accept();
    });
    EXPECT_TRUE(ShowGetStartEndDialog(automatic, start));
    EXPECT_FALSE(automatic);
    EXPECT_EQ(start, 250);
}

TEST_F(DialogFormsTest, HelpRenderedFromMemory)
{
    WhenShown([](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), "Panel Editor Help");
        const QString text = Child<QTextBrowser>(d, "WebBrowser1")->toPlainText();
        EXPECT_TRUE(text.contains("Bins:"));
        EXPECT_TRUE(text.contains("100% of the window"));
        Shoot(d, "help");
        static_cast<QDialog &>(d).accept();
    });
    // Headings and texts are matched by position: "Bins" goes with "100% of the window". The
    // percent sign has to come through unchanged.
    ShowHelpTopics("Panel Editor Help", {"Bins", "", "Markers"}, {"100% of the window", "x", "drag"});
    EXPECT_FALSE(std::filesystem::exists(folder.File("tmp.htm")));
}

TEST_F(DialogFormsTest, MultipleSelection)
{
    // Two flags for three items: the list passed in may be shorter. Cancel leaves it at two
    // entries, while Ok makes it one entry per item.
    std::vector<bool> flags = {true, false};
    WhenShown([](QWidget &d) {
        auto *list = Child<QListWidget>(d, "lvItems");
        ASSERT_EQ(list->count(), 3);
        // The first flag is true, yet its item starts unchecked: the flag passed in does not
        // preset it.
        EXPECT_EQ(list->item(0)->checkState(), Qt::Unchecked);
        Child<QAction>(d, "miSelectAll")->trigger();
        QTest::mouseClick(Child<QPushButton>(d, "btnCancel"), Qt::LeftButton);
    });
    EXPECT_FALSE(ShowMultiSelectDialog({"s1", "s2", "s3"}, flags));
    EXPECT_EQ(flags, (std::vector<bool>{true, false}));
    WhenShown([](QWidget &d) {
        Child<QAction>(d, "miSelectAll")->trigger();
        Shoot(d, "multi_select");
        QTest::mouseClick(Child<QPushButton>(d, "btnOk"), Qt::LeftButton);
    });
    EXPECT_TRUE(ShowMultiSelectDialog({"s1", "s2", "s3"}, flags));
    EXPECT_EQ(flags, std::vector<bool>(3, true));
}

TEST_F(DialogFormsTest, CommentEditorKeepsTheTags)
{
    // The part in [<...>] is a tag. The editor shows the text behind it and puts the tag back in
    // front on accept, giving "[<Edit Allele>]rerun later".
    std::string comment = "[<Edit Allele>]low";
    WhenShown([](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), "Edit Sample Comments:");
        auto *edit = Child<QLineEdit>(d, "edtComments");
        EXPECT_EQ(edit->text(), "low");
        edit->clear();
        // Sent as key presses, since setText() would go past a filter on typed input. The
        // characters <, >, [ and ], which mark a tag, are dropped and the rest stays.
        QTest::keyClicks(edit, "re<run> [later]");
        EXPECT_EQ(edit->text(), "rerun later");
        Shoot(d, "comments_editor");
        static_cast<QDialog &>(d).accept();
    });
    EXPECT_TRUE(EditSampleComments(comment));
    EXPECT_EQ(comment, "[<Edit Allele>]rerun later");
    EXPECT_NE(folder.ReadText("CommentsTemplate.ini").find("Value0=rerun later"), std::string::npos);

    std::string reason;
    WhenShown([](QWidget &d) {
        Child<QLineEdit>(d, "edtComments")->setText("failed size call");
        static_cast<QDialog &>(d).accept();
    });
    EXPECT_TRUE(EditDisableReason(reason));
    std::string next;
    WhenShown([](QWidget &d) {
        // The string passed in is empty, so the text offered comes from the last accepted reason.
        EXPECT_EQ(Child<QLineEdit>(d, "edtComments")->text(), "failed size call");
        static_cast<QDialog &>(d).reject();
    });
    EXPECT_FALSE(EditDisableReason(next));
    EXPECT_EQ(next, "");

    std::string project = "plate 1";
    WhenShown([](QWidget &d) {
        auto *memo = Child<QPlainTextEdit>(d, "memComments");
        EXPECT_EQ(memo->toPlainText(), "plate 1");
        // The project comment has a multi-line box, and the line break must survive the round
        // trip.
        memo->setPlainText("plate 1\nsecond line");
        QTest::mouseClick(ButtonWithText(d, "&Ok"), Qt::LeftButton);
    });
    EXPECT_TRUE(EditProjectComments(project));
    EXPECT_EQ(project, "plate 1\nsecond line");
}

TEST_F(DialogFormsTest, ChannelCountConflict)
{
    WhenShown([](QWidget &d) {
        EXPECT_EQ(d.windowTitle(), "Data Type Conflict");
        EXPECT_EQ(Child<QRadioButton>(d, "rdoCurrent")->text(), "5-Color");
        Shoot(d, "color_conflict");
        static_cast<QDialog &>(d).accept();
    });
    // The first argument is the current count, the second the new one. Accepting without a choice
    // keeps the current 5; the second run picks the other button and gets 4.
    EXPECT_EQ(ChooseChannelCount(5, 4), 5);
    WhenShown([](QWidget &d) {
        Child<QRadioButton>(d, "rdoNew")->setChecked(true);
        static_cast<QDialog &>(d).accept();
    });
    EXPECT_EQ(ChooseChannelCount(5, 4), 4);
}

TEST_F(DialogFormsTest, FolderPickerCancelKeepsThePath)
{
    std::string path = folder.Path().string();
    WhenShown([](QWidget &d) { QMetaObject::invokeMethod(&d, "reject"); });
    EXPECT_FALSE(BrowseForFolder(nullptr, "Select a folder", path));
    EXPECT_EQ(path, folder.Path().string());
}

TEST_F(DialogFormsTest, ArrowKeysAndTabStayInTheEdit)
{
    QWidget host;
    auto *edit = new TMSGEdit(&host);
    auto *other = new QLineEdit(&host);
    other->move(0, 40);
    host.show();
    host.activateWindow();
    // focusWidget() is null until a window of the program is active, so the focus checks below
    // need this first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host));
    edit->setFocus();
    edit->setText("abc");
    edit->setCursorPosition(3);
    QTest::keyClick(edit, Qt::Key_Tab);
    // The edit handles Tab itself, so the focus does not move on to the other edit.
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QTest::keyClick(edit, Qt::Key_Left);
    EXPECT_EQ(edit->cursorPosition(), 2);
    // A plain edit gives the focus away on Tab.
    other->setFocus();
    QTest::keyClick(other, Qt::Key_Tab);
    EXPECT_NE(QApplication::focusWidget(), other);
}

TEST_F(DialogFormsTest, OkCancelRowReturnAcceptsAndCancelRejects)
{
    for (const bool pressCancel : {false, true}) {
        QDialog dialog;
        // No parent is needed here: adding the edit and the button row to the dialog's layout
        // hands the widgets over to the dialog.
        auto *edit = new QLineEdit;
        const St_OkCancelRow buttons = MakeOkCancelRow("&Ok", "&Cancel");
        auto *layout = new QVBoxLayout(&dialog);
        layout->addWidget(edit);
        layout->addLayout(buttons.Layout);
        QObject::connect(buttons.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        QObject::connect(buttons.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        EXPECT_EQ(buttons.Ok->text(), "&Ok");
        EXPECT_EQ(buttons.Cancel->text(), "&Cancel");
        // OK left of Cancel at the right end of the row.
        EXPECT_EQ(layout->indexOf(edit), 0);
        // Cancel comes directly after Ok and is the last item, so anything else in the row, such
        // as free space, sits before Ok.
        EXPECT_EQ(buttons.Layout->indexOf(buttons.Ok) + 1, buttons.Layout->indexOf(buttons.Cancel));
        EXPECT_EQ(buttons.Layout->indexOf(buttons.Cancel), buttons.Layout->count() - 1);
        dialog.show();
        edit->setFocus();
        // QLineEdit lets Return pass on to the dialog, which clicks its default button. An
        // accepted result thus shows that Ok, and not Cancel, is the default of the row.
        if (pressCancel)
            QTest::mouseClick(buttons.Cancel, Qt::LeftButton);
        else
            QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(dialog.result(), pressCancel ? QDialog::Rejected : QDialog::Accepted) << pressCancel;
        EXPECT_FALSE(dialog.isVisible());
    }
}

// A main window stand-in for the start guide.
class ClGuideHost : public IStartGuideHost {
public:
    QWidget main;
    // Shared both ways: the guide reads it to decide whether to show itself, and its close button
    // clears it through SetMagicWizardChecked().
    bool wizardChecked = true;
    bool openDataResult = true;
    bool hasProject = false;
    // Log of calls in order, which the tests compare. Methods with empty bodies or fixed answers
    // leave no entry.
    std::vector<std::string> calls;

    QWidget *MainWindow() override { return &main; }
    QPoint RightToolbarPos() override { return QPoint(main.width() - 30, 40); }
    void OpenProject() override { calls.push_back("OpenProject"); }
    bool OpenData() override
    {
        calls.push_back("OpenData");
        // Keeps HasProject() in agreement with the returned value: a successful open means that a
        // project exists from then on.
        hasProject = openDataResult;
        return openDataResult;
    }
    std::vector<St_RecentItem> RecentProjects() override { return {}; }
    void OpenRecentProject(int) override {}
    void Run() override { calls.push_back("Run"); }
    void AutoRun() override {}
    void PrintReport() override { calls.push_back("PrintReport"); }
    void SaveProject() override {}
    bool ShowClassicOptions() override { return true; }
    bool RunProject() override { return true; }
    void ApplyStage() override { calls.push_back("ApplyStage"); }
    bool HasProject() override { return hasProject; }
    std::string TemplateName() override { return ""; }
    bool IsMagicWizardChecked() override { return wizardChecked; }
    void SetMagicWizardChecked(bool checked) override { wizardChecked = checked; }
    void ForwardKey(QKeyEvent *) override { calls.push_back("Key"); }
    void SuspendReportDrawing(bool) override {}
    void EnableMainWindow(bool enabled) override { main.setEnabled(enabled); }
};

TEST_F(DialogFormsTest, StartGuideWalksTheStations)
{
    ShowSplash();
    SetSplashInfo("Initializing Program...");
    ClGuideHost host;
    host.main.resize(900, 600);
    TFrmMagic guide(host);
    guide.UpdateVisibility();
    EXPECT_TRUE(guide.isVisible());
    EXPECT_EQ(guide.size(), QSize(306, 162));
    EXPECT_EQ(guide.lblTitle->text(), "Start your project");
    Shoot(guide, "start_guide_1");
    // The link calls OpenData() on the host, which returns true, so the guide moves on to station
    // 2. The empty TemplateName() shows there as "No Template".
    QTest::mouseClick(guide.lnkOpenData, Qt::LeftButton);
    EXPECT_EQ(host.calls, (std::vector<std::string>{"OpenData"}));
    EXPECT_EQ(guide.State().Station, 2);
    EXPECT_EQ(guide.lblTemplate->text(), "No Template");
    EXPECT_FALSE(guide.btnNext->isEnabled());
    // Next was disabled at station 2 above. Once station 3 has been shown and Previous clicked,
    // the same station has it enabled, since there is a later station to return to.
    guide.ShowStep(3, 3);
    QTest::mouseClick(guide.lnkPrintReport, Qt::LeftButton);
    EXPECT_EQ(host.calls.back(), "PrintReport");
    QTest::mouseClick(guide.btnPrevious, Qt::LeftButton);
    EXPECT_EQ(guide.State().Station, 2);
    EXPECT_TRUE(guide.btnNext->isEnabled());
    Shoot(guide, "start_guide_2");
    // Busy hides the guide and disables the main window; the end of busy brings the guide back.
    guide.SetBusy(true);
    EXPECT_FALSE(guide.isVisible());
    EXPECT_FALSE(host.main.isEnabled());
    guide.SetBusy(false);
    EXPECT_TRUE(guide.isVisible());
    QTest::keyClick(&guide, Qt::Key_F5);
    EXPECT_EQ(host.calls.back(), "Key");
}

TEST_F(DialogFormsTest, StartGuideShrinksIntoTheToolbarAndComesBack)
{
    ClGuideHost host;
    host.main.resize(900, 600);
    host.main.show();
    TFrmMagic guide(host);
    guide.UpdateVisibility();
    guide.move(300, 200);
    int runs = 0;
    guide.SetApplicationLink("MLPA Analysis", [&runs] { ++runs; });
    guide.ShowStep(3, 3);
    EXPECT_TRUE(guide.lnkApplication->isVisible());
    QTest::mouseClick(guide.lnkApplication, Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    // An empty caption hides the link, so the null callback that comes with it has nothing to be
    // called from.
    guide.SetApplicationLink("", nullptr);
    EXPECT_FALSE(guide.lnkApplication->isVisible());

    QTest::mouseClick(guide.btnClose, Qt::LeftButton);
    EXPECT_FALSE(host.wizardChecked);
    // The guide shrinks before it vanishes, so the event loop is kept running for up to 3000 ms
    // until it is hidden. A width below 306 shows that the shrinking took place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !guide.isVisible(); }, 3000));
    EXPECT_LT(guide.width(), 306);

    host.wizardChecked = true;
    // The host's flag takes effect when UpdateVisibility() reads it. The guide then has to undo
    // the shrinking: full size 306 x 162, and the position it was moved to before closing.
    guide.UpdateVisibility();
    EXPECT_EQ(guide.size(), QSize(306, 162));
    EXPECT_EQ(guide.pos(), QPoint(300, 200));
}

} // namespace
