// The working states behind the custom-layout chooser and the loci
// description dialog: separators and column roles over a file's preview, and
// the LINKAGE parameters edited and stored.

#include "modules/pedigree/core/LociDescriptionEditor.h"
#include "modules/pedigree/core/PedFormatEditor.h"
#include "modules/pedigree/core/PersonEditing.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Row 0 of the grid holds the headings, so the first line of a previewed file is found at
// cells[1].
std::vector<std::string> Headings(const ClPedFormatEditor &editor)
{
    return editor.cells.front();
}

St_PedigreeFileFormat Layout(const std::string &separators)
{
    St_PedigreeFileFormat layout;
    layout.SetSeparators(separators);
    return layout;
}

} // namespace

TEST(PedigreeFormatEditor, SeparatorsTickTheirBoxes)
{
    // A separator without a box of its own goes to the "other" text, in its original order: ";,x"
    // ticks semicolon and comma and leaves only "x" there.
    struct Case {
        const char *separators;
        bool tab, space, semicolon, comma, other;
        const char *otherText;
    } cases[] = {
        {"\t ", true, true, false, false, false, ""},
        {"|:", false, false, false, false, true, "|:"},
        {";,x", false, false, true, true, true, "x"},
    };
    for (const Case &c : cases) {
        const ClPedFormatEditor editor(Layout(c.separators));
        EXPECT_EQ(editor.tab, c.tab) << c.separators;
        EXPECT_EQ(editor.space, c.space) << c.separators;
        EXPECT_EQ(editor.semicolon, c.semicolon) << c.separators;
        EXPECT_EQ(editor.comma, c.comma) << c.separators;
        EXPECT_EQ(editor.other, c.other) << c.separators;
        EXPECT_EQ(editor.otherText, c.otherText) << c.separators;
    }
    // Four boxes and twelve other characters: nine separators in all.
    ClPedFormatEditor all{St_PedigreeFileFormat()};
    // Tab and space are not set here because a default layout already ticks them, as the result
    // below shows.
    all.semicolon = all.comma = all.other = true;
    all.otherText = "abcdefghijkl";
    // The boxes come first, in a fixed order, then the other characters until nine is reached: 4 +
    // 5 = 9, so "f" to "l" are dropped.
    EXPECT_EQ(all.GetDelimiters(), std::string("\t ;,abcde"));
}

TEST(PedigreeFormatEditor, PreviewRowsAndColumns)
{
    std::istringstream three("F1 P1 0 0 1 2\nF1 P2 0 0 2 1\nF1 P3 P1 P2 1 2 7 8\n");
    ClPedFormatEditor editor{St_PedigreeFileFormat()};
    editor.FillPreview(three, editor.GetDelimiters());
    // One heading row plus three lines. The width of 8 comes from the longest line, the third; the
    // two shorter lines have only 6 fields.
    EXPECT_EQ(editor.GetRowCount(), 4);
    EXPECT_EQ(editor.GetColumnCount(), 8);
    EXPECT_EQ(editor.cells[3][7], "8");
    // A column without a role is headed by a single blank, not by an empty string.
    EXPECT_EQ(Headings(editor),
              (std::vector<std::string>{"Family", "Person", "Father", "Mother", "Sex", "Affect", " ", " "}));
    std::istringstream empty("");
    editor.FillPreview(empty, editor.GetDelimiters());
    // The count falls from 4 to 2, so a fill replaces the earlier rows, and empty input still
    // leaves one row below the headings.
    EXPECT_EQ(editor.GetRowCount(), 2);

    // Ticking Comma splits again; the roles stay on their columns.
    std::istringstream commas("F1,P1 0\t0,1 2\n");
    ClPedFormatEditor split{St_PedigreeFileFormat()};
    // Role 4 is Sex. It is moved to column 1 before any preview exists, so the roles must not
    // depend on the grid being filled.
    split.AssignRole(1, 4);
    split.FillPreview(commas, split.GetDelimiters());
    EXPECT_EQ(split.cells[1][0], "F1,P1");
    split.comma = true;
    // Setting the box does not split the text by itself; the preview has to be filled again with
    // the new delimiters. The same stream is passed a second time without being rewound here, so
    // FillPreview must see to it that reading starts at the beginning.
    split.FillPreview(commas, split.GetDelimiters());
    EXPECT_EQ(split.cells[1][1], "P1");
    EXPECT_EQ(split.RoleOf(1), 4);
    // With the comma the line splits into F1, P1, 0, 0, 1, 2, which makes column 5 the last one.
    EXPECT_EQ(split.cells[1][5], "2");

    // A line of 1200 genotype columns is one preview row.
    std::string longLine = "F1 P3 P1 P2 1 2";
    for (int i = 0; i < 1200; ++i)
        longLine += " 1" + std::to_string(i % 10);
    std::istringstream wide(longLine + "\nF1 P4 0 0 1 1\n");
    ClPedFormatEditor wideEditor{St_PedigreeFileFormat()};
    wideEditor.FillPreview(wide, wideEditor.GetDelimiters());
    // The long line has 15 + 1200 * 3 = 3615 characters. If it were read in pieces, the rest would
    // appear as further rows and P4 would not stand in row 2.
    EXPECT_EQ(wideEditor.GetRowCount(), 3);
    EXPECT_EQ(wideEditor.GetColumnCount(), 1206);
    // Columns are 6 + 1200 = 1206, and the last token comes from i = 1199, whose remainder by 10
    // is 9, giving "19".
    EXPECT_EQ(wideEditor.cells[1][1205], "19");
    EXPECT_EQ(wideEditor.cells[2][1], "P4");
}

