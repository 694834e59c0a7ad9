/*
 * Turns peaks into table cells and labels, judges their quality, orders them, and writes and reads
 * them as binary records. The quality shown is not simply the stored class: it is worked out at
 * each call from the score and the limits delivered by the installed source. Records are packed
 * field by field and unpacked in the same order, with a table being a count followed by its
 * records. A record is read into a copy first, so one cut short leaves the caller's peak as it
 * was.
 */
#include "model/base/PeakRecords.h"

#include "analysis/text/TextConvert.h"
#include "model/base/DisplaySettings.h"
#include "model/base/PeakSites.h"
#include "platform/bytes/ByteStream.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>

// The position in this and the following name tables is the stored number, so entries must not be
// reordered.
const char *const DyeNames[DyeNameCount] = {"Blue", "Green", "Yellow", "Red", "Orange"};

const char *const QualityClassNames[QualityClassCount] = {"Pass", "Check", "Undetermined", "Unknown"};

const char *const QualityReasonCodes[QualityReasonCount] = {"LS", "OL", "OB", "SR", "SP",
                                                            "PL", "BC", "LO", "HI", "IMB"};

const char *const QualityReasonNames[QualityReasonCount] = {
    "Low Score",   "Off Ladder",   "Out of Bin",    "Saturate Repaired", "Saturate Pullup",
    "Beyond Ploidy", "Bin Conflict", "Low Intensity", "High Intensity",  "Imbalance"};

const char *const AlleleEditOperationNames[AlleleEditOperationCount] = {
    "Recover",          "Edit Allele",    "Insert Allele",    "Delete Allele",
    "Undelete Allele",  "Confirm Allele", "Unconfirm Allele", "Comment Allele"};

