// The pedigree window's file and family flows: the questions before unsaved
// work is replaced, committing a family's edits, opening and saving.

#include "common/TempFolder.h"
#include "modules/pedigree/core/PedSession.h"
#include "modules/pedigree/core/PedTree.h"
#include "platform/messages/Messages.h"
#include "tests/pedigree/PedigreeTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Runs a session without windows: the file choosers are replaced by callbacks that return what the
// test has put in the members, and the message sink records each text shown and supplies the
// answers. A test sets saveNames, saveAnswer, loadPed or sink.answers first, calls the session,
// then reads sink.shown, suggested, saveAsked and saved.
class PedigreeSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.graph = &graph;
        // The names arrive holding the session's suggestion, so they are recorded before being
        // overwritten with the test's choice. Returning false acts as a cancelled dialog.
        session.ChooseSaveFiles = [this](St_PedFileNames &names) {
            ++saveAsked;
            suggested = names;
            names = saveNames;
            return saveAnswer;
        };
        session.ChooseLoadFiles = [this](std::string &ped, std::string &smp) {
            ped = loadPed;
            smp = "";
            return loadAnswer;
        };
        session.OnSaved = [this](const std::string &path) { saved = path; };
    }
    // One family shown in the graph, with an unsaved edit.
    void ShowEditedFamily()
    {
        ClPedigree *family = session.manager.AddFamily();
        family->SetName("F1");
        family->AddPerson()->base.name = "P1";
        session.current = family;
        // The graph works on its own copy of the persons, so the edit below reaches only the
        // drawing and the family still says "P1" until it is committed. Writing to the person
        // directly marks nothing as changed, hence the flag set by hand.
        graph.SetPedigree(family);
        graph.GetItem(0)->person->base.name = "Edited";
        family->modified = 1;
    }

    ClPedigreeSession session;
    ClPedGraph graph{2, 2};
    ClRecordingMessageSink sink;
    TempFolder folder;
    St_PedFileNames saveNames, suggested;
    bool saveAnswer = true, loadAnswer = true;
    int saveAsked = 0;
    std::string loadPed, saved;
};

} // namespace

TEST_F(PedigreeSessionTest, SavingReportsWhatFailed)
{
    // With no family the save fails with a message.
    EXPECT_FALSE(session.Save());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "No family exists!");
    EXPECT_EQ(sink.shown[0].caption, "Error");

    ShowEditedFamily();
    session.manager.file.fileName = folder.File("family");
    saveAnswer = false;
    EXPECT_FALSE(session.Save());
    // The stored name has no extension; the suggestion adds one that depends on the file type,
    // ".pre" here and ".ped" once the type is 2 at the end of this test.
    EXPECT_EQ(suggested.pedigreeFile, folder.File("family.pre"));
    EXPECT_TRUE(session.IsModified());

    saveAnswer = true;
    // The folder does not exist, so writing fails at its first step, the temporary file. A failed
    // save has to leave the work marked as modified and must not call OnSaved.
    saveNames = {folder.File("no-such-folder/f.pre"), "", ""};
    sink.shown.clear();
    EXPECT_FALSE(session.Save());
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Error happened when saving pedigree files!\n\n" + saveNames.pedigreeFile +
                                      ": create temporary file: No such file or directory");
    EXPECT_TRUE(session.IsModified());
    EXPECT_TRUE(saved.empty());

    saveNames = {folder.File("f.pre"), folder.File("f.smp"), ""};
    EXPECT_TRUE(session.Save());
    EXPECT_FALSE(session.IsModified());
    EXPECT_EQ(saved, saveNames.pedigreeFile);
    // The drawing's edit was committed before writing.
    EXPECT_EQ(session.manager.GetFamily(0)->GetPerson(0)->base.name, "Edited");
    session.manager.file.fileType = 2;
    session.manager.file.fileName = folder.File("other");
    EXPECT_EQ(session.SuggestedSaveNames().pedigreeFile, folder.File("other.ped"));
}

TEST_F(PedigreeSessionTest, UnsavedWorkIsReplacedOnlyWhenTheUserAgrees)
{
    // Nothing has changed yet, so the answer is to go on, without a question.
    EXPECT_TRUE(session.AskSaveBeforeReplacing(true));
    EXPECT_TRUE(sink.shown.empty());
    ShowEditedFamily();
    // The result tells the caller whether it may replace the work. Cancel stops it, No goes on
    // without opening the save dialog, and Yes goes on only if the save succeeds: in the third
    // case the target folder is missing, so the result is false and the edits are not lost.
    struct Case {
        En_MsgResult answer;
        bool withCancel;
        bool saves; // the save succeeds
        bool goesOn;
        int asked;
    } cases[] = {
        {En_MsgResult::Cancel, true, true, false, 0},
        {En_MsgResult::No, false, true, true, 0},
        {En_MsgResult::Yes, true, false, false, 1},
        {En_MsgResult::Yes, false, true, true, 1},
    };
    for (const Case &c : cases) {
        // A successful save clears the flag, so each case has to set it again or no question would
        // be asked.
        session.current->modified = 1;
        sink.shown.clear();
        sink.answers = {c.answer};
        saveAsked = 0;
        saveNames = {c.saves ? folder.File("f.pre") : folder.File("missing/f.pre"), "", ""};
        EXPECT_EQ(session.AskSaveBeforeReplacing(c.withCancel), c.goesOn) << int(c.answer);
        EXPECT_EQ(saveAsked, c.asked) << int(c.answer);
        // Only the first message is checked, because a failed save adds its own error after the
        // question.
        ASSERT_FALSE(sink.shown.empty());
        EXPECT_EQ(sink.shown[0].text, "Data changed,do you want to save it?");
        EXPECT_EQ(sink.shown[0].buttons, c.withCancel ? En_MsgButtons::YesNoCancel : En_MsgButtons::YesNo);
    }
    // Closing asks with a blank after the comma; No keeps the edits unsaved.
    session.current->modified = 1;
    sink.shown.clear();
    sink.answers = {En_MsgResult::No};
    session.AskSaveOnClose();
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "Data changed, do you want to save it?");
}

