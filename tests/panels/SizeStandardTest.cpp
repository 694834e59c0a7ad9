/*
 * Checks how a size standard is written and read in its two forms, the XML file and the binary
 * stream record. One sample standard, Liz(), serves as the value to write, the value to compare
 * with and the earlier state that a read must keep or replace. Small builders make XML and record
 * bytes by hand, so the readers are also tested on input that the writers would not produce. The
 * XML reader reports trouble through a result code and a message box, caught here by a recording
 * sink; the stream reader throws instead. Both forms store flags per size, from which DisabledList
 * is derived.
 */
#include "PanelTestSupport.h"

#include "panels/model/SizeStandard.h"
#include "panels/model/SizeStandardXml.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <limits>
#include <sstream>

namespace {

// Returns a new object at each call, so a test may change its copy freely. The middle size has
// flag 0, which should give a disabled list of {1}, but the list itself is not filled here. Each
// per-size list has three entries, so saving or reading has nothing to fill in.
ClSizeStandard Liz()
{
    ClSizeStandard standard;
    standard.Name = "LIZ";
    standard.Comment = "five dyes";
    standard.DyeIndex = 4;
    standard.Sizes = {35.0f, 50.0f, 139.5f};
    standard.SIZESTDFLAG = {1, 0, 1};
    standard.SizeComments = {"a", "", "c"};
    standard.Heights = {900, 1000, 1100};
    standard.Widths = {1, 2, 3};
    return standard;
}

// The expected file, byte for byte: some lines end in a space before the line break and others do
// not, and the comparison depends on it. Elements of one kind stand together, one per size, so the
// nth flag, comment, height and width belong to the nth size.
const char *const LizXml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> \r\n"
                           "<SizeStandardContainer> \r\n"
                           "    <appVersion>Plexotrace</appVersion> \r\n"
                           "    <fileVersion>2</fileVersion> \r\n"
                           "    <xmlSizeStandard> \r\n"
                           "        <sizeStandardName>LIZ</sizeStandardName>\r\n"
                           "        <modifiedDate></modifiedDate>\r\n"
                           "        <creationDate></creationDate>\r\n"
                           "        <userName></userName>\r\n"
                           "        <comments>five dyes</comments>\r\n"
                           "        <dyeIndex>4</dyeIndex>\r\n"
                           "        <type>1</type>\r\n"
                           "        <sizeStdDefinition>35.0</sizeStdDefinition>\r\n"
                           "        <sizeStdDefinition>50.0</sizeStdDefinition>\r\n"
                           "        <sizeStdDefinition>139.5</sizeStdDefinition>\r\n"
                           "        <scanDefinition>0.0</scanDefinition>\r\n"
                           "        <scanDefinition>0.0</scanDefinition>\r\n"
                           "        <scanDefinition>0.0</scanDefinition>\r\n"
                           "        <sizeStdFlag>1</sizeStdFlag>\r\n"
                           "        <sizeStdFlag>0</sizeStdFlag>\r\n"
                           "        <sizeStdFlag>1</sizeStdFlag>\r\n"
                           "        <sizeStdComments>a</sizeStdComments>\r\n"
                           "        <sizeStdComments></sizeStdComments>\r\n"
                           "        <sizeStdComments>c</sizeStdComments>\r\n"
                           "        <sizeStdHeight>900</sizeStdHeight>\r\n"
                           "        <sizeStdHeight>1000</sizeStdHeight>\r\n"
                           "        <sizeStdHeight>1100</sizeStdHeight>\r\n"
                           "        <sizeStdWidth>1</sizeStdWidth>\r\n"
                           "        <sizeStdWidth>2</sizeStdWidth>\r\n"
                           "        <sizeStdWidth>3</sizeStdWidth>\r\n"
                           "    </xmlSizeStandard> \r\n"
                           "</SizeStandardContainer> \r\n";

TEST(SizeStandardXml, WritesTheFixedLayout)
{
    ClSizeStandard standard = Liz();
    EXPECT_EQ(SizeStandardXmlText(standard), LizXml);
}

TEST(SizeStandardXml, RoundTripWithoutMessages)
{
    TempFolder folder;
    ClRecordingMessageSink sink;
    ClSizeStandard standard = Liz();
    // Markup characters in the name and in a comment must be escaped on writing and restored on
    // reading. If they were written as they are, the file would no longer parse.
    standard.Name = "L&Z <500> 'x'";
    standard.SizeComments[1] = "b&<c>";
    const std::string path = folder.File("s.xml");
    ASSERT_TRUE(standard.SaveToFile(path));
    ClSizeStandard read;
    EXPECT_EQ(read.LoadFromFile(path), 1);
    EXPECT_TRUE(sink.shown.empty());
    EXPECT_EQ(read.Name, standard.Name);
    EXPECT_EQ(read.Comment, "five dyes");
    EXPECT_EQ(read.DyeIndex, 4);
    EXPECT_EQ(read.Sizes, standard.Sizes);
    EXPECT_EQ(read.SIZESTDFLAG, standard.SIZESTDFLAG);
    EXPECT_EQ(read.SizeComments, standard.SizeComments);
    EXPECT_EQ(read.Heights, standard.Heights);
    EXPECT_EQ(read.Widths, standard.Widths);
    // The list was never set in the original, so this value can only come from the flags that were
    // read.
    EXPECT_EQ(read.DisabledList, std::vector<int32_t>{1});
}

TEST(SizeStandardXml, SavingFillsEmptyPerSizeLists)
{
    TempFolder folder;
    ClSizeStandard standard;
    standard.Name = "S";
    standard.Sizes = {100.0f, 200.0f};
    standard.SIZESTDFLAG = {1, 1};
    // Saving changes the object itself: empty lists are filled to the number of sizes, with height
    // 1000, width 0 and the text "0" as comment. That is why the checks look at the standard in
    // memory and not at the file.
    ASSERT_TRUE(standard.SaveToFile(folder.File("s.xml")));
    EXPECT_EQ(standard.Heights, (std::vector<int32_t>{1000, 1000}));
    EXPECT_EQ(standard.Widths, (std::vector<int32_t>{0, 0}));
    EXPECT_EQ(standard.SizeComments, (std::vector<std::string>{"0", "0"}));
}

// With the default arguments the wrapper is one the reader accepts, so a case varies only the
// inner elements, the application name or the file version. The inner text is inserted as it is.
std::string Container(const std::string &inner, const std::string &app = "Plexotrace",
                      const std::string &version = "2")
{
    return "<SizeStandardContainer><appVersion>" + app + "</appVersion><fileVersion>" + version +
           "</fileVersion><xmlSizeStandard>" + inner + "</xmlSizeStandard></SizeStandardContainer>";
}

TEST(SizeStandardXml, ReaderCases)
{
    TempFolder folder;
    // A result of 1 means loaded, possibly after correction; 0 and -1 both mean not loaded. The
    // result alone does not tell whether a message was shown: file version 0 gives 0 silently,
    // while damaged XML gives 0 with a message. In the first case the missing second flag is
    // filled with 1, so {0} becomes {0, 1}. In the second, -5 is dropped with its flag 0, leaving
    // {1, 1}, while size 0 stays.
    struct Case {
        const char *name;
        std::string content;
        int32_t result;
        std::vector<float> sizes;
        std::vector<int32_t> flags;
        const char *message; // nullptr: none
    } cases[] = {
        {"fewer flags than sizes",
         Container("<sizeStdDefinition>35</sizeStdDefinition><sizeStdDefinition>50</sizeStdDefinition>"
                   "<sizeStdFlag>0</sizeStdFlag>"),
         1, {35.0f, 50.0f}, {0, 1}, "The data in this file are not integrated, auto corrected."},
        {"negative size removed",
         Container("<sizeStdDefinition>35</sizeStdDefinition><sizeStdDefinition>-5</sizeStdDefinition>"
                   "<sizeStdDefinition>0</sizeStdDefinition><sizeStdFlag>1</sizeStdFlag><sizeStdFlag>0</sizeStdFlag>"
                   "<sizeStdFlag>1</sizeStdFlag><sizeStdComments/><sizeStdComments/><sizeStdComments/>"
                   "<sizeStdHeight>1</sizeStdHeight><sizeStdHeight>2</sizeStdHeight><sizeStdHeight>3</sizeStdHeight>"
                   "<sizeStdWidth>1</sizeStdWidth><sizeStdWidth>2</sizeStdWidth><sizeStdWidth>3</sizeStdWidth>"),
         1, {35.0f, 0.0f}, {1, 1}, "The data in this file are not integrated, auto corrected."},
        {"fourth child", Container("") + "", 1, {}, {}, nullptr},
        {"file version 0", Container("<sizeStdDefinition>35</sizeStdDefinition>", "Plexotrace", "0"), 0, {}, {},
         nullptr},
        {"foreign application", Container("", "GeneMapper"), -1, {}, {},
         "It's not a Plexotrace size standard file!\n\nPlease try \"Import ABI Size Standard\"."},
        {"empty dye index", Container("<dyeIndex></dyeIndex>"), -1, {}, {}, "\"\" is not a valid integer string!"},
        {"damaged XML", "<SizeStandardContainer><appVersion>Plexo", 0, {}, {}, "Fail to open XML file!"},
        {"size beyond the range", Container("<sizeStdDefinition>-4.3e13</sizeStdDefinition>"), -1, {}, {},
         "\"-4.3e13\" is not a valid float string!"},
        {"size not finite", Container("<sizeStdDefinition>1e999</sizeStdDefinition>"), -1, {}, {},
         "\"1e999\" is not a valid float string!"},
    };
    // Here the XML comment takes the third place among the children and pushes xmlSizeStandard to
    // the fourth. The reader then loads nothing and shows no message. The content and result set
    // in the table are only placeholders.
    cases[2].content = "<SizeStandardContainer><appVersion>Plexotrace</appVersion><fileVersion>2</fileVersion>"
                       "<!-- note --><xmlSizeStandard/></SizeStandardContainer>";
    cases[2].result = 0;
    for (const Case &c : cases) {
        const std::string path = folder.File("c.xml");
        WriteFileText(path, c.content);
        ClRecordingMessageSink sink;
        ClSizeStandard read;
        EXPECT_EQ(read.LoadFromFile(path), c.result) << c.name;
        if (c.result == 1) {
            EXPECT_EQ(read.Sizes, c.sizes) << c.name;
            EXPECT_EQ(read.SIZESTDFLAG, c.flags) << c.name;
            // Holds for the cases without any height, width or comment elements too: after a
            // successful load each per-size list is as long as Sizes.
            EXPECT_EQ(read.Heights.size(), c.sizes.size()) << c.name;
            EXPECT_EQ(read.Widths.size(), c.sizes.size()) << c.name;
            EXPECT_EQ(read.SizeComments.size(), c.sizes.size()) << c.name;
        }
        if (c.message) {
            // Exactly one message, even where several lists had to be corrected at once, as in the
            // first case, which lacks a flag and has no heights, widths or comments.
            ASSERT_EQ(sink.shown.size(), 1u) << c.name;
            EXPECT_EQ(sink.shown[0].text, c.message) << c.name;
        } else {
            EXPECT_TRUE(sink.shown.empty()) << c.name;
        }
    }
}

// Element names in upper or lower case only.
std::string RecaseTags(std::string text, bool upper)
{
    // True between a '<' and its '>', so only the markup changes and the text between tags keeps
    // its case: in upper case, <dyeIndex>4 becomes <DYEINDEX>4. The XML declaration starts with
    // '<?' and is passed over, because its keywords must stay in lower case.
    bool inTag = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '<' && i + 1 < text.size() && text[i + 1] != '?')
            inTag = true;
        else if (text[i] == '>')
            inTag = false;
        else if (inTag)
            text[i] = static_cast<char>(upper ? std::toupper(text[i]) : std::tolower(text[i]));
    }
    return text;
}

