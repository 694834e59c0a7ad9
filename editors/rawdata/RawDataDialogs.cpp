/*
 * Checks and converts the texts typed into the raw-data dialogs, reads matrix files and computes
 * browsing positions, without touching widgets. Values stay text until OK: Check or
 * CheckIntensityCoefficients names the first edit to refuse, and only then are numbers taken with
 * GetValues or IntensityCoefficientsOf. Matrix files also end up as cell texts, so loaded and
 * typed values take the same path.
 */
#include "editors/rawdata/RawDataDialogs.h"

#include "analysis/text/TextConvert.h"
#include "model/io/Abidata.h"

#include <algorithm>
#include <cctype>
#include <fstream>

namespace {

// Turns the conversion exception into a yes or no. value is written only on success, so a caller's
// default survives a bad text.
bool IsNumber(const std::string &text, double *value = nullptr)
{
    try {
        const double v = TextToFloat(text);
        if (value)
            *value = v;
        return true;
    } catch (const EStringToFloatConvertError &) {
        return false;
    }
}

std::string LowerExtension(const std::string &path)
{
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of("/\\");
    // A dot before the last slash belongs to a folder: "a.b/file" has no extension, while
    // "a/M.MTX" gives ".mtx".
    std::string ext = dot == std::string::npos || (slash != std::string::npos && dot < slash) ? "" : path.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return ext;
}

} // namespace

int CheckIntensityCoefficients(const std::array<std::string, RawDialogDyes> &texts, std::string &message)
{
    for (int i = 0; i < RawDialogDyes; ++i) {
        double v = 0;
        if (!IsNumber(texts[i], &v)) {
            message = "Please input a float number";
            return i;
        }
        // Written as a negated comparison so that a NaN, which compares false with everything, is
        // refused as well.
        if (!(v > 0)) {
            message = "Please input a float number larger than 0";
            return i;
        }
    }
    message.clear();
    return -1;
}

// Needs texts that CheckIntensityCoefficients accepted; a text that is no number makes TextToFloat
// throw out of here.
std::array<float, RawDialogDyes> IntensityCoefficientsOf(const std::array<std::string, RawDialogDyes> &texts)
{
    std::array<float, RawDialogDyes> values{};
    for (int i = 0; i < RawDialogDyes; ++i)
        values[i] = float(TextToFloat(texts[i]));
    return values;
}

// The matrix decides the dye count: an empty one counts as five dyes of zeros, and a 4x4 one gives
// m_n = 4 with blanks in row 4 and column 4. A dye outside the range is clamped, so 7 becomes 3
// there.
ClPullUpEdits::ClPullUpEdits(bool fullMatrix, ClMatrix<float> matrix, int dye) : FullMatrix(fullMatrix), m_dye(dye)
{
    if (matrix.GetRowCount() == 0 || matrix.GetColCount() == 0)
        matrix = ClMatrix<float>(RawDialogDyes, RawDialogDyes, 0);
    m_n = std::min(matrix.GetRowCount(), RawDialogDyes);
    for (int i = 0; i < RawDialogDyes; ++i) {
        for (int j = 0; j < RawDialogDyes; ++j)
            Cell[i][j] = i < m_n && j < m_n && j < matrix.GetColCount() ? FloatToText(matrix.At(i, j), 4) : " ";
        Coefficient[i] = i < m_n ? "0.00" : " ";
    }
    m_dye = std::clamp(dye, 0, std::max(m_n - 1, 0));
}

void ClPullUpEdits::SelectDye(int dye)
{
    if (dye >= 0 && dye < m_n)
        m_dye = dye;
}

ClPullUpEdits::St_Refusal ClPullUpEdits::Check() const
{
    if (FullMatrix) {
        for (int i = 0; i < m_n; ++i)
            for (int j = 0; j < m_n; ++j)
                if (!IsNumber(Cell[i][j]))
                    return {true, i, j};
    } else {
        // The chosen dye's own edit is disabled, so its text must not block OK.
        for (int k = 0; k < m_n; ++k)
            if (k != m_dye && !IsNumber(Coefficient[k]))
                return {false, 0, k};
    }
    return {};
}

