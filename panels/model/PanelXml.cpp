/*
 * Saves a panel as XML and loads it back. Saving builds the whole document as one string and then
 * writes it to the path. Loading parses the file with pugixml, takes the panel's own values from
 * the children of the root element, then reads the markers and their bins. It works on the
 * caller's panel directly: the old markers go before parsing, so a load that fails after that
 * point does not bring them back. Bad numbers are handled at different levels: some fall back to a
 * default, some drop a bin, and some end the reading of one marker.
 */
#include "panels/model/PanelXml.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/XmlSupport.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

namespace {

// Two decimals, so a size is rounded to hundredths in the file: 123.456 is written as 123.46. The
// largest float needs 39 digits before the point, which the buffer holds.
std::string Fixed2(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", static_cast<double>(value));
    return buffer;
}

// Does no escaping of its own: text that may hold markup characters, such as labels and comments,
// must come in through XmlEscape.
std::string Attribute(const char *name, const std::string &value)
{
    return std::string("\t") + name + " = '" + value + "'";
}

// Plain ranges instead of isalnum, which depends on the locale and is undefined for negative char
// values.
bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Gives four characters whatever the array holds. A base that is not a letter or digit becomes a
// blank, so the others keep their places: 'A', 0, 'G', 'T' gives "A GT".
std::string BasesText(const char bases[4])
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        if (IsAsciiAlnum(bases[i]))
            text[i] = bases[i];
    return text;
}

// The type element carries Enabled = '1' so that every type reads back.
std::string TypeLine(const ClPanel &panel)
{
    // A type outside the list yields an empty line. Loading such a file finds no type element and
    // leaves the panel's type as it was.
    switch (panel.PanelType) {
    case PanelType_Fragment: return "    <Fragment Enabled = '1'> </Fragment> ";
    case PanelType_SnapShot:
        return "    <SnapShot Enabled = '1' Bases = '" + BasesText(panel.Bases) + "'> </SnapShot> ";
    case PanelType_AFLP: return "    <AFLP Enabled = '1' Bases = '" + BasesText(panel.Bases) + "'> </AFLP> ";
    case PanelType_MLPA: return "    <MLPA Enabled = '1'> </MLPA> ";
    case PanelType_FragmentPlant: return "    <FRAGMENT_PLANT Enabled = '1'> </FRAGMENT_PLANT> ";
    default: return "";
    }
}

// The title has to stay ahead of the other elements: on loading, ReadLocus resets the marker when
// it meets the title, which would undo a dye or bins read earlier.
void AppendLocus(std::string &out, const ClLocus &locus)
{
    const std::string indent(8, ' ');
    out += indent + "<Locus>" + CRLF;
    out += indent + "<MarkerTitle>" + XmlEscape(locus.GetMarkerTitle()) + "</MarkerTitle>" + CRLF;
    // Dyes count from 1 in the file, so index 0 is written as 1. The sum is done in 64 bits
    // because the largest 32-bit index plus one would overflow.
    out += indent + "<DyeIndex>" + std::to_string(int64_t(locus.DyeIndex) + 1) + "</DyeIndex>" + CRLF;
    out += indent + "<n_NucleotideRepeats>" + std::to_string(locus.n_NucleotideRepeats) +
           "</n_NucleotideRepeats>" + CRLF;
    out += indent + "<Enabled>" + std::to_string(locus.Enabled) + "</Enabled>" + CRLF;
    out += indent + "<LowerBoundary>" + FloatToText(locus.LowerBoundary, 1) + "</LowerBoundary>" + CRLF;
    out += indent + "<UpperBoundary>" + FloatToText(locus.UpperBoundary, 1) + "</UpperBoundary>" + CRLF;
    const St_LocusFilter &f = locus.LocusFilter;
    out += indent + "<LocusFilter " + Attribute("MinIntensity", std::to_string(f.MinIntensity)) +
           Attribute("MinHeteroIntensity", std::to_string(f.MinHeteroIntensity)) +
           Attribute("LocalPercent", std::to_string(f.LocalPercent)) +
           Attribute("StutterPer_N_L4", std::to_string(f.StutterPer_N_L4)) +
           Attribute("StutterPer_N_L8", std::to_string(f.StutterPer_N_L8)) +
           Attribute("StutterPer_N_R4", std::to_string(f.StutterPer_N_R4)) +
           Attribute("HetroImbalancePer", std::to_string(f.HetroImbalancePer)) + "\t></LocusFilter>" + CRLF;
    for (int i = 0; i < locus.GetCount(); ++i) {
        const St_Allele *bin = locus.GetItem(i);
        std::string label = bin->GetLabel();
        // A leading '<' goes out as '^', and ReadAllele turns it back: "<12" is stored as "^12".
        if (!label.empty() && label[0] == '<')
            label[0] = '^';
        out += indent + "<Allele " + Attribute("Label", XmlEscape(label)) +
               Attribute("DefSize", Fixed2(bin->DefSize)) + Attribute("Size", Fixed2(bin->Size)) +
               Attribute("Left_Binning", Fixed2(bin->Left_Binning)) +
               Attribute("Right_Binning", Fixed2(bin->Right_Binning)) +
               Attribute("Control", std::to_string(bin->Control)) +
               Attribute("Distance", Fixed2(bin->Distance)) + Attribute("Height", std::to_string(bin->Height)) +
               Attribute("Comments", XmlEscape(bin->GetComments())) + "\t></Allele>" + CRLF;
    }
    out += indent + "</Locus>" + CRLF;
}

