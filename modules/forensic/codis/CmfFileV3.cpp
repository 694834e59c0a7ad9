#include "modules/forensic/codis/CmfFileV3.h"

#include "analysis/text/TextConvert.h"
#include "modules/forensic/codis/AnsiFileStream.h"

#include <cstdio>
#include <exception>

namespace {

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

// The document's lines, gathered and written in large checked blocks.
class ClXmlLines {
public:
    explicit ClXmlLines(std::FILE *file) : m_file(file) { m_out.reserve(BlockSize + 1024); }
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
        if (HasControlCharacter(value)) {
            Flush();
            throw ClAnsiFileStream::XWriteFailed();
        }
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
    void Flush()
    {
        if (!m_out.empty() && std::fwrite(m_out.data(), 1, m_out.size(), m_file) != m_out.size())
            throw ClAnsiFileStream::XWriteFailed();
        m_out.clear();
    }

private:
    static constexpr std::size_t BlockSize = 1 << 16;
    void Indent() { m_out.append(static_cast<std::size_t>(2 * m_indent), ' '); }
    void EndLine()
    {
        m_out += "\r\n";
        if (m_out.size() >= BlockSize)
            Flush();
    }

    std::FILE *m_file;
    std::string m_out;
    int m_indent = 0;
};

} // namespace

bool HasControlCharacter(std::string_view value)
{
    for (const char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return true;
    return false;
}

std::string XmlElementText(std::string_view value)
{
    std::string out;
    AppendXmlText(out, value);
    return out;
}

void AppendXmlText(std::string &out, std::string_view value)
{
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
    for (const char c : value)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

bool WriteCmf3Xml(const ClCmfFileV3 &file, const std::string &path)
{
    try {
        ClAnsiFileStream stream(path, "w");
        std::FILE *f = stream.GetFile();
        ClXmlLines xml(f);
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
        xml.Flush();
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
