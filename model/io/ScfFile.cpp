/*
 * Reads SCF trace files into memory and writes them back in the version-3 layout. ReadScf checks
 * the header and every declared section before it picks one of two layout readers, and both leave
 * the result in m_V3; the older layout passes through m_Old first. WriteScf works from m_V3 alone:
 * UpdateHeader derives counts and offsets from the array lengths, the image is built in memory,
 * and the target is then replaced in one go. Seek, ReadBytes and WriteBytes all act on the shared
 * m_handle, which ClOpenFile points at a disk file and ClMemoryImage at a memory stream. Failures
 * travel as exceptions, with the reason kept in m_errorText.
 */
#include "model/io/ScfFile.h"

#include "model/io/RunFileLimits.h"
#include "platform/bytes/ByteStream.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Serves both directions, because reversing the bytes of a word twice gives the word back. The
// magic and the version are character data and must stay out of the list.
void SwapHeaderWords(St_ScfHeader &h)
{
    uint32_t *words[] = {&h.samples,      &h.samplesOffset,  &h.bases,          &h.basesLeftClip,
                         &h.basesRightClip, &h.basesOffset,  &h.commentsSize,   &h.commentsOffset,
                         &h.sampleSize,   &h.codeSet,        &h.privateSize,    &h.privateOffset};
    for (uint32_t *w : words)
        *w = BeToHost32(*w);
    for (uint32_t &w : h.spare)
        w = BeToHost32(w);
}

// Clears the whole header first, so clips, sizes and spare words start at 0. The samples start at
// 128, right behind the header; the version stays zero bytes until a caller fills it in.
St_ScfHeader InitialHeader()
{
    St_ScfHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.magic, ".scf", 4);
    h.samplesOffset = 128;
    return h;
}

// The dot must match exactly, the letters in either case, so ".SCF" passes too. The casts matter
// because tolower is undefined for negative char values.
bool IsScfMagic(const char *m)
{
    return m[0] == '.' && std::tolower((unsigned char)m[1]) == 's' && std::tolower((unsigned char)m[2]) == 'c' &&
           std::tolower((unsigned char)m[3]) == 'f';
}

// An array shorter than the header's count cannot be written.
void RequireCount(size_t count, size_t needed)
{
    // The exception carries the array's own count, which is the first index that does not exist.
    if (count < needed)
        throw XArrayRef_Overflow{count};
}

// Reads as many values as the array already holds, so the caller must size it first. The byte
// order is put right before the deltas are summed, since the sums carry from one byte into the
// other.
void ReadChannel16(ClScfFile &file, Array<unsigned short> &channel, bool deltas)
{
    file.ReadBytes(channel.GetData(), 2, channel.GetCount());
    unsigned short *v = channel.GetData();
    for (size_t i = 0; i < channel.GetCount(); ++i)
        v[i] = BeToHost16(v[i]);
    if (deltas)
        DecodeScfDeltas(v, channel.GetCount());
}

