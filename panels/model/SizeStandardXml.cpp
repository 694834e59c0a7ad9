/*
 * Turns a size standard into the program's XML text and back. Saving fills empty per-size lists,
 * builds the text line by line and hands it to WriteTextFile. Loading checks the container
 * element, lets ReadDefinition append what it finds to the standard, and then repairs the lists.
 * The per-size values are stored as separate runs of elements and belong together only by
 * position, so all lists must end as long as Sizes. The loader does not empty the standard, so a
 * caller must clear its lists first, as ClSizeStandard::LoadFromFile does.
 */
#include "panels/model/SizeStandardXml.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/XmlSupport.h"
#include "platform/messages/Messages.h"

#include <filesystem>
#include <system_error>

namespace {

// Brings one per-size list to the number of sizes, cutting extra entries or adding the fill value.
// With three sizes and flags 1, 0 the flags become 1, 0, 1. It only ever sets intact to false, so
// one flag can collect the outcome of several calls.
template <class T> void RepairLength(std::vector<T> &list, size_t count, const T &fill, bool &intact)
{
    if (list.size() != count) {
        list.resize(count, fill);
        intact = false;
    }
}

// Walks the xmlSizeStandard element.
void ReadDefinition(const pugi::xml_node &node, ClSizeStandard &standard)
{
    // Names are compared in upper case, so the case used in the file does not matter. Repeated
    // per-size elements append in document order, which is what pairs the first flag with the
    // first size. Elements with other names, such as the scanDefinition lines written below, are
    // passed over.
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = UpperName(child);
        const std::string text = NodeText(child);
        if (name == "SIZESTANDARDNAME")
            standard.Name = text;
        else if (name == "COMMENTS")
            standard.Comment = text;
        else if (name == "DYEINDEX")
            standard.DyeIndex = TextToInt(text);
        else if (name == "SIZESTDDEFINITION")
            standard.Sizes.push_back(StoredFloatFromText(text, MaxStoredSizeBp));
        else if (name == "SIZESTDFLAG")
            standard.SIZESTDFLAG.push_back(TextToInt(text));
        else if (name == "SIZESTDCOMMENTS")
            standard.SizeComments.push_back(text);
        else if (name == "SIZESTDHEIGHT")
            standard.Heights.push_back(TextToInt(text));
        else if (name == "SIZESTDWIDTH")
            standard.Widths.push_back(TextToInt(text));
    }
}

} // namespace

std::string SizeStandardXmlText(ClSizeStandard &standard)
{
    const size_t n = standard.Sizes.size();
    // Only a wholly empty list is filled here; one that is merely shorter than Sizes is written as
    // it stands and is brought to length on the next load. The defaults stay in the standard after
    // the call, which is why it is taken by non-const reference.
    if (standard.Heights.empty())
        standard.Heights.assign(n, 1000);
    if (standard.Widths.empty())
        standard.Widths.assign(n, 0);
    if (standard.SizeComments.empty())
        standard.SizeComments.assign(n, "0");

    std::string out;
    out += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + CRLF;
    out += std::string("<SizeStandardContainer> ") + CRLF;
    out += std::string("    <appVersion>Plexotrace</appVersion> ") + CRLF;
    out += std::string("    <fileVersion>2</fileVersion> ") + CRLF;
    out += std::string("    <xmlSizeStandard> ") + CRLF;
    out += SizeStdElementLine("sizeStandardName", XmlEscape(standard.Name));
    out += SizeStdElementLine("modifiedDate", "");
    out += SizeStdElementLine("creationDate", "");
    out += SizeStdElementLine("userName", "");
    out += SizeStdElementLine("comments", XmlEscape(standard.Comment));
    out += SizeStdElementLine("dyeIndex", std::to_string(standard.DyeIndex));
    out += SizeStdElementLine("type", "1");
    for (float size : standard.Sizes)
        out += SizeStdElementLine("sizeStdDefinition", FloatToText(size, 1));
    // One constant line per size; ReadDefinition does not read these back.
    for (size_t i = 0; i < n; ++i)
        out += SizeStdElementLine("scanDefinition", "0.0");
    for (int32_t flag : standard.SIZESTDFLAG)
        out += SizeStdElementLine("sizeStdFlag", std::to_string(flag));
    for (const std::string &comment : standard.SizeComments)
        out += SizeStdElementLine("sizeStdComments", XmlEscape(comment));
    for (int32_t height : standard.Heights)
        out += SizeStdElementLine("sizeStdHeight", std::to_string(height));
    for (int32_t width : standard.Widths)
        out += SizeStdElementLine("sizeStdWidth", std::to_string(width));
    out += std::string("    </xmlSizeStandard> ") + CRLF;
    out += std::string("</SizeStandardContainer> ") + CRLF;
    return out;
}

