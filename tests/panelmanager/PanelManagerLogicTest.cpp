// The panel manager's trees, library commands, prompts and rights, headless.

#include "RecordingPanelEditor.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "common/TestFiles.h"

#include "app/project/SampleArray.h"
#include "editors/panelcmd/ModifyPanel.h"
#include "editors/panelmanager/PanelManagerLogic.h"
#include "panels/library/PanelManager.h"
#include "panels/model/PanelXml.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "security/core/AccessRights.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Appends a marker, so markers are found under the index in which they were added. Size and
// DefSize start equal, which lets later tests tell which of the two a command changed. An empty
// list gives a marker without bins. The bins are handed to the marker and not freed here.
void AddMarker(ClPanel &panel, const char *name, int dye, std::initializer_list<float> sizes)
{
    ClLocus *marker = panel.Loci.New();
    marker->Reset(name, dye, true);
    for (float size : sizes) {
        auto *bin = new St_Allele();
        bin->Size = bin->DefSize = size;
        marker->Add(bin);
    }
}

// The fixture writes two panels to disk and loads them as the program would: Alpha with A1 (three
// bins) and A2 (two), Beta with B1 (one). Many expected counts below rest on this. The logic
// refers to the library and the editor, so it is declared after them and destroyed before them.
class PanelManagerLogicTest : public ::testing::Test {
protected:
    PanelManagerLogicTest()
    {
        // The library folder must exist before the two panels are saved into it.
        fs::create_directories(PanelFolder());
        ClPanel alpha;
        alpha.PanelName = "Alpha";
        AddMarker(alpha, "A1", 0, {100, 104, 108});
        AddMarker(alpha, "A2", 1, {150, 154});
        SavePanelXml(alpha, (PanelFolder() / "BXPanel_Alpha.xml").string());
        ClPanel beta;
        beta.PanelName = "Beta";
        AddMarker(beta, "B1", 0, {200});
        SavePanelXml(beta, (PanelFolder() / "BXPanel_Beta.xml").string());
        library.LoadAllPanels(ProgramFolder());
        // Made only after the library is loaded, because the logic takes up the panels on
        // construction: the first test finds both nodes and a selected panel without any further
        // call.
        logic = std::make_unique<ClPanelManagerLogic>(library, editor);
    }
    // The flag is global. Resetting it here also covers a test that a failed ASSERT leaves early;
    // otherwise the commands of the following tests would be refused.
    ~PanelManagerLogicTest() override { FragConfig.DoSecurityProtect = false; }

    fs::path PanelFolder() const { return folder.Path() / "Panel"; }
    // Looks the panel up by name on every call, so it gives null once the panel has been renamed
    // or deleted, and not an outdated pointer.
    ClPanel *Alpha() const { return library.FindPanel("Alpha"); }
    ClPanel *Beta() const { return library.FindPanel("Beta"); }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const St_ShownMessage &m : messages.shown)
            texts.push_back(m.text);
        return texts;
    }
    // The files of the program folder outside its panel library.
    std::vector<std::string> FilesOutsideLibrary() const
    {
        std::vector<std::string> files;
        // Only files lying directly in the Panel folder are left out; one in a subfolder of it
        // would be listed. The iteration order of a directory is unspecified, so the names are
        // sorted before tests compare them.
        for (const fs::directory_entry &e : fs::recursive_directory_iterator(folder.Path()))
            if (e.is_regular_file() && e.path().parent_path() != PanelFolder())
                files.push_back(e.path().filename().string());
        std::sort(files.begin(), files.end());
        return files;
    }
    void AnswerNewPanel(const std::string &name, int method = 0, int type = 0)
    {
        // Stands in for a dialog closed with OK. The values are captured by copy because the
        // callback outlives this call: it stays installed and answers every later request until a
        // test replaces it. The bin width fields keep what the request brought along.
        logic->Dialogs.NewPanel = [=](St_NewPanelRequest &request) {
            request.Name = name;
            request.Method = method;
            request.AnalysisType = type;
            return true;
        };
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    ClRecordingInputSink inputs;
    ClPanelManager library;
    ClRecordingPanelEditor editor;
    std::unique_ptr<ClPanelManagerLogic> logic;
};

TEST_F(PanelManagerLogicTest, TreeFollowsTheLibraryAndTheSelection)
{
    ASSERT_EQ(logic->PanelNodes().size(), 2u);
    EXPECT_EQ(logic->PanelNodes()[0].Panel, Alpha());
    EXPECT_EQ(logic->PanelNodes()[0].Markers.size(), 2u);
    // The first panel is selected and shown.
    EXPECT_EQ(logic->GetCurrentPanel(), Alpha());
    EXPECT_EQ(editor.Panel, Alpha());

    ClLocus *a2 = Alpha()->Loci.GetItem(1);
    logic->SelectNode(Alpha(), a2);
    EXPECT_EQ(logic->GetCurrentMarker(), a2);
    EXPECT_EQ(editor.Marker, "A2");
    // A null marker means the panel's own node: the panel stays selected and the editor's marker
    // is cleared.
    logic->SelectNode(Alpha(), nullptr);
    EXPECT_EQ(logic->GetCurrentMarker(), nullptr);
    EXPECT_EQ(editor.Marker, "");

    logic->SelectPanel("beta");
    EXPECT_EQ(logic->GetCurrentPanel(), Beta());
    // An unknown name does not keep the old selection. It clears the current panel and the editor,
    // which MatchLadderChecksItsConditionsInOrder uses to get a state without a panel.
    logic->SelectPanel("missing");
    EXPECT_EQ(logic->GetCurrentPanel(), nullptr);
    EXPECT_EQ(editor.Panel, nullptr);
}

TEST_F(PanelManagerLogicTest, SwitchingAsksYesNoAndClosingYesNoCancel)
{
    editor.Modified = true;
    // No gives up the changes and the switch still takes place. The question has no Cancel button,
    // so switching cannot be stopped from here.
    messages.answers = {En_MsgResult::No};
    logic->SelectPanel("Beta");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Panel 'Alpha' has been changed, save the changes to file?");
    EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::YesNo);
    EXPECT_EQ(logic->GetCurrentPanel(), Beta());

    editor.Modified = true;
    messages.answers = {En_MsgResult::Cancel};
    EXPECT_FALSE(logic->CloseQuery());
    EXPECT_EQ(messages.shown.back().buttons, En_MsgButtons::YesNoCancel);
    messages.answers = {En_MsgResult::Yes};
    // Changed directly in memory so that the saved file has something to prove: the value 3 can
    // reach the reread panel only through the save that the Yes answer starts.
    Beta()->n_Ploidy = 3;
    EXPECT_TRUE(logic->CloseQuery());
    EXPECT_FALSE(editor.Modified);
    ClPanel reread;
    ASSERT_TRUE(reread.LoadFromFile((PanelFolder() / "BXPanel_Beta.xml").string()));
    EXPECT_EQ(reread.n_Ploidy, 3);
}

