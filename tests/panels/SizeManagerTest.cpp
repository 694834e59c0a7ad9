/*
 * Exercises the size standard library on disk: loading the SizeStd folder, creating, saving,
 * reloading, deleting, importing and exporting standards, and filling a new program folder with
 * the shipped ones. Each test works on a temporary program folder, which ProgramFolder() yields
 * while the folder object lives, so files written by the helpers are the ones the manager loads.
 * The manager keeps Standards and FilePaths in parallel, and tests read the same index from both
 * to tie a standard to its file. Recording sinks stand in for the message and input boxes; they
 * are not passed to the manager, so they must be in scope before the call whose dialogs they
 * answer or record.
 */
#include "PanelTestSupport.h"
#include "common/TempProgramFolder.h"

#include "panels/library/LibraryFiles.h"
#include "panels/library/ShippedSizeStandards.h"
#include "panels/library/SizeManager.h"
#include "panels/model/ForeignSizeStandard.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// GoogleTest builds a new fixture for each TEST_F, so every test starts with its own folder and a
// manager that has loaded nothing. Tests call LoadAllSizeStandards themselves, after writing the
// files they want it to find.
class SizeManagerTest : public ::testing::Test {
protected:
    std::string LibraryFile(const std::string &name) const
    {
        return (m_folder.Path() / "SizeStd" / name).string();
    }

    // Takes the file name and the standard's name separately, because the library must read names
    // from the content and not from the file. Flags are set to 1 for each size, so the lists agree
    // in length. The ASSERT inside leaves only this helper when saving fails; the calling test
    // carries on.
    void WriteStandard(const std::string &file, const std::string &name, std::vector<float> sizes = {50.0f, 100.0f})
    {
        fs::create_directories(m_folder.Path() / "SizeStd");
        ClSizeStandard standard;
        standard.Name = name;
        standard.Sizes = sizes;
        standard.SIZESTDFLAG.assign(sizes.size(), 1);
        ASSERT_TRUE(standard.SaveToFile(LibraryFile(file)));
    }

    // Builds a file in the foreign layout with dye index 4 and sizes 35 and 50, the values the
    // import test expects back. The name goes into the XML unescaped, so callers must not pass
    // markup characters such as & or <.
    std::string ForeignFile(const std::string &file, const std::string &name)
    {
        const std::string path = m_folder.File(file);
        WriteFileText(path, "<SizeStandardContainer><appVersion>X</appVersion><fileVersion>1</fileVersion>"
                        "<xmlSizeStandard><sizeStandardName>" +
                            name +
                            "</sizeStandardName><dyeIndex>4</dyeIndex><sizeStdDefinition>35</sizeStdDefinition>"
                            "<sizeStdDefinition>50</sizeStdDefinition></xmlSizeStandard></SizeStandardContainer>");
        return path;
    }

    // Declared before the manager, so it is constructed first and destroyed last: the folder is
    // there for the manager's whole life.
    TempProgramFolder m_folder;
    ClSizeManager m_manager;
};

TEST_F(SizeManagerTest, LoadsInByteOrderWithNamesFromTheFiles)
{
    // No standard has been written yet, so the load must report 0 and not fail.
    EXPECT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 0);
    WriteStandard("BXSize_b.xml", "b");
    WriteStandard("BXSize_A.xml", "A");
    WriteStandard("BXSize_X.xml", "Y");
    // A second manager, so that the earlier empty load of m_manager has no part in the result.
    ClSizeManager manager;
    ASSERT_EQ(manager.LoadAllSizeStandards(ProgramFolder()), 3);
    // Bytes order the file names: 'A' is 65, 'X' is 88 and 'b' is 98, so BXSize_X.xml comes before
    // BXSize_b.xml. An order that ignored case would put b second. The middle file holds the name
    // Y, which is why looking up X finds nothing, and looking up B fails because case counts.
    EXPECT_EQ(manager.Standards.GetItem(0)->Name, "A");
    EXPECT_EQ(manager.Standards.GetItem(1)->Name, "Y");
    EXPECT_EQ(manager.Standards.GetItem(2)->Name, "b");
    EXPECT_EQ(*manager.FilePaths.GetItem(1), LibraryFile("BXSize_X.xml"));
    EXPECT_EQ(manager.FindSizeStandard("X"), nullptr);
    EXPECT_NE(manager.FindSizeStandard("Y"), nullptr);
    EXPECT_EQ(manager.FindSizeStandard("B"), nullptr);
}

