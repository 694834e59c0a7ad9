#pragma once
// The logic of the raw-data dialogs: the per-dye intensity coefficients, the
// pull-up correction coefficients with their matrix files, and the browsing
// of the all-colour browser.

#include "wavemill/Matrix.h"

#include <array>
#include <string>
#include <vector>

constexpr int RawDialogDyes = 5;

// The edit that refuses OK (all five, disabled ones too, in dye order) and
// the warning it shows; -1 when every coefficient is a number above 0.
int CheckIntensityCoefficients(const std::array<std::string, RawDialogDyes> &texts, std::string &message);
// The coefficients of checked texts.
std::array<float, RawDialogDyes> IntensityCoefficientsOf(const std::array<std::string, RawDialogDyes> &texts);

// The values the pull-up dialog shows and edits.
class ClPullUpEdits {
public:
    enum En_LoadResult { Loaded, ReadFailed, SizeMismatch };
    struct St_Refusal {
        bool Grid = true; // a matrix cell (Row, Col), else single-dye coefficient Col
        int Row = -1;
        int Col = -1;
        explicit operator bool() const { return Col >= 0; }
    };

    ClPullUpEdits(bool fullMatrix, ClMatrix<float> matrix, int dye);

    int DyeCount() const { return m_n; }
    int ChosenDye() const { return m_dye; }
    bool FullMatrix = true;
    // A dye is not cut by itself: its own single-dye edit is disabled.
    void SelectDye(int dye);
    bool IsCoefficientEnabled(int dye) const { return dye < m_n && dye != m_dye; }

    std::string Cell[RawDialogDyes][RawDialogDyes]; // "" beyond the dye count
    std::string Coefficient[RawDialogDyes];

    // The first edit whose text is no number (only the enabled ones count).
    St_Refusal Check() const;
    // On OK: the dye, the matrix (single-dye mode: row 0) and the mode.
    void GetValues(int &dye, ClMatrix<float> &matrix, bool &fullMatrix) const;
    // A ".mtx" file (any case) as an ABI matrix, anything else as a text
    // matrix; the grid takes the values only when the sizes match.
    En_LoadResult LoadMatrixFile(const std::string &path);

private:
    int m_n;
    int m_dye;
};

// n lines of n numbers split at tabs and blanks; the texts as written. False
// when the file does not open, a line is missing or holds other than n numbers.
bool ReadTextMatrix(const std::string &path, int n, std::vector<std::vector<std::string>> &texts);

// Browsing of the all-colour browser over count samples.
// Height of chart i of n sharing h pixels (the heights add up to h).
int BrowserChartHeight(int h, int n, int i);
enum class En_BrowseKey { Home, End, PageUp, PageDown, Other };
int BrowsePosition(En_BrowseKey key, int position, int count);
// "3/3: name"
std::string BrowserHint(int position, int count, const std::string &name);
