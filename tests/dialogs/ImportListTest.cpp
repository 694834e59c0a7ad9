/*
 * Checks the list of sample files behind an import dialog: adding, removing, confirming, grouping
 * and folder scanning, plus the helpers for shortened paths and recent folders. Most tests fill a
 * fresh ClImportList through AddFiles and compare its Paths, so each starts from an empty list.
 * The two grouping tests depend on the program folder, which is process-wide state: one uses a
 * temporary folder, the other sets the folder and resets it. Path shortening and group ordering
 * run from tables of cases.
 */
#include "app/dialogs/ImportList.h"

#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include "common/TempFolder.h"
#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// One pixel per character.
int CharWidth(const std::string &text)
{
    return static_cast<int>(text.size());
}

TEST(ImportList, AddsEachPathOnceWithoutLetterCase)
{
    // The return value counts the paths really added, so a batch of two spellings of c.fsa yields
    // 1. The spelling that came first is the one kept in the list, as "a.FSA" shows.
    ClImportList list;
    EXPECT_EQ(list.AddFiles({"c:\\data\\a.FSA", "c:\\data\\b.fsa"}, true), 2);
    EXPECT_EQ(list.AddFiles({"C:\\Data\\A.fsa"}, true), 0);
    EXPECT_EQ(list.AddFiles({"c:\\data\\c.fsa", "C:\\DATA\\C.FSA"}, false), 1);
    EXPECT_EQ(list.Paths, (std::vector<std::string>{"c:\\data\\a.FSA", "c:\\data\\b.fsa", "c:\\data\\c.fsa"}));
    EXPECT_EQ(list.AddFiles({}, true), 0);
}

TEST(ImportList, SortsOnlyWhenAsked)
{
    ClImportList list;
    list.AddFiles({"/r/b.fsa", "/r/a.fsa"}, false);
    // The sort covers the whole list, but b and a stay in their added order here because the
    // sorted batch holds d and c: the expected result is b, a, c, d.
    list.AddFiles({"/r/d.fsa", "/r/c.fsa"}, true);
    EXPECT_EQ(list.Paths, (std::vector<std::string>{"/r/b.fsa", "/r/a.fsa", "/r/c.fsa", "/r/d.fsa"}));
}

struct ShortenCase {
    const char *path;
    int width;
    const char *shown;
};

class ShortenPathTest : public testing::TestWithParam<ShortenCase> {};

TEST_P(ShortenPathTest, FitsTheWidth)
{
    const ShortenCase &c = GetParam();
    // The text is shown whole while its width plus 15 fits: 27 + 15 = 42. At 41 the first folder
    // gives way to "...", leaving 26 characters, and 26 + 15 = 41 just fits. At 40 another folder
    // goes, and the resulting 21 characters last down to 36. A path with no folder to drop comes
    // back whole even at width 1.
    EXPECT_EQ(ShortenPath(c.path, c.width, CharWidth), c.shown) << c.width;
}

// The Windows path is 27 characters wide; 15 pixels are kept spare.
INSTANTIATE_TEST_SUITE_P(
    Widths, ShortenPathTest,
    testing::Values(
                    ShortenCase{"C:\\runs\\2024\\plate\\run1.fsa", 42, "C:\\runs\\2024\\plate\\run1.fsa"},
                    ShortenCase{"C:\\runs\\2024\\plate\\run1.fsa", 41, "C:\\...\\2024\\plate\\run1.fsa"},
                    ShortenCase{"C:\\runs\\2024\\plate\\run1.fsa", 40, "C:\\...\\plate\\run1.fsa"},
                    ShortenCase{"C:\\runs\\2024\\plate\\run1.fsa", 36, "C:\\...\\plate\\run1.fsa"},
                    ShortenCase{"C:\\runs\\2024\\plate\\run1.fsa", 35, "C:\\...\\run1.fsa"},
                    ShortenCase{"/home/runs/plate1/run1.fsa", 41, "/home/runs/plate1/run1.fsa"},
                    ShortenCase{"/home/runs/plate1/run1.fsa", 40, "/.../runs/plate1/run1.fsa"},
                    ShortenCase{"/home/runs/plate1/run1.fsa", 36, "/.../plate1/run1.fsa"},
                    ShortenCase{"/home/runs/plate1/run1.fsa", 30, "/.../run1.fsa"},
                    ShortenCase{"run1.fsa", 1, "run1.fsa"},
                    ShortenCase{"C:\\run1.fsa", 1, "C:\\run1.fsa"}));

