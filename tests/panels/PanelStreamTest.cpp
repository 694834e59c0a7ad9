/*
 * Tests the binary panel record that ClPanel reads from and writes to a stream. ClBytes and Record
 * build records byte by byte without calling the program's writer, so a mistake shared by reader
 * and writer cannot hide. The records are then read in five versions, written back and compared,
 * cut short, or patched with bad values at fixed offsets. Those offsets rest on the layout in
 * Record: 81 bytes of panel header, 89 of marker, then the bin, so a change there must be carried
 * over to each of them.
 */
#include "panels/model/Panel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <sstream>

namespace {

// Little-endian bytes built by hand, independent of the program's writer.
class ClBytes {
public:
    ClBytes &Raw(const std::string &bytes)
    {
        m_bytes += bytes;
        return *this;
    }
    ClBytes &I32(int32_t v)
    {
        // Lowest byte first. The cast to unsigned gives negative values a well-defined bit pattern
        // before the shift.
        for (int i = 0; i < 4; ++i)
            m_bytes += static_cast<char>((static_cast<uint32_t>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    ClBytes &I16(int16_t v)
    {
        m_bytes += static_cast<char>(v & 0xFF);
        m_bytes += static_cast<char>((static_cast<uint16_t>(v) >> 8) & 0xFF);
        return *this;
    }
    ClBytes &U8(uint8_t v)
    {
        m_bytes += static_cast<char>(v);
        return *this;
    }
    ClBytes &F32(float f)
    {
        uint32_t bits;
        // Copies the bit pattern; a cast would convert the number to an integer instead.
        std::memcpy(&bits, &f, 4);
        return I32(static_cast<int32_t>(bits));
    }
    ClBytes &Text(const std::string &text, size_t size)
    {
        std::string field = text;
        // Pads with zeros up to the field size and cuts longer text, so the fields that follow
        // keep their offsets.
        field.resize(size, '\0');
        m_bytes += field;
        return *this;
    }
    ClBytes &Zeros(size_t n) { return Raw(std::string(n, '\0')); }
    const std::string &Str() const { return m_bytes; }

private:
    std::string m_bytes;
};

// One marker "D3" (dye 1, repeat 4, 99.0..105.0) with the given bin record tail.
ClBytes Record(const char *version, int binRecordSize)
{
    ClBytes b;
    // Panel header: 4 + 64 + 4 + 1 + 4 + 4 = 81 bytes, the last four being the marker count.
    b.Raw(version).Text("Kit", 64).I32(3).U8(PanelType_SnapShot).Raw("ACGT").I32(1);
    // Within the marker, the boundaries are at offsets 41 and 45, after title (32), dye (4), flag
    // (1) and repeat (4).
    b.Text("D3", 32).I32(1).U8(1).I32(4).F32(99.0f).F32(105.0f);
    // The filter block takes 36 bytes and starts with a four-byte owner reference. The bin count
    // after it is at offset 85 and ends the marker part at 89.
    b.I32(0).I16(55).I16(61).I16(11).I16(2).I16(3).I16(4).I16(56).Zeros(18);
    b.I32(1);
    // Common to all versions and 72 bytes long. It starts with a non-zero owner reference, so a
    // reader that used this value instead of setting the pointer itself would be noticed. DefSize
    // 100 and Size 100.5 differ so that a mix-up of the two shows.
    b.I32(0x12345678).Text("12", 16).F32(100.0f).F32(100.5f).F32(0.4f).F32(0.6f).I32(1).Text("note", 32);
    // Each step adds the fields of a longer bin record: Reserved2 and Height up to 88 bytes,
    // Control up to 92, Distance up to 96.
    if (binRecordSize >= 88)
        b.I16(9).Zeros(6).I16(1234).Zeros(6);
    if (binRecordSize >= 92)
        b.I32(7);
    if (binRecordSize >= 96)
        b.F32(2.5f);
    return b;
}

// The version text is dropped, and an exception from the reader passes on to the calling test.
ClPanel Read(const std::string &bytes)
{
    std::istringstream in(bytes);
    ClPanel panel;
    ClPanel::ReadFromStream(in, panel);
    return panel;
}

TEST(PanelStream, WriterGivesTheByteLayout)
{
    ClPanel panel = Read(Record("012b", 96).Str());
    std::ostringstream out;
    ClPanel::WriteToStream(out, panel);
    std::string expected = Record("012b", 96).Str();
    // The writer zeroes the owner references.
    std::memset(expected.data() + 81 + 89, 0, 4);
    EXPECT_EQ(out.str(), expected);
    // The plain sum guards the 81, 89 and 96 used as offsets in this test.
    EXPECT_EQ(out.str().size(), 81u + 89u + 96u);
}

TEST(PanelStream, EveryVersionReads)
{
    // The last four members are the values expected after reading. A field that the version lacks
    // keeps the default of a new bin, such as Reserved2 = 10 for 010a, where the others give the
    // stored 9.
    struct Case {
        const char *version;
        int binSize;
        uint16_t height;
        int32_t control;
        float distance;
        int16_t reserved;
    } cases[] = {
        {"010a", 72, 0, 0, 0.0f, 10},    {"011a", 88, 1234, 0, 0.0f, 9}, {"011b", 92, 1234, 7, 0.0f, 9},
        {"012a", 96, 1234, 7, 2.5f, 9}, {"012b", 96, 1234, 7, 2.5f, 9},
    };
    for (const Case &c : cases) {
        // The bytes added at the end show whether the reader takes exactly the bin size of its
        // version; one byte too many or too few would garble them.
        const std::string bytes = Record(c.version, c.binSize).Str() + "TAIL";
        std::istringstream in(bytes);
        ClPanel panel;
        EXPECT_EQ(ClPanel::ReadFromStream(in, panel), c.version);
        std::string tail(4, '\0');
        in.read(tail.data(), 4);
        EXPECT_EQ(tail, "TAIL") << c.version; // the stream stops right after the record

        EXPECT_EQ(panel.PanelName, "Kit");
        EXPECT_EQ(panel.n_Ploidy, 3);
        EXPECT_EQ(panel.PanelType, PanelType_SnapShot);
        EXPECT_EQ(std::string(panel.Bases, 4), "ACGT");
        ASSERT_EQ(panel.Loci.GetCount(), 1);
        const ClLocus *locus = panel.Loci.GetItem(0);
        EXPECT_EQ(locus->GetMarkerTitle(), "D3");
        EXPECT_EQ(locus->DyeIndex, 1);
        EXPECT_EQ(locus->n_NucleotideRepeats, 4);
        EXPECT_FLOAT_EQ(locus->LowerBoundary, 99.0f);
        EXPECT_FLOAT_EQ(locus->UpperBoundary, 105.0f);
        EXPECT_EQ(locus->LocusFilter.Locus, locus);
        EXPECT_EQ(locus->LocusFilter.MinIntensity, 55);
        EXPECT_EQ(locus->LocusFilter.HetroImbalancePer, 61);
        EXPECT_EQ(locus->LocusFilter.MinHeteroIntensity, 56);
        ASSERT_EQ(locus->GetCount(), 1);
        const St_Allele *bin = locus->GetItem(0);
        EXPECT_EQ(bin->Locus, locus);
        EXPECT_EQ(bin->GetLabel(), "12");
        EXPECT_FLOAT_EQ(bin->Size, 100.5f);
        EXPECT_FLOAT_EQ(bin->Right_Binning, 0.6f);
        EXPECT_EQ(bin->GetComments(), "note");
        EXPECT_EQ(bin->Height, c.height) << c.version;
        EXPECT_EQ(bin->Control, c.control) << c.version;
        EXPECT_FLOAT_EQ(bin->Distance, c.distance) << c.version;
        EXPECT_EQ(bin->Reserved2, c.reserved) << c.version;
    }
}

TEST(PanelStream, RoundTripWidensOnlyBoundariesThatDoNotEnclose)
{
    ClPanel panel;
    panel.PanelName = "Round";
    panel.Original = 1;
    for (int dye = 0; dye < 2; ++dye) {
        ClLocus *locus = panel.Loci.New();
        locus->Reset(dye == 0 ? "A" : "B", dye, true);
        St_Allele *bin = locus->New();
        bin->Size = bin->DefSize = 100.0f;
        // With a bin at 100, the boundary 90 encloses it and survives. 100.2 lies above the bin's
        // left edge and comes back as 99.4.
        locus->LowerBoundary = dye == 0 ? 90.0f : 100.2f;
        locus->UpperBoundary = 110.0f;
    }
    std::stringstream stream;
    ClPanel::WriteToStream(stream, panel);
    ClPanel read;
    EXPECT_EQ(ClPanel::ReadFromStream(stream, read), "012b");
    EXPECT_EQ(read.PanelName, "Round");
    EXPECT_EQ(read.Original, 0); // not part of the record
    ASSERT_EQ(read.Loci.GetCount(), 2);
    EXPECT_FLOAT_EQ(read.Loci.GetItem(0)->LowerBoundary, 90.0f);
    EXPECT_FLOAT_EQ(read.Loci.GetItem(1)->LowerBoundary, 99.4f);
}

TEST(PanelStream, EmptyRecordKeepsTheMarkers)
{
    // Four zero bytes in place of the version mean that there is no panel. Only these four are
    // consumed, and the panel keeps what it had.
    std::istringstream in(std::string(4, '\0') + "NEXT");
    ClPanel panel;
    panel.Loci.New()->Reset("Keep", 0, true);
    ClPanel::ReadFromStream(in, panel);
    EXPECT_EQ(panel.Loci.GetCount(), 1);
    std::string next(4, '\0');
    in.read(next.data(), 4);
    EXPECT_EQ(next, "NEXT");
}

TEST(PanelStream, DamagedRecordsAreRefusedAndChangeNothing)
{
    const std::string good = Record("012b", 96).Str();
    std::vector<std::string> damaged;
    // Starts at 4 so that the version is always complete; a record ending anywhere after it must
    // be refused.
    for (size_t cut = 4; cut < good.size(); cut += 7)
        damaged.push_back(good.substr(0, cut));
    ClBytes hugeMarkers;
    // Announces 2147483647 markers, with nothing after the count.
    hugeMarkers.Raw("012b").Text("Kit", 64).I32(2).U8(0).Raw("ACGT").I32(0x7FFFFFFF);
    damaged.push_back(hugeMarkers.Str());
    std::string hugeBins = good;
    const int32_t count = 50000000;
    // Overwrites the bin count of the marker, so the record promises 50 million bins but holds
    // one.
    std::memcpy(hugeBins.data() + 81 + 85, &count, 4);
    damaged.push_back(hugeBins);
    // Sizes, widths and boundaries that are not finite or beyond 10^6 bp.
    const float badFloats[] = {-4.3e13f, std::numeric_limits<float>::quiet_NaN(),
                               std::numeric_limits<float>::infinity(), 1.5e6f};
    // Each offset is combined with each bad value, giving 7 * 4 = 28 records that differ from the
    // good one in a single field.
    const size_t floatFields[] = {
        81 + 41,      // locus lower boundary
        81 + 45,      // upper boundary
        81 + 89 + 20, // bin DefSize
        81 + 89 + 24, // Size
        81 + 89 + 28, // Left_Binning
        81 + 89 + 32, // Right_Binning
        81 + 89 + 92, // Distance
    };
    for (size_t at : floatFields)
        for (float bad : badFloats) {
            std::string bytes = good;
            std::memcpy(bytes.data() + at, &bad, 4);
            damaged.push_back(bytes);
        }

    for (const std::string &bytes : damaged) {
        std::istringstream in(bytes);
        // Filled beforehand so that a partial change would show. A reader that assigned fields
        // while still parsing would lose the name or the marker.
        ClPanel panel;
        panel.PanelName = "Before";
        panel.Loci.New()->Reset("Keep", 0, true);
        EXPECT_THROW(ClPanel::ReadFromStream(in, panel), ClPanel::XBadPanelRecord) << bytes.size();
        EXPECT_EQ(panel.PanelName, "Before");
        ASSERT_EQ(panel.Loci.GetCount(), 1);
        EXPECT_EQ(panel.Loci.GetItem(0)->GetMarkerTitle(), "Keep");
    }
}

TEST(PanelStream, ExtremeBoundariesSortWithoutOverflow)
{
    ClBytes b;
    b.Raw("012b").Text("X", 64).I32(2).U8(0).Raw("ACGT").I32(3);
    // Exactly 10^6 in either direction is still accepted; only values beyond it are refused.
    const float lowers[] = {1.0e6f, -1.0e6f, 1.0f};
    for (float lower : lowers) {
        b.Text("M", 32).I32(0).U8(1).I32(4).F32(lower).F32(1.0e6f);
        // These markers have no bins, so their boundaries are not widened to enclose any.
        b.I32(0).I16(50).I16(60).I16(10).I16(1).I16(1).I16(1).I16(50).Zeros(18).I32(0);
    }
    ClPanel panel = Read(b.Str());
    ASSERT_EQ(panel.Loci.GetCount(), 3);
    // This marker was second in the stream. Finding it first shows that reading also sorts the
    // markers by lower boundary.
    EXPECT_EQ(panel.Loci.GetItem(0)->LowerBoundary, 0.0f); // negative boundaries become 0
}

TEST(PanelStream, NegativeCountsMeanNone)
{
    ClBytes b;
    // A count of -5 reads as no markers, whereas a count too large for the data is an error.
    b.Raw("012b").Text("N", 64).I32(2).U8(0).Raw("ACGT").I32(-5);
    ClPanel panel = Read(b.Str());
    EXPECT_EQ(panel.PanelName, "N");
    EXPECT_EQ(panel.Loci.GetCount(), 0);
}

} // namespace
