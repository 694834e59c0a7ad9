/*
 * Reads tagged big-endian entries out of ABIF-style run files and fills an information record,
 * channel matrices and sample lists from them. ReadAbifFile and ReadMatrixFile take the same path:
 * open the file, locate the magic, decode the directory, then fetch the wanted entries. Offsets in
 * a container count from its magic, so the base found by LocateMagic must be known before the
 * directory can be decoded. Data of 4 bytes or fewer sit in the directory entry itself, and the
 * readers handle that case apart from data elsewhere in the file.
 */
#include "model/io/Abidata.h"

#include "model/base/PeakSites.h"
#include "model/io/RunFileLimits.h"
#include "platform/bytes/ByteStream.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace abidata {

// Takes the size once by seeking to the end; Holds measures against it from then on. If that
// fails, the handle is closed and set to null, so ReadAt refuses and the destructor does not close
// it again.
ClAbifFile::ClAbifFile(const std::string &path)
{
    m_file = OpenRegularFile(path, MaxRunFileBytes, m_openError);
    if (!m_file)
        return;
    if (fseeko(m_file, 0, SEEK_END) != 0) {
        std::fclose(m_file);
        m_file = nullptr;
        m_openError = "cannot read the file";
        return;
    }
    const off_t size = ftello(m_file);
    if (size < 0) {
        std::fclose(m_file);
        m_file = nullptr;
        m_openError = "cannot read the file";
        return;
    }
    m_size = uint64_t(size);
}

ClAbifFile::~ClAbifFile()
{
    if (m_file)
        std::fclose(m_file);
}

// The count is compared with what is left after the position, because position + count could wrap
// around in 64 bits. With a size of 120, position 100 holds 20 bytes but not 21, and position 120
// still holds 0.
bool ClAbifFile::Holds(uint64_t position, uint64_t count) const
{
    return position <= m_size && count <= m_size - position;
}