TEST(PedigreeFormatEditor, RolesMoveInsertDeleteAndTrim)
{
    // The headings span all nine preview columns, while the stored roles end at the last column
    // that has one. Moving Sex to column 7 leaves -1 at its old column 4 and stores eight entries,
    // the ninth column being trimmed. Inserting or deleting a column shifts the roles to its right
    // along with it.
    struct Case {
        const char *name;
        std::function<void(ClPedFormatEditor &)> act;
        std::vector<std::string> headings;
        std::vector<int32_t> stored;
    } cases[] = {
        {"sex to column 7",
         [](ClPedFormatEditor &e) { e.AssignRole(7, 4); },
         {"Family", "Person", "Father", "Mother", " ", "Affect", " ", "Sex", " "},
         {0, 1, 2, 3, -1, 5, -1, 4}},
        {"insert at 0",
         [](ClPedFormatEditor &e) { e.InsertColumn(0); },
         {" ", "Family", "Person", "Father", "Mother", "Sex", "Affect", " ", " "},
         {-1, 0, 1, 2, 3, 4, 5}},
        {"delete 1",
         [](ClPedFormatEditor &e) { e.DeleteColumn(1); },
         {"Family", "Father", "Mother", "Sex", "Affect", " ", " ", " ", " "},
         {0, 2, 3, 4, 5}},
        {"affect to column 8",
         [](ClPedFormatEditor &e) { e.AssignRole(8, 5); },
         {"Family", "Person", "Father", "Mother", "Sex", " ", " ", " ", "Affect"},
         {0, 1, 2, 3, 4, -1, -1, -1, 5}},
        {"none clears the column",
         [](ClPedFormatEditor &e) { e.AssignRole(5, -1); },
         {"Family", "Person", "Father", "Mother", "Sex", " ", " ", " ", " "},
         {0, 1, 2, 3, 4}},
        {"outside the roles",
         [](ClPedFormatEditor &e) { e.AssignRole(9, 1); },
         {"Family", "Person", "Father", "Mother", "Sex", "Affect", " ", " ", " "},
         {0, 1, 2, 3, 4, 5}},
    };
    for (const Case &c : cases) {
        // Nine fields make 0 to 8 the valid columns. The last case assigns to column 9, which must
        // change nothing: Person keeps column 1 instead of being lost.
        std::istringstream nine("a b c d e f g h i\n");
        ClPedFormatEditor editor{St_PedigreeFileFormat()};
        editor.FillPreview(nine, editor.GetDelimiters());
        c.act(editor);
        EXPECT_EQ(Headings(editor), c.headings) << c.name;
        St_PedigreeFileFormat stored;
        editor.StoreFormat(stored);
        EXPECT_EQ(stored.roles, c.stored) << c.name;
    }
    // On six columns an insert grows the grid to seven.
    std::istringstream six("a b c d e f\n");
    ClPedFormatEditor editor{St_PedigreeFileFormat()};
    editor.FillPreview(six, editor.GetDelimiters());
    editor.InsertColumn(0);
    // The six roles move one place right and need a seventh column. In the nine-column cases above
    // there was room, so the width stayed at nine.
    EXPECT_EQ(editor.GetColumnCount(), 7);
}

