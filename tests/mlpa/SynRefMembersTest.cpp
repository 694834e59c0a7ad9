// The member choice of a synthetic control: the dialog's list and check
// marks, and the control rebuilt from the choice as the reference.

#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/mlpa/SynRefMembers.h"
#include "tests/tracecompare/IdentifilerRuns.h"

#include <gtest/gtest.h>

#include <vector>

TEST(SynRefMembers, TheFormListsFileNamesAndGivesOneFlagPerItem)
{
    ClSample a, b, c;
    // One path has slashes, one backslashes and one no folder; each must be listed by its bare
    // file name on whatever platform the test runs.
    a.Path = "/runs/plate 1/A01.fsa";
    b.Path = "C:\\runs\\B01.fsa";
    c.Path = "C01.fsa";
    St_SynRefSampleForm form;
    // Fewer flags than samples: the rest are unchecked; any nonzero flag checks.
    form.Fill({&a, &b, &c}, {0, 7}, 2);
    ASSERT_EQ(form.Items.size(), 3u);
    EXPECT_EQ(form.Items[0], "A01.fsa");
    EXPECT_EQ(form.Items[1], "B01.fsa");
    EXPECT_EQ(form.Items[2], "C01.fsa");
    EXPECT_EQ(form.Checked, (std::vector<bool>{false, true, false}));

    struct St_Step {
        const char *what;
        std::vector<int> selected; // empty: all
        bool checked;
        std::vector<int> flags;
    };
    // The steps build on each other, so their order matters. From the flags {0, 1, 0}, checking
    // items 0 and 2 gives {1, 1, 1}; unchecking item 1 then gives {1, 0, 1}, while the indexes 5
    // and -1, outside the list, are ignored.
    const St_Step steps[] = {
        {"select the selected", {0, 2}, true, {1, 1, 1}},
        {"deselect the selected", {1, 5, -1}, false, {1, 0, 1}},
        {"deselect all", {}, false, {0, 0, 0}},
        {"select all", {}, true, {1, 1, 1}},
    };
    for (const St_Step &step : steps) {
        SCOPED_TRACE(step.what);
        if (step.selected.empty())
            form.CheckAll(step.checked);
        else
            form.CheckItems(step.selected, step.checked);
        // Starts with five stale values for three items, so Store must replace both the size and
        // the contents.
        std::vector<int> flags = {9, 9, 9, 9, 9};
        int mode = -1;
        form.Store(flags, mode);
        EXPECT_EQ(flags, step.flags);
        EXPECT_EQ(mode, 2) << "the merge mode passes through";
    }
}

TEST(SynRefMembers, TheChosenMembersMakeTheReference)
{
    St_IdentifilerProject project;
    ClTraceCompareSet set;
    set.SetAnalysisType(3);
    // The synthetic sample is given pointers into the project, which is declared before the set
    // and so outlives it.
    set.SyntheticSample.Project = {4, project.Standard.get(), &project.Options};
    for (ClSample *s : project.GetSamples())
        set.CreateUnit(s);
    set.SetPanel(project.Panel.get());
    set.BuildCompareSites();
    set.SetReference(project.PositiveControl());
    // The first comparison, against the positive control, comes after units, panel, sites and
    // reference are in place. The choice below starts from this state.
    set.Compare(nullptr);

    St_SynRefChoice choice = SynRefChoiceOf(set);
    ASSERT_EQ(choice.Candidates.size(), project.GetSamples().size());
    EXPECT_EQ(choice.Candidates, project.GetSamples());
    EXPECT_EQ(choice.Flags, std::vector<int>(choice.Candidates.size(), 1)) << "every sized sample joined";

    // The third candidate left out; the others join in candidate order.
    ASSERT_GE(choice.Candidates.size(), 4u);
    // Index 2 exists because of the size check above. Candidates and flags run in parallel, so the
    // same index is erased from the expected members.
    choice.Flags[2] = 0;
    choice.MergeMode = 1;
    std::vector<ClSample *> expected = choice.Candidates;
    expected.erase(expected.begin() + 2);
    ASSERT_TRUE(ApplySynRefChoice(set, choice));
    EXPECT_EQ(set.SyntheticSample.MergeMode, 1);
    EXPECT_EQ(set.SyntheticSample.Members, expected);
    EXPECT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
    // Applying the choice has already built the control, so no rebuild may be left pending.
    EXPECT_FALSE(set.SyntheticSample.NeedsRebuild);
    // Each unit must hold one compare entry per site of the new reference, which shows that the
    // units follow the change of reference.
    for (const ClTraceCompareUnit *unit : set.GetVector())
        EXPECT_EQ(unit->GetCompareDataList().GetCount(), set.Reference.Sites.GetCount()) << "compared again";

    // No member: nothing is built and the reference stays.
    choice.Flags.assign(choice.Flags.size(), 0);
    // A false result does not mean that nothing changed: the member list is emptied all the same.
    EXPECT_FALSE(ApplySynRefChoice(set, choice));
    EXPECT_TRUE(set.SyntheticSample.Members.empty());
}