TEST(SizeStandardXml, ElementNamesInAnyCase)
{
    TempFolder folder;
    for (bool upper : {true, false}) {
        const std::string path = folder.File("case.xml");
        WriteFileText(path, RecaseTags(LizXml, upper));
        ClRecordingMessageSink sink;
        ClSizeStandard read;
        EXPECT_EQ(read.LoadFromFile(path), 1);
        // Names in another case are accepted fully: had any per-size element been missed, its list
        // would have been filled in and the correction message shown.
        EXPECT_TRUE(sink.shown.empty());
        EXPECT_EQ(read.Name, "LIZ");
        EXPECT_EQ(read.Sizes, Liz().Sizes);
        EXPECT_EQ(read.SIZESTDFLAG, Liz().SIZESTDFLAG);
        EXPECT_EQ(read.Widths, Liz().Widths);
    }
}

TEST(SizeStandardXml, NegativeSizeKeepsOrderOfTheRest)
{
    TempFolder folder;
    const std::string path = folder.File("n.xml");
    WriteFileText(path, Container("<sizeStdDefinition>35</sizeStdDefinition><sizeStdDefinition>-5</sizeStdDefinition>"
                              "<sizeStdDefinition>50</sizeStdDefinition><sizeStdHeight>1</sizeStdHeight>"
                              "<sizeStdHeight>2</sizeStdHeight><sizeStdHeight>3</sizeStdHeight>"));
    ClRecordingMessageSink sink;
    ClSizeStandard read;
    ASSERT_EQ(read.LoadFromFile(path), 1);
    EXPECT_EQ(read.Sizes, (std::vector<float>{35.0f, 50.0f}));
    // Height 2 goes together with size -5, as both have index 1. Removing only the size would
    // shift the later heights against their sizes and pair 50 with height 2.
    EXPECT_EQ(read.Heights, (std::vector<int32_t>{1, 3}));
}

