/*
 * Checks St_ProjectSettings: how it takes over a panel and a size standard, converts to and from a
 * ClProjectTemplate, and survives both its binary stream record and the settings file behind
 * ClFragConfig. The fixture fills the global panel and size libraries from files in a temporary
 * program folder, and the tests hand those library objects to the settings. Contents are mostly
 * compared as serialised bytes, so equal bytes mean equal stored content and not the same object.
 * The libraries and the PanelChanged event outlive a test, so they are emptied and detached around
 * each one.
 */
#include "app/runsettings/ProjectSettings.h"

#include "app/events/PXEvents.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "panels/model/GeneMapperImport.h"
#include "platform/ini/IniFile.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Turns a panel into its stream record, which lets two panels be compared in one step down to
// their loci and bins.
std::string PanelBytes(const ClPanel &panel)
{
    std::ostringstream out;
    ClPanel::WriteToStream(out, panel);
    return out.str();
}

std::string StandardBytes(const ClSizeStandard &standard)
{
    std::ostringstream out;
    standard.WriteToStream(out);
    return out.str();
}

// A failed write is recorded as a test failure, but the bytes written so far are still returned
// and the test goes on.
std::string SettingsBytes(const St_ProjectSettings &settings)
{
    std::ostringstream out;
    EXPECT_TRUE(WriteProjectSettings(out, settings));
    return out.str();
}

// Records the panel events it receives.
struct PanelListener {
    // Holds the pointers as received, null included, so tests can check identity and not just
    // content.
    std::vector<const ClPanel *> received;
    void OnPanelChanged(const ClPanel *panel) { received.push_back(panel); }
};

// A derived settings class that records what reaches the virtual slots.
class ClRecordingSettings : public St_ProjectSettings {
public:
    // Filled in call order, before each call is passed on to the base class, so the settings still
    // change as usual.
    std::vector<std::string> calls;
    void SetPanel(const ClPanel *panel) override
    {
        calls.push_back("SetPanel");
        St_ProjectSettings::SetPanel(panel);
    }
    void SetSizeStandard(const ClSizeStandard *standard) override
    {
        calls.push_back(standard ? "SetSizeStandard" : "SetSizeStandard(null)");
        St_ProjectSettings::SetSizeStandard(standard);
    }
    void SetStandardColor(int dye) override
    {
        calls.push_back("SetStandardColor " + std::to_string(dye));
        // Limits the dye to 4 on purpose: a test that passes 7 and finds 4 has proof that the
        // value went through this override.
        St_ProjectSettings::SetStandardColor(dye < 4 ? dye : 4);
    }
};

