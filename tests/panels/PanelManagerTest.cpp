/*
 * Exercises ClPanelManager against real files in a temporary program folder. Tests put panel XML
 * files into its Panel subfolder, call LoadAllPanels, then create, import, save, reload or delete
 * panels and compare the manager's list, its FileNames list and the disk. Recording sinks stand in
 * for the dialogs: they hold scripted answers and keep what was shown. The fixture's folder and
 * manager are shared by the steps of one test, and files to be loaded must be written before the
 * load. Two tests at the end check string sorting and file name filtering without a manager.
 */
#include "PanelTestSupport.h"
#include "common/TempProgramFolder.h"

#include "panels/library/LibraryFiles.h"
#include "panels/library/PanelManager.h"
#include "panels/model/PanelXml.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each test, so no panels or files carry over. The folder is
// declared before the manager and therefore outlives it on destruction.
class PanelManagerTest : public ::testing::Test {
protected:
    // Only builds the path and does not touch the disk, so it also serves for files that are
    // expected to be absent.
    std::string LibraryFile(const std::string &name) const { return (m_folder.Path() / "Panel" / name).string(); }

    // File name and panel name are separate arguments because the manager takes the panel's name
    // from the XML, not from the file. Marker i is called "M" plus i and gets one bin at 100 + 20
    // * i, so two markers give M0 at 100 and M1 at 120.
    void WritePanel(const std::string &file, const std::string &panelName, int markers = 1)
    {
        fs::create_directories(m_folder.Path() / "Panel");
        ClPanel panel;
        panel.PanelName = panelName;
        for (int i = 0; i < markers; ++i) {
            ClLocus *locus = panel.Loci.New();
            locus->Reset(("M" + std::to_string(i)).c_str(), 0, true);
            St_Allele *bin = locus->New();
            bin->Size = bin->DefSize = 100.0f + 20.0f * i;
        }
        // A failed ASSERT in a helper returns from the helper only; the calling test is marked as
        // failed but runs on.
        ASSERT_TRUE(SavePanelXml(panel, LibraryFile(file)));
    }

    TempProgramFolder m_folder;
    ClPanelManager m_manager;
};

TEST_F(PanelManagerTest, FirstStartCreatesTheFolder)
{
    EXPECT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 0);
    EXPECT_TRUE(fs::is_directory(m_folder.Path() / "Panel"));
}

TEST_F(PanelManagerTest, FolderThatCannotBeMadeGivesMinusOne)
{
    // A regular file already holds the name Panel, so the directory cannot be created. The result
    // must be -1, which callers can tell from 0 for a folder without panels.
    WriteFileText(m_folder.File("Panel"), "a file in the way");
    EXPECT_EQ(m_manager.LoadAllPanels(ProgramFolder()), -1);
}

TEST_F(PanelManagerTest, LoadsInByteOrderWithNamesFromTheFiles)
{
    // Written in the opposite order to the expected one, so the result cannot simply follow the
    // order of creation.
    WritePanel("BXPanel_b.xml", "Lower");
    WritePanel("BXPanel_A.xml", "Upper");
    // Has no BXPanel_ prefix and must not be counted: three XML files are in the folder, but the
    // load gives 2.
    WriteFileText(LibraryFile("other.xml"), "<Panel><Loci/></Panel>");
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 2);
    EXPECT_EQ(m_manager.GetItem(0)->GetPanelName(), "Upper");
    EXPECT_EQ(m_manager.GetItem(1)->GetPanelName(), "Lower");
    // FileNames runs parallel to the panels: entry i is the path of panel i.
    EXPECT_EQ(*m_manager.FileNames.GetItem(0), LibraryFile("BXPanel_A.xml"));
    // Both lookups ignore case; a miss gives a null pointer from FindPanel.
    EXPECT_EQ(m_manager.FindPanel("upper"), m_manager.GetItem(0));
    EXPECT_EQ(m_manager.IndexOfPanel("LOWER"), 1);
    EXPECT_EQ(m_manager.FindPanel("none"), nullptr);
}

