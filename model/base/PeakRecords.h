#pragma once
// Peak records (detected, sized, allele-called), their owning tables, the
// peak-quality vocabulary shared by views, reports and editors, the text of a
// peak in the peak table and in chart labels, and the binary forms of peak
// lists in project files.

#include "model/base/PeakTableColumns.h"
#include "model/base/PointerArray.h"

#include <array>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

// Channel names of dyes 0 to 4.
constexpr int DyeNameCount = 5;
extern const char *const DyeNames[DyeNameCount];
// The dye's name; empty for a dye outside 0..4.
const char *GetDyeName(int dye);

enum En_QualityClass : uint8_t { qcPass = 0, qcCheck = 1, qcUndetermined = 2, qcUnknown = 3 };
constexpr int QualityClassCount = 4;
extern const char *const QualityClassNames[QualityClassCount];
// Empty for a value outside the table (a damaged file may hold any byte).
const char *GetQualityClassName(int qualityClass);

enum En_QualityReason : uint16_t {
    qrLowScore = 0,
    qrOffLadder = 1,
    qrOutOfBin = 2,
    qrSaturateRepaired = 3,
    qrSaturatePullup = 4,
    qrBeyondPloidy = 5,
    qrBinConflict = 6,
    qrLowIntensity = 7,
    qrHighIntensity = 8,
    qrImbalance = 9,
};
constexpr int QualityReasonCount = 10;
extern const char *const QualityReasonCodes[QualityReasonCount];
extern const char *const QualityReasonNames[QualityReasonCount];
// Empty for a reason outside the table.
const char *GetQualityReasonCode(int reason);
const char *GetQualityReasonName(int reason);

// Edit operations on allele peaks; their names are the operation names of the
// allele edit-history items.
enum En_AlleleEditOperation : uint8_t {
    aeRecover = 0,
    aeEditAllele = 1,
    aeInsertAllele = 2,
    aeDeleteAllele = 3,
    aeUndeleteAllele = 4,
    aeConfirmAllele = 5,
    aeUnconfirmAllele = 6,
    aeCommentAllele = 7,
};
constexpr int AlleleEditOperationCount = 8;
extern const char *const AlleleEditOperationNames[AlleleEditOperationCount];
// Empty for an operation outside the table.
const char *GetAlleleEditOperationName(int operation);

// Default widths in pixels, rewritten by every GetPeakTableColumns call.
extern std::array<int, PeakTableColumnCount> PeakTableColumnWidths;
// Titles and default widths of the 15 peak-table columns.
void GetPeakTableColumns(std::vector<std::string> &titles, std::vector<int> &widths);

// A detected peak. Positions, starts and ends are scans; once sized they are
// tenths of a base pair on the resampled axis.
struct St_Peak {
    int32_t Dye = -1;
    int32_t Position = -1;
    int32_t Height = -1;
    int32_t Start = 0;
    int32_t End = 0;
    int32_t Area = 0;
};

// A peak that carries a size in base pairs.
struct St_SizePeak : St_Peak {
    static constexpr int CommentSize = 67;
    float Size = -1.0f;
    uint8_t Deleted = 0; // 1: deleted by the user, kept in the list
    char Comment[CommentSize] = {};
};

constexpr int PeakNameSize = 32;

// The stored part of an allele call.
struct St_AllelePeakData : St_SizePeak {
    char MarkerName[PeakNameSize] = {};
    char AlleleName[PeakNameSize] = {}; // "OL" off every bin
    float Difference = -1.0f;           // bp between the peak's size and its bin's size
    float Score = 0.0f;
    uint8_t QualityClass = qcUnknown; // stored class
    uint8_t Confirmed = 0;
    uint8_t Reserved[2] = {};
};

static_assert(sizeof(St_Peak) == 24);
static_assert(sizeof(St_SizePeak) == 96);
static_assert(sizeof(St_AllelePeakData) == 172);

// An allele call in memory.
struct St_AllelePeak : St_AllelePeakData {
    // Reason indices (En_QualityReason) in the order they were given.
    std::vector<uint16_t> QualityReasons;
    // The tallest peak of the marker, in the same table; never stored.
    St_AllelePeak *ReferencePeak = nullptr;

