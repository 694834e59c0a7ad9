/*
 * Holds the file access and text handling that the XML readers and writers share. Reading loads
 * the whole file into memory under a size limit and parses it from there; node names and texts
 * then come out through UpperName and NodeText. Writing escapes values with XmlEscape, since
 * SizeStdElementLine puts its value into the markup unchanged.
 */
#include "panels/model/XmlSupport.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::string SizeStdElementLine(const char *name, const std::string &value)
{
    return std::string(8, ' ') + "<" + name + ">" + value + "</" + name + ">" + CRLF;
}

bool LoadXmlFile(const std::string &path, pugi::xml_document &document, unsigned options, std::string *error)
{
    std::string content, reason;
    if (!ReadRegularFile(path, MaxPanelFileBytes, content, reason)) {
        // The reason is passed on only if asked for; on success the caller's error string is left
        // as it was.
        if (error)
            *error = reason;
        return false;
    }
    const pugi::xml_parse_result result =
        document.load_buffer(content.data(), content.size(), options, pugi::encoding_auto);
    if (!result && error)
        *error = result.description();
    return static_cast<bool>(result);
}

std::string XmlEscape(const std::string &text)
{
    // Repaired first, so the loop can copy bytes from 0x80 up unchanged as parts of valid UTF-8.
    const std::string utf8 = RepairedUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '&': out += "&amp;"; continue;
        // The continue belongs to the for loop and skips the copy after the switch, so a replaced
        // character is not added twice.
        case '<': out += "&lt;"; continue;
        case '>': out += "&gt;"; continue;
        case '"': out += "&quot;"; continue;
        case '\'': out += "&apos;"; continue;
        case '\t': out += "&#9;"; continue;
        case '\n': out += "&#10;"; continue;
        case '\r': out += "&#13;"; continue;
        default: break;
        }
        out += c < 0x20 || c == 0x7F ? ' ' : ch;
    }
    return out;
}

float StoredFloatFromText(const std::string &text, float limit)
{
    const double value = TextToFloat(text);
    // Written as a negated range test so that NaN, which fails both comparisons, is refused as
    // well.
    if (!(value >= -double(limit) && value <= double(limit)))
        throw EStringToFloatConvertError(text);
    return static_cast<float>(value);
}

std::string NodeText(const pugi::xml_node &node)
{
    // Walked without recursion: a file may nest elements as deep as it likes.
    std::string out;
    pugi::xml_node at = node.first_child();
    // Goes down to the first child where there is one, else on to the next sibling, climbing until
    // an ancestor has one. Climbing back to the starting node ends the walk, so its own siblings
    // are never read. For <a>x<b>y</b>z</a> the result is xyz.
    while (at) {
        if (at.type() == pugi::node_pcdata || at.type() == pugi::node_cdata)
            out += at.value();
        if (at.type() == pugi::node_element && at.first_child()) {
            at = at.first_child();
            continue;
        }
        while (!at.next_sibling()) {
            at = at.parent();
            if (at == node)
                return out;
        }
        at = at.next_sibling();
    }
    return out;
}

std::string TrimText(const std::string &text)
{
    size_t first = 0;
    size_t last = text.size();
    // Through unsigned char, since with a signed char the bytes of UTF-8 letters would be negative
    // and be trimmed as blanks.
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ')
        ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ')
        --last;
    return text.substr(first, last - first);
}

std::string UpperName(const pugi::xml_node &node) { return AsciiUpper(TrimText(node.name())); }

bool WriteTextFile(const std::string &path, const std::string &content) { return WriteFileAtomically(path, content); }

bool HasXmlExtension(const std::string &path)
{
    return AsciiUpper(fs::path(path).extension().string()) == ".XML";
}
