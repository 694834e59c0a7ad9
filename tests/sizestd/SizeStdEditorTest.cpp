/*
 * Tests the size-standard editor on its own: the drawn profile, inserting, editing and deleting
 * sizes, and matching against a real run. The fixture replaces the value dialog with a queue of
 * answers and records what was proposed and which messages appeared. Standards are made in memory
 * and handed over by pointer, so the tests can read each edit straight from the standard. Sizes
 * are compared in tenths of a base pair, which decides what counts as a duplicate and how matches
 * are stored.
 */
#include "sample/SampleFixtures.h"

#include "editors/sizestd/SizeStdEditor.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace {

// The lists of a standard run in parallel, so all get the length of Sizes. Without heights every
// size gets 1000, the reference height of the profile.
ClSizeStandard MakeStandard(std::vector<float> sizes, std::vector<int32_t> heights = {})
{
    ClSizeStandard standard;
    standard.Name = "Test";
    standard.Sizes = std::move(sizes);
    // The parameter has been moved from at this point, so the lengths have to come from
    // standard.Sizes.
    standard.SIZESTDFLAG.assign(standard.Sizes.size(), 1);
    standard.SizeComments.assign(standard.Sizes.size(), "");
    standard.Heights = heights.empty() ? std::vector<int32_t>(standard.Sizes.size(), 1000) : std::move(heights);
    standard.Widths.assign(standard.Sizes.size(), 0);
    return standard;
}

// An empty answer queue acts as Cancel, so a test that expects a refusal before the dialog should
// also look at asked.
class SizeStdEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FragConfig.DoSecurityProtect = false;
        editor.SetDyeCount(5);
        // The dialog: each answer replaces the values; none left cancels.
        editor.AskSizeValues = [this](St_SizeValues &values) {
            // The proposal is recorded before the answer overwrites it, which lets a test check
            // what the dialog was opened with.
            asked.push_back(values);
            if (answers.empty())
                return false;
            values = answers.front();
            answers.pop_front();
            return true;
        };
    }
    void TearDown() override { FragConfig.DoSecurityProtect = false; }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const St_ShownMessage &m : messages.shown)
            texts.push_back(m.text);
        return texts;
    }

    ClSizeStdEditor editor;
    ClRecordingMessageSink messages;
    std::deque<St_SizeValues> answers;
    std::vector<St_SizeValues> asked;
};

// The profile has ten points per base pair, so index 1000 is the size 100.0. Heights 500 and 250
// are scaled by 1000 / 500 = 2 for drawing only, while heights of 0 are replaced in the standard
// itself.
TEST_F(SizeStdEditorTest, ProfileScalesHeightsToTheReference)
{
    struct Case {
        std::vector<int32_t> heights;
        float expectedPeak;
        std::vector<int32_t> storedAfter;
    } cases[] = {
        {{0, 0}, 1000.0f, {1000, 1000}}, // no heights: the standard gets 1000 each
        {{950, 900}, 950.0f, {950, 900}}, // within 10 %: kept
        {{500, 250}, 1000.0f, {500, 250}}, // drawn doubled, the standard unchanged
    };
    for (const Case &c : cases) {
        ClSizeStandard standard = MakeStandard({100.0f, 200.0f}, c.heights);
        editor.SetSizeStandard(&standard);
        ASSERT_EQ(editor.Profile().size(), 2200u); // trunc(200 * 10 + 0.5) + 200
        EXPECT_NEAR(editor.Profile()[1000], c.expectedPeak, 0.5f);
        EXPECT_EQ(standard.Heights, c.storedAfter);
    }
}

TEST_F(SizeStdEditorTest, ProfileMergesCloseSizesAndIgnoresFarOnes)
{
    // The close pair sits at indices 1000 and 1003; their curves add up, which puts the top
    // between them at 1001.
    ClSizeStandard standard = MakeStandard({100.0f, 100.3f, 130.0f});
    editor.SetSizeStandard(&standard);
    const std::vector<float> &p = editor.Profile();
    // One hump between the two close sizes, higher than either alone.
    EXPECT_GT(p[1001], 1000.0f);
    EXPECT_GT(p[1001], p[1000]);
    EXPECT_GT(p[1001], p[1003]);
    // 115 bp lies 15 bp from every size: nothing there.
    EXPECT_EQ(p[1150], 0.0f);
    // A disabled size draws nothing, and shows no marker unless selected.
    standard.SIZESTDFLAG[2] = 0;
    // The flag was changed behind the editor's back, so the profile has to be rebuilt by hand.
    editor.BuildSizeProfile();
    EXPECT_EQ(editor.Profile()[1300], 0.0f);
    EXPECT_EQ(editor.SizeMarkers().size(), 2u);
    editor.SelectSize(2);
    ASSERT_EQ(editor.SizeMarkers().size(), 3u);
    EXPECT_TRUE(editor.SizeMarkers()[2].Selected);
}