// The Identifiler panel and the size standard of the shared runs, in the
// libraries of a temporary program folder.
class ProjectSettingsTest : public testing::Test {
protected:
    // Takes the same path as real library files: import the text files, save as XML, then load the
    // folder through the managers. The libraries are cleared first because the load counts below
    // must be exactly 1.
    void SetUp() override
    {
        ClearLibraries();
        ClGeneMapperImport import;
        ASSERT_TRUE(import.ImportForeignPanelFile(TestDataPath("panels/Identifiler_Panels_v1.txt")));
        ASSERT_TRUE(import.ImportForeignBinFile(TestDataPath("panels/Identifiler_Bins_v1.txt")));
        ASSERT_EQ(import.Panels.size(), 1u);
        ClPanel panel;
        GMPanelToPanel(import.Panels[0], panel);
        fs::create_directories(folder.File("Panel"));
        ASSERT_TRUE(panel.SaveToFile(folder.File("Panel/BXPanel_Identifiler.xml")));

        ClSizeStandard standard;
        standard.Name = "GS500LIZ";
        standard.DyeIndex = 4;
        // The lists run in parallel, one entry per size, so each pass must append to all five.
        // Only 250 gets the flag 0. It is the ninth size, index 8, which is the value
        // SizeStandardCopy expects in DisabledList.
        for (float size : {35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, 490, 500}) {
            standard.Sizes.push_back(size);
            standard.SIZESTDFLAG.push_back(size == 250 ? 0 : 1);
            standard.SizeComments.emplace_back();
            standard.Heights.push_back(0);
            standard.Widths.push_back(0);
        }
        standard.UpdateDisabledList();
        fs::create_directories(folder.File("SizeStd"));
        ASSERT_TRUE(standard.SaveToFile(folder.File("SizeStd/BXSize_GS500LIZ.xml")));

        ASSERT_EQ(GetPanelManager().LoadAllPanels(folder.Path().string()), 1);
        ASSERT_EQ(GetSizeManager().LoadAllSizeStandards(folder.Path().string()), 1);
        // The panel is found by the name from the imported file, not by the name of the XML file
        // it was saved to. Both pointers refer to entries of the global libraries and must not be
        // used after ClearLibraries.
        libraryPanel = GetPanelManager().FindPanel("Identifiler_Panels_v1");
        libraryStandard = GetSizeManager().FindSizeStandard("GS500LIZ");
        ASSERT_NE(libraryPanel, nullptr);
        ASSERT_NE(libraryStandard, nullptr);
        ASSERT_EQ(libraryPanel->Loci.GetCount(), 16);

        // Attached last, so nothing that loading the library may raise gets into the listener's
        // record.
        AppEvents.PanelChanged.AddHandler(PXEvents::PanelClosure::Bind<&PanelListener::OnPanelChanged>(&listener));
    }

    // The event is global while the listener belongs to this fixture, so the handler has to go
    // before the listener is destroyed. Binding the same method and object again names the handler
    // to remove.
    void TearDown() override
    {
        AppEvents.PanelChanged.RemoveHandler(PXEvents::PanelClosure::Bind<&PanelListener::OnPanelChanged>(&listener));
        ClearLibraries();
    }

    // The file lists are emptied along with the entries, or the managers would keep paths into a
    // temporary folder of an earlier test.
    static void ClearLibraries()
    {
        GetPanelManager().Clear();
        GetPanelManager().FileNames.Clear();
        GetSizeManager().Standards.Clear();
        GetSizeManager().FilePaths.Clear();
    }

    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    PanelListener listener;
    ClPanel *libraryPanel = nullptr;
    ClSizeStandard *libraryStandard = nullptr;
};

TEST_F(ProjectSettingsTest, NewSettings)
{
    const St_ProjectSettings s;
    EXPECT_EQ(s.GetTemplateName(), "");
    EXPECT_EQ(s.Panel.GetPanelName(), "");
    EXPECT_EQ(s.Panel.Loci.GetCount(), 0);
    EXPECT_EQ(s.SizeStandard.Name, "");
    EXPECT_TRUE(s.SizeStandard.Sizes.empty());
    EXPECT_EQ(s.Options, St_DataProcOption());
    EXPECT_EQ(s.StdColor, 0);
    EXPECT_EQ(s.AnalysisType, 0);
    EXPECT_EQ(s.ReferenceSample, -1);
    EXPECT_EQ(s.TargetStage, 0);
    EXPECT_FALSE(s.DoIntensityCorrection);
    for (float c : s.IntensityCoefficients)
        EXPECT_EQ(c, 1.0f);
}

// A copy that shared its loci would change when the library is edited. So the first locus must be
// a different object, and shifting the bins of the library's locus must leave the copy behind.
TEST_F(ProjectSettingsTest, PanelIsAnOwnedDeepCopy)
{
    St_ProjectSettings s;
    s.SetPanel(libraryPanel);
    EXPECT_EQ(PanelBytes(s.Panel), PanelBytes(*libraryPanel));
    EXPECT_NE(s.Panel.Loci.GetItem(0), libraryPanel->Loci.GetItem(0));
    libraryPanel->Loci.GetItem(0)->ShiftBins(1.0f);
    EXPECT_NE(PanelBytes(s.Panel), PanelBytes(*libraryPanel));

    // Its own panel keeps the copy; null empties it.
    const std::string own = PanelBytes(s.Panel);
    // A copy that emptied its target before reading the source would lose everything here, as both
    // are the same object.
    s.SetPanel(&s.Panel);
    EXPECT_EQ(PanelBytes(s.Panel), own);
    s.SetPanel(nullptr);
    EXPECT_EQ(PanelBytes(s.Panel), PanelBytes(ClPanel()));
    EXPECT_TRUE(listener.received.empty()); // SetPanel alone raises nothing
}

