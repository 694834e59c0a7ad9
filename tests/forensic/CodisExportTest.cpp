// The road from the export window to the file: codis.ini, the window's
// logic, the list editor, the repeated-number question, the file choice and
// the failures, with the window and the file dialog scripted.
#include "modules/forensic/codis/CodisExport.h"

#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>

namespace {

// Scripted window and file dialog.
struct ScriptedUi : ICodisExportUi {
    std::vector<std::function<bool(ClCodisForm &)>> forms; // one per showing; OK when true
    bool chooseFile = true;
    std::string path;
    // Counts from 1 in the order of the filter text: 1 is the CMF 3.0 entry and 2 the CMF 1.0
    // entry.
    int filterIndex = 1;
    // Counts the showings of the window and also picks the script for the next one.
    int shown = 0;
    std::vector<std::pair<std::string, std::string>> events;

    bool RunCodisForm(ClCodisForm &form) override
    {
        // The number of this showing before it is counted, so the first showing runs forms[0].
        const std::size_t n = static_cast<std::size_t>(shown++);
        // A showing beyond the script acts as Cancel. Code that shows the window again after a
        // refusal therefore ends instead of looping, and the tests rely on this for their -1
        // results.
        return n < forms.size() && forms[n](form);
    }
    bool ChooseExportFile(const std::string &filter, const std::string &defaultExtension, std::string &chosen,
                          int &index) override
    {
        // Checked on each call, because filterIndex means something only as long as the filter
        // entries keep this order.
        EXPECT_EQ(filter, "Codis CMF3.0 Files(*.xml)|*.xml;|Codis CMF1.0 Files(*.dat)|*.dat");
        EXPECT_EQ(defaultExtension, "xml");
        // The path is handed over even when the choice is refused, so the caller has to go by the
        // returned value.
        chosen = path;
        index = filterIndex;
        return chooseFile;
    }
    void LogEvent(const std::string &event, const std::string &detail) override { events.emplace_back(event, detail); }
};

bool PressOk(ClCodisForm &) { return true; }

// Records with one called marker each; numbers are the specimen numbers.
struct Records {
    // Builds blocks and peaks first and the caps in a second pass. The caps point into the peaks
    // vector, which may move its elements while it grows, so their addresses can be taken only
    // once it is complete.
    explicit Records(const std::vector<std::string> &numbers)
    {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            blocks.push_back(std::make_unique<St_CodisSpecimen>());
            // Copies into fixed fields without a length check, so the tests have to pass short
            // numbers.
            std::strcpy(blocks.back()->Fields[cfSpecimenNumber], numbers[i].c_str());
            // The sample name differs from the specimen number in every record, which lets the
            // tests see which of the two a specimen type picks.
            std::strcpy(blocks.back()->Fields[cfSampleName], ("name" + std::to_string(i)).c_str());
            auto peak = std::make_unique<St_AllelePeak>();
            peak->SetMarkerName("TH01");
            peak->SetAlleleName("8");
            // One marker holding one peak. The pointer stays valid after the move below, because
            // moving a unique_ptr does not move the object it owns.
            peaks.push_back({{peak.get()}});
            owned.push_back(std::move(peak));
        }
        for (std::size_t i = 0; i < numbers.size(); ++i)
            caps.push_back({"Sample " + std::to_string(i), {2024, 1, 2, 3, 4, 5, 0}, blocks[i].get(), &peaks[i]});
    }
    std::vector<std::unique_ptr<St_CodisSpecimen>> blocks;
    std::vector<TCodisMarkerPeaks> peaks;
    std::vector<std::unique_ptr<St_AllelePeak>> owned;
    std::vector<St_CodisImportCap> caps;
};