void ClPullUpEdits::GetValues(int &dye, ClMatrix<float> &matrix, bool &fullMatrix) const
{
    dye = m_dye;
    // A matrix that is already large enough is kept, and values outside the written cells stay as
    // the caller had them.
    if (matrix.GetRowCount() < m_n || matrix.GetColCount() < m_n)
        matrix = ClMatrix<float>(m_n, m_n, 0);
    double v = 0;
    if (FullMatrix) {
        for (int i = 0; i < m_n; ++i)
            for (int j = 0; j < m_n; ++j)
                matrix.At(i, j) = IsNumber(Cell[i][j], &v) ? float(v) : 0.0f;
    } else {
        for (int k = 0; k < m_n; ++k)
            matrix.At(0, k) = IsNumber(Coefficient[k], &v) ? float(v) : 0.0f;
    }
    fullMatrix = FullMatrix;
}

ClPullUpEdits::En_LoadResult ClPullUpEdits::LoadMatrixFile(const std::string &path)
{
    std::vector<std::vector<std::string>> texts;
    if (LowerExtension(path) == ".mtx") {
        ClMatrix<float> m;
        bool ok = false;
        try {
            ok = ReadMatrixFile(path, m);
        } catch (const XMatrixComputeError &) {
            ok = false;
        }
        if (!ok)
            return ReadFailed;
        for (int i = 0; i < m.GetRowCount(); ++i) {
            texts.emplace_back();
            for (int j = 0; j < m.GetColCount(); ++j)
                texts.back().push_back(FloatToText(m.At(i, j), 4));
        }
    } else if (!ReadTextMatrix(path, m_n, texts)) {
        return ReadFailed;
    }
    // Rows must match exactly, but wider rows pass and lose their extra columns: a 4x5 .mtx file
    // fits four dyes. The cells are written only after this check, so a refused file leaves the
    // grid untouched.
    if (int(texts.size()) != m_n || std::any_of(texts.begin(), texts.end(), [this](const auto &row) {
            return int(row.size()) < m_n;
        }))
        return SizeMismatch;
    for (int i = 0; i < m_n; ++i)
        for (int j = 0; j < m_n; ++j)
            Cell[i][j] = texts[i][j];
    return Loaded;
}

bool ReadTextMatrix(const std::string &path, int n, std::vector<std::vector<std::string>> &texts)
{
    std::ifstream in(path);
    if (!in)
        return false;
    texts.clear();
    for (int row = 0; row < n; ++row) {
        std::string line;
        // Lines after the first n are not read, so a file may carry text below its matrix.
        if (!std::getline(in, line))
            return false;
        if (line.size() > 999)
            line.resize(999);
        std::vector<std::string> fields;
        SplitText(line.c_str(), "\t ", fields);
        if (int(fields.size()) != n || !std::all_of(fields.begin(), fields.end(), [](const std::string &f) {
                return IsNumber(f);
            }))
            return false;
        texts.push_back(std::move(fields));
    }
    return true;
}

// Takes the difference of two rounded-down edges, so the rounding never leaves a gap: 100 pixels
// over 3 charts give 33, 33 and 34.
int BrowserChartHeight(int h, int n, int i) { return n > 0 ? h * (i + 1) / n - h * i / n : 0; }

// Page keys move by one sample and stop at the ends: of 5 samples, PageDown at 4 stays at 4. With
// no samples the position comes back as it was.
int BrowsePosition(En_BrowseKey key, int position, int count)
{
    if (count <= 0)
        return position;
    switch (key) {
    case En_BrowseKey::Home:
        return 0;
    case En_BrowseKey::End:
        return count - 1;
    case En_BrowseKey::PageUp:
        return std::max(0, position - 1);
    case En_BrowseKey::PageDown:
        return std::min(count - 1, position + 1);
    case En_BrowseKey::Other:
        break;
    }
    return position;
}

std::string BrowserHint(int position, int count, const std::string &name)
{
    // Positions count from 0 but are shown from 1.
    return std::to_string(position + 1) + "/" + std::to_string(count) + ": " + name;
}
