/*
 * Pins down the binary form of history records and how reading treats damaged input. A record is a
 * 168-byte header followed by its value; a list is a 4-byte count followed by its records. The
 * tests write known records, then cut or overwrite bytes at fixed offsets and read the result
 * back. A failed read must leave the target untouched and the stream failed, while a count of zero
 * or less is a valid empty result. The final tests cover stamping with the logged-in user and the
 * cast to a recoverable record.
 */
#include "HistoryTestRecords.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cstring>
#include <sstream>

namespace {

using Points = St_TestPointsItem::Points;
using St_PointsItem = St_TestPointsItem;

// Serializes a record through the base class, so the same helper serves points and peaks. A failed
// write is reported but the bytes so far are still returned.
std::string Bytes(const St_OperationHistoryItem &item)
{
    std::ostringstream out;
    EXPECT_TRUE(item.Write(out));
    return out.str();
}

// Two points make this record 168 + 4 + 16 = 188 bytes long; the offsets in the damage cases below
// count on that. The user name contains quotes to show that texts are kept literally.
std::unique_ptr<St_PointsItem> MakeItem()
{
    auto item = std::make_unique<St_PointsItem>();
    item->SetTime(1700000000);
    item->SetOrganization("Forensic Lab");
    item->SetUser("x' OR '1'='1");
    item->SetOperation("Edit Calibration");
    item->SetModule("CalibrationDialog");
    item->OldValue = {{1234, 2500}, {2100, 3500}};
    return item;
}

// Puts the list count in front, so the first record starts at byte 4.
std::string StreamOf(const St_OperationHistoryItem &a, const St_OperationHistoryItem &b)
{
    std::ostringstream out;
    EXPECT_TRUE(WriteHistoryRecords(out, {&a, &b}));
    return out.str();
}

TEST(OperationHistoryHeader, FreshRecordIsZeroExceptTheTime)
{
    // Taken before the record is built, so the record's time cannot be earlier; the upper limit
    // leaves five seconds for a slow run.
    const auto before = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    St_PointsItem item;
    const std::string bytes = Bytes(item);
    ASSERT_EQ(bytes.size(), 168u + 4u);
    EXPECT_EQ(std::string(bytes.data(), 4), std::string(4, '\0'));
    EXPECT_GE(item.GetTime(), before);
    EXPECT_LE(item.GetTime(), before + 5);
    // Bytes 8 to 171 are the four text fields and the point count, all zero in a fresh record.
    EXPECT_EQ(std::string(bytes.data() + 8, 164), std::string(164, '\0'));
}

TEST(OperationHistoryHeader, FieldsLieAtTheirOffsetsLittleEndian)
{
    auto item = MakeItem();
    item->SetTime(0x01020304);
    const std::string b = Bytes(*item);
    // The lowest byte comes first, whatever the byte order of the machine. The explicit length
    // builds the expected text from exactly four bytes.
    EXPECT_EQ(b.substr(4, 4), std::string("\x04\x03\x02\x01", 4));
    // The offsets follow from the field widths: organization 64 bytes from 8, then user, operation
    // and module with 32 bytes each from 72, 104 and 136, ending at 168.
    EXPECT_STREQ(b.data() + 8, "Forensic Lab");
    EXPECT_STREQ(b.data() + 72, "x' OR '1'='1");
    EXPECT_STREQ(b.data() + 104, "Edit Calibration");
    EXPECT_STREQ(b.data() + 136, "CalibrationDialog");
    // The bytes after each terminator stay zero.
    EXPECT_EQ(b.substr(8 + 12, 64 - 12), std::string(64 - 12, '\0'));
}

// Length is the size of the text given to a 32-byte field, kept the size that should remain.
struct St_CutCase {
    std::size_t length;
    std::size_t kept;
};

class OperationHistoryCut : public ::testing::TestWithParam<St_CutCase> {};

TEST_P(OperationHistoryCut, TextsAreCutToTheFieldWidthMinusOne)
{
    const St_CutCase c = GetParam();
    St_PointsItem item;
    const std::string text(c.length, 'm');
    item.SetModule(text);
    item.SetUser(text);
    item.SetOperation(text);
    // The organization field is 64 bytes wide, so it gets the text twice: 31 gives 62 and is kept
    // whole, 32 gives 64 and is cut to 63.
    item.SetOrganization(text + text);
    EXPECT_EQ(item.GetModule(), text.substr(0, c.kept));
    EXPECT_EQ(item.GetUser(), text.substr(0, c.kept));
    EXPECT_EQ(item.GetOperation(), text.substr(0, c.kept));
    EXPECT_EQ(item.GetOrganization().size(), std::min<std::size_t>(2 * c.length, 63));
    const std::string b = Bytes(item);
    // Byte 167 is the last of the module field and of the header. It must stay zero even for a
    // text of 40, or the field would have no terminator.
    EXPECT_EQ(b[136 + 31], '\0');
}

// Covers empty, the longest text that fits, the first one that does not, and one well beyond.
INSTANTIATE_TEST_SUITE_P(Lengths, OperationHistoryCut,
                         ::testing::Values(St_CutCase{0, 0}, St_CutCase{31, 31}, St_CutCase{32, 31},
                                           St_CutCase{40, 31}));

TEST(OperationHistoryStream, RecordReadsBackByteForByte)
{
    auto item = MakeItem();
    const std::string written = Bytes(*item);
    ASSERT_EQ(written.size(), 172u + 8u * 2u);

    std::istringstream in(written);
    St_PointsItem back;
    EXPECT_TRUE(ReadHistoryItem(in, back));
    EXPECT_EQ(back.GetHeaderBytes(), item->GetHeaderBytes());
    EXPECT_EQ(back.OldValue, item->OldValue);
    EXPECT_EQ(back.GetUser(), "x' OR '1'='1");
    std::vector<std::string> texts;
    EXPECT_EQ(back.GetValueTexts(texts), 2);
    EXPECT_EQ(texts[0], "1234/2500");
}

TEST(OperationHistoryStream, AlleleRecordTakes340BytesAndRestoresItsPosition)
{
    St_TestPeakItem item;
    item.SetOperation("Delete Allele");
    item.OldValue = TestPeak(1800, 20000);
    // The position is written as 0 to show that reading does not simply return it. The value
    // expected back, 1235, is ten times the size rounded: 123.46 gives 1234.6.
    item.OldValue.Position = 0;
    item.OldValue.Size = 123.46f;
    const std::string bytes = Bytes(item);
    // The header's 168 bytes plus 172 for the peak.
    ASSERT_EQ(bytes.size(), 340u);
    std::istringstream in(bytes);
    St_TestPeakItem back;
    ASSERT_TRUE(back.Read(in));
    EXPECT_EQ(back.GetHeaderBytes(), item.GetHeaderBytes());
    EXPECT_EQ(back.OldValue.Position, 1235);
    EXPECT_EQ(back.OldValue.Height, 1800);
    EXPECT_STREQ(back.OldValue.MarkerName, "D8S1179");
    // Compares the stored peak with the one in memory from byte 24 on; the first 24 bytes are left
    // out.
    EXPECT_EQ(std::memcmp(bytes.data() + 168 + 24, reinterpret_cast<const char *>(&item.OldValue) + 24, 172 - 24), 0);
}

TEST(OperationHistoryStream, EmptyAndNegativeCountsGiveAnEmptyValue)
{
    St_PointsItem empty;
    const std::string written = Bytes(empty);
    EXPECT_EQ(written.size(), 172u);

    std::string negative = written;
    // Replaces the count at offset 168 with -1.
    negative.replace(168, 4, std::string("\xff\xff\xff\xff", 4));
    negative += "trailing";
    for (const std::string &bytes : {written, negative}) {
        std::istringstream in(bytes);
        // Starts from a record that already has points, so an empty result proves that reading
        // cleared them.
        auto back = MakeItem();
        EXPECT_TRUE(back->Read(in));
        EXPECT_TRUE(back->OldValue.empty());
        // Reading stops right after the count, leaving the trailing text for whoever reads next.
        EXPECT_EQ(in.tellg(), 172);
    }
}

// Damaged streams: each is refused, the stream is failed and the record keeps what it had.
struct St_DamageCase {
    const char *name;
    // Receives a copy of a good record's bytes and returns the damaged version.
    std::string (*damage)(std::string);
};

// Offsets refer to the 188-byte record of MakeItem. The cuts end inside the header, the count or
// the last point. A count of 3 needs 24 bytes where 16 are present, and the huge count is the
// largest int32. The last three cases fill a text field to its full width, leaving no terminator.
const St_DamageCase kDamage[] = {
    {"empty", [](std::string) { return std::string(); }},
    {"half header", [](std::string s) { return s.substr(0, 100); }},
    {"header one byte short", [](std::string s) { return s.substr(0, 167); }},
    {"count cut", [](std::string s) { return s.substr(0, 170); }},
    {"last point cut", [](std::string s) { return s.substr(0, s.size() - 1); }},
    {"count beyond the bytes", [](std::string s) { s.replace(168, 4, std::string("\x03\0\0\0", 4)); return s; }},
    {"huge count", [](std::string s) { s.replace(168, 4, std::string("\xff\xff\xff\x7f", 4)); return s; }},
    {"user not terminated", [](std::string s) { s.replace(72, 32, std::string(32, 'u')); return s; }},
    {"module not terminated", [](std::string s) { s.replace(136, 32, std::string(32, 'm')); return s; }},
    {"organization not terminated", [](std::string s) { s.replace(8, 64, std::string(64, 'o')); return s; }},
};

// GoogleTest finds this overload by argument type and prints the case name instead of raw bytes.
void PrintTo(const St_DamageCase &c, std::ostream *os) { *os << c.name; }

// GoogleTest accepts only letters, digits and underscores in a parameter name, so "half header"
// becomes "half_header". The cast keeps isalnum defined for negative char values.
std::string DamageName(const ::testing::TestParamInfo<St_DamageCase> &param)
{
    std::string n = param.param.name;
    for (char &c : n)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return n;
}

class OperationHistoryDamage : public ::testing::TestWithParam<St_DamageCase> {};

TEST_P(OperationHistoryDamage, DamagedRecordIsRefusedAndChangesNothing)
{
    const std::string bytes = GetParam().damage(Bytes(*MakeItem()));
    std::istringstream in(bytes);
    St_PointsItem target;
    // The target starts with values of its own; comparing against the untouched state is what
    // shows that nothing was half read.
    target.SetUser("keep");
    target.OldValue = {{7, 8}};
    const auto header = target.GetHeaderBytes();
    EXPECT_FALSE(target.Read(in));
    EXPECT_TRUE(in.fail());
    EXPECT_EQ(target.GetHeaderBytes(), header);
    EXPECT_EQ(target.OldValue, (Points{{7, 8}}));
}

INSTANTIATE_TEST_SUITE_P(Cases, OperationHistoryDamage, ::testing::ValuesIn(kDamage), DamageName);

TEST(OperationHistoryList, ListRoundTripsInOrder)
{
    auto a = MakeItem();
    auto b = MakeItem();
    b->SetOperation("Recover");
    b->OldValue.clear();
    std::istringstream in(StreamOf(*a, *b));
    std::vector<std::unique_ptr<St_PointsItem>> records;
    // 172 bytes is the smallest possible points record, header plus count. The second record has
    // exactly that size after its points are cleared.
    ASSERT_TRUE(ReadHistoryRecords(in, 172, records));
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->GetHeaderBytes(), a->GetHeaderBytes());
    EXPECT_EQ(records[1]->GetOperation(), "Recover");
    EXPECT_TRUE(records[1]->OldValue.empty());
}

