// Folders, FIFOs, endless devices and files above the bound are refused at
// once by every panel, bin and size-standard reader; text nested far deeper
// than in any real file reads as any other.

#include "PanelTestSupport.h"

#include "common/SpecialFiles.h"
#include "panels/model/ForeignSizeStandard.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/PanelLegacyFile.h"
#include "panels/model/PanelXml.h"
#include "panels/model/SizeStandardXml.h"
#include "panels/model/XmlSupport.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

TEST(SpecialPanelFiles, AreRefusedByEveryReader)
{
    // Both endings go through every reader, so a refusal that hung on the file name rather than on
    // the kind of file would show up here.
    for (const char *ext : {".xml", ".txt"}) {
        TempFolder folder;
        for (const St_SpecialFile &special :
             MakeSpecialFiles(folder.Path(), MaxPanelFileBytes, std::string("big") + ext)) {
            SCOPED_TRACE(std::string(ext) + " " + special.why);
            ClRecordingMessageSink sink;
            ClPanel panel;
            // The preset name shows that a refused load leaves the caller's panel name as it was
            // instead of clearing it before reading.
            panel.PanelName = "Before";
            EXPECT_FALSE(LoadPanelXml(panel, special.path));
            EXPECT_FALSE(ReadLegacyPanel(panel, special.path));
            EXPECT_EQ(panel.PanelName, "Before");
            ClSizeStandard standard;
            EXPECT_EQ(LoadSizeStandardXml(standard, special.path), 0);
            ClABISizeStandard foreign;
            EXPECT_FALSE(ReadForeignSizeStandardXml(foreign, special.path));
            pugi::xml_document document;
            std::string error;
            EXPECT_FALSE(LoadXmlFile(special.path, document, pugi::parse_default, &error));
            // A null kind marks the regular file that is merely too long, whose text names the
            // bound; otherwise the kind follows the prefix, as in "not a regular file: a
            // directory".
            EXPECT_EQ(error, special.kind ? std::string("not a regular file: ") + special.kind : "larger than 64 MiB");

            ClGeneMapperImport import;
            // The sink collects across calls, so it is emptied before each import; otherwise the
            // count of one could include messages from the readers above or from the panel import.
            sink.shown.clear();
            EXPECT_FALSE(import.ImportForeignPanelFile(special.path));
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_NE(sink.shown[0].text.find(error), std::string::npos) << sink.shown[0].text;
            sink.shown.clear();
            EXPECT_FALSE(import.ImportForeignBinFile(special.path));
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_NE(sink.shown[0].text.find(error), std::string::npos) << sink.shown[0].text;
        }
    }
}

// A folder, an empty file or a file without panels or bins imports nothing
// and says why.
TEST(SpecialPanelFiles, GeneMapperImportOfNothingSaysWhatIsWrong)
{
    TempFolder folder;
    const std::string panels = folder.File("p.txt");
    // A panel with one marker, so that the bin imports further down have a place to put bins.
    WriteFileText(panels, "Panel\tK1\nD3\tblue\t100\t140\t-\t4\n");
    WriteFileText(folder.File("empty.txt"), "");
    // Header lines alone: the file can be read, but no Panel line follows, so the complaint
    // concerns its content and not its kind.
    WriteFileText(folder.File("header.txt"), "Version\t1\nKit Type\tx\n");
    std::filesystem::create_directory(folder.File("dir"));
    struct Case {
        std::string path;
        const char *panelMessage;
        const char *binMessage;
    };
    const Case cases[] = {
        {folder.File("dir"), "not a regular file: a directory", "not a regular file: a directory"},
        {folder.File("empty.txt"), "holds no panel", "holds no bin"},
        {folder.File("header.txt"), "holds no panel", "holds no bin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        ClRecordingMessageSink sink;
        ClGeneMapperImport import;
        EXPECT_FALSE(import.ImportForeignPanelFile(c.path));
        EXPECT_TRUE(import.Panels.empty());
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_NE(sink.shown[0].text.find(c.panelMessage), std::string::npos) << sink.shown[0].text;

        // The same import object that just failed must take a good file, and the marker it loads
        // is what the bin check looks at.
        ASSERT_TRUE(import.ImportForeignPanelFile(panels));
        // The message from the failed panel import is still in the sink and would spoil the count
        // for the bin import.
        sink.shown.clear();
        EXPECT_FALSE(import.ImportForeignBinFile(c.path));
        EXPECT_TRUE(import.Panels[0].Markers[0].Bins.empty());
        ASSERT_EQ(sink.shown.size(), 1u);
        EXPECT_NE(sink.shown[0].text.find(c.binMessage), std::string::npos) << sink.shown[0].text;
    }
}

// The text inside depth nested elements.
std::string Nested(const std::string &text, int depth)
{
    std::string out;
    // Each level adds three characters before the text and four after it: 100000 levels around
    // "Kit" reserve 700003. The cast comes first so that the product is computed as size_t, not
    // int.
    out.reserve(size_t(depth) * 7 + text.size());
    for (int i = 0; i < depth; ++i)
        out += "<a>";
    out += text;
    for (int i = 0; i < depth; ++i)
        out += "</a>";
    return out;
}

TEST(SpecialPanelFiles, TextNestedAHundredThousandDeepReads)
{
    // Deep enough that a reader calling itself once per level would risk running out of stack, yet
    // even three such texts come to about 2.1 million characters, well under the 64 MiB bound.
    constexpr int depth = 100000;
    TempFolder folder;
    ClRecordingMessageSink sink;

    const std::string panelPath = folder.File("panel.xml");
    WriteFileText(panelPath, "<Panel><PanelName>" + Nested("Kit", depth) + "</PanelName><Loci><Locus><MarkerTitle>" +
                                 Nested("D3", depth) + "</MarkerTitle></Locus></Loci></Panel>");
    ClPanel panel;
    ASSERT_TRUE(LoadPanelXml(panel, panelPath));
    EXPECT_EQ(panel.PanelName, "Kit");
    ASSERT_EQ(panel.Loci.GetCount(), 1);
    EXPECT_EQ(panel.Loci.GetItem(0)->GetMarkerTitle(), "D3");

    // Both size-standard files share this definition, so they differ just in the application name
    // and file version around it.
    const std::string definition = "<xmlSizeStandard><sizeStandardName>" + Nested("GS", depth) +
                                   "</sizeStandardName><sizeStdDefinition>" + Nested("35", depth) +
                                   "</sizeStdDefinition></xmlSizeStandard>";
    const std::string ownPath = folder.File("own.xml");
    WriteFileText(ownPath, "<SizeStandardContainer><appVersion>Plexotrace</appVersion><fileVersion>2</fileVersion>" +
                               definition + "</SizeStandardContainer>");
    ClSizeStandard standard;
    ASSERT_EQ(LoadSizeStandardXml(standard, ownPath), 1);
    EXPECT_EQ(standard.Name, "GS");
    EXPECT_EQ(standard.Sizes, std::vector<float>{35.0f});

    const std::string foreignPath = folder.File("foreign.xml");
    WriteFileText(foreignPath, "<SizeStandardContainer><appVersion>" + Nested("Other", depth) +
                                   "</appVersion><fileVersion>1</fileVersion>" + definition +
                                   "</SizeStandardContainer>");
    ClABISizeStandard foreign;
    ASSERT_TRUE(ReadForeignSizeStandardXml(foreign, foreignPath));
    EXPECT_EQ(foreign.Name, "GS");
    EXPECT_EQ(foreign.Sizes, std::vector<int32_t>{35});
}

} // namespace
