/*
 * Converts between text and numbers, splits and reads lines, derives file names and keeps UTF-8
 * text whole when it is repaired or cut. TextToInt and TextToFloat are strict and throw when
 * anything but blanks follows the number, while TextToLong stops quietly at the first character
 * that is not a digit. Both integer parsers accumulate up to MagnitudeCap and leave the final
 * range to Saturate. The UTF-8 functions rest on Utf8SequenceLength, whose result 0 each caller
 * handles in its own way. No state is kept between calls.
 */
#include "analysis/text/TextConvert.h"

#include "platform/bytes/ByteStream.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <istream>
#include <limits>
#include <ostream>
#include <system_error>

namespace {

bool IsCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Letters past F get values up to 35 and other characters 99, so the single test "value < base" in
// the callers rejects both wrong digits and non-digits.
int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    return 99;
}

// Accepts blanks only. A tab or line break after a number therefore makes the strict parsers
// throw, although they skip the same characters in front of it.
bool OnlySpacesFrom(std::string_view s, std::size_t i)
{
    for (; i < s.size(); ++i)
        if (s[i] != ' ')
            return false;
    return true;
}

std::string QuotedMessage(std::string_view text, const char *ending)
{
    std::string message = "\"";
    message.append(text);
    message += '"';
    message += ending;
    return message;
}

// Saturating accumulation: anything above 2^32 is as good as infinity here.
constexpr uint64_t MagnitudeCap = uint64_t(1) << 33;

// The limits differ by one: magnitude 2147483648 is exact when negative but becomes 2147483647
// when positive. Negating in 64 bits keeps that lowest value from overflowing. MagnitudeCap lies
// above both limits, so a capped number still saturates.
int32_t Saturate(uint64_t magnitude, bool negative)
{
    if (negative)
        return magnitude > uint64_t(1) << 31 ? std::numeric_limits<int32_t>::min()
                                              : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
    return magnitude > uint64_t(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max()
                                                                     : static_cast<int32_t>(magnitude);
}

std::string_view ViewOf(const char *text) { return text ? std::string_view(text) : std::string_view(); }

// The test for '\0' is needed because strchr also finds the terminator of the set. A null set
// contains nothing.
bool InSet(const char *set, char c) { return set && c != '\0' && std::strchr(set, c) != nullptr; }

} // namespace

EStringToIntegerConvertError::EStringToIntegerConvertError(std::string_view text)
    : EConvertError(QuotedMessage(text, " is not a valid integer string!"))
{
}
EStringToIntegerConvertError::~EStringToIntegerConvertError() = default;

EStringToFloatConvertError::EStringToFloatConvertError(std::string_view text)
    : EConvertError(QuotedMessage(text, " is not a valid float string!"))
{
}
EStringToFloatConvertError::~EStringToFloatConvertError() = default;

int32_t TextToInt(const char *text) { return TextToInt(ViewOf(text)); }

// Follows the C prefixes: "0x1F" gives 31 and "017" gives 15. "08" throws, because base 8 stops at
// the 8 and the rest is not blank.
int32_t TextToInt(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '0') {
        // The prefix counts only with a hexadecimal digit behind it; a bare "0x" is read in base
        // 8, stops at the x and throws. In base 8 the leading zero is not skipped, so that "0"
        // alone still has a digit.
        if (i + 2 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X') && DigitValue(s[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    uint64_t magnitude = 0;
    std::size_t digits = 0;
    for (; i < s.size() && DigitValue(s[i]) < base; ++i, ++digits)
        magnitude = std::min(magnitude * static_cast<uint64_t>(base) + static_cast<uint64_t>(DigitValue(s[i])),
                             MagnitudeCap);
    if (digits == 0 || !OnlySpacesFrom(s, i))
        throw EStringToIntegerConvertError(s);
    return Saturate(magnitude, negative);
}

double TextToFloat(const char *text) { return TextToFloat(ViewOf(text)); }

// Checks the syntax by hand first, then gives the unsigned part to from_chars, which accepts no
// leading plus. At least one digit is required before or after the point, so "5." and ".5" pass
// while "." throws.
double TextToFloat(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size() && IsCSpace(s[i]))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t start = i;
    // Decimal exponent of the leading significant digit, for out-of-range values.
    long leadExponent = 0;
    bool significant = false;
    std::size_t digits = 0;
    for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) {
        if (s[i] != '0')
            significant = true;
        if (significant)
            ++leadExponent;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        for (; i < s.size() && IsDigit(s[i]); ++i, ++digits) {
            if (!significant) {
                --leadExponent;
                significant = s[i] != '0';
            }
        }
    }
    if (digits == 0)
        throw EStringToFloatConvertError(s);
    long exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool negativeExponent = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            negativeExponent = s[j] == '-';
            ++j;
        }
        // The exponent is taken only when a digit follows. For "1e" the index stays at the e, and
        // the check for trailing blanks then throws. The cap at a million keeps the accumulation
        // from overflowing a 32-bit long.
        if (j < s.size() && IsDigit(s[j])) {
            for (; j < s.size() && IsDigit(s[j]); ++j)
                exponent = std::min(exponent * 10 + (s[j] - '0'), 1000000L);
            if (negativeExponent)
                exponent = -exponent;
            i = j;
        }
    }
    if (!OnlySpacesFrom(s, i))
        throw EStringToFloatConvertError(s);

    double value = 0;
    // An out-of-range result leaves value untouched and does not tell overflow from underflow, so
    // the exponent decides: "1e400" gives 1 + 400 > 0 and infinity, "1e-400" gives 1 - 400 and
    // zero.
    const auto [end, ec] = std::from_chars(s.data() + start, s.data() + i, value, std::chars_format::general);
    if (ec == std::errc::result_out_of_range)
        value = leadExponent + exponent > 0 ? std::numeric_limits<double>::infinity() : 0.0;
    else if (ec != std::errc() || end != s.data() + i)
        throw EStringToFloatConvertError(s);
    return negative ? -value : value;
}