TEST_F(PanelManagerTest, DamagedFileIsNamedAndTheOthersLoad)
{
    WritePanel("BXPanel_A.xml", "A");
    WritePanel("BXPanel_C.xml", "C");
    // Cut off in the middle of a tag. Its name sorts between A and C, so the load has to get past
    // it to reach C, which then takes index 1.
    WriteFileText(LibraryFile("BXPanel_B.xml"), "<Panel><Loci><Locus><MarkerTitle>x</Mark");
    // Has to exist before the load, because the message about the damaged file is shown during it.
    ClRecordingMessageSink sink;
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 2);
    EXPECT_EQ(m_manager.GetItem(1)->GetPanelName(), "C");
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("BXPanel_B.xml"), std::string::npos);
    // A file that cannot be read is left on disk rather than removed, so its content is not lost.
    EXPECT_TRUE(fs::exists(LibraryFile("BXPanel_B.xml")));

    // Its name stays taken on disk: a new panel B gets a numbered file.
    ClPanel *created = m_manager.CreatePanel("B");
    ASSERT_NE(created, nullptr);
    // A and C hold indexes 0 and 1, so the new panel is at 2. The clash here is with a file on
    // disk only; no panel named B is loaded, so no question is asked.
    EXPECT_EQ(*m_manager.FileNames.GetItem(2), LibraryFile("BXPanel_B_1.xml"));
}

TEST_F(PanelManagerTest, CreateAsksOnANameClash)
{
    WritePanel("BXPanel_Kit.xml", "Kit");
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 1);
    ClPanel *existing = m_manager.GetItem(0);

    ClRecordingMessageSink messages;
    ClRecordingInputSink inputs;
    // Answers are queued before the call that uses them. Cancel ends the creation with a null
    // result.
    messages.answers = {En_MsgResult::Cancel};
    EXPECT_EQ(m_manager.CreatePanel("KIT"), nullptr);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The message quotes the name as typed, KIT, not the stored spelling Kit.
    EXPECT_EQ(messages.shown[0].text,
              "Panel 'KIT' already exists!\nDo you want to replace it?\nClick 'No' to input a new name");
    EXPECT_EQ(messages.shown[0].caption, "Panel Name");
    EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::YesNoCancel);

    // Yes hands back the panel that already has the name, so the pointer is the same and the count
    // stays at 1.
    messages.answers = {En_MsgResult::Yes};
    EXPECT_EQ(m_manager.CreatePanel("Kit"), existing);
    EXPECT_EQ(m_manager.GetCount(), 1);

    // No leads on to the input box. Dismissing it (nullopt) and confirming an empty text both end
    // without a new panel.
    messages.answers = {En_MsgResult::No};
    inputs.answers = {std::nullopt};
    EXPECT_EQ(m_manager.CreatePanel("Kit"), nullptr);
    messages.answers = {En_MsgResult::No};
    inputs.answers = {std::string()};
    EXPECT_EQ(m_manager.CreatePanel("Kit"), nullptr);

    // Two rounds: Kit clashes, No, then the typed "kit" clashes again because case is ignored, No,
    // then "Kit2" is free. Each clash uses up one message answer and one input answer.
    messages.answers = {En_MsgResult::No, En_MsgResult::No};
    inputs.answers = {std::string("kit"), std::string("Kit2")};
    ClPanel *created = m_manager.CreatePanel("Kit");
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->GetPanelName(), "Kit2");
    EXPECT_EQ(inputs.asked.back().caption, "Input Dialog");
    EXPECT_EQ(inputs.asked.back().prompt, "New panel name");
    // The box is prefilled with the name refused last, "kit", not with the name first passed to
    // CreatePanel.
    EXPECT_EQ(inputs.asked.back().text, "kit");
    EXPECT_EQ(m_manager.GetCount(), 2);
    EXPECT_EQ(*m_manager.FileNames.GetItem(1), LibraryFile("BXPanel_Kit2.xml"));
    EXPECT_FALSE(fs::exists(LibraryFile("BXPanel_Kit2.xml"))); // nothing written yet
    // Creating a panel only assigns its path; the file appears with the first SavePanel.
    EXPECT_TRUE(m_manager.SavePanel(created));
    EXPECT_TRUE(fs::exists(LibraryFile("BXPanel_Kit2.xml")));
}