// The window as the user leaves it: index texts as specimen numbers, a short imaging system.
bool IndexNumbersAndShortSystem(ClCodisForm &form)
{
    // This type takes the number text held in the record itself, so records made with 7 and 7
    // still have equal numbers afterwards.
    form.SetSpecimenType(cstSampleIndex);
    // CMF 3.0 allows 20 characters here and the default text has 23, so tests that write such a
    // file need a shorter one.
    form.Settings.ImageSystem = "Plexotrace";
    return true;
}

} // namespace

TEST(CodisSettingsTest, WithoutTheFileTheDefaultsAndEmptyLists)
{
    TempProgramFolder folder;
    St_CodisSettings settings;
    // A missing file counts as success and leaves the defaults. Only a file that exists but can't
    // be read gives false, as a later test shows.
    EXPECT_TRUE(LoadCodisSettings(CodisIniPath(), settings));
    EXPECT_EQ(CodisIniPath(), folder.File("codis.ini"));
    EXPECT_EQ(settings.SourceORI, "Source ORI");
    EXPECT_EQ(settings.DestinationORI, "Lab ORI");
    EXPECT_EQ(settings.ImageSysOrg, "Forensic");
    EXPECT_EQ(settings.ImageSystem, "Brindlecorex Plexotrace");
    EXPECT_TRUE(settings.SpecimenCategories.empty());
    EXPECT_TRUE(settings.PopulationGroups.empty());
}