bool SaveSizeStandardXml(ClSizeStandard &standard, const std::string &path)
{
    // An exception while building or writing the text becomes a plain false. The defaults filled
    // in by then remain in the standard.
    try {
        return WriteTextFile(path, SizeStandardXmlText(standard));
    } catch (const std::exception &) {
        return false;
    }
}

int32_t LoadSizeStandardXml(ClSizeStandard &standard, const std::string &path)
{
    std::error_code ec;
    // With the error code given, a path that cannot be examined counts as no regular file instead
    // of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        ShowMessage("File not exists!", "Error", En_MsgIcon::Error);
        return 0;
    }
    int32_t result = 0;
    try {
        pugi::xml_document document;
        if (!LoadXmlFile(path, document, pugi::parse_default | pugi::parse_comments | pugi::parse_pi)) {
            ShowMessage("Fail to open XML file!", "Error", En_MsgIcon::Error);
            return 0;
        }
        const pugi::xml_node root = document.document_element();
        // The root must have exactly three child nodes, matching appVersion, fileVersion and
        // xmlSizeStandard as written. Comments and processing instructions are parsed into nodes
        // too, so a comment directly under the root makes four and the file is refused with 0 and
        // no message. Blank text between the elements is not kept by pugixml's default options and
        // does not count.
        if (std::distance(root.begin(), root.end()) != 3)
            return 0;
        // Assume success from here on; a foreign appVersion turns this into -1 and a fileVersion
        // below 1 into 0, and either one ends the walk.
        result = 1;
        for (pugi::xml_node child : root.children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string name = UpperName(child);
            if (name == "APPVERSION") {
                if (NodeText(child) != "Plexotrace") {
                    ShowError("It's not a Plexotrace size standard file!\n\nPlease try \"Import ABI Size Standard\".");
                    result = -1;
                    break;
                }
            } else if (name == "FILEVERSION") {
                if (TextToInt(NodeText(child)) < 1) {
                    result = 0;
                    break;
                }
            } else if (name == "XMLSIZESTANDARD") {
                ReadDefinition(child, standard);
            }
        }
    } catch (const std::exception &error) {
        // Reached for instance when StoredFloatFromText refuses a size. Values read before that
        // point stay in the standard.
        ShowMessage(error.what(), "Error", En_MsgIcon::Error);
        return -1;
    }
    if (result != 1)
        return result;

    bool intact = true;
    const size_t n = standard.Sizes.size();
    // Missing flags mean enabled, and height and width get the same defaults as on saving. This
    // must come before the loop below, which erases the same position from all five lists.
    RepairLength(standard.SIZESTDFLAG, n, 1, intact);
    RepairLength(standard.SizeComments, n, std::string(), intact);
    RepairLength(standard.Heights, n, 1000, intact);
    RepairLength(standard.Widths, n, 0, intact);
    // Removes sizes below zero together with their flag, comment, height and width. Going from the
    // back keeps the positions still to be visited valid: in 50, -1, 75 erasing position 1 moves
    // only 75, which was already checked.
    for (size_t i = n; i-- > 0;) {
        if (standard.Sizes[i] < 0.0f) {
            standard.Sizes.erase(standard.Sizes.begin() + static_cast<std::ptrdiff_t>(i));
            standard.SIZESTDFLAG.erase(standard.SIZESTDFLAG.begin() + static_cast<std::ptrdiff_t>(i));
            standard.SizeComments.erase(standard.SizeComments.begin() + static_cast<std::ptrdiff_t>(i));
            standard.Heights.erase(standard.Heights.begin() + static_cast<std::ptrdiff_t>(i));
            standard.Widths.erase(standard.Widths.begin() + static_cast<std::ptrdiff_t>(i));
            intact = false;
        }
    }
    if (!intact)
        ShowMessage("The data in this file are not integrated, auto corrected.", "Inform", En_MsgIcon::Warning);
    return result;
}