TEST_F(PanelManagerTest, NamesNeverLeadOutOfTheFolder)
{
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 0);
    // Covers parent steps with both kinds of slash, absolute paths, a drive letter, a Windows
    // device name, a control character and a bare parent step.
    const char *names[] = {"../../outside", "..\\..\\outside", "/etc/passwd", "a/../../b", "C:\\x", "con",
                           "tab\there", ".."};
    for (const char *name : names) {
        ClPanel *panel = m_manager.CreatePanel(name);
        ASSERT_NE(panel, nullptr) << name;
        // The panel keeps the name exactly as given; only the file name derived from it is
        // changed.
        EXPECT_EQ(panel->GetPanelName(), name);
        const std::string path = *m_manager.FileNames.GetItem(m_manager.IndexOf(panel));
        EXPECT_TRUE(IsInsideFolder(path, m_folder.Path().string() + "/Panel")) << path;
        EXPECT_TRUE(m_manager.SavePanel(panel)) << name;
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    size_t outside = 0;
    // Walks the whole temporary folder and counts regular files whose direct parent is not Panel,
    // so a file in a subfolder of Panel would count too.
    for (const auto &entry : fs::recursive_directory_iterator(m_folder.Path()))
        if (entry.is_regular_file() && entry.path().parent_path() != m_folder.Path() / "Panel")
            ++outside;
    EXPECT_EQ(outside, 0u);
    ClPanel reloaded;
    // The first panel is read back from its file to show that the unusual name survives the XML
    // unchanged.
    EXPECT_TRUE(reloaded.LoadFromFile(*m_manager.FileNames.GetItem(0)));
    EXPECT_EQ(reloaded.PanelName, "../../outside");
}

// "BXPanel_" + name + ".xml" and the name of its temporary while it is saved
// must fit 255 bytes: a longer name is refused with the reason, and nothing is
// created.
TEST_F(PanelManagerTest, NameTooLongForItsFileIsRefusedWithTheReason)
{
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 0);
    struct Case {
        size_t bytes;
        bool created;
    };
    // The prefix takes 8 bytes and the extension 4, so 222 gives a file name of 234 bytes, leaving
    // 21 of the 255 for what the temporary name adds. One byte more is refused, although the final
    // name of 235 bytes would fit by itself.
    for (const Case c : {Case{222, true}, Case{223, false}, Case{300, false}}) {
        SCOPED_TRACE(c.bytes);
        const std::string name(c.bytes, 'k');
        // A new sink for each case, so the count of shown messages starts from zero.
        ClRecordingMessageSink messages;
        const int before = m_manager.GetCount();
        ClPanel *panel = m_manager.CreatePanel(name);
        if (c.created) {
            ASSERT_NE(panel, nullptr);
            // Saving at the limit matters: it also needs the longer temporary name to be accepted
            // by the file system.
            EXPECT_TRUE(m_manager.SavePanel(panel));
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        EXPECT_EQ(panel, nullptr);
        EXPECT_EQ(m_manager.GetCount(), before);
        ASSERT_EQ(messages.shown.size(), 1u);
        // The number shown is the length of the final name without the temporary's addition, for
        // example 223 + 12 = 235.
        EXPECT_EQ(messages.shown[0].text, "Panel '" + name + "' cannot be created: its file name would be " +
                                              std::to_string(c.bytes + 12) +
                                              " bytes long, too long for the file system!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
    }
}

// Import changes the panel's name itself, unlike CreatePanel: the space and both brackets each
// become an underscore, so "My Panel (B)" turns into "My_Panel__B_".
TEST_F(PanelManagerTest, ImportUsesAWordOnlyName)
{
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 0);
    ClPanel source;
    source.PanelName = "My Panel (B)";
    source.n_Ploidy = 3;
    source.Loci.New()->Reset("D3", 1, true);
    source.Loci.GetItem(0)->New()->Size = 100.0f;
    const std::string path = m_folder.File("source.xml");
    ASSERT_TRUE(SavePanelXml(source, path));

    ClPanel *panel = m_manager.ImportPanelFile(path);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetPanelName(), "My_Panel__B_");
    EXPECT_EQ(panel->n_Ploidy, 3);
    EXPECT_EQ(panel->Loci.GetCount(), 1);
    const std::string file = LibraryFile("BXPanel_My_Panel__B_.xml");
    // An import is written to the library at once; no SavePanel call is needed.
    ASSERT_TRUE(fs::exists(file));
    ClPanel saved;
    ASSERT_TRUE(saved.LoadFromFile(file));
    EXPECT_EQ(saved.PanelName, "My_Panel__B_");

    // An imported file's own name cannot point outside either.
    source.PanelName = "../../../../tmp/evil";
    ASSERT_TRUE(SavePanelXml(source, path));
    ClPanel *evil = m_manager.ImportPanelFile(path);
    ASSERT_NE(evil, nullptr);
    // The four "../" steps are 12 characters and give 12 underscores; the slash after tmp gives
    // one more.
    EXPECT_TRUE(fs::exists(LibraryFile("BXPanel_" + std::string(12, '_') + "tmp_evil.xml")));

    EXPECT_EQ(m_manager.ImportPanelFile(m_folder.File("missing.xml")), nullptr);
    // Only the two successful imports count; the missing file added nothing.
    EXPECT_EQ(m_manager.GetCount(), 2);
}