TEST_F(PanelManagerLogicTest, CreateRenameSaveReloadDeleteExportRoundTrip)
{
    AnswerNewPanel("Gamma");
    logic->CreatePanelClick();
    ClPanel *gamma = library.FindPanel("Gamma");
    ASSERT_NE(gamma, nullptr);
    EXPECT_EQ(logic->GetCurrentPanel(), gamma);
    EXPECT_TRUE(editor.Modified);
    AddMarker(*gamma, "G1", 2, {120, 124});
    // The marker was added to the panel directly, without the logic knowing. The tree gets its
    // node only through this notice, the same one the editor gives after a change.
    logic->PanelEditorMarkerChanged(gamma->Loci.GetItem(0));
    ASSERT_EQ(logic->FindPanelNode(gamma)->Markers.size(), 1u);
    logic->SaveClick();
    EXPECT_FALSE(editor.Modified);
    // The file name is built from the panel's name. The path is kept for the end of the test: when
    // the panel, by then called Delta, is deleted, nothing may be left here.
    const fs::path file = PanelFolder() / "BXPanel_Gamma.xml";
    ASSERT_TRUE(fs::exists(file));

    inputs.answers = {std::string("Delta")};
    logic->RenameClick();
    EXPECT_EQ(gamma->GetPanelName(), "Delta");
    logic->SaveClick();

    // A change thrown away by a reload: the file holds the renamed panel with its marker.
    gamma->Loci.Clear();
    editor.Modified = true;
    messages.answers = {En_MsgResult::Yes};
    logic->ReloadClick();
    EXPECT_EQ(gamma->GetPanelName(), "Delta");
    ASSERT_EQ(gamma->Loci.GetCount(), 1);
    EXPECT_EQ(gamma->Loci.GetItem(0)->GetCount(), 2);
    // Reloading fills the same panel object but brings new marker objects. The nodes must hold
    // those new pointers, so the two lists are compared by address and not just by length.
    EXPECT_EQ(logic->FindPanelNode(gamma)->Markers, gamma->Loci.GetVector());
    EXPECT_EQ(editor.Panel, gamma);

    const std::string exported = folder.File("exported.xml");
    // Export offers the current name, so the dialog must receive "Delta" and not the name the
    // panel was created with.
    logic->Dialogs.ChooseExportFile = [&](const std::string &name) {
        EXPECT_EQ(name, "Delta");
        return exported;
    };
    logic->ExportPanelClick();
    ClPanel back;
    ASSERT_TRUE(back.LoadFromFile(exported));
    EXPECT_EQ(back.GetPanelName(), "Delta");
    EXPECT_EQ(back.Loci.GetItem(0)->GetItem(1)->Size, 124.0f);

    messages.answers = {En_MsgResult::Yes};
    logic->DeleteClick();
    EXPECT_EQ(library.FindPanel("Delta"), nullptr);
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(logic->FindPanelNode(gamma), nullptr);
    // Deleting the current panel must not leave an empty selection while others remain: another
    // panel becomes current, and the editor has to show that same one.
    EXPECT_NE(logic->GetCurrentPanel(), nullptr);
    EXPECT_EQ(editor.Panel, logic->GetCurrentPanel());
}

TEST_F(PanelManagerLogicTest, TypedNamesThatLeaveTheFolderAreRefused)
{
    // A panel's name becomes part of its file name in the Panel folder. A path separator of either
    // kind, or "..", could lead the file somewhere else, so creating, saving as new and renaming
    // are each tried with every name.
    const char *names[] = {"../outside", "a/b", "a\\b", ".."};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        messages.shown.clear();
        AnswerNewPanel(name);
        logic->CreatePanelClick();
        EXPECT_EQ(library.GetCount(), 2);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("cannot hold '/', '\\' or '..'"), std::string::npos);

        // Saving as new and renaming work on the current panel, so the test first makes sure that
        // this is Alpha.
        logic->SelectPanel("Alpha");
        messages.shown.clear();
        inputs.answers = {std::string(name)};
        logic->SaveAsNewPanelClick();
        EXPECT_EQ(library.GetCount(), 2);
        EXPECT_EQ(messages.shown.size(), 1u);

        // Renaming asks again after the refusal; the second box is cancelled.
        messages.shown.clear();
        inputs.answers = {std::string(name)};
        logic->RenameClick();
        EXPECT_EQ(Alpha()->GetPanelName(), "Alpha");
        EXPECT_EQ(messages.shown.size(), 1u);
    }
    // Checked once after the whole loop: whatever an accepted name had written elsewhere in the
    // program folder in any round would still be there.
    EXPECT_TRUE(FilesOutsideLibrary().empty());
}

TEST_F(PanelManagerLogicTest, RenameRefusesTakenNamesAndCaseChanges)
{
    // Names are compared without regard to case. "BETA" collides with the other panel, and "ALPHA"
    // is refused too, although it is only the panel's own name in capitals. The box returns after
    // each refusal, so the third answer is the one that counts.
    inputs.answers = {std::string("BETA"), std::string("ALPHA"), std::string("Omega")};
    logic->RenameClick();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Panel 'BETA' already exists!", "Panel 'ALPHA' already exists!"}));
    // The lookup goes by the old name, which no panel carries any more.
    EXPECT_EQ(Alpha(), nullptr);
    ASSERT_NE(library.FindPanel("Omega"), nullptr);
    EXPECT_EQ(editor.Calls.back(), "SetModified(true)");

    messages.shown.clear();
    logic->SelectNode(library.FindPanel("Omega"), library.FindPanel("Omega")->Loci.GetItem(0));
    // "a2" collides with marker A2 of the same panel, again without regard to case. The second
    // answer has 41 characters and is kept only up to the 31st, which ends it in "name-long".
    inputs.answers = {std::string("a2"), std::string("Renamed-marker-with-a-name-longer-than-31")};
    logic->RenameClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Marker 'a2' already exists!"});
    EXPECT_EQ(library.FindPanel("Omega")->Loci.GetItem(0)->GetMarkerTitle(), "Renamed-marker-with-a-name-long");
}

