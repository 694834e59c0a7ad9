/*
 * Converts a size standard between ClSizeStandard and a flat record, and moves that record to and
 * from another vendor's XML. Reading runs from the file through ReadForeignSizeStandardXml and
 * ReadDefinition into the record, which ToSizeStandard then unpacks. Writing starts with
 * FromSizeStandard, and ForeignSizeStandardXmlText makes the text for the disk. A file that cannot
 * be read gives false, but one that cannot be written throws.
 */
#include "panels/model/ForeignSizeStandard.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/XmlSupport.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

// Children are matched by upper-cased name, so their order and letter case do not matter and
// unknown elements are ignored. Sizes are rounded by adding 0.5 before truncation: 99.6 is stored
// as 100, 99.4 as 99. Sizes and scans are appended, so entries already in the record stay in
// front.
void ReadDefinition(const pugi::xml_node &node, ClABISizeStandard &record)
{
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = UpperName(child);
        const std::string text = NodeText(child);
        if (name == "SIZESTANDARDNAME")
            record.Name = text;
        else if (name == "MODIFIEDDATE")
            record.ModifiedDate = text;
        else if (name == "CREATIONDATE")
            record.CreationDate = text;
        else if (name == "USERNAME")
            record.UserName = text;
        else if (name == "COMMENTS")
            record.Comments = text;
        else if (name == "DYEINDEX")
            record.DyeIndex = TextToInt(text);
        else if (name == "TYPE")
            record.Type = TextToInt(text);
        else if (name == "SIZESTDDEFINITION")
            record.Sizes.push_back(TruncToInt32(StoredFloatFromText(text, MaxStoredSizeBp) + 0.5));
        else if (name == "SCANDEFINITION")
            record.Scans.push_back(StoredFloatFromText(text, MaxStoredValue));
    }
}

} // namespace

// Sets every field, so nothing from an earlier use of the record survives.
void ClABISizeStandard::FromSizeStandard(const ClSizeStandard &standard)
{
    AppVersion.clear();
    FileVersion.clear();
    ModifiedDate.clear();
    CreationDate.clear();
    Name = standard.Name;
    Comments = standard.Comment;
    DyeIndex = standard.DyeIndex;
    UserName = "px";
    Type = 1;
    Sizes.clear();
    for (float size : standard.Sizes)
        Sizes.push_back(TruncToInt32(size));
    Scans.assign(standard.SIZESTDFLAG.size(), 0.0f);
}

bool ClABISizeStandard::ToSizeStandard(ClSizeStandard &standard) const
{
    standard.Name = Name;
    standard.Comment = Comments;
    standard.DyeIndex = DyeIndex;
    const size_t n = Sizes.size();
    standard.Sizes.clear();
    for (int32_t size : Sizes)
        standard.Sizes.push_back(static_cast<float>(size));
    // The record carries no flags, heights or widths, so fixed values stand in. These lists run
    // parallel to Sizes and need n entries each.
    standard.SIZESTDFLAG.assign(n, 1);
    standard.Heights.assign(n, 1000);
    standard.Widths.assign(n, 0);
    standard.SizeComments.resize(n);
    return true;
}

bool ReadForeignSizeStandardXml(ClABISizeStandard &record, const std::string &path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return false;
    // An exception while loading or converting ends as false; the record may then be partly
    // filled.
    try {
        pugi::xml_document document;
        if (!LoadXmlFile(path, document, pugi::parse_default | pugi::parse_comments | pugi::parse_pi))
            return false;
        const pugi::xml_node root = document.document_element();
        // Comments and processing instructions are kept as nodes and count here, so a comment
        // beside the three expected elements makes four and the file is refused.
        if (std::distance(root.begin(), root.end()) != 3)
            return false;
        for (pugi::xml_node child : root.children())
            if (child.type() == pugi::node_element && UpperName(child) == "XMLSIZESTANDARD")
                ReadDefinition(child, record);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

std::string ForeignSizeStandardXmlText(const ClABISizeStandard &record, const std::string &path)
{
    // The name comes from the path, not from record.Name: "kits/GS.v2.xml" gives "GS". Without a
    // point, find returns npos and substr keeps the whole file name.
    std::string name = std::filesystem::path(path).filename().string();
    name = name.substr(0, name.find('.'));
    std::string out;
    out += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + CRLF;
    out += std::string("<SizeStandardContainer> ") + CRLF;
    out += "    <appVersion>" + XmlEscape(record.AppVersion) + "</appVersion> " + CRLF;
    out += "    <fileVersion>" + XmlEscape(record.FileVersion) + "</fileVersion> " + CRLF;
    out += std::string("    <xmlSizeStandard> ") + CRLF;
    out += SizeStdElementLine("sizeStandardName", XmlEscape(name));
    out += SizeStdElementLine("modifiedDate", XmlEscape(record.ModifiedDate));
    out += SizeStdElementLine("creationDate", XmlEscape(record.CreationDate));
    out += SizeStdElementLine("userName", XmlEscape(record.UserName));
    out += SizeStdElementLine("comments", XmlEscape(record.Comments));
    out += SizeStdElementLine("dyeIndex", std::to_string(record.DyeIndex));
    out += SizeStdElementLine("type", std::to_string(record.Type));
    for (int32_t size : record.Sizes)
        out += SizeStdElementLine("sizeStdDefinition", std::to_string(size));
    for (float scan : record.Scans) {
        // The largest float has 39 digits before the point, so sign, point and one decimal still
        // fit in 64 characters.
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%1.1f", static_cast<double>(scan));
        out += SizeStdElementLine("scanDefinition", buffer);
    }
    out += std::string("    </xmlSizeStandard> ") + CRLF;
    out += std::string("</SizeStandardContainer> ") + CRLF;
    return out;
}

bool WriteForeignSizeStandardXml(const ClABISizeStandard &record, const std::string &path)
{
    // Failure leaves by the exception, so a caller that gets a return value gets true.
    if (!WriteTextFile(path, ForeignSizeStandardXmlText(record, path)))
        throw ClABISizeStandard::XFailedToWrite("Cannot create file \"" + path + "\".");
    return true;
}