TEST_F(ProjectSettingsTest, SizeStandardCopy)
{
    St_ProjectSettings s;
    s.SetSizeStandard(libraryStandard);
    EXPECT_EQ(StandardBytes(s.SizeStandard), StandardBytes(*libraryStandard));
    EXPECT_EQ(s.SizeStandard.DisabledList, (std::vector<int32_t>{8}));
    // Unlike a null panel, which empties the panel, a null standard leaves the current one in
    // place.
    s.SetSizeStandard(nullptr);
    EXPECT_EQ(s.SizeStandard.Name, "GS500LIZ");
    s.SetSizeStandard(&s.SizeStandard);
    EXPECT_EQ(StandardBytes(s.SizeStandard), StandardBytes(*libraryStandard));
}

// Listeners get the caller's pointer, not the address of the settings' own copy, and a null is
// announced as well.
TEST_F(ProjectSettingsTest, ChangePanelRaisesTheEventWithThePointerPassedIn)
{
    St_ProjectSettings s;
    s.ChangePanel(libraryPanel);
    s.ChangePanel(nullptr);
    EXPECT_EQ(listener.received, (std::vector<const ClPanel *>{libraryPanel, nullptr}));
    EXPECT_EQ(s.Panel.Loci.GetCount(), 0);
}

// FromTemplate looks the names up in the libraries and applies them in a fixed order: panel,
// colour, size standard. It has to go through the virtual methods so that a derived class can step
// in. The 80-letter name is cut to 63, which leaves room for the terminator in a field of 64.
TEST_F(ProjectSettingsTest, FromTemplateThroughTheVirtualSlots)
{
    ClProjectTemplate t;
    t.TemplateName = std::string(80, 'T');
    t.PanelType = "IDENTIFILER_PANELS_V1"; // letter case ignored
    t.SizeType = "GS500LIZ";               // exact
    t.ProcOptionType = "Not used";
    t.AnalysisType = 6;
    t.StdColor = 7;
    ClRecordingSettings s;
    s.FromTemplate(t);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"SetPanel", "SetStandardColor 7", "SetSizeStandard"}));
    EXPECT_EQ(s.GetTemplateName(), std::string(63, 'T'));
    EXPECT_EQ(PanelBytes(s.Panel), PanelBytes(*libraryPanel));
    EXPECT_EQ(s.SizeStandard.Name, "GS500LIZ");
    // The template says 7. The override passed 4 on, and FromTemplate must not store the raw value
    // over it.
    EXPECT_EQ(s.StdColor, 4);
    EXPECT_EQ(s.AnalysisType, 6);
    EXPECT_EQ(listener.received, (std::vector<const ClPanel *>{libraryPanel}));

    // Names that are not in the libraries: an empty panel, the standard kept.
    ClProjectTemplate unknown;
    unknown.TemplateName = "Second";
    // Differs from the library's name only in letter case. That would be enough for a panel, but
    // size standards need an exact match, so the lookup gives null and the earlier standard stays.
    unknown.SizeType = "gs500liz";
    s.calls.clear();
    s.FromTemplate(unknown);
    EXPECT_EQ(s.calls, (std::vector<std::string>{"SetPanel", "SetStandardColor 0", "SetSizeStandard(null)"}));
    EXPECT_EQ(s.Panel.Loci.GetCount(), 0);
    EXPECT_EQ(s.SizeStandard.Name, "GS500LIZ");
    EXPECT_EQ(listener.received, (std::vector<const ClPanel *>{libraryPanel, nullptr}));
}

