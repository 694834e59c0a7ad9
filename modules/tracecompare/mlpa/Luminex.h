#pragma once
// ClLuminex: one Luminex bead-array CSV export: the run header, the probe
// (bead) columns and, per sample, the median fluorescence and the bead count of
// every probe; background detection and subtraction and the normalisation of
// every sample by its control genes or, failing that, by its mean.

#include "model/base/PointerArray.h"

#include <cmath>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

struct St_Luminex_Head {
    std::string Program;
    std::string Build;
    std::string Date;
    std::string Time;
    std::string SN;
    std::string Session;
    std::string Operator;
    std::string TemplateID;
    std::string TemplateName;
    std::string TemplateVersion;
    std::string TemplateDescription;
    std::string TemplateDevelopingCompany;
    std::string TemplateAuthor;
    std::string SampleVolume;
    std::string DDate;
    std::string SampleTimeout;
    std::string BatchAuthor;
    std::string BatchStartTime;
    std::string BatchStopTime;
    std::string BatchDescription;
    int SampleCount = 0; // the "Samples" line's count (the blocks may hold more rows)
    int MinEvents = 0;
};

struct St_Luminx_Probe {
    std::string Name;
    bool IsControl = false; // a control gene
};

enum : uint8_t { LuminexSample_Normal = 0, LuminexSample_Background = 1, LuminexSample_Blank = 255 };

// A missing median is NaN; a missing count is -1. A cell is missing when it
// is empty, starts with no number ("NaN", "inf") or holds a number out of the
// value's range. Index j belongs to probe j; rows may hold fewer values than
// there are probes.
constexpr int LuminexMissingCount = -1;

// The largest CSV export read: far above a plate of 384 wells with a hundred
// probes, far below what a user's memory would notice.
inline constexpr std::uintmax_t MaxLuminexFileBytes = std::uintmax_t(64) << 20;

struct St_Luminex_SampleData {
    std::string Location;
    std::string Name; // Location + "_" + the sample name
    uint8_t Type = LuminexSample_Normal;
    int TotalEvents = 0;
    std::vector<float> RawMedians;
    std::vector<float> Medians;
    std::vector<int> Counts;
    bool Normalized = false;
    float NormFactor = 0.0f;

    bool HasMedian(std::size_t j) const { return j < Medians.size() && !std::isnan(Medians[j]); }
    // Medians present (not missing).
    int ValueCount() const;
};

class ClLuminex {
public:
    // suspectCount: the program-wide suspect-count threshold the data dialog edits.
    explicit ClLuminex(int *suspectCount = nullptr) : SuspectCount(suspectCount) {}
    ClLuminex(const ClLuminex &) = delete;
    ClLuminex &operator=(const ClLuminex &) = delete;

    // Reads a CSV export: whole records of RFC 4180 cells (quoted cells keep
    // their commas, empty cells their column), values mapped to the probes by
    // column. A block's rows end at a row with an empty first cell or at the
    // next "DataType:" line. False when the file cannot be read, when a quoted
    // cell is left open and when no median row was read: LoadError says why
    // (with the line of the open quote) and the object is left empty. Only a
    // regular file of at most MaxLuminexFileBytes is opened.
    bool LoadFile(const std::string &path);
    bool Load(std::istream &in);
    const std::string &GetLoadError() const { return m_loadError; }

    // Empties Probes and Samples; the header keeps its values.
    void Clear();
    St_Luminex_SampleData *FindSample(const std::string &location) const;
    St_Luminex_SampleData *DetectBackground();
    void SetBackground(St_Luminex_SampleData *sample);
    void RestoreMedians();
    void SubtractBackground();
    void Normalize();
    bool NormalizeByControlGenes();
    bool NormalizeByMean();

    St_Luminex_Head Head;
    std::vector<St_Luminx_Probe> Probes;
    ClPointerArray<St_Luminex_SampleData> Samples; // in file order
    St_Luminex_SampleData *Background = nullptr;   // not owned
    int *SuspectCount = nullptr;                    // not owned

private:
    std::vector<int> m_probeColumns; // the column of each probe
    std::string m_loadError;
};

// Where a CSV reader stands: Line is the number of lines read so far; after a
// failed read OpenQuoteLine is the line (from 1) on which a quoted cell opened
// that never closed, 0 when the input simply ended.
struct St_CsvPosition {
    int Line = 0;
    int OpenQuoteLine = 0;
};

// One CSV record of RFC 4180: cells split at commas outside quotes, doubled
// quotes inside a quoted cell read as one, a quoted cell may span lines; CR LF
// or LF ends the record. Cells are trimmed of blanks. False at the end of the
// input with nothing read, and when a quoted cell is left open: it runs to the
// end of the input, or its closing quote is followed by more than blanks
// before the next comma or line break.
bool ReadCsvRecord(std::istream &in, std::vector<std::string> &cells, St_CsvPosition &position);

// The longest leading decimal number of the text (after blanks), 0 when it
// starts with none.
double LeadingNumber(const std::string &text);
