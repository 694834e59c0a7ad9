/*
 * Runs the size-standard manager's model against a temporary library folder, with message and
 * input boxes that are recorded and answered from lists filled in advance. The base fixture saves
 * three small standards and leaves the first one in the editor; a test then edits through the
 * editor, gives the model a command, and compares the library in memory, the files on disk and the
 * recorded messages. A derived fixture adds a project with four real runs for the matching tests.
 * FragConfig and ProgressDlg are global and outlive a test, so what a test changes there has to be
 * put back.
 */
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "editors/sizestd/SizeManagerModel.h"
#include "editors/sizestd/SizeStdEditor.h"
#include "panels/library/LibraryFiles.h"
#include "panels/library/SizeManager.h"
#include "panels/model/ForeignSizeStandard.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The constructor body runs after the members exist, so the model is built over an empty library
// and learns of the standards only through RebuildStandards. A test that adds standards later has
// the same duty before it relies on the model's list.
class SizeManagerModelTest : public ::testing::Test {
protected:
    SizeManagerModelTest()
    {
        // With this global flag set, edits and library commands are refused, so even the setup
        // needs it cleared first.
        FragConfig.DoSecurityProtect = false;
        // Loading comes first because it gives the library its folder; the saves in AddStandard
        // need one to write to.
        library.LoadAllSizeStandards(folder.Path().string());
        AddStandard("Alpha", {50.0f, 100.0f, 150.0f});
        AddStandard("Beta", {60.0f, 120.0f});
        AddStandard("Gamma", {75.0f, 200.0f});
        model.RebuildStandards();
        // Every insertion gets the answer 125, whatever size was proposed. In Alpha that lands
        // between 100 and 150; a second insertion there is refused as a duplicate.
        editor.AskSizeValues = [](St_SizeValues &values) {
            values.Size = 125.0f;
            return true;
        };
    }
    ~SizeManagerModelTest() override { FragConfig.DoSecurityProtect = false; }

    // Saves at once, so that the file is the baseline which reloading and discarding return to.
    // The returned pointer belongs to the library and must not be used after DeleteSizeStandard.
    ClSizeStandard *AddStandard(std::string name, const std::vector<float> &sizes)
    {
        ClSizeStandard *standard = library.CreateSizeStandard(name);
        standard->Sizes = sizes;
        // The flags run parallel to Sizes, one entry per size, and 1 means the size is enabled.
        standard->SIZESTDFLAG.assign(sizes.size(), 1);
        EXPECT_TRUE(library.SaveSizeStandard(standard));
        return standard;
    }

    // Gives the texts in the order shown since messages.shown was last cleared, so one comparison
    // checks number, order and wording together.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const St_ShownMessage &m : messages.shown)
            texts.push_back(m.text);
        return texts;
    }

    std::string LibraryFolder() const { return library.Folder(); }

    // Members are destroyed in reverse order: the folder is declared ahead of the library so that
    // it outlives it, and the model comes last because it refers to both the library and the
    // editor.
    TempFolder folder;
    // Import sources and export targets go here, since the model refuses to import a file that
    // lies in the library itself.
    TempFolder outside;
    ClRecordingMessageSink messages;
    ClRecordingInputSink inputs;
    ClSizeManager library;
    ClSizeStdEditor editor;
    ClSizeManagerModel model{library, editor};
};

// The standard shown must be the same object in library, model and editor, not merely an equal
// one. Dye 4 is the last of five, counted from 0.
TEST_F(SizeManagerModelTest, OpensOnTheFirstStandardWithoutSamples)
{
    EXPECT_EQ(model.StandardNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
    EXPECT_EQ(model.CurrentIndex(), 0);
    EXPECT_EQ(editor.GetSizeStandard(), library.Standards.GetItem(0));
    model.SetSamples(nullptr);
    EXPECT_TRUE(model.SampleRows().empty());
    EXPECT_DOUBLE_EQ(model.SampleTreeShare(), 1.0 / 3.0);
    EXPECT_EQ(editor.GetDyeCount(), 5);
    EXPECT_EQ(editor.GetDye(), 4);
    EXPECT_EQ(editor.GetSizeStandard(), model.GetCurrentSizeStandard());
    // Each command reports the lack of samples for itself, hence the same text twice.
    model.MatchAll();
    model.MatchSelected();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"No samples loaded!", "No samples loaded!"}));
}

