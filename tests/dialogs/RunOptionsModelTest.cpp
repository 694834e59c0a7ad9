/*
 * Exercises the model behind the run options dialog without any window: the tests fill model.Form,
 * call the action a button would trigger, and look at the project, the template file and the
 * recorded messages. The constructor fills the form from the project, and OnShow follows in the
 * tests that work with templates or accept the dialog. Form values reach the project through
 * Accept and a plain option record through FormToOptions. Failed checks report one message and set
 * Focus to the field to correct. Templates and saved defaults live in a temporary program folder
 * made afresh for each test.
 */
#include "app/dialogs/RunOptionsModel.h"

#include "app/project/Project.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "moduleseam/Module.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

namespace {

// A project of the given dye count without samples, in a fresh program folder.
class RunOptionsModelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Set before a model is built, because its constructor copies these values into the form.
        // With four dyes, index 3 is the last one and serves as the standard.
        project.Samples.DyeCount = 4;
        project.Samples.StandardDye = 3;
    }

    // Call this before OnShow, so that the model finds the templates when it lists them.
    void WriteTemplates(const std::string &text) { folder.WriteText("ExpTemplates.ini", text); }

    // A new folder per test keeps templates and defaults stored by one test out of the next.
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClProject project;
};

TEST(RunOptionsMaps, ComboPositionsAndCodes)
{
    // The combo box order differs from the stored type codes: position 1 stands for code 4 and
    // position 2 for code 1. Both maps are checked against the same table so that they stay
    // inverse to each other.
    const int codes[7] = {0, 4, 1, 2, 3, 5, 6};
    for (int position = 0; position < 7; ++position) {
        EXPECT_EQ(AnalysisTypeFromCombo(position), codes[position]);
        EXPECT_EQ(AnalysisTypeToCombo(codes[position]), position);
    }
    // Unknown positions and codes give -1 instead of falling back to a valid type.
    for (int outside : {-1, 7})
        EXPECT_EQ(AnalysisTypeFromCombo(outside), -1);
    EXPECT_EQ(AnalysisTypeToCombo(9), -1);
    // The item index starts at 0 while the ploidy starts at 1, so index 1 is "2 - Diploid".
    EXPECT_EQ(PloidyItem(1), "2 - Diploid");
    EXPECT_EQ(PloidyItem(9), "10 - Decaploid");
    EXPECT_EQ(ScoreText(30.0f), "30");
    EXPECT_EQ(ScoreText(0.5f), "0.5");
    // 0.1f is not exactly 0.1, so printing it with too many digits would show the rounding error
    // in the edit field.
    EXPECT_EQ(ScoreText(0.1f), "0.1");
}

struct ColorCase {
    int channels;
    int color;
    const char *message; // empty when the page passes
};

class StandardColorCheckTest : public testing::TestWithParam<ColorCase> {};

// Colours are counted from 0, so four channels allow indexes 0 to 3 and index 4 is refused. Index
// 0 passes even when the project has no channels yet, while 1 is refused there. No selection, -1,
// has its own message.
TEST_P(StandardColorCheckTest, TemplatePage)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClProject project;
    project.Samples.DyeCount = GetParam().channels;
    ClRunOptionsModel model(&project);
    // Set after construction, since the constructor fills ColorIndex from the project.
    model.Form.ColorIndex = GetParam().color;
    const bool passes = model.CheckTemplatePage();
    const std::string expected = GetParam().message;
    EXPECT_EQ(passes, expected.empty());
    if (!expected.empty()) {
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, expected);
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(model.Focus, En_RunOptionsField::StandardColor);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Colors, StandardColorCheckTest,
    testing::Values(ColorCase{4, 4, "Cannot select the standard color 'Orange' that the samples do not have!"},
                    ColorCase{4, 3, ""}, ColorCase{5, 4, ""}, ColorCase{4, 0, ""}, ColorCase{0, 0, ""},
                    ColorCase{0, 1, "Cannot select the standard color 'Green' that the samples do not have!"},
                    ColorCase{4, -1, "Please select a standard color!"}));

