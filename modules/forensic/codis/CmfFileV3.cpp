/*
 * Builds the CMF 3.0 document in memory and hands it over in one Close at the end. WriteCmf3Xml
 * walks specimens, loci and alleles, while ClXmlLines adds tags, indentation and line ends. Values
 * pass through Element, which refuses forbidden characters before escaping the rest. The text
 * helpers share one reading rule, decided by IsUtf8: a value is either UTF-8 as a whole or Latin-1
 * as a whole.
 */
#include "modules/forensic/codis/CmfFileV3.h"

#include "analysis/text/TextConvert.h"
#include "modules/forensic/codis/AnsiFileStream.h"

#include <exception>

namespace {

// Steps over ASCII bytes singly and over longer sequences by their length; a length of 0 marks a
// malformed one. An empty value counts as UTF-8.
bool IsUtf8(std::string_view value)
{
    for (std::size_t i = 0; i < value.size();) {
        if (static_cast<unsigned char>(value[i]) < 0x80) {
            ++i;
            continue;
        }
        const std::size_t n = Utf8SequenceLength(value, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// The document's lines, gathered in the stream's text.
class ClXmlLines {
public:
    explicit ClXmlLines(std::string &out) : m_out(out) {}
    void Line(std::string_view text)
    {
        m_out.append(text);
        EndLine();
    }
    void Open(std::string_view tag)
    {
        Indent();
        m_out += '<';
        m_out.append(tag);
        m_out += '>';
        EndLine();
        m_indent += 2;
    }
    // Expects the bare name, whereas Open may be given attributes as well. No stack of open tags
    // is kept, so callers must close in reverse order of opening. The step back comes before
    // Indent so that the end tag lines up with its start tag.
    void Close(std::string_view name)
    {
        m_indent -= 2;
        Indent();
        m_out += "</";
        m_out.append(name);
        m_out += '>';
        EndLine();
    }
    void Element(std::string_view name, std::string_view value)
    {
        // Checked before the element is begun; the exception leaves WriteCmf3Xml's try block ahead
        // of stream.Close, and the result is false.
        if (HasControlCharacter(value) || HasNonXmlCharacter(value))
            throw ClAnsiFileStream::XWriteFailed();
        Indent();
        m_out += '<';
        m_out.append(name);
        m_out += '>';
        AppendXmlText(m_out, value);
        m_out += "</";
        m_out.append(name);
        m_out += '>';
        EndLine();
    }

private:
    // Doubles m_indent, which itself grows by 2 per open tag, giving four blanks a level:
    // SPECIMENID, two levels deep, has m_indent 4 and eight blanks.
    void Indent() { m_out.append(static_cast<std::size_t>(2 * m_indent), ' '); }
    void EndLine() { m_out += "\r\n"; }

    std::string &m_out;
    int m_indent = 0;
};

} // namespace

bool HasControlCharacter(std::string_view value)
{
    // The cast keeps bytes from 0x80 up from counting as negative, and so as below 0x20, where
    // char is signed.
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

bool HasNonXmlCharacter(std::string_view value)
{
    // In strict UTF-8 these bytes can only be U+FFFE and U+FFFF.
    return IsUtf8(value) && (value.find("\xEF\xBF\xBE") != std::string_view::npos ||
                             value.find("\xEF\xBF\xBF") != std::string_view::npos);
}

std::string XmlElementText(std::string_view value)
{
    std::string out;
    AppendXmlText(out, value);
    return out;
}

void AppendXmlText(std::string &out, std::string_view value)
{
    // Settled once for the whole value: a single malformed sequence makes every byte from 0x80 up
    // count as a Latin-1 character.
    const bool utf8 = IsUtf8(value);
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default:
            if (byte < 0x80 || utf8) {
                out += c;
            } else {
                // Latin-1 codes equal the Unicode ones, so two bytes suffice: 0xE9 gives 0xC0 | 3
                // = 0xC3, then 0x80 | 0x29 = 0xA9.
                out += static_cast<char>(0xC0 | (byte >> 6));
                out += static_cast<char>(0x80 | (byte & 0x3F));
            }
        }
    }
}

std::size_t XmlCharacterCount(std::string_view value)
{
    if (!IsUtf8(value))
        return value.size();
    std::size_t count = 0;
    // Continuation bytes have the form 10xxxxxx and are passed over, so 0xC3 0xA9 counts as one
    // character.
    for (const char c : value)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool WriteCmf3Xml(const ClCmfFileV3 &file, const std::string &path)
{
    try {
        ClAnsiFileStream stream(path);
        ClXmlLines xml(stream.Text());
        xml.Line(R"(<?xml version="1.0" encoding="UTF-8"?>)");
        xml.Open(R"(CODISImportFile xmlns="urn:CODISImportFile-schema")");
        xml.Element("HEADERVERSION", "3.0");
        xml.Element("MESSAGETYPE", file.MessageType);
        xml.Element("DESTINATIONORI", file.DestinationORI);
        xml.Element("SOURCELAB", file.SourceLab);
        xml.Element("SUBMITBYUSERID", file.SubmitByUserId);
        xml.Element("SUBMITDATETIME", file.SubmitDateTime);
        for (const St_CmfV3Specimen &specimen : file.Specimens) {
            xml.Open("SPECIMEN");
            xml.Element("SPECIMENID", specimen.SpecimenId);
            xml.Element("SPECIMENCATEGORY", specimen.SpecimenCategory);
            for (const St_CmfV3Locus &locus : specimen.Loci) {
                xml.Open("LOCUS");
                xml.Element("LOCUSNAME", locus.LocusName);
                xml.Element("READINGBY", locus.ReadingBy);
                xml.Element("READINGDATETIME", locus.ReadingDateTime);
                for (const std::string &allele : locus.Alleles) {
                    xml.Open("ALLELE");
                    xml.Element("ALLELEVALUE", allele);
                    xml.Close("ALLELE");
                }
                xml.Close("LOCUS");
            }
            xml.Close("SPECIMEN");
        }
        xml.Close("CODISImportFile");
        stream.Close();
        return true;
    } catch (const ClAnsiFileStream::XFailedToCreate &) {
        return false;
    } catch (const ClAnsiFileStream::XWriteFailed &) {
        return false;
    } catch (const std::exception &) {
        return false;
    }
}