TEST(CodisSettingsTest, HandNamedKeysAreReadInOrderAndRewrittenAsValueN)
{
    TempProgramFolder folder;
    // The key names in the list sections are arbitrary and out of alphabetical order, one value
    // holds a comma and one is empty. DestinationORI is left out on purpose.
    folder.WriteText("codis.ini", "[Other]\nKeep=1\n"
                                  "[CODISHeader]\nSourceORI=SRC01\nImageSystem=Plexotrace\n"
                                  "[Specimen]\nzeta=Suspect, Known\nalpha=Convicted Offender\nempty=\n"
                                  "[TissueFrom]\nValue0=Blood\n[PopulationGroup]\nx=Caucasian\n");
    St_CodisSettings settings;
    ASSERT_TRUE(LoadCodisSettings(CodisIniPath(), settings));
    EXPECT_EQ(settings.SourceORI, "SRC01");
    // A missing key keeps its own default even though other keys of the same section are read.
    EXPECT_EQ(settings.DestinationORI, "Lab ORI");
    EXPECT_EQ(settings.ImageSystem, "Plexotrace");
    // The entries follow the file's order, not the order of the key names. The comma does not
    // split a value, and the empty value is still an entry at this point.
    EXPECT_EQ(settings.SpecimenCategories, (std::vector<std::string>{"Suspect, Known", "Convicted Offender", ""}));
    // The tissue forms are read from the section spelled TissueFrom, so the spelling matters for
    // existing files.
    EXPECT_EQ(settings.TissueForms, std::vector<std::string>{"Blood"});
    EXPECT_TRUE(settings.TissueTypes.empty());
    ASSERT_TRUE(SaveCodisSettings(CodisIniPath(), settings));
    const std::string text = folder.ReadText("codis.ini");
    // Saving replaces the known sections and must keep sections it does not know.
    EXPECT_NE(text.find("[Other]"), std::string::npos);
    // The old key names give way to Value0, Value1 and so on, in list order.
    EXPECT_NE(text.find("[Specimen]\nValue0=Suspect, Known\nValue1=Convicted Offender\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("zeta="), std::string::npos);
    // The empty third entry is dropped when saving, so three entries read become two written, and
    // the second load below returns two.
    EXPECT_EQ(text.find("Value2"), std::string::npos);
    St_CodisSettings again;
    ASSERT_TRUE(LoadCodisSettings(CodisIniPath(), again));
    EXPECT_EQ(again.SpecimenCategories, (std::vector<std::string>{"Suspect, Known", "Convicted Offender"}));
    EXPECT_EQ(again.PopulationGroups, std::vector<std::string>{"Caucasian"});
}

TEST(CodisSettingsTest, AnUnreadableFileKeepsTheValues)
{
    TempProgramFolder folder;
    // A folder with the file's name makes both reading and writing fail without depending on
    // access rights.
    std::filesystem::create_directory(folder.File("codis.ini"));
    St_CodisSettings settings;
    settings.SourceORI = "Kept";
    EXPECT_FALSE(LoadCodisSettings(CodisIniPath(), settings));
    // A failed load must not put the defaults in place of values already held.
    EXPECT_EQ(settings.SourceORI, "Kept");
    EXPECT_FALSE(SaveCodisSettings(CodisIniPath(), settings));
}

TEST(CodisFormTest, FillingSpecimenTypeApplyToDownAndPickLists)
{
    Records r({"1", "2", "3"});
    std::vector<St_CodisSpecimen *> blocks;
    // The form gets plain pointers; the records stay owned by r, which has to outlive their use.
    for (auto &b : r.blocks)
        blocks.push_back(b.get());
    ClCodisForm form;
    EXPECT_FALSE(form.Fill({}, {}, 0));
    // Three records with two captions are refused, as each row needs both.
    EXPECT_FALSE(form.Fill(blocks, {"a", "b"}, 0));
    // Both changes are made before Fill, because the rows are built from what the blocks hold at
    // that moment: the tissue type reaches row 2, and Flag 0 leaves row 1 deselected.
    std::strcpy(r.blocks[2]->Fields[cfTissueType], "Blood");
    r.blocks[1]->Flag = 0;
    ASSERT_TRUE(form.Fill(blocks, {"a", "b", "c"}, cstSampleName));
    // The caption is shown with six leading spaces. Messages use it without them.
    EXPECT_EQ(form.Rows[0].Cells[ccCap], "      a");
    EXPECT_EQ(form.Rows[0].Cells[ccSpecimenNumber], "name0");
    EXPECT_EQ(form.Rows[0].Cells[ccSpecimenCategory], "Convicted Offender");
    EXPECT_EQ(form.Rows[2].Cells[ccTissueType], "Blood");
    EXPECT_FALSE(form.Rows[1].Selected);

    // Changing the specimen type refills the whole column, so a number typed by hand is lost: row
    // 1 goes from typed to 2 and then to name1.
    form.Rows[1].Cells[ccSpecimenNumber] = "typed";
    form.SetSpecimenType(cstSampleIndex);
    EXPECT_EQ(form.Rows[1].Cells[ccSpecimenNumber], "2");
    form.SetSpecimenType(cstSampleName);
    EXPECT_EQ(form.Rows[1].Cells[ccSpecimenNumber], "name1");

    form.Rows[0].Cells[ccPopulationGroup] = "Asian";
    // Copies the cell of row 0 to the rows below it. Starting at the first row, this reaches the
    // whole column.
    form.ApplyToDown(0, ccPopulationGroup);
    for (const St_CodisRow &row : form.Rows)
        EXPECT_EQ(row.Cells[ccPopulationGroup], "Asian");
    form.SelectAll(true);
    EXPECT_TRUE(form.Rows[1].Selected);
    form.SelectAll(false);
    EXPECT_FALSE(form.Rows[0].Selected);

    form.Settings.TissueTypes = {"Blood", "Saliva"};
    // The search ignores case, so SALIVA finds Saliva at index 1. A text that is not in the list
    // gives -1.
    EXPECT_EQ(form.FindPickEntry(ccTissueType, "SALIVA"), 1);
    EXPECT_EQ(form.FindPickEntry(ccTissueType, "Hair"), -1);
    // A column without a pick list gives a null pointer, which callers must check before use.
    EXPECT_EQ(form.PickList(ccSpecimenNumber), nullptr);
    // The pointer leads to the list in Settings itself and not to a copy, so a change of the
    // settings shows in the window's choices.
    EXPECT_EQ(form.PickList(ccPopulationGroup), &form.Settings.PopulationGroups);
}

TEST(CodisFormTest, OverLongValuesAreNamed)
{
    Records r({"1"});
    ClCodisForm form;
    ASSERT_TRUE(form.Fill({r.blocks[0].get()}, {"Positive Control"}, 0));
    EXPECT_EQ(form.CheckValues(), "");
    // Tests the limit from both sides: 254 characters pass, and the one added below makes 255,
    // which is refused.
    form.Rows[0].Cells[ccTissueForm] = std::string(254, 'x');
    EXPECT_EQ(form.CheckValues(), "");
    form.Rows[0].Cells[ccTissueForm] += "x";
    // The message names the column and the record's caption, so the user can find the cell.
    EXPECT_EQ(form.CheckValues(), "Tissue Form of Positive Control is longer than 254 characters.");
    form.Settings.DestinationORI = std::string(255, 'D');
    // The tissue form is still too long here. The header value is reported all the same, so header
    // values come before the rows and only one problem is named at a time.
    EXPECT_EQ(form.CheckValues(), "Destination ORI is longer than 254 characters.");
}

TEST(CodisFormTest, TheListEditorTrimsAndDropsEmptyLines)
{
    // Trimming also removes the CR of a CR LF pair and the leading tab. A line of blanks alone is
    // dropped like an empty one.
    EXPECT_EQ(ParseTextList("  Blood \n\n   \nSaliva\r\n\tHair"), (std::vector<std::string>{"Blood", "Saliva", "Hair"}));
    EXPECT_TRUE(ParseTextList("").empty());
    // Formatting and parsing must undo each other. Spaces inside an entry are kept.
    EXPECT_EQ(ParseTextList(FormatTextList({"a b", "c"})), (std::vector<std::string>{"a b", "c"}));
}

TEST(CodisDialogTest, CancelChangesNothingAndOkStoresAndSaves)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    Records r({"1", "2"});
    std::vector<St_CodisSpecimen *> blocks = {r.blocks[0].get(), r.blocks[1].get()};
    // Shared by both parts below, so that Cancel and OK are tested with the very same changes.
    const auto edit = [](ClCodisForm &form) {
        form.Settings.SourceORI = "SRC01";
        form.Settings.TissueTypes = {"Blood"};
        form.SetSpecimenType(cstSampleIndex);
        form.Rows[0].Cells[ccTissueType] = "Blood";
        form.Rows[1].Selected = false;
        return true;
    };
    {
        ScriptedUi ui;
        // Makes all the changes and then returns false, so the user has edited the window before
        // pressing Cancel.
        ui.forms = {[&](ClCodisForm &form) { return !edit(form); }};
        St_CmfImport header;
        int type = 0;
        EXPECT_FALSE(ShowCodisDialog(header, blocks, {"a", "b"}, type, ui));
        EXPECT_EQ(type, 0);
        // Cancel must leave no trace: no settings file, and the blocks, the header and the
        // specimen type as they were.
        EXPECT_FALSE(std::filesystem::exists(folder.File("codis.ini")));
        EXPECT_STREQ(r.blocks[0]->Fields[cfTissueType], "UNSPECIFIED");
        EXPECT_EQ(r.blocks[1]->Flag, 1);
        EXPECT_TRUE(header.SourceORI.empty());
    }
    {
        ScriptedUi ui;
        // The first OK carries a category of 300 characters, over the limit of 254, and has to be
        // refused. The second showing repairs only that cell, so the other changes found later
        // prove that the window kept them in between.
        ui.forms = {[&](ClCodisForm &form) {
                        edit(form);
                        form.Rows[0].Cells[ccSpecimenCategory] = std::string(300, 'c');
                        return true;
                    },
                    [](ClCodisForm &form) {
                        form.Rows[0].Cells[ccSpecimenCategory] = "Convicted Offender";
                        return true;
                    }};
        St_CmfImport header;
        int type = 0;
        EXPECT_TRUE(ShowCodisDialog(header, blocks, {"a", "b"}, type, ui));
        EXPECT_EQ(ui.shown, 2);
        // Only the refused OK gives a message; the accepted one stays silent.
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Specimen Category of a is longer than 254 characters.");
        EXPECT_EQ(type, cstSampleIndex);
        EXPECT_EQ(header.SourceORI, "SRC01");
        // Nobody changed this value, so the default reaches the header.
        EXPECT_EQ(header.ImagingSystem, "Brindlecorex Plexotrace");
        EXPECT_STREQ(r.blocks[0]->Fields[cfTissueType], "Blood");
        EXPECT_STREQ(r.blocks[0]->Fields[cfSpecimenNumber], "1");
        // Deselecting a row is stored in the block as Flag 0, which is how the later steps know
        // which records to leave out.
        EXPECT_EQ(r.blocks[1]->Flag, 0);
        // Reads the file back through the loader, so the check does not depend on the layout of
        // the text.
        St_CodisSettings saved;
        ASSERT_TRUE(LoadCodisSettings(CodisIniPath(), saved));
        EXPECT_EQ(saved.SourceORI, "SRC01");
        EXPECT_EQ(saved.TissueTypes, std::vector<std::string>{"Blood"});
    }
}

TEST(CodisDialogTest, RepeatedNumbersCountOnlyAmongSelectedRecords)
{
    struct Case {
        const char *name;
        std::vector<std::string> numbers;
        std::vector<bool> selected;
        bool repeated;
    };
    // Equal numbers count only if both records are selected: with 1, 2, 1 and the last one
    // deselected, only 1 and 2 remain and nothing repeats. The comparison minds case, so a and A
    // are different numbers.
    const std::vector<Case> cases = {
        {"distinct", {"1", "2", "3"}, {true, true, true}, false},
        {"two selected equal", {"1", "2", "1"}, {true, true, true}, true},
        {"two deselected equal", {"1", "2", "1"}, {false, true, false}, false},
        {"one of two deselected", {"1", "2", "1"}, {true, true, false}, false},
        {"equal only without case", {"a", "A"}, {true, true}, false},
    };
    for (const Case &c : cases) {
        Records r(c.numbers);
        for (std::size_t i = 0; i < c.selected.size(); ++i)
            r.blocks[i]->Flag = c.selected[i];
        EXPECT_EQ(HasRepeatedSpecimenNumbers(r.caps), c.repeated) << c.name;
    }
}

TEST(CodisDialogTest, ExportDecisions)
{
    struct Case {
        const char *name;
        std::vector<std::string> numbers;
        std::function<bool(ClCodisForm &)> form;
        std::vector<En_MsgResult> answers;
        bool chooseFile;
        int filterIndex;
        const char *file; // in the program folder
        // 1 means the file was written, 0 that no file was chosen. Cancel, the answer No, refused
        // values and failed writes all give -1.
        int result;
        std::vector<std::string> messages;
        bool logged;
    };
    // The two formats differ in their limits: the default imaging system passes for CMF 1.0 but is
    // refused for CMF 3.0. Cases that write CMF 3.0 therefore use the form function with the short
    // name.
    const std::vector<Case> cases = {
        {"CMF 3.0 written", {"1", "2"}, IndexNumbersAndShortSystem, {}, true, 1, "a.xml", 1, {}, true},
        {"CMF 1.0 written", {"1", "2"}, PressOk, {}, true, 2, "a.dat", 1, {}, true},
        {"cancelled window", {"1"}, [](ClCodisForm &) { return false; }, {}, true, 1, "a.xml", -1, {}, false},
        {"no file chosen", {"1"}, IndexNumbersAndShortSystem, {}, false, 1, "a.xml", 0, {}, false},
        {"repeated numbers, Yes", {"7", "7"}, IndexNumbersAndShortSystem, {En_MsgResult::Yes}, true, 2, "a.dat", 1,
         {"Repeated specimen numbers found, continue anyway?"}, true},
        {"repeated numbers, No", {"7", "7"}, IndexNumbersAndShortSystem, {En_MsgResult::No}, true, 2, "a.dat", -1,
         {"Repeated specimen numbers found, continue anyway?"}, false},
        {"default imaging system in CMF 3.0", {"1"}, PressOk, {}, true, 1, "a.xml", -1,
         {"Imaging System Utilized is longer than 20 characters, the limit of CMF 3.0 files."}, false},
        {"line break in the source ORI",
         {"1"},
         [](ClCodisForm &form) {
             // CMF 1.0 puts one value on each line, so a line break inside a value would shift all
             // the lines after it.
             form.Settings.SourceORI = "SRC\n1";
             return true;
         },
         {}, true, 2, "a.dat", -1,
         {"Source ORI holds a line break or another control character and can't be exported."}, false},
        {"CMF 1.0 file cannot be created", {"1"}, PressOk, {}, true, 2, "missing/a.dat", -1, {"Failed to save file!"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        ClRecordingMessageSink messages;
        messages.answers = c.answers;
        Records r(c.numbers);
        ScriptedUi ui;
        // Each case scripts a single showing. If a refusal brings the window back, the second
        // showing acts as Cancel and the export ends with -1.
        ui.forms = {c.form};
        ui.chooseFile = c.chooseFile;
        ui.filterIndex = c.filterIndex;
        ui.path = folder.File(c.file);
        int type = 0;
        EXPECT_EQ(ExportToCodis(r.caps, type, ui), c.result);
        std::vector<std::string> shown;
        for (const St_ShownMessage &m : messages.shown)
            shown.push_back(m.text);
        // Compares the full list, so an extra message or a changed order fails as well as a
        // missing one.
        EXPECT_EQ(shown, c.messages);
        // The file may exist only after a result of 1. This also shows that refused and cancelled
        // exports leave no empty file behind.
        EXPECT_EQ(std::filesystem::exists(ui.path), c.result == 1);
        if (c.logged) {
            ASSERT_EQ(ui.events.size(), 1u);
            EXPECT_EQ(ui.events[0].first, "Export Codis");
            // For two records the detail is the path followed by "; 2 specimens".
            EXPECT_EQ(ui.events[0].second, ui.path + "; " + std::to_string(c.numbers.size()) + " specimens");
        } else {
            EXPECT_TRUE(ui.events.empty());
        }
    }
}

TEST(CodisDialogTest, TheCommandNeedsAlleleCalls)
{
    // Both stages lie below the one with allele calls. A sample is passed, so the refusal comes
    // from the stage and not from an empty list.
    for (const int stage : {-1, 0}) {
        ClRecordingMessageSink messages;
        ScriptedUi ui;
        ClSample sample;
        int type = 0;
        EXPECT_FALSE(ExportProjectToCodis(stage, {&sample}, "", type, ui));
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Allele info not ready!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
        EXPECT_EQ(messages.shown[0].icon, En_MsgIcon::Warning);
        // The refusal has to come before the window is shown.
        EXPECT_EQ(ui.shown, 0);
    }
    ClRecordingMessageSink messages;
    ScriptedUi ui;
    int type = 0;
    // The stage is sufficient here but there are no samples. The command then returns false
    // without a message or a window.
    EXPECT_FALSE(ExportProjectToCodis(1, {}, "", type, ui));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(ui.shown, 0);
}

TEST(CodisDialogTest, AFailedCmf3WriteIsReportedWithTheFile)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    Records r({"1"});
    ScriptedUi ui;
    // The short imaging system gets the export past the CMF 3.0 checks, so that the write itself
    // is what fails.
    ui.forms = {IndexNumbersAndShortSystem};
    ui.path = folder.File("missing/a.xml");
    int type = 0;
    EXPECT_EQ(ExportToCodis(r.caps, type, ui), -1);
    ASSERT_EQ(messages.shown.size(), 1u);
    // The CMF 3.0 message adds the path on a second line, while the CMF 1.0 failure shows only the
    // first line.
    EXPECT_EQ(messages.shown[0].text, "Failed to save file!\n" + ui.path);
    EXPECT_EQ(messages.shown[0].caption, "Error");
    // Only a finished export may be logged.
    EXPECT_TRUE(ui.events.empty());
}

TEST(CodisDialogTest, ACmf3RefusalReturnsToTheWindowWithItsValues)
{
    struct Case {
        const char *name;
        std::function<void(ClCodisForm &)> first; // on top of a typed specimen number
        const char *message;
    };
    // All cases but the first shorten the imaging system. Otherwise its message would come up and
    // hide the one the case is about.
    const std::vector<Case> cases = {
        {"default imaging system", [](ClCodisForm &) {},
         "Imaging System Utilized is longer than 20 characters, the limit of CMF 3.0 files."},
        {"empty source ORI",
         [](ClCodisForm &form) {
             form.Settings.ImageSystem = "Plexotrace";
             form.Settings.SourceORI.clear();
         },
         "Source ORI is empty, which CMF 3.0 files do not allow."},
        {"empty destination ORI",
         [](ClCodisForm &form) {
             form.Settings.ImageSystem = "Plexotrace";
             form.Settings.DestinationORI.clear();
         },
         "Destination ORI is empty, which CMF 3.0 files do not allow."},
        {"nothing selected",
         [](ClCodisForm &form) {
             form.Settings.ImageSystem = "Plexotrace";
             form.SelectAll(false);
         },
         "No selected specimen can be exported to a CMF 3.0 file."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempProgramFolder folder;
        ClRecordingMessageSink messages;
        Records r({"1"});
        ScriptedUi ui;
        St_CodisSettings shown;
        ui.forms = {[&c](ClCodisForm &form) {
                        // Typed into the cell directly, so it exists nowhere but in the window. It
                        // can be seen again at the second showing only if the refusal kept the
                        // rows.
                        form.Rows[0].Cells[ccSpecimenNumber] = "Typed-7";
                        c.first(form);
                        return true;
                    },
                    [&shown](ClCodisForm &form) {
                        // The settings are copied before the repairs below, so they show what the
                        // window offered when it came back.
                        shown = form.Settings;
                        EXPECT_EQ(form.Rows[0].Cells[ccSpecimenNumber], "Typed-7");
                        // Repairs every reason for refusal at once, whichever case is running, so
                        // one second showing serves them all.
                        form.Settings.ImageSystem = "Plexotrace";
                        form.Settings.SourceORI = "SRC01";
                        form.Settings.DestinationORI = "DST01";
                        form.SelectAll(true);
                        return true;
                    }};
        ui.path = folder.File("a.xml");
        int type = 0;
        // The export goes on after the refusal and succeeds within the same call; the caller sees
        // only the final result.
        EXPECT_EQ(ExportToCodis(r.caps, type, ui), 1);
        EXPECT_EQ(ui.shown, 2);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, c.message);
        EXPECT_EQ(messages.shown[0].caption, "Error");
        // A new form starts with the default settings, and so did the window, as the temporary
        // folder has no codis.ini. Applying the same change gives the settings expected at the
        // second showing.
        ClCodisForm first; // the window's first values, before the changes
        c.first(first);
        EXPECT_EQ(shown.ImageSystem, first.Settings.ImageSystem);
        EXPECT_EQ(shown.SourceORI, first.Settings.SourceORI);
        EXPECT_EQ(shown.DestinationORI, first.Settings.DestinationORI);
        ASSERT_EQ(ui.events.size(), 1u);
        std::ifstream in(ui.path);
        // The parentheses around the first iterator are needed: without them the line could be
        // read as the declaration of a function.
        const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The typed number must reach the file as well, not just the second showing of the window.
        EXPECT_NE(xml.find("<SPECIMENID>Typed-7</SPECIMENID>"), std::string::npos);
    }
}