// Reads an attribute when present; false when it is absent.
bool AttributeText(const pugi::xml_node &node, const char *name, std::string &text)
{
    // Attribute names must match in case, unlike element names, which the callers compare through
    // UpperName. When the attribute is absent, the text keeps its former value.
    pugi::xml_attribute attribute = node.attribute(name);
    if (!attribute)
        return false;
    text = TrimText(attribute.value());
    return true;
}

// Anything but the number 1 counts as not enabled, including an absent attribute, text that is no
// number, or 2.
bool EnabledIsOne(const pugi::xml_node &node)
{
    std::string text;
    if (!AttributeText(node, "Enabled", text))
        return false;
    try {
        return TextToInt(text) == 1;
    } catch (const EStringToIntegerConvertError &) {
        return false;
    }
}

void ReadBases(const pugi::xml_node &node, ClPanel &panel)
{
    std::string text;
    // The result is not needed: without the attribute the text stays empty and the four bases
    // become blanks. A shorter text fills the remaining places with blanks too.
    AttributeText(node, "Bases", text);
    for (int i = 0; i < 4; ++i)
        panel.Bases[i] = (i < static_cast<int>(text.size()) && IsAsciiAlnum(text[i])) ? text[i] : ' ';
}

// Absent attributes leave their filter values alone. A number that does not convert throws through
// to ReadLocus, which then stops reading the marker; values set before it stay.
void ReadFilter(const pugi::xml_node &node, St_LocusFilter &filter)
{
    struct Field {
        const char *name;
        int16_t *value;
    } fields[] = {
        {"MinIntensity", &filter.MinIntensity},       {"MinHeteroIntensity", &filter.MinHeteroIntensity},
        {"LocalPercent", &filter.LocalPercent},       {"StutterPer_N_L4", &filter.StutterPer_N_L4},
        {"StutterPer_N_L8", &filter.StutterPer_N_L8}, {"StutterPer_N_R4", &filter.StutterPer_N_R4},
        {"HetroImbalancePer", &filter.HetroImbalancePer},
    };
    for (const Field &field : fields) {
        std::string text;
        if (AttributeText(node, field.name, text))
            *field.value = static_cast<int16_t>(TextToInt(text));
    }
}