// Succeeds only when the whole range was read; a range past the end is refused before the file is
// touched. Each call seeks first, so entries may be read in any order.
bool ClAbifFile::ReadAt(uint64_t position, void *buffer, size_t count)
{
    if (!m_file || !Holds(position, count))
        return false;
    if (count == 0)
        return true;
    if (fseeko(m_file, off_t(position), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, count, m_file) == count;
}

// Returns the offset of the first match, or -1 when there is none or a read fails. Only multiples
// of 16 are tested, so a container behind a 128-byte prefix is found on the ninth probe.
int64_t LocateMagic(ClAbifFile &file, const char *magic, bool ignoreCase)
{
    for (uint64_t p = 0; file.Holds(p, 4); p += 16) {
        char found[4];
        if (!file.ReadAt(p, found, 4))
            return -1;
        bool equal = true;
        for (int i = 0; i < 4 && equal; ++i)
            equal = ignoreCase ? std::toupper((unsigned char)found[i]) == std::toupper((unsigned char)magic[i])
                               : found[i] == magic[i];
        if (equal)
            return int64_t(p);
    }
    return -1;
}

// The caller must supply 28 readable bytes. Numbers become host values here, so later code deals
// with byte order only for the entry's data.
St_ABIRecord DecodeDirectoryEntry(const uint8_t *raw, uint64_t base)
{
    St_ABIRecord e;
    std::memcpy(e.Name, raw, 4);
    e.Number = LoadBe32(raw + 4);
    e.ElementType = LoadBe16(raw + 8);
    e.ElementSize = LoadBe16(raw + 10);
    e.ElementCount = LoadBe32(raw + 12);
    e.DataSize = LoadBe32(raw + 16);
    std::memcpy(e.InlineData, raw + 20, 4);
    // Bytes 20 to 23 hold either the data themselves or an offset from the container's start,
    // depending on DataSize. With base 128 and offset 1000 the data begin at 1128. The sum is
    // taken in 64 bits and cannot wrap.
    e.DataPosition = e.DataSize > 4 ? base + LoadBe32(raw + 20) : 0;
    // Copied as raw bytes, without the big-endian conversion the other numbers get.
    std::memcpy(&e.Handle, raw + 24, 4);
    return e;
}

namespace {

// The entry's count of elements of `kindSize` bytes, into `bytes`: from the
// entry itself when its data size is 4 or less, else from its position.
int ReadElementBytes(ClAbifFile &file, const St_ABIRecord &entry, size_t kindSize, int capacity,
                     std::vector<uint8_t> &bytes)
{
    // -2 says the entry has more elements than the caller has room for; -1, below, says the bytes
    // are not there. Bounding the count here also keeps the return value inside int.
    if (capacity < 0 || entry.ElementCount > uint32_t(capacity))
        return -2;
    const uint64_t total = uint64_t(entry.ElementCount) * kindSize;
    // DataSize picks the place, while the amount follows from the count. Three 2-byte elements
    // need 6 bytes, so an entry claiming 4 or fewer is refused.
    if (entry.DataSize <= 4) {
        if (total > 4)
            return -1;
        bytes.assign(entry.InlineData, entry.InlineData + total);
        return int(entry.ElementCount);
    }
    if (!file.Holds(entry.DataPosition, total))
        return -1;
    bytes.resize(size_t(total));
    if (!file.ReadAt(entry.DataPosition, bytes.data(), bytes.size()))
        return -1;
    return int(entry.ElementCount);
}

// Reads the elements and converts each with `convert` (big-endian bytes to value).
template <class T, class Convert>
int ReadConverted(ClAbifFile &file, const St_ABIRecord &entry, size_t kindSize, T *dest, int capacity,
                  Convert convert)
{
    // With a negative result the loop below does not run: dest keeps its content and the code goes
    // on to the caller.
    std::vector<uint8_t> bytes;
    const int n = ReadElementBytes(file, entry, kindSize, capacity, bytes);
    // The flag asks for the swap from big-endian. Entries whose element size is 1 keep the
    // machine's byte order, even when read as wider values.
    for (int i = 0; i < n; ++i)
        dest[i] = convert(&bytes[size_t(i) * kindSize], entry.ElementSize > 1);
    return n;
}

} // namespace

// Single bytes have no order, so this reader and ReadEntryChars ignore the swap flag.
int ReadEntryBytes(ClAbifFile &file, const St_ABIRecord &entry, uint8_t *dest, int capacity)
{
    return ReadConverted(file, entry, 1, dest, capacity, [](const uint8_t *b, bool) { return b[0]; });
}

int ReadEntryChars(ClAbifFile &file, const St_ABIRecord &entry, char *dest, int capacity)
{
    return ReadConverted(file, entry, 1, dest, capacity, [](const uint8_t *b, bool) { return char(b[0]); });
}

int ReadEntryInt16(ClAbifFile &file, const St_ABIRecord &entry, int16_t *dest, int capacity)
{
    // The result goes through an unsigned value and is then taken as signed: the bytes FF FE give
    // 0xFFFE, which is -2.
    return ReadConverted(file, entry, 2, dest, capacity, [](const uint8_t *b, bool swap) {
        uint16_t v;
        std::memcpy(&v, b, 2);
        return int16_t(swap ? LoadBe16(b) : v);
    });
}

int ReadEntryInt32(ClAbifFile &file, const St_ABIRecord &entry, int32_t *dest, int capacity)
{
    return ReadConverted(file, entry, 4, dest, capacity, [](const uint8_t *b, bool swap) {
        uint32_t v;
        std::memcpy(&v, b, 4);
        return int32_t(swap ? LoadBe32(b) : v);
    });
}

int ReadEntryFloat(ClAbifFile &file, const St_ABIRecord &entry, float *dest, int capacity)
{
    // The swap is done on the integer bits, and only the finished pattern is copied into a float.
    return ReadConverted(file, entry, 4, dest, capacity, [](const uint8_t *b, bool swap) {
        uint32_t v;
        std::memcpy(&v, b, 4);
        if (swap)
            v = LoadBe32(b);
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    });
}

// Stored as year (big-endian 16-bit), month, day; reversed into {day, month, year}.
int ReadEntryDate(ClAbifFile &file, const St_ABIRecord &entry, St_RunDate *dest, int capacity)
{
    return ReadConverted(file, entry, 4, dest, capacity, [](const uint8_t *b, bool swap) {
        // The bytes 07 E5 03 0F reverse to 0F 03 E5 07, which gives day 15, month 3 and year
        // 0x07E5 = 2021.
        const uint8_t r[4] = {b[3], b[2], b[1], b[0]};
        const uint8_t *s = swap ? r : b; // s is now day, month, year low, year high
        St_RunDate d{};
        d.Day = s[0];
        d.Month = s[1];
        d.Year = uint16_t(s[2] | (s[3] << 8));
        return d;
    });
}

// Stored as hour, minute, second, hundredths; reversed.
int ReadEntryTime(ClAbifFile &file, const St_ABIRecord &entry, St_RunTime *dest, int capacity)
{
    return ReadConverted(file, entry, 4, dest, capacity, [](const uint8_t *b, bool swap) {
        // The bytes 0E 1E 05 32 reverse to 32 05 1E 0E, which gives 14:30:05 and 50 hundredths.
        const uint8_t r[4] = {b[3], b[2], b[1], b[0]};
        const uint8_t *s = swap ? r : b;
        St_RunTime t{};
        t.Hundredths = s[0];
        t.Second = s[1];
        t.Minute = s[2];
        t.Hour = s[3];
        return t;
    });
}

// Reads a length byte followed by that many characters. An inline entry has room for 3 characters
// after its length byte. Returns the length taken; 0 may mean an empty string, which replaces
// dest, or a failed read, which leaves it alone.
int ReadPasString(ClAbifFile &file, const St_ABIRecord &entry, PasString &dest)
{
    if (entry.DataSize <= 4) {
        const int length = std::min<int>(entry.InlineData[0], 3);
        dest.assign(reinterpret_cast<const char *>(entry.InlineData + 1), size_t(length));
        return length;
    }
    uint8_t length = 0;
    if (!file.ReadAt(entry.DataPosition, &length, 1))
        return 0;
    // The length byte is held to what the entry and the file can supply: in an entry of 10 bytes a
    // length of 200 gives 9 characters. The subtraction cannot go below zero, because the length
    // byte at DataPosition has just been read.
    const uint64_t available = std::min<uint64_t>(entry.DataSize - 1, file.Size() - (entry.DataPosition + 1));
    const size_t n = size_t(std::min<uint64_t>(length, available));
    std::string text(n, '\0');
    if (!file.ReadAt(entry.DataPosition + 1, text.data(), n))
        return 0;
    dest = std::move(text);
    return int(n);
}

// Takes at most 1024 bytes and cuts the text at the first zero byte, or keeps them all when there
// is none. The return value counts the bytes examined, not the characters kept; a failed read
// returns 0 and leaves dest alone.
int ReadCString(ClAbifFile &file, const St_ABIRecord &entry, std::string &dest)
{
    const size_t length = std::min<uint32_t>(entry.DataSize, 1024);
    std::string bytes;
    if (entry.DataSize <= 4) {
        bytes.assign(reinterpret_cast<const char *>(entry.InlineData), length);
    } else {
        bytes.resize(length);
        if (!file.ReadAt(entry.DataPosition, bytes.data(), length))
            return 0;
    }
    dest = bytes.substr(0, bytes.find('\0'));
    return int(length);
}

// Signs are kept, so a row of -4, 2, 1 becomes -1, 0.5, 0.25. A row of zeros is skipped, as it
// would be divided by zero.
void NormalizeRowsByMaxAbs(ClMatrix<float> &matrix)
{
    for (int r = 0; r < matrix.GetRowCount(); ++r) {
        float *row = matrix.GetRow(r);
        float largest = 0;
        for (int c = 0; c < matrix.GetColCount(); ++c)
            largest = std::max(largest, std::fabs(row[c]));
        if (largest != 0)
            for (int c = 0; c < matrix.GetColCount(); ++c)
                row[c] /= largest;
    }
}

} // namespace abidata