TEST_F(SizeStdEditorTest, InsertKeepsSizesAscendingAndRefusesDuplicates)
{
    ClSizeStandard standard = MakeStandard({50.0f, 150.0f});
    editor.SetSizeStandard(&standard);
    // The dialog opens with the proposed 95, but the size inserted is the 100 it returns.
    answers.push_back({100.0f, true, "new"});
    ASSERT_TRUE(editor.InsertSize(95.0f, -1));
    EXPECT_FLOAT_EQ(asked.back().Size, 95.0f);
    EXPECT_EQ(standard.Sizes, (std::vector<float>{50.0f, 100.0f, 150.0f}));
    EXPECT_EQ(standard.SizeComments[1], "new");
    EXPECT_EQ(standard.Heights[1], 1000);
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(editor.NameText(), "Test *");

    // 150.04 rounds to 1500 tenths, the same as the 150.0 already there, so it is a duplicate
    // although the floats differ.
    answers.push_back({150.04f, true, ""});
    EXPECT_FALSE(editor.InsertSize(0.0f, -1));
    EXPECT_EQ(Texts().back(), "There is already a standard peak at size 150.0");
    EXPECT_EQ(messages.shown.back().caption, "Error");
    EXPECT_EQ(standard.Sizes.size(), 3u);

    // Cancel inserts nothing.
    EXPECT_FALSE(editor.InsertSize(0.0f, -1));
    EXPECT_EQ(standard.Sizes.size(), 3u);
}

// A match pairs a scan with a size in tenths: {2000, 3000} is 300.0 bp at scan 2000. Scans and
// sizes must rise together, so 250 bp at scan 2500 is refused for lying behind the 300 bp match.
// The refused cases come first and must leave the matches as they were for the accepted one.
TEST_F(SizeStdEditorTest, InsertAtAScanKeepsTheMatchesAscending)
{
    ClSizeStandard standard = MakeStandard({100.0f, 300.0f});
    editor.SetSizeStandard(&standard);
    editor.SetMatches({{1000, 1000}, {2000, 3000}}, 90);
    struct Case {
        float size;
        int scan;
        bool inserted;
        const char *message;
    } cases[] = {
        {250.0f, 2500, false, "Wrong size inserted!"},              // after the 300 bp match
        {150.0f, 1000, false, "This peak is already matched to a standard size!"},
        {200.0f, 1500, true, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scan);
        messages.shown.clear();
        answers.push_back({c.size, true, ""});
        EXPECT_EQ(editor.InsertSize(c.size, c.scan), c.inserted);
        if (c.message) {
            EXPECT_EQ(Texts(), std::vector<std::string>{c.message});
        }
    }
    EXPECT_EQ(editor.Matches(), (std::vector<St_Point>{{1000, 1000}, {1500, 2000}, {2000, 3000}}));
    EXPECT_EQ(editor.SuggestedSizeAtScan(1600), 210.0f);
}