std::string FloatToText(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, 7);
    // The nudge is 10^-(decimals + 4) and lifts decimal halves that binary stores slightly too
    // low. With two decimals, 1.005 is held as 1.00499...; adding 0.000001 makes it print as
    // "1.01".
    double nudge = 1.0;
    for (int k = 0; k < decimals + 4; ++k)
        nudge *= 0.1;
    // Large enough for any finite double: up to 309 digits before the point, a sign, the point and
    // seven decimals.
    char buffer[400];
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value + nudge, std::chars_format::fixed, decimals);
    if (ec != std::errc())
        return std::string();
    return std::string(buffer, end);
}

// Returns the length as read, or 0 when the length itself cannot be read. The text is assigned
// only after a complete read of a positive length, and otherwise keeps its old value. The c_str()
// ends it at the first zero byte, so it may be shorter than the returned length.
int16_t ReadLengthPrefixedString(std::istream &in, std::string &text)
{
    int16_t length = 0;
    if (!ReadPlain(in, length))
        return 0;
    if (length <= 0)
        return length;
    std::string buffer(static_cast<std::size_t>(length), '\0');
    if (in.read(buffer.data(), length))
        text.assign(buffer.c_str());
    return length;
}

// The result tells only whether the text was written uncut; a failed write shows in the state of
// the stream.
bool WriteLengthPrefixedString(std::ostream &out, std::string_view text)
{
    const std::size_t length = std::min(text.size(), MaxCountedStringLength);
    WritePlain(out, static_cast<uint16_t>(length));
    out.write(text.data(), static_cast<std::streamsize>(length));
    return length == text.size();
}

// Runs of separators count as one and empty fields are dropped: ",a,,b" split at commas gives "a"
// and "b". The fields are views into the caller's text, which must outlive them. Only the part
// before the first line feed is split.
int SplitFieldViews(std::string_view line, const char *separators, std::vector<std::string_view> &fields)
{
    fields.clear();
    line = line.substr(0, line.find('\n'));
    std::size_t start = std::string_view::npos;
    for (std::size_t i = 0; i <= line.size(); ++i) {
        // The position past the end acts as a separator, which closes a field that reaches the end
        // of the line.
        const bool separator = i == line.size() || InSet(separators, line[i]);
        if (!separator && start == std::string_view::npos)
            start = i;
        else if (separator && start != std::string_view::npos) {
            fields.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
        }
    }
    return static_cast<int>(fields.size());
}

namespace {

std::string Trimmed(std::string_view text)
{
    std::size_t begin = 0, end = text.size();
    // The cast matters where char is signed: bytes of UTF-8 sequences would be negative there and
    // be trimmed as if they were blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return std::string(text.substr(begin, end - begin));
}

} // namespace