// The settings hold option values but not the name of the set they came from, so ToTemplate leaves
// ProcOptionType as the caller had it.
TEST_F(ProjectSettingsTest, ToTemplateKeepsTheOptionSetName)
{
    St_ProjectSettings s;
    s.SetTemplateName("Identifiler HID");
    s.SetPanel(libraryPanel);
    s.SetSizeStandard(libraryStandard);
    s.StdColor = 4;
    s.AnalysisType = 6;
    ClProjectTemplate t;
    t.ProcOptionType = "HID set";
    s.ToTemplate(t);
    EXPECT_EQ(t, (ClProjectTemplate{"Identifiler HID", "Identifiler_Panels_v1", "GS500LIZ", "HID set", 6, 4}));
}

// The record is a 64-byte name, the panel, the size standard, a 72-byte image of the options and
// four 32-bit integers. The two middle parts vary in length, so offsets after them are computed
// from their serialised sizes.
TEST_F(ProjectSettingsTest, StreamRecordRoundTrip)
{
    St_ProjectSettings s;
    s.SetTemplateName("Identifiler HID");
    s.SetPanel(libraryPanel);
    s.SetSizeStandard(libraryStandard);
    SetDefaultsForAnalysisType(s.Options, 6);
    s.Options.Ploidy = 3;
    // Four different bytes make the byte order visible: the record must hold 04 03 02 01.
    s.ReferenceSample = 0x01020304;
    s.StdColor = 4;
    s.TargetStage = 1;
    s.AnalysisType = 6;
    s.DoIntensityCorrection = true;
    s.IntensityCoefficients[2] = 1.5f;

    const std::string bytes = SettingsBytes(s);
    const std::string panel = PanelBytes(s.Panel);
    const std::string standard = StandardBytes(s.SizeStandard);
    ASSERT_EQ(bytes.size(), 64 + panel.size() + standard.size() + 72 + 16);
    EXPECT_EQ(bytes.substr(0, 64), "Identifiler HID" + std::string(49, '\0'));
    EXPECT_EQ(bytes.substr(64, panel.size()), panel);
    EXPECT_EQ(bytes.substr(64 + panel.size(), standard.size()), standard);
    EXPECT_EQ(static_cast<uint8_t>(bytes[64 + panel.size() + standard.size() + 32]), 3); // ploidy in the image
    // Reference sample, standard colour, target stage, analysis type.
    EXPECT_EQ(bytes.substr(bytes.size() - 16),
              std::string("\x04\x03\x02\x01\x04\0\0\0\x01\0\0\0\x06\0\0\0", 16));

    // The extra text proves that reading takes exactly one record and leaves the stream at the
    // byte after it.
    std::istringstream in(bytes + "tail");
    St_ProjectSettings read;
    ASSERT_TRUE(ReadProjectSettings(in, read));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "tail");
    EXPECT_EQ(SettingsBytes(read), bytes);
    EXPECT_EQ(read.Options, s.Options);
    EXPECT_EQ(read.GetTemplateName(), "Identifiler HID");
    // The intensity correction is not part of the record.
    EXPECT_FALSE(read.DoIntensityCorrection);
    EXPECT_EQ(read.IntensityCoefficients[2], 1.0f);
}

TEST_F(ProjectSettingsTest, StreamRecordRepairsOptions)
{
    // Writing stores these values as they are, and the repair happens on reading. Ploidy 7 becomes
    // 2 and nPercentage 250 becomes 100, but the two filter percentages go from 200 to 12, not to
    // 100.
    St_ProjectSettings s;
    s.Options.Ploidy = 7;
    s.Options.nPercentage = 250;
    s.Options.OLFilter_MinScorePercentage = 200;
    s.Options.OLFilter_MinHeightPercentage = 200;
    std::string bytes = SettingsBytes(s);
    // A name without its terminator is cut to 63 characters.
    std::memset(bytes.data(), 'N', 64);
    std::istringstream in(bytes);
    St_ProjectSettings read;
    ASSERT_TRUE(ReadProjectSettings(in, read));
    EXPECT_EQ(read.Options.Ploidy, 2);
    EXPECT_EQ(read.Options.nPercentage, 100);
    EXPECT_EQ(read.Options.OLFilter_MinScorePercentage, 12);
    EXPECT_EQ(read.Options.OLFilter_MinHeightPercentage, 12);
    EXPECT_EQ(read.GetTemplateName(), std::string(63, 'N'));
}

