#pragma once
// Binary fields, the one place for byte order and checked reads: values of
// binary streams in their little-endian layout (free functions that report a
// short read, and the record reader that throws it), and the big-endian fields
// of run-file containers in memory.

#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

static_assert(std::endian::native == std::endian::little, "binary streams are stored little-endian");

// ---- streams ----

// Bytes from the read position to the end; -1 for a stream that cannot tell
// (its state is kept).
std::int64_t StreamBytesLeft(std::istream &in);

// Whether count records of recordBytes each fit in what is left of the
// stream; false for a negative count and for a stream that cannot tell its
// size.
bool CountFitsStream(std::istream &in, std::int64_t count, std::int64_t recordBytes);

// A number or a record of numbers in its stored (little-endian) layout; false,
// with the value unchanged, on a short read.
template <class T>
bool ReadPlain(std::istream &in, T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    T read;
    if (!in.read(reinterpret_cast<char *>(&read), sizeof read))
        return false;
    value = read;
    return true;
}

template <class T>
void WritePlain(std::ostream &out, const T &value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.write(reinterpret_cast<const char *>(&value), sizeof value);
}

// count values in their stored layout; false on a short read.
template <class T>
bool ReadPlainArray(std::istream &in, T *values, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    return static_cast<bool>(in.read(reinterpret_cast<char *>(values), static_cast<std::streamsize>(count * sizeof(T))));
}

template <class T>
void WritePlainArray(std::ostream &out, const T *values, size_t count)
{
    static_assert(std::is_trivially_copyable_v<T>);
    out.write(reinterpret_cast<const char *>(values), static_cast<std::streamsize>(count * sizeof(T)));
}

inline bool ReadInt32LE(std::istream &in, int32_t &value) { return ReadPlain(in, value); }

inline bool WriteInt32LE(std::ostream &out, int32_t value)
{
    WritePlain(out, value);
    return static_cast<bool>(out);
}

// Fixed records read field by field: a short read, a count that the rest of
// the stream cannot hold, or a float outside its range throws XError.
template <class XError> class ClRecordReader {
public:
    explicit ClRecordReader(std::istream &stream) : m_stream(stream) {}

    void Bytes(void *target, size_t count)
    {
        m_stream.read(static_cast<char *>(target), static_cast<std::streamsize>(count));
        if (static_cast<size_t>(m_stream.gcount()) != count) [[unlikely]]
            Refuse("record cut short");
    }
    uint8_t U8() { return Value<uint8_t>(); }
    uint16_t U16() { return Value<uint16_t>(); }
    int16_t I16() { return Value<int16_t>(); }
    uint32_t U32() { return Value<uint32_t>(); }
    int32_t I32() { return Value<int32_t>(); }
    float F32() { return Value<float>(); }
    // A float that must be finite and within -limit .. limit.
    float F32Within(float limit)
    {
        const float value = F32();
        if (!(value >= -limit && value <= limit)) [[unlikely]]
            Refuse("value out of range");
        return value;
    }
    // A fixed-size text field: its text up to the first zero byte.
    std::string Text(size_t size)
    {
        std::string buffer(size, '\0');
        Bytes(buffer.data(), size);
        return buffer.substr(0, buffer.find('\0'));
    }
    // Refuses a count of items of the given size that the stream cannot hold.
    void CheckCount(int64_t count, int64_t itemSize)
    {
        const std::int64_t left = StreamBytesLeft(m_stream);
        if (count > 0 && left >= 0 && count * itemSize > left)
            Refuse("count larger than the record");
    }

private:
    [[noreturn]] [[gnu::cold, gnu::noinline]] static void Refuse(const char *why) { throw XError(why); }

    template <class T> T Value()
    {
        T value;
        Bytes(&value, sizeof value);
        return value;
    }

    std::istream &m_stream;
};

class ClRecordWriter {
public:
    explicit ClRecordWriter(std::ostream &stream) : m_stream(stream) {}

    void Bytes(const void *source, size_t count)
    {
        m_stream.write(static_cast<const char *>(source), static_cast<std::streamsize>(count));
    }
    void U8(uint8_t value) { WritePlain(m_stream, value); }
    void U16(uint16_t value) { WritePlain(m_stream, value); }
    void I16(int16_t value) { WritePlain(m_stream, value); }
    void U32(uint32_t value) { WritePlain(m_stream, value); }
    void I32(int32_t value) { WritePlain(m_stream, value); }
    void F32(float value) { WritePlain(m_stream, value); }
    void Zeros(size_t count)
    {
        static const char zeros[64] = {};
        while (count > 0) {
            const size_t n = count < sizeof zeros ? count : sizeof zeros;
            Bytes(zeros, n);
            count -= n;
        }
    }
    // A fixed-size text field: the first size - 1 bytes at most (callers cut
    // longer texts at a character), the rest zero bytes.
    void Text(std::string_view text, size_t size)
    {
        const size_t n = text.size() < size - 1 ? text.size() : size - 1;
        Bytes(text.data(), n);
        Zeros(size - n);
    }

private:
    std::ostream &m_stream;
};

// ---- fields in memory ----

inline uint32_t LoadLe32(const uint8_t *p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void StoreLe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// Big-endian fields of the run-file containers (ABIF, BX1, SCF).

inline uint16_t LoadBe16(const uint8_t *p) { return uint16_t((p[0] << 8) | p[1]); }

inline uint32_t LoadBe32(const uint8_t *p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

inline void StoreBe16(uint8_t *p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}

inline void StoreBe32(uint8_t *p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

inline uint16_t SwapBytes16(uint16_t v) { return uint16_t((v >> 8) | (v << 8)); }

inline uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}

// Big-endian in memory to host order and back (the same operation).
inline uint16_t BeToHost16(uint16_t v) { return SwapBytes16(v); }
inline uint32_t BeToHost32(uint32_t v) { return SwapBytes32(v); }
