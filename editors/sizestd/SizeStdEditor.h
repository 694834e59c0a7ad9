#pragma once
// The size-standard editor without widgets: the standard being edited (the
// library's object), the one sample shown, the matched peaks, the synthetic
// size trace, the selected size, the rows of the size table and the edits of
// sizes. The frame that shows it reads the display lists after each change.

#include "editors/sizestd/SizeStandardMatch.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ClProgressModel;
class ClSample;
class ClSizeStandard;

// The values of the "Edit Size" dialog.
struct St_SizeValues {
    float Size = 0.0f;
    bool Enabled = true;
    std::string Comment;
};

// A size as the editor shows it: one decimal.
std::string SizeText(float size);

// The size text of the "Edit Size" dialog: true with the size; otherwise the
// message to show ("Please input a float number" for text that is no number).
bool ReadSizeText(const std::string &text, float &size, std::string &message);

// trunc(size * 10 + 0.5): a size in tenths of a base pair.
int SizeTenths(float size);

// The first position of the smallest |pixels[i] - x| below limit, or -1.
int NearestPixel(const std::vector<double> &pixels, double x, double limit);

// The size table's columns: caption, width, maximum input length, editable, apply to all.
struct St_SizeTableColumn {
    const char *Caption;
    int Width;
    int MaxLength;
    bool Editable;
    bool ApplyToAll;
};
inline constexpr St_SizeTableColumn SizeTableColumns[4] = {{"No.", 55, 15, false, false},
                                                           {"Size", 80, 15, true, false},
                                                           {"Enabled", 80, 2, true, true},
                                                           {"Comments", 120, 31, true, true}};

class ClSizeStdEditor {
public:
    // A marker of the size chart: a shown size at the height of the trace.
    struct St_SizeMarker {
        int Index;
        float Size;
        float Y;
        bool Selected;
    };
    // A matched peak of the sample chart, at X = scan * 0.1 on the raw trace.
    struct St_PeakMarker {
        double X;
        double Y;
        bool Selected;
    };

    // The "Edit Size" dialog; without one every edit that asks is cancelled.
    std::function<bool(St_SizeValues &values)> AskSizeValues;

    // The dye count of the samples: no standard, not modified, the last dye shown.
    void SetDyeCount(int count);
    int GetDyeCount() const { return m_dyeCount; }
    // Counts the calls of SetDyeCount: a view shows its samples anew when it changed.
    int Generation() const { return m_generation; }
    void SetDye(int dye);
    int GetDye() const { return m_dye; }

    // The standard to edit (not owned): no selection, matched again to the sample.
    void SetSizeStandard(ClSizeStandard *standard);
    ClSizeStandard *GetSizeStandard() const { return m_standard; }
    // Marks the standard edited (its disabled list is rebuilt then) or saved.
    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    // The name bar: the standard's name, " *" when modified.
    std::string NameText() const;

    // The shown sample (not owned; null for none), matched at once.
    void SetSample(ClSample *sample);
    ClSample *GetSample() const { return m_sample; }
    // Matches the standard to the sample's processed copy; the score (0 when
    // it fails or without sample or standard). The progress window is used
    // when given.
    int MatchStandard(ClProgressModel *progress);
    void SetMatches(const std::vector<St_Point> &matches, int16_t score);
    void ClearMatches();
    const std::vector<St_Point> &Matches() const { return m_matches; }
    int16_t Score() const { return m_score; }
    std::string ScoreText() const;

    int SelectedSize() const { return m_selected; }
    // -1 clears; an index beyond the last size selects the last.
    void SelectSize(int index);

    // The synthetic trace: one bell per enabled size over heights scaled to
    // 1000 (a standard without heights gets heights of 1000).
    void BuildSizeProfile();
    const std::vector<float> &Profile() const { return m_profile; }
    std::vector<St_SizeMarker> SizeMarkers() const;
    std::vector<St_PeakMarker> PeakMarkers() const;
    // The size chart's top axis after a new standard (0 .. last + 20 % of the
    // span) and after an undone zoom (0 .. last + 10); false without sizes.
    bool InitialSizeRange(double &low, double &high) const;
    bool UndoZoomSizeRange(double &low, double &high) const;
    // The window moved so that the selected size is in view.
    void ScrollToSelected(double &low, double &high) const;

    // The rows of the size table: size, enabled flag, comment.
    std::vector<std::vector<std::string>> TableRows() const;

    // The edits. Each checks the right "Edit Size" first. Sizes stay ascending
    // and unique by tenths; an edited size moves to its place, still selected.
    bool InsertSize(float initial, int scan);
    bool EditSelectedSize();
    bool DeleteSelectedSize();
    // A committed cell of the size table (index of the size, table column
    // 1..3); newText receives the text the cell shows. False when refused.
    bool CellEdited(int index, int column, const std::string &oldText, std::string &newText);

    // The size suggested for a clicked scan, from the nearest match.
    float SuggestedSizeAtScan(int scan) const;
    // The size the pixel is nearest to (less than 5 pixels away): of the
    // enabled sizes, by their pixels; of the matches, by theirs.
    int SizeNearPixel(const std::function<double(float size)> &pixelOfSize, double x) const;
    int MatchNearPixel(const std::function<double(int scan)> &pixelOfScan, double x) const;

private:
    bool HasSizes() const;
    // The standard when the right is granted and a size is selected, its lists of one length.
    ClSizeStandard *StandardOfSelectedSize();
    int IndexOfTenths(int tenths, int except) const;
    // Puts size i at its place by size; returns its new index.
    int ResortSize(int index);
    void RematchQuietly();
    const St_MatchTrace &Trace();

    ClSizeStandard *m_standard = nullptr;
    ClSample *m_sample = nullptr;
    int m_dyeCount = 0;
    int m_generation = 0;
    int m_dye = 0;
    bool m_modified = false;
    int m_selected = -1;
    std::vector<float> m_profile;
    std::vector<St_Point> m_matches;
    int16_t m_score = 0;
    // The processed copy of the sample's dye, made once per sample and dye.
    St_MatchTrace m_trace;
    bool m_traceValid = false;
};
