// Comment editor, help pages, start guide, preferences and the start point.
#include "app/dialogs/CommentsEditorModel.h"
#include "app/dialogs/HelpPage.h"
#include "app/dialogs/PreferencesModel.h"
#include "app/dialogs/StartGuideState.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The expected parts of one comment: the bracketed tag part, which the editor keeps unchanged, and
// the free text the user may edit.
struct SplitCase {
    const char *comment;
    const char *tagPart;
    const char *text;
};

class CommentSplitTest : public testing::TestWithParam<SplitCase> {};

TEST_P(CommentSplitTest, TagPartStaysAndTextIsEdited)
{
    TempProgramFolder folder;
    const SplitCase &c = GetParam();
    ClCommentEditorModel editor(c.comment, "AlleleComments");
    EXPECT_EQ(editor.TagPart, c.tagPart);
    EXPECT_EQ(editor.Text, c.text);
    editor.Text = "new";
    // The result is the tag part followed by the edited text, wherever the tag part stood before.
    EXPECT_EQ(editor.Result(), std::string(c.tagPart) + "new");
}

// Taking "[<T>]" out of the middle leaves the spaces on both sides, hence the two in "before
// after". Brackets in the wrong order do not form a tag part, so the whole comment stays editable.
INSTANTIATE_TEST_SUITE_P(Comments, CommentSplitTest,
                         testing::Values(SplitCase{"[<Edit Allele><Confirm>]checked twice", "[<Edit Allele><Confirm>]",
                                                   "checked twice"},
                                         SplitCase{"plain text", "", "plain text"},
                                         SplitCase{"before [<T>] after", "[<T>]", "before  after"},
                                         SplitCase{"] no tag [", "", "] no tag ["}, SplitCase{"", "", ""}));

TEST(CommentEditor, ForbiddenCharacters)
{
    // These characters mark the tag part of a stored comment. Typed into the free text they would
    // be taken for tags when the comment is opened again.
    for (char c : std::string("[]<>"))
        EXPECT_FALSE(IsCommentCharAllowed(c)) << c;
    for (char c : std::string("aZ09 _-.;"))
        EXPECT_TRUE(IsCommentCharAllowed(c)) << c;
}

TEST(CommentEditor, FirstConfirmedCommentCreatesTheTemplateFile)
{
    TempProgramFolder folder;
    ClCommentEditorModel editor("", "EditSampleComments");
    EXPECT_FALSE(editor.HasTemplates);
    // With no template file the grid still offers 14 empty rows to fill in.
    EXPECT_EQ(editor.Rows.size(), 14u);
    editor.Text = "degraded";
    EXPECT_TRUE(editor.SaveTemplates());
    EXPECT_EQ(folder.ReadText("CommentsTemplate.ini"), "[EditSampleComments]\nValue0=degraded\n");
}

TEST(CommentEditor, TemplatesShownAndSavedWithoutDuplicates)
{
    TempProgramFolder folder;
    std::string text = "[AlleleComments]\n";
    // Eleven entries, one more than the ten the editor takes, to show where reading stops.
    for (int i = 0; i < 11; ++i)
        text += "Value" + std::to_string(i) + "=t" + std::to_string(i) + "\n";
    folder.WriteText("CommentsTemplate.ini", text);

    ClCommentEditorModel full("t3", "AlleleComments");
    EXPECT_TRUE(full.HasTemplates);
    ASSERT_EQ(full.Rows.size(), 10u);
    EXPECT_EQ(full.Rows[9], "t9");
    // The comment equals the fourth template, so that row is selected on opening.
    EXPECT_EQ(full.CurrentRow, 3);
    full.Text = "brand new"; // every row taken: not added
    EXPECT_TRUE(full.SaveTemplates());
    // Saving writes the ten rows that were read. The eleventh entry, t10, was not among them and
    // is gone from the file, and the new text found no free row.
    const std::string saved = folder.ReadText("CommentsTemplate.ini");
    EXPECT_NE(saved.find("Value9=t9\n"), std::string::npos);
    EXPECT_EQ(saved.find("t10"), std::string::npos);
    EXPECT_EQ(saved.find("brand new"), std::string::npos);

    folder.WriteText("CommentsTemplate.ini", "[AlleleComments]\nValue0=low peak\nValue1=shoulder\n");
    ClCommentEditorModel few("", "AlleleComments");
    EXPECT_EQ(few.Text, "low peak"); // an empty comment starts with the first template
    few.SelectRow(1);
    EXPECT_EQ(few.Text, "shoulder");
    EXPECT_TRUE(few.SaveTemplates()); // equal to a template: no duplicate
    EXPECT_EQ(folder.ReadText("CommentsTemplate.ini"), "[AlleleComments]\nValue0=low peak\nValue1=shoulder\n");
    // Editing a row copies its text into the comment as well. Saving then writes the row once, as
    // Value2, because the comment equals a template by that time.
    few.EditRow(2, "off scale");
    EXPECT_EQ(few.Text, "off scale");
    EXPECT_TRUE(few.SaveTemplates());
    EXPECT_EQ(folder.ReadText("CommentsTemplate.ini"),
              "[AlleleComments]\nValue0=low peak\nValue1=shoulder\nValue2=off scale\n");
}

