/*
 * Checks the import of panel and bin text files, first on three real kits and then on small files
 * written for one rule each. ImportForeignPanelFile fills Panels with markers, and
 * ImportForeignBinFile then hangs bins on the markers already there, so the panel file has to come
 * first. BuildBins makes bins from the marker ranges instead, and PanelRows sums the result up for
 * a list. One test carries the kits on through GMPanelToPanel, the XML file and the legacy text to
 * show that nothing is lost on the way.
 */
#include "PanelTestSupport.h"

#include "panels/model/GeneMapperImport.h"
#include "panels/model/PanelLegacyFile.h"
#include "panels/model/PanelXml.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

namespace {

std::string KitFile(const std::string &name) { return std::string(PLEXO_TEST_DATA_DIR) + "/panels/" + name; }

// Returns the first marker whose name matches exactly, case included, or null. The pointer leads
// into the panel's own vector and holds only as long as Markers is not changed.
const GMMarker *FindMarker(const GMPanel &panel, const std::string &name)
{
    for (const GMMarker &marker : panel.Markers)
        if (marker.Name == name)
            return &marker;
    return nullptr;
}

// Expected totals of one kit, followed by the values of a sample marker and a sample bin.
struct St_KitCase {
    const char *panelFile;
    const char *binFile;
    const char *panelName;
    size_t markers;
    // Counts the virtual bins too: 425 bins with 131 virtual ones leave 294 ladder alleles.
    int bins;
    int virtualBins;
    // One marker checked field by field, and one of its bins.
    const char *marker;
    int dye;
    float minSize, maxSize;
    int repeat;
    size_t markerBins;
    const char *binName;
    float binSize, binLeft, binRight;
    bool binVirtual;
};

// Shared by the import test and the round-trip test, so a kit added here runs through both.
const St_KitCase Kits[] = {
    {"Identifiler_Panels_v1.txt", "Identifiler_Bins_v1.txt", "Identifiler_Panels_v1", 16, 205, 0, "TH01", 1, 160.0f,
     207.5f, 4, 10, "9.3", 186.87f, 0.5f, 0.4f, false},
    {"PowerPlex_ESX17_Panels_IDX_v2.0.txt", "PowerPlex_ESX17_Bins_IDX_v2.0.txt", "PowerPlex_ESX_17_IDX_v2.0", 17, 425,
     131, "AMEL", 0, 78.0f, 92.0f, 6, 2, "2", 87.55f, 0.5f, 0.5f, false},
    {"PowerPlex_Fusion_Panels_IDX_v1.0.txt", "PowerPlex_Fusion_Bins_IDX_v1.0.txt", "PowerPlex_Fusion_Panels_IDX_v1.0",
     24, 591, 224, "D3S1358", 0, 93.0f, 150.0f, 4, 25, "15.3", 125.91f, 0.4f, 0.5f, true},
};

TEST(GeneMapperImport, RealKitsImportWithEveryMarkerAndBin)
{
    for (const St_KitCase &kit : Kits) {
        ClRecordingMessageSink sink;
        ClGeneMapperImport import;
        ASSERT_TRUE(import.ImportForeignPanelFile(KitFile(kit.panelFile))) << kit.panelFile;
        ASSERT_TRUE(import.ImportForeignBinFile(KitFile(kit.binFile))) << kit.binFile;
        // A panel or marker named in the bin file but absent from the panel file would put a
        // warning here, so an empty sink means that the two files fit together.
        EXPECT_TRUE(sink.shown.empty()) << kit.panelFile << ": " << (sink.shown.empty() ? "" : sink.shown[0].text);
        ASSERT_EQ(import.Panels.size(), 1u);
        const GMPanel &panel = import.Panels[0];
        EXPECT_EQ(panel.Name, kit.panelName);
        EXPECT_EQ(panel.Markers.size(), kit.markers) << kit.panelFile;
        EXPECT_EQ(CountBins(panel), kit.bins) << kit.panelFile;
        int virtualBins = 0;
        for (const GMMarker &marker : panel.Markers) {
            EXPECT_FALSE(marker.Bins.empty()) << marker.Name;
            for (const GMBin &bin : marker.Bins) {
                virtualBins += bin.Virtual ? 1 : 0;
                // The imported size fills both size fields of a bin.
                EXPECT_EQ(bin.Size, bin.Size2);
            }
        }
        EXPECT_EQ(virtualBins, kit.virtualBins) << kit.panelFile;

        const GMMarker *marker = FindMarker(panel, kit.marker);
        ASSERT_NE(marker, nullptr) << kit.marker;
        EXPECT_EQ(marker->DyeIndex, kit.dye);
        EXPECT_FLOAT_EQ(marker->MinSize, kit.minSize);
        EXPECT_FLOAT_EQ(marker->MaxSize, kit.maxSize);
        EXPECT_EQ(marker->Repeat, kit.repeat);
        ASSERT_EQ(marker->Bins.size(), kit.markerBins);
        const GMBin *bin = nullptr;
        // The loop does not stop at a match, so if two bins shared the name the last one would be
        // checked.
        for (const GMBin &candidate : marker->Bins)
            if (candidate.Name == kit.binName)
                bin = &candidate;
        ASSERT_NE(bin, nullptr) << kit.binName;
        EXPECT_FLOAT_EQ(bin->Size, kit.binSize);
        EXPECT_FLOAT_EQ(bin->LeftWidth, kit.binLeft);
        EXPECT_FLOAT_EQ(bin->RightWidth, kit.binRight);
        EXPECT_EQ(bin->Virtual, kit.binVirtual);

        // A panel with bins gives a ticked row with image 1, and its counts are text, hence
        // to_string.
        const std::vector<St_GMPanelRow> rows = import.PanelRows();
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_TRUE(rows[0].Checked);
        EXPECT_EQ(rows[0].ImageIndex, 1);
        EXPECT_EQ(rows[0].MarkersCount, std::to_string(kit.markers));
        EXPECT_EQ(rows[0].BinsCount, std::to_string(kit.bins));
    }
}

// Markers with blanks in their names, single-allele and empty control genotypes.
TEST(GeneMapperImport, FusionSpecialMarkers)
{
    ClGeneMapperImport import;
    ASSERT_TRUE(import.ImportForeignPanelFile(KitFile("PowerPlex_Fusion_Panels_IDX_v1.0.txt")));
    const GMPanel &panel = import.Panels[0];
    // No bin file is loaded, as dye and repeat come from the panel file alone. "Penta E" is only
    // found if its blank survives the column split.
    struct Case {
        const char *name;
        int dye;
        int repeat;
    } cases[] = {{"Penta E", 0, 5}, {"DYS391", 2, 4}, {"TH01", 2, 4}, {"AMEL", 0, 6}};
    for (const Case &c : cases) {
        const GMMarker *marker = FindMarker(panel, c.name);
        ASSERT_NE(marker, nullptr) << c.name;
        EXPECT_EQ(marker->DyeIndex, c.dye) << c.name;
        EXPECT_EQ(marker->Repeat, c.repeat) << c.name;
    }
}

// Each kit is taken from import to ClPanel, to XML, back to a new panel, to legacy text and back
// once more, and the late stages are compared with the imported panel.
TEST(GeneMapperImport, ImportedPanelSurvivesXmlAndLegacyText)
{
    TempFolder folder;
    for (const St_KitCase &kit : Kits) {
        ClGeneMapperImport import;
        ASSERT_TRUE(import.ImportForeignPanelFile(KitFile(kit.panelFile)));
        ASSERT_TRUE(import.ImportForeignBinFile(KitFile(kit.binFile)));
        ClPanel imported;
        GMPanelToPanel(import.Panels[0], imported);
        ASSERT_EQ(imported.Loci.GetCount(), static_cast<int>(kit.markers));
        // Ladder alleles (the bins not marked virtual) are the control bins a
        // ladder call looks for, and none is an internal control probe.
        for (const GMMarker &record : import.Panels[0].Markers) {
            const ClLocus *locus = imported.FindLocus(record.Name);
            ASSERT_NE(locus, nullptr) << record.Name;
            ASSERT_EQ(locus->GetCount(), static_cast<int>(record.Bins.size())) << record.Name;
            // The conversion keeps the order of the bins, so index i means the same bin on both
            // sides.
            for (size_t i = 0; i < record.Bins.size(); ++i) {
                const St_Allele &bin = *locus->GetItem(static_cast<int>(i));
                EXPECT_EQ(bin.Control, record.Bins[i].Virtual ? 0 : BinLadderAllele)
                    << record.Name << " " << record.Bins[i].Name;
                EXPECT_EQ(IsLadderControlBin(bin), !record.Bins[i].Virtual)
                    << record.Name << " " << record.Bins[i].Name;
                EXPECT_FALSE(IsControlProbeBin(bin)) << record.Name << " " << record.Bins[i].Name;
            }
        }
        const GMMarker &firstRecord = import.Panels[0].Markers[0];
        const ClLocus *first = imported.Loci.GetItem(0);
        EXPECT_EQ(first->GetMarkerTitle(), firstRecord.Name);
        EXPECT_EQ(first->DyeIndex, firstRecord.DyeIndex);
        EXPECT_EQ(first->n_NucleotideRepeats, firstRecord.Repeat);
        EXPECT_EQ(first->LowerBoundary, firstRecord.MinSize);
        EXPECT_EQ(first->UpperBoundary, firstRecord.MaxSize);
        EXPECT_EQ(first->Enabled, 1);

        const std::string xmlPath = folder.File("kit.xml");
        ASSERT_TRUE(imported.SaveToFile(xmlPath));
        ClPanel reloaded;
        ASSERT_TRUE(reloaded.LoadFromFile(xmlPath));
        EXPECT_EQ(reloaded.PanelName, imported.PanelName);
        ASSERT_EQ(reloaded.Loci.GetCount(), imported.Loci.GetCount());
        // The reloaded panel comes in sorted order. Without this sort the index m below could pair
        // two different markers.
        imported.SortLoci();
        for (int m = 0; m < imported.Loci.GetCount(); ++m) {
            const ClLocus *a = imported.Loci.GetItem(m);
            const ClLocus *b = reloaded.Loci.GetItem(m);
            EXPECT_EQ(a->GetMarkerTitle(), b->GetMarkerTitle());
            EXPECT_EQ(a->DyeIndex, b->DyeIndex);
            EXPECT_EQ(a->n_NucleotideRepeats, b->n_NucleotideRepeats);
            // Allows for a boundary rounded to one decimal, which moves it by at most 0.05, with
            // 0.001 more for float error. Bin sizes and widths have to match exactly.
            EXPECT_NEAR(a->LowerBoundary, b->LowerBoundary, 0.051f) << a->GetMarkerTitle();
            EXPECT_NEAR(a->UpperBoundary, b->UpperBoundary, 0.051f) << a->GetMarkerTitle();
            ASSERT_EQ(a->GetCount(), b->GetCount()) << a->GetMarkerTitle();
            for (int k = 0; k < a->GetCount(); ++k) {
                EXPECT_EQ(a->GetItem(k)->GetLabel(), b->GetItem(k)->GetLabel());
                EXPECT_EQ(a->GetItem(k)->Size, b->GetItem(k)->Size);
                EXPECT_EQ(a->GetItem(k)->DefSize, b->GetItem(k)->DefSize);
                EXPECT_EQ(a->GetItem(k)->Left_Binning, b->GetItem(k)->Left_Binning);
                EXPECT_EQ(a->GetItem(k)->Right_Binning, b->GetItem(k)->Right_Binning);
                EXPECT_EQ(a->GetItem(k)->Control, b->GetItem(k)->Control);
            }
        }
        // Names with blanks (Penta E) survive the legacy text format too.
        EXPECT_EQ(LegacyPanelText(reloaded), LegacyPanelText(imported)) << kit.panelFile;
        const std::string textPath = folder.File("kit.txt");
        // Written from the reloaded panel and not the imported one, so a loss in either format
        // would show.
        ASSERT_TRUE(WriteLegacyPanel(reloaded, textPath));
        ClPanel fromText;
        ASSERT_TRUE(ReadLegacyPanel(fromText, textPath));
        // Comparing the two as legacy text limits the check to what that format stores.
        EXPECT_EQ(LegacyPanelText(fromText), LegacyPanelText(imported)) << kit.panelFile;
        EXPECT_EQ(fromText.Loci.GetCount(), imported.Loci.GetCount());
    }
}

TEST(GeneMapperImport, PanelFileCases)
{
    TempFolder folder;
    const std::string path = folder.File("p.txt");
    // The Version line is passed over and PANEL works in capitals. The comma in "17, 18" must not
    // split a tab-separated column, or the repeat 4 would be read from the wrong place. Kit2 has
    // no marker lines and is still kept.
    WriteFileText(path, "Version\tx\nPANEL\tKit1\nD3\tGreen\t100\t140\t17, 18\t4\tnone\nPANEL\tKit2\n");
    ClGeneMapperImport import;
    ASSERT_TRUE(import.ImportForeignPanelFile(path));
    ASSERT_EQ(import.Panels.size(), 2u);
    ASSERT_EQ(import.Panels[0].Markers.size(), 1u);
    const GMMarker &d3 = import.Panels[0].Markers[0];
    EXPECT_EQ(d3.Name, "D3");
    EXPECT_EQ(d3.DyeIndex, 1);
    EXPECT_EQ(d3.MinSize, 100.0f);
    EXPECT_EQ(d3.MaxSize, 140.0f);
    EXPECT_EQ(d3.Repeat, 4);
    EXPECT_TRUE(import.Panels[1].Markers.empty());
}

TEST(GeneMapperImport, MarkerLineCases)
{
    TempFolder folder;
    // Repeats of 0 and 0.5 both come out as 2. A colour that is not known, such as Purple, gets
    // dye 0, and colour names match in either case. In the comma-separated line the quotes hold
    // "17, 18" together as one column.
    struct Case {
        const char *line;
        int dye;
        int repeat;
    } cases[] = {
        {"M\tred\t100\t140\t-\t0\tnone", 3, 2},
        {"M\tred\t100\t140\t-\t0.5\tnone", 3, 2},
        {"M\tPurple\t100\t140\t-\t3\tnone", 0, 3},
        {"M\tORANGE\t100\t140\t\t5\tnone", 4, 5},
        {"M,Green,100,140,\"17, 18\",4,none", 1, 4}, // comma-separated reads the same
    };
    for (const Case &c : cases) {
        const std::string path = folder.File("m.txt");
        WriteFileText(path, std::string("Panel\tK\n") + c.line + "\n");
        ClGeneMapperImport import;
        ASSERT_TRUE(import.ImportForeignPanelFile(path)) << c.line;
        ASSERT_EQ(import.Panels[0].Markers.size(), 1u) << c.line;
        EXPECT_EQ(import.Panels[0].Markers[0].DyeIndex, c.dye) << c.line;
        EXPECT_EQ(import.Panels[0].Markers[0].Repeat, c.repeat) << c.line;
    }
}

// A value that cannot be used ends the import with false, but the panel and marker read before it
// stay. A line with too few columns is only skipped: the import returns true and names the line,
// counting from 1 with the Panel line as the first.
TEST(GeneMapperImport, BadPanelFiles)
{
    TempFolder folder;
    struct Case {
        const char *name;
        const char *content; // nullptr: no file
        bool result;
        size_t panels;
        size_t markers; // of the first panel
        const char *message;
    } cases[] = {
        {"missing file", nullptr, false, 0, 0, "Cannot open file"},
        {"number that does not convert", "Panel\tK\nA\tblue\t100\t140\t-\t4\nB\tblue\tabc\t140\t-\t4\n", false, 1, 1,
         "Failed to open the panel file!"},
        {"panel line without a name", "Panel\tK\nA\tblue\t100\t140\t-\t4\nPanel\n", false, 1, 1,
         "Failed to open the panel file!"},
        {"size beyond the range", "Panel\tK\nA\tblue\t100\t140\t-\t4\nB\tblue\t-4.3e13\t140\t-\t4\n", false, 1, 1,
         "Failed to open the panel file!"},
        {"size not finite", "Panel\tK\nA\tblue\t100\t140\t-\t4\nB\tblue\t100\t1e999\t-\t4\n", false, 1, 1,
         "Failed to open the panel file!"},
        {"missing columns", "Panel\tK\nA\tblue\t100\nB\tblue\t100\t140\t-\t4\n", true, 1, 1,
         "These lines of the panel file have missing columns and were skipped: 2"},
    };
    for (const Case &c : cases) {
        const std::string path = folder.File("bad.txt");
        // All cases share one path, so the old file is removed first; otherwise a case without
        // content would find the file of the case before. Removing a file that is not there is no
        // error.
        std::filesystem::remove(path);
        if (c.content)
            WriteFileText(path, c.content);
        ClRecordingMessageSink sink;
        ClGeneMapperImport import;
        EXPECT_EQ(import.ImportForeignPanelFile(path), c.result) << c.name;
        ASSERT_EQ(import.Panels.size(), c.panels) << c.name;
        // Element 0 does not exist in the case that yields no panel.
        if (c.panels > 0) {
            EXPECT_EQ(import.Panels[0].Markers.size(), c.markers) << c.name;
        }
        ASSERT_EQ(sink.shown.size(), 1u) << c.name;
        // A search fixed at position 0 tests for a prefix, so the message may go on after the
        // expected words.
        EXPECT_EQ(sink.shown[0].text.rfind(c.message, 0), 0u) << sink.shown[0].text;
        EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
    }
    ClGeneMapperImport import;
    EXPECT_FALSE(import.ImportForeignPanelFile(""));
}

TEST(GeneMapperImport, BinsOfUnknownPanelsAndMarkersAreSkippedAndNamed)
{
    TempFolder folder;
    const std::string panels = folder.File("p.txt");
    // D3 occurs in both panels, so a bin put into the wrong one would change the counts below.
    WriteFileText(panels, "Panel\tK1\nD3\tblue\t100\t140\t-\t4\nTH01\tblue\t150\t200\t-\t4\n"
                      "Panel\tK2\nD3\tgreen\t100\t140\t-\t4\n");
    const std::string bins = folder.File("b.txt");
    // Only 10, 7 and 13 survive. Bin 14 has a size out of range, 15 a width that is not a number,
    // "bad" a size that does not convert and "short" too few columns. Bins 11 and 12 belong to a
    // marker and a panel that do not exist. The names th01 and k2 still match TH01 and K2, because
    // case is ignored.
    WriteFileText(bins, "Version\t1\nPanel Name\tK1\nMarker Name\tD3\n10\t110\t0.5\t0.5\n14\t-4.3e13\t0.5\t0.5\n"
                    "15\t120\tnan\t0.5\nMarker Name\tD99\n"
                    "11\t114\t0.5\t0.5\nMarker Name\tth01\n7\t160\t0.5\t0.5\tvirtual\nbad\tx\t0.5\t0.5\n"
                    "short\t1\nPanel Name\tNone\nMarker Name\tD3\n12\t118\t0.5\t0.5\n"
                    "Panel Name\tk2\nMarker Name\tD3\n13\t120\t0.4\t0.6\n");
    ClGeneMapperImport import;
    ASSERT_TRUE(import.ImportForeignPanelFile(panels));
    // Created after the panel import, so it collects only what the bin import shows.
    ClRecordingMessageSink sink;
    ASSERT_TRUE(import.ImportForeignBinFile(bins));
    const GMPanel &k1 = import.Panels[0];
    ASSERT_EQ(k1.Markers[0].Bins.size(), 1u);
    EXPECT_EQ(k1.Markers[0].Bins[0].Name, "10");
    ASSERT_EQ(k1.Markers[1].Bins.size(), 1u);
    EXPECT_TRUE(k1.Markers[1].Bins[0].Virtual);
    const GMPanel &k2 = import.Panels[1];
    ASSERT_EQ(k2.Markers[0].Bins.size(), 1u);
    EXPECT_EQ(k2.Markers[0].Bins[0].Name, "13");
    EXPECT_FLOAT_EQ(k2.Markers[0].Bins[0].LeftWidth, 0.4f);
    // Everything skipped is gathered into one message, not one for each line.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_NE(sink.shown[0].text.find("marker 'D99' of panel 'K1'"), std::string::npos);
    EXPECT_NE(sink.shown[0].text.find("panel 'None'"), std::string::npos);
    EXPECT_EQ(sink.shown[0].caption, "Warning");

    // A bin file that cannot be opened empties the bins and says so.
    ClRecordingMessageSink second;
    EXPECT_FALSE(import.ImportForeignBinFile(folder.File("none.txt")));
    EXPECT_EQ(CountBins(import.Panels[0]), 0);
    // The first sink still exists here, but the message goes to the one created last.
    EXPECT_EQ(second.shown.size(), 1u);
}

TEST(GeneMapperImport, AutoBuildBins)
{
    // Bins start at the minimum and step by the repeat until the maximum is reached or passed: 100
    // to 110 by 4 gives 100, 104, 108 and also 112. Whole sizes are named without a decimal,
    // others with one. A minimum above the maximum gives no bins, and 0 to 3.0e9 by 1 is refused
    // because it would need about three billion.
    struct Case {
        float min, max;
        int repeat;
        std::vector<std::string> names;
    } cases[] = {
        {100.0f, 112.0f, 4, {"100", "104", "108", "112"}},
        {100.0f, 110.0f, 4, {"100", "104", "108", "112"}},
        {100.5f, 104.5f, 2, {"100.5", "102.5", "104.5"}},
        {100.0f, 90.0f, 4, {}},
        {0.0f, 3.0e9f, 1, {}}, // absurd range: refused
    };
    for (const Case &c : cases) {
        ClGeneMapperImport import;
        GMMarker marker;
        marker.MinSize = c.min;
        marker.MaxSize = c.max;
        marker.Repeat = c.repeat;
        import.Panels.push_back(GMPanel{"P", 0, {marker}});
        // Returns true also for the two ranges that yield no bins, so success does not mean that
        // bins were made.
        EXPECT_TRUE(import.BuildBins(false, ""));
        const std::vector<GMBin> &built = import.Panels[0].Markers[0].Bins;
        ASSERT_EQ(built.size(), c.names.size()) << c.min;
        for (size_t i = 0; i < built.size(); ++i) {
            EXPECT_EQ(built[i].Name, c.names[i]);
            EXPECT_EQ(built[i].LeftWidth, 0.5f);
            EXPECT_EQ(built[i].RightWidth, 0.5f);
        }
    }
}

TEST(GeneMapperImport, RowsOfPanelsWithoutBinsAreUnticked)
{
    ClGeneMapperImport import;
    import.Panels.push_back(GMPanel{"Empty", 0, {GMMarker{}}});
    // Used twice in the second panel, so two markers with one bin each give a bin count of 2.
    GMMarker marker;
    marker.Bins.push_back(GMBin{"1", 100.0f, 100.0f, 0.5f, 0.5f, false});
    import.Panels.push_back(GMPanel{"Full", 0, {marker, marker}});
    const std::vector<St_GMPanelRow> rows = import.PanelRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_FALSE(rows[0].Checked);
    EXPECT_EQ(rows[0].ImageIndex, 0);
    // A panel without bins shows an empty marker count, even though it holds one marker.
    EXPECT_EQ(rows[0].MarkersCount, "");
    EXPECT_TRUE(rows[1].Checked);
    // The row carries the panel's position in Panels, which leads from a row back to its panel.
    EXPECT_EQ(rows[1].PanelIndex, 1);
    EXPECT_EQ(rows[1].MarkersCount, "2");
    EXPECT_EQ(rows[1].BinsCount, "2");
}

// Case is ignored. Unknown and empty names give 0, the same as blue, so the result cannot tell an
// unknown colour from blue.
TEST(GeneMapperImport, DyeIndexFromName)
{
    const std::pair<const char *, int> cases[] = {{"blue", 0}, {"GREEN", 1}, {"Yellow", 2}, {"red", 3},
                                                  {"orange", 4}, {"Purple", 0}, {"", 0}};
    for (const auto &[name, dye] : cases)
        EXPECT_EQ(ClGeneMapperImport::DyeIndexFromName(name), dye) << name;
}

} // namespace