TEST_F(PanelManagerLogicTest, CancelledNameBoxesChangeAndSaveNothing)
{
    // The file's text before the commands. Together with the unsaved ploidy of 4 it shows whether
    // a command wrote the panel before its name box was answered.
    const std::string before = ReadFileText((PanelFolder() / "BXPanel_Alpha.xml").string());
    Alpha()->n_Ploidy = 4;
    editor.Modified = true;
    logic->SaveAsNewPanelClick(); // the input box is cancelled
    logic->RenameClick();
    EXPECT_EQ(library.GetCount(), 2);
    EXPECT_EQ(Alpha()->GetPanelName(), "Alpha");
    EXPECT_TRUE(editor.Modified);
    EXPECT_EQ(ReadFileText((PanelFolder() / "BXPanel_Alpha.xml").string()), before);
    // Both boxes must really have opened; otherwise the checks above would also pass if the
    // commands did nothing at all.
    EXPECT_EQ(inputs.asked.size(), 2u);
}

TEST_F(PanelManagerLogicTest, SaveAsNewPanelCopiesMarkersAndDropsTheOldEdits)
{
    // Two unsaved edits, one in a bin and one in the panel's own data, because saving as new
    // treats them differently.
    Alpha()->Loci.GetItem(0)->GetItem(0)->Size = 101.0f;
    Alpha()->n_Ploidy = 4;
    editor.Modified = true;
    inputs.answers = {std::string("Copy")};
    logic->SaveAsNewPanelClick();
    ClPanel *copy = library.FindPanel("Copy");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Loci.GetCount(), 2);
    EXPECT_EQ(copy->Loci.GetItem(0)->GetItem(0)->Size, 101.0f);
    // Markers and bins go into the copy with their edits, but the ploidy does not: the copy has 2
    // although Alpha stood at 4.
    EXPECT_EQ(copy->n_Ploidy, 2);
    EXPECT_TRUE(fs::exists(PanelFolder() / "BXPanel_Copy.xml"));
    // Alpha is back at the size in its file. The edits live on only in the copy, and no save
    // question is asked although the editor was marked as modified.
    EXPECT_EQ(Alpha()->Loci.GetItem(0)->GetItem(0)->Size, 100.0f);
    EXPECT_EQ(logic->GetCurrentPanel(), copy);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(PanelManagerLogicTest, FailedSaveStaysModified)
{
    // A folder where the panel's file should be: the write cannot replace it.
    logic->SelectPanel("Beta");
    fs::remove(PanelFolder() / "BXPanel_Beta.xml");
    fs::create_directory(PanelFolder() / "BXPanel_Beta.xml");
    // SaveClick must leave this mark set when the write fails, because it is what makes CloseQuery
    // ask about the changes afterwards.
    editor.Modified = true;
    logic->SaveClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Fail to save panel to file!"});
    EXPECT_TRUE(editor.Modified);
    messages.shown.clear();
    messages.answers = {En_MsgResult::Yes};
    // The answer Yes leads to a second failed attempt. It is reported, the changes stay marked as
    // unsaved, and the close is still allowed.
    EXPECT_TRUE(logic->CloseQuery());
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Panel 'Beta' has been changed, save the changes to file?",
                                                 "Fail to save panel to file!"}));
    EXPECT_TRUE(editor.Modified);
}

TEST_F(PanelManagerLogicTest, WithoutTheEditPanelRightNothingChanges)
{
    FragConfig.DoSecurityProtect = true;
    // Every dialog and box is given a ready answer. A command that missed the check of the right
    // would then run through and show up in the panel count, the bins or the file.
    AnswerNewPanel("Gamma");
    inputs.answers = {std::string("X"), std::string("Y")};
    messages.defaultAnswer = En_MsgResult::Yes;
    logic->Dialogs.ChoosePanelFiles = [](const std::string &) { return std::vector<std::string>{"x.xml"}; };
    logic->Dialogs.ImportGeneMapper = [] { return std::optional<std::vector<GMPanel>>(); };
    // Pointers to member functions let one loop run the same checks on every command. They share
    // one signature, so another command that needs the right is covered by adding a row.
    const struct {
        const char *name;
        void (ClPanelManagerLogic::*command)();
    } commands[] = {
        {"create", &ClPanelManagerLogic::CreatePanelClick},
        {"rename", &ClPanelManagerLogic::RenameClick},
        {"delete", &ClPanelManagerLogic::DeleteClick},
        {"save", &ClPanelManagerLogic::SaveClick},
        {"save with signal", &ClPanelManagerLogic::SaveWithSignalInfoClick},
        {"save as new", &ClPanelManagerLogic::SaveAsNewPanelClick},
        {"import", &ClPanelManagerLogic::ImportPanelsClick},
        {"import pre-defined", &ClPanelManagerLogic::ImportPredefinedPanelsClick},
        {"import GeneMapper", &ClPanelManagerLogic::ImportGeneMapperClick},
        {"auto bins", &ClPanelManagerLogic::AutoBuildBinsClick},
    };
    const std::string before = ReadFileText((PanelFolder() / "BXPanel_Alpha.xml").string());
    for (const auto &c : commands) {
        SCOPED_TRACE(c.name);
        messages.shown.clear();
        (logic.get()->*c.command)();
        // Exactly one message: the refusal itself, with no question before it or report after it.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_NE(messages.shown[0].text.find("\"Edit Panel\" is refused."), std::string::npos);
    }
    // No name box opened, so the right is checked before the user is asked to type anything.
    EXPECT_TRUE(inputs.asked.empty());
    EXPECT_EQ(library.GetCount(), 2);
    // Alpha's first marker was made with three bins, which the automatic bins would have replaced.
    EXPECT_EQ(Alpha()->Loci.GetItem(0)->GetCount(), 3);
    EXPECT_EQ(ReadFileText((PanelFolder() / "BXPanel_Alpha.xml").string()), before);

    // The close question offers only to leave the changes unsaved.
    messages.shown.clear();
    editor.Modified = true;
    // Without the right saving is not offered, so the buttons are OK and Cancel: Cancel keeps the
    // window open, OK closes it and leaves the file as it was.
    messages.answers = {En_MsgResult::Cancel, En_MsgResult::Ok};
    EXPECT_FALSE(logic->CloseQuery());
    EXPECT_TRUE(logic->CloseQuery());
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].buttons, En_MsgButtons::OkCancel);
    EXPECT_EQ(ReadFileText((PanelFolder() / "BXPanel_Alpha.xml").string()), before);

    // The edit dialog is told it may not change anything, and its answer is ignored.
    logic->Dialogs.ModifyPanel = [](St_ModifyPanelValues &values) {
        EXPECT_FALSE(values.MayChange);
        values.Name = "Changed";
        return true;
    };
    logic->EditClick();
    EXPECT_EQ(Alpha()->GetPanelName(), "Alpha");
}