TEST(OperationHistoryList, DamagedListHandsOverNothing)
{
    auto a = MakeItem();
    const std::string full = StreamOf(*a, *a);
    // The whole list is 4 + 2 * 188 = 380 bytes. Five records need at least 860 bytes, and
    // 0x40000000 is over a thousand million records. In the last case the byte total is enough for
    // two records, but the second is all 'z', so its texts have no terminator.
    const std::string cases[] = {
        full.substr(0, full.size() - 10),                                 // second record cut
        std::string("\x05\0\0\0", 4) + full.substr(4),                    // more records than present
        std::string("\x00\x00\x00\x40", 4) + full.substr(4),              // count needing gigabytes
        full.substr(0, 4) + full.substr(4, 172 + 16) + std::string(200, 'z'), // garbage second record
    };
    for (const std::string &bytes : cases) {
        std::istringstream in(bytes);
        std::vector<std::unique_ptr<St_PointsItem>> records;
        records.push_back(MakeItem());
        EXPECT_FALSE(ReadHistoryRecords(in, 172, records));
        EXPECT_TRUE(in.fail());
        // The record that was in the vector before the call is still the only one.
        EXPECT_EQ(records.size(), 1u);
    }
}

TEST(OperationHistoryList, CountOfZeroOrLessIsAnEmptyList)
{
    for (const char *count : {"\0\0\0\0", "\xfe\xff\xff\xff"}) {
        // The explicit length is needed because the first count starts with a zero byte, which
        // would end a C string. The second count is -2.
        std::istringstream in(std::string(count, 4));
        std::vector<std::unique_ptr<St_PointsItem>> records;
        records.push_back(MakeItem());
        EXPECT_TRUE(ReadHistoryRecords(in, 172, records));
        // Unlike a failed read, a valid empty list replaces what the vector held.
        EXPECT_TRUE(records.empty());
    }
}