// The file's image in memory, written through the handle it opens; the file
// itself is replaced as a whole once the image is complete.
class ClMemoryImage {
public:
    // Borrows the caller's handle by reference, so Seek and WriteBytes reach the memory stream
    // without knowing it. The stream is opened in the body, after m_data and m_size have had their
    // initial values. If it cannot be opened the handle is null, and the first WriteBytes throws
    // XFailedToSave.
    explicit ClMemoryImage(std::FILE *&handle) : m_handle(handle) { m_handle = ::open_memstream(&m_data, &m_size); }
    ~ClMemoryImage()
    {
        // The stream must be closed before its buffer is freed, because closing still flushes into
        // that buffer.
        Close();
        std::free(m_data);
    }
    ClMemoryImage(const ClMemoryImage &) = delete;
    ClMemoryImage &operator=(const ClMemoryImage &) = delete;
    bool Close()
    {
        // A null handle counts as closed, so the destructor does nothing more after an explicit
        // Close.
        if (!m_handle)
            return true;
        const bool ok = std::fclose(m_handle) == 0;
        // Clears the owner's handle as well, which keeps ~ClScfFile from closing the same stream
        // again.
        m_handle = nullptr;
        return ok;
    }
    // Valid only after Close, when the stream has settled pointer and size, and only while this
    // object lives, since the view does not own the bytes.
    std::string_view Bytes() const { return {m_data, m_size}; }

private:
    std::FILE *&m_handle;
    char *m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace

void SwapScfHeaderToHost(St_ScfHeader &header) { SwapHeaderWords(header); }
void SwapScfHeaderToFile(St_ScfHeader &header) { SwapHeaderWords(header); }

// Replaces each value by x[i] - 2*x[i-1] + x[i-2], with the values before the start taken as 0.
// For example 10, 12, 15 becomes 10, 65528, 1: 12 - 20 is -8, which wraps to 65528, and 15 - 24 +
// 10 is 1.
void EncodeScfDeltas(uint16_t *values, size_t count)
{
    uint16_t p1 = 0, p2 = 0; // x[i-1], x[i-2]
    for (size_t i = 0; i < count; ++i) {
        const uint16_t x = values[i];
        values[i] = uint16_t(x - 2 * p1 + p2);
        // p1 and p2 must keep the original samples, because the array already holds deltas at
        // those places.
        p2 = p1;
        p1 = x;
    }
}

// Undoes EncodeScfDeltas by adding the prediction from the two values just restored. 10, 65528, 1
// gives 10, then 65528 + 20 = 65548, which wraps to 12, then 1 + 24 - 10 = 15.
void DecodeScfDeltas(uint16_t *values, size_t count)
{
    uint16_t p1 = 0, p2 = 0;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t x = uint16_t(values[i] + 2 * p1 - p2);
        values[i] = x;
        p2 = p1;
        p1 = x;
    }
}

// ---------------------------------------------------------------------------

ClScfFile::ClOpenFile::ClOpenFile(ClScfFile &file, const std::string &path, const char *mode) : m_file(file)
{
    // Read modes go through OpenRegularFile with its size limit and a reason for the error text;
    // other modes use plain fopen and leave no reason.
    if (mode[0] == 'r') {
        std::string error;
        m_file.m_handle = OpenRegularFile(path, MaxRunFileBytes, error);
        if (!m_file.m_handle)
            m_file.Fail("the file cannot be opened (" + error + ")");
    } else {
        m_file.m_handle = std::fopen(path.c_str(), mode);
    }
    if (!m_file.m_handle)
        throw XFailedToOpen{};
}

ClScfFile::ClOpenFile::~ClOpenFile() { Close(); }

bool ClScfFile::ClOpenFile::Close()
{
    // Makes a second call harmless, so the destructor can follow an explicit Close.
    if (!m_file.m_handle)
        return true;
    const bool ok = std::fclose(m_file.m_handle) == 0;
    m_file.m_handle = nullptr;
    return ok;
}

// A new object counts as version 3, so sizing it leaves the m_Old arrays empty. m_Version holds
// four characters without a terminating zero and must not be used as a C string.
ClScfFile::ClScfFile()
{
    std::memcpy(m_Version, "3.00", 4);
    m_V3.header = InitialHeader();
    std::memcpy(m_V3.header.version, "3.00", 4);
    m_Old.header = InitialHeader();
}

ClScfFile::~ClScfFile()
{
    if (m_handle)
        std::fclose(m_handle);
}

// Sizes only the arrays of the given sample width; those of the other width keep what they had, so
// header.sampleSize tells which set is current. A size other than 1 or 2 returns false before
// anything changes.
bool ClScfFile::ResizeSamples(uint32_t count, uint32_t sampleSize)
{
    if (sampleSize == 1) {
        m_V3.samplesA1.Resize(count);
        m_V3.samplesC1.Resize(count);
        m_V3.samplesG1.Resize(count);
        m_V3.samplesT1.Resize(count);
        if (!IsVersion3())
            m_Old.samples1.Resize(count);
    } else if (sampleSize == 2) {
        m_V3.samplesA2.Resize(count);
        m_V3.samplesC2.Resize(count);
        m_V3.samplesG2.Resize(count);
        m_V3.samplesT2.Resize(count);
        if (!IsVersion3())
            m_Old.samples2.Resize(count);
    } else {
        return false;
    }
    m_V3.header.samples = count;
    m_V3.header.sampleSize = sampleSize;
    return true;
}

