/*
 * Turns one to five equally long channels of 16-bit samples into a big-endian container and writes
 * it to disk. BuildTraceEntries packs the samples and makes the directory entries, Serialize then
 * fixes the file positions, and SaveToFile hands the finished bytes to the atomic writer. The file
 * holds 128 header bytes, the data blocks, the directory and its trailer, in that order. Building
 * must come before saving, because it also sets the header's entry count and directory size.
 */
#include "model/io/Bx1_fileio.h"

#include "model/base/PeakSites.h"
#include "platform/bytes/ByteStream.h"
#include "platform/files/AtomicWrite.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Bytes 20 to 27 stay zero here: the caller puts inline data at 20, or Serialize stores a file
// position there.
void MakeEntry(uint8_t *e, const char *name, uint32_t number, uint16_t type, uint16_t size, uint32_t count,
               uint32_t dataSize)
{
    std::memset(e, 0, 28);
    std::memcpy(e, name, 4);
    StoreBe32(e + 4, number);
    StoreBe16(e + 8, type);
    StoreBe16(e + 10, size);
    StoreBe32(e + 12, count);
    StoreBe32(e + 16, dataSize);
}

std::vector<uint8_t> PackBe16(const std::vector<int16_t> &samples)
{
    std::vector<uint8_t> bytes(samples.size() * 2);
    for (size_t i = 0; i < samples.size(); ++i)
        StoreBe16(&bytes[2 * i], uint16_t(samples[i]));
    return bytes;
}

} // namespace

CL_ABI::CL_ABI(uint8_t flavour)
{
    std::memset(Header, 0, sizeof Header);
    std::memcpy(Header, flavour == 0 ? "BX1F" : "ABIF", 4);
    Header[4] = 0x00;
    Header[5] = 0x65;
    // The root entry starts at byte 6, which puts its count at 18, its data size at 22 and its
    // position at 26, the offsets patched later.
    MakeEntry(Header + 6, "tdir", 1, 1023, 28, 0, 0);
}

bool CL_ABI::Serialize(std::vector<uint8_t> &buffer)
{
    if (DirEnList.Items.empty() && DataList.Items.empty())
        return false;
    // A dye count alone is refused. Channels of one or two samples sit inline and leave the data
    // list empty, so the entries are searched as well.
    bool hasChannel = !DataList.Items.empty();
    for (const auto &item : DirEnList.Items)
        if (item.dataIndex < 0 && std::memcmp(item.entry, "Dye#", 4) != 0)
            hasChannel = true; // a channel short enough to sit inside its entry
    if (!hasChannel)
        return false;

    buffer.clear();
    buffer.insert(buffer.end(), Header, Header + sizeof Header);
    // Blocks come before the directory because entries need their absolute positions. Three blocks
    // of 6000 bytes start at 128, 6128 and 12128, and the directory at 18128.
    for (auto &item : DataList.Items) {
        if (item.bytes.empty())
            return false;
        item.position = int64_t(buffer.size());
        buffer.insert(buffer.end(), item.bytes.begin(), item.bytes.end());
    }
    if (buffer.size() > UINT32_MAX)
        return false;
    DirEnList.DirectoryPosition = int32_t(buffer.size());
    for (auto &item : DirEnList.Items) {
        // For 4 bytes or fewer, offset 20 already holds the data itself and must not be
        // overwritten with a position.
        if (LoadBe32(item.entry + 16) > 4) {
            if (item.dataIndex < 0 || size_t(item.dataIndex) >= DataList.Items.size())
                return false;
            StoreBe32(item.entry + 20, uint32_t(DataList.Items[item.dataIndex].position));
        }
        buffer.insert(buffer.end(), item.entry, item.entry + 28);
    }
    buffer.insert(buffer.end(), DirEnList.Trailer.begin(), DirEnList.Trailer.end());
    StoreBe32(&buffer[26], uint32_t(DirEnList.DirectoryPosition));
    return true;
}

CL_ABIReader::CL_ABIReader(uint8_t flavour) : m_abi(flavour), m_flavour(flavour) {}

// Appends to the lists without clearing them, so call it once per object.
bool CL_ABIReader::BuildTraceEntries()
{
    const auto &traces = FSAInfo.Traces;
    const size_t n = traces.size();
    if (n == 0 || n > 5)
        return false;
    const size_t length = traces[0].size();
    // Keeps length * 2 within the 32-bit data size.
    if (length == 0 || length > UINT32_MAX / 2)
        return false;
    for (const auto &trace : traces)
        if (trace.size() != length)
            return false;

    const char *tag = m_flavour == 0 ? "TRAC" : "DATA";
    for (size_t j = 0; j < n; ++j) {
        CL_DirEnList::ST_DirEnListItem entry;
        // The first four channels are numbered 1 to 4, the fifth 105.
        const uint32_t number = (j == 4) ? 105 : uint32_t(j + 1);
        const uint32_t dataSize = uint32_t(length * 2);
        MakeEntry(entry.entry, tag, number, 4, 2, uint32_t(length), dataSize);
        std::vector<uint8_t> bytes = PackBe16(traces[j]);
        if (dataSize <= 4) {
            std::memcpy(entry.entry + 20, bytes.data(), bytes.size());
        } else {
            entry.dataIndex = int(m_abi.DataList.Items.size());
            m_abi.DataList.Items.push_back({std::move(bytes), -1});
        }
        m_abi.DirEnList.Items.push_back(entry);
    }

    CL_DirEnList::ST_DirEnListItem dyeCount;
    MakeEntry(dyeCount.entry, "Dye#", 1, 4, 2, 1, 2);
    StoreBe16(dyeCount.entry + 20, uint16_t(n));
    m_abi.DirEnList.Items.push_back(dyeCount);

    const uint32_t entries = uint32_t(m_abi.DirEnList.Items.size());
    // Five channels and the dye count make 6 entries, so 168 bytes with an empty trailer.
    StoreBe32(m_abi.Header + 18, entries);
    StoreBe32(m_abi.Header + 22, uint32_t(entries * 28 + m_abi.DirEnList.Trailer.size()));
    return true;
}

bool CL_ABIReader::SaveToFile(const std::string &path)
{
    m_buffer.clear();
    if (!m_abi.Serialize(m_buffer))
        return false;
    // The view only borrows m_buffer, which must stay untouched until the write returns.
    const bool ok = WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char *>(m_buffer.data()), m_buffer.size()));
    m_buffer.clear();
    return ok;
}

bool Bx1Writer(const std::string &path, const std::vector<std::vector<int16_t>> &traces, uint8_t flavour)
{
    CL_ABIReader writer(flavour);
    writer.FSAInfo.Traces = traces;
    return writer.BuildTraceEntries() && writer.SaveToFile(path);
}

// For example 2.5 gives 3, -2.7 gives -2 and 40000 gives 32767.
int16_t Bx1Sample(float value)
{
    return int16_t(std::clamp<int32_t>(TruncToInt32(double(value) + 0.5), INT16_MIN, INT16_MAX));
}

bool Bx1Writer(const std::string &path, const ClMatrix<float> &matrix, uint8_t flavour)
{
    std::vector<std::vector<int16_t>> traces(size_t(matrix.GetRowCount()));
    for (int r = 0; r < matrix.GetRowCount(); ++r) {
        const float *row = matrix.GetRow(r);
        traces[size_t(r)].resize(size_t(matrix.GetColCount()));
        for (int c = 0; c < matrix.GetColCount(); ++c)
            traces[size_t(r)][size_t(c)] = Bx1Sample(row[c]);
    }
    return Bx1Writer(path, traces, flavour);
}
