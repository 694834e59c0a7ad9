/*
 * Pins down the text helpers: number parsing with exact error messages, number formatting, counted
 * strings and little-endian integers on streams, splitting into fields and lines, file names,
 * UTF-8 and bounded copies. Most tests walk a table of cases under SCOPED_TRACE, so that a failure
 * names its input. The two strict number parsers are also compared with strtoll and strtod on
 * random short texts. SplitText and TextToFloat are finally run together over bin and panel files
 * of real kits.
 */
#include "analysis/text/TextConvert.h"

#include "common/AbifTestTraces.h"
#include "common/TempFolder.h"
#include "platform/bytes/ByteStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <random>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

namespace {

using namespace std::string_literals;

TEST(TextToIntTest, Accepted)
{
    struct Case {
        std::string text;
        int32_t value;
    };
    // The prefix picks the base, so "010" is 8 and "0x10" is 16. Values outside 32 bits saturate
    // instead of failing or wrapping: "0xFFFFFFFF" gives 2147483647, not -1.
    const Case cases[] = {
        {"42", 42},         {"  42  ", 42},         {"\t\n42", 42},       {"-17", -17},
        {"+5", 5},          {"010", 8},             {"0x10", 16},         {"0X1a", 26},
        {"-0x10", -16},     {"0", 0},               {"00", 0},            {"99999999999", 2147483647},
        {"2147483647", 2147483647},                 {"-2147483648", std::numeric_limits<int32_t>::min()},
        {"-99999999999", std::numeric_limits<int32_t>::min()},            {"0xFFFFFFFF", 2147483647},
        {"123456789012345678901234567890", 2147483647},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TextToInt(c.text), c.value);
        // The same text is passed as a std::string and as a C string, and both calls must give the
        // same value.
        EXPECT_EQ(TextToInt(c.text.c_str()), c.value);
    }
}

TEST(TextToIntTest, RejectedWithExactMessage)
{
    // "08" fails because a leading 0 selects octal, which has no digit 8. "42\t" fails although a
    // leading tab is accepted: after the number only spaces may follow.
    const std::string cases[] = {
        "42\t", "", "   ", "4 2", "1.0", "08", "abc", "0x", "0xg", "-", "+ 5", "12a", "42\n", "5-", "1e3",
        "\xff", "--5",
    };
    for (const std::string &text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        try {
            TextToInt(text);
            // Reached only when nothing was thrown. EXPECT_THROW would not give access to the
            // message, which is compared below, quoted input included.
            ADD_FAILURE() << "accepted";
        } catch (const EStringToIntegerConvertError &e) {
            EXPECT_EQ(e.what(), "\"" + text + "\" is not a valid integer string!");
        }
    }
    EXPECT_THROW(TextToInt(static_cast<const char *>(nullptr)), EConvertError);
    // The string is three characters long, and its final NUL counts as a character after the
    // number, so it is rejected as a tab would be.
    EXPECT_THROW(TextToInt("42\0"s), EStringToIntegerConvertError);
    // Caught through the base type, what() must still give the full message.
    try {
        TextToInt("abc");
    } catch (const Exception &e) {
        EXPECT_STREQ(e.what(), "\"abc\" is not a valid integer string!");
    }
}