namespace {

// A panel whose markers hold the given numbers of bins.
std::unique_ptr<ClPanel> BinnedPanel(const std::vector<std::pair<std::string, int>> &markers)
{
    auto panel = std::make_unique<ClPanel>();
    for (const auto &[name, bins] : markers) {
        auto *locus = new ClLocus(name.c_str(), 0, true);
        for (int b = 0; b < bins; ++b) {
            St_Allele *allele = locus->New();
            // Labels start at 10, so a bin's label differs from its index and its list number: bin
            // 1 is labelled "11" and listed as "2. 11".
            allele->SetLabel(std::to_string(b + 10));
        }
        panel->Loci.Add(locus);
    }
    return panel;
}

} // namespace

TEST(LociDescriptionEditor, NewMarkersStartUncheckedWithEqualFrequencies)
{
    auto panel = BinnedPanel({{"D8S1179", 4}, {"TH01", 2}, {"vWA", 3}, {"FGA", 2}});
    St_PedParameter parameters;
    ClLociDescriptionEditor editor(parameters, *panel);
    // The parameters are still empty, so everything checked below is a starting value derived from
    // the panel.
    editor.LoadFromParameters();
    EXPECT_EQ(editor.markers[0].listText, "1. D8S1179");
    EXPECT_FALSE(editor.markers[0].checked);
    const auto rows = editor.MarkerFrequencyRows(0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1].first, "2. 11");
    // A marker's bins share the frequency equally and are shown with five decimals: four bins give
    // 1/4, "0.25000".
    EXPECT_EQ(rows[1].second, "0.25000");
    EXPECT_FLOAT_EQ(editor.markers[0].recombination, 0.25f);
    EXPECT_FALSE(editor.RecombinationShown());
    EXPECT_EQ(editor.geneFrequencies, (std::vector<std::string>{"0.50000", "0.50000"}));

    // Three alleles: a third frequency "0", six genotypes.
    editor.UpdateAlleleCount(3);
    EXPECT_EQ(editor.geneFrequencies.back(), "0");
    EXPECT_EQ(editor.penetranceHeadings, (std::vector<std::string>{"11", "12", "13", "22", "23", "33"}));
    EXPECT_EQ(editor.penetrances.front(), std::vector<std::string>(6, "0"));

    // With no marker checked only the affection locus is stored.
    EXPECT_EQ(editor.StoreToParameters(), 0);
    EXPECT_EQ(parameters.lociDescriptions.GetCount(), 1);
    EXPECT_EQ(parameters.program, 5);
}

TEST(LociDescriptionEditor, TypedFrequenciesAndTheSumCheck)
{
    auto panel = BinnedPanel({{"A", 3}, {"B", 3}, {"C", 3}});
    St_PedParameter parameters;
    ClLociDescriptionEditor editor(parameters, *panel);
    editor.LoadFromParameters();
    // The steps build on each other, so their order matters. Each bin starts at 1/3. Typing 0.3
    // twice gives a sum of about 0.933, which is flagged; 0.39999 brings it to 0.99999, close
    // enough to 1. "x" is refused and changes neither text nor flag. An empty text is accepted and
    // counts as 0, leaving 0.6.
    struct Step {
        int bin;
        const char *typed, *shown;
        bool flagged;
    } steps[] = {
        {0, "0.3", "0.3", true},     {1, "0.3", "0.3", true},  {2, "0.39999", "0.39999", false},
        {2, "x", "0.39999", false},  {2, "0.3", "0.3", true},  {2, "", "", true},
    };
    for (const Step &step : steps) {
        // The return value is the text the cell should show: the typed one, or the previous one
        // when the input is refused.
        EXPECT_EQ(editor.SetFrequency(2, step.bin, step.typed), step.shown) << step.typed;
        EXPECT_EQ(editor.markers[2].frequencyError, step.flagged) << step.typed;
    }
    EXPECT_FLOAT_EQ(editor.markers[2].description.geneFrequencies[2], 0.0f);
    // A flagged marker keeps the dialog open only while checked.
    EXPECT_EQ(editor.CheckClose().flaggedMarker, -1);
    editor.markers[2].checked = true;
    EXPECT_EQ(editor.CheckClose().flaggedMarker, 2);
    // This text goes straight into the grid's field, past any check made while typing, so
    // CheckClose has to find it and name the grid and column.
    editor.geneFrequencies[1] = "abc";
    const ClLociDescriptionEditor::St_CloseCheck check = editor.CheckClose();
    EXPECT_EQ(check.grid, ClLociDescriptionEditor::St_CloseCheck::GeneFrequencies);
    EXPECT_EQ(check.column, 1);
}