TEST(SizeStandardXml, MissingFileShowsItsMessage)
{
    TempFolder folder;
    ClRecordingMessageSink sink;
    ClSizeStandard read;
    EXPECT_EQ(read.LoadFromFile(folder.File("none.xml")), 0);
    // A missing file gives the same result 0 as damaged XML; only the message tells them apart.
    ASSERT_EQ(sink.shown.size(), 1u);
    EXPECT_EQ(sink.shown[0].text, "File not exists!");
    EXPECT_EQ(sink.shown[0].caption, "Error");
}

TEST(SizeStandardXml, AbsentElementsKeepEarlierValues)
{
    TempFolder folder;
    const std::string path = folder.File("k.xml");
    WriteFileText(path, Container("<sizeStdDefinition>35</sizeStdDefinition><sizeStdFlag>1</sizeStdFlag>"
                              "<sizeStdComments/><sizeStdHeight>1</sizeStdHeight><sizeStdWidth>1</sizeStdWidth>"));
    // Reading starts from a filled object. The file has no name and no dye index, so those keep
    // their old values, while the sizes are replaced and not appended: three become one.
    ClSizeStandard read = Liz();
    EXPECT_EQ(read.LoadFromFile(path), 1);
    EXPECT_EQ(read.Name, "LIZ");
    EXPECT_EQ(read.DyeIndex, 4);
    EXPECT_EQ(read.Sizes, std::vector<float>{35.0f});
}