TEST_F(PanelManagerLogicTest, EditDialogRules)
{
    St_ModifyPanelValues answer;
    // Copies the prepared answer over everything the manager filled in. The mode is put back
    // afterwards, since it tells whether a panel or a marker is being edited and the answer does
    // not set it. The capture is by reference, so changes made to the answer later in the test
    // count for the next call.
    logic->Dialogs.ModifyPanel = [&](St_ModifyPanelValues &values) {
        EXPECT_TRUE(values.MayChange);
        const bool markerMode = values.MarkerMode;
        values = answer;
        values.MarkerMode = markerMode;
        values.MayChange = true;
        return true;
    };
    // Panel mode: a case change of the own name is accepted, another panel's name refused.
    answer.Name = "ALPHA";
    answer.Ploidy = 2;
    logic->EditClick();
    EXPECT_EQ(logic->GetCurrentPanel()->GetPanelName(), "ALPHA");
    answer.Name = "beta";
    answer.Ploidy = 12; // out of range: kept
    answer.SnapShot = true;
    // Bases holds four characters without a terminating zero. That is why the check below builds
    // its string with an explicit length of 4.
    std::memcpy(answer.Bases, "TGCA", 4);
    logic->EditClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{"A panel named 'beta' already exists!"});
    // One refused field does not undo the others: the name and the ploidy keep their old values
    // while the type and the bases of the same answer are applied.
    EXPECT_EQ(logic->GetCurrentPanel()->GetPanelName(), "ALPHA");
    EXPECT_EQ(logic->GetCurrentPanel()->n_Ploidy, 2);
    EXPECT_EQ(logic->GetCurrentPanel()->PanelType, PanelType_SnapShot);
    EXPECT_EQ(std::string(logic->GetCurrentPanel()->Bases, 4), "TGCA");
    EXPECT_EQ(editor.Calls.back(), "ShowInfo(panel)");

    // Marker mode: reversed boundaries keep the old ones, the rest applies.
    ClPanel *panel = logic->GetCurrentPanel();
    ClLocus *marker = panel->Loci.GetItem(0);
    logic->SelectNode(panel, marker);
    const float lower = marker->LowerBoundary, upper = marker->UpperBoundary;
    // Starts from default values again, so the type and bases of the panel edit do not carry over
    // into the marker edit.
    answer = St_ModifyPanelValues();
    answer.Name = "NewName";
    answer.Repeat = 5;
    // Lower lies above upper here, 120 against 110, so neither of the two may be taken over.
    answer.Lower = 120.0f;
    answer.Upper = 110.0f;
    answer.Filter.MinIntensity = 77;
    answer.ApplyFilterToAll = true;
    logic->EditClick();
    EXPECT_EQ(marker->GetMarkerTitle(), "NewName");
    EXPECT_EQ(marker->n_NucleotideRepeats, 5);
    EXPECT_EQ(marker->LowerBoundary, lower);
    EXPECT_EQ(marker->UpperBoundary, upper);
    for (ClLocus *m : panel->Loci.GetVector()) {
        EXPECT_EQ(m->LocusFilter.MinIntensity, 77);
        // The filter goes to every marker of the panel, but its back pointer must not be copied
        // along. In each marker's filter it has to name that marker and not the one that was
        // edited.
        EXPECT_EQ(m->LocusFilter.Locus, m);
    }
    EXPECT_EQ(editor.Calls.back(), "ShowInfo(marker)");
}

TEST_F(PanelManagerLogicTest, MarkerDeleteAndEditorCallbacksKeepTheTreeInStep)
{
    ClLocus *a1 = Alpha()->Loci.GetItem(0);
    // A click in the editor has to move the tree's selection too, because DeleteClick acts on what
    // is selected.
    logic->PanelEditorMarkerClicked(a1);
    EXPECT_EQ(logic->SelectedMarker(), a1);
    messages.answers = {En_MsgResult::Yes};
    logic->DeleteClick();
    EXPECT_EQ(messages.shown[0].text, "You are going to delete the marker 'A1' and all its alleles, continue anyway?");
    EXPECT_EQ(Alpha()->Loci.GetCount(), 1);
    EXPECT_EQ(logic->FindPanelNode(Alpha())->Markers.size(), 1u);
    // The deleted marker was the current one. The selection falls back to its panel, so no pointer
    // to the removed marker remains in use.
    EXPECT_EQ(logic->GetCurrentMarker(), nullptr);
    EXPECT_EQ(logic->SelectedPanel(), Alpha());

    // A marker the editor removed loses its node; one it added gains one.
    ClLocus *a2 = Alpha()->Loci.GetItem(0);
    logic->SelectNode(Alpha(), a2);
    Alpha()->Loci.Delete(a2);
    logic->PanelEditorMarkerChanged(a2);
    EXPECT_TRUE(logic->FindPanelNode(Alpha())->Markers.empty());
    EXPECT_EQ(logic->GetCurrentMarker(), nullptr);
    AddMarker(*Alpha(), "A3", 3, {300});
    logic->PanelEditorMarkerChanged(Alpha()->Loci.GetItem(0));
    EXPECT_EQ(logic->FindPanelNode(Alpha())->Markers.size(), 1u);
}