// Reads one bin; a size field that does not convert drops the bin.
void ReadAllele(const pugi::xml_node &node, ClLocus &locus)
{
    // The bin joins the marker before its fields are read, so a failure below has to delete it
    // again. Absent attributes keep the defaults of a new bin, such as 0.5 for both windows.
    St_Allele *bin = locus.New();
    std::string text;
    if (AttributeText(node, "Label", text)) {
        if (!text.empty() && text[0] == '^')
            text[0] = '<';
        bin->SetLabel(text);
    }
    try {
        if (AttributeText(node, "DefSize", text))
            bin->DefSize = StoredFloatFromText(text, MaxStoredSizeBp);
        if (AttributeText(node, "Size", text))
            bin->Size = StoredFloatFromText(text, MaxStoredSizeBp);
        if (AttributeText(node, "Left_Binning", text))
            bin->Left_Binning = StoredFloatFromText(text, MaxStoredSizeBp);
        if (AttributeText(node, "Right_Binning", text))
            bin->Right_Binning = StoredFloatFromText(text, MaxStoredSizeBp);
    } catch (const EStringToFloatConvertError &) {
        locus.DeleteBin(bin);
        return;
    }
    if (AttributeText(node, "Comments", text))
        bin->SetComments(text);
    // Control, Distance and Height each have their own try block: a bad value leaves that field at
    // its default of 0 and keeps the bin, as the sizes alone decide whether it can be used.
    try {
        if (AttributeText(node, "Control", text))
            bin->Control = TextToInt(text);
    } catch (const EStringToIntegerConvertError &) {
    }
    try {
        if (AttributeText(node, "Distance", text))
            bin->Distance = StoredFloatFromText(text, MaxStoredSizeBp);
    } catch (const EStringToFloatConvertError &) {
    }
    try {
        if (AttributeText(node, "Height", text))
            bin->Height = static_cast<uint16_t>(TextToInt(text));
    } catch (const EStringToIntegerConvertError &) {
    }
}

// The file counts dyes from 1: a number whose step down to the index would
// overflow does not convert.
int32_t DyeIndexFromText(const std::string &text)
{
    const int32_t number = TextToInt(text);
    // Throws the same exception as a failed conversion, so ReadLocus needs no separate case for
    // it.
    if (number == std::numeric_limits<int32_t>::min())
        throw EStringToIntegerConvertError(text);
    return number - 1;
}

// Applies the child elements in file order, so a later one overrides an earlier one. Unknown
// elements are passed over. Bad numbers within a bin are handled in ReadAllele and do not end the
// marker.
void ReadLocus(const pugi::xml_node &node, ClLocus &locus)
{
    St_LocusFilter &filter = locus.LocusFilter;
    for (pugi::xml_node child : node.children()) {
        if (child.type() != pugi::node_element)
            continue;
        const std::string name = UpperName(child);
        const std::string text = TrimText(NodeText(child));
        try {
            // Reset deletes the bins and sets dye 0 and enabled, so a marker whose file entry
            // lacks those elements has these values.
            if (name == "MARKERTITLE")
                locus.Reset(text.c_str(), 0, true);
            else if (name == "DYEINDEX")
                locus.DyeIndex = DyeIndexFromText(text);
            else if (name == "N_NUCLEOTIDEREPEATS")
                locus.n_NucleotideRepeats = TextToInt(text);
            else if (name == "ENABLED")
                locus.Enabled = TextToInt(text) != 0 ? 1 : 0;
            else if (name == "LOWERBOUNDARY")
                locus.LowerBoundary = StoredFloatFromText(text, MaxStoredSizeBp);
            else if (name == "UPPERBOUNDARY")
                locus.UpperBoundary = StoredFloatFromText(text, MaxStoredSizeBp);
            else if (name == "LOCUSFILTER")
                ReadFilter(child, filter);
            else if (name == "ALLELE")
                ReadAllele(child, locus);
        } catch (const EStringToIntegerConvertError &) {
            // Ends this marker alone: it stays in the panel with what was read so far, its later
            // elements are skipped, and LoadPanelXml goes on with the next one.
            return;
        } catch (const EStringToFloatConvertError &) {
            return;
        }
        // Keeps MinIntensity from falling below MinHeteroIntensity, whichever element set them: 30
        // and 100 become 100 and 100.
        if (filter.MinIntensity < filter.MinHeteroIntensity)
            filter.MinIntensity = filter.MinHeteroIntensity;
    }
}

} // namespace