TEST(ImportList, RemovesSelectedAndSelectsTheNext)
{
    ClImportList list;
    list.AddFiles({"/r/0", "/r/1", "/r/2", "/r/3", "/r/4"}, false);
    // The indexes may come in any order. The result is the position to select next: with items 3
    // and 1 gone, position 1 now holds "/r/2", the item that followed the first removed one.
    EXPECT_EQ(list.RemoveAt({3, 1}), 1);
    EXPECT_EQ(list.Paths, (std::vector<std::string>{"/r/0", "/r/2", "/r/4"}));
    EXPECT_EQ(list.RemoveAt({2}), 1); // past the end: the new last item
    // Positions outside the list are accepted, and the first item is then selected. Once the list
    // is empty the result is -1, meaning no selection.
    EXPECT_EQ(list.RemoveAt({7, -1}), 0);
    EXPECT_EQ(list.RemoveAt({0, 1}), -1);
    EXPECT_TRUE(list.Paths.empty());
}

TEST(ImportList, ConfirmKeepsTheResultAndTheRecentFolder)
{
    ClImportList list;
    std::vector<std::string> recent;
    // An empty list cannot be confirmed.
    EXPECT_FALSE(list.Confirm(recent));
    list.AddFiles({"/runs/p1/a.fsa", "/runs/p2/b.fsa"}, false);
    EXPECT_TRUE(list.Confirm(recent));
    EXPECT_EQ(list.Result, list.Paths);
    // One folder is remembered per confirmation, that of the last path, although the files come
    // from two folders.
    EXPECT_EQ(recent, (std::vector<std::string>{"/runs/p2"}));
    // Clear leaves Result alone, which is what lets the confirmed list be brought back.
    list.Clear();
    list.RestoreFromResult();
    EXPECT_EQ(list.Paths, (std::vector<std::string>{"/runs/p1/a.fsa", "/runs/p2/b.fsa"}));
}

TEST(ImportList, RecentFolders)
{
    // The list runs from oldest to newest and is full at four entries. Adding a known folder moves
    // it to the end, and a blank one is ignored.
    std::vector<std::string> recent = {"/f1", "/f2", "/f3", "/f4"};
    AddRecentFolder(recent, "/f5"); // drops the oldest
    EXPECT_EQ(recent, (std::vector<std::string>{"/f2", "/f3", "/f4", "/f5"}));
    AddRecentFolder(recent, "/f3"); // moves without dropping
    EXPECT_EQ(recent, (std::vector<std::string>{"/f2", "/f4", "/f5", "/f3"}));
    AddRecentFolder(recent, "   ");
    EXPECT_EQ(recent.size(), 4u);

    std::vector<std::string> withBlank = {"/a", " ", "/b"};
    // The menu shows the newest folder first, while Tag is the position in the cleaned list: "/b"
    // is caption number 1 but has Tag 1 because it sits at index 1 of {"/a", "/b"}. Blank entries
    // are removed from the caller's list as well, so the tags match it.
    const std::vector<St_RecentFolderItem> menu = BuildRecentFolderMenu(withBlank);
    EXPECT_EQ(withBlank, (std::vector<std::string>{"/a", "/b"}));
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].Caption, "1 /b");
    EXPECT_EQ(menu[0].Tag, 1);
    EXPECT_EQ(menu[1].Caption, "2 /a");
}

TEST(ImportList, FolderScanTakesTheRunFilesOfTheFolderOnly)
{
    TempFolder folder;
    for (const char *name : {"x.ab1", "y.FSA", "w.scf", "notes.txt"})
        std::ofstream(folder.File(name)) << "x";
    fs::create_directories(folder.File("sub"));
    std::ofstream(folder.File("sub/z.fsa")) << "x";
    // A preset entry shows that the scan appends to the vector instead of replacing it.
    std::vector<std::string> files = {"/kept"};
    FindFilesByExtension(folder.Path().string(),
                         std::vector<std::string>(std::begin(RunFolderExtensions), std::end(RunFolderExtensions)), files);
    // The extension is matched without letter case, files in subfolders are left out, and "x.ab1"
    // is not among the run file types. A folder that does not exist adds nothing.
    EXPECT_EQ(files, (std::vector<std::string>{"/kept", folder.File("w.scf"), folder.File("y.FSA")}));
    FindFilesByExtension(folder.File("missing"), {".FSA"}, files);
    EXPECT_EQ(files.size(), 3u);
}

