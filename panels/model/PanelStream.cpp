// The panel record of project streams, versions "010a" to "012b".

#include "panels/model/Panel.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "platform/bytes/ByteStream.h"

#include <cstring>

namespace {

using Reader = ClRecordReader<ClPanel::XBadPanelRecord>;

// Title 32, dye 4, enabled 1, repeats 4, two boundaries 8, filter 36 and bin count 4 make 89
// bytes, the least a marker takes even without bins.
constexpr int MarkerHeaderSize = 89; // up to and including the bin count

// Bytes of one bin record, from which ReadAlleleRecord also tells which fields are present.
// Version "010a" has 4 + 16 + 4 * 4 + 4 + 32 = 72; "011a" adds 16, "011b" the 4 of Control, and
// other versions, "012b" among them, the 4 of Distance.
size_t AlleleRecordSize(const std::string &version)
{
    if (version == "010a")
        return 72;
    if (version == "011a")
        return 88;
    if (version == "011b")
        return 92;
    return 96;
}

// Fields are read in stored order, which must match WriteToStream. Those a shorter version lacks
// keep the defaults of the new bin.
void ReadAlleleRecord(Reader &in, St_Allele &bin, size_t size)
{
    in.U32(); // owner reference
    const std::string label = in.Text(16);
    CopyStringN(bin.Label, label.c_str(), sizeof bin.Label);
    bin.DefSize = in.F32Within(MaxStoredSizeBp);
    bin.Size = in.F32Within(MaxStoredSizeBp);
    bin.Left_Binning = in.F32Within(MaxStoredSizeBp);
    bin.Right_Binning = in.F32Within(MaxStoredSizeBp);
    bin.Reserved1 = in.I32();
    const std::string comments = in.Text(32);
    CopyStringN(bin.Comments, comments.c_str(), sizeof bin.Comments);
    if (size < 88)
        return;
    bin.Reserved2 = in.I16();
    in.Bytes(bin.Reserved3, sizeof bin.Reserved3);
    bin.Height = in.U16();
    in.Bytes(bin.Reserved4, sizeof bin.Reserved4);
    if (size < 92)
        return;
    bin.Control = in.I32();
    if (size < 96)
        return;
    bin.Distance = in.F32Within(MaxStoredSizeBp);
}

void ReadBinsFromStream(Reader &in, ClLocus &locus, size_t binSize)
{
    // Clear runs the array hooks, through which the boundaries follow the bins, so the values just
    // read from the marker header are kept aside and put back.
    const float lower = locus.LowerBoundary;
    const float upper = locus.UpperBoundary;
    locus.Clear();
    locus.LowerBoundary = lower;
    locus.UpperBoundary = upper;
    const int32_t count = in.I32();
    // Checked before the loop, so a count too large for the bytes present throws before any bin is
    // added.
    in.CheckCount(count, static_cast<int64_t>(binSize));
    for (int32_t i = 0; i < count; ++i)
        ReadAlleleRecord(in, *locus.New(), binSize);
}

void ReadLocusFromStream(Reader &in, ClLocus &locus, size_t binSize)
{
    const std::string title = in.Text(32);
    CopyStringN(locus.MarkerTitle, title.c_str(), sizeof locus.MarkerTitle);
    locus.DyeIndex = in.I32();
    locus.Enabled = in.U8();
    locus.n_NucleotideRepeats = in.I32();
    locus.LowerBoundary = in.F32Within(MaxStoredSizeBp);
    locus.UpperBoundary = in.F32Within(MaxStoredSizeBp);
    St_LocusFilter &filter = locus.LocusFilter;
    in.U32(); // owner reference
    filter.MinIntensity = in.I16();
    filter.HetroImbalancePer = in.I16();
    filter.StutterPer_N_L4 = in.I16();
    filter.StutterPer_N_L8 = in.I16();
    filter.StutterPer_N_R4 = in.I16();
    filter.LocalPercent = in.I16();
    filter.MinHeteroIntensity = in.I16();
    in.Bytes(filter.Reserved, sizeof filter.Reserved);
    ReadBinsFromStream(in, locus, binSize);
    // The stored owner references were read and dropped; the filter and the bins get their
    // pointers to this marker here.
    filter.Locus = &locus;
    for (St_Allele *bin : locus.GetVector())
        bin->Locus = &locus;
}

void ReadLociFromStream(Reader &in, ClPanel &panel, size_t binSize)
{
    panel.Loci.Clear();
    const int32_t count = in.I32();
    in.CheckCount(count, MarkerHeaderSize);
    for (int32_t i = 0; i < count; ++i)
        ReadLocusFromStream(in, *panel.Loci.New(), binSize);
}

// Tells from the version bytes whether a panel body follows. "012b" gives 48 + 255 * 49 = 12543,
// above 1, so it does; four zero bytes give 0, so the record ends there.
bool BodyFollows(const std::string &version)
{
    const auto b0 = static_cast<int8_t>(version[0]);
    const auto b1 = static_cast<int8_t>(version[1]);
    const auto v = static_cast<int16_t>(b0 + 255 * b1);
    return v > 1 || (v == 1 && static_cast<uint8_t>(version[3]) < 0x80);
}

} // namespace