bool ClScfFile::SetSamples(uint32_t count, uint32_t sampleSize)
{
    if (!ResizeSamples(count, sampleSize))
        return false;
    // The bases follow the four channels: 1000 samples of 2 bytes from offset 128 put them at 128
    // + 8000 = 8128.
    m_V3.header.basesOffset = m_V3.header.samplesOffset + count * sampleSize * 4;
    return true;
}

// Keeps all per-base arrays at one length. UpdateHeader takes the base count from probA alone, so
// they should be resized together here.
void ClScfFile::SetBases(uint32_t count)
{
    m_V3.peakIndex.Resize(count);
    m_V3.probA.Resize(count);
    m_V3.probC.Resize(count);
    m_V3.probG.Resize(count);
    m_V3.probT.Resize(count);
    m_V3.bases.Resize(count);
    m_V3.spare.Resize(count);
    m_V3.header.bases = count;
    if (!IsVersion3()) {
        m_Old.bases.Resize(count);
        m_Old.header.bases = count;
    }
}

void ClScfFile::Seek(uint64_t position)
{
    // The bound is tested before the cast, as a larger value would not fit the signed file offset.
    if (!m_handle || position > uint64_t(INT64_MAX) || fseeko(m_handle, off_t(position), SEEK_SET) != 0)
        throw XFailedToOpen{};
}

// All or nothing: a short read throws. A count of 0 returns before the handle or the buffer is
// looked at, so an empty array's null pointer may be passed.
void ClScfFile::ReadBytes(void *buffer, size_t elementSize, size_t count)
{
    if (count == 0)
        return;
    if (!m_handle || std::fread(buffer, elementSize, count, m_handle) != count)
        throw XFailedToOpen{};
}

void ClScfFile::WriteBytes(const void *buffer, size_t elementSize, size_t count)
{
    if (count == 0)
        return;
    if (!m_handle || std::fwrite(buffer, elementSize, count, m_handle) != count)
        throw XFailedToSave{};
}

void ClScfFile::Fail(const std::string &text)
{
    // The text is set before the throw, so ReadScf keeps this reason instead of its general one.
    m_errorText = text;
    throw XFailedToOpen{};
}

// Every section the header declares must lie inside the file before any
// array is sized for it.
void ClScfFile::CheckSections(const St_ScfHeader &h)
{
    if (h.sampleSize != 1 && h.sampleSize != 2)
        Fail("unsupported sample size " + std::to_string(h.sampleSize) + " (1 or 2 expected)");
    // Sizes and ends are worked out in 64 bits. With 2^30 samples of 2 bytes the size is 2^33,
    // which would wrap to 0 in 32 bits and pass the test. A base takes 12 bytes in both layouts.
    // An empty section may carry any offset.
    struct Section {
        const char *name;
        uint64_t offset, size;
    } sections[] = {
        {"samples", h.samplesOffset, uint64_t(h.samples) * h.sampleSize * 4},
        {"bases", h.basesOffset, uint64_t(h.bases) * 12},
        {"comments", h.commentsOffset, h.commentsSize},
        {"private data", h.privateOffset, h.privateSize},
    };
    for (const Section &s : sections)
        if (s.size > 0 && s.offset + s.size > m_fileSize)
            Fail(std::string("the ") + s.name + " section lies beyond the end of the file");
}

