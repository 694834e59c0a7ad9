#pragma once
// Program-wide text routines: strict text-to-number conversion, fixed-decimals
// number formatting, field splitting, counted strings of binary streams and
// small in-place character routines. None of them depends on the C locale.

#include "platform/exceptions/Exceptions.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Message: the text in double quotes, then " is not a valid integer string!".
class EStringToIntegerConvertError : public EConvertError {
public:
    explicit EStringToIntegerConvertError(std::string_view text);
    ~EStringToIntegerConvertError() override;
};

// Message: the text in double quotes, then " is not a valid float string!".
class EStringToFloatConvertError : public EConvertError {
public:
    explicit EStringToFloatConvertError(std::string_view text);
    ~EStringToFloatConvertError() override;
};

// Leading white space, optional sign, then hexadecimal after "0x", octal after
// a leading 0, decimal otherwise; only spaces may follow. Values beyond the
// 32-bit range saturate. Throws EStringToIntegerConvertError. A null text is
// the empty text.
int32_t TextToInt(const char *text);
int32_t TextToInt(std::string_view text);

// Leading white space, optional sign, decimal digits with an optional point
// fraction and exponent; only spaces may follow. Throws
// EStringToFloatConvertError.
double TextToFloat(const char *text);
double TextToFloat(std::string_view text);

// The value plus 10^-(decimals+4), with decimals (clamped to 0..7) digits after
// the point.
std::string FloatToText(double value, int decimals);

// Longest text a counted string of a binary stream holds.
constexpr std::size_t MaxCountedStringLength = 32767;

// Reads an int16 little-endian length L; for L > 0 reads L bytes and assigns
// them (up to a zero byte) to text. A length of 0 or below reads nothing more.
// A short read leaves text unchanged and the stream failed. Returns L (0 when
// not even the length could be read).
int16_t ReadLengthPrefixedString(std::istream &in, std::string &text);

// Writes the int16 length and the bytes; an empty text is length 0. A text
// longer than MaxCountedStringLength is cut to that length: returns false then.
bool WriteLengthPrefixedString(std::ostream &out, std::string_view text);

// Every field of the line (up to its end or first line feed): each run of
// characters other than the separators, so runs of separators give no empty
// fields. A NUL byte is a character like others.
int SplitFieldViews(std::string_view line, const char *separators, std::vector<std::string_view> &fields);

// Fields cut at separator characters, trimmed of blanks and control
// characters (NUL bytes included). The text ends at its end or first line
// feed. Runs of separators give no empty field; a leading separator or an
// empty text gives one empty field. A null text gives 0.
int SplitText(std::string_view text, const char *separators, std::vector<std::string> &fields);
int SplitText(const char *text, const char *separators, std::vector<std::string> &fields);

// Reads the next line of a text file into line, without its line break: a
// line feed, a carriage return or the two together end a line. False when the
// stream holds no more characters, and when a read fails: the stream's bad bit
// then tells so (nothing is thrown unless the stream's exceptions ask for it).
bool ReadTextLine(std::istream &in, std::string &line);

// Removes a UTF-8 byte-order mark from the start of the text.
void StripByteOrderMark(std::string &text);

// True when one text begins the other (the empty text matches everything).
bool PrefixMatch(const char *a, const char *b, bool caseSensitive);

// Where the extension of the path's file name starts: its last '.' after the
// last '/' or '\\'; the path's length when the file name has none.
std::size_t PathExtensionStart(std::string_view path);
// The path without the extension of its file name; a '.' in a folder name
// stays.
std::string PathWithoutExtension(std::string_view path);
// The name without what follows its last '.', that '.' included; a name
// without one stays whole.
std::string NameWithoutExtension(std::string_view name);

// The path itself when free, else the first free of name_1.ext ... name_999.ext;
// empty when all are taken.
std::string MakeUniqueFileName(const std::string &path);

// Every character but ASCII letters, digits and '_' becomes c.
void ReplaceNonWordChars(char *buffer, char c);
// Every character of the set becomes c.
void ReplaceChars(char *buffer, const char *set, char c);
// Removes every character of the set from text.
void RemoveChars(std::string &text, const char *set);
// Length of the UTF-8 sequence starting at text[i], or 0 when the bytes there
// are not one (ASCII included). Only the shortest form of a code point up to
// U+10FFFF that is no surrogate counts.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t i);
// The text as UTF-8: a byte that does not begin a whole UTF-8 sequence is
// taken as Latin-1 and encoded as UTF-8 (as the XML writers do), so that a
// repaired text stays the same through every later repair.
std::string RepairedUtf8(std::string_view text);
// The longest prefix of at most maxBytes bytes that does not split a UTF-8
// sequence; other bytes count as one character each.
std::size_t Utf8CutLength(std::string_view text, std::size_t maxBytes);
// Copies at most size - 1 bytes, never part of a UTF-8 sequence, zero-fills
// the rest and terminates at size - 1; nothing for size below 2.
void CopyStringN(char *dest, const char *src, std::size_t size);

// Decimal value at the start of the text (white space, sign, digits); 0 when
// there are no digits. Saturates at the 32-bit range.
int32_t TextToLong(const char *text);

// Splits at a separator of one or more characters into at most fields.size()
// fields; the last one takes the rest, separators included. Returns the index
// of the last field written (-1 when fields is empty).
int SplitAtSeparator(std::string_view text, std::string_view separator, std::span<std::string> fields);

// The text without the one character given; a longer or empty second argument
// removes nothing.
std::string RemoveCharacter(std::string_view text, std::string_view character);