TEST(LociDescriptionEditor, StoresCheckedMarkersAndReadsThemBack)
{
    auto panel = BinnedPanel({{"A", 2}, {"B", 2}, {"C", 2}, {"D", 2}, {"E", 2}});
    St_PedParameter parameters;
    ClLociDescriptionEditor editor(parameters, *panel);
    editor.LoadFromParameters();
    editor.markers[1].checked = true;
    editor.markers[4].checked = true;
    // The grid has one column per checked marker, headed by the marker's number counted from 1, so
    // it must be refilled after the checks change and before the values are set.
    editor.FillRecombinationGrid();
    EXPECT_EQ(editor.recombinationHeadings, (std::vector<std::string>{"2", "5"}));
    // Values belong to the checked markers in order: 0.1 to B and 0.25 to E.
    editor.recombinations = {"0.1", "0.25"};
    editor.penetrances[0][2] = "0.9";
    EXPECT_EQ(editor.StoreToParameters(), 2);
    // The affection locus comes first, then the checked markers in panel order; lociCount includes
    // it as well, hence 3 for two markers.
    ASSERT_EQ(parameters.lociDescriptions.GetCount(), 3);
    EXPECT_EQ(parameters.lociDescriptions.GetItem(0)->type, 1);
    EXPECT_EQ(parameters.lociDescriptions.GetItem(1)->name, "B");
    EXPECT_EQ(parameters.lociDescriptions.GetItem(2)->name, "E");
    EXPECT_EQ(parameters.lociCount, 3);
    ASSERT_EQ(parameters.recombination.values.size(), 3u);
    EXPECT_FLOAT_EQ(parameters.recombination.values[0], 0.1f);
    EXPECT_FLOAT_EQ(parameters.recombination.values[1], 0.25f);

    ClLociDescriptionEditor again(parameters, *panel);
    again.LoadFromParameters();
    // List entries 1 and 2 must find their way back to panel markers 1 and 4, so a stored position
    // cannot be used as a marker index.
    EXPECT_TRUE(again.markers[1].checked);
    EXPECT_TRUE(again.markers[4].checked);
    EXPECT_FALSE(again.markers[0].checked);
    EXPECT_FLOAT_EQ(again.markers[1].recombination, 0.1f);
    EXPECT_FLOAT_EQ(again.markers[4].recombination, 0.25f);
    // The penetrance went through a number, so the typed "0.9" returns in the five-decimal form.
    EXPECT_EQ(again.penetrances[0][2], "0.90000");
}

namespace {

// A man with two wives and a child of the first, and a couple without children.
struct St_ParentFamily {
    // Each entry gives name, sex, father, mother and mate. Persons are numbered from 1 in this
    // order, and 0 or a missing value means none. Only Other names the mate link to Lone.
    std::unique_ptr<ClPedigree> family = MakeTestFamily({{"Man", 1, 0, 0, 2},
                                                         {"Wife", 2, 0, 0, 1},
                                                         {"Second", 2, 0, 0, 1},
                                                         {"Kid", 1, 1, 2},
                                                         {"Lone", 2, 0, 0},
                                                         {"Other", 1, 0, 0, 5}});
    // Declared after the family so that it is destroyed first: the graph is given a plain pointer
    // to that pedigree.
    ClPedGraph graph{2, 2};
    St_ParentFamily()
    {
        graph.SetPedigree(family.get());
        // Man's entry names person 2 as mate, so the link to his second wife is made on the nodes,
        // which can be fetched only once the graph has its pedigree.
        SetMate(graph.GetItem(0), graph.GetItem(2));
    }
    St_IndNode *Node(int number) const { return graph.GetItem(number - 1); }
};

} // namespace