// Turning 50 into 120 moves it behind 100, and comments, flags and selection have to move with it.
// The new entry is disabled, so DisabledList holds its new index 1, not the old 0.
TEST_F(SizeStdEditorTest, EditedSizesAreResortedWithTheSelectionAndDuplicatesRefused)
{
    ClSizeStandard standard = MakeStandard({50.0f, 100.0f, 150.0f});
    standard.SizeComments = {"a", "b", "c"};
    editor.SetSizeStandard(&standard);
    editor.SelectSize(0);
    answers.push_back({120.0f, false, "moved"});
    ASSERT_TRUE(editor.EditSelectedSize());
    EXPECT_EQ(standard.Sizes, (std::vector<float>{100.0f, 120.0f, 150.0f}));
    EXPECT_EQ(standard.SizeComments, (std::vector<std::string>{"b", "moved", "c"}));
    EXPECT_EQ(standard.SIZESTDFLAG, (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(standard.DisabledList, std::vector<int32_t>{1});
    EXPECT_EQ(editor.SelectedSize(), 1);

    answers.push_back({150.0f, true, ""});
    EXPECT_FALSE(editor.EditSelectedSize());
    EXPECT_EQ(Texts().back(), "There is already a standard peak at size 150.0");

    // The table: the size column re-sorts too, keeping the selected size.
    std::string text = "10";
    // Row 2 goes from 150 to 10 and becomes the first; the selected 120 is pushed from index 1 to
    // 2 and must stay selected.
    ASSERT_TRUE(editor.CellEdited(2, 1, "150.0", text));
    EXPECT_EQ(text, "10.0");
    EXPECT_EQ(standard.Sizes, (std::vector<float>{10.0f, 100.0f, 120.0f}));
    EXPECT_EQ(editor.SelectedSize(), 2);
    // 100.02 and 100.0 are both 1000 tenths, so the edit is refused and the row keeps its 10.
    text = "100.02";
    EXPECT_FALSE(editor.CellEdited(0, 1, "10.0", text));
    EXPECT_EQ(standard.Sizes[0], 10.0f);
}

// Column 1 is the size, 2 the enabled flag and 3 the comment; column 0 cannot be edited, and row 2
// does not exist. The text goes in and out: accepted input comes back in its stored form, as 7
// becomes 1, while refused input stays as typed.
TEST_F(SizeStdEditorTest, TableCellEdits)
{
    ClSizeStandard standard = MakeStandard({50.0f, 100.0f});
    editor.SetSizeStandard(&standard);
    struct Case {
        int index, column;
        std::string text;
        bool accepted;
        std::string shown;
    } cases[] = {
        {0, 1, "abc", false, "abc"}, {0, 2, "7", true, "1"}, {1, 2, "0", true, "0"},
        {0, 2, "x", false, "x"},     {1, 3, "weak", true, "weak"}, {2, 1, "60", false, "60"},
        {0, 0, "1", false, "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        EXPECT_EQ(editor.CellEdited(c.index, c.column, "old", text), c.accepted);
        EXPECT_EQ(text, c.shown);
    }
    EXPECT_EQ(standard.Sizes, (std::vector<float>{50.0f, 100.0f}));
    EXPECT_EQ(standard.SIZESTDFLAG, (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(standard.SizeComments[1], "weak");
    EXPECT_EQ(Texts()[0], "Please input a float number");
    EXPECT_EQ(editor.TableRows(), (std::vector<std::vector<std::string>>{{"50.0", "1", ""}, {"100.0", "0", "weak"}}));
}

// The match goes with its size: 200.0 bp is stored as 2000 tenths, so {2000, 2000} disappears.
// Afterwards nothing is selected, which is why a second delete fails instead of removing a
// neighbour.
TEST_F(SizeStdEditorTest, DeleteClearsTheSelectionAndItsMatch)
{
    ClSizeStandard standard = MakeStandard({100.0f, 200.0f, 300.0f});
    editor.SetSizeStandard(&standard);
    editor.SetMatches({{1000, 1000}, {2000, 2000}, {3000, 3000}}, 80);
    editor.SelectSize(1);
    ASSERT_TRUE(editor.DeleteSelectedSize());
    EXPECT_EQ(standard.Sizes, (std::vector<float>{100.0f, 300.0f}));
    EXPECT_EQ(standard.Heights.size(), 2u);
    EXPECT_EQ(editor.SelectedSize(), -1);
    EXPECT_EQ(editor.Matches(), (std::vector<St_Point>{{1000, 1000}, {3000, 3000}}));
    EXPECT_FALSE(editor.DeleteSelectedSize());
}

TEST_F(SizeStdEditorTest, EditsNeedTheRightAndAStandard)
{
    EXPECT_FALSE(editor.InsertSize(0.0f, -1));
    EXPECT_EQ(Texts(), std::vector<std::string>{"Please select a size standard first!"});
    ClSizeStandard standard = MakeStandard({100.0f, 200.0f});
    editor.SetSizeStandard(&standard);
    editor.SelectSize(0);
    // Standard and selection are in place before the right is withdrawn, so the refusals below
    // cannot come from a missing selection.
    FragConfig.DoSecurityProtect = true;
    messages.shown.clear();
    answers.push_back({150.0f, true, ""});
    std::string text = "120";
    EXPECT_FALSE(editor.InsertSize(150.0f, -1));
    EXPECT_FALSE(editor.EditSelectedSize());
    EXPECT_FALSE(editor.DeleteSelectedSize());
    EXPECT_FALSE(editor.CellEdited(0, 1, "100.0", text));
    // Without the right the cell gets its old text back, unlike invalid input, which is left as
    // typed.
    EXPECT_EQ(text, "100.0");
    // The right is checked before the dialog opens; the waiting answer is never used.
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(messages.shown.size(), 4u);
    EXPECT_EQ(standard.Sizes, (std::vector<float>{100.0f, 200.0f}));
    EXPECT_FALSE(editor.IsModified());
}

TEST(SizeStdEditorHelpers, SizeTextsAndNearestPixels)
{
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {{"120.5", true}, {" 35", true}, {"abc", false}, {"", false}, {"1e9", false}, {"nan", false}};
    // "1e9" and "nan" would pass a plain float conversion but are no usable sizes; a leading space
    // is accepted.
    for (const Case &c : cases) {
        float size = 0.0f;
        std::string message;
        EXPECT_EQ(ReadSizeText(c.text, size, message), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(message, "Please input a float number");
        }
    }
    // 3 pixels from the first, 4 from the second: the first.
    EXPECT_EQ(NearestPixel({97.0, 104.0}, 100.0, 5.0), 0);
    EXPECT_EQ(NearestPixel({96.0, 104.0}, 100.0, 5.0), 0); // equally near: the first
    // Both positions are 6 pixels away, beyond the limit of 5, so there is no hit.
    EXPECT_EQ(NearestPixel({94.0, 106.0}, 100.0, 5.0), -1);
    // Rounds to the nearest tenth: 1500.4 becomes 1500 and 1500.5 becomes 1501.
    EXPECT_EQ(SizeTenths(150.04f), 1500);
    EXPECT_EQ(SizeTenths(150.05f), 1501);
}

// No explicit match call is needed: with a standard set, SetSample processes the run and leaves
// score and matches in the editor. The sample must not be altered, since merely viewing it may not
// change its data start or give it a size standard.
TEST_F(SizeStdEditorTest, MatchingARealRunLeavesTheSampleAsItWas)
{
    std::unique_ptr<ClSizeStandard> standard = MakeIdentifilerStandard();
    std::unique_ptr<ClSample> sample = LoadRun(IdentifilerRuns[1], SampleType_PositiveControl, nullptr, nullptr);
    ASSERT_TRUE(sample);
    const int start = sample->RawData.DataStart;
    editor.SetSizeStandard(standard.get());
    editor.SetSample(sample.get());
    EXPECT_EQ(editor.GetDye(), 4);
    EXPECT_GT(editor.Score(), 50);
    EXPECT_GE(editor.Matches().size(), 14u);
    EXPECT_EQ(editor.ScoreText(), "Match Score = " + std::to_string(editor.Score()));
    // The peaks are drawn on the raw trace of the standard's dye.
    const std::vector<ClSizeStdEditor::St_PeakMarker> peaks = editor.PeakMarkers();
    ASSERT_EQ(peaks.size(), editor.Matches().size());
    // The x of a match is a scan number, and markers are drawn at a tenth of it.
    EXPECT_DOUBLE_EQ(peaks[0].X, editor.Matches()[0].x * 0.1);
    // The sample itself is untouched.
    EXPECT_FALSE(sample->SizeData.HasData());
    EXPECT_TRUE(sample->MatchedPoints.empty());
    EXPECT_EQ(sample->RawData.DataStart, start);
    EXPECT_EQ(sample->SizeStandard, nullptr);
    // Another dye is processed anew, and the standard's dye again gives the same match.
    const std::vector<St_Point> matches = editor.Matches();
    // Switching the dye away and back shows that the result depends only on the dye chosen and
    // that nothing from the other dye lingers.
    editor.SetDye(0);
    EXPECT_NE(editor.Matches(), matches);
    editor.SetDye(4);
    EXPECT_EQ(editor.Matches(), matches);
}

} // namespace