TEST_F(SizeManagerTest, FilesThatDoNotReadShowTheirMessageAndAreLeftOut)
{
    WriteStandard("BXSize_A.xml", "A");
    WriteFileText(LibraryFile("BXSize_B.xml"), "<SizeStandardContainer><appVersion>Other</appVersion><fileVersion>1"
                                           "</fileVersion><xmlSizeStandard/></SizeStandardContainer>");
    WriteFileText(LibraryFile("BXSize_C.xml"), "<SizeStandardContainer><appVersion>Plexo");
    ClRecordingMessageSink sink;
    ASSERT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 1);
    // One message for the file of another application and one for the truncated XML. The readable
    // standard is still loaded, and a refused file stays on disk.
    EXPECT_EQ(sink.shown.size(), 2u);
    EXPECT_TRUE(fs::exists(LibraryFile("BXSize_B.xml")));
}

TEST_F(SizeManagerTest, CreateNumbersAFileThatExistsAndAsksOnClashes)
{
    WriteStandard("BXSize_LIZ.xml", "Other");
    WriteFileText(LibraryFile("BXSize_GS.xml"), "not a standard");
    ClRecordingMessageSink messages;
    ASSERT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 1);
    // Loading has already reported the unreadable GS file; clearing that message lets the later
    // count cover CreateSizeStandard alone.
    messages.shown.clear();
    std::string name = "LIZ";
    ClSizeStandard *liz = m_manager.CreateSizeStandard(name);
    ASSERT_NE(liz, nullptr);
    EXPECT_EQ(liz->Name, "LIZ");
    // No loaded standard is called LIZ, so nothing is asked, but BXSize_LIZ.xml is taken by the
    // standard named Other. The new standard therefore gets the suffix _1 and the existing file is
    // not touched.
    EXPECT_EQ(*m_manager.FilePaths.GetItem(1), LibraryFile("BXSize_LIZ_1.xml"));

    ClRecordingInputSink inputs;
    // Answers are used in order, alternating between the two sinks: LIZ exists, No, enter Other;
    // Other exists, No, enter LIZ; LIZ exists again, Cancel. That makes three questions and two
    // inputs, and shows that a newly entered name is checked like the first one.
    messages.answers = {En_MsgResult::No, En_MsgResult::No, En_MsgResult::Cancel};
    inputs.answers = {std::string("Other"), std::string("LIZ")};
    name = "LIZ";
    EXPECT_EQ(m_manager.CreateSizeStandard(name), nullptr);
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[1].text,
              "Size standard 'Other' already exists!\nDo you want to replace it?\nClick 'No' to input a new name");
    EXPECT_EQ(messages.shown[1].caption, "Size Name");
    EXPECT_EQ(inputs.asked[0].prompt, "New size standard name");

    messages.answers = {En_MsgResult::No};
    inputs.answers = {std::string("GS500")};
    name = "LIZ";
    ClSizeStandard *gs = m_manager.CreateSizeStandard(name);
    ASSERT_NE(gs, nullptr);
    // The name is passed by reference and comes back as the one finally accepted, so a caller must
    // use it afterwards and not the text it passed in.
    EXPECT_EQ(name, "GS500");

    messages.answers = {En_MsgResult::Yes};
    name = "GS500";
    // Yes to replacing hands back the standard already in the library, the same pointer, and not a
    // second one of that name.
    EXPECT_EQ(m_manager.CreateSizeStandard(name), gs);
}

// "BXSize_" + name + ".xml" and the name of its temporary while it is saved
// must fit 255 bytes: a longer name is refused with the reason, and nothing is
// created.
TEST_F(SizeManagerTest, NameTooLongForItsFileIsRefusedWithTheReason)
{
    ASSERT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 0);
    struct Case {
        size_t bytes;
        bool created;
    };
    // The prefix and extension add 11 bytes, so 223 gives a 234-byte file name and leaves 21 bytes
    // of the 255 for the temporary's longer name. One byte more is refused although 235 would
    // itself fit.
    for (const Case c : {Case{223, true}, Case{224, false}, Case{300, false}}) {
        SCOPED_TRACE(c.bytes);
        std::string name(c.bytes, 's');
        ClRecordingMessageSink messages;
        ClSizeStandard *standard = m_manager.CreateSizeStandard(name);
        if (c.created) {
            ASSERT_NE(standard, nullptr);
            // Saving is part of the check, since only then is the temporary name really used on
            // the file system.
            EXPECT_TRUE(m_manager.SaveSizeStandard(standard));
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        EXPECT_EQ(standard, nullptr);
        // The one standard is that of the 223-byte case, which runs first; the count depends on
        // the order of the cases.
        EXPECT_EQ(m_manager.Standards.GetCount(), 1);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Size standard '" + name + "' cannot be created: its file name would be " +
                                              std::to_string(c.bytes + 11) +
                                              " bytes long, too long for the file system!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
    }
}