// Answering No keeps the edit in memory but clears the modified mark, so Alpha has four sizes in
// memory and three in its file, and coming back to it raises no second question.
TEST_F(SizeManagerModelTest, SwitchingFromAModifiedStandardAsksOnce)
{
    ClSizeStandard *alpha = library.Standards.GetItem(0);
    // The -1 means that no scan goes with the size; the proposed 0 is replaced by the dialog's
    // 125.
    ASSERT_TRUE(editor.InsertSize(0.0f, -1));
    messages.answers = {En_MsgResult::No};
    model.StandardSelected(1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Size Standard 'Alpha' has been changed, save the changes?");
    EXPECT_EQ(messages.shown[0].caption, "Confirm");
    // The edit lives on in memory, unsaved and no longer marked.
    model.StandardSelected(0);
    EXPECT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(alpha->Sizes.size(), 4u);
    EXPECT_FALSE(editor.IsModified());
    // A separate object reads the file, so the check cannot disturb the standard held by the
    // library.
    ClSizeStandard onDisk;
    ASSERT_EQ(onDisk.LoadFromFile(library.GetSizeStandardFileName("Alpha")), 1);
    EXPECT_EQ(onDisk.Sizes.size(), 3u);

    // Yes saves.
    ASSERT_TRUE(editor.InsertSize(0.0f, -1) == false); // 125 is there already
    editor.SelectSize(0);
    // The new answer turns the selected 50 into 40, which is still the smallest size and keeps its
    // place.
    editor.AskSizeValues = [](St_SizeValues &values) {
        values.Size = 40.0f;
        return true;
    };
    ASSERT_TRUE(editor.EditSelectedSize());
    messages.answers = {En_MsgResult::Yes};
    model.StandardSelected(2);
    ASSERT_EQ(onDisk.LoadFromFile(library.GetSizeStandardFileName("Alpha")), 1);
    // Yes writes the whole standard as it is in memory: the new 40 and also the 125 whose saving
    // was declined earlier.
    EXPECT_EQ(onDisk.Sizes, (std::vector<float>{40.0f, 100.0f, 125.0f, 150.0f}));
}

// Unlike the answer No, a missing right drops the edit from memory too: Alpha goes from four sizes
// back to the three in its file. The user can only acknowledge this, so the box has just an Ok
// button.
TEST_F(SizeManagerModelTest, WithoutTheRightChangesAreNotSaved)
{
    ClSizeStandard *alpha = library.Standards.GetItem(0);
    ASSERT_TRUE(editor.InsertSize(0.0f, -1));
    // The right is withdrawn only after the insertion, which would otherwise be refused itself and
    // leave nothing to discard.
    FragConfig.DoSecurityProtect = true;
    model.SaveChanges();
    model.StandardSelected(1);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_NE(messages.shown[0].text.find("\"Edit Size\" is refused."), std::string::npos);
    EXPECT_EQ(messages.shown[1].text, "Size Standard 'Alpha' has been changed, but you have no right to save the "
                                      "changes. They are discarded.");
    EXPECT_EQ(messages.shown[1].buttons, En_MsgButtons::Ok);
    EXPECT_EQ(alpha->Sizes.size(), 3u);
    ClSizeStandard onDisk;
    ASSERT_EQ(onDisk.LoadFromFile(library.GetSizeStandardFileName("Alpha")), 1);
    EXPECT_EQ(onDisk.Sizes.size(), 3u);
    // No library command runs either.
    model.NewSizeStandard();
    model.DeleteCurrent();
    model.MatchAll();
    EXPECT_EQ(library.Standards.GetCount(), 3);
    // The right is checked before the name prompt, so the user is not asked for a name that could
    // not be used.
    EXPECT_TRUE(inputs.asked.empty());
}

// The typed text survives unchanged as the standard's name, separators included, while the path
// made from it must stay in the library folder. Names and file names may therefore differ, and a
// file has to be found through the library's own paths.
TEST_F(SizeManagerModelTest, TypedNamesStayInsideTheLibraryFolder)
{
    // The answers are used in order: the first by NewSizeStandard, the second by
    // SaveAsNewSizeStandard.
    inputs.answers = {"../../escape", "Copy/of\\Beta"};
    model.NewSizeStandard();
    ASSERT_EQ(library.Standards.GetCount(), 4);
    EXPECT_EQ(model.StandardNames()[3], "../../escape");
    EXPECT_EQ(model.CurrentIndex(), 3);
    model.SaveChanges();
    model.SaveAsNewSizeStandard();
    ASSERT_EQ(library.Standards.GetCount(), 5);
    EXPECT_EQ(model.StandardNames()[4], "Copy/of\\Beta");
    for (int i = 0; i < library.FilePaths.GetCount(); ++i)
        EXPECT_TRUE(IsInsideFolder(*library.FilePaths.GetItem(i), LibraryFolder())) << *library.FilePaths.GetItem(i);
    EXPECT_FALSE(fs::exists(folder.Path().parent_path() / "escape.xml"));
    EXPECT_TRUE(messages.shown.empty());
}

// The copy takes over everything in memory, the unsaved comment and the inserted 125 included, and
// becomes the current standard. The source is then read back from its file, so the edit ends up in
// one standard only, and no question about unsaved changes appears.
TEST_F(SizeManagerModelTest, SaveAsCopiesTheEditsAndReloadsTheSource)
{
    ClSizeStandard *alpha = library.Standards.GetItem(0);
    alpha->Comment = "kit";
    ASSERT_TRUE(editor.InsertSize(0.0f, -1));
    inputs.answers = {"Alpha 2"};
    model.SaveAsNewSizeStandard();
    ASSERT_EQ(library.Standards.GetCount(), 4);
    ClSizeStandard *copy = library.Standards.GetItem(3);
    EXPECT_EQ(model.GetCurrentSizeStandard(), copy);
    EXPECT_EQ(copy->Name, "Alpha 2");
    EXPECT_EQ(copy->Comment, "kit");
    EXPECT_EQ(copy->Sizes, (std::vector<float>{50.0f, 100.0f, 125.0f, 150.0f}));
    EXPECT_EQ(alpha->Sizes.size(), 3u); // the source is back as saved
    EXPECT_TRUE(messages.shown.empty());
}

// Each round removes the last entry, so the one before it becomes current. From three standards,
// deleting index 2 leaves two with index 1 current, then one with index 0, then none with index -1
// and a null standard in the editor.
TEST_F(SizeManagerModelTest, DeletingTheCurrentStandardShowsTheNextOrNone)
{
    for (int expectedCount : {2, 1, 0}) {
        messages.answers = {En_MsgResult::Yes};
        model.StandardSelected(expectedCount); // the last one
        model.DeleteCurrent();
        EXPECT_EQ(library.Standards.GetCount(), expectedCount);
        const int expected = expectedCount - 1;
        EXPECT_EQ(model.CurrentIndex(), expected);
        EXPECT_EQ(editor.GetSizeStandard(), model.GetCurrentSizeStandard());
    }
    EXPECT_EQ(editor.GetSizeStandard(), nullptr);
    // Deleting must remove the file as well, or the standard would return at the next load of the
    // folder.
    EXPECT_TRUE(ListLibraryFiles(LibraryFolder(), "BXSize_").empty());
}

TEST_F(SizeManagerModelTest, ImportChecksTheFolderTheNameAndTheFormat)
{
    // A file of the library itself.
    std::vector<std::string> chosen = {library.GetSizeStandardFileName("Beta")};
    // The callback captures the list by reference, so a later assignment to chosen decides what
    // the next import reads.
    model.ChooseOwnImportFiles = [&chosen] { return chosen; };
    model.ImportOwnFiles();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot import the opened size standard!"});

    // A name clash renamed by the user keeps the new name.
    ClSizeStandard read;
    read.Name = "Beta";
    read.Sizes = {35.0f, 70.0f};
    read.SIZESTDFLAG = {1, 1};
    chosen = {outside.File("beta.xml")};
    ASSERT_TRUE(read.SaveToFile(chosen[0]));
    messages.shown.clear();
    // No declines the message about the clash and leads to the name prompt, which takes its name
    // from inputs.answers.
    messages.answers = {En_MsgResult::No};
    inputs.answers = {"Beta (imported)"};
    model.ImportOwnFiles();
    ASSERT_EQ(library.Standards.GetCount(), 4);
    EXPECT_EQ(model.StandardNames(), (std::vector<std::string>{"Alpha", "Beta", "Gamma", "Beta (imported)"}));
    EXPECT_EQ(model.CurrentIndex(), 3);
    // The library's own Beta must keep 60 and 120; the imported sizes belong to the new entry
    // alone.
    EXPECT_EQ(library.Standards.GetItem(1)->Sizes, (std::vector<float>{60.0f, 120.0f}));
    EXPECT_EQ(library.Standards.GetItem(3)->Sizes, (std::vector<float>{35.0f, 70.0f}));

    // Entities of a document type are never expanded from other files.
    WriteFileText(outside.File("secret.txt"), "SECRET");
    const std::string entity = outside.File("entity.xml");
    WriteFileText(entity, "<?xml version=\"1.0\"?>\n<!DOCTYPE x [<!ENTITY e SYSTEM \"file://" +
                          outside.File("secret.txt") +
                          "\">]>\n<SizeStandardContainer><appVersion>Plexotrace</appVersion><xmlSizeStandard>"
                          "<SizeStandardName>Ent&e;</SizeStandardName><SizeStdDefinition>50</SizeStdDefinition>"
                          "</xmlSizeStandard></SizeStandardContainer>");
    chosen = {entity};
    messages.shown.clear();
    model.ImportOwnFiles();
    // This holds whether the file is refused or imported without the entity's text. Neither
    // outcome is fixed here, which is why the number of standards is counted afresh below.
    for (const std::string &name : model.StandardNames())
        EXPECT_EQ(name.find("SECRET"), std::string::npos);

    // The foreign import takes only ".xml" as it is spelt, and asks on a name clash too.
    const std::string foreign = "<SizeStandardContainer><appVersion>X</appVersion><fileVersion>1</fileVersion>"
                                "<xmlSizeStandard><sizeStandardName>Gamma</sizeStandardName><dyeIndex>4</dyeIndex>"
                                "<sizeStdDefinition>35</sizeStdDefinition><sizeStdDefinition>50</sizeStdDefinition>"
                                "</xmlSizeStandard></SizeStandardContainer>";
    std::string path = outside.File("FOREIGN.XML");
    WriteFileText(path, foreign);
    const int before = library.Standards.GetCount();
    // Captured by reference as well: changing path redirects the next foreign import without
    // setting the callback again.
    model.ChooseForeignImportFile = [&path] { return path; };
    model.ImportForeign();
    EXPECT_EQ(library.Standards.GetCount(), before);
    path = outside.File("foreign.xml");
    WriteFileText(path, foreign);
    messages.shown.clear();
    messages.answers = {En_MsgResult::No};
    inputs.answers = {"Gamma (foreign)"};
    model.ImportForeign();
    ASSERT_EQ(library.Standards.GetCount(), before + 1);
    EXPECT_EQ(model.StandardNames().back(), "Gamma (foreign)");
    // New standards are appended, so the count taken before the import is also the index of the
    // imported one.
    EXPECT_EQ(library.Standards.GetItem(before)->Sizes, (std::vector<float>{35.0f, 50.0f}));
    EXPECT_EQ(library.FindSizeStandard("Gamma")->Sizes, (std::vector<float>{75.0f, 200.0f}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].caption, "Size Name");
    // A file that is not a size standard is reported.
    WriteFileText(path, "<nothing/>");
    messages.shown.clear();
    model.ImportForeign();
    EXPECT_EQ(Texts(), std::vector<std::string>{"Cannot import size standard file: " + path});
}

// An export goes to whatever path the callback returns, and the current standard's name is only a
// proposal. Both formats are read back with their own reader instead of being compared as text.
TEST_F(SizeManagerModelTest, ExportReloadAndTheirFailures)
{
    std::vector<std::string> proposed;
    std::string target = outside.File("alpha export.xml");
    // Both captures are by reference: the proposed names pile up for a later check, and each new
    // target steers the next export.
    model.ChooseExportFile = [&proposed, &target](const std::string &name) {
        proposed.push_back(name);
        return target;
    };
    model.ExportOwn();
    ClSizeStandard read;
    ASSERT_EQ(read.LoadFromFile(target), 1);
    EXPECT_EQ(read.Sizes, (std::vector<float>{50.0f, 100.0f, 150.0f}));
    target = outside.File("alpha.xml");
    model.ExportForeign();
    ClABISizeStandard foreign;
    ASSERT_TRUE(ReadForeignSizeStandardXml(foreign, target));
    // The foreign format holds whole numbers, so 50.0 comes back as the integer 50.
    EXPECT_EQ(foreign.Sizes, (std::vector<int32_t>{50, 100, 150}));
    EXPECT_EQ(proposed, (std::vector<std::string>{"Alpha", "Alpha"}));
    // The folder "missing" does not exist, so neither file can be created, and each format reports
    // that in its own words.
    target = outside.File("missing/alpha.xml");
    model.ExportOwn();
    model.ExportForeign();
    EXPECT_EQ(Texts(), (std::vector<std::string>{"Fail to save size standard to file!",
                                                  "Cannot create file \"" + target + "\"."}));

    // Reload drops the edits of the current standard.
    ASSERT_TRUE(editor.InsertSize(0.0f, -1));
    // Reloading goes back to the saved three sizes without asking, and the editor's table and
    // modified mark have to follow the standard.
    model.ReloadCurrent();
    EXPECT_EQ(library.Standards.GetItem(0)->Sizes.size(), 3u);
    EXPECT_FALSE(editor.IsModified());
    EXPECT_EQ(editor.TableRows().size(), 3u);
}

// The shared runs in a project whose standard is the kit's 16-fragment one.
class SizeMatchProjectTest : public SizeManagerModelTest {
protected:
    // ASSERT macros only leave the function they stand in, so callers wrap this helper in
    // ASSERT_NO_FATAL_FAILURE; without it a test would run on with a half-loaded project.
    void LoadProject()
    {
        std::vector<int16_t> flags;
        ASSERT_TRUE(project.LoadSampleFiles(IdentifilerPlatePaths(1), flags));
        ASSERT_EQ(project.Samples.GetCount(), 4);
        kit = MakeIdentifilerStandard();
        // The name differs from that of the library's standard with the same sizes, so a changed
        // project.SizeStandard.Name shows that a match was applied.
        kit->Name = "Project copy";
        project.SetSizeStandard(kit.get());
        project.SetStandardColor(4);
        // Setting up may mark the project as changed; with the mark cleared, a later true can only
        // come from the command under test.
        project.Modified = false;
        for (ClSample *sample : project.Samples.GetVector())
            starts.push_back(sample->RawData.DataStart);
    }

    // Matching may process the raw data, but it must leave no sizing result and no moved data
    // start in the samples. They must also keep pointing at the project's own standard, not at one
    // in the library.
    void ExpectSamplesIntact()
    {
        for (size_t i = 0; i < project.Samples.GetVector().size(); ++i) {
            const ClSample *sample = project.Samples.GetVector()[i];
            EXPECT_EQ(sample->SizeStandard, &project.SizeStandard);
            EXPECT_FALSE(sample->SizeData.HasData());
            EXPECT_EQ(sample->RawData.DataStart, starts[i]);
        }
    }

    ClProject project;
    std::unique_ptr<ClSizeStandard> kit;
    std::vector<int> starts;
};

TEST_F(SizeMatchProjectTest, MatchAllPicksTheKitStandardAndAppliesItThroughTheProject)
{
    ASSERT_NO_FATAL_FAILURE(LoadProject());
    // A library of real standards only: a few sizes fit anything.
    while (library.Standards.GetCount() > 0)
        ASSERT_TRUE(library.DeleteSizeStandard(library.Standards.GetItem(0)));
    std::unique_ptr<ClSizeStandard> identifiler = MakeIdentifilerStandard();
    AddStandard("Ladder 14", {60, 80, 100, 120, 140, 160, 180, 200, 225, 250, 275, 300, 325, 350});
    AddStandard("Kit 16", identifiler->Sizes);
    // The two other standards share many sizes with the kit's, so the choice depends on how well a
    // whole standard fits the runs.
    AddStandard("LIZ 20", {20, 40, 60, 80, 100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300,
                           314, 320});
    model.RebuildStandards();
    model.SetProject(&project);
    ASSERT_EQ(model.SampleRows().size(), 4u);
    EXPECT_EQ(model.ShownSample(), project.Samples.GetItem(0));
    EXPECT_TRUE(model.SampleRows()[0].Shown);

    model.MatchAll();
    // Comparing with an empty list, rather than testing for emptiness, prints the unexpected
    // messages when it fails.
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    ASSERT_NE(model.GetCurrentSizeStandard(), nullptr);
    EXPECT_EQ(model.GetCurrentSizeStandard()->Name, "Kit 16");
    ASSERT_NE(model.ShownSample(), nullptr);
    // Two of the 16 fragments may go unmatched in the sample shown.
    EXPECT_GE(editor.Matches().size(), 14u);
    EXPECT_GT(editor.Score(), 0);
    // Applied through the project: its own copy, which the samples point at.
    EXPECT_EQ(project.SizeStandard.Name, "Kit 16");
    EXPECT_NE(project.CurrentSizeStandard, model.GetCurrentSizeStandard());
    EXPECT_TRUE(project.Modified);
    // Match All stores the points in the sample as well, whereas MatchSelected leaves them in the
    // editor only.
    EXPECT_EQ(model.ShownSample()->MatchedPoints, editor.Matches());
    ExpectSamplesIntact();

    // Deleting the library's standard leaves the project's copy in place.
    messages.answers = {En_MsgResult::Yes};
    model.DeleteCurrent();
    // The sizes are compared with the separately made standard, because the library's object no
    // longer exists at this point.
    EXPECT_EQ(project.SizeStandard.Sizes, identifiler->Sizes);
}

TEST_F(SizeMatchProjectTest, MatchSelectedShowsATypicalSampleWithoutChangingTheProject)
{
    ASSERT_NO_FATAL_FAILURE(LoadProject());
    AddStandard("Kit 16", MakeIdentifilerStandard()->Sizes);
    model.SetProject(&project);
    // The kit's standard was added after Alpha, Beta and Gamma, so its index is 3.
    model.StandardSelected(3);
    model.MatchSelected();
    EXPECT_EQ(Texts(), std::vector<std::string>{});
    ASSERT_NE(model.ShownSample(), nullptr);
    EXPECT_GT(editor.Score(), 50);
    // The result lives in the editor alone: neither the modified mark, the project's standard nor
    // any sample's matched points may change.
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(project.SizeStandard.Name, "Project copy");
    for (ClSample *sample : project.Samples.GetVector())
        EXPECT_TRUE(sample->MatchedPoints.empty());
    ExpectSamplesIntact();

    // Right 10 refused: nothing is matched.
    FragConfig.DoSecurityProtect = true;
    // Without clearing, the points of the earlier match would still be there and the final check
    // could not tell a refusal from a new match.
    editor.ClearMatches();
    model.MatchSelected();
    model.MatchAll();
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_TRUE(editor.Matches().empty());
}

// A progress window whose Cancel is pressed at the given log line.
class ClCancellingView : public IProgressView {
public:
    // Registers itself with the model it is given, which must outlive the view.
    ClCancellingView(ClProgressModel &model, int cancelAt) : m_model(model), m_cancelAt(cancelAt)
    {
        m_model.SetView(this);
    }
    // The progress model is global, so the view has to sign off or the model would keep a pointer
    // to a destroyed object.
    ~ClCancellingView() override { m_model.SetView(nullptr); }
    void Refresh() override {}
    void ProcessMessages(int) override
    {
        // Equality makes the press happen once: with cancelAt 2, the first call passes, the second
        // presses and releases Cancel, and later calls do nothing.
        if (++m_rounds == m_cancelAt) {
            m_model.CancelMouseDown();
            m_model.CancelMouseUp();
        }
    }
    void ShowWindow() override {}
    void HideWindow() override {}
    bool IsWindowVisible() const override { return false; }
    // Counted so that a test can tell whether the window was shown modally.
    void ShowModal() override { ++modalShown; }
    void ScrollLogToEnd() override {}
    void DisableForeground() override {}
    void EnableForeground() override {}
    int modalShown = 0;

private:
    ClProgressModel &m_model;
    int m_cancelAt;
    int m_rounds = 0;
};

// The state is recorded before the run and compared afterwards: shown sample, matches, current
// index and project must all be as they were. A cancelled run therefore may not apply a partial
// result.
TEST_F(SizeMatchProjectTest, ACancelledMatchAllChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(LoadProject());
    AddStandard("Kit 16", MakeIdentifilerStandard()->Sizes);
    model.RebuildStandards();
    model.SetProject(&project);
    model.StandardSelected(1);
    ClSample *shown = model.ShownSample();
    const std::vector<St_Point> matches = editor.Matches();
    // Cancelling at the second round lets the run get under way first, so the test covers undoing
    // work and not just refusing to start.
    ClCancellingView view(*ProgressDlg, 2);
    model.MatchAll();
    EXPECT_EQ(view.modalShown, 0);
    EXPECT_NE(ProgressDlg->LogText().find("User canceled"), std::string::npos);
    EXPECT_EQ(model.ShownSample(), shown);
    EXPECT_EQ(editor.Matches(), matches);
    EXPECT_EQ(model.CurrentIndex(), 1);
    EXPECT_FALSE(project.Modified);
    EXPECT_EQ(project.SizeStandard.Name, "Project copy");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SizeMatchProjectTest, BrowsingShowsOneSampleAtATime)
{
    ASSERT_NO_FATAL_FAILURE(LoadProject());
    model.SetProject(&project);
    // With samples the tree takes half of the space, against a third when there are none.
    EXPECT_DOUBLE_EQ(model.SampleTreeShare(), 0.5);
    model.ShowSampleRow(0);
    EXPECT_EQ(model.ShownSample(), project.Samples.GetItem(0));
    model.ShowSampleRow(2);
    EXPECT_EQ(model.ShownSample(), project.Samples.GetItem(2));
    EXPECT_EQ(editor.GetSample(), project.Samples.GetItem(2));
    // Adding up the flags catches an earlier row that stays marked when another one is shown.
    int shown = 0;
    for (const ClSizeManagerModel::St_SampleRow &row : model.SampleRows())
        shown += row.Shown ? 1 : 0;
    EXPECT_EQ(shown, 1);
    // Reopened over the same samples, the shown sample stays.
    model.SetProject(&project);
    EXPECT_EQ(model.ShownSample(), project.Samples.GetItem(2));
    // A sample without raw data is refused.
    project.Samples.GetItem(1)->RawData.Traces.Reset();
    model.ShowSampleRow(1);
    EXPECT_EQ(Texts(), std::vector<std::string>{"No raw data found in this sample, please do size calling first!"});
    // The refused sample does not fall back to the one shown before: afterwards no sample is shown
    // at all.
    EXPECT_EQ(model.ShownSample(), nullptr);
    model.SetProject(nullptr);
    EXPECT_TRUE(model.SampleRows().empty());
}

} // namespace