TEST_F(PedigreeSessionTest, AFamilysEditsAreKeptOnlyOnYes)
{
    for (const bool keep : {false, true}) {
        // Each round starts with a single fresh family, so the name "P1" is not left over from the
        // other answer.
        session.manager.families.Clear();
        ShowEditedFamily();
        sink.shown.clear();
        sink.answers = {keep ? En_MsgResult::Yes : En_MsgResult::No};
        session.fileModified = false;
        session.AskCommitFamily();
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_EQ(sink.shown[0].text, "Family F1 changed,accept modification?");
        EXPECT_EQ(session.current->GetPerson(0)->base.name, keep ? "Edited" : "P1");
        // Either answer settles the family's own flag. On Yes the change moves up to fileModified,
        // since the family now differs from the file; on No the file state stays as it was.
        EXPECT_EQ(session.fileModified, keep);
        EXPECT_FALSE(session.current->modified);
    }
    // Without an edit nothing is asked.
    sink.shown.clear();
    // The last round cleared the family's flag, which is what keeps this call silent.
    session.AskCommitFamily();
    EXPECT_TRUE(sink.shown.empty());
}

TEST_F(PedigreeSessionTest, OpeningReplacesTheFamiliesOrSaysWhy)
{
    int released = 0;
    // Counts how often the session asks its caller to let go of the old families before they are
    // replaced.
    const auto release = [&] { ++released; };
    loadAnswer = false;
    // Cancelling the file dialog stops before the release callback, and a null path pointer is
    // accepted.
    EXPECT_EQ(session.Open(release, nullptr), ClPedigreeSession::En_Open::Stopped);
    loadAnswer = true;
    struct Case {
        const char *content; // null: no file
        ClPedigreeSession::En_Open result;
        // Null means that no message is expected; "{file}" stands for the path, which is known
        // only at run time.
        const char *message;
        int families;
    } cases[] = {
        {nullptr, ClPedigreeSession::En_Open::Failed,
         "Error encountered when loading pedigree file!\n{file}: cannot open the file: No such file or directory", 0},
        {"F1 P1 0 0\n", ClPedigreeSession::En_Open::Failed, "No pedigree data has been read!", 0},
        // Loaded, with one warning naming each doubtful line.
        {"F1 P1 0 0 1 2\nF1 C X P1 7 1\n", ClPedigreeSession::En_Open::Loaded,
         "The pedigree file was loaded with these problems:\n"
         "Line 2: sex 7 of person \"C\" is neither 1 nor 2; the person is taken as of unknown sex.\n"
         "Line 2: person \"C\" has the father \"X\", who is not in family \"F1\".",
         1},
        {"F1 P1 0 0 1 2\nF2 Q1 0 0 2 1\n", ClPedigreeSession::En_Open::Loaded, nullptr, 2},
    };
    int n = 0;
    for (const Case &c : cases) {
        // A new name for each case ensures that the file in the first one really does not exist.
        loadPed = folder.File("open" + std::to_string(n++) + ".PRE");
        if (c.content)
            std::ofstream(loadPed) << c.content;
        sink.shown.clear();
        std::string path;
        EXPECT_EQ(session.Open(release, &path), c.result) << loadPed;
        if (c.message) {
            ASSERT_EQ(sink.shown.size(), 1u);
            std::string message = c.message;
            if (const std::size_t at = message.find("{file}"); at != std::string::npos)
                message.replace(at, 6, loadPed);
            EXPECT_EQ(sink.shown[0].text, message);
            if (c.result == ClPedigreeSession::En_Open::Loaded) {
                EXPECT_EQ(sink.shown[0].caption, "Warning");
            }
        } else {
            EXPECT_TRUE(sink.shown.empty());
            EXPECT_EQ(path, loadPed);
        }
        // The last case gives 2, not 3: its families replace the one loaded before instead of
        // joining it.
        EXPECT_EQ(session.manager.GetFamilyCount(), c.families);
    }
    // Four releases for four cases: the two failed loads count too, and the cancelled dialog does
    // not.
    EXPECT_EQ(released, 4);
    EXPECT_FALSE(session.IsModified());
    // A new family joins the file; a new file starts over.
    session.AddFamily(ClPedigreeSession::MakeNewFamily(3), false);
    // Two families were loaded and one joins them; with false as the second argument the existing
    // ones stay.
    EXPECT_EQ(session.manager.GetFamilyCount(), 3);
    EXPECT_TRUE(session.fileModified);
    ClPedigree *fresh = ClPedigreeSession::MakeNewFamily(1);
    EXPECT_EQ(fresh->GetName(), "1");
    EXPECT_EQ(fresh->GetPerson(0)->base.sex, 1);
    // With true the three families are dropped first, leaving only the new one, and the file takes
    // a default name in place of the opened path.
    session.AddFamily(fresh, true);
    EXPECT_EQ(session.manager.GetFamilyCount(), 1);
    EXPECT_EQ(session.manager.file.fileName, "newfile");
}