TEST(OperationHistoryStamp, StampsTheInstalledNamesOrNothing)
{
    St_PointsItem unstamped;
    unstamped.SetUser("old");
    // With no provider installed, stamping clears the names, so an old user does not stay on a new
    // record.
    StampHistoryUser(unstamped);
    EXPECT_EQ(unstamped.GetUser(), "");
    EXPECT_EQ(unstamped.GetOrganization(), "");

    SetLoggedInUserNamesProvider([] { return St_LoggedInUserNames{"Brindlecorex", "analyst1"}; });
    St_PointsItem stamped;
    StampHistoryUser(stamped);
    EXPECT_EQ(stamped.GetOrganization(), "Brindlecorex");
    EXPECT_EQ(stamped.GetUser(), "analyst1");
    // The provider is shared by the whole process; removing it keeps these names out of later
    // tests.
    SetLoggedInUserNamesProvider(nullptr);
    EXPECT_EQ(GetLoggedInUserNames().user, "");
}

TEST(OperationHistoryKinds, RecoverableCastFollowsTheClass)
{
    St_PointsItem points;
    St_OperationHistoryItem &base = points;
    // The cast goes through a base pointer, as a caller with a mixed list would do it.
    EXPECT_EQ(AsRecoverableItem(&base), &points);
    // Null passes through as null.
    EXPECT_EQ(AsRecoverableItem(static_cast<St_OperationHistoryItem *>(nullptr)), nullptr);
}

} // namespace