// Unlike SplitFieldViews, keeps an empty field before a leading separator: ",a,,b," gives "", "a"
// and "b". Further runs collapse, and a trailing separator adds nothing. An empty text yields one
// empty field, whereas a null pointer in the other overload yields none.
int SplitText(std::string_view text, const char *separators, std::vector<std::string> &fields)
{
    fields.clear();
    text = text.substr(0, text.find('\n'));
    bool previousSeparator = false;
    std::size_t fieldStart = 0;
    for (std::size_t i = 0;; ++i) {
        const bool last = i == text.size();
        const bool separator = last || InSet(separators, text[i]);
        if (separator && !previousSeparator)
            fields.push_back(Trimmed(text.substr(fieldStart, i - fieldStart)));
        else if (!separator && previousSeparator)
            fieldStart = i;
        previousSeparator = separator;
        if (last)
            break;
    }
    return static_cast<int>(fields.size());
}

int SplitText(const char *text, const char *separators, std::vector<std::string> &fields)
{
    if (!text) {
        fields.clear();
        return 0;
    }
    return SplitText(std::string_view(text), separators, fields);
}

// Reads from the stream buffer directly and accepts LF, CR and CRLF as line ends. A last line
// without an ending is returned with only the end-of-file bit set; the next call then finds the
// stream not good and fails. After a final line end no extra empty line is reported.
bool ReadTextLine(std::istream &in, std::string &line)
{
    line.clear();
    std::streambuf *buffer = in.rdbuf();
    if (!in.good() || !buffer) {
        in.setstate(std::ios::failbit);
        return false;
    }
    using Traits = std::char_traits<char>;
    try {
        for (;;) {
            const Traits::int_type c = buffer->sbumpc();
            if (Traits::eq_int_type(c, Traits::eof())) {
                in.setstate(line.empty() ? std::ios::eofbit | std::ios::failbit : std::ios::eofbit);
                return !line.empty();
            }
            if (c == '\n')
                return true;
            if (c == '\r') {
                // Takes the LF of a CRLF pair along with the CR, which would otherwise show up as
                // an empty line on the next call.
                if (Traits::eq_int_type(buffer->sgetc(), '\n'))
                    buffer->sbumpc();
                return true;
            }
            line += Traits::to_char_type(c);
        }
    } catch (const std::ios_base::failure &) {
        // A failed read of the file (a file buffer throws it): reported, as the
        // stream's own reads do, by the bad bit.
    }
    // Drops the part already read, so that it cannot pass for a complete line.
    line.clear();
    in.setstate(std::ios::badbit | std::ios::failbit);
    return false;
}

void StripByteOrderMark(std::string &text)
{
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
}

// Compares up to the end of the shorter text, so either may be the prefix of the other: "ab"
// matches "abc" both ways round. A null or empty text matches everything.
bool PrefixMatch(const char *a, const char *b, bool caseSensitive)
{
    if (!a || !b)
        return true;
    for (; *a && *b; ++a, ++b) {
        char x = *a, y = *b;
        if (!caseSensitive) {
            if (x >= 'a' && x <= 'z')
                x = static_cast<char>(x - 'a' + 'A');
            if (y >= 'a' && y <= 'z')
                y = static_cast<char>(y - 'a' + 'A');
        }
        if (x != y)
            return false;
    }
    return true;
}

// A dot before the last slash belongs to a directory: "dir.v1/name" has no extension, and the
// result is the path's length. Callers can thus cut or insert at the returned position without a
// special case.
std::size_t PathExtensionStart(std::string_view path)
{
    const std::size_t slash = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return path.size();
    return dot;
}

std::string PathWithoutExtension(std::string_view path)
{
    return std::string(path.substr(0, PathExtensionStart(path)));
}

std::string NameWithoutExtension(std::string_view name)
{
    // Without a dot rfind returns npos, the largest value, so the minimum keeps the whole name.
    return std::string(name.substr(0, std::min(name.size(), name.rfind('.'))));
}

// Inserts the number before the extension, "run.txt" becoming "run_1.txt", and returns an empty
// string once 999 candidates are taken. A failing existence check counts as a free name.
std::string MakeUniqueFileName(const std::string &path)
{
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return path;
    const std::size_t dot = PathExtensionStart(path);
    for (int k = 1; k <= 999; ++k) {
        std::string candidate = path.substr(0, dot) + "_" + std::to_string(k) + path.substr(dot);
        if (!std::filesystem::exists(candidate, ec))
            return candidate;
    }
    return std::string();
}