// Expects m_Old.header in host byte order and already checked. The arrays are sized before the
// reads, because ReadChannel16 takes its count from them.
void ClScfFile::ReadV3Layout()
{
    St_ScfHeader &h = m_V3.header;
    h = m_Old.header;
    ResizeSamples(h.samples, h.sampleSize);
    SetBases(h.bases);
    Seek(h.samplesOffset);
    if (h.sampleSize == 2) {
        ReadChannel16(*this, m_V3.samplesA2, true);
        ReadChannel16(*this, m_V3.samplesC2, true);
        ReadChannel16(*this, m_V3.samplesG2, true);
        ReadChannel16(*this, m_V3.samplesT2, true);
    } else {
        ReadBytes(m_V3.samplesA1.GetData(), 1, m_V3.samplesA1.GetCount());
        ReadBytes(m_V3.samplesC1.GetData(), 1, m_V3.samplesC1.GetCount());
        ReadBytes(m_V3.samplesG1.GetData(), 1, m_V3.samplesG1.GetCount());
        ReadBytes(m_V3.samplesT1.GetData(), 1, m_V3.samplesT1.GetCount());
    }
    if (h.bases > 0) {
        // The bases are stored column by column without gaps: all peak positions, then the four
        // probabilities, the calls and the spare bytes. One seek is enough, but the order of the
        // reads must not change.
        Seek(h.basesOffset);
        ReadBytes(m_V3.peakIndex.GetData(), 4, h.bases);
        for (size_t i = 0; i < h.bases; ++i)
            m_V3.peakIndex.GetData()[i] = BeToHost32(m_V3.peakIndex.GetData()[i]);
        ReadBytes(m_V3.probA.GetData(), 1, h.bases);
        ReadBytes(m_V3.probC.GetData(), 1, h.bases);
        ReadBytes(m_V3.probG.GetData(), 1, h.bases);
        ReadBytes(m_V3.probT.GetData(), 1, h.bases);
        ReadBytes(m_V3.bases.GetData(), 1, h.bases);
        ReadBytes(m_V3.spare.GetData(), 3, h.bases);
    }
    // Resized even when the section is empty, so that comments from an earlier read do not linger.
    m_V3.comments.Resize(h.commentsSize);
    if (h.commentsSize > 0) {
        Seek(h.commentsOffset);
        ReadBytes(m_V3.comments.GetData(), 1, h.commentsSize);
    }
    m_V3.privateData.Resize(h.privateSize);
    if (h.privateSize > 0) {
        Seek(h.privateOffset);
        ReadBytes(m_V3.privateData.GetData(), 1, h.privateSize);
    }
}

// Here the fields of one sample or base lie together, so whole records are read into m_Old and
// then spread over the m_V3 arrays. The spare bytes of a base record stay in m_Old.
void ClScfFile::ReadOlderLayout()
{
    const St_ScfHeader &h = m_Old.header;
    m_V3.header = h;
    ResizeSamples(h.samples, h.sampleSize);
    SetBases(h.bases);
    Seek(h.samplesOffset);
    if (h.sampleSize == 2) {
        // Needed although ResizeSamples ran: a version-3 header with samplesOffset 0 also comes
        // this way, and for it ResizeSamples leaves m_Old alone.
        m_Old.samples2.Resize(h.samples);
        St_Samples2 *r = m_Old.samples2.GetData();
        ReadBytes(r, sizeof(St_Samples2), h.samples);
        for (size_t i = 0; i < h.samples; ++i) {
            r[i] = {BeToHost16(r[i].a), BeToHost16(r[i].c), BeToHost16(r[i].g), BeToHost16(r[i].t)};
            m_V3.samplesA2.GetData()[i] = r[i].a;
            m_V3.samplesC2.GetData()[i] = r[i].c;
            m_V3.samplesG2.GetData()[i] = r[i].g;
            m_V3.samplesT2.GetData()[i] = r[i].t;
        }
    } else {
        m_Old.samples1.Resize(h.samples);
        const St_Samples1 *r = m_Old.samples1.GetData();
        ReadBytes(m_Old.samples1.GetData(), sizeof(St_Samples1), h.samples);
        for (size_t i = 0; i < h.samples; ++i) {
            m_V3.samplesA1.GetData()[i] = r[i].a;
            m_V3.samplesC1.GetData()[i] = r[i].c;
            m_V3.samplesG1.GetData()[i] = r[i].g;
            m_V3.samplesT1.GetData()[i] = r[i].t;
        }
    }
    m_Old.bases.Resize(h.bases);
    if (h.bases > 0) {
        Seek(h.basesOffset);
        St_Base *b = m_Old.bases.GetData();
        ReadBytes(b, sizeof(St_Base), h.bases);
        for (size_t i = 0; i < h.bases; ++i) {
            b[i].peakIndex = BeToHost32(b[i].peakIndex);
            m_V3.peakIndex.GetData()[i] = b[i].peakIndex;
            m_V3.probA.GetData()[i] = b[i].probA;
            m_V3.probC.GetData()[i] = b[i].probC;
            m_V3.probG.GetData()[i] = b[i].probG;
            m_V3.probT.GetData()[i] = b[i].probT;
            m_V3.bases.GetData()[i] = uint8_t(b[i].base);
        }
    }
    m_Old.comments.Resize(h.commentsSize);
    if (h.commentsSize > 0) {
        Seek(h.commentsOffset);
        ReadBytes(m_Old.comments.GetData(), 1, h.commentsSize);
    }
    m_Old.privateData.Resize(h.privateSize);
    if (h.privateSize > 0) {
        Seek(h.privateOffset);
        ReadBytes(m_Old.privateData.GetData(), 1, h.privateSize);
    }
    m_V3.comments = m_Old.comments;
    m_V3.privateData = m_Old.privateData;
}