// The version and vendor lines are for other readers; LoadPanelXml does not look at them.
std::string PanelXmlText(const ClPanel &panel)
{
    std::string out;
    out += std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ") + CRLF;
    out += std::string("<Panel> ") + CRLF;
    out += std::string("    <Vendor>Plexotrace</Vendor> ") + CRLF;
    out += std::string("    <FileVersion>01.2b</FileVersion> ") + CRLF;
    out += "    <PanelName>" + XmlEscape(panel.PanelName) + "</PanelName> " + CRLF;
    out += "    <n_Ploidy>" + std::to_string(panel.n_Ploidy) + "</n_Ploidy> " + CRLF;
    out += TypeLine(panel) + CRLF;
    out += std::string("    <Loci>") + CRLF;
    for (int i = 0; i < panel.Loci.GetCount(); ++i)
        AppendLocus(out, *panel.Loci.GetItem(i));
    out += std::string("    </Loci>") + CRLF;
    out += std::string("</Panel> ") + CRLF;
    return out;
}

// An exception while building the text or writing it is reported as false, like a failed write.
bool SavePanelXml(const ClPanel &panel, const std::string &path)
{
    try {
        return WriteTextFile(path, PanelXmlText(panel));
    } catch (const std::exception &) {
        return false;
    }
}

bool LoadPanelXml(ClPanel &panel, const std::string &path)
{
    std::error_code ec;
    // Tested before the markers are cleared, so a wrong path or a directory costs the panel
    // nothing but a new marker order. The error code overload reports a failed lookup as false
    // instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec)) {
        panel.SortLoci();
        return false;
    }
    bool result = false;
    try {
        panel.Loci.Clear();
        pugi::xml_document document;
        if (!LoadXmlFile(path, document, pugi::parse_default)) {
            panel.SortLoci();
            return false;
        }
        // Ploidy starts from 2 when the file does not give it. The name, type, bases and Original
        // have no such reset and keep the panel's earlier values if their elements are missing.
        panel.n_Ploidy = 2;
        pugi::xml_node loci;
        // The root element's name is not checked. Its children may come in any order, because the
        // marker list is just remembered here and read after the loop.
        for (pugi::xml_node child : document.document_element().children()) {
            if (child.type() != pugi::node_element)
                continue;
            const std::string name = UpperName(child);
            if (name == "PANELNAME") {
                panel.PanelName = RepairedUtf8(TrimText(NodeText(child)));
            } else if (name == "N_PLOIDY") {
                // Caught here so that a bad ploidy falls back to 2; the outer handler would fail
                // the whole load.
                try {
                    panel.n_Ploidy = TextToInt(TrimText(NodeText(child)));
                } catch (const EStringToIntegerConvertError &) {
                    panel.n_Ploidy = 2;
                }
            } else if (name == "FRAGMENT") {
                // Type elements that are not enabled change nothing. If several are enabled, the
                // last one in the file decides.
                if (EnabledIsOne(child))
                    panel.PanelType = PanelType_Fragment;
            } else if (name == "FRAGMENT_PLANT") {
                if (EnabledIsOne(child))
                    panel.PanelType = PanelType_FragmentPlant;
            } else if (name == "MLPA") {
                if (EnabledIsOne(child))
                    panel.PanelType = PanelType_MLPA;
            } else if (name == "SNAPSHOT" || name == "AFLP") {
                if (EnabledIsOne(child)) {
                    ReadBases(child, panel);
                    panel.PanelType = name == "AFLP" ? PanelType_AFLP : PanelType_SnapShot;
                }
            } else if (name == "ORIGINAL") {
                try {
                    panel.Original = TextToInt(TrimText(NodeText(child))) != 0 ? 1 : 0;
                } catch (const EStringToIntegerConvertError &) {
                    panel.Original = 0;
                }
            } else if (name == "LOCI") {
                loci = child;
            }
        }
        // A file without a marker list fails, though the panel values read above stay set. An
        // empty list is accepted and gives a panel without markers.
        if (!loci)
            return false;
        for (pugi::xml_node node : loci.children()) {
            if (node.type() != pugi::node_element)
                continue;
            ReadLocus(node, *panel.Loci.New());
        }
        // ReadAllele fills in a bin's sizes after the bin was added, so the ranges are updated
        // here, once the sizes are known.
        for (ClLocus *locus : panel.Loci.GetVector())
            locus->UpdateRange();
        result = true;
    } catch (...) {
        // Markers read before the exception stay in the panel and are still sorted below.
        result = false;
    }
    panel.SortLoci();
    return result;
}