TEST_F(PanelManagerTest, ImportOfADamagedFileChangesNothing)
{
    // Two markers, so that a partly read import replacing this panel would show in the marker
    // count.
    WritePanel("BXPanel_A.xml", "A", 2);
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 1);
    const std::string before = ReadFileText(LibraryFile("BXPanel_A.xml"));
    // The two XML sources carry the name A of the loaded panel, so a replacement made before the
    // content was checked would damage it. One is cut off, one has no Loci element, and the third
    // is text with an unknown header.
    struct Case {
        const char *file;
        const char *content;
    } cases[] = {
        {"damaged.xml", "<Panel><PanelName>A</PanelName><Loci><Locus><MarkerTitle>x"},
        {"noloci.xml", "<Panel><PanelName>A</PanelName></Panel>"},
        {"other.txt", "Some_Other_Header\nA\n"},
    };
    for (const Case &c : cases) {
        const std::string path = m_folder.File(c.file);
        // Sources lie beside the Panel folder, not in it, so they do not disturb the final count
        // of library files.
        WriteFileText(path, c.content);
        EXPECT_EQ(m_manager.ImportPanelFile(path), nullptr) << c.file;
    }
    ASSERT_EQ(m_manager.GetCount(), 1);
    EXPECT_EQ(m_manager.GetItem(0)->Loci.GetCount(), 2);
    EXPECT_EQ(ReadFileText(LibraryFile("BXPanel_A.xml")), before);
    // Counts every directory entry, so a leftover temporary file would be noticed as well.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_folder.Path() / "Panel"), fs::directory_iterator()), 1);
}

TEST_F(PanelManagerTest, DeleteRemovesReadOnlyAndMissingFiles)
{
    WritePanel("BXPanel_A.xml", "A");
    WritePanel("BXPanel_B.xml", "B");
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 2);
    // Takes away write permission; deletion must still succeed.
    fs::permissions(LibraryFile("BXPanel_A.xml"), fs::perms::owner_read);
    EXPECT_TRUE(m_manager.DeletePanel(m_manager.FindPanel("A")));
    EXPECT_FALSE(fs::exists(LibraryFile("BXPanel_A.xml")));
    // Removed behind the manager's back. DeletePanel treats a file that is already gone as success
    // and still drops the panel from its list.
    fs::remove(LibraryFile("BXPanel_B.xml"));
    EXPECT_TRUE(m_manager.DeletePanel(m_manager.FindPanel("B")));
    EXPECT_EQ(m_manager.GetCount(), 0);
    EXPECT_EQ(m_manager.FileNames.GetCount(), 0);
    // Never added to the manager, so delete, save and reload must each refuse it with false.
    ClPanel stranger;
    EXPECT_FALSE(m_manager.DeletePanel(&stranger));
    EXPECT_FALSE(m_manager.SavePanel(&stranger));
    EXPECT_FALSE(m_manager.ReloadPanel(&stranger));
}