TEST(PersonEditing, ParentListsOfferTheKnownParentsMates)
{
    St_ParentFamily f;
    St_IndNode fatherOnly(nullptr), motherOnly(nullptr), none(nullptr);
    // Only the child's own pointer is set; the parent's list of children is left alone.
    fatherOnly.father = f.Node(1);
    motherOnly.mother = f.Node(5);
    // A known parent's list holds just that person and is disabled, while the other list offers
    // that parent's mates and is enabled if the second parent is still open. Without any parent
    // both lists are empty and the index is -1.
    struct Case {
        const char *name;
        const St_IndNode *node;
        std::vector<std::string> father, mother;
        int fatherIndex, motherIndex;
        bool fatherEnabled, motherEnabled, red;
    } cases[] = {
        {"both", f.Node(4), {"1"}, {"2", "3"}, 0, 0, false, false, false},
        {"father only", &fatherOnly, {"1"}, {"2", "3"}, 0, 0, false, true, false},
        {"mother only", &motherOnly, {"6"}, {"5"}, 0, 0, true, false, false},
        {"none", &none, {}, {}, -1, -1, false, false, false},
    };
    for (const Case &c : cases) {
        const St_ParentLists lists = BuildParentLists(*c.node, false);
        EXPECT_EQ(lists.fatherItems, c.father) << c.name;
        EXPECT_EQ(lists.motherItems, c.mother) << c.name;
        EXPECT_EQ(lists.fatherIndex, c.fatherIndex) << c.name;
        EXPECT_EQ(lists.motherIndex, c.motherIndex) << c.name;
        EXPECT_EQ(lists.fatherEnabled, c.fatherEnabled) << c.name;
        EXPECT_EQ(lists.motherEnabled, c.motherEnabled) << c.name;
        EXPECT_EQ(lists.exchangeShown, c.red) << c.name;
    }
    // The first father list ("mother only") offers the lone woman's mate.
    const St_ParentLists lists = BuildParentLists(motherOnly, false);
    // Index 0 picks person 6, the only father offered; -1 leaves the mother as she is.
    ApplyParentChoice(motherOnly, lists, 0, -1, false);
    EXPECT_EQ(motherOnly.father, f.Node(6));

    // The second wife chosen for a new child of the man.
    St_IndNode child(nullptr);
    child.father = f.Node(1);
    // The father's mates are listed as "2", "3", so index 1 means person 3.
    ApplyParentChoice(child, BuildParentLists(child, false), -1, 1, false);
    EXPECT_EQ(child.mother, f.Node(3));
    EXPECT_NE(std::find(f.Node(3)->children.begin(), f.Node(3)->children.end(), &child), f.Node(3)->children.end());
    // The choice also entered the child among the mother's children. The local node is destroyed
    // before the family, so its address must be taken out again.
    RemoveChildLink(f.Node(3), &child);
}

TEST(PersonEditing, ParentsOfTheWrongSexAreRedAndExchanged)
{
    St_ParentFamily f;
    f.Node(1)->person->base.sex = 2;
    f.Node(2)->person->base.sex = 1;
    St_IndNode &kid = *f.Node(4);
    St_ParentLists lists = BuildParentLists(kid, false);
    EXPECT_TRUE(lists.fatherRed);
    EXPECT_TRUE(lists.motherRed);
    EXPECT_TRUE(lists.exchangeShown);
    // Building the lists with the exchange only shows what it would look like; the parents change
    // when the choice is applied.
    lists = BuildParentLists(kid, true);
    EXPECT_FALSE(lists.fatherRed);
    EXPECT_FALSE(lists.motherRed);
    ApplyParentChoice(kid, lists, -1, -1, true);
    EXPECT_EQ(kid.father, f.Node(2));
    EXPECT_EQ(kid.mother, f.Node(1));
    // The numbers kept in the person must follow the node pointers, or the drawing and the stored
    // pedigree would disagree.
    EXPECT_EQ(kid.person->father, 2);
    EXPECT_EQ(kid.person->mother, 1);
}

TEST(PersonEditing, NamesMustBeGivenAndUniqueInTheGraph)
{
    St_ParentFamily f;
    // Names are compared with case, so "wife" is free beside "Wife". The node passed in is left
    // out of the search, which lets a person keep the present name; a null node stands for a new
    // person and excludes nobody.
    struct Case {
        const char *name;
        const St_IndNode *node;
        En_PersonNameCheck expected;
    } cases[] = {
        {"", f.Node(4), En_PersonNameCheck::Empty},
        {"Wife", f.Node(4), En_PersonNameCheck::Used},
        {"wife", f.Node(4), En_PersonNameCheck::Ok},
        {"Kid", f.Node(4), En_PersonNameCheck::Ok},
        {"Kid", nullptr, En_PersonNameCheck::Used}, // a new person
    };
    for (const Case &c : cases)
        EXPECT_EQ(CheckPersonName(c.name, c.node, &f.graph), c.expected) << c.name;
    // Without a graph there are no names to collide with.
    EXPECT_EQ(CheckPersonName("Wife", nullptr, nullptr), En_PersonNameCheck::Ok);
}
