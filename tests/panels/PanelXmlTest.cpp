/*
 * Checks how panels are written to XML files and read back. Some tests save a panel into a
 * temporary folder, load it into a fresh ClPanel and compare the fields; others write hand-made or
 * altered XML and look at what the reader keeps, drops or refuses. SmallPanel and SmallPanelXml
 * describe the same panel, once as an object and once as text, so a change to one needs the
 * matching change in the other. The tests share no state: each builds its own panels and files, so
 * they can run in any order.
 */
#include "PanelTestSupport.h"

#include "panels/model/PanelLegacyFile.h"
#include "panels/model/PanelXml.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <sstream>

namespace {

// Builds a panel of one marker with one bin. DefSize and Size differ (100.0 and 100.25), so that
// swapping them shows up. The binning widths, the distance and the filter are left at their
// defaults, so SmallPanelXml also pins those, such as the width of 0.50 and the minimum intensity
// of 50.
ClPanel SmallPanel()
{
    ClPanel panel;
    panel.PanelName = "Kit";
    panel.n_Ploidy = 2;
    ClLocus *locus = panel.Loci.New();
    // The dye index 1 counts from 0 and appears in the file as 2.
    locus->Reset("D3", 1, true);
    locus->n_NucleotideRepeats = 4;
    St_Allele *bin = locus->New();
    // The label's "<" stands in the file as "^" and is turned back into "<" on reading, as the
    // round trip test shows.
    bin->SetLabel("<8");
    bin->DefSize = 100.0f;
    bin->Size = 100.25f;
    bin->Control = 1;
    bin->Height = 1200;
    bin->SetComments("ok");
    // The range comes from the bins, so this has to follow the bin's sizes. The bin reaches from
    // 99.75 to 100.75, and the boundaries 99.7 and 100.9 in the file fit those edges moved out by
    // 0.1.
    locus->UpdateRange();
    return panel;
}

// The file of SmallPanel, byte for byte.
const char *const SmallPanelXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?> \r\n"
    "<Panel> \r\n"
    "    <Vendor>Plexotrace</Vendor> \r\n"
    "    <FileVersion>01.2b</FileVersion> \r\n"
    "    <PanelName>Kit</PanelName> \r\n"
    "    <n_Ploidy>2</n_Ploidy> \r\n"
    "    <Fragment Enabled = '1'> </Fragment> \r\n"
    "    <Loci>\r\n"
    "        <Locus>\r\n"
    "        <MarkerTitle>D3</MarkerTitle>\r\n"
    "        <DyeIndex>2</DyeIndex>\r\n"
    "        <n_NucleotideRepeats>4</n_NucleotideRepeats>\r\n"
    "        <Enabled>1</Enabled>\r\n"
    "        <LowerBoundary>99.7</LowerBoundary>\r\n"
    "        <UpperBoundary>100.9</UpperBoundary>\r\n"
    "        <LocusFilter \tMinIntensity = '50'\tMinHeteroIntensity = '50'\tLocalPercent = '1'\t"
    "StutterPer_N_L4 = '10'\tStutterPer_N_L8 = '1'\tStutterPer_N_R4 = '1'\tHetroImbalancePer = '60'\t"
    "></LocusFilter>\r\n"
    "        <Allele \tLabel = '^8'\tDefSize = '100.00'\tSize = '100.25'\tLeft_Binning = '0.50'\t"
    "Right_Binning = '0.50'\tControl = '1'\tDistance = '0.00'\tHeight = '1200'\tComments = 'ok'\t></Allele>\r\n"
    "        </Locus>\r\n"
    "    </Loci>\r\n"
    "</Panel> \r\n";

TEST(PanelXml, WritesTheFixedLayout)
{
    // The whole text is compared, so trailing blanks, tabs, CRLF line ends and the number of
    // decimals count as much as the values.
    EXPECT_EQ(PanelXmlText(SmallPanel()), SmallPanelXml);
}

// Adds a disabled second marker with values away from their defaults, so that a field that is not
// saved or not read comes back as its default and fails the comparison.
TEST(PanelXml, RoundTripKeepsEverything)
{
    TempFolder folder;
    ClPanel panel = SmallPanel();
    ClLocus *second = panel.Loci.New();
    second->Reset("vWA", 0, false);
    second->n_NucleotideRepeats = 4;
    // The minimum is above the hetero minimum, 90 against 80, and has to stay at 90. The opposite
    // order is changed on reading; see FilterMinimumFollowsHeteroMinimum.
    second->LocusFilter.MinIntensity = 90;
    second->LocusFilter.MinHeteroIntensity = 80;
    // A negative percentage has to come back with its sign, neither clamped nor refused.
    second->LocusFilter.HetroImbalancePer = -3;
    for (float size : {150.0f, 154.0f}) {
        St_Allele *bin = second->New();
        bin->Size = bin->DefSize = size;
        bin->Left_Binning = 0.4f;
        bin->Distance = 1.5f;
    }
    second->UpdateRange();
    panel.n_Ploidy = 4;

    const std::string path = folder.File("p.xml");
    ASSERT_TRUE(SavePanelXml(panel, path));
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    EXPECT_EQ(read.PanelName, "Kit");
    EXPECT_EQ(read.n_Ploidy, 4);
    // The ASSERT guards the GetItem calls below, which need both markers to be there.
    ASSERT_EQ(read.Loci.GetCount(), 2);
    const ClLocus *vwa = read.Loci.GetItem(0); // dye 0 sorts first
    EXPECT_EQ(vwa->GetMarkerTitle(), "vWA");
    EXPECT_EQ(vwa->Enabled, 0);
    EXPECT_EQ(vwa->LocusFilter.MinIntensity, 90);
    EXPECT_EQ(vwa->LocusFilter.MinHeteroIntensity, 80);
    EXPECT_EQ(vwa->LocusFilter.HetroImbalancePer, -3);
    ASSERT_EQ(vwa->GetCount(), 2);
    EXPECT_FLOAT_EQ(vwa->GetItem(1)->Size, 154.0f);
    EXPECT_FLOAT_EQ(vwa->GetItem(1)->Left_Binning, 0.4f);
    EXPECT_FLOAT_EQ(vwa->GetItem(1)->Distance, 1.5f);
    // The first bin begins at 150 - 0.4 = 149.6, and the boundary lies 0.1 below that.
    EXPECT_FLOAT_EQ(vwa->LowerBoundary, 149.5f);
    const ClLocus *d3 = read.Loci.GetItem(1);
    EXPECT_EQ(d3->DyeIndex, 1);
    EXPECT_EQ(d3->n_NucleotideRepeats, 4);
    const St_Allele *bin = d3->GetItem(0);
    EXPECT_EQ(bin->GetLabel(), "<8");
    EXPECT_FLOAT_EQ(bin->DefSize, 100.0f);
    EXPECT_FLOAT_EQ(bin->Size, 100.25f);
    EXPECT_EQ(bin->Control, 1);
    EXPECT_EQ(bin->Height, 1200);
    EXPECT_EQ(bin->GetComments(), "ok");
    // The bin's link to its marker has to name the marker in the loaded panel, not the one that
    // was saved.
    EXPECT_EQ(bin->Locus, d3);
}

TEST(PanelXml, EveryTypeSurvivesSaveAndReload)
{
    TempFolder folder;
    const uint8_t types[] = {PanelType_Fragment, PanelType_SnapShot, PanelType_AFLP, PanelType_MLPA,
                             PanelType_FragmentPlant};
    for (uint8_t type : types) {
        ClPanel panel = SmallPanel();
        panel.PanelType = type;
        // Bases is filled and compared as four characters without relying on a terminator, hence
        // memcpy here and the explicit length 4 below.
        std::memcpy(panel.Bases, "GA-T", 4);
        const std::string path = folder.File("t.xml");
        ASSERT_TRUE(SavePanelXml(panel, path));
        ClPanel read;
        // A value that is none of the listed types, so the check below passes only if loading has
        // set the type itself.
        read.PanelType = 99;
        ASSERT_TRUE(LoadPanelXml(read, path));
        EXPECT_EQ(read.PanelType, type);
        // The bases are compared for these two types only. The "-" comes back as a blank: "GA-T"
        // becomes "GA T".
        if (type == PanelType_SnapShot || type == PanelType_AFLP) {
            EXPECT_EQ(std::string(read.Bases, 4), "GA T");
        }
    }
}

// A type element counts only when its Enabled is 1. With 0 the type the panel had before the call
// stays, here MLPA. The empty Loci element is enough for the load to succeed.
TEST(PanelXml, OldTypeElementsWithEnabledZeroLeaveTheType)
{
    TempFolder folder;
    const std::string path = folder.File("old.xml");
    WriteFileText(path, "<?xml version=\"1.0\"?>\r\n<Panel><PanelName>Old</PanelName>"
                    "<AFLP Enabled = '0'> </AFLP><Loci/></Panel>");
    ClPanel read;
    read.PanelType = PanelType_MLPA;
    EXPECT_TRUE(LoadPanelXml(read, path));
    EXPECT_EQ(read.PanelType, PanelType_MLPA);
}

TEST(PanelXml, MarkupInNamesLabelsAndCommentsReadsBack)
{
    TempFolder folder;
    ClPanel panel = SmallPanel();
    // The name mixes the five characters XML reserves with a valid two-byte UTF-8 character, which
    // must not be taken for a byte in need of repair.
    panel.PanelName = "A&B <Kit> \"x\" 'y' \xC3\xA9";
    ClLocus *locus = panel.Loci.GetItem(0);
    // Reset also drops the bin that SmallPanel made, which is why only the one added below is
    // expected after loading.
    locus->Reset("D3&<>'\"", 1, true);
    St_Allele *bin = locus->New();
    bin->Size = bin->DefSize = 120.0f;
    bin->SetLabel("a'b&<c");
    // XML parsers that follow the standard turn a literal tab inside an attribute into a blank, so
    // the tab tests more than the quotes do: it has to come back as a tab.
    bin->SetComments("tab\there & 'quote'");
    locus->UpdateRange();
    const std::string path = folder.File("m.xml");
    ASSERT_TRUE(SavePanelXml(panel, path));
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    EXPECT_EQ(read.PanelName, panel.PanelName);
    ASSERT_EQ(read.Loci.GetCount(), 1);
    EXPECT_EQ(read.Loci.GetItem(0)->GetMarkerTitle(), "D3&<>'\"");
    ASSERT_EQ(read.Loci.GetItem(0)->GetCount(), 1);
    EXPECT_EQ(read.Loci.GetItem(0)->GetItem(0)->GetLabel(), "a'b&<c");
    EXPECT_EQ(read.Loci.GetItem(0)->GetItem(0)->GetComments(), "tab\there & 'quote'");
}

// A name with bytes that are not UTF-8 (Latin-1 e-acute, a lone 0xFF, a cut
// two-byte sequence) is repaired once when read, whatever the file: saving and
// reading it back then keeps it.
TEST(PanelXml, NameThatIsNotUtf8IsRepairedOnceOnRead)
{
    const std::string invalid = "Kit \xE9 \xFF \xC3";
    // Each bad byte is taken as a Latin-1 character and encoded in UTF-8: E9 becomes C3 A9, FF
    // becomes C3 BF and the lone C3 becomes C3 83.
    const std::string repaired = "Kit \xC3\xA9 \xC3\xBF \xC3\x83";
    TempFolder folder;
    ClPanel source = SmallPanel();
    source.PanelName = invalid;
    std::string xml = SmallPanelXml;
    // The first "Kit" in the text is the content of PanelName, so the bad bytes land there and
    // nowhere else.
    xml.replace(xml.find("Kit"), 3, invalid);
    WriteFileText(folder.File("raw.xml"), xml);
    ASSERT_TRUE(WriteLegacyPanel(source, folder.File("legacy.txt")));
    std::stringstream stream;
    ClPanel::WriteToStream(stream, source);

    struct Case {
        const char *name;
        std::function<bool(ClPanel &)> read;
    };
    // The three readers get the same bad name, each from its own source, which was prepared above.
    // The lambdas hold references to folder and stream, so they must be called within this test.
    const Case cases[] = {
        {"XML file", [&](ClPanel &panel) { return LoadPanelXml(panel, folder.File("raw.xml")); }},
        {"legacy file", [&](ClPanel &panel) { return ReadLegacyPanel(panel, folder.File("legacy.txt")); }},
        {"panel record", [&](ClPanel &panel) {
             // A new input stream over a copy of the text starts at the first byte whatever was
             // read before. ReadFromStream reports success by a result that is not empty.
             std::istringstream in(stream.str());
             return !ClPanel::ReadFromStream(in, panel).empty();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ClPanel read;
        ASSERT_TRUE(c.read(read));
        EXPECT_EQ(read.PanelName, repaired);
        const std::string path = folder.File("saved.xml");
        // The repaired name is valid UTF-8, but its bytes are still above 0x7F. A repair that
        // looked at single bytes would encode them again and lengthen the name on each round.
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(SavePanelXml(read, path));
            ClPanel again;
            ASSERT_TRUE(LoadPanelXml(again, path));
            EXPECT_EQ(again.PanelName, repaired) << round;
            // The next round saves what this one has read, so that changes would add up.
            read = again;
        }
    }
}

// Labels and comments longer than their fields are cut before a whole
// character, so that what is saved reads back unchanged on every round.
TEST(PanelXml, LongMultiByteLabelsAndCommentsReadBackAsWritten)
{
    // A label or comment as it is set, and the part of it that has to remain.
    struct Case {
        std::string label, comments;
        std::string keptLabel, keptComments;
    };
    // The micro sign takes two bytes and the euro sign three, so a cut at a fixed byte count can
    // fall inside either.
    const std::string mu = "\xC2\xB5", euro = "\xE2\x82\xAC";
    std::string mu7, mu6, euro11, euro10;
    for (int i = 0; i < 7; ++i)
        mu7 += mu;
    // Six signs of two bytes make 12 bytes; likewise ten euro signs make the 30 bytes below.
    mu6 = mu7.substr(0, 12);
    for (int i = 0; i < 11; ++i)
        euro11 += euro;
    euro10 = euro11.substr(0, 30);
    // These cases fit limits of 15 bytes for a label and 31 for a comment. "12" with seven micro
    // signs has 16 bytes; byte 15 would split the last sign, so 14 remain. "123" with six signs
    // fills the 15 exactly. Eleven euro signs have 33 bytes and are cut to 30, while "c" with ten
    // fills the 31.
    const Case cases[] = {
        {"12" + mu7, "c" + euro11, "12" + mu6, "c" + euro10},
        {"123" + mu7, euro11, "123" + mu6, euro10},
        {"12345678901234" + mu, "x", "12345678901234", "x"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        TempFolder folder;
        ClPanel panel = SmallPanel();
        St_Allele *bin = panel.Loci.GetItem(0)->GetItem(0);
        bin->SetLabel(c.label);
        bin->SetComments(c.comments);
        // The cut happens when the text is set, so it is checked here before any file is involved.
        EXPECT_EQ(bin->GetLabel(), c.keptLabel);
        EXPECT_EQ(bin->GetComments(), c.keptComments);
        const std::string path = folder.File("u.xml");
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(SavePanelXml(panel, path));
            ClPanel read;
            ASSERT_TRUE(LoadPanelXml(read, path));
            const St_Allele *back = read.Loci.GetItem(0)->GetItem(0);
            EXPECT_EQ(back->GetLabel(), c.keptLabel) << round;
            EXPECT_EQ(back->GetComments(), c.keptComments) << round;
            // The second round starts from the loaded panel and would show a text that gets
            // shorter each time.
            panel = read;
        }
    }
}

// A bin size or width that is not finite or beyond 10^6 bp drops the bin, as
// one that does not convert does.
TEST(PanelXml, BinsWithSizesOutOfRangeAreDropped)
{
    struct Case {
        const char *field, *value;
    };
    // The values cover a finite size far below the limit, a number too large for a double, a NaN
    // and a width just beyond 10^6. Each replaces one attribute of the only bin.
    const Case cases[] = {
        {"Size = '100.25'", "Size = '-4.3e13'"},          {"DefSize = '100.00'", "DefSize = '1e999'"},
        {"Left_Binning = '0.50'", "Left_Binning = 'nan'"}, {"Right_Binning = '0.50'", "Right_Binning = '2e6'"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        TempFolder folder;
        std::string text = SmallPanelXml;
        // The field has to match SmallPanelXml to the character. If it is not found, replace
        // throws std::out_of_range instead of testing an unchanged file.
        text.replace(text.find(c.field), std::strlen(c.field), c.value);
        const std::string path = folder.File("r.xml");
        WriteFileText(path, text);
        ClPanel read;
        ASSERT_TRUE(LoadPanelXml(read, path));
        ASSERT_EQ(read.Loci.GetCount(), 1);
        // Only the bin is gone: the load succeeds and the marker stays, though it is now empty.
        EXPECT_EQ(read.Loci.GetItem(0)->GetCount(), 0);
    }
}

// Each case puts its text into a bare Panel and Loci, without XML declaration or version, and
// gives what the first marker has to look like. Element names match in any case, attribute names
// only exactly. A bad bin costs only itself, while a bad dye stops the reading of its marker but
// keeps what came before. The dye in the file is one higher than the index, so -2147483647 is the
// lowest that fits: less one, it is the smallest int32_t.
TEST(PanelXml, ReaderToleranceCases)
{
    TempFolder folder;
    struct Case {
        const char *name;
        const char *loci;          // content of the Loci element
        int markers;               // markers read
        int bins;                  // bins of the first marker
        const char *title;         // first marker's name
        int dye;                   // first marker's dye
    } cases[] = {
        {"mixed case names",
         "<LOCUS><markertitle>M</markertitle><DyeIndex>3</DyeIndex><ALLELE Size='100' DefSize='100'/></LOCUS>", 1,
         1, "M", 2},
        {"title after alleles drops them",
         "<Locus><Allele Size='100'/><Allele Size='104'/><MarkerTitle>T</MarkerTitle></Locus>", 1, 0, "T", 0},
        {"bad size drops only that bin",
         "<Locus><MarkerTitle>T</MarkerTitle><Allele Size='abc'/><Allele Size='104'/></Locus>", 1, 1, "T", 0},
        {"bad dye ends the marker",
         "<Locus><MarkerTitle>T</MarkerTitle><DyeIndex>x</DyeIndex><Allele Size='104'/></Locus>", 1, 0, "T", 0},
        {"dye whose index would overflow ends the marker",
         "<Locus><MarkerTitle>T</MarkerTitle><DyeIndex>-2147483648</DyeIndex><Allele Size='104'/></Locus>", 1, 0, "T",
         0},
        {"dye below the int range ends the marker",
         "<Locus><MarkerTitle>T</MarkerTitle><DyeIndex>-9999999999</DyeIndex><Allele Size='104'/></Locus>", 1, 0, "T",
         0},
        {"lowest dye that converts",
         "<Locus><MarkerTitle>T</MarkerTitle><DyeIndex>-2147483647</DyeIndex><Allele Size='104'/></Locus>", 1, 1, "T",
         std::numeric_limits<int32_t>::min()},
        {"attribute names are exact",
         "<Locus><MarkerTitle>T</MarkerTitle><Allele size='104'/></Locus>", 1, 1, "T", 0},
        {"element with any name is a marker", "<Other/><Locus><MarkerTitle>T</MarkerTitle></Locus>", 2, 0, "", 0},
    };
    for (const Case &c : cases) {
        const std::string path = folder.File("c.xml");
        WriteFileText(path, std::string("<Panel><Loci>") + c.loci + "</Loci></Panel>");
        ClPanel read;
        EXPECT_TRUE(LoadPanelXml(read, path)) << c.name;
        // Stops here when the count is wrong, since GetItem(0) below needs a marker.
        ASSERT_EQ(read.Loci.GetCount(), c.markers) << c.name;
        const ClLocus *first = read.Loci.GetItem(0);
        EXPECT_EQ(first->GetCount(), c.bins) << c.name;
        EXPECT_EQ(first->GetMarkerTitle(), c.title) << c.name;
        EXPECT_EQ(first->DyeIndex, c.dye) << c.name;
    }
}

TEST(PanelXml, AttributeNameInWrongCaseIsIgnored)
{
    TempFolder folder;
    const std::string path = folder.File("a.xml");
    // Both spellings of size are present, and only the exact one, 99, may count. In the same way
    // "enabled" does not switch the type, which stays at the Fragment of a new panel.
    WriteFileText(path, "<Panel><Loci><Locus><MarkerTitle>T</MarkerTitle><Allele size='104' Size='99'/></Locus></Loci>"
                    "<SnapShot enabled='1' Bases='ACGT'/></Panel>");
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    EXPECT_FLOAT_EQ(read.Loci.GetItem(0)->GetItem(0)->Size, 99.0f);
    EXPECT_EQ(read.PanelType, PanelType_Fragment);
}

// A minimum below the hetero minimum is raised to it on reading, here from 20 to 80.
TEST(PanelXml, FilterMinimumFollowsHeteroMinimum)
{
    TempFolder folder;
    const std::string path = folder.File("f.xml");
    WriteFileText(path, "<Panel><Loci><Locus><MarkerTitle>T</MarkerTitle>"
                    "<LocusFilter MinIntensity='20' MinHeteroIntensity='80'/></Locus></Loci></Panel>");
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    EXPECT_EQ(read.Loci.GetItem(0)->LocusFilter.MinIntensity, 80);
    EXPECT_EQ(read.Loci.GetItem(0)->LocusFilter.MinHeteroIntensity, 80);
}

// Missing elements are no error: the title is then empty and the marker counts as disabled.
TEST(PanelXml, LocusWithoutTitleOrEnabled)
{
    TempFolder folder;
    const std::string path = folder.File("e.xml");
    WriteFileText(path, "<Panel><Loci><Locus><DyeIndex>1</DyeIndex></Locus></Loci></Panel>");
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    EXPECT_EQ(read.Loci.GetItem(0)->GetMarkerTitle(), "");
    EXPECT_EQ(read.Loci.GetItem(0)->Enabled, 0);
}

TEST(PanelXml, SnapShotBasesArePadded)
{
    TempFolder folder;
    const std::string path = folder.File("s.xml");
    // Blanks around the 1 are accepted. The "-" becomes a blank and the missing fourth base is
    // filled with another, so "GA-" gives "GA" and two blanks.
    WriteFileText(path, "<Panel><SnapShot Enabled=' 1 ' Bases='GA-'/><Loci/></Panel>");
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    EXPECT_EQ(read.PanelType, PanelType_SnapShot);
    EXPECT_EQ(std::string(read.Bases, 4), "GA  ");
}

// The panel is filled before each load, so the marker count tells how far the reader got. A file
// that cannot be opened leaves the panel as it was, with its one marker. In the other cases the
// old marker is gone, and the half-read marker of the damaged file is not kept either.
TEST(PanelXml, FailuresGiveFalse)
{
    TempFolder folder;
    struct Case {
        const char *name;
        const char *content; // nullptr: no file
        int markersLeft;
    } cases[] = {
        {"missing file", nullptr, 1},
        {"no Loci element", "<Panel><PanelName>X</PanelName></Panel>", 0},
        {"damaged XML", "<Panel><Loci><Locus><MarkerTitle>T</Mark", 0},
        {"empty file", "", 0},
    };
    for (const Case &c : cases) {
        const std::string path = folder.File(std::string(c.name) + ".xml");
        // A null pointer means that no file is made, which differs from the empty text, which
        // makes a file of no bytes.
        if (c.content)
            WriteFileText(path, c.content);
        ClPanel panel = SmallPanel();
        EXPECT_FALSE(LoadPanelXml(panel, path)) << c.name;
        EXPECT_EQ(panel.Loci.GetCount(), c.markersLeft) << c.name;
    }
}

// Declares an external entity that points to a second file and uses it in a name and in a title.
// The content of that file must not turn up in either.
TEST(PanelXml, EntitiesNeverReadOtherFiles)
{
    TempFolder folder;
    const std::string secret = folder.File("secret.txt");
    WriteFileText(secret, "SECRET");
    const std::string path = folder.File("x.xml");
    WriteFileText(path, "<?xml version=\"1.0\"?>\n<!DOCTYPE Panel [\n<!ENTITY leak SYSTEM \"file://" + secret +
                        "\">\n<!ENTITY inner \"INNER\">\n]>\n<Panel><PanelName>&leak;&inner;</PanelName>"
                        "<Loci><Locus><MarkerTitle>&leak;</MarkerTitle></Locus></Loci></Panel>");
    ClPanel read;
    // The result is left unchecked on purpose, because refusing the file and loading it without
    // the entity's content both pass.
    LoadPanelXml(read, path);
    EXPECT_EQ(read.PanelName.find("SECRET"), std::string::npos);
    for (const ClLocus *locus : read.Loci.GetVector())
        EXPECT_EQ(locus->GetMarkerTitle().find("SECRET"), std::string::npos);
}

// The file counts dyes from 1, the panel from 0: the extreme indexes are
// written as their numbers, and the lowest reads back as it was.
TEST(PanelXml, ExtremeDyeIndexesAreWrittenAsTheirNumbers)
{
    struct Case {
        int32_t dye;
        const char *written;
    };
    // Adding 1 to the highest index gives 2147483648, which no longer fits an int32_t, so the sum
    // has to be made in a wider type. The lowest gives -2147483647.
    const Case cases[] = {
        {std::numeric_limits<int32_t>::max(), "<DyeIndex>2147483648</DyeIndex>"},
        {std::numeric_limits<int32_t>::min(), "<DyeIndex>-2147483647</DyeIndex>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        ClPanel panel = SmallPanel();
        panel.Loci.GetItem(0)->DyeIndex = c.dye;
        EXPECT_NE(PanelXmlText(panel).find(c.written), std::string::npos);
    }
    TempFolder folder;
    ClPanel panel = SmallPanel();
    // Only the lowest index is read back. Its written number fits an int32_t, and taking 1 from it
    // gives the smallest value without overflow.
    panel.Loci.GetItem(0)->DyeIndex = std::numeric_limits<int32_t>::min();
    const std::string path = folder.File("d.xml");
    ASSERT_TRUE(SavePanelXml(panel, path));
    ClPanel read;
    ASSERT_TRUE(LoadPanelXml(read, path));
    ASSERT_EQ(read.Loci.GetCount(), 1);
    EXPECT_EQ(read.Loci.GetItem(0)->DyeIndex, std::numeric_limits<int32_t>::min());
    // A dye that fails to convert would end the marker before its bin, so the bin shows that the
    // number was accepted.
    EXPECT_EQ(read.Loci.GetItem(0)->GetCount(), 1);
}

TEST(PanelXml, SaveToUnwritablePathFails)
{
    TempFolder folder;
    // The folders in the path do not exist, and saving is expected to report that by false rather
    // than create them.
    EXPECT_FALSE(SavePanelXml(SmallPanel(), folder.File("missing/dir/p.xml")));
}

} // namespace