struct FollowCase {
    St_GroupInfo a, b;
    bool follows;
};

class GroupFollowsTest : public testing::TestWithParam<FollowCase> {};

TEST_P(GroupFollowsTest, Order)
{
    const FollowCase &c = GetParam();
    EXPECT_EQ(GroupFollows(c.a, c.b), c.follows);
}

// Keys are compared from left to right, a later one deciding when the earlier ones are equal. A
// value of -1 in the first or third key does not come before a real number. Equal records give
// false, as a strict ordering needs.
INSTANTIATE_TEST_SUITE_P(Keys, GroupFollowsTest,
                         testing::Values(FollowCase{{1, 0, -1}, {2, 0, -1}, false}, FollowCase{{2, 0, -1}, {1, 0, -1}, true},
                                         FollowCase{{2, 0, -1}, {-1, 0, -1}, false},
                                         FollowCase{{1, 3, -1}, {1, 2, -1}, true}, FollowCase{{1, 2, -1}, {1, 3, -1}, false},
                                         FollowCase{{1, 2, 5}, {1, 2, 4}, true}, FollowCase{{1, 2, 5}, {1, 2, -1}, false},
                                         FollowCase{{1, 2, 4}, {1, 2, 4}, false}));

TEST(ImportList, GroupOrderIsSorted)
{
    const std::vector<St_GroupInfo> groups = {{1, 1, -1}, {0, 0, -1}, {1, 0, -1}, {0, 1, -1}, {2, 0, -1}};
    // The result holds indexes into the input, not the records: {0, 0} at index 1 comes first,
    // then {0, 1} at index 3.
    EXPECT_EQ(GroupOrder(groups), (std::vector<int>{1, 3, 2, 0, 4}));
    EXPECT_TRUE(GroupOrder({}).empty());
}

TEST(ImportList, GroupingLibraryLoadedFromTheProgramFolderOnly)
{
    TempProgramFolder folder; // holds no grouping library
    ClRecordingMessageSink messages;
    ClImportList list;
    list.AddFiles({"/r/s1_a.fsa", "/r/s2_a.fsa"}, false);
    EXPECT_FALSE(list.GroupByFileName());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Failed to load DLL file 'Batchwise.dll'.");
    EXPECT_EQ(messages.shown[0].caption, "Error");
    // A failed load must leave both the order and the groups as they were, so the user can go on
    // with the ungrouped list.
    EXPECT_EQ(list.Paths, (std::vector<std::string>{"/r/s1_a.fsa", "/r/s2_a.fsa"}));
    EXPECT_TRUE(list.Groups.empty());
}

TEST(ImportList, GroupingPutsTheListInGroupOrder)
{
    SetProgramFolder(PLEXO_BIN_DIR);
    ClImportList list;
    list.AddFiles({"/r/P2_1.fsa", "/r/P1_1.fsa", "/r/P2_2.fsa", "/r/single.fsa"}, false);
    const bool grouped = list.GroupByFileName();
    // Reset before ASSERT_TRUE, which leaves the test on failure and would otherwise pass the
    // folder on to later tests.
    SetProgramFolder("");
    ASSERT_TRUE(grouped);
    // Groups are numbered by first appearance, so P2 is group 0 and P1 group 1. The file without a
    // partner has number -1 and goes last. Groups runs parallel to the reordered Paths.
    EXPECT_EQ(list.Paths, (std::vector<std::string>{"/r/P2_1.fsa", "/r/P2_2.fsa", "/r/P1_1.fsa", "/r/single.fsa"}));
    ASSERT_EQ(list.Groups.size(), 4u);
    EXPECT_EQ(list.Groups[1].Name, "P2_2.fsa");
    EXPECT_EQ(list.Groups[1].Group.GroupNumber, 0);
    EXPECT_EQ(list.Groups[2].Group.GroupNumber, 1);
    EXPECT_EQ(list.Groups[3].Group.GroupNumber, -1);
}

TEST(ImportList, MessageTexts)
{
    EXPECT_EQ(DefaultFolderQuestion("/runs"),
              "Default folder has been set to \"/runs\".\nWould you like to load the folder?");
    // The first argument is the dye count being loaded, the second the differing count that was
    // found.
    EXPECT_EQ(ColorCountConflictLine(5, 4), "A 4-color sample has been found when loading 5-color samples.");
}

} // namespace