TEST(CommentEditor, UnreadableTemplateFileLeavesTheGridEmpty)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    // A directory with the file's name can be neither read nor written as a file, which provokes
    // both failures without relying on access rights.
    std::filesystem::create_directories(folder.File("CommentsTemplate.ini"));
    ClCommentEditorModel editor("[<T>]weak", "AlleleComments");
    EXPECT_FALSE(editor.HasTemplates);
    EXPECT_EQ(editor.Text, "weak");
    editor.Text = "weaker";
    EXPECT_FALSE(editor.SaveTemplates());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Cannot write to file " + folder.File("CommentsTemplate.ini") + "!");
    // The comment itself is not lost when the templates cannot be saved: the tag part and the new
    // text are still returned.
    EXPECT_EQ(editor.Result(), "[<T>]weaker");
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("CommentsTemplate.ini")));
}

TEST(CommentEditor, KindsAndTheirSections)
{
    EXPECT_STREQ(CommentKindInfo(En_CommentKind::Allele).Section, "AlleleComments");
    EXPECT_STREQ(CommentKindInfo(En_CommentKind::Sample).Caption, "Edit Sample Comments:");
    EXPECT_STREQ(CommentKindInfo(En_CommentKind::DisableReason).Section, "DisableSampleComments");
    // Remembering the last comment is a property of the kind, and sample comments go without it.
    EXPECT_FALSE(CommentKindInfo(En_CommentKind::Sample).RemembersLast);
}

TEST(HelpPage, Bodies)
{
    // The percent sign must come through unchanged, so the text may not be used as a format
    // string.
    EXPECT_EQ(HelpTextBody("Bins", "100% of them"),
              "<b><font face='Arial' size='5'>Bins:</font></b><br><br><font size='4'>100% of them</font>");
    // A topic with an empty heading is left out together with its text: "x" does not appear.
    EXPECT_EQ(HelpTopicsBody({"", "A"}, {"x", "y"}),
              "<br><br><b><font face='Arial' size='4'>A:</font></b><br><br>y<br><br>");
    EXPECT_EQ(HelpPage("b"), "<html>\n<body>\nb\n</body>\n</html>\n");
}

TEST(MultiSelect, InitialChecks)
{
    // Two checks for three items do not match, so none are taken over and every item starts
    // unchecked. The given checks count when the sizes agree.
    EXPECT_EQ(InitialMultiSelectChecks(3, {true, true}), std::vector<bool>(3, false));
    EXPECT_EQ(InitialMultiSelectChecks(2, {true, false}), (std::vector<bool>{true, false}));
}

TEST(GetStart, StartPointMustBeAnInteger)
{
    ClRecordingMessageSink messages;
    int start = 7;
    EXPECT_TRUE(ParseStartPoint(" 120", start));
    EXPECT_EQ(start, 120);
    // Digits followed by other text are refused as a whole instead of being read as 12, and the
    // earlier value stays. Leading blanks are accepted.
    EXPECT_FALSE(ParseStartPoint("12a", start));
    EXPECT_EQ(start, 120);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid integer number!");
}

// One call of ShowStep and the state expected after it. A progress of -1 asks to keep the current
// progress.
struct StepCase {
    int station, progress;
    int expectStation, expectProgress;
    bool previousEnabled, nextEnabled, moves;
    const char *title;
};

class StartGuideStepTest : public testing::TestWithParam<StepCase> {};

TEST_P(StartGuideStepTest, Stations)
{
    const StepCase &c = GetParam();
    ClStartGuideState state;
    // A known progress, so the case with -1 can show that it is kept as 1.
    state.Progress = 1;
    EXPECT_EQ(state.ShowStep(c.station, c.progress), c.moves);
    EXPECT_EQ(state.Station, c.expectStation);
    EXPECT_EQ(state.Progress, c.expectProgress);
    EXPECT_EQ(state.PreviousEnabled, c.previousEnabled);
    EXPECT_EQ(state.NextEnabled, c.nextEnabled);
    EXPECT_EQ(state.Title, c.title);
}

