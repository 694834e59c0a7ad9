#include "panels/model/PanelLegacyFile.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "panels/model/PanelXml.h"
#include "panels/model/XmlSupport.h"
#include "platform/files/RegularFile.h"

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

const char *const Header = "Brindlecorex_Panel";

std::string FixedF(float value)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%f", static_cast<double>(value));
    return buffer;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// A cursor over the file's text that reads blank-separated words.
class ClWordCursor {
public:
    explicit ClWordCursor(std::string text) : m_text(std::move(text)) {}

    bool NextWord(std::string &word)
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
        return WordHere(word);
    }
    // The next word on the current line only.
    bool NextWordOnLine(std::string &word)
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]) && m_text[m_pos] != '\n')
            ++m_pos;
        return WordHere(word);
    }
    // The rest of the current line; the cursor moves past its end.
    std::string RestOfLine()
    {
        const size_t end = m_text.find('\n', m_pos);
        const size_t stop = end == std::string::npos ? m_text.size() : end;
        std::string line = m_text.substr(m_pos, stop - m_pos);
        m_pos = end == std::string::npos ? m_text.size() : end + 1;
        return line;
    }
    void SkipLine() { RestOfLine(); }
    // The next line that is not blank, trimmed; false at the end of the text.
    // A line of control characters alone trims to nothing and counts as blank.
    bool NextLine(std::string &line)
    {
        do {
            while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
                ++m_pos;
            if (m_pos >= m_text.size())
                return false;
            line = TrimText(RestOfLine());
        } while (line.empty());
        return true;
    }
    // Number of words on the next line that is not blank; the cursor moves to
    // the start of that line.
    int NextLineWordCount()
    {
        while (m_pos < m_text.size() && IsBlank(m_text[m_pos]))
            ++m_pos;
        const size_t end = m_text.find('\n', m_pos);
        std::istringstream line(m_text.substr(m_pos, end == std::string::npos ? std::string::npos : end - m_pos));
        int count = 0;
        for (std::string word; line >> word;)
            ++count;
        return count;
    }

private:
    bool WordHere(std::string &word)
    {
        const size_t start = m_pos;
        while (m_pos < m_text.size() && !IsBlank(m_text[m_pos]))
            ++m_pos;
        word = m_text.substr(start, m_pos - start);
        return !word.empty();
    }

    std::string m_text;
    size_t m_pos = 0;
};

bool WordToInt(const std::string &word, int &value)
{
    try {
        value = TextToInt(word);
        return true;
    } catch (const EStringToIntegerConvertError &) {
        return false;
    }
}

bool WordToFloat(const std::string &word, float &value)
{
    try {
        value = StoredFloatFromText(word, MaxStoredSizeBp);
        return true;
    } catch (const EStringToFloatConvertError &) {
        return false;
    }
}

// Reads one bin line, to its end; false when its four numbers cannot be read.
// The label is the rest of the line, so labels with blanks survive.
bool ReadBinLine(ClWordCursor &cursor, St_Allele &bin)
{
    float *fields[] = {&bin.DefSize, &bin.Size, &bin.Left_Binning, &bin.Right_Binning};
    std::string word;
    for (float *field : fields) {
        if (!cursor.NextWordOnLine(word) || !WordToFloat(word, *field)) {
            cursor.SkipLine();
            return false;
        }
    }
    const std::string label = TrimText(cursor.RestOfLine());
    if (label != "NULL")
        bin.SetLabel(label);
    return true;
}

} // namespace

std::string LegacyPanelText(const ClPanel &panel)
{
    std::string out = std::string(Header) + "\r\n" + panel.PanelName + "\r\n\r\n";
    for (const ClLocus *locus : panel.Loci.GetVector()) {
        out += locus->GetMarkerTitle() + "\r\n";
        out += std::to_string(locus->DyeIndex) + "\t" + std::to_string(locus->GetCount()) + "\r\n";
        for (const St_Allele *bin : locus->GetVector()) {
            const std::string label = bin->GetLabel();
            out += FixedF(bin->DefSize) + "\t" + FixedF(bin->Size) + "\t" + FixedF(bin->Left_Binning) + "\t" +
                   FixedF(bin->Right_Binning) + "\t" + (label.empty() ? "NULL" : label) + "\r\n";
        }
        out += "\r\n";
    }
    return out;
}

bool WriteLegacyPanel(const ClPanel &panel, const std::string &path)
{
    return WriteTextFile(path, LegacyPanelText(panel));
}

bool ReadLegacyPanel(ClPanel &panel, const std::string &path)
{
    std::string content, error;
    if (!ReadRegularFile(path, MaxPanelFileBytes, content, error))
        return false;
    ClWordCursor cursor(content);
    std::string word;
    if (!cursor.NextWord(word) || word != Header)
        return false;

    panel.Loci.Clear();
    // The name follows the header word on its line, or fills the next line
    // (which may be empty: an empty name).
    std::string name = TrimText(cursor.RestOfLine());
    if (name.empty())
        name = TrimText(cursor.RestOfLine());
    name = RepairedUtf8(name);
    panel.PanelName = name.substr(0, Utf8CutLength(name, 62));

    // A marker's name fills its line, so names with blanks survive.
    bool intact = true;
    while (cursor.NextLine(word)) {
        int dye = 0, count = 0;
        std::string number;
        if (!cursor.NextWord(number) || !WordToInt(number, dye) || !cursor.NextWord(number) ||
            !WordToInt(number, count)) {
            intact = false;
            break;
        }
        cursor.SkipLine();
        ClLocus *locus = panel.Loci.New();
        locus->Reset(word.c_str(), dye, true);
        for (int i = 0; i < count; ++i) {
            // A bin line holds at least four numbers; a count larger than the
            // bin lines present ends at the next marker's name or the end.
            if (cursor.NextLineWordCount() < 4)
                break;
            St_Allele *bin = locus->New();
            if (!ReadBinLine(cursor, *bin))
                locus->DeleteBin(bin);
        }
    }
    panel.SortLoci();
    return intact;
}

bool ClPanel::LoadFromFile(const std::string &path)
{
    return HasXmlExtension(path) ? LoadPanelXml(*this, path) : ReadLegacyPanel(*this, path);
}

bool ClPanel::SaveToFile(const std::string &path) const
{
    return HasXmlExtension(path) ? SavePanelXml(*this, path) : WriteLegacyPanel(*this, path);
}