TEST(SizeStandardXml, EntitiesNeverReadOtherFiles)
{
    TempFolder folder;
    const std::string secret = folder.File("secret.txt");
    WriteFileText(secret, "SECRET");
    const std::string path = folder.File("x.xml");
    // The document type declares an entity that points to another local file and uses it as the
    // standard's name. Whether the load succeeds is left open; what matters is that the other
    // file's text does not end up in Name.
    WriteFileText(path, "<!DOCTYPE SizeStandardContainer [<!ENTITY leak SYSTEM \"file://" + secret + "\">]>" +
                        Container("<sizeStandardName>&leak;</sizeStandardName>"));
    ClRecordingMessageSink sink;
    ClSizeStandard read;
    read.LoadFromFile(path);
    EXPECT_EQ(read.Name.find("SECRET"), std::string::npos);
}

TEST(SizeStandard, DisabledList)
{
    ClSizeStandard standard;
    standard.Sizes = {50.0f, 75.0f, 100.0f};
    standard.SIZESTDFLAG = {1, 0, 1};
    // The list holds the indexes of sizes whose flag is 0, not the sizes themselves: here 1 for
    // 75. After the flags are changed directly it must be rebuilt by this call.
    standard.UpdateDisabledList();
    EXPECT_EQ(standard.DisabledList, std::vector<int32_t>{1});
    EXPECT_EQ(GetSizeStandardName(Liz()), "LIZ");
}