// Station 0 is shown as station 1. Going back is possible from station 2 on, and going forward
// while the progress is beyond the station: 3 against 2 allows it, 3 against 3 does not.
INSTANTIATE_TEST_SUITE_P(Steps, StartGuideStepTest,
                         testing::Values(StepCase{0, 0, 1, 0, false, false, false, "Start your project"},
                                         StepCase{1, 3, 1, 3, false, true, false, "Start your project"},
                                         StepCase{2, 2, 2, 2, true, false, false, "Run"},
                                         StepCase{2, -1, 2, 1, true, false, true, "Run"},
                                         StepCase{2, 3, 2, 3, true, true, false, "Run"},
                                         StepCase{3, 3, 3, 3, true, false, false, "Report"}));

TEST(StartGuide, NavigationAndClosingSteps)
{
    ClStartGuideState state;
    state.ShowStep(2, 2);
    state.ShowStep(3, 3);
    EXPECT_EQ(state.PreviousStation(), 2);
    state.ShowStep(state.PreviousStation(), -1);
    // Progress stays at 3 when going back to station 2, so the way forward is open again.
    EXPECT_TRUE(state.NextEnabled);
    state.ShowStep(1, -1);
    // Station 0 means there is nowhere to go: it is returned before the first station and after
    // the last.
    EXPECT_EQ(state.PreviousStation(), 0);
    state.ShowStep(4, -1);
    EXPECT_EQ(state.NextStation(), 0);
    EXPECT_EQ(state.Title, "Set option");

    // Steps are truncated toward zero.
    const St_GuideShrink shrink = St_GuideShrink::Start(500, 300, 403, 301);
    EXPECT_EQ(shrink.LeftStep, -11);
    EXPECT_EQ(shrink.TopStep, 2);
    int left = 500, top = 300, width = 306, height = 162;
    int ticks = 0;
    // Four ticks move the window by four steps: left 500 - 4 * 11 = 456 and top 300 + 4 * 2 = 308.
    // The call that returns false moves nothing more. The size ends at 2, not at 0.
    while (shrink.Tick(left, top, width, height))
        ++ticks;
    EXPECT_EQ(ticks, 4);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 2);
    EXPECT_EQ(left, 456);
    EXPECT_EQ(top, 308);
}

TEST(Preferences, OpeningPage)
{
    ClFragConfig config;
    // Page 2 is the hidden one, so it can be remembered without being available.
    const bool visible[PreferencePageCount] = {true, true, false, true};
    config.PreferenceDialogPage = 2;
    EXPECT_EQ(OpeningPreferencePage(config, visible), 0);
    // A hidden page is replaced by page 0 for this opening, but the remembered page stays. A
    // number outside the page range is corrected in the settings too.
    EXPECT_EQ(config.PreferenceDialogPage, 2);
    config.PreferenceDialogPage = 9;
    EXPECT_EQ(OpeningPreferencePage(config, visible), 0);
    EXPECT_EQ(config.PreferenceDialogPage, 0);
    config.PreferenceDialogPage = 3;
    EXPECT_EQ(OpeningPreferencePage(config, visible), 3);
}

TEST(Preferences, ValuesRoundTrip)
{
    ClFragConfig config;
    // The date style is a global outside ClFragConfig, so it is saved here and put back at the
    // end.
    const uint8_t savedStyle = DateTimeStyle;
    config.LADDER_ID = "ladder";
    config.ClassicMode = true;
    DateTimeStyle = 2;
    St_PreferencesForm form = LoadPreferences(config);
    // The ladder name is turned to upper case on loading, and classic mode appears as run method
    // 0.
    EXPECT_EQ(form.LadderId, "LADDER");
    EXPECT_EQ(form.RunMethod, 0);
    EXPECT_FALSE(form.EuroDateFormat);
    form.RunMethod = 1;
    form.MaxOpenChart = 500;
    form.PcId = "pc";
    StorePreferences(form, config);
    EXPECT_FALSE(config.ClassicMode);
    // Too large a chart count is cut to 96 when stored; the form itself accepts 500.
    EXPECT_EQ(config.MaxOpenChart, 96);
    EXPECT_EQ(config.PC_ID, "pc");
    // The form knows just whether the European format is on. Style 2 loads as off and is stored as
    // 0, so it does not survive the round trip.
    EXPECT_EQ(DateTimeStyle, 0);
    DateTimeStyle = savedStyle;
}

} // namespace