namespace {

// The order must match the ptc constants by which GetTableRow fills its cells, and the widths
// below.
const char *const PeakTableTitles[PeakTableColumnCount] = {
    "Dye",     "Size",    "Height", "Ht_Ratio", "Area",  "Ar_Ratio", "Marker",         "Allele",
    "Difference", "Quality", "Score", "Start",   "End",   "Comments", "Quality Reasons"};

constexpr std::array<int, PeakTableColumnCount> DefaultColumnWidths = {50, 46, 48, 56, 56, 56, 72, 50,
                                                                      72, 60, 50, 50, 50, 120, 80};

// The table's length is deduced from the array. An index out of range gives an empty string, never
// null, so callers can assign the result to a std::string or test its first character.
template <std::size_t N>
const char *Lookup(const char *const (&table)[N], int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < N ? table[index] : "";
}

// A local static is built at first use, so the source can be installed even while other globals
// are still being initialised.
TScoreLimitsSource &ScoreLimitsSource()
{
    static TScoreLimitsSource source;
    return source;
}

int Sign(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// The integers are widened to double before subtracting, so a large difference cannot overflow.
int CompareKey(const St_AllelePeak &a, const St_AllelePeak &b, int key)
{
    switch (key) {
    case pskDye:
        return Sign(double(a.Dye) - double(b.Dye));
    case pskHeight:
        return Sign(double(a.Height) - double(b.Height));
    case pskArea:
        return Sign(double(a.Area) - double(b.Area));
    default:
        // Sizes are compared in whole hundredths: 100.004 and 100.000 differ by 0.4 of a
        // hundredth, which is cut to 0 and counts as equal, while 100.02 sorts after 100.00.
        return Sign(std::trunc((double(a.Size) - double(b.Size)) * 100.0));
    }
}

// A peak record or count cut short.
class XShortRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using ClPeakReader = ClRecordReader<XShortRecord>;

// The order and width of these fields are the stored format. UnpackSizePeak must be changed
// together with it.
void PackSizePeak(ClRecordWriter &w, const St_SizePeak &p)
{
    w.I32(p.Dye);
    w.I32(p.Position);
    w.I32(p.Height);
    w.I32(p.Start);
    w.I32(p.End);
    w.I32(p.Area);
    w.F32(p.Size);
    w.U8(p.Deleted);
    w.Bytes(p.Comment, sizeof p.Comment);
}

// Copies a text field's bytes as stored and keeps it terminated.
void ReadTextField(ClPeakReader &r, char *field, std::size_t n)
{
    // Overwrites the last byte, so a field stored without a terminator loses its last character
    // but can be used as a C string.
    r.Bytes(field, n);
    field[n - 1] = '\0';
}

void UnpackSizePeak(ClPeakReader &r, St_SizePeak &p)
{
    p.Dye = r.I32();
    p.Position = r.I32();
    p.Height = r.I32();
    p.Start = r.I32();
    p.End = r.I32();
    p.Area = r.I32();
    p.Size = r.F32Within(MaxStoredSizeBp);
    p.Deleted = r.U8();
    ReadTextField(r, p.Comment, sizeof p.Comment);
}

// Reads one record into a copy of `record`, which takes it only when the
// stream held all of it.
template <class T, class Unpack>
bool ReadRecord(std::istream &in, T &record, Unpack unpack)
{
    // Starting from the caller's record, not from an empty one, keeps the members that the stream
    // does not carry.
    T read = record;
    try {
        ClPeakReader r(in);
        unpack(r, read);
    } catch (const XShortRecord &) {
        // Only a short record is turned into false; any other exception passes through to the
        // caller.
        return false;
    }
    record = std::move(read);
    return true;
}

bool ReadCount(std::istream &in, int32_t &count)
{
    return ReadRecord(in, count, [](ClPeakReader &r, int32_t &value) { value = r.I32(); });
}

void WriteCount(std::ostream &out, int count)
{
    ClRecordWriter w(out);
    w.I32(count);
}

} // namespace

uint64_t St_AllelePeakTable::NewStamp()
{
    // Tables are filled and emptied on the workers too.
    static std::atomic<uint64_t> last{0};
    // One counter serves all tables, so no two calls get the same stamp. The first is 1, which
    // leaves 0 free.
    return ++last;
}

const char *GetDyeName(int dye) { return Lookup(DyeNames, dye); }
const char *GetQualityClassName(int qualityClass) { return Lookup(QualityClassNames, qualityClass); }
const char *GetQualityReasonCode(int reason) { return Lookup(QualityReasonCodes, reason); }
const char *GetQualityReasonName(int reason) { return Lookup(QualityReasonNames, reason); }
const char *GetAlleleEditOperationName(int operation) { return Lookup(AlleleEditOperationNames, operation); }

std::array<int, PeakTableColumnCount> PeakTableColumnWidths = DefaultColumnWidths;

// Besides filling both lists it sets the shared PeakTableColumnWidths back to the defaults, so
// widths changed there are lost with this call.
void GetPeakTableColumns(std::vector<std::string> &titles, std::vector<int> &widths)
{
    titles.resize(PeakTableColumnCount);
    widths.resize(PeakTableColumnCount);
    PeakTableColumnWidths = DefaultColumnWidths;
    for (std::size_t i = 0; i < PeakTableColumnCount; ++i) {
        titles[i] = PeakTableTitles[i];
        widths[i] = DefaultColumnWidths[i];
    }
}

void SetScoreLimitsSource(TScoreLimitsSource source) { ScoreLimitsSource() = std::move(source); }

// Asks the source anew at each call, so changed limits take effect at once. The result is empty
// when no source is installed or when the source itself has no limits.
std::optional<St_ScoreLimits> GetCurrentScoreLimits()
{
    const TScoreLimitsSource &source = ScoreLimitsSource();
    return source ? source() : std::nullopt;
}

// Every row has the full number of cells. Without a reference peak the two ratio cells stay empty.
void St_AllelePeak::GetTableRow(std::vector<std::string> &cells) const
{
    cells.assign(PeakTableColumnCount, std::string());
    cells[ptcDye] = GetDyeName(Dye);
    cells[ptcSize] = GetSizeText();
    cells[ptcHeight] = std::to_string(Height);
    cells[ptcArea] = std::to_string(Area);
    if (ReferencePeak) {
        // Dividing as double keeps the fraction: 750 against 1000 gives 0.75, where integer
        // division would give 0.
        cells[ptcHtRatio] = FloatToText(double(Height) / double(ReferencePeak->Height), 2);
        cells[ptcArRatio] = FloatToText(double(Area) / double(ReferencePeak->Area), 2);
    }
    cells[ptcMarker] = MarkerName;
    cells[ptcAllele] = AlleleName;
    // Shown without its sign, so the cell tells how far off the peak is but not in which
    // direction.
    cells[ptcDifference] = FloatToText(std::fabs(Difference), 1);
    cells[ptcQuality] = GetQualityClassName(GetQuality());
    cells[ptcScore] = FloatToText(Score, 1);
    // Start and End are shown at a tenth of their stored value: 2534 appears as 253.4.
    cells[ptcStart] = FloatToText(Start * 0.1, 1);
    cells[ptcEnd] = FloatToText(End * 0.1, 1);
    cells[ptcComments] = Comment;
    std::string codes;
    for (uint16_t reason : GetQualityReasons()) {
        const char *code = GetQualityReasonCode(reason);
        // A reason without a known code is passed over before the separator is added, so it leaves
        // no stray comma.
        if (!*code)
            continue;
        if (!codes.empty())
            codes += ", ";
        codes += code;
    }
    cells[ptcQualityReasons] = codes;
}

std::string St_AllelePeak::GetSizeText() const { return FloatToText(Size, GetDisplaySettings().DecimalPrecision()); }

// The size takes the allele's place in three cases: there is no name, the settings ask for sizes,
// or the name is "OL" and that mark is switched off.
std::string St_AllelePeak::GetLabel() const
{
    const bool offLadder = std::strcmp(AlleleName, "OL") == 0;
    const IDisplaySettings &display = GetDisplaySettings();
    if (AlleleName[0] == '\0' || display.UseSizeForAllele() || (offLadder && !display.MarkOffAlleleOL()))
        return GetSizeText();
    return AlleleName;
}

void St_AllelePeak::SetMarkerName(const char *text) { CopyStringN(MarkerName, text, sizeof MarkerName); }

void St_AllelePeak::SetAlleleName(const char *text) { CopyStringN(AlleleName, text, sizeof AlleleName); }

void St_AllelePeak::SetComment(const char *text) { CopyStringN(Comment, text, 64); }

bool St_AllelePeak::IsAssigned() const { return MarkerName[0] != '\0' && AlleleName[0] != '\0'; }

// The order of the tests is the rule: a confirmed peak passes whatever its score, and without
// limits the stored class holds. With limits of 20 and 50, a score of 10 gives Undetermined for
// any class, and a score of 30 lowers Pass to Check but leaves the other classes as they are. A
// score equal to a limit is not below it.
uint8_t St_AllelePeak::GetQuality() const
{
    if (Confirmed)
        return qcPass;
    const std::optional<St_ScoreLimits> limits = GetCurrentScoreLimits();
    if (!limits)
        return QualityClass;
    if (Score < limits->RejectScore)
        return qcUndetermined;
    if (Score < limits->ConfirmScore)
        return QualityClass == qcPass ? uint8_t(qcCheck) : QualityClass;
    return QualityClass;
}

// Looks at the score alone: a confirmed peak can still be low. Without limits no score is low.
bool St_AllelePeak::IsLowScore() const
{
    const std::optional<St_ScoreLimits> limits = GetCurrentScoreLimits();
    return limits && Score < limits->ConfirmScore;
}

// The low score is added to a copy, so the stored reasons do not grow with repeated calls and the
// entry follows the current limits.
std::vector<uint16_t> St_AllelePeak::GetQualityReasons() const
{
    std::vector<uint16_t> reasons = QualityReasons;
    if (IsLowScore())
        reasons.push_back(qrLowScore);
    return reasons;
}

// Either test is enough: the same place in the same dye, or the same marker and allele names even
// at another position.
bool IsSamePeak(const St_AllelePeak &a, const St_AllelePeak &b)
{
    if (a.Dye == b.Dye && a.Position == b.Position)
        return true;
    return std::strcmp(a.MarkerName, b.MarkerName) == 0 && std::strcmp(a.AlleleName, b.AlleleName) == 0;
}

bool ContainsEqualPeak(const St_AllelePeakTable &table, const St_AllelePeak &peak)
{
    for (const St_AllelePeak *p : table.GetVector())
        if (IsSamePeak(*p, peak))
            return true;
    return false;
}

// A negative dye selects all dyes. The target receives the same pointers, not copies, and is
// cleared first, so it must not be the source vector itself.
int SelectDyePeaks(int dye, const std::vector<St_AllelePeak *> &source, std::vector<St_AllelePeak *> &target,
                   bool skipDeleted)
{
    target.clear();
    for (St_AllelePeak *p : source)
        if ((dye < 0 || p->Dye == dye) && !(skipDeleted && p->Deleted))
            target.push_back(p);
    return static_cast<int>(target.size());
}

// Size is the final tie-break, so the result is 0 only for peaks less than a hundredth apart in
// size that also agree in both keys.
int ComparePeaks(const St_AllelePeak &a, const St_AllelePeak &b, int primaryKey, int secondaryKey)
{
    if (const int d = CompareKey(a, b, primaryKey))
        return d;
    if (secondaryKey != pskSize)
        if (const int d = CompareKey(a, b, secondaryKey))
            return d;
    return CompareKey(a, b, pskSize);
}

// Reorders the pointers and leaves the peaks where they are, so pointers to single peaks stay
// valid. A shell sort does not preserve the order of equal peaks.
void SortPeaksByDyeAndSize(St_AllelePeakTable &table)
{
    std::vector<St_AllelePeak *> &peaks = table.GetVector();
    ShellSortBy(peaks.data(), static_cast<int>(peaks.size()), [](const St_AllelePeak *a, const St_AllelePeak *b) {
        return ComparePeaks(*a, *b, pskDye, pskSize) < 0;
    });
}

void WriteSizePeak(std::ostream &out, const St_SizePeak &peak)
{
    ClRecordWriter w(out);
    PackSizePeak(w, peak);
}

bool ReadSizePeak(std::istream &in, St_SizePeak &peak)
{
    return ReadRecord(in, peak, [](ClPeakReader &r, St_SizePeak &p) { UnpackSizePeak(r, p); });
}

// The quality reasons and the reference peak are not part of the record, so they do not survive
// writing and reading.
void WriteAllelePeak(std::ostream &out, const St_AllelePeak &peak)
{
    ClRecordWriter w(out);
    PackSizePeak(w, peak);
    w.Bytes(peak.MarkerName, sizeof peak.MarkerName);
    w.Bytes(peak.AlleleName, sizeof peak.AlleleName);
    w.F32(peak.Difference);
    w.F32(peak.Score);
    w.U8(peak.QualityClass);
    w.U8(peak.Confirmed);
    w.Bytes(peak.Reserved, sizeof peak.Reserved);
}

// Reads the fields in the order WriteAllelePeak wrote them. On false the caller's peak is
// unchanged.
bool ReadAllelePeak(std::istream &in, St_AllelePeak &peak)
{
    if (!ReadRecord(in, peak, [](ClPeakReader &r, St_AllelePeak &p) {
            UnpackSizePeak(r, p);
            ReadTextField(r, p.MarkerName, sizeof p.MarkerName);
            ReadTextField(r, p.AlleleName, sizeof p.AlleleName);
            p.Difference = r.F32Within(MaxStoredSizeBp);
            p.Score = r.F32Within(MaxStoredValue);
            p.QualityClass = r.U8();
            p.Confirmed = r.U8();
            p.Reserved[0] = r.U8();
            p.Reserved[1] = r.U8();
        }))
        return false;
    // A record without a usable position gets one derived from its size.
    if (peak.Position <= 0)
        peak.Position = SizeToTenths(peak.Size);
    return true;
}

void WriteSizePeakTable(std::ostream &out, const St_SizePeakTable &table)
{
    WriteCount(out, table.GetCount());
    for (const St_SizePeak *p : table.GetVector())
        WriteSizePeak(out, *p);
}

void WriteAllelePeakTable(std::ostream &out, const St_AllelePeakTable &table)
{
    WriteCount(out, table.GetCount());
    for (const St_AllelePeak *p : table.GetVector())
        WriteAllelePeak(out, *p);
}

namespace {

template <class TPeak, class TRead>
bool ReadTable(std::istream &in, ClPointerArray<TPeak> &table, TRead read)
{
    // The old contents go before anything is read, so a failed read leaves the records that came
    // before the break, not the former table.
    table.Clear();
    int32_t count = 0;
    if (!ReadCount(in, count))
        return false;
    // The count is not used to reserve memory, so one that is too large simply fails at the end of
    // the stream. A negative count gives an empty table and true.
    for (int32_t i = 0; i < count; ++i) {
        TPeak peak;
        if (!read(in, peak))
            return false;
        *table.New() = std::move(peak);
    }
    return true;
}

} // namespace

bool ReadSizePeakTable(std::istream &in, St_SizePeakTable &table)
{
    return ReadTable(in, table, [](std::istream &s, St_SizePeak &p) { return ReadSizePeak(s, p); });
}

bool ReadAllelePeakTable(std::istream &in, St_AllelePeakTable &table)
{
    return ReadTable(in, table, [](std::istream &s, St_AllelePeak &p) { return ReadAllelePeak(s, p); });
}