using namespace abidata;

namespace {

// Returns false in every case, so a caller can store the text and fail in one statement. A null
// errorText drops the message, which ReadMatrixFile relies on.
bool SetError(std::string *errorText, const std::string &text)
{
    if (errorText)
        *errorText = text;
    return false;
}

// The 16-bit samples of one channel entry (in its entry when 4 bytes or fewer).
bool ReadChannelSamples(ClAbifFile &file, const St_ABIRecord &entry, std::vector<int16_t> &samples)
{
    // The buffer is sized straight from the stored count, so callers run ChannelFits first to
    // bound that count by the file's size.
    samples.resize(entry.ElementCount);
    return ReadEntryInt16(file, entry, samples.data(), int(samples.size())) == int(samples.size());
}

// Whether the entry's samples lie inside the file.
bool ChannelFits(const ClAbifFile &file, const St_ABIRecord &entry)
{
    // Goes by the element count rather than DataSize, since the count decides how much
    // ReadEntryInt16 fetches. Nothing is allocated for this test.
    const uint64_t bytes = uint64_t(entry.ElementCount) * 2;
    if (entry.DataSize <= 4)
        return bytes <= 4;
    return file.Holds(entry.DataPosition, bytes);
}

// Rows in tag-number order, as wide as the longest channel; shorter rows are
// zero-filled. Every block is checked before the matrix is sized.
bool ReadChannelMatrix(ClAbifFile &file, std::vector<St_ABIRecord> entries, ClMatrix<float> &matrix,
                       std::string *errorText)
{
    // The list was passed by value, so the caller's order is not disturbed. Entries with equal
    // numbers keep their directory order.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const St_ABIRecord &a, const St_ABIRecord &b) { return a.Number < b.Number; });
    uint64_t width = 0;
    for (const St_ABIRecord &e : entries) {
        if (!ChannelFits(file, e))
            return SetError(errorText, "channel data lie beyond the end of the file");
        width = std::max<uint64_t>(width, e.ElementCount);
    }
    // Measures the padded matrix at two bytes a cell, not the sum of the stored blocks: four rows
    // with a longest channel of 10000 samples need a file of at least 80000 bytes. This keeps one
    // long entry from making many short rows huge.
    if (width > INT32_MAX || width * entries.size() * 2 > file.Size())
        return SetError(errorText, "the channels claim more data than the file holds");
    // Filled apart from the target and assigned only after the last row, so a failed channel
    // leaves the caller's matrix unchanged.
    ClMatrix<float> read(int(entries.size()), int(width), nullptr);
    std::vector<int16_t> samples;
    for (size_t r = 0; r < entries.size(); ++r) {
        if (!ReadChannelSamples(file, entries[r], samples))
            return SetError(errorText, "a channel could not be read");
        float *row = read.GetRow(int(r));
        std::fill(row, row + width, 0.0f);
        std::copy(samples.begin(), samples.end(), row);
    }
    matrix = read;
    return true;
}

// A 16-bit field whose entry may hold a 32-bit value (current instruments
// store SCAN as one); the value is kept inside the int16 range.
void ReadShortTag(ClAbifFile &file, const St_ABIRecord &e, int16_t &field)
{
    // A 32-bit value of 70000 is stored as 32767 instead of wrapping. The field keeps its old
    // value when the entry cannot be read.
    if (e.ElementSize == 4) {
        int32_t value;
        if (ReadEntryInt32(file, e, &value, 1) == 1)
            field = int16_t(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
    } else {
        ReadEntryInt16(file, e, &field, 1);
    }
}

// Instruments record at most a handful of dyes; a larger count is damage and
// must not size the per-dye lists.
constexpr int16_t MaxDyeCount = 64;

void ReadInfoTag(ClAbifFile &file, const St_ABIRecord &e, St_ABIInfo &info)
{
    const std::string tag(e.Name, 4);
    // Tag numbers start at 1. The subtraction is done in 64 bits, so number 0 gives -1 and fails
    // the index checks below instead of wrapping to a large index.
    const int64_t index = int64_t(e.Number) - 1;
    if (tag == "SpNm") {
        ReadPasString(file, e, info.SampleName);
    } else if (tag == "TUBE") {
        ReadPasString(file, e, info.Well);
    } else if (tag == "MCHN") {
        ReadPasString(file, e, info.MachineName);
    } else if (tag == "StdF") {
        ReadPasString(file, e, info.SizeStdFile);
    } else if (tag == "APFN") {
        ReadPasString(file, e, info.AnalysisParamFile);
    } else if (tag == "MODF") {
        ReadPasString(file, e, info.RunModuleFile);
    } else if (tag == "CpEP") {
        ReadEntryBytes(file, e, &info.CapillaryFlag, 1);
    } else if (tag == "Dye#") {
        // Sizes the per-dye lists; DyeN, AOFF and CMNT entries are kept only when their index lies
        // inside them. The count is stored even when it is out of range and the lists stay as they
        // are; ReadAbifFile tests it again after the loop.
        if (ReadEntryInt16(file, e, &info.DyeCount, 1) == 1 && info.DyeCount > 0 && info.DyeCount <= MaxDyeCount) {
            info.DyeNames.resize(size_t(info.DyeCount));
            info.DyeOffsets.resize(size_t(info.DyeCount));
            info.Comments.resize(size_t(info.DyeCount));
        }
    } else if (tag == "DyeB") {
        char c = 0;
        // The entry's own number names the dye: an 'S' in entry 5 makes dye 4 the standard.
        if (ReadEntryChars(file, e, &c, 1) == 1 && c == 'S')
            info.StandardDye = int16_t(index);
    } else if (tag == "DyeN") {
        if (index >= 0 && index < int64_t(info.DyeNames.size()))
            ReadPasString(file, e, info.DyeNames[size_t(index)]);
    } else if (tag == "MODL") {
        char model[1000];
        // An entry of more than 1000 characters returns -2 and leaves the model as it was. The
        // buffer gets no terminator, so the count marks its end.
        const int n = ReadEntryChars(file, e, model, 1000);
        if (n > 0)
            info.Model.assign(model, model + n);
    } else if (tag == "LANE") {
        ReadShortTag(file, e, info.Lane);
    } else if (tag == "SCAN") {
        ReadShortTag(file, e, info.ScanCount);
    } else if (tag == "RUND") {
        // Only numbers 1 and 2 have a slot, at indices 0 and 1; the test also keeps the unsigned
        // subtraction from wrapping on 0.
        if (e.Number == 1 || e.Number == 2)
            ReadEntryDate(file, e, &info.RunDate[e.Number - 1], 1);
    } else if (tag == "RUNT") {
        if (e.Number == 1 || e.Number == 2)
            ReadEntryTime(file, e, &info.RunTime[e.Number - 1], 1);
    } else if (tag == "AOFF") {
        if (index >= 0 && index < int64_t(info.DyeOffsets.size()))
            ReadEntryInt32(file, e, &info.DyeOffsets[size_t(index)], 1);
    } else if (tag == "CMNT") {
        if (index >= 0 && index < int64_t(info.Comments.size()))
            ReadPasString(file, e, info.Comments[size_t(index)]);
    } else if (tag == "CTID") {
        ReadCString(file, e, info.ContainerId);
    } else if (tag == "CTNM") {
        ReadCString(file, e, info.ContainerName);
    } else if (tag == "CTOw") {
        ReadCString(file, e, info.ContainerOwner);
    } else if (tag == "RunN") {
        ReadCString(file, e, info.RunName);
    } else if (tag == "User") {
        ReadCString(file, e, info.User);
    } else if (tag == "RGNm") {
        ReadCString(file, e, info.ResultsGroup);
    }
}

// Entry count and absolute directory position of the container at `base`.
bool ReadDirectory(ClAbifFile &file, uint64_t base, std::vector<St_ABIRecord> &entries, std::string *errorText)
{
    // The header carries a directory-style entry starting at byte 6, so its element count is at 6
    // + 12 = 18 and its data offset at 6 + 20 = 26, matching DecodeDirectoryEntry.
    uint8_t field[4];
    if (!file.ReadAt(base + 18, field, 4))
        return SetError(errorText, "the header is cut short");
    const uint32_t count = LoadBe32(field);
    if (!file.ReadAt(base + 26, field, 4))
        return SetError(errorText, "the header is cut short");
    const uint64_t position = base + LoadBe32(field);
    // Must come before the buffer is allocated: it bounds the count by the file's size. The
    // product of a 32-bit count and 28 fits easily in 64 bits.
    if (!file.Holds(position, uint64_t(count) * 28))
        return SetError(errorText, "the directory lies beyond the end of the file");
    std::vector<uint8_t> raw(size_t(count) * 28);
    if (!file.ReadAt(position, raw.data(), raw.size()))
        return SetError(errorText, "the directory could not be read");
    entries.clear();
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
        entries.push_back(DecodeDirectoryEntry(&raw[size_t(i) * 28], base));
    return true;
}

} // namespace

// Works in two stages: everything is read into local matrices and lists, and the targets are
// assigned only once nothing can fail any more. The information record is the exception, as it is
// filled while the entries are walked and may be partly changed when false is returned.
bool ReadAbifFile(const std::string &path, AbifReadTargets &targets, const AbifReadOptions &options,
                  std::string *errorText)
{
    if (!targets.Info)
        return SetError(errorText, "no information record given");
    ClAbifFile file(path);
    if (!file.IsOpen())
        return SetError(errorText, "the file cannot be opened (" + file.OpenError() + ")");
    const char *magic = options.Bx1Flavour ? "BX1F" : "ABIF";
    const char *channelTag = options.Bx1Flavour ? "TRAC" : "DATA";
    // The magic is matched without regard to case here, while ReadMatrixFile wants it exact.
    const int64_t base = LocateMagic(file, magic, true);
    if (base < 0)
        return SetError(errorText, std::string("not a ") + (options.Bx1Flavour ? "BX1" : "ABIF") +
                                       " file (no \"" + magic + "\" magic)");
    std::vector<St_ABIRecord> entries;
    if (!ReadDirectory(file, uint64_t(base), entries, errorText))
        return false;
    // A file cut short loses the data of its last entries.
    for (const St_ABIRecord &e : entries)
        if (e.DataSize > 4 && !file.Holds(e.DataPosition, e.DataSize))
            return SetError(errorText, "the data of entry " + std::string(e.Name, 4) + " " + std::to_string(e.Number) +
                                           " lie beyond the end of the file (the file is cut short)");

    St_ABIInfo &info = *targets.Info;
    std::vector<St_ABIRecord> raw, analysed;
    // Points into entries, which must therefore not change until the lists have been read. If a
    // number occurs twice, the later entry wins.
    const St_ABIRecord *single[4] = {};
    for (const St_ABIRecord &e : entries) {
        if (options.ReadInfo)
            ReadInfoTag(file, e, info);
        if (std::memcmp(e.Name, channelTag, 4) == 0) {
            // Channel numbers sort the entries into groups: up to 4 and 105 are raw, 9 to 12 and
            // 205 analysed, and 5 to 8 go one by one into slots 0 to 3. Other numbers are ignored.
            if (e.Number >= 5 && e.Number <= 8)
                single[e.Number - 5] = &e;
            else if (e.Number <= 4 || e.Number == 105)
                raw.push_back(e);
            else if ((e.Number >= 9 && e.Number <= 12) || e.Number == 205)
                analysed.push_back(e);
        }
    }
    // A standard dye past the end falls back to the last dye: with 4 dyes, index 4 becomes 3. This
    // waits until after the loop because the DyeB entries may come before the count.
    if (info.StandardDye >= info.DyeCount)
        info.StandardDye = int16_t(info.DyeCount - 1);
    if (info.DyeCount < 0 || info.DyeCount > MaxDyeCount)
        return SetError(errorText, "the dye count " + std::to_string(info.DyeCount) + " is not plausible");
    // With ReadInfo off, the count compared here is the one the caller left in the record, so it
    // must already suit the file. The test applies even when neither matrix was asked for.
    if (int64_t(raw.size()) > info.DyeCount || int64_t(analysed.size()) > info.DyeCount)
        return SetError(errorText, "the file holds more channels (" +
                                       std::to_string(std::max(raw.size(), analysed.size())) + ") than dyes (" +
                                       std::to_string(info.DyeCount) + ")");

    ClMatrix<float> rawMatrix, analysedMatrix;
    if (options.ReadRaw && targets.Raw && !ReadChannelMatrix(file, raw, rawMatrix, errorText))
        return false;
    if (options.ReadAnalysed && targets.Analysed && !ReadChannelMatrix(file, analysed, analysedMatrix, errorText))
        return false;
    std::vector<int16_t> lists[4];
    for (int k = 0; k < 4; ++k) {
        // An entry that is not wanted, has no target or is absent from the file is passed over
        // without an error, and its target keeps its content.
        if (!options.ReadEntry[k] || !targets.Entry[k] || !single[k])
            continue;
        if (!ChannelFits(file, *single[k]) || !ReadChannelSamples(file, *single[k], lists[k]))
            return SetError(errorText, "channel " + std::to_string(k + 5) + " lies beyond the end of the file");
    }

    // From here on only finished results are handed over, so a bad channel above cannot leave one
    // target new and another old.
    if (options.ReadRaw && targets.Raw)
        *targets.Raw = rawMatrix;
    if (options.ReadAnalysed && targets.Analysed)
        *targets.Analysed = analysedMatrix;
    for (int k = 0; k < 4; ++k)
        if (options.ReadEntry[k] && targets.Entry[k] && single[k])
            *targets.Entry[k] = std::move(lists[k]);
    return true;
}

// Looks for a square matrix under two tags: MRAW with floats, used as stored, and MTRX with 16-bit
// integers, which is inverted and scaled. Damaged or unsuitable entries are skipped rather than
// ending the read, and matrix is written only when true is returned.
bool ReadMatrixFile(const std::string &path, ClMatrix<float> &matrix)
{
    ClAbifFile file(path);
    if (!file.IsOpen())
        return false;
    const int64_t base = LocateMagic(file, "ABIF", false);
    if (base < 0)
        return false;
    std::vector<St_ABIRecord> entries;
    if (!ReadDirectory(file, uint64_t(base), entries, nullptr))
        return false;

    ClMatrix<float> floats, shorts;
    for (const St_ABIRecord &e : entries) {
        const bool isFloat = std::memcmp(e.Name, "MRAW", 4) == 0;
        const bool isShort = std::memcmp(e.Name, "MTRX", 4) == 0;
        if (!isFloat && !isShort)
            continue;
        // Inline entries are held to 4 bytes and others to the file's end before any buffer is
        // sized from the count.
        const uint64_t bytes = uint64_t(e.ElementCount) * (isFloat ? 4 : 2);
        if (e.ElementCount == 0 || e.ElementCount > INT32_MAX ||
            (e.DataSize > 4 ? !file.Holds(e.DataPosition, bytes) : bytes > 4))
            continue;
        const int count = int(e.ElementCount);
        // Rounds the root to the nearest integer and squares it again to find square counts: 16
        // gives 4 and passes, 20 also gives 4 but 4 x 4 is not 20. The check multiplies in 64 bits
        // because a count near the int32 limit rounds to 46341, whose square no longer fits.
        const int n = int(std::floor(std::sqrt(double(count)) + 0.5));
        if (int64_t(n) * n != count)
            continue;
        std::vector<float> values(static_cast<size_t>(count));
        // Infinite, NaN or very large floats disqualify the whole entry. The 16-bit values need no
        // such test.
        if (isFloat) {
            if (ReadEntryFloat(file, e, values.data(), count) != count ||
                !std::all_of(values.begin(), values.end(), [](float v) { return StoredFloatFits(v, MaxStoredValue); }))
                continue;
        } else {
            std::vector<int16_t> v16(static_cast<size_t>(count));
            if (ReadEntryInt16(file, e, v16.data(), count) != count)
                continue;
            std::copy(v16.begin(), v16.end(), values.begin());
        }
        ClMatrix<float> &target = isFloat ? floats : shorts;
        // Values are stored row by row: for n = 4, values 4 to 7 become row 1. A later usable
        // entry of the same kind replaces an earlier one.
        target.Resize(n, n);
        for (int r = 0; r < n; ++r)
            std::copy_n(values.begin() + size_t(r) * n, n, target.GetRow(r));
    }
    // The float matrix takes precedence wherever it stands in the directory, which is why the
    // choice waits until all entries have been seen.
    if (floats.GetRowCount() > 0 && floats.GetColCount() > 0) {
        matrix = floats;
        return true;
    }
    if (shorts.GetRowCount() > 0 && shorts.GetColCount() > 0) {
        // Scaling follows the inversion, so it is the inverse whose rows end with a largest
        // magnitude of 1.
        ClMatrix<float> inverse = InvertMatrix(shorts);
        NormalizeRowsByMaxAbs(inverse);
        matrix = inverse;
        return true;
    }
    return false;
}