// Works byte by byte and keeps the length, so a letter of two UTF-8 bytes turns into two
// replacement characters.
void ReplaceNonWordChars(char *buffer, char c)
{
    if (!buffer)
        return;
    for (char *p = buffer; *p; ++p) {
        const char x = *p;
        const bool word = (x >= 'a' && x <= 'z') || (x >= 'A' && x <= 'Z') || IsDigit(x) || x == '_';
        if (!word)
            *p = c;
    }
}

void ReplaceChars(char *buffer, const char *set, char c)
{
    if (!buffer)
        return;
    for (char *p = buffer; *p; ++p)
        if (InSet(set, *p))
            *p = c;
}

void RemoveChars(std::string &text, const char *set)
{
    std::erase_if(text, [set](char c) { return InSet(set, c); });
}

// Returns 0 for a malformed or truncated sequence, but also for an ASCII byte, so callers must
// treat plain characters themselves. The index must lie inside the text.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i)
{
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // The range of the second byte: it rules out overlong forms (E0, F0),
    // surrogates (ED) and code points above U+10FFFF (F4).
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    }
    if (length == 0 || i + length > text.size())
        return 0;
    const auto second = static_cast<unsigned char>(text[i + 1]);
    if (second < low || second > high)
        return 0;
    for (std::size_t k = 2; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 0;
    return length;
}

std::string RepairedUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (const std::size_t length = Utf8SequenceLength(text, i)) {
            out.append(text, i, length);
            i += length - 1;
        } else {
            // Takes a stray byte as the Latin-1 code point of the same value and encodes it in two
            // bytes: E9 becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// Cuts before a sequence that would cross the limit: a one-byte letter followed by a two-byte one,
// limited to 2 bytes, gives 1. ASCII and malformed bytes advance by one, which also keeps the loop
// moving.
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return text.size();
    std::size_t i = 0;
    while (i < maxBytes) {
        const std::size_t step = std::max<std::size_t>(Utf8SequenceLength(text, i), 1);
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

void CopyStringN(char *dest, const char *src, std::size_t size)
{
    if (!dest || size < 2)
        return;
    std::size_t i = 0;
    if (src) {
        // A sequence of up to four bytes may start at the last byte that fits.
        const std::string_view text(src, strnlen(src, size + 3));
        // One byte stays free for the terminator; the loop below then zeroes the whole rest of the
        // buffer, leaving no old content behind the text.
        const std::size_t n = Utf8CutLength(text, size - 1);
        for (; i < n; ++i)
            dest[i] = src[i];
    }
    for (; i < size; ++i)
        dest[i] = '\0';
}

// Reads decimal digits only and does not throw: "12ab" gives 12, "010" gives 10, and a text
// without digits gives 0.
int32_t TextToLong(const char *text)
{
    if (!text)
        return 0;
    const char *p = text;
    while (IsCSpace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    uint64_t magnitude = 0;
    for (; IsDigit(*p); ++p)
        magnitude = std::min(magnitude * 10 + static_cast<uint64_t>(*p - '0'), MagnitudeCap);
    return Saturate(magnitude, negative);
}

// Returns the index of the last field filled, not a count, and -1 when there is no room at all.
// The last slot takes the unsplit rest: "a,b,c" into two fields gives "a" and "b,c" and returns 1.
// Fields past the returned index are not touched. An empty separator puts the whole text into the
// first field.
int SplitAtSeparator(std::string_view text, std::string_view separator, std::span<std::string> fields)
{
    const auto capacity = static_cast<long>(fields.size());
    if (capacity == 0)
        return -1;
    const auto length = static_cast<long>(text.size());
    const auto m = static_cast<long>(separator.size());
    long e = -1;
    long i = 0;
    if (m > 0)
        for (long p = 0; p < length && i < capacity - 1; ++p) {
            if (text.compare(static_cast<std::size_t>(p), static_cast<std::size_t>(m), separator) != 0)
                continue;
            if (p - e > 0) {
                fields[static_cast<std::size_t>(i)] =
                    std::string(text.substr(static_cast<std::size_t>(e + 1), static_cast<std::size_t>(p - e - 1)));
                e = p + m - 1;
            }
            ++i;
        }
    fields[static_cast<std::size_t>(i)] =
        e + 1 < length ? std::string(text.substr(static_cast<std::size_t>(e + 1))) : std::string();
    return static_cast<int>(i);
}

std::string RemoveCharacter(std::string_view text, std::string_view character)
{
    std::string result(text);
    // Works on single bytes, so a longer argument, such as a two-byte UTF-8 letter, leaves the
    // text unchanged.
    if (character.size() == 1)
        std::erase(result, character[0]);
    return result;
}