    // The 15 cells of the peak table.
    void GetTableRow(std::vector<std::string> &cells) const;
    // Size with the "Chart" DecimalPrecision decimals.
    std::string GetSizeText() const;
    // Chart label: the allele name, or the size text when the name is empty,
    // sizes are shown instead of names, or it is "OL" and "OL" is not marked.
    std::string GetLabel() const;
    // Copy at most 31 characters; null empties the name.
    void SetMarkerName(const char *text);
    void SetAlleleName(const char *text);
    // Copy at most 63 characters into the comment; null empties it.
    void SetComment(const char *text);
    bool IsAssigned() const;
    // The displayed class: confirmed peaks pass; with an open project a score
    // below the reject score is undetermined and one below the confirm score
    // turns a pass into a check.
    uint8_t GetQuality() const;
    // Score below the open project's confirm score (false without a project).
    bool IsLowScore() const;
    // The stored reasons, followed by qrLowScore when IsLowScore.
    std::vector<uint16_t> GetQualityReasons() const;
};

using St_PeakTable = ClPointerArray<St_Peak>;
using St_SizePeakTable = ClPointerArray<St_SizePeak>;
// The allele peaks of a layer. Its stamp is new whenever a peak is freed and
// in every copy, so that whoever keeps pointers to its peaks can tell whether
// they may be gone; no two tables share a stamp.
class St_AllelePeakTable : public ClPointerArray<St_AllelePeak> {
public:
    St_AllelePeakTable() = default;
    St_AllelePeakTable(const St_AllelePeakTable &source) : ClPointerArray(source) {}
    St_AllelePeakTable &operator=(const St_AllelePeakTable &source)
    {
        ClPointerArray::operator=(source);
        return *this;
    }

    uint64_t Stamp() const { return m_stamp; }

protected:
    void OnRemove(int, St_AllelePeak *) override { m_stamp = NewStamp(); }
    void OnClear() override { m_stamp = NewStamp(); }

private:
    static uint64_t NewStamp();
    uint64_t m_stamp = NewStamp();
};

// Score limits of the open project's processing options.
struct St_ScoreLimits {
    float RejectScore;
    float ConfirmScore;
};
// The project shell installs the source of the open project's limits; it
// answers nothing while no project is open. An empty source means no project.
using TScoreLimitsSource = std::function<std::optional<St_ScoreLimits>()>;
void SetScoreLimitsSource(TScoreLimitsSource source);
std::optional<St_ScoreLimits> GetCurrentScoreLimits();

// Same dye and position, or same marker and allele names.
bool IsSamePeak(const St_AllelePeak &a, const St_AllelePeak &b);
bool ContainsEqualPeak(const St_AllelePeakTable &table, const St_AllelePeak &peak);

// Empties target and appends the source peaks of the dye (every dye when
// dye < 0) in source order, without deleted ones when skipDeleted. The target
// does not own them. Returns the target's length.
int SelectDyePeaks(int dye, const std::vector<St_AllelePeak *> &source, std::vector<St_AllelePeak *> &target,
                   bool skipDeleted);

// Sort keys of ComparePeaks.
enum En_PeakSortKey { pskDye = 0, pskSize = 1, pskHeight = 2, pskArea = 3 };
// Three-way comparison by the primary key, then the secondary key, then the
// size; sizes closer than 0.01 bp compare equal.
int ComparePeaks(const St_AllelePeak &a, const St_AllelePeak &b, int primaryKey, int secondaryKey);
// In place, by dye and then size; equal peaks may change their order.
void SortPeaksByDyeAndSize(St_AllelePeakTable &table);

// Binary forms, little-endian: a size peak is 96 bytes, an allele peak its
// 172-byte stored part; a table is an int32 count followed by the records.
// Readers create a peak only once its bytes have been read, so a damaged count
// cannot make them allocate more than the stream holds; they return false
// (the stream failed) when the records end early, keeping the peaks read.
void WriteSizePeak(std::ostream &out, const St_SizePeak &peak);
bool ReadSizePeak(std::istream &in, St_SizePeak &peak);
void WriteAllelePeak(std::ostream &out, const St_AllelePeak &peak);
// A peak read with position 0 or below gets trunc(size x 10 + 0.5).
bool ReadAllelePeak(std::istream &in, St_AllelePeak &peak);
void WriteSizePeakTable(std::ostream &out, const St_SizePeakTable &table);
bool ReadSizePeakTable(std::istream &in, St_SizePeakTable &table);
void WriteAllelePeakTable(std::ostream &out, const St_AllelePeakTable &table);
bool ReadAllelePeakTable(std::istream &in, St_AllelePeakTable &table);