TEST_F(PanelManagerLogicTest, ImportedPanelFilesGetLibraryNames)
{
    ClPanel odd;
    // The library name is made character by character. The two dots, both slashes and the space
    // each become an underscore, so "../Kit v2/x" turns into "___Kit_v2_x". The file name adds one
    // more underscore from its "BXPanel_" prefix, which makes four in a row.
    odd.PanelName = "../Kit v2/x";
    AddMarker(odd, "M", 0, {100});
    const std::string path = folder.File("odd.xml");
    ASSERT_TRUE(SavePanelXml(odd, path));
    // An XML file that defines entities: they are not expanded, the file is not read beyond itself.
    const std::string xxe = folder.File("xxe.xml");
    // Takes the panel just saved from its root element on and puts a new prolog with the entity in
    // front, so the file is a valid panel apart from that.
    WriteFileText(xxe, "<?xml version=\"1.0\"?>\n<!DOCTYPE Panel [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n" +
                           ReadFileText(path).substr(ReadFileText(path).find("<Panel")));
    std::string text = ReadFileText(xxe);
    // Replaces the 11 characters of the panel's name with a reference to the entity. If a reader
    // expanded it, the content of the named file would become the panel's name.
    text.replace(text.find("../Kit v2/x"), 11, "&e;");
    WriteFileText(xxe, text);
    logic->Dialogs.ChoosePanelFiles = [&](const std::string &start) {
        EXPECT_EQ(start, "");
        // The missing file stands in the middle on purpose: its failure is reported, and the file
        // after it must still be imported.
        return std::vector<std::string>{path, folder.File("missing.xml"), xxe};
    };
    EXPECT_TRUE(logic->ImportPanels());
    ASSERT_NE(library.FindPanel("___Kit_v2_x"), nullptr);
    EXPECT_TRUE(fs::exists(PanelFolder() / "BXPanel____Kit_v2_x.xml"));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown[0].text, "Cannot import panel file: " + folder.File("missing.xml"));
    // The entity stays unexpanded text, which the library name turns into "_e_".
    EXPECT_NE(library.FindPanel("_e_"), nullptr);
    // An expanded entity would bring the text of the system's account file into a name, where
    // "root" would be found.
    for (const ClPanel *panel : library.GetVector())
        EXPECT_EQ(panel->GetPanelName().find("root"), std::string::npos) << panel->GetPanelName();
    EXPECT_EQ(FilesOutsideLibrary(), (std::vector<std::string>{"odd.xml", "xxe.xml"}));
    EXPECT_FALSE(logic->PanelNodes().back().Panel == nullptr);

    // An empty list is what a cancelled file dialog gives, and it makes ImportPanels return false.
    // The import above returned true although one of its three files failed.
    logic->Dialogs.ChoosePanelFiles = [](const std::string &) { return std::vector<std::string>(); };
    EXPECT_FALSE(logic->ImportPanels());
}

TEST_F(PanelManagerLogicTest, GeneMapperKitsImportThroughTheManager)
{
    const struct {
        const char *panels, *bins, *name;
        int markers, bins_;
    } kits[] = {
        {"Identifiler_Panels_v1.txt", "Identifiler_Bins_v1.txt", "Identifiler_Panels_v1", 16, 205},
        {"PowerPlex_ESX17_Panels_IDX_v2.0.txt", "PowerPlex_ESX17_Bins_IDX_v2.0.txt", "PowerPlex_ESX_17_IDX_v2_0", 17,
         425},
        {"PowerPlex_Fusion_Panels_IDX_v1.0.txt", "PowerPlex_Fusion_Bins_IDX_v1.0.txt",
         "PowerPlex_Fusion_Panels_IDX_v1_0", 24, 591},
    };
    for (const auto &kit : kits) {
        SCOPED_TRACE(kit.panels);
        // Stands in for the import dialog: it reads the panel file and the bin file of the kit and
        // marks every panel found as selected. An empty optional would mean that the dialog was
        // cancelled.
        logic->Dialogs.ImportGeneMapper = [&] {
            ClGeneMapperImport import;
            EXPECT_TRUE(import.ImportForeignPanelFile(TestDataPath(std::string("panels/") + kit.panels)));
            EXPECT_TRUE(import.ImportForeignBinFile(TestDataPath(std::string("panels/") + kit.bins)));
            for (GMPanel &panel : import.Panels)
                panel.Selected = 1;
            return std::optional<std::vector<GMPanel>>(import.Panels);
        };
        logic->ImportGeneMapperClick();
        ClPanel *panel = library.FindPanel(kit.name);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(logic->GetCurrentPanel(), panel);
        EXPECT_EQ(panel->Loci.GetCount(), kit.markers);
        // Bins belong to their markers, so the kit's total is the sum over all its markers.
        int bins = 0;
        for (const ClLocus *marker : panel->Loci.GetVector())
            bins += marker->GetCount();
        EXPECT_EQ(bins, kit.bins_);
        ClPanel back;
        // The list of file names runs parallel to the panels: the same index gives a panel and its
        // file. Reading that file proves that the import also saved the panel.
        ASSERT_TRUE(back.LoadFromFile(*library.FileNames.GetItem(library.IndexOf(panel))));
        EXPECT_EQ(back.GetPanelName(), kit.name);
        EXPECT_EQ(back.Loci.GetCount(), kit.markers);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.shown[0].text;

    // A second import under a new name keeps that name: no two panels share one.
    messages.answers = {En_MsgResult::No};
    inputs.answers = {std::string("Second")};
    logic->ImportGeneMapperClick();
    ASSERT_NE(library.FindPanel("Second"), nullptr);
    // The lookup by name and the lookup by object must give the same index. They would differ if
    // the second import had taken the old name as well and the two searches met different panels.
    EXPECT_EQ(library.IndexOfPanel("PowerPlex_Fusion_Panels_IDX_v1_0"),
              library.IndexOf(library.FindPanel("PowerPlex_Fusion_Panels_IDX_v1_0")));
    int named = 0;
    for (const ClPanel *panel : library.GetVector())
        named += panel->GetPanelName() == "PowerPlex_Fusion_Panels_IDX_v1_0" ? 1 : 0;
    EXPECT_EQ(named, 1);

    // Long bin names are cut to the label's 15 characters.
    GMPanel record;
    record.Name = "Long";
    record.Markers.push_back({"M", 2, 0, 100, 120, {{"ABCDEFGHIJKLMNOPQRST", 110, 110, 0.5f, 0.5f, false}}});
    // Adds the record directly, without the import dialog. The bin's name has 20 letters, of which
    // A to O remain.
    ClPanel *added = logic->AddGeneMapperPanel(record);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Loci.GetItem(0)->GetItem(0)->GetLabel(), "ABCDEFGHIJKLMNO");
}

TEST_F(PanelManagerLogicTest, ExportOfTheProjectPanelNeedsOne)
{
    // The fixture has given the logic no project panel, so the command ends with its message
    // before a file is chosen.
    logic->ExportProjectPanelClick();
    EXPECT_EQ(Texts(), std::vector<std::string>{"No panel can be export!"});
}