TEST_F(SizeManagerTest, SaveReloadAndDelete)
{
    ASSERT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 0);
    std::string name = "LIZ";
    ClSizeStandard *liz = m_manager.CreateSizeStandard(name);
    liz->Sizes = {35.0f, 50.0f};
    liz->SIZESTDFLAG = {1, 0};
    ASSERT_TRUE(m_manager.SaveSizeStandard(liz));
    // Emptying the list in memory proves that the sizes come back from the file. The flags {1, 0}
    // then give a disabled list holding index 1.
    liz->Sizes.clear();
    EXPECT_TRUE(m_manager.ReloadSizeStandard(liz));
    EXPECT_EQ(liz->Sizes.size(), 2u);
    EXPECT_EQ(liz->DisabledList, std::vector<int32_t>{1});

    // A file marked read-only must not stop the deletion, which removes both the file and the
    // entry in Standards.
    fs::permissions(LibraryFile("BXSize_LIZ.xml"), fs::perms::owner_read);
    EXPECT_TRUE(m_manager.DeleteSizeStandard(liz));
    EXPECT_FALSE(fs::exists(LibraryFile("BXSize_LIZ.xml")));
    EXPECT_EQ(m_manager.Standards.GetCount(), 0);
    // A standard the manager does not hold has no file path there, so saving, deleting and
    // reloading it each return false.
    ClSizeStandard stranger;
    EXPECT_FALSE(m_manager.SaveSizeStandard(&stranger));
    EXPECT_FALSE(m_manager.DeleteSizeStandard(&stranger));
    EXPECT_FALSE(m_manager.ReloadSizeStandard(&stranger));
}

TEST_F(SizeManagerTest, ImportKeepsEveryOtherStandardsFile)
{
    WriteStandard("BXSize_GS500.xml", "GS500", {75.0f});
    ASSERT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 1);
    const std::string before = ReadFileText(LibraryFile("BXSize_GS500.xml"));

    ClSizeStandard *imported = nullptr;
    // An import whose name is already in the library asks nothing and replaces nothing: it keeps
    // the name GS500 and is written to the numbered file GS500_1, while the older file stays the
    // same byte for byte.
    ASSERT_TRUE(m_manager.ImportSizeStandard(imported, ForeignFile("f.xml", "GS500")));
    ASSERT_NE(imported, nullptr);
    EXPECT_EQ(imported->Name, "GS500");
    EXPECT_EQ(imported->Sizes, (std::vector<float>{35.0f, 50.0f}));
    EXPECT_EQ(imported->DyeIndex, 4);
    EXPECT_EQ(ReadFileText(LibraryFile("BXSize_GS500.xml")), before);
    EXPECT_EQ(*m_manager.FilePaths.GetItem(1), LibraryFile("BXSize_GS500_1.xml"));
    EXPECT_TRUE(fs::exists(LibraryFile("BXSize_GS500_1.xml")));

    // The content's name cannot make the import write elsewhere.
    ASSERT_TRUE(m_manager.ImportSizeStandard(imported, ForeignFile("g.xml", "../../../evil")));
    EXPECT_EQ(imported->Name, "../../../evil");
    EXPECT_TRUE(IsInsideFolder(*m_manager.FilePaths.GetItem(2), m_folder.Path().string() + "/SizeStd"));
    EXPECT_TRUE(fs::exists(*m_manager.FilePaths.GetItem(2)));

    // An empty name is the file name, extension included.
    ASSERT_TRUE(m_manager.ImportSizeStandard(imported, ForeignFile("Unnamed.xml", "")));
    EXPECT_EQ(imported->Name, "Unnamed.xml");

    // A failed import resets the caller's pointer to null, so the previous import is not mistaken
    // for its result. The count stays 4: the original, its namesake and the two imports above.
    EXPECT_FALSE(m_manager.ImportSizeStandard(imported, m_folder.File("none.xml")));
    EXPECT_EQ(imported, nullptr);
    EXPECT_EQ(m_manager.Standards.GetCount(), 4);
}