bool ClScfFile::ReadScf(const std::string &path)
{
    m_errorText.clear();
    try {
        // The guard closes the file on each way out, by return or by exception.
        ClOpenFile guard(*this, path, "rb");
        if (fseeko(m_handle, 0, SEEK_END) != 0)
            throw XFailedToOpen{};
        const off_t size = ftello(m_handle);
        if (size < 0)
            throw XFailedToOpen{};
        // Must be known before CheckSections, which measures each section against it.
        m_fileSize = uint64_t(size);
        if (m_fileSize < sizeof(St_ScfHeader))
            Fail("the file is shorter than an SCF header");
        St_ScfHeader header;
        Seek(0);
        ReadBytes(&header, sizeof header, 1);
        if (!IsScfMagic(header.magic)) {
            m_errorText = "not an SCF file (no \".scf\" magic)";
            return false;
        }
        std::memcpy(m_Version, header.version, 4);
        m_Old.header = header;
        SwapScfHeaderToHost(m_Old.header);
        St_ScfHeader &h = m_Old.header;

        // A header without samples but with private data is taken to hold a second header there,
        // with samples right behind it. With privateOffset 1000 that header fills 1000 to 1127 and
        // the samples start at 1128. Only the sample count is taken from it; the sample size stays
        // that of the outer header.
        if (h.privateOffset > 0 && h.privateSize > 0 && h.samples == 0) {
            if (uint64_t(h.privateOffset) + sizeof(St_ScfHeader) > m_fileSize)
                Fail("the header inside the private data lies beyond the end of the file");
            St_ScfHeader inner;
            Seek(h.privateOffset);
            ReadBytes(&inner, sizeof inner, 1);
            SwapScfHeaderToHost(inner);
            if (uint64_t(h.privateOffset) + sizeof(St_ScfHeader) > UINT32_MAX)
                Fail("the samples inside the private data lie beyond the end of the file");
            h.samples = inner.samples;
            h.samplesOffset = h.privateOffset + uint32_t(sizeof(St_ScfHeader));
            // Makes IsVersion3 false, so these samples are read as interleaved records.
            m_Version[0] = '2';
        }
        std::memcpy(h.version, m_Version, 4);
        // Comes after the redirection above, so the offset checked is the one that will be read.
        CheckSections(h);

        if (IsVersion3() && h.samplesOffset != 0)
            ReadV3Layout();
        else
            ReadOlderLayout();
        return true;
    } catch (const XFailedToOpen &) {
        // Seek and ReadBytes throw without a text, whereas Fail has already set one that must be
        // kept.
        if (m_errorText.empty())
            m_errorText = "the file cannot be opened or read in full";
        return false;
    }
}

// Lays the sections end to end from the array lengths. With 1000 two-byte samples, 500 bases and
// 40 comment bytes, the bases start at 8128, the comments at 14128 and the private data at 14168.
// False means the sample size is still unset, as in a new object.
bool ClScfFile::UpdateHeader()
{
    St_ScfHeader &h = m_V3.header;
    if (h.sampleSize != 1 && h.sampleSize != 2)
        return false;
    std::memcpy(h.version, m_Version, 4);
    h.samples = uint32_t(h.sampleSize == 1 ? m_V3.samplesA1.GetCount() : m_V3.samplesA2.GetCount());
    h.samplesOffset = 128;
    h.bases = uint32_t(m_V3.probA.GetCount());
    h.basesOffset = h.samplesOffset + h.samples * h.sampleSize * 4;
    h.commentsSize = uint32_t(m_V3.comments.GetCount());
    h.commentsOffset = h.basesOffset + h.bases * 12;
    h.privateSize = uint32_t(m_V3.privateData.GetCount());
    h.privateOffset = h.commentsOffset + h.commentsSize;
    return true;
}

