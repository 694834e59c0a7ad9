#pragma once
// Little-endian record reading and writing for the fixed records of project
// streams (peaks, panels, size standards). Reads are checked: a short read
// throws the record's own error type.

#include "analysis/text/TextConvert.h"

#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>

template <class XError> class ClRecordReader {
public:
    explicit ClRecordReader(std::istream &stream) : m_stream(stream) {}

    void Bytes(void *target, size_t count)
    {
        m_stream.read(static_cast<char *>(target), static_cast<std::streamsize>(count));
        if (static_cast<size_t>(m_stream.gcount()) != count)
            throw XError("record cut short");
    }
    uint8_t U8()
    {
        uint8_t value;
        Bytes(&value, 1);
        return value;
    }
    uint16_t U16()
    {
        uint8_t b[2];
        Bytes(b, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    int16_t I16() { return static_cast<int16_t>(U16()); }
    uint32_t U32()
    {
        uint8_t b[4];
        Bytes(b, 4);
        return static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
               (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, 4);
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
            throw XError("count larger than the record");
    }

private:
    std::istream &m_stream;
};

class ClRecordWriter {
public:
    explicit ClRecordWriter(std::ostream &stream) : m_stream(stream) {}

    void Bytes(const void *source, size_t count)
    {
        m_stream.write(static_cast<const char *>(source), static_cast<std::streamsize>(count));
    }
    void U8(uint8_t value) { Bytes(&value, 1); }
    void U16(uint16_t value)
    {
        const uint8_t b[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        Bytes(b, 2);
    }
    void I16(int16_t value) { U16(static_cast<uint16_t>(value)); }
    void U32(uint32_t value)
    {
        const uint8_t b[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
        Bytes(b, 4);
    }
    void I32(int32_t value) { U32(static_cast<uint32_t>(value)); }
    void F32(float value)
    {
        uint32_t bits;
        std::memcpy(&bits, &value, 4);
        U32(bits);
    }
    void Zeros(size_t count)
    {
        static const char zeros[64] = {};
        while (count > 0) {
            const size_t n = count < sizeof zeros ? count : sizeof zeros;
            Bytes(zeros, n);
            count -= n;
        }
    }
    // A fixed-size text field: at most size - 1 bytes, never part of a UTF-8
    // sequence, the rest zero bytes.
    void Text(const std::string &text, size_t size)
    {
        const size_t n = Utf8CutLength(text, size - 1);
        Bytes(text.data(), n);
        Zeros(size - n);
    }

private:
    std::ostream &m_stream;
};