TEST_F(RunOptionsModelTest, OpeningFillsFromTheProject)
{
    project.DoIntensityCorrection = true;
    project.AnalysisType = 6;
    ClRunOptionsModel model(&project);
    // Building the model already changes the project: the intensity correction flag is switched
    // off even if the dialog is never accepted.
    EXPECT_FALSE(project.DoIntensityCorrection);
    // "NONE" is offered even with no ladders or panels installed, so the lists always have a first
    // item here.
    EXPECT_EQ(model.Form.LadderItems, (std::vector<std::string>{"NONE"}));
    EXPECT_EQ(model.Form.PanelItems, (std::vector<std::string>{"NONE"}));
    EXPECT_EQ(model.Form.ColorIndex, 3);
    EXPECT_EQ(model.Form.TypeIndex, 6);
    // The dye list leaves the standard colour out; the first dye defaults to checked.
    EXPECT_EQ(model.Form.Dyes, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(model.Form.DyeChecks, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(model.Form.RejectText, "1");
    EXPECT_EQ(model.Form.ConfirmText, "7");
    EXPECT_EQ(model.PageTitle(), "Template Selection");
    // The title of the last page includes the name of the analysis type, here that of type 6.
    model.ShowPage(2);
    EXPECT_EQ(model.PageTitle(), "Addtional Settings - HID Analysis");
}

TEST_F(RunOptionsModelTest, EmptyTemplateNameStaysOnTheTemplatePage)
{
    ClRunOptionsModel model(&project);
    model.OnShow();
    EXPECT_TRUE(model.Next()); // the last template needs no name
    model.ShowPage(0);
    // Clicking outside the list ends the use of the last template, and from then on a name is
    // required.
    model.ClickTemplateList(-1);
    EXPECT_FALSE(model.Form.UseLastTemplate);
    model.Form.TemplateName.clear();
    // A valid colour is chosen so that the missing name is the one thing left to complain about.
    model.Form.ColorIndex = 0;
    EXPECT_FALSE(model.Next());
    EXPECT_EQ(model.CurrentPage, 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Please complete the template name!");
    EXPECT_EQ(model.Focus, En_RunOptionsField::TemplateName);
}

struct ScoreCase {
    const char *reject, *confirm, *typical;
    En_RunOptionsField focus;
};

// Joins the project fixture with a parameter interface, because RunOptionsModelTest is a plain
// testing::Test and TEST_P needs both.
class ScoreValidationTest : public RunOptionsModelTest, public testing::WithParamInterface<ScoreCase> {};

TEST_P(ScoreValidationTest, InvalidNumberKeepsTheDialogOpenAndChangesNothing)
{
    // Copies the settings before the model touches the project, for the comparison after the
    // refused Accept.
    const St_ProjectSettings before = project;
    ClRunOptionsModel model(&project);
    model.OnShow();
    model.Form.RejectText = GetParam().reject;
    model.Form.ConfirmText = GetParam().confirm;
    model.Form.TypicalText = GetParam().typical;
    // A valid change beside the bad score. It would show up in project.Options if Accept stored
    // fields before every score had been checked.
    model.Form.Intensity = 250;
    EXPECT_FALSE(model.Accept());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Invalid float number!");
    EXPECT_EQ(model.Focus, GetParam().focus);
    // The page with the score fields is brought up, so that the focused field can be seen.
    EXPECT_EQ(model.CurrentPage, 2);
    EXPECT_EQ(project.Options, before.Options);
    EXPECT_EQ(project.TargetStage, before.TargetStage);
    EXPECT_FALSE(project.Modified);

    // FormToOptions has to leave its output untouched on failure, not half filled, so the record
    // must still equal a new one.
    St_DataProcOption options;
    EXPECT_FALSE(model.FormToOptions(options));
    EXPECT_EQ(options, St_DataProcOption());
}

// Each row spoils one score and expects the focus on that field. Empty text is not taken as zero,
// a comma is not a decimal point, and "1e999" is refused because it is too large for a float.
INSTANTIATE_TEST_SUITE_P(Scores, ScoreValidationTest,
                         testing::Values(ScoreCase{"abc", "7", "30", En_RunOptionsField::RejectScore},
                                         ScoreCase{"1", "", "30", En_RunOptionsField::ConfirmScore},
                                         ScoreCase{"1", "7", "3,5", En_RunOptionsField::TypicalScore},
                                         ScoreCase{"1", "1e999", "30", En_RunOptionsField::ConfirmScore}));

TEST_F(RunOptionsModelTest, AcceptStoresTheRunSettings)
{
    ClRunOptionsModel model(&project);
    model.OnShow();
    model.Form.RejectText = "0.5";
    model.Form.ConfirmText = "8";
    model.Form.Intensity = 250;
    // The manual range is used when the automatic one is off, so both are set together.
    model.Form.AutoStartEnd = false;
    model.Form.Start = 1200;
    model.Form.End = 9000;
    model.Form.LadderIndex = 0; // "NONE"
    ASSERT_TRUE(model.Accept());
    // Accept also resets the reference sample to none and sets the stage the run should reach,
    // neither of which comes from a field filled in here.
    EXPECT_EQ(project.ReferenceSample, -1);
    EXPECT_EQ(project.TargetStage, 2);
    EXPECT_FLOAT_EQ(project.Options.RejectScore, 0.5f);
    EXPECT_FLOAT_EQ(project.Options.ConfirmScore, 8.0f);
    EXPECT_EQ(project.Options.nIntensity, 250);
    EXPECT_EQ(project.Options.IsAutoStartEnd, 0);
    EXPECT_EQ(project.Options.ValidDataStart, 1200);
    EXPECT_EQ(project.Options.ValidDataEnd, 9000u);
    // The standard colour was left alone in this test, so it is still the project's dye 3.
    EXPECT_EQ(project.StdColor, 3);
}

// "Advanced" is the "IsByAllSignal" switch of the "MLPA" section, reached through
// the registered section; the section's other values stay as they were.
TEST_F(RunOptionsModelTest, AdvancedIsTheByAllSignalSwitchOfTheMLPASection)
{
    // MLPAConfig() returns a reference to shared settings that outlive the test, so a copy is
    // taken here and written back at the end.
    const St_MLPAConfig saved = MLPAConfig();
    St_DataProcOption options;
    ClRunOptionsModel model(&project);

    // The switch is on in the settings, yet the form shows it off: the model looks for a
    // registered section and does not read the settings directly.
    MLPAConfig().IsByAllSignal = true;
    model.OptionsToForm(options);
    EXPECT_FALSE(model.Form.Advanced) << "no module keeps the section";

    RegisterModule([](St_Module &module) {
        module.Name = "MLPA settings";
        module.SettingsSections.push_back(MLPASettingsSection());
    });
    model.OptionsToForm(options);
    EXPECT_TRUE(model.Form.Advanced);
    // Values with many digits, compared exactly. Passing them through shortened text while storing
    // the switch would change them.
    MLPAConfig().MinDosageRatio = 0.123456789f;
    MLPAConfig().MaxDosageRatio = 49.99999f;
    MLPAConfig().RegressChartRow = 7;
    for (const bool advanced : {false, true}) {
        model.Form.Advanced = advanced;
        ASSERT_TRUE(model.FormToOptions(options));
        EXPECT_EQ(MLPAConfig().IsByAllSignal, advanced);
        EXPECT_EQ(MLPAConfig().MinDosageRatio, 0.123456789f);
        EXPECT_EQ(MLPAConfig().MaxDosageRatio, 49.99999f);
        EXPECT_EQ(MLPAConfig().RegressChartRow, 7);
        // The form is turned to the opposite value first, so the next check passes only if
        // OptionsToForm really reads the switch back.
        model.Form.Advanced = !advanced;
        model.OptionsToForm(options);
        EXPECT_EQ(model.Form.Advanced, advanced);
    }
    // The module registry is shared too, so the section must be taken out again or later tests
    // would find it.
    EXPECT_TRUE(UnregisterModule("MLPA settings"));
    MLPAConfig() = saved;
}

TEST_F(RunOptionsModelTest, DeleteRemovesTheSelectedTemplateAfterConfirmation)
{
    // Three templates allow both outcomes to be seen: deleting one with a successor and deleting
    // the last in the list.
    WriteTemplates("[A]\nStdColor=0\n[B]\nStdColor=1\n[C]\nStdColor=2\n");
    ClRunOptionsModel model(&project);
    model.OnShow();
    model.ClickTemplateList(1);
    EXPECT_EQ(model.Form.TemplateName, "B");
    EXPECT_TRUE(model.Enabling().DeleteTemplate);
    model.Form.TemplateName = "C"; // an edited name never picks what is deleted

    // The first question is answered with No, which must leave the list as it was. The second
    // deletion goes through.
    messages.answers = {En_MsgResult::No};
    EXPECT_FALSE(model.DeleteSelectedTemplate());
    EXPECT_EQ(model.TemplateNames, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::YesNo);

    EXPECT_TRUE(model.DeleteSelectedTemplate());
    EXPECT_EQ(model.TemplateNames, (std::vector<std::string>{"A", "C"}));
    // The index stays at 1, which now belongs to "C", and the form follows the newly selected
    // template.
    EXPECT_EQ(model.SelectedTemplate, 1);
    EXPECT_EQ(model.Form.TemplateName, "C");

    EXPECT_TRUE(model.DeleteSelectedTemplate()); // the last one: the new last is selected
    EXPECT_EQ(model.TemplateNames, (std::vector<std::string>{"A"}));
    EXPECT_EQ(model.SelectedTemplate, 0);
    // Read back from the program folder, to show that the stored templates changed and not just
    // the model's list.
    std::vector<std::string> stored;
    ListTemplates(stored);
    EXPECT_EQ(stored, (std::vector<std::string>{"A"}));
}

TEST_F(RunOptionsModelTest, SaveNeedsAColourAndSelectsTheSavedTemplate)
{
    ClRunOptionsModel model(&project);
    model.OnShow();
    model.ClickTemplateList(-1); // no templates: the lists go to their first items
    model.Form.TemplateName = "Kit";
    // Without a colour nothing may be written, so the template file is still empty after the
    // refused save.
    model.Form.ColorIndex = -1;
    EXPECT_FALSE(model.SaveTemplate());
    EXPECT_EQ(messages.shown.back().text, "Please select a standard color!");
    EXPECT_EQ(folder.ReadText("ExpTemplates.ini"), "");

    model.Form.ColorIndex = 3;
    model.Form.TypeIndex = AnalysisTypeToCombo(6);
    EXPECT_TRUE(model.SaveTemplate());
    EXPECT_EQ(model.TemplateNames, (std::vector<std::string>{"Kit"}));
    EXPECT_EQ(model.SelectedTemplate, 0);
    // Loaded through a separate object, so the values come from the file and not from the model.
    // The panel is "NONE" because that is the first item of its list.
    ClProjectTemplate saved;
    ASSERT_TRUE(saved.LoadTemplate("Kit"));
    EXPECT_EQ(saved.PanelType, "NONE");
    EXPECT_EQ(saved.StdColor, 3);
    EXPECT_EQ(saved.AnalysisType, 6);
}

TEST_F(RunOptionsModelTest, TemplateOfAnotherTypeLoadsItsDefaults)
{
    WriteTemplates("[Same]\nAnalysisType=0\nStdColor=3\n[Snp]\nAnalysisType=5\nStdColor=9\n");
    ClRunOptionsModel model(&project);
    model.OnShow();
    // A marker value: it survives if the template leaves the options alone and is lost if defaults
    // are loaded.
    model.Form.Intensity = 321;
    model.ClickTemplateList(0); // "Same": the type shown already
    EXPECT_EQ(model.Form.Intensity, 321);
    EXPECT_EQ(model.Form.ColorIndex, 3);
    // The second template has another type, so the defaults of type 5 replace the options, 321
    // included. Choosing a template with the type already shown keeps what the user typed.
    model.ClickTemplateList(1); // "Snp": SNPlex defaults
    EXPECT_EQ(model.Form.Intensity, 1);
    EXPECT_EQ(model.Form.RejectText, "0");
    EXPECT_EQ(model.Form.ColorIndex, -1); // a colour outside 0 to 4 selects none
    EXPECT_FALSE(model.Enabling().AlleleCall);
}

TEST_F(RunOptionsModelTest, SavedDefaultsReplaceTheBuiltInOnes)
{
    ClRunOptionsModel model(&project);
    model.OnShow();
    model.ChangeAnalysisType(AnalysisTypeToCombo(1), true); // SNaPshot
    EXPECT_EQ(model.Form.ConfirmText, "10");
    // Saved as the default and then changed to 3, so that LoadDefault has something to bring back.
    model.Form.Percentage = 42;
    ASSERT_TRUE(model.SaveDefault());
    model.Form.Percentage = 3;
    model.LoadDefault();
    EXPECT_EQ(model.Form.Percentage, 42);
    St_DataProcOption stored;
    // Defaults are stored under a name made of "Default_" and the type, which keeps one set per
    // analysis type.
    ASSERT_TRUE(LoadProcOptions(stored, "Default_SNaPshot"));
    EXPECT_EQ(stored.OLFilter_MinScorePercentage, 16); // fields without a control: new-record values
}

struct EnablingCase {
    int type;
    bool ladder, aflp, mlpa, alleleCall;
};

class RunOptionsEnablingTest : public RunOptionsModelTest, public testing::WithParamInterface<EnablingCase> {};

TEST_P(RunOptionsEnablingTest, ByAnalysisType)
{
    ClRunOptionsModel model(&project);
    // The table holds type codes, but the form holds a combo position, so the code has to be
    // converted first.
    model.Form.TypeIndex = AnalysisTypeToCombo(GetParam().type);
    const St_RunOptionsEnabling e = model.Enabling();
    EXPECT_EQ(e.Ladder, GetParam().ladder);
    EXPECT_EQ(e.AflpExtrasVisible, GetParam().aflp);
    EXPECT_EQ(e.MlpaVisible, GetParam().mlpa);
    EXPECT_EQ(e.AlleleCall, GetParam().alleleCall);
}

// The ladder belongs to types 0 and 6, the AFLP extras to type 2 and the MLPA controls to type 3.
// Allele calling is off for type 5 alone.
INSTANTIATE_TEST_SUITE_P(Types, RunOptionsEnablingTest,
                         testing::Values(EnablingCase{0, true, false, false, true}, EnablingCase{1, false, false, false, true},
                                         EnablingCase{2, false, true, false, true}, EnablingCase{3, false, false, true, true},
                                         EnablingCase{4, false, false, false, true}, EnablingCase{5, false, false, false, false},
                                         EnablingCase{6, true, false, false, true}));

TEST_F(RunOptionsModelTest, DependentControls)
{
    ClRunOptionsModel model(&project);
    // Each switch rules its own controls: the frame range opens when the automatic range is off,
    // while the smoothing and stutter values close with their switches. For type 3, Advanced
    // depends on the method, closed for 0 and open for 1.
    model.Form.AutoStartEnd = false;
    model.Form.Smooth = false;
    model.Form.Stutter = false;
    model.Form.TypeIndex = AnalysisTypeToCombo(3);
    model.Form.MlpaMethod = 0;
    St_RunOptionsEnabling e = model.Enabling();
    EXPECT_TRUE(e.FrameRange);
    EXPECT_FALSE(e.EnhancedSmooth);
    EXPECT_FALSE(e.StutterValues);
    EXPECT_FALSE(e.Advanced);
    model.Form.MlpaMethod = 1;
    EXPECT_TRUE(model.Enabling().Advanced);
}

} // namespace
