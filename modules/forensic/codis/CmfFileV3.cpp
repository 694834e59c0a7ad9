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

class ClXmlLines {
public:
    explicit ClXmlLines(std::FILE *file) : m_file(file) {}
    void Open(const char *name)
    {
        WriteLine(m_file, std::string("<") + name + ">", m_indent);
        m_indent += 2;
    }
    void Close(const char *name)
    {
        m_indent -= 2;
        WriteLine(m_file, std::string("</") + name + ">", m_indent);
    }
    void Element(const char *name, std::string_view value)
    {
        if (HasControlCharacter(value))
            throw ClAnsiFileStream::XWriteFailed();
        std::string line = std::string("<") + name + ">";
        line += XmlElementText(value);
        line += std::string("</") + name + ">";
        WriteLine(m_file, line, m_indent);
    }

private:
    std::FILE *m_file;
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
    const bool utf8 = IsUtf8(value);
    std::string out;
    out.reserve(value.size() + 8);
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
    return out;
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
        WriteLine(f, R"(<?xml version="1.0" encoding="UTF-8"?>)");
        ClXmlLines xml(f);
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
