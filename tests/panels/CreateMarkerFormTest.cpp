/*
 * Drives the create-marker form through its public fields and checks the texts, flags and messages
 * that result. SetOptions loads a record into the controls and settles which are enabled, the
 * click handlers settle it again after a change, CloseQuery judges the input and GetOptions writes
 * the controls back into a record. Setting a checked field runs no handler, so a test sets the
 * state first and then calls the matching Click method.
 */
#include "panels/markers/CreateMarkerForm.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

namespace {

TEST(CreateMarkerForm, FragmentTypesEnableTheRepeatChoices)
{
    struct Case {
        int type;
        bool fragment;
    } cases[] = {{0, true}, {1, false}, {2, false}, {3, false}, {4, true}, {5, false}, {6, true}};
    for (const Case &c : cases) {
        ClCreateMarkerForm form;
        St_CreateMarkerOptions options;
        // Zero selects the manual repeat, so the last expectation holds for all seven types; with
        // automatic detection the field would be disabled, as the next test shows.
        options.AutoDetectNP = 0;
        form.SetOptions("M", options, c.type);
        EXPECT_EQ(form.RepeatGroupEnabled, c.fragment) << c.type;
        EXPECT_EQ(form.AutoLabelEnabled, c.fragment) << c.type;
        // The manual field follows the radio buttons also where the group is disabled.
        EXPECT_TRUE(form.NucleotideRepeatEnabled) << c.type;
    }
}

TEST(CreateMarkerForm, SetOptionsAndClickHandlers)
{
    ClCreateMarkerForm form;
    St_CreateMarkerOptions options;
    // Boundaries and bin width are shown with one decimal: 123.46 gives "123.5" and 0.75 gives
    // "0.8".
    options.LowerBoundary = 123.46f;
    options.UpperBoundary = 150.0f;
    options.NucleotideRepeat = 4;
    options.StartRepeatNum = 0;
    options.BinWidth = 0.75f;
    form.SetOptions("", options, 0);
    EXPECT_EQ(form.Caption, "Create Marker");
    EXPECT_EQ(form.MarkerName, "");
    EXPECT_EQ(form.LowerBoundaryText, "123.5");
    EXPECT_EQ(form.UpperBoundaryText, "150.0");
    EXPECT_EQ(form.NucleotideRepeatPosition, 4);
    EXPECT_EQ(form.StartRepeatNumPosition, 1); // the up-down keeps it at 1 or more
    EXPECT_EQ(form.FixBinWidthText, "0.8");
    EXPECT_TRUE(form.AutoDetectNPChecked);
    EXPECT_FALSE(form.NucleotideRepeatEnabled);
    EXPECT_TRUE(form.AutoBinGroupEnabled);
    EXPECT_FALSE(form.FixBinWidthEnabled);
    EXPECT_TRUE(form.StartRepeatNumEnabled);

    // Both halves of the radio pair are set by hand, since setting one does not clear the other
    // here.
    form.AutoDetectNPChecked = false;
    form.ManualSetNPChecked = true;
    form.AutoDetectNPClick();
    EXPECT_TRUE(form.NucleotideRepeatEnabled);
    form.FixBinWidthChecked = true;
    form.FixBinWidthClick();
    EXPECT_TRUE(form.FixBinWidthEnabled);
    form.AutoLabelChecked = false;
    form.AutoLabelClick();
    EXPECT_FALSE(form.StartRepeatNumEnabled);
    form.AutoBinChecked = false;
    form.AutoBinClick();
    EXPECT_FALSE(form.AutoBinGroupEnabled);

    form.SetUpdateMode();
    EXPECT_EQ(form.Caption, "Update Marker Alleles");
    EXPECT_FALSE(form.MarkerNameEnabled);
}

TEST(CreateMarkerForm, CloseQuery)
{
    // A null message marks a case that must close silently.
    struct Case {
        const char *name;
        bool fixWidth;
        const char *width;
        bool closes;
        const char *message;
        ClCreateMarkerForm::En_Field focus;
    } cases[] = {
        {"", false, "0.5", false, "Please input a name for the marker!", ClCreateMarkerForm::En_Field::MarkerName},
        {"M", true, "0.1", true, nullptr, ClCreateMarkerForm::En_Field::None},
        {"M", true, "100", true, nullptr, ClCreateMarkerForm::En_Field::None},
        {"M", true, "0.09", false, "Invalid bin width value!", ClCreateMarkerForm::En_Field::FixBinWidth},
        {"M", true, "100.5", false, "Invalid bin width value!", ClCreateMarkerForm::En_Field::FixBinWidth},
        {"M", true, "abc", false, "Invalid bin width value!", ClCreateMarkerForm::En_Field::FixBinWidth},
        {"M", false, "abc", true, nullptr, ClCreateMarkerForm::En_Field::None},
    };
    for (const Case &c : cases) {
        // The form is never handed the sink, so the sink has to exist before CloseQuery runs. A
        // new one per case keeps the count at one message.
        ClRecordingMessageSink sink;
        ClCreateMarkerForm form;
        form.MarkerName = c.name;
        form.FixBinWidthChecked = c.fixWidth;
        form.FixBinWidthText = c.width;
        ClCreateMarkerForm::En_Field focus = ClCreateMarkerForm::En_Field::None;
        EXPECT_EQ(form.CloseQuery(focus), c.closes) << c.width;
        EXPECT_EQ(focus, c.focus) << c.width;
        if (c.message) {
            // Stops the test when nothing was shown, since the next lines read element 0.
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
            EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
        } else {
            EXPECT_TRUE(sink.shown.empty());
        }
    }
}

TEST(CreateMarkerForm, GetOptionsCopiesBack)
{
    ClCreateMarkerForm form;
    St_CreateMarkerOptions options;
    // Boundaries return through their one-decimal text, so 123.46 comes back as 123.5 and 150.04
    // as 150.0.
    options.LowerBoundary = 123.46f;
    options.UpperBoundary = 150.04f;
    options.MinPeakHeight = 321;
    options.BinWidth = 0.5f;
    form.SetOptions("D3", options, 0);
    form.ManualSetNPChecked = true;
    form.AutoDetectNPChecked = false;
    form.NucleotideRepeatPosition = 5;
    form.StartRepeatNumPosition = 7;
    form.AutoLabelChecked = false;
    form.FixBinWidthText = "abc"; // not checked: not read

    std::string name;
    // Starting from a copy shows what GetOptions leaves as it was: BinWidth stays 0.5 while its
    // box is unticked, and MinPeakHeight stays 321.
    St_CreateMarkerOptions out = options;
    form.GetOptions(name, out);
    EXPECT_EQ(name, "D3");
    EXPECT_FLOAT_EQ(out.LowerBoundary, 123.5f);
    EXPECT_FLOAT_EQ(out.UpperBoundary, 150.0f);
    EXPECT_EQ(out.NucleotideRepeat, 5);
    EXPECT_EQ(out.StartRepeatNum, 7);
    EXPECT_EQ(out.AutoDetectNP, 0);
    EXPECT_EQ(out.AutoLabel, 0);
    EXPECT_EQ(out.FixBinWidth, 0);
    EXPECT_FLOAT_EQ(out.BinWidth, 0.5f);
    EXPECT_EQ(out.MinPeakHeight, 321);

    // With the box ticked the text is read, and 1.25 keeps both decimals because it was typed and
    // not formatted by SetOptions.
    form.FixBinWidthChecked = true;
    form.FixBinWidthText = "1.25";
    form.GetOptions(name, out);
    EXPECT_EQ(out.FixBinWidth, 1);
    EXPECT_FLOAT_EQ(out.BinWidth, 1.25f);
}

} // namespace