TEST(PanelManagerRules, WholeBasePairBins)
{
    // The expected sizes fit a lower limit rounded to the nearest whole number and an upper limit
    // cut to a whole number and left out. From 100.3 to 110.8 that is 100 up to 109. From 99.6 to
    // 100.4 both become 100, which leaves no bin, and neither do two limits of -1.
    const struct {
        float lower, upper;
        std::vector<float> sizes;
    } cases[] = {
        {100.3f, 110.8f, {100, 101, 102, 103, 104, 105, 106, 107, 108, 109}},
        {99.6f, 100.4f, {}},
        {-1.0f, -1.0f, {}},
        {20.0f, 22.0f, {20, 21}},
    };
    for (const auto &c : cases) {
        ClPanel panel;
        AddMarker(panel, "M", 0, {});
        ClLocus *marker = panel.Loci.GetItem(0);
        marker->LowerBoundary = c.lower;
        marker->UpperBoundary = c.upper;
        BuildWholeBasePairBins(panel);
        std::vector<float> sizes;
        for (const St_Allele *bin : marker->GetVector()) {
            sizes.push_back(bin->Size);
            EXPECT_EQ(bin->DefSize, bin->Size);
            EXPECT_EQ(bin->GetLabel(), std::to_string(int(bin->Size)));
            // With half a base pair to each side neighbouring bins meet without a gap: 100 reaches
            // up to 100.5, where 101 begins.
            EXPECT_EQ(bin->Left_Binning, 0.5f);
        }
        EXPECT_EQ(sizes, c.sizes) << c.lower << "-" << c.upper;
        if (!c.sizes.empty()) {
            // The marker must hold its outer bins completely. With a lower limit of 100.3 the bin
            // at 100 reaches down to 99.5, so that boundary has to move; the upper limit of 110.8
            // already lies beyond 109.5. A marker without bins is not checked.
            EXPECT_LE(marker->LowerBoundary, c.sizes.front() - 0.5f);
            EXPECT_GE(marker->UpperBoundary, c.sizes.back() + 0.5f);
        }
    }
}

TEST(PanelManagerRules, BinSizesAreCopiedPairwise)
{
    ClPanel target, source;
    AddMarker(target, "T1", 0, {100, 110, 120});
    // Shorter than its partner in bins but with one marker more in the panel, so both kinds of
    // leftover are covered.
    AddMarker(source, "S1", 0, {101, 111});
    AddMarker(source, "S2", 1, {201});
    CopyBinSizes(target, source);
    ASSERT_EQ(target.Loci.GetCount(), 1);
    const ClLocus *t = target.Loci.GetItem(0);
    EXPECT_EQ(t->GetItem(0)->Size, 101.0f);
    EXPECT_EQ(t->GetItem(1)->Size, 111.0f);
    // Markers and bins are paired by position. T1's third bin has no partner and keeps 120, and S2
    // has no partner marker and adds nothing to the target.
    EXPECT_EQ(t->GetItem(2)->Size, 120.0f);
    // Only Size is copied; DefSize and the marker's title remain the target's own.
    EXPECT_EQ(t->GetItem(0)->DefSize, 100.0f);
    EXPECT_EQ(t->GetMarkerTitle(), "T1");
}

TEST(PanelManagerRules, NewPanelFormChecks)
{
    // Both ends of the width range are allowed: 0.1 and 100 pass, while 0.09 and 100.5 do not. The
    // whole text must be a number, so "1a" fails. The width is looked at only when it is fixed,
    // which is why "junk" passes in the last row.
    const struct {
        const char *name;
        bool fix;
        const char *width;
        const char *message;
    } cases[] = {
        {"", false, "0.5", "Please input panel name!"},
        {"  ", false, "0.5", ""},
        {"P", true, "0.1", ""},
        {"P", true, "100", ""},
        {"P", true, "0.09", "Invalid bin width!"},
        {"P", true, "100.5", "Invalid bin width!"},
        {"P", true, "1a", "Invalid bin width!"},
        {"P", true, "", "Invalid bin width!"},
        {"P", false, "junk", ""},
    };
    for (const auto &c : cases) {
        const St_NewPanelCheck check = CheckNewPanelForm(c.name, c.fix, c.width);
        EXPECT_EQ(check.Message, c.message) << "'" << c.name << "' " << c.width;
    }
    EXPECT_EQ(CheckNewPanelForm("P", true, "x").Field, En_NewPanelField::BinWidth);
    // Both fields are wrong here. The name is checked first, so it is the field reported.
    EXPECT_EQ(CheckNewPanelForm("", true, "x").Field, En_NewPanelField::Name);
    // The position in the list is not the type's code: code 4 stands at item 1, while code 6
    // happens to stand at item 6.
    EXPECT_EQ(AnalysisTypeItemOf(4), 1);
    EXPECT_EQ(AnalysisTypeItemOf(6), 6);
    EXPECT_EQ(std::string(NewPanelAnalysisTypes()[1].Text), "Fragment (Plant)");
}

TEST(PanelManagerRules, ActionHelpTable)
{
    const std::vector<St_ActionHelpRow> &rows = PanelEditorActionHelp();
    ASSERT_EQ(rows.size(), 22u);
    int separators = 0;
    // A row with a null title is a separator, which leaves 17 of the 22 rows as real entries.
    for (const St_ActionHelpRow &row : rows)
        separators += row.Title ? 0 : 1;
    EXPECT_EQ(separators, 5);
    // The two spaces after the comma belong to the text; tidying them in the table would make this
    // search fail.
    EXPECT_NE(std::string(rows[11].Text).find("shadow),  then"), std::string::npos);
}

} // namespace

namespace {

// Samples with a size-call score and an allele layer, or disabled.
class PanelManagerSamplesTest : public PanelManagerLogicTest {
protected:
    // A positive score also gets a trace layer of 5 by 20 zeros, since a score alone is not the
    // whole of a sized sample. Samples with a score of zero or below are left without a layer.
    ClSample *AddSample(const std::string &name, int16_t score, bool disabled = false)
    {
        ClSample *sample = samples.AddNewSample();
        sample->Path = name;
        sample->Status.SizeCallScore = score;
        sample->Status.Disabled = disabled ? 1 : 0;
        if (score > 0)
            sample->AlleleData.Traces.GetMatrix().Resize(5, 20, 0.0f);
        return sample;
    }

