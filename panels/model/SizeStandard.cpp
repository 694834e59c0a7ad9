/*
 * Reads and writes a size standard in two forms: the XML file, passed on to the SizeStandardXml
 * functions, and the binary record of a project stream. Both readers fill the parallel per-size
 * lists and then rebuild DisabledList from the flags. Code that changes SIZESTDFLAG directly must
 * call UpdateDisabledList itself, as nothing else here keeps the two in step.
 */
#include "panels/model/SizeStandard.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/SizeStandardXml.h"
#include "platform/bytes/ByteStream.h"

std::string GetSizeStandardName(const ClSizeStandard &standard) { return standard.Name; }

int32_t ClSizeStandard::LoadFromFile(const std::string &path)
{
    // The XML reader appends to these lists, so entries left from an earlier load would end up in
    // front of the new ones.
    Sizes.clear();
    SIZESTDFLAG.clear();
    SizeComments.clear();
    Heights.clear();
    Widths.clear();
    DisabledList.clear();
    const int32_t result = LoadSizeStandardXml(*this, path);
    UpdateDisabledList();
    return result;
}

bool ClSizeStandard::SaveToFile(const std::string &path) { return SaveSizeStandardXml(*this, path); }

void ClSizeStandard::UpdateDisabledList()
{
    // Rebuilt from nothing each time: flags 1, 0, 1, 0 give positions 1 and 3, counted from 0.
    DisabledList.clear();
    for (size_t i = 0; i < SIZESTDFLAG.size(); ++i)
        if (SIZESTDFLAG[i] == 0)
            DisabledList.push_back(static_cast<int32_t>(i));
}

std::istream &ClSizeStandard::ReadFromStream(std::istream &stream)
{
    ClRecordReader<XBadSizeStandardRecord> in(stream);
    const int32_t version = in.I32();
    // A version of zero or less carries no further fields, so the standard keeps its values and
    // reading stops after the version.
    if (version <= 0) {
        UpdateDisabledList();
        return stream;
    }
    // Read into locals so that a damaged record changes nothing.
    const std::string name = in.Text(64);
    const int32_t dye = in.I32();
    const int32_t idPeak = in.I32();
    const int32_t count = in.I32();
    std::vector<float> sizes = Sizes;
    std::vector<int32_t> flags = SIZESTDFLAG;
    if (count > 0) {
        // Each entry takes 8 bytes, a 4-byte size and a 4-byte flag. The count is checked before
        // the lists are allocated from it.
        in.CheckCount(count, 8);
        sizes.assign(static_cast<size_t>(count), 0.0f);
        flags.assign(static_cast<size_t>(count), 0);
        for (float &size : sizes) {
            // Version 1 holds whole-number sizes, later versions floats.
            size = version == 1 ? static_cast<float>(in.I32()) : in.F32();
            if (!StoredFloatFits(size, MaxStoredSizeBp))
                throw XBadSizeStandardRecord("size out of range");
        }
        for (int32_t &flag : flags)
            flag = in.I32();
    }
    float reserved = Reserved;
    if (version > 2)
        reserved = in.F32();
    DyeIndex = dye;
    IDPeakIndex = idPeak;
    Sizes = std::move(sizes);
    SIZESTDFLAG = std::move(flags);
    Reserved = reserved;
    Name = name;
    UpdateDisabledList();
    return stream;
}

std::ostream &ClSizeStandard::WriteToStream(std::ostream &stream) const
{
    ClRecordWriter out(stream);
    out.I32(3);
    out.Text(std::string_view(Name).substr(0, Utf8CutLength(Name, 63)), 64);
    out.I32(DyeIndex);
    out.I32(IDPeakIndex);
    const size_t n = Sizes.size();
    out.I32(static_cast<int32_t>(n));
    for (float size : Sizes)
        out.F32(size);
    // Writes exactly one flag per size, as the reader expects; a size without a flag goes out as
    // enabled.
    for (size_t i = 0; i < n; ++i)
        out.I32(i < SIZESTDFLAG.size() ? SIZESTDFLAG[i] : 1);
    out.F32(Reserved);
    return stream;
}