// Builds a record by hand: version at byte 0, name at 4, dye index at 68, peak index at 72, number
// of sizes at 76, sizes from 80, then the flags. The number of flags is not stored, so a
// well-formed record needs as many flags as sizes. Numbers are written in the machine's own byte
// order.
std::string StreamRecord(int32_t version, const std::vector<float> &sizes, const std::vector<int32_t> &flags,
                         float reserved)
{
    std::ostringstream out;
    auto i32 = [&out](int32_t v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    auto f32 = [&out](float v) { out.write(reinterpret_cast<const char *>(&v), 4); };
    i32(version);
    std::string name = "GS500";
    // The name field has a fixed width of 64 bytes padded with zeros, which keeps the later
    // offsets independent of the name's length.
    name.resize(64, '\0');
    out << name;
    i32(3);
    i32(2);
    i32(static_cast<int32_t>(sizes.size()));
    for (float size : sizes) {
        // Version 1 stores sizes as whole numbers and later versions as floats. Both take 4 bytes,
        // so only the version tells a reader how to interpret them.
        if (version == 1)
            i32(static_cast<int32_t>(size));
        else
            f32(size);
    }
    for (int32_t flag : flags)
        i32(flag);
    if (version > 2)
        f32(reserved);
    return out.str();
}

TEST(SizeStandardStream, VersionsRead)
{
    // Each record is built with 0.25, but only version 3 writes that value. Versions 1 and 2 end
    // after the flags, and reading them must give 1.0 instead.
    struct Case {
        int32_t version;
        float reserved;
    } cases[] = {{1, 1.0f}, {2, 1.0f}, {3, 0.25f}};
    for (const Case &c : cases) {
        std::istringstream in(StreamRecord(c.version, {100.0f, 200.0f}, {1, 0}, 0.25f));
        ClSizeStandard standard;
        standard.SizeComments = {"keep"};
        standard.ReadFromStream(in);
        EXPECT_EQ(standard.Name, "GS500");
        EXPECT_EQ(standard.DyeIndex, 3);
        EXPECT_EQ(standard.IDPeakIndex, 2);
        EXPECT_EQ(standard.Sizes, (std::vector<float>{100.0f, 200.0f})) << c.version;
        EXPECT_EQ(standard.SIZESTDFLAG, (std::vector<int32_t>{1, 0}));
        EXPECT_EQ(standard.DisabledList, std::vector<int32_t>{1});
        EXPECT_FLOAT_EQ(standard.Reserved, c.reserved) << c.version;
        EXPECT_EQ(standard.SizeComments, std::vector<std::string>{"keep"});
        // The reader must stop exactly at the end of the record; a leftover byte would upset
        // whatever follows in a longer stream. Size comments are not part of the record and stay
        // as they were.
        EXPECT_EQ(in.peek(), EOF);
    }
}

TEST(SizeStandardStream, RoundTripAndEmptyRecord)
{
    ClSizeStandard standard = Liz();
    standard.IDPeakIndex = 3;
    standard.Reserved = 0.5f;
    std::stringstream stream;
    standard.WriteToStream(stream);
    // The expected bytes are the GS500 record patched in place. Both replacements keep the length,
    // 5 bytes at the name and 8 at the two indexes, so the other offsets hold. The explicit
    // lengths are needed because the literals contain zero bytes, and the order of the index bytes
    // presumes a little-endian machine.
    EXPECT_EQ(stream.str(), StreamRecord(3, {35.0f, 50.0f, 139.5f}, {1, 0, 1}, 0.5f).replace(4, 5, "LIZ\0\0", 5)
                                .replace(68, 8, std::string("\4\0\0\0\3\0\0\0", 8)));
    ClSizeStandard read;
    read.ReadFromStream(stream);
    EXPECT_EQ(read.Name, "LIZ");
    EXPECT_EQ(read.IDPeakIndex, 3);
    EXPECT_EQ(read.Sizes, standard.Sizes);
    EXPECT_FLOAT_EQ(read.Reserved, 0.5f);

    // Four zero bytes are a record with version 0. It counts as empty: reading neither throws nor
    // changes the object.
    std::istringstream empty(std::string(4, '\0'));
    ClSizeStandard untouched = Liz();
    untouched.ReadFromStream(empty);
    EXPECT_EQ(untouched.Name, "LIZ");
    EXPECT_EQ(untouched.Sizes.size(), 3u);
}

TEST(SizeStandardStream, DamagedRecordsChangeNothing)
{
    const std::string good = StreamRecord(3, {100.0f, 200.0f}, {1, 0}, 0.25f);
    std::vector<std::string> damaged;
    // The good record is 100 bytes long: 80 before the sizes, 8 for sizes, 8 for flags and 4 for
    // the last value. Cuts at 1, 6, 11 and so on up to 96 give 20 truncated records; the last one
    // lacks just the final float.
    for (size_t cut = 1; cut < good.size(); cut += 5)
        damaged.push_back(good.substr(0, cut));
    std::string huge = good;
    const int32_t count = 0x40000000;
    // Overwrites the number of sizes at offset 76. Multiplied by 4 bytes it makes 2 to the power
    // 32, which is 0 in 32-bit arithmetic, so a length check done in that width would let it pass.
    std::memcpy(huge.data() + 76, &count, 4);
    damaged.push_back(huge);
    // The first size is valid and the second is not, so a reader that stored values as it went
    // would already have changed the object when it threw.
    for (float bad : {-4.3e13f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        damaged.push_back(StreamRecord(3, {100.0f, bad}, {1, 0}, 0.25f));
    // 2.0e9 still fits a 32-bit integer, so the builder's conversion is well defined, and it is
    // the reader that must refuse the size as out of range.
    damaged.push_back(StreamRecord(1, {100.0f, 2.0e9f}, {1, 0}, 0.25f));
    for (const std::string &bytes : damaged) {
        std::istringstream in(bytes);
        // Starting from a filled standard makes a partial read visible: after the exception the
        // name and the three sizes must still be the old ones.
        ClSizeStandard standard = Liz();
        EXPECT_THROW(standard.ReadFromStream(in), ClSizeStandard::XBadSizeStandardRecord) << bytes.size();
        EXPECT_EQ(standard.Name, "LIZ");
        EXPECT_EQ(standard.Sizes.size(), 3u);
    }
}

} // namespace