TEST(TextToFloatTest, Accepted)
{
    struct Case {
        std::string text;
        double value;
    };
    // Here -1 is a marker for texts that must be rejected; no accepted case in the table has that
    // value.
    const Case cases[] = {
        {"1.5e3 ", 1500},  {" -.5", -0.5},     {"3", 3},          {"3.", 3},     {"+2.25", 2.25},
        {"1E-2", 0.01},    {"0.000", 0},       {"123.77", 123.77}, {"\t7", 7},   {"1e", -1},
        {"1e+", -1},       {"5e-1", 0.5},      {"-0", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        if (c.value == -1) { // an exponent without digits is not part of the number
            EXPECT_THROW(TextToFloat(c.text), EStringToFloatConvertError);
            continue;
        }
        EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.value);
    }
    // Values out of range become infinity or zero and are not errors. The last exponent does not
    // fit in 32 bits, so the parser must not let it wrap round to a small or positive one.
    EXPECT_EQ(TextToFloat("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToFloat("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(TextToFloat("1e-999"), 0.0);
    EXPECT_EQ(TextToFloat("0.0000001e-999999999999"), 0.0);
}

TEST(TextToFloatTest, RejectedWithExactMessage)
{
    // strtod would take "0x10", "inf" and "nan", but TextToFloat accepts decimal notation only.
    // The comma is no decimal sign, and a tab may stand before the number but not after it.
    const std::string cases[] = {"1,5", "", " ", ".", "-", "abc", "1.5bp", "0x10", "inf", "nan", "1.5\t", "1..5",
                                 "e5", "1.5 2"};
    for (const std::string &text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        try {
            TextToFloat(text);
            ADD_FAILURE() << "accepted";
        } catch (const EStringToFloatConvertError &e) {
            EXPECT_EQ(e.what(), "\"" + text + "\" is not a valid float string!");
        }
    }
    EXPECT_THROW(TextToFloat("1.5\0"s), EStringToFloatConvertError);
}

// Gives 0 to 8 characters picked evenly from alphabet. The alphabet must not be empty, or size() -
// 1 would wrap to a huge index.
std::string RandomText(std::mt19937 &random, const std::string &alphabet)
{
    std::uniform_int_distribution<size_t> length(0, 8), pick(0, alphabet.size() - 1);
    std::string text(length(random), ' ');
    for (char &c : text)
        c = alphabet[pick(random)];
    return text;
}

// Random texts against the C library's conversions in the C locale: every
// text either converts to the same value or throws the named error.
TEST(TextConversionOracleTest, TextToIntAgreesWithStrtol)
{
    // The fixed seed makes a failing text come up again on the next run with the same library.
    std::mt19937 random(11);
    for (int n = 0; n < 200000; ++n) {
        // Signs, both hex prefixes, and 'g' and '.', which no integer contains, make valid and
        // broken numbers both turn up. Base 0 below lets strtoll choose octal or hex from the
        // prefix, as TextToInt does.
        const std::string text = RandomText(random, " \t+-0123456789xXaAfFg.");
        errno = 0;
        char *end = nullptr;
        const long long expected = std::strtoll(text.c_str(), &end, 0);
        // strtoll leaves end at the start of the text when it converts nothing. Otherwise the text
        // is valid only if nothing but spaces follows the number, which the loop checks up to the
        // NUL.
        bool valid = end != text.c_str();
        for (const char *p = end; valid && *p; ++p)
            valid = *p == ' ';
        SCOPED_TRACE(testing::PrintToString(text));
        if (!valid) {
            ASSERT_THROW(TextToInt(text), EStringToIntegerConvertError);
            continue;
        }
        const long long saturated = std::clamp<long long>(expected, INT32_MIN, INT32_MAX);
        ASSERT_EQ(TextToInt(text), saturated);
    }
}

TEST(TextConversionOracleTest, TextToFloatAgreesWithStrtod)
{
    std::mt19937 random(12);
    for (int n = 0; n < 200000; ++n) {
        // The only letters are e and E, so no text can spell hex, "inf" or "nan". strtod accepts
        // those and TextToFloat does not, so the two would disagree on them.
        const std::string text = RandomText(random, " \t+-0123456789.eE,");
        char *end = nullptr;
        const double expected = std::strtod(text.c_str(), &end);
        bool valid = end != text.c_str();
        for (const char *p = end; valid && *p; ++p)
            valid = *p == ' ';
        SCOPED_TRACE(testing::PrintToString(text));
        if (!valid) {
            ASSERT_THROW(TextToFloat(text), EStringToFloatConvertError);
            continue;
        }
        const double value = TextToFloat(text);
        // Zero and normal values must match to the last bit. For a subnormal result such as
        // 1e-310, or an infinite one such as 9e999, it is only compared whether both are infinite.
        if (std::isfinite(expected) && (expected == 0 || std::isnormal(expected)))
            ASSERT_EQ(value, expected);
        else
            ASSERT_EQ(std::isinf(value), std::isinf(expected));
    }
}

TEST(FloatToTextTest, Formats)
{
    struct Case {
        double value;
        int decimals;
        std::string text;
    };
    // The number of decimals is held between 0 and 7: -1 acts as 0 and 9 gives seven digits.
    // Halves round upwards, also below zero, so 0.25 becomes 0.3 but -0.25 becomes -0.2. printf
    // would normally round 2.5 to the even 2, while "3" is expected here.
    const Case cases[] = {
        {2.345, 2, "2.35"},      {0.5, 2, "0.50"},       {1.0, -1, "1"},         {1.0, 9, "1.0000000"},
        {0.05, 1, "0.1"},        {0.25, 1, "0.3"},       {-0.25, 1, "-0.2"},     {123.456, 0, "123"},
        {2.5, 0, "3"},           {100.04, 1, "100.0"},   {-1.0, 1, "-1.0"},      {1e20, 1, "100000000000000000000.0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.decimals);
        EXPECT_EQ(FloatToText(c.value, c.decimals), c.text);
    }
}

// Puts a 16-bit length, low byte first, before the body without checking that the two agree. Tests
// use this to state negative lengths or lengths beyond the data; -1 gives the bytes FF FF.
std::string CountedBytes(int16_t length, const std::string &body)
{
    std::string s;
    s += static_cast<char>(length & 0xFF);
    s += static_cast<char>((length >> 8) & 0xFF);
    return s + body;
}

TEST(CountedStringTest, ReadAcceptsEveryPositiveLength)
{
    // 32767 is the largest length an int16_t can state. Reading "TAIL" afterwards proves that
    // exactly the prefix and the body were taken from the stream.
    for (int length : {1, 255, 6399, 6400, 10000, 32767}) {
        SCOPED_TRACE(length);
        const std::string body(static_cast<size_t>(length), 'x');
        std::istringstream in(CountedBytes(static_cast<int16_t>(length), body) + "TAIL");
        std::string text = "old";
        EXPECT_EQ(ReadLengthPrefixedString(in, text), length);
        EXPECT_EQ(text, body);
        char tail[4];
        ASSERT_TRUE(in.read(tail, 4));
        EXPECT_EQ(std::string(tail, 4), "TAIL");
    }
}

TEST(CountedStringTest, ReadOfEmptyNegativeAndShortInput)
{
    // For zero and negative lengths the raw length is returned, no body is read and the text keeps
    // its old content. The four bytes after the prefix are therefore still there to read.
    for (int16_t length : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        SCOPED_TRACE(length);
        std::istringstream in(CountedBytes(length, "TAIL"));
        std::string text = "old";
        EXPECT_EQ(ReadLengthPrefixedString(in, text), length);
        EXPECT_EQ(text, "old");
        char tail[4];
        ASSERT_TRUE(in.read(tail, 4));
    }
    // A length beyond the bytes present leaves the text and fails the stream.
    std::istringstream shortIn(CountedBytes(100, "only a few"));
    std::string text = "old";
    EXPECT_EQ(ReadLengthPrefixedString(shortIn, text), 100);
    EXPECT_EQ(text, "old");
    EXPECT_TRUE(shortIn.fail());

    // One byte is too short for the two-byte length, so the result is 0 and the text again stays
    // as it was.
    std::istringstream noLength("x");
    EXPECT_EQ(ReadLengthPrefixedString(noLength, text), 0);
    EXPECT_EQ(text, "old");

    // All five bytes are read and counted in the result, but the text ends at the first NUL. The
    // returned length may thus be larger than the size of the text.
    std::istringstream withZero(CountedBytes(5, "ab\0cd"s));
    EXPECT_EQ(ReadLengthPrefixedString(withZero, text), 5);
    EXPECT_EQ(text, "ab");
}

TEST(CountedStringTest, WriterAndReaderAgree)
{
    struct Case {
        size_t length;
        bool whole;
    };
    // A text over 32767 bytes is cut and the writer returns false, but the record stays well
    // formed, so "next" can still be read after it. For length 0 the reader leaves its text alone,
    // which is why "unchanged" is expected below.
    const Case cases[] = {{0, true}, {1, true}, {6399, true}, {6400, true}, {32767, true}, {32768, false}, {70000, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.length);
        // The running alphabet makes lost or shifted bytes show, which one repeated letter would
        // hide.
        std::string body(c.length, ' ');
        for (size_t i = 0; i < c.length; ++i)
            body[i] = static_cast<char>('a' + i % 26);
        std::stringstream stream;
        EXPECT_EQ(WriteLengthPrefixedString(stream, body), c.whole);
        EXPECT_TRUE(WriteLengthPrefixedString(stream, "next"));
        std::string first = "unchanged", second;
        const int16_t length = ReadLengthPrefixedString(stream, first);
        EXPECT_EQ(static_cast<size_t>(length), std::min<size_t>(c.length, MaxCountedStringLength));
        EXPECT_EQ(first, c.length == 0 ? "unchanged" : body.substr(0, MaxCountedStringLength));
        EXPECT_EQ(ReadLengthPrefixedString(stream, second), 4);
        EXPECT_EQ(second, "next");
    }
}

TEST(Int32LETest, BytesRoundTripAndShortRead)
{
    std::stringstream stream;
    EXPECT_TRUE(WriteInt32LE(stream, -2));
    EXPECT_TRUE(WriteInt32LE(stream, 0x01020304));
    // Low byte first whatever the host: -2 is FE FF FF FF and 0x01020304 is 04 03 02 01.
    EXPECT_EQ(stream.str(), "\xfe\xff\xff\xff\x04\x03\x02\x01"s);
    int32_t value = 0;
    ASSERT_TRUE(ReadInt32LE(stream, value));
    EXPECT_EQ(value, -2);
    ASSERT_TRUE(ReadInt32LE(stream, value));
    EXPECT_EQ(value, 0x01020304);

    // Three of the four bytes are present. The read must fail without storing a partial number, so
    // value keeps its 7.
    std::istringstream shortIn("\x01\x02\x03"s);
    value = 7;
    EXPECT_FALSE(ReadInt32LE(shortIn, value));
    EXPECT_EQ(value, 7);
    EXPECT_TRUE(shortIn.fail());
}

TEST(SplitTextTest, Fields)
{
    struct Case {
        const char *text;
        const char *separators;
        std::vector<std::string> fields;
    };
    // Each character of the separators argument separates by itself, and a run of them counts as
    // one. A leading run gives an empty first field but a trailing one gives none, so ",a,,b,"
    // becomes "", "a", "b". Fields are trimmed, text after a newline is ignored, and null
    // separators leave one field.
    const Case cases[] = {
        {",a,,b,", ",", {"", "a", "b"}},
        {"", ",", {""}},
        {" a ;b\nc", ";", {"a", "b"}},
        {"one\ttwo\t\tthree\r\n", "\t", {"one", "two", "three"}},
        {"a b,c", ", ", {"a", "b", "c"}},
        {"8, 9, 10", ",", {"8", "9", "10"}},
        {"no separator", ",", {"no separator"}},
        {",", ",", {""}},
        {"x", nullptr, {"x"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        // The stale entry shows that the fields are replaced, not appended to.
        std::vector<std::string> fields = {"stale"};
        EXPECT_EQ(SplitText(c.text, c.separators, fields), static_cast<int>(c.fields.size()));
        EXPECT_EQ(fields, c.fields);
    }
    // A null text gives no fields at all, unlike the empty text above, which gives one empty
    // field.
    std::vector<std::string> fields = {"stale"};
    EXPECT_EQ(SplitText(nullptr, ",", fields), 0);
    EXPECT_TRUE(fields.empty());
}

TEST(SplitTextTest, FieldViews)
{
    struct Case {
        const char *line;
        std::vector<int> offsets;
    };
    // Unlike SplitText, leading separators are skipped without an empty field, and an empty or
    // blank line gives no fields. In "a  b" the second field starts at offset 3.
    const Case cases[] = {{"a  b", {0, 3}}, {"  a", {2}}, {"", {}}, {"ab cd\nef", {0, 3}}, {"   ", {}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.line));
        const std::string_view line(c.line);
        std::vector<std::string_view> views{"stale"};
        EXPECT_EQ(SplitFieldViews(line, " ", views), static_cast<int>(c.offsets.size()));
        // The offsets can be taken by pointer difference only because the views point into line
        // itself. Such views are valid only as long as the text they were split from.
        std::vector<int> offsets;
        for (const std::string_view view : views)
            offsets.push_back(static_cast<int>(view.data() - line.data()));
        EXPECT_EQ(offsets, c.offsets);
    }
}

// Within a text of known length a NUL byte is a character of its field; the
// trimming of SplitText removes it at a field's ends.
TEST(SplitTextTest, NulBytesInATextOfKnownLength)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::vector<std::string> views, trimmed;
    };
    // SplitText keeps a field even when trimming empties it: "\0\tb" still has two fields, "" and
    // "b". In the last case the newline ends the split, so "c" and its NUL are never reached.
    const Case cases[] = {
        {"a\0b\tc"s, {"a\0b"s, "c"}, {"a\0b"s, "c"}},
        {"a\0\tb\tc"s, {"a\0"s, "b", "c"}, {"a", "b", "c"}},
        {"\0\tb"s, {"\0"s, "b"}, {"", "b"}},
        {"a\tb\nc\0"s, {"a", "b"}, {"a", "b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::vector<std::string_view> views;
        EXPECT_EQ(SplitFieldViews(c.text, "\t", views), static_cast<int>(c.views.size()));
        EXPECT_EQ(std::vector<std::string>(views.begin(), views.end()), c.views);
        std::vector<std::string> fields;
        EXPECT_EQ(SplitText(std::string_view(c.text), "\t", fields), static_cast<int>(c.trimmed.size()));
        EXPECT_EQ(fields, c.trimmed);
    }
}

TEST(ReadTextLineTest, LfCrLfAndALoneCrEndALine)
{
    using namespace std::string_literals;
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    // CR LF counts as one line end, but LF CR counts as two, so "a\n\rb" has an empty line in the
    // middle. A last line without an end is still returned, while an end at the very end of the
    // text adds no further line.
    const Case cases[] = {
        {"a\nb\r\nc\rd", {"a", "b", "c", "d"}},
        {"a\r\r\nb\n\r", {"a", "", "b", ""}},
        {"\n\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\0b\rc"s, {"a\0b"s, "c"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        std::istringstream in(c.text);
        std::vector<std::string> lines;
        // Starting from "stale" shows that an empty line really clears the string. The final call
        // fails and leaves both eofbit and failbit set, as std::getline does.
        for (std::string line = "stale"; ReadTextLine(in, line);)
            lines.push_back(line);
        EXPECT_EQ(lines, c.lines);
        EXPECT_TRUE(in.eof());
        EXPECT_TRUE(in.fail());
    }
}

// Bin files of real kits: every bin line splits into label, size and the two
// window widths, and the numbers convert.
TEST(SplitTextTest, RealBinFiles)
{
    for (const char *file : {"panels/Identifiler_Bins_v1.txt", "panels/PowerPlex_ESX17_Bins_IDX_v2.0.txt",
                             "panels/PowerPlex_Fusion_Bins_IDX_v1.0.txt"}) {
        SCOPED_TRACE(file);
        std::ifstream in(TestDataPath(file));
        ASSERT_TRUE(in) << TestDataPath(file);
        std::string line, marker;
        std::map<std::string, int> binsPerMarker;
        int bins = 0;
        while (std::getline(in, line)) {
            std::vector<std::string> fields;
            // std::getline leaves the CR of a CR LF file on the line. SplitText trims it from the
            // last field, which would otherwise not convert.
            SplitText(line.c_str(), "\t", fields);
            // Even an empty line splits into one empty field, so fields[0] can be read.
            ASSERT_FALSE(fields.empty());
            // Bin lines do not name their marker; they belong to the last "Marker Name" row above
            // them.
            if (fields[0] == "Marker Name") {
                ASSERT_GE(fields.size(), 2u);
                marker = fields[1];
                continue;
            }
            if (marker.empty())
                continue; // header lines
            ASSERT_GE(fields.size(), 4u) << line;
            const double size = TextToFloat(fields[1]);
            EXPECT_GT(size, 30.0);
            EXPECT_LT(size, 600.0);
            for (int k : {2, 3}) {
                const double width = TextToFloat(fields[static_cast<size_t>(k)]);
                EXPECT_GE(width, 0.0);
                EXPECT_LE(width, 5.0);
            }
            ++binsPerMarker[marker];
            ++bins;
        }
        // Without this count the test would also pass if no line had been recognised as a bin.
        EXPECT_GT(bins, 100);
        if (std::string(file).find("Identifiler") != std::string::npos) {
            // The panel test below expects the same 16 markers and 12 alleles of D8S1179.
            EXPECT_EQ(binsPerMarker.size(), 16u);
            EXPECT_EQ(binsPerMarker["D8S1179"], 12);
        }
    }
}

// The allele lists of the real panel file agree with the bins file.
TEST(SplitTextTest, RealPanelAlleleLists)
{
    std::ifstream in(TestDataPath("panels/Identifiler_Panels_v1.txt"));
    ASSERT_TRUE(in);
    std::string line;
    std::map<std::string, std::vector<std::string>> alleles;
    while (std::getline(in, line)) {
        std::vector<std::string> fields;
        // Only rows with at least eight fields describe a marker; the eighth is its
        // comma-separated allele list. The map entry is made by indexing it, so the size of the
        // map is the number of different marker names.
        if (SplitText(line.c_str(), "\t", fields) >= 8)
            SplitText(fields[7].c_str(), ",", alleles[fields[0]]);
    }
    ASSERT_EQ(alleles.size(), 16u);
    EXPECT_EQ(alleles["D8S1179"].size(), 12u);
    EXPECT_EQ(alleles["TH01"], (std::vector<std::string>{"4", "5", "6", "7", "8", "9", "9.3", "10", "11", "13.3"}));
    for (const auto &[name, list] : alleles)
        for (const std::string &allele : list) {
            SCOPED_TRACE(name + " " + allele);
            EXPECT_NO_THROW(TextToFloat(allele));
        }
}

TEST(TextRoutinesTest, PrefixMatch)
{
    struct Case {
        const char *a, *b;
        bool caseSensitive, match;
    };
    // Either text may be the shorter one, and only the common length is compared, so an empty text
    // matches everything. Case is ignored for ASCII letters only: E4 and C4 are one letter in two
    // cases in Latin-1, yet they do not match.
    const Case cases[] = {
        {"abc", "ABCD", false, true}, {"abc", "ABCD", true, false}, {"abc", "abcd", true, true},
        {"abcd", "abc", true, true},  {"", "anything", true, true}, {"abx", "aby", false, false},
        {"a_c", "A_C", false, true},  {"\xe4", "\xc4", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b << " " << c.caseSensitive);
        EXPECT_EQ(PrefixMatch(c.a, c.b, c.caseSensitive), c.match);
    }
}

// A name loses what follows its last '.'; a path only what follows a '.' of
// its file name.
TEST(TextRoutinesTest, NameAndPathWithoutExtension)
{
    // In "runs.v2/sample" the only '.' is in the folder name. The name routine cuts there and
    // gives "runs", while the path routine finds no extension and keeps the whole text.
    const struct {
        const char *text, *name, *path;
    } cases[] = {
        {"sample", "sample", "sample"},
        {"sample.fsa", "sample", "sample"},
        {"MIX05.case2.fsa", "MIX05.case2", "MIX05.case2"},
        {".fsa", "", ""},
        {"sample.", "sample", "sample"},
        {"", "", ""},
        {"runs.v2/sample", "runs", "runs.v2/sample"},
        {"runs.v2\\sample.fsa", "runs.v2\\sample", "runs.v2\\sample"},
        {"/data/project.prj", "/data/project", "/data/project"},
        {"/data/.prj", "/data/", "/data/"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(NameWithoutExtension(c.text), c.name) << c.text;
        EXPECT_EQ(PathWithoutExtension(c.text), c.path) << c.text;
        // The start of the extension is the index of its '.', or the size of the text when there
        // is none.
        EXPECT_EQ(PathExtensionStart(c.text), std::string_view(c.path).size()) << c.text;
    }
}

TEST(TextRoutinesTest, MakeUniqueFileName)
{
    namespace fs = std::filesystem;
    const TempFolder folder;
    const fs::path &dir = folder.Path();
    fs::create_directories(dir / "lib.v2");
    const std::string panel = (dir / "BXPanel_A.xml").string();
    // A free name is returned unchanged; a taken one gets _1, then _2, before its extension. Each
    // put creates the file that occupies the name just returned.
    EXPECT_EQ(MakeUniqueFileName(panel), panel);
    std::ofstream(panel).put('x');
    EXPECT_EQ(MakeUniqueFileName(panel), (dir / "BXPanel_A_1.xml").string());
    std::ofstream((dir / "BXPanel_A_1.xml").string()).put('x');
    EXPECT_EQ(MakeUniqueFileName(panel), (dir / "BXPanel_A_2.xml").string());

    // Without an extension the number goes to the end, not into a dotted folder.
    const std::string bare = (dir / "lib.v2" / "notes").string();
    std::ofstream(bare).put('x');
    EXPECT_EQ(MakeUniqueFileName(bare), (dir / "lib.v2" / "notes_1").string());

    const std::string full = (dir / "f.txt").string();
    std::ofstream(full).put('x');
    // With the name itself and the numbers 1 to 999 all taken, the search gives up and returns an
    // empty name, which a caller has to check for.
    for (int k = 1; k <= 999; ++k)
        std::ofstream((dir / ("f_" + std::to_string(k) + ".txt")).string()).put('x');
    EXPECT_EQ(MakeUniqueFileName(full), "");
}

TEST(TextRoutinesTest, CharacterRoutines)
{
    // The byte E9 and the '!' each become '_', so only ASCII letters, digits and '_' itself are
    // left as they are.
    char word[] = "a-b c_9\xe9!";
    ReplaceNonWordChars(word, '_');
    EXPECT_STREQ(word, "a_b_c_9__");

    char chars[] = "1.2-3";
    ReplaceChars(chars, ".-", ' ');
    EXPECT_STREQ(chars, "1 2 3");

    std::string text = "s.a-m_p";
    RemoveChars(text, ".-_");
    EXPECT_EQ(text, "samp");

    // Only a separator of exactly one character is removed, at each place it occurs; a longer or
    // empty one leaves the text as it is.
    EXPECT_EQ(RemoveCharacter("[word]", "["), "word]");
    EXPECT_EQ(RemoveCharacter("a<b<c", "<"), "abc");
    EXPECT_EQ(RemoveCharacter("a<>b", "<>"), "a<>b");
    EXPECT_EQ(RemoveCharacter("ab", ""), "ab");
}

TEST(TextRoutinesTest, Utf8SequencesAreTheShortestFormsOfCodePoints)
{
    struct Case {
        const char *name;
        std::string bytes;
        size_t length; // of the sequence at byte 0
    };
    // Both sides of each limit are tried. E0 A0 80 is U+0800, the first code point that needs
    // three bytes, while E0 9F BF would be U+07FF, which fits in two and so is refused. ASCII also
    // gives 0, as only sequences of several bytes are counted. The literal before "A" is split
    // because \x82A would be read as one escape.
    const Case cases[] = {
        {"ASCII", "A", 0},
        {"lowest two-byte", "\xC2\x80", 2},
        {"overlong two-byte", "\xC1\xBF", 0},
        {"lowest three-byte", "\xE0\xA0\x80", 3},
        {"overlong three-byte", "\xE0\x9F\xBF", 0},
        {"last before the surrogates", "\xED\x9F\xBF", 3},
        {"first surrogate", "\xED\xA0\x80", 0},
        {"last surrogate", "\xED\xBF\xBF", 0},
        {"first after the surrogates", "\xEE\x80\x80", 3},
        {"U+FFFF", "\xEF\xBF\xBF", 3},
        {"lowest four-byte", "\xF0\x90\x80\x80", 4},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", 0},
        {"U+10FFFF", "\xF4\x8F\xBF\xBF", 4},
        {"above U+10FFFF", "\xF4\x90\x80\x80", 0},
        {"lead byte F5", "\xF5\x80\x80\x80", 0},
        {"cut short", "\xE2\x82", 0},
        {"no continuation byte", "\xE2\x82" "A", 0},
        {"continuation byte alone", "\x80", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8SequenceLength(c.bytes, 0), c.length);
        // Bytes of no sequence are Latin-1 characters: two UTF-8 bytes each.
        const size_t nonAscii = static_cast<size_t>(
            std::count_if(c.bytes.begin(), c.bytes.end(), [](char b) { return static_cast<unsigned char>(b) >= 0x80; }));
        // In a text with no valid sequence each non-ASCII byte grows by one: C1 BF becomes four
        // bytes, and E2 82 41 becomes five, as the 'A' stays single.
        EXPECT_EQ(RepairedUtf8(c.bytes).size(), c.length ? c.bytes.size() : c.bytes.size() + nonAscii);
    }
}

TEST(TextRoutinesTest, CopyStringN)
{
    struct Case {
        const char *source;
        size_t size;
        std::string buffer; // all of the buffer's 6 bytes after the copy
    };
    // The size includes the closing NUL, and the rest of the size is filled with NULs. With size 0
    // or 1 nothing is written, not even a terminator. For "abc" plus C2 B5 in size 5 there is room
    // for four bytes, so the two-byte sequence is dropped whole and two NULs follow "abc".
    const Case cases[] = {
        {"abc", 6, "abc\0\0\0"s}, {"abcdefgh", 6, "abcde\0"s}, {"abc", 1, "######"}, {"abc", 0, "######"},
        {"", 3, "\0\0\0###"s},    {"ab", 2, "a\0####"s},
        // A UTF-8 sequence is copied whole or not at all; other bytes one by one.
        {"abc\xC2\xB5", 5, "abc\0\0#"s}, {"ab\xC2\xB5", 5, "ab\xC2\xB5\0#"s},
        {"a\xE2\x82\xAC", 4, "a\0\0\0##"s}, {"abc\xB5\xB5", 6, "abc\xB5\xB5\0"s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.source << " " << c.size);
        char buffer[6];
        // A '#' that survives marks a byte the copy did not touch.
        std::fill(buffer, buffer + 6, '#');
        CopyStringN(buffer, c.source, c.size);
        EXPECT_EQ(std::string(buffer, 6), c.buffer);
    }
}

TEST(TextRoutinesTest, TextToLong)
{
    struct Case {
        const char *text;
        int32_t value;
    };
    // More lenient than TextToInt: reading stops at the first character that does not fit, and a
    // text without a number, or a null one, gives 0. The base is always ten, so "010" is 10 and
    // "0x10" is 0. Large values still saturate.
    const Case cases[] = {{"  42abc", 42}, {"-7", -7}, {"+3 4", 3}, {"abc", 0}, {"", 0},
                          {"0x10", 0},     {"010", 10}, {"99999999999", 2147483647}, {"-", 0}, {nullptr, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text ? c.text : "(null)"));
        EXPECT_EQ(TextToLong(c.text), c.value);
    }
}

TEST(TextRoutinesTest, SplitAtSeparator)
{
    struct Case {
        std::string text, separator;
        size_t capacity;
        int result;
        std::vector<std::string> fields; // the first result + 1 fields
    };
    // The result is the index of the last field written, one less than their number. When the
    // capacity is reached the last field takes the rest unsplit, as in "two><three". Empty fields
    // are kept, unlike the runs in SplitText, and an empty separator never splits.
    const Case cases[] = {
        {"one><two><three", "><", 10, 2, {"one", "two", "three"}},
        {"one><two><three", "><", 2, 1, {"one", "two><three"}},
        {"no separator", "><", 10, 0, {"no separator"}},
        {"a><><b", "><", 10, 2, {"a", "", "b"}},
        {"><a", "><", 10, 1, {"", "a"}},
        {"a><", "><", 10, 1, {"a", ""}},
        {"a><b", "><", 1, 0, {"a><b"}},
        {"", "><", 10, 0, {""}},
        {"a><b", "", 10, 0, {"a><b"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text + " / " + std::to_string(c.capacity));
        std::vector<std::string> fields(c.capacity, "old");
        EXPECT_EQ(SplitAtSeparator(c.text, c.separator, fields), c.result);
        for (size_t k = 0; k < c.fields.size(); ++k)
            EXPECT_EQ(fields[k], c.fields[k]) << k;
        // Elements after the last field keep their old content, so only the result tells where the
        // fields end.
        for (size_t k = c.fields.size(); k < c.capacity; ++k)
            EXPECT_EQ(fields[k], "old") << k;
    }
    // A separator overlapping its previous match counts again but writes no field.
    std::vector<std::string> fields(5, "old");
    // "aa" is found at 1 and again at 2, before the first match ends at 3. The second is counted
    // but leaves field 1 as it was, and field 2 takes the text from index 3, "ay".
    EXPECT_EQ(SplitAtSeparator("xaaay", "aa", fields), 2);
    EXPECT_EQ(fields[0], "x");
    EXPECT_EQ(fields[1], "old");
    EXPECT_EQ(fields[2], "ay");
    // With no room for even one field the result is -1.
    EXPECT_EQ(SplitAtSeparator("a", "-", std::span<std::string>()), -1);
}

} // namespace