    ClSampleArray samples;
};

TEST_F(PanelManagerSamplesTest, NewListsShowTheFirst384AndTheSameListShowsAgainWhatWasShown)
{
    samples.DyeCount = 4;
    for (int i = 0; i < 500; ++i)
        AddSample("S" + std::to_string(i), 90);
    logic->SetSamples(&samples, 6);
    EXPECT_EQ(logic->ShownSamples().size(), 384u);
    EXPECT_EQ(editor.Samples.size(), 384u);
    EXPECT_EQ(editor.DyeCount, 4);
    EXPECT_EQ(logic->SampleNodes().size(), 500u);
    EXPECT_EQ(logic->SampleTreeDivisor(), 2);
    // The image number is raised by one for a sample that is shown. Item 0 is among the first 384;
    // item 499 is in the tree but beyond that limit, so it has the plain image.
    EXPECT_EQ(logic->SampleImage(samples.GetItem(0)), SampleImagePass + 1);
    EXPECT_EQ(logic->SampleImage(samples.GetItem(499)), SampleImagePass);

    logic->SampleSelection = {samples.GetItem(3), samples.GetItem(7)};
    logic->DeselectSamplesClick();
    logic->SetSamples(&samples, 6);
    // Setting the same list again keeps the choice made so far, 384 less the 2 that were
    // de-selected. Treated as a new list it would show 384 again.
    EXPECT_EQ(logic->ShownSamples().size(), 382u);

    logic->SetSamples(nullptr, 0);
    EXPECT_TRUE(logic->ShownSamples().empty());
    EXPECT_TRUE(logic->SampleNodes().empty());
    // Without a list there is no dye count to take over, so the editor falls back from the list's
    // 4 to 5.
    EXPECT_EQ(editor.DyeCount, 5);
    EXPECT_EQ(logic->SampleTreeDivisor(), 3);
}

TEST_F(PanelManagerSamplesTest, ShowingNeedsSizedEnabledSamples)
{
    // One sample for each state: 90 passes, 60 is to be checked, 0 has failed and -1 was not
    // sized. The last one has a good score but is disabled, and being disabled wins.
    ClSample *sized = AddSample("sized", 90);
    ClSample *check = AddSample("check", 60);
    ClSample *failed = AddSample("failed", 0);
    ClSample *unsized = AddSample("unsized", -1);
    ClSample *disabled = AddSample("disabled", 90, true);
    logic->SetSamples(&samples, 0);
    EXPECT_EQ(logic->ShownSamples(), (std::vector<ClSample *>{sized, check}));
    EXPECT_TRUE(messages.shown.empty()); // failures are not reported when the list arrives
    EXPECT_EQ(logic->SampleImage(failed), SampleImageFailed);
    EXPECT_EQ(logic->SampleImage(unsized), SampleImageNotSized);
    EXPECT_EQ(logic->SampleImage(disabled), SampleImageDisabled);
    EXPECT_EQ(logic->SampleImage(check), SampleImageCheck + 1);

    logic->DeselectAllSamplesClick();
    EXPECT_TRUE(logic->ShownSamples().empty());
    logic->SelectAllSamplesClick();
    // Selecting all reports the samples that cannot be shown in a single message without names,
    // and still shows the two sized ones.
    EXPECT_EQ(Texts(), std::vector<std::string>{"No sized data found in some samples, please do size calling first!"});
    EXPECT_EQ(logic->ShownSamples().size(), 2u);

    messages.shown.clear();
    // A disabled sample is passed over silently. Only an enabled one without sized data leads to a
    // message, which then names the sample.
    logic->SampleDoubleClick(disabled);
    EXPECT_TRUE(messages.shown.empty());
    logic->SampleDoubleClick(unsized);
    EXPECT_EQ(Texts(), std::vector<std::string>{"No sized data found in sample 'unsized' , please do size calling first!"});
    // A double click toggles: this sample was already shown, so it is hidden and only "check"
    // remains.
    logic->SampleDoubleClick(sized);
    EXPECT_FALSE(logic->IsShown(sized));

    // Arrow keys without Shift show one sample at a time.
    logic->SampleArrowKeyUp(check, true);
    EXPECT_EQ(logic->ShownSamples(), std::vector<ClSample *>{check});
    logic->SampleArrowKeyUp(sized, false);
    EXPECT_EQ(logic->ShownSamples(), std::vector<ClSample *>{sized});
}

TEST_F(PanelManagerSamplesTest, SortingIsStableWithEqualKeysComparingEqual)
{
    ClSample *b60 = AddSample("b", 60);
    ClSample *a95 = AddSample("a", 95);
    ClSample *b95 = AddSample("b", 95);
    ClSample *a60 = AddSample("a", 60);
    EXPECT_EQ(CompareSampleNodes(*b60, *b95, 0), 0);
    EXPECT_EQ(CompareSampleNodes(*a95, *b95, 1), 0);
    // With mode 1 the higher score comes first, so 95 compares as less than 60.
    EXPECT_LT(CompareSampleNodes(*a95, *b60, 1), 0);
    logic->SetSamples(&samples, 0);
    logic->SortSamples(1);
    EXPECT_EQ(logic->SampleNodes(), (std::vector<ClSample *>{a95, b95, b60, a60}));
    logic->SortSamples(0);
    // The sort by name starts from the order the sort by score left behind. Equal names keep it,
    // so 95 stands before 60 within "a" and within "b"; starting from the list's own order, b60
    // would come before b95.
    EXPECT_EQ(logic->SampleNodes(), (std::vector<ClSample *>{a95, a60, b95, b60}));
    // A new list keeps the sort mode.
    logic->SetSamples(nullptr, 0);
    logic->SetSamples(&samples, 0);
    EXPECT_EQ(logic->GetSortMode(), 0);
    EXPECT_EQ(logic->SampleNodes().front(), a95);
}

} // namespace