TEST_F(SizeManagerTest, ExportChoosesTheFormatByExtension)
{
    ASSERT_EQ(m_manager.LoadAllSizeStandards(ProgramFolder()), 0);
    std::string name = "LIZ";
    ClSizeStandard *liz = m_manager.CreateSizeStandard(name);
    liz->Sizes = {35.5f, 50.0f};
    liz->SIZESTDFLAG = {1, 1};
    // The mixed case in the extension checks that .Xml still selects the foreign format. That
    // format holds whole numbers, so 35.5 is cut to 35, whereas the .txt export in the program's
    // own format gives 35.5 back.
    const std::string foreign = m_folder.File("out.Xml");
    ASSERT_TRUE(m_manager.ExportSizeStandard(liz, foreign));
    ClABISizeStandard record;
    ASSERT_TRUE(ReadForeignSizeStandardXml(record, foreign));
    EXPECT_EQ(record.UserName, "px");
    EXPECT_EQ(record.Sizes, (std::vector<int32_t>{35, 50}));

    const std::string own = m_folder.File("out.txt");
    ASSERT_TRUE(m_manager.ExportSizeStandard(liz, own));
    ClSizeStandard read;
    EXPECT_EQ(read.LoadFromFile(own), 1);
    EXPECT_EQ(read.Sizes, liz->Sizes);
}

} // namespace

TEST(ShippedSizeStandards, AFreshProgramFolderListsTheShippedStandardsInTheirDyes)
{
    TempProgramFolder folder;
    // The return value is the number of files written: 6 for a new folder, and 0 at the second
    // call below.
    ASSERT_EQ(InstallShippedSizeStandards(ProgramFolder()), 6);
    ClSizeManager manager;
    ASSERT_EQ(manager.LoadAllSizeStandards(ProgramFolder()), 6);
    struct St_Case {
        const char *Name;
        int Dye;
        size_t Count;
        float First, Last;
        std::vector<int32_t> Disabled;
    };
    // In the library's byte order of file names.
    const St_Case cases[] = {
        {"CC5 ILS 500", 4, 21, 60, 500, {}},     {"GS500 LIZ", 4, 16, 35, 500, {}},
        {"GS500 ROX", 3, 16, 35, 500, {}},       {"GS500(-250) LIZ", 4, 16, 35, 500, {8}},
        {"GS600 LIZ v2", 4, 36, 20, 600, {}},    {"ILS 600", 3, 22, 60, 600, {}},
    };
    // A space (32) sorts before an opening parenthesis (40), so both plain GS500 names precede
    // GS500(-250) LIZ. That standard keeps its 250 size in the list and only disables it, at index
    // 8.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const St_Case &c = cases[i];
        const ClSizeStandard *standard = manager.Standards.GetItem(int(i));
        EXPECT_EQ(standard->Name, c.Name);
        EXPECT_EQ(manager.FindSizeStandard(c.Name), standard);
        EXPECT_EQ(standard->DyeIndex, c.Dye) << c.Name;
        ASSERT_EQ(standard->Sizes.size(), c.Count) << c.Name;
        EXPECT_EQ(standard->Sizes.front(), c.First) << c.Name;
        EXPECT_EQ(standard->Sizes.back(), c.Last) << c.Name;
        EXPECT_TRUE(std::is_sorted(standard->Sizes.begin(), standard->Sizes.end())) << c.Name;
        EXPECT_EQ(standard->DisabledList, c.Disabled) << c.Name;
    }
    EXPECT_EQ(manager.FindSizeStandard("GS500(-250) LIZ")->Sizes[8], 250.0f);
    // The second start finds the folder filled and writes nothing.
    EXPECT_EQ(InstallShippedSizeStandards(ProgramFolder()), 0);
}

TEST(ShippedSizeStandards, AFolderHoldingAnythingIsLeftAsItIs)
{
    struct St_Case {
        const char *File;
        const char *Text;
    };
    // Any file at all counts as content, whether it has a shipped standard's name, another
    // standard's name or no XML in it. The count of 1 below shows that nothing was added beside
    // it.
    const St_Case cases[] = {
        {"BXSize_GS500 LIZ.xml", "a user's own file of that name"},
        {"BXSize_Mine.xml", "a user's standard"},
        {"notes.txt", "not a standard at all"},
    };
    for (const St_Case &c : cases) {
        TempProgramFolder folder;
        fs::create_directories(folder.Path() / "SizeStd");
        folder.WriteText("SizeStd/" + std::string(c.File), c.Text);
        EXPECT_EQ(InstallShippedSizeStandards(ProgramFolder()), 0) << c.File;
        EXPECT_EQ(folder.ReadText("SizeStd/" + std::string(c.File)), c.Text) << c.File;
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path() / "SizeStd"), fs::directory_iterator()), 1)
            << c.File;
    }
}
