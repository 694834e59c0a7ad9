/*
 * Pins down the plain text panel format by comparing written files with a literal text and by
 * reading both good and damaged files. A small panel with two markers is the common input: it is
 * written, read into another panel and compared field by field, and in one test written again.
 * Further tests cover the choice of format by file extension, the reader's tolerance for faulty
 * lines, and names that are long, empty or contain blanks.
 */
#include "PanelTestSupport.h"

#include "panels/model/PanelLegacyFile.h"
#include "panels/model/PanelXml.h"

#include <gtest/gtest.h>

namespace {

// The values are chosen so that mixed-up columns show: the first bin has a Size other than its
// DefSize, and the second has unequal widths and no label. The second marker has no bins at all,
// which tests a count of zero.
ClPanel TwoMarkerPanel()
{
    ClPanel panel;
    panel.PanelName = "Kit";
    ClLocus *d3 = panel.Loci.New();
    d3->Reset("D3", 0, true);
    St_Allele *bin = d3->New();
    bin->DefSize = 100.0f;
    bin->Size = 100.5f;
    bin->SetLabel("12");
    bin = d3->New();
    bin->DefSize = bin->Size = 104.0f;
    bin->Left_Binning = 0.25f;
    ClLocus *th01 = panel.Loci.New();
    th01->Reset("TH01", 1, true);
    return panel;
}

// After the header, the panel name and a blank line, each marker has its title, a line with dye
// and bin count, its bins and a closing blank line. A bin line holds DefSize, Size, left width,
// right width and label, with NULL for an empty label.
const char *const TwoMarkerText = "Brindlecorex_Panel\r\n"
                                  "Kit\r\n"
                                  "\r\n"
                                  "D3\r\n"
                                  "0\t2\r\n"
                                  "100.000000\t100.500000\t0.500000\t0.500000\t12\r\n"
                                  "104.000000\t104.000000\t0.250000\t0.500000\tNULL\r\n"
                                  "\r\n"
                                  "TH01\r\n"
                                  "1\t0\r\n"
                                  "\r\n";

TEST(PanelLegacyFile, WritesTheFixedLayout) { EXPECT_EQ(LegacyPanelText(TwoMarkerPanel()), TwoMarkerText); }

TEST(PanelLegacyFile, RoundTrip)
{
    TempFolder folder;
    const std::string path = folder.File("kit.txt");
    ASSERT_TRUE(WriteLegacyPanel(TwoMarkerPanel(), path));
    ClPanel read;
    // A value set beforehand shows that reading leaves alone what the format doesn't carry.
    read.n_Ploidy = 3;
    ASSERT_TRUE(ReadLegacyPanel(read, path));
    EXPECT_EQ(read.PanelName, "Kit");
    EXPECT_EQ(read.n_Ploidy, 3); // not part of the format
    ASSERT_EQ(read.Loci.GetCount(), 2);
    const ClLocus *d3 = read.Loci.GetItem(0);
    EXPECT_EQ(d3->GetMarkerTitle(), "D3");
    EXPECT_EQ(d3->Enabled, 1);
    ASSERT_EQ(d3->GetCount(), 2);
    EXPECT_FLOAT_EQ(d3->GetItem(0)->DefSize, 100.0f);
    EXPECT_FLOAT_EQ(d3->GetItem(0)->Size, 100.5f);
    EXPECT_EQ(d3->GetItem(0)->GetLabel(), "12");
    EXPECT_EQ(d3->GetItem(1)->GetLabel(), "");
    EXPECT_FLOAT_EQ(d3->GetItem(1)->Left_Binning, 0.25f);
    // The range is worked out on reading, as the file has no boundaries. The first bin's left edge
    // is 100.5 - 0.5 = 100.0, and the boundary lies 0.1 below it.
    EXPECT_FLOAT_EQ(d3->LowerBoundary, 99.9f);
    EXPECT_EQ(read.Loci.GetItem(1)->GetMarkerTitle(), "TH01");
    EXPECT_EQ(read.Loci.GetItem(1)->DyeIndex, 1);
    EXPECT_EQ(LegacyPanelText(read), TwoMarkerText);
}

TEST(PanelLegacyFile, ExtensionChoosesTheFormat)
{
    TempFolder folder;
    struct Case {
        const char *name;
        bool xml;
    } cases[] = {{"a.xml", true}, {"b.Xml", true}, {"c.XML", true}, {"d.txt", false}, {"noext", false}};
    for (const Case &c : cases) {
        const std::string path = folder.File(c.name);
        ASSERT_TRUE(TwoMarkerPanel().SaveToFile(path)) << c.name;
        const std::string content = ReadFileText(path);
        // Searching backwards from position 0 can match only at the very start, so this asks
        // whether the text begins with the given words.
        EXPECT_EQ(content.rfind("<?xml", 0) == 0, c.xml) << c.name;
        EXPECT_EQ(content.rfind("Brindlecorex_Panel", 0) == 0, !c.xml) << c.name;
        ClPanel read;
        EXPECT_TRUE(read.LoadFromFile(path)) << c.name;
        EXPECT_EQ(read.Loci.GetCount(), 2) << c.name;
    }
}

TEST(PanelLegacyFile, ReaderCases)
{
    TempFolder folder;
    using namespace std::string_literals;
    // The content is a std::string because one case contains a zero byte, at which a plain C
    // string would end. The s suffix on that literal keeps the bytes after it.
    struct Case {
        const char *name;
        std::string content;
        bool result;
        const char *panelName; // nullptr: panel unchanged
        int markers;
        int firstBins;
    } cases[] = {
        {"header case counts", "brindlecorex_panel\r\nX\r\n\r\nM\r\n0\t0\r\n", false, nullptr, 1, 0},
        {"name trimmed", "Brindlecorex_Panel\r\n   My Kit \t\r\n\r\nM\r\n0\t0\r\n", true, "My Kit", 1, 0},
        {"label NULL reads empty", "Brindlecorex_Panel\nK\n\nM\n0\t1\n1\t2\t0.5\t0.5\tNULL\n", true, "K", 1, 1},
        {"bad bin line is dropped",
         "Brindlecorex_Panel\nK\n\nM\n0\t2\nx\t2\t0.5\t0.5\tA\n1\t2\t0.5\t0.5\tB\n", true, "K", 1, 1},
        {"count beyond the bins present", "Brindlecorex_Panel\nK\n\nM\n0\t99999999\n1\t2\t0.5\t0.5\tA\n\nN\n1\t0\n",
         true, "K", 2, 1},
        {"empty name", "Brindlecorex_Panel\r\n\r\n\r\nM\r\n0\t0\r\n", true, "", 1, 0},
        {"names and labels with blanks", "Brindlecorex_Panel\nK\n\nPenta E\n0\t1\n1\t2\t0.5\t0.5\t9 var\n\nM\n1\t0\n",
         true, "K", 2, 1},
        {"marker numbers missing", "Brindlecorex_Panel\nK\n\nM\nzero\n", false, "K", 0, 0},
        // Read as a marker without a name, which could not be written back.
        {"a line of control characters is blank", "Brindlecorex_Panel\nK\n\n\x01\0\x02\nM\n0\t0\n"s, true, "K", 1, 0},
    };
    for (const Case &c : cases) {
        const std::string path = folder.File("c.txt");
        WriteFileText(path, c.content);
        ClPanel panel;
        panel.PanelName = "Before";
        panel.Loci.New()->Reset("Old", 0, true);
        EXPECT_EQ(ReadLegacyPanel(panel, path), c.result) << c.name;
        EXPECT_EQ(panel.PanelName, c.panelName ? c.panelName : "Before") << c.name;
        ASSERT_EQ(panel.Loci.GetCount(), c.markers) << c.name;
        // Without a marker there is no first item to look at, and in an unchanged panel it would
        // be the old one.
        if (c.markers > 0 && c.panelName) {
            EXPECT_EQ(panel.Loci.GetItem(0)->GetCount(), c.firstBins) << c.name;
        }
    }
    ClPanel panel;
    EXPECT_FALSE(ReadLegacyPanel(panel, folder.File("missing.txt")));
}

TEST(PanelLegacyFile, LongPanelNamesAreCutBeforeAWholeCharacter)
{
    struct Case {
        std::string name, kept;
    };
    // One character of two bytes in UTF-8. At most 62 bytes of the name survive: 61 letters plus
    // this character make 63, so it is dropped whole, while after 60 letters it just fits and only
    // the "x" goes.
    const std::string mu = "\xC2\xB5";
    const Case cases[] = {
        {std::string(61, 'n') + mu, std::string(61, 'n')},
        {std::string(60, 'n') + mu + "x", std::string(60, 'n') + mu},
        {std::string(70, 'n'), std::string(62, 'n')},
    };
    for (const Case &c : cases) {
        TempFolder folder;
        ClPanel panel = TwoMarkerPanel();
        panel.PanelName = c.name;
        const std::string path = folder.File("n.txt");
        ASSERT_TRUE(WriteLegacyPanel(panel, path));
        ClPanel read;
        ASSERT_TRUE(ReadLegacyPanel(read, path));
        EXPECT_EQ(read.PanelName, c.kept) << c.name.size();
    }
}

TEST(PanelLegacyFile, EmptyPanelNameRoundTrips)
{
    TempFolder folder;
    ClPanel panel = TwoMarkerPanel();
    // The name becomes an empty line right before the blank separator line. The reader has to take
    // it as the name, or the markers after it would be misread.
    panel.PanelName.clear();
    const std::string path = folder.File("e.txt");
    ASSERT_TRUE(WriteLegacyPanel(panel, path));
    ClPanel read;
    ASSERT_TRUE(ReadLegacyPanel(read, path));
    EXPECT_EQ(read.PanelName, "");
    EXPECT_EQ(read.Loci.GetCount(), 2);
}

} // namespace

namespace {

TEST(PanelLegacyFile, NamesAndLabelsWithBlanksRoundTrip)
{
    TempFolder folder;
    ClPanel panel = TwoMarkerPanel();
    // The bin added next is read back as the first one, so Reset must have dropped the two bins
    // the marker had before.
    panel.Loci.GetItem(0)->Reset("Penta E", 0, true);
    St_Allele *bin = panel.Loci.GetItem(0)->New();
    bin->Size = bin->DefSize = 120.0f;
    bin->SetLabel("9 var");
    const std::string path = folder.File("b.txt");
    ASSERT_TRUE(WriteLegacyPanel(panel, path));
    ClPanel read;
    ASSERT_TRUE(ReadLegacyPanel(read, path));
    // Blanks inside a title or label must not split the field, and the lookup needs the full
    // title. The assertion guards the pointer used in the next line.
    ASSERT_NE(read.FindLocus("Penta E"), nullptr);
    EXPECT_EQ(read.FindLocus("Penta E")->GetItem(0)->GetLabel(), "9 var");
    EXPECT_EQ(read.Loci.GetCount(), 2);
}

} // namespace