TEST_F(PanelManagerTest, DeleteFailureKeepsThePanel)
{
    WritePanel("BXPanel_A.xml", "A");
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 1);
    // On POSIX systems, removing a file needs write permission on its directory, not on the file,
    // so this makes the deletion fail.
    fs::permissions(m_folder.Path() / "Panel", fs::perms::owner_read | fs::perms::owner_exec);
    const bool deleted = m_manager.DeletePanel(m_manager.GetItem(0));
    // Restored before any check, so that the temporary folder can be cleaned up whatever the
    // result.
    fs::permissions(m_folder.Path() / "Panel", fs::perms::owner_all);
    if (fs::exists(LibraryFile("BXPanel_A.xml"))) { // not running with rights that ignore permissions
        EXPECT_FALSE(deleted);
        EXPECT_EQ(m_manager.GetCount(), 1);
    }
}

TEST_F(PanelManagerTest, ReloadDiscardsEditsAndSaveWritesBack)
{
    WritePanel("BXPanel_A.xml", "A", 2);
    ASSERT_EQ(m_manager.LoadAllPanels(ProgramFolder()), 1);
    ClPanel *panel = m_manager.GetItem(0);
    // Changes memory only. The reload brings back both markers from the file into the same panel
    // object, so the pointer stays usable.
    panel->Loci.Clear();
    EXPECT_TRUE(m_manager.ReloadPanel(panel));
    EXPECT_EQ(panel->Loci.GetCount(), 2);
    panel->PanelName = "Renamed";
    // Both markers have a bin, so nothing is removed here; the single marker found in the file
    // later is due to DeleteAt alone.
    panel->RemoveEmptyLoci();
    panel->Loci.DeleteAt(0);
    EXPECT_TRUE(m_manager.SavePanel(panel));
    // A renamed panel keeps its file.
    EXPECT_EQ(*m_manager.FileNames.GetItem(0), LibraryFile("BXPanel_A.xml"));
    ClPanel saved;
    ASSERT_TRUE(saved.LoadFromFile(LibraryFile("BXPanel_A.xml")));
    EXPECT_EQ(saved.PanelName, "Renamed");
    EXPECT_EQ(saved.Loci.GetCount(), 1);
}

TEST(LibraryFiles, SortStrings)
{
    std::string strings[] = {"b", "a", "c", "B"};
    // True sorts upwards by byte value, so capital B (0x42) comes before a (0x61). False, used
    // below, sorts downwards.
    SortStrings(strings, 4, true);
    EXPECT_EQ(strings[0], "B");
    EXPECT_EQ(strings[1], "a");
    std::string three[] = {"b", "a", "c"};
    SortStrings(three, 3, false);
    EXPECT_EQ(three[0], "c");
    EXPECT_EQ(three[2], "a");
    std::string x = "x", y = "y";
    SwapStrings(x, y);
    EXPECT_EQ(x, "y");
}

TEST(LibraryFiles, SafeFileNamePart)
{
    // Dots, slashes, backslashes, colons, control characters and the listed wildcard and quote
    // characters become one underscore each, so the length stays the same: "../x" gives "___x".
    // Spaces and brackets stay, which is looser than the naming used for imports.
    const std::pair<const char *, const char *> cases[] = {
        {"Identifiler", "Identifiler"}, {"../x", "___x"},   {"a/b\\c", "a_b_c"}, {"C:\\d", "C__d"},
        {"x\ty\n", "x_y_"},             {"a..b", "a__b"},   {"q?*<>|\"", "q______"}, {"My Kit (1)", "My Kit (1)"},
    };
    for (const auto &[name, part] : cases)
        EXPECT_EQ(SafeFileNamePart(name), part) << name;
}

} // namespace