// Reading must be all or nothing: target keeps its name and reference sample wherever the record
// breaks off.
TEST_F(ProjectSettingsTest, DamagedStreamRecordChangesNothing)
{
    St_ProjectSettings source;
    source.SetPanel(libraryPanel);
    source.SetSizeStandard(libraryStandard);
    source.AnalysisType = 3;
    const std::string bytes = SettingsBytes(source);
    const size_t panelEnd = 64 + PanelBytes(source.Panel).size();

    St_ProjectSettings target;
    target.SetTemplateName("keep");
    target.ReferenceSample = 5;
    const std::string before = SettingsBytes(target);
    // The cuts fall in the name, at its end, in and around the end of the panel, in the size
    // standard, one byte short of the full options image (the 16 bytes of integers plus one) and
    // one byte short of the whole record.
    for (size_t cut : {size_t{0}, size_t{10}, size_t{64}, size_t{70}, panelEnd - 1, panelEnd, panelEnd + 7,
                       bytes.size() - 17, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        std::istringstream in(bytes.substr(0, cut));
        EXPECT_FALSE(ReadProjectSettings(in, target));
        EXPECT_EQ(SettingsBytes(target), before);
    }

    // A panel record of bytes that make no sense.
    std::istringstream garbage(std::string(64, 'x') + std::string(40, '\xFF'));
    // The name field is complete here, so this also shows that a name already read is not kept
    // when the panel after it fails.
    EXPECT_FALSE(ReadProjectSettings(garbage, target));
    EXPECT_EQ(SettingsBytes(target), before);
}

// Follows the last used settings into ClFragConfig, out to the settings file and back. "Kept" must
// survive because the settings carry no option set name to replace it.
TEST_F(ProjectSettingsTest, LastProjectOptionOfTheStore)
{
    St_ProjectSettings s;
    s.SetTemplateName("Identifiler HID");
    s.SetPanel(libraryPanel);
    s.SetSizeStandard(libraryStandard);
    s.StdColor = 4;
    s.AnalysisType = 6;
    SetDefaultsForAnalysisType(s.Options, 6);

    ClFragConfig config;
    config.LastProjectTemplate.ProcOptionType = "Kept";
    config.SetLastProjectOption(s);
    EXPECT_EQ(config.LastProjectTemplate,
              (ClProjectTemplate{"Identifiler HID", "Identifiler_Panels_v1", "GS500LIZ", "Kept", 6, 4}));
    EXPECT_EQ(config.LastProcOption, s.Options);

    ASSERT_TRUE(config.SaveConfig());
    // Reads the saved file directly, so that a key misnamed in the same way by saving and loading
    // would still be noticed.
    const ClIniFile ini(ClFragConfig::GetIniFileName());
    EXPECT_EQ(ini.ReadString("LastProjectOption", "Template", ""), "Identifiler HID");
    EXPECT_EQ(ini.ReadString("LastProjectOption", "PanelType", ""), "Identifiler_Panels_v1");
    EXPECT_EQ(ini.ReadInteger("LastProjectOption", "nIntensity", 0), 50);

    // A second object shares no members with the first, so what it knows of the last project has
    // to come from the saved file.
    ClFragConfig restarted;
    restarted.LoadConfig();
    EXPECT_EQ(restarted.LastProjectTemplate, config.LastProjectTemplate);
    St_DataProcOption expected = s.Options;
    expected.Ploidy = St_DataProcOption().Ploidy; // not keyed
    EXPECT_EQ(restarted.LastProcOption, expected);
}

} // namespace