namespace {

TEST_F(PanelManagerLogicTest, EditGoesThroughThePanelAndMarkerForm)
{
    std::vector<std::string> captions;
    // The dialog callback is left as it is, so the edit command goes through the real form and
    // only the step that would show it is replaced. The runner is global and the lambda refers to
    // a local list, so the previous runner is put back at the end.
    const TModifyPanelRunner previous = SetModifyPanelRunner([&](ClModifyPanelForm &form) {
        captions.push_back(form.Caption);
        if (form.PanelMode) {
            EXPECT_EQ(form.PanelName, "Alpha");
            form.PanelName = "Renamed";
            form.Ploidy = 4;
        } else {
            EXPECT_EQ(form.MarkerName, "A2");
            form.MarkerName = "A9";
            form.RepeatUnit = 3;
        }
        return true;
    });
    logic->EditClick();
    EXPECT_EQ(logic->GetCurrentPanel()->GetPanelName(), "Renamed");
    EXPECT_EQ(logic->GetCurrentPanel()->n_Ploidy, 4);
    // The same command edits a panel or a marker depending on the selection; with a marker
    // selected, the second call must arrive with PanelMode off.
    logic->SelectNode(logic->GetCurrentPanel(), logic->GetCurrentPanel()->Loci.GetItem(1));
    logic->EditClick();
    EXPECT_EQ(logic->GetCurrentPanel()->Loci.GetItem(1)->GetMarkerTitle(), "A9");
    EXPECT_EQ(logic->GetCurrentPanel()->Loci.GetItem(1)->n_NucleotideRepeats, 3);
    EXPECT_EQ(captions, (std::vector<std::string>{"Edit Panel", "Edit Marker"}));
    SetModifyPanelRunner(previous);
}

} // namespace

namespace {

TEST_F(PanelManagerLogicTest, CreatingOverAnExistingPanel)
{
    // Replacing the current panel empties it; a fixed width reaches every bin of the chosen panel.
    logic->SelectNode(Alpha(), Alpha()->Loci.GetItem(0));
    // The lower-case name still counts as the existing panel. No answer is queued, and the sink's
    // own default lets the replacement go ahead.
    AnswerNewPanel("alpha");
    logic->CreatePanelClick();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text,
              "Panel 'alpha' already exists!\nDo you want to replace it?\nClick 'No' to input a new name");
    EXPECT_EQ(library.GetCount(), 2);
    EXPECT_EQ(Alpha()->Loci.GetCount(), 0);
    EXPECT_TRUE(logic->FindPanelNode(Alpha())->Markers.empty());
    EXPECT_EQ(logic->GetCurrentMarker(), nullptr);
    EXPECT_EQ(editor.Panel, Alpha());

    // Beta is not the current panel at this point. Its marker and bin survive, unlike Alpha's
    // above, and only its settings change.
    logic->Dialogs.NewPanel = [](St_NewPanelRequest &request) {
        request.Name = "Beta";
        request.AnalysisType = 6;
        request.FixBinWidth = true;
        request.BinWidth = 1.0f;
        return true;
    };
    logic->CreatePanelClick();
    EXPECT_EQ(logic->GetCurrentPanel(), Beta());
    // The ploidy comes with the analysis type: the request sets type 6 and no ploidy, and the
    // panel ends up with 10.
    EXPECT_EQ(Beta()->n_Ploidy, 10);
    EXPECT_EQ(Beta()->PanelType, 6);
    ASSERT_EQ(Beta()->Loci.GetItem(0)->GetCount(), 1);
    EXPECT_EQ(Beta()->Loci.GetItem(0)->GetItem(0)->Left_Binning, 1.0f);
    EXPECT_EQ(Beta()->Loci.GetItem(0)->GetItem(0)->Right_Binning, 1.0f);
    EXPECT_EQ(editor.Calls.back(), "SetModified(true, refresh)");
    EXPECT_TRUE(logic->FindPanelNode(Beta())->Expanded);
}

TEST_F(PanelManagerSamplesTest, MatchLadderChecksItsConditionsInOrder)
{
    // Fails the test if it is called, because each of the three attempts below has to stop before
    // a ladder is chosen.
    logic->Dialogs.SelectLadder = [](const std::vector<ClSample *> &, ClSample *) -> ClSample * {
        ADD_FAILURE() << "no ladder is asked for";
        return nullptr;
    };
    // Each attempt meets one condition more than the one before: first no panel, then a panel but
    // no samples, then both but without the right. The order of the messages shows the order of
    // the checks.
    logic->SelectPanel("missing");
    logic->MatchLadderClick();
    logic->SelectPanel("Alpha");
    logic->MatchLadderClick();
    ClSample *ladder = AddSample("ladder", 90, true);
    ClSample *shown = AddSample("shown", 90);
    logic->SetSamples(&samples, 0);
    FragConfig.DoSecurityProtect = true;
    logic->MatchLadderClick();
    FragConfig.DoSecurityProtect = false;
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[0].text, "Please select a panel first!");
    EXPECT_EQ(messages.shown[0].caption, "Inform");
    EXPECT_EQ(messages.shown[1].text, "No sample to match panel!");
    EXPECT_NE(messages.shown[2].text.find("\"Edit Panel\" is refused."), std::string::npos);

    // A disabled ladder ends the command silently after the tree's selection was hidden.
    messages.shown.clear();
    // Without a reference sample the command has to find its own suggestion, and the first sample
    // in the list is disabled, so the suggestion must be the second.
    samples.GetItem(0)->ReferenceSample = nullptr;
    ClSample *offered = nullptr;
    logic->Dialogs.SelectLadder = [&](const std::vector<ClSample *> &listed, ClSample *preselected) {
        // The dialog lists the disabled sample as well, which is how it can be chosen here.
        EXPECT_EQ(listed.size(), 2u);
        offered = preselected;
        return ladder;
    };
    logic->SampleSelection = {shown};
    logic->MatchLadderClick();
    EXPECT_EQ(offered, shown); // no reference sample: the first shown one
    // The selected sample was hidden before the ladder was found to be disabled, and it is not
    // shown again.
    EXPECT_TRUE(logic->ShownSamples().empty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_FALSE(editor.Modified);
}

TEST_F(PanelManagerSamplesTest, SamplesDeletedFromTheListAreNotShownAgain)
{
    AddSample("kept", 90);
    ClSample *gone = AddSample("gone", 90);
    logic->SetSamples(&samples, 0);
    ASSERT_EQ(logic->ShownSamples().size(), 2u);
    // The list object stays the same while one of its samples goes. Setting it again normally
    // keeps what was shown, so the logic must first drop samples that are no longer in the list,
    // or it would hold a pointer to a deleted one.
    samples.DeleteSample(gone);
    logic->SetSamples(&samples, 0);
    EXPECT_EQ(logic->ShownSamples(), std::vector<ClSample *>{samples.GetItem(0)});
    EXPECT_EQ(logic->SampleNodes().size(), 1u);
}

} // namespace