std::string ClPanel::ReadFromStream(std::istream &stream, ClPanel &panel)
{
    Reader in(stream);
    std::string version(4, '\0');
    in.Bytes(version.data(), version.size());
    // A record without a body changes no values, but the panel's markers still get sorted.
    if (!BodyFollows(version)) {
        panel.SortLoci();
        return version;
    }
    // Read into a scratch panel so that a damaged record changes nothing.
    ClPanel scratch(panel);
    scratch.PanelName = RepairedUtf8(in.Text(64));
    scratch.n_Ploidy = in.I32();
    scratch.PanelType = in.U8();
    in.Bytes(scratch.Bases, sizeof scratch.Bases);
    ReadLociFromStream(in, scratch, AlleleRecordSize(version));
    scratch.SortLoci();
    // Reached once the whole record has been read; an exception before this leaves the caller's
    // panel as it was.
    panel = scratch;
    return version;
}

// Writes version "012b" whatever version the panel came from, so its bins take 96 bytes each.
// Field order and widths must match the readers above.
void ClPanel::WriteToStream(std::ostream &stream, const ClPanel &panel)
{
    ClRecordWriter out(stream);
    out.Bytes("012b", 4);
    out.Text(std::string_view(panel.PanelName).substr(0, Utf8CutLength(panel.PanelName, 63)), 64);
    out.I32(panel.n_Ploidy);
    out.U8(panel.PanelType);
    out.Bytes(panel.Bases, sizeof panel.Bases);
    out.I32(panel.Loci.GetCount());
    for (const ClLocus *locus : panel.Loci.GetVector()) {
        out.Text(locus->GetMarkerTitle(), 32);
        out.I32(locus->DyeIndex);
        out.U8(locus->Enabled);
        out.I32(locus->n_NucleotideRepeats);
        out.F32(locus->LowerBoundary);
        out.F32(locus->UpperBoundary);
        const St_LocusFilter &f = locus->LocusFilter;
        // Owner references are pointers in memory and mean nothing in a stream, so a zero holds
        // their place here and in the bins.
        out.U32(0);
        out.I16(f.MinIntensity);
        out.I16(f.HetroImbalancePer);
        out.I16(f.StutterPer_N_L4);
        out.I16(f.StutterPer_N_L8);
        out.I16(f.StutterPer_N_R4);
        out.I16(f.LocalPercent);
        out.I16(f.MinHeteroIntensity);
        out.Zeros(18);
        out.I32(locus->GetCount());
        for (const St_Allele *bin : locus->GetVector()) {
            out.U32(0);
            out.Text(bin->GetLabel(), 16);
            out.F32(bin->DefSize);
            out.F32(bin->Size);
            out.F32(bin->Left_Binning);
            out.F32(bin->Right_Binning);
            out.I32(bin->Reserved1);
            out.Text(bin->GetComments(), 32);
            out.I16(bin->Reserved2);
            out.Bytes(bin->Reserved3, sizeof bin->Reserved3);
            out.U16(bin->Height);
            out.Bytes(bin->Reserved4, sizeof bin->Reserved4);
            out.I32(bin->Control);
            out.F32(bin->Distance);
        }
    }
}