bool ClScfFile::WriteScf(const std::string &path)
{
    m_errorText.clear();
    if (!UpdateHeader()) {
        m_errorText = "no sample size is set";
        return false;
    }
    // Lives outside the try block because Close and Bytes are still needed after it.
    ClMemoryImage file(m_handle);
    try {
        const St_ScfHeader &h = m_V3.header;
        // The writes below use raw pointers with the header's counts, so a shorter array would be
        // read past its end. samplesA and probA need no check, as they supplied those counts.
        RequireCount(h.sampleSize == 1 ? m_V3.samplesC1.GetCount() : m_V3.samplesC2.GetCount(), h.samples);
        RequireCount(h.sampleSize == 1 ? m_V3.samplesG1.GetCount() : m_V3.samplesG2.GetCount(), h.samples);
        RequireCount(h.sampleSize == 1 ? m_V3.samplesT1.GetCount() : m_V3.samplesT2.GetCount(), h.samples);
        for (size_t count : {m_V3.peakIndex.GetCount(), m_V3.probC.GetCount(), m_V3.probG.GetCount(),
                             m_V3.probT.GetCount(), m_V3.bases.GetCount(), m_V3.spare.GetCount()})
            RequireCount(count, h.bases);
        // Swapped as a copy, so m_V3.header stays in host order for the offsets used below.
        St_ScfHeader image = h;
        std::memcpy(image.magic, ".scf", 4);
        SwapScfHeaderToFile(image);
        WriteBytes(&image, sizeof image, 1);

        Seek(h.samplesOffset);
        if (h.sampleSize == 1) {
            WriteBytes(m_V3.samplesA1.GetData(), 1, h.samples);
            WriteBytes(m_V3.samplesC1.GetData(), 1, h.samples);
            WriteBytes(m_V3.samplesG1.GetData(), 1, h.samples);
            WriteBytes(m_V3.samplesT1.GetData(), 1, h.samples);
        } else {
            // Deltas and byte swaps are done in a scratch vector, which leaves the samples in m_V3
            // as they were. The deltas come first, as they need host-order numbers.
            std::vector<uint16_t> work(h.samples);
            for (const Array<unsigned short> *channel :
                 {&m_V3.samplesA2, &m_V3.samplesC2, &m_V3.samplesG2, &m_V3.samplesT2}) {
                std::copy_n(channel->GetData(), work.size(), work.begin());
                EncodeScfDeltas(work.data(), work.size());
                for (uint16_t &v : work)
                    v = BeToHost16(v);
                WriteBytes(work.data(), 2, work.size());
            }
        }

        Seek(h.basesOffset);
        std::vector<uint32_t> peaks(m_V3.peakIndex.GetData(), m_V3.peakIndex.GetData() + h.bases);
        for (uint32_t &p : peaks)
            p = BeToHost32(p);
        WriteBytes(peaks.data(), 4, h.bases);
        WriteBytes(m_V3.probA.GetData(), 1, h.bases);
        WriteBytes(m_V3.probC.GetData(), 1, h.bases);
        WriteBytes(m_V3.probG.GetData(), 1, h.bases);
        WriteBytes(m_V3.probT.GetData(), 1, h.bases);
        WriteBytes(m_V3.bases.GetData(), 1, h.bases);
        WriteBytes(m_V3.spare.GetData(), 3, h.bases);

        Seek(h.commentsOffset);
        WriteBytes(m_V3.comments.GetData(), 1, h.commentsSize);
        Seek(h.privateOffset);
        WriteBytes(m_V3.privateData.GetData(), 1, h.privateSize);
    } catch (const XFailedToSave &) {
        m_errorText = "the file could not be written in full";
        return false;
    }
    // Must come before Bytes, since closing flushes the last data and settles the buffer's address
    // and size.
    if (!file.Close()) {
        m_errorText = "the file could not be written in full";
        return false;
    }
    std::string reason;
    if (!WriteFileAtomically(path, file.Bytes(), &reason)) {
        m_errorText = "the file cannot be written (" + reason + ")";
        // Thrown rather than returned as false, so callers must handle both kinds of failure; the
        // reason is already in m_errorText.
        throw XFailedToOpen{};
    }
    return true;
}
