// The sample's share of project files: the sample record and its own chunks
// "GRUP", "PRSN", "CaEH" and "AlEH", and the recording of allele edits.

#include "analysis/text/TextConvert.h"
#include "model/sample/Sample.h"
#include "model/sample/PeakEditHistory.h"
#include "platform/bytes/ByteStream.h"
#include "settings/FragConfig.h"

#include <cstring>
#include <istream>
#include <memory>
#include <ostream>

namespace {

// Stored in the status record to say that a sample record follows; ReadFromStream reads no such
// record when the tag is absent.
constexpr char SampleInfoTag[4] = {'S', 'M', 'P', 'L'};
// Smallest stream forms, for checking counts against the bytes present.
constexpr int64_t MinStringBytes = 2;
constexpr size_t CalibrationItemMinBytes = St_OperationHistoryItem::HeaderSize + 4;
constexpr size_t AlleleItemBytes = St_OperationHistoryItem::HeaderSize + sizeof(St_AllelePeakData);

// Reads the fields in the order WriteSampleInfo writes them. Work goes on in a copy, so a failed
// read leaves info as it was.
bool ReadSampleInfo(std::istream &in, St_SampleInfo &info)
{
    St_SampleInfo read = info;
    int16_t reserved = 0, dyeCount = 0, pairCount = 0;
    if (!ReadPlain(in, reserved))
        return false;
    ReadLengthPrefixedString(in, read.Name);
    ReadLengthPrefixedString(in, read.Well);
    ReadLengthPrefixedString(in, read.Machine);
    if (!ReadPlain(in, read.Lane) || !ReadPlain(in, dyeCount) || !ReadPlain(in, read.StandardDye) ||
        !ReadPlain(in, read.ScanCount))
        return false;
    // The count is checked before the resize, so a damaged one cannot ask for a huge block.
    // Setting failbit lets callers see the damage on the stream as well.
    if (!CountFitsStream(in, dyeCount, MinStringBytes)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    read.DyeCount = dyeCount;
    read.DyeNames.resize(static_cast<size_t>(dyeCount));
    for (std::string &name : read.DyeNames)
        ReadLengthPrefixedString(in, name);
    if (!ReadPlain(in, read.StartDate) || !ReadPlain(in, read.EndDate) || !ReadPlain(in, read.StartTime) ||
        !ReadPlain(in, read.EndTime))
        return false;
    read.RunInformation.clear();
    if (!ReadPlain(in, pairCount))
        return false;
    // A count of zero or less leaves the list empty. A pair takes at least two empty strings,
    // hence the doubled minimum.
    if (pairCount > 0) {
        if (!CountFitsStream(in, pairCount, 2 * MinStringBytes)) {
            in.setstate(std::ios::failbit);
            return false;
        }
        read.RunInformation.resize(static_cast<size_t>(pairCount));
        for (St_KeyContent &pair : read.RunInformation) {
            ReadLengthPrefixedString(in, pair.Key);
            ReadLengthPrefixedString(in, pair.Content);
        }
    }
    // The string reads above are not tested one by one; this catches a stream that failed in any
    // of them.
    if (!in)
        return false;
    info = std::move(read);
    return true;
}

void WriteSampleInfo(std::ostream &out, const St_SampleInfo &info)
{
    WritePlain(out, int16_t(0));
    WriteLengthPrefixedString(out, info.Name);
    WriteLengthPrefixedString(out, info.Well);
    WriteLengthPrefixedString(out, info.Machine);
    WritePlain(out, info.Lane);
    // The count comes from the list itself, not from DyeCount, so it agrees with the names that
    // follow.
    WritePlain(out, static_cast<int16_t>(info.DyeNames.size()));
    WritePlain(out, info.StandardDye);
    WritePlain(out, info.ScanCount);
    for (const std::string &name : info.DyeNames)
        WriteLengthPrefixedString(out, name);
    WritePlain(out, info.StartDate);
    WritePlain(out, info.EndDate);
    WritePlain(out, info.StartTime);
    WritePlain(out, info.EndTime);
    WritePlain(out, static_cast<int16_t>(info.RunInformation.size()));
    for (const St_KeyContent &pair : info.RunInformation) {
        WriteLengthPrefixedString(out, pair.Key);
        WriteLengthPrefixedString(out, pair.Content);
    }
}

// Attaches reasons to peaks by index, so AlleleData must hold its peaks before this chunk is read.
bool ReadQualityReasons(std::istream &in, ClSample &sample)
{
    int16_t entries = 0;
    if (!ReadPlain(in, entries))
        return false;
    if (entries > 0 && !CountFitsStream(in, entries, 2)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    const auto &peaks = sample.AlleleData.AllelePeaks.GetVector();
    // Collected first and attached at the end, so that damage halfway leaves the peaks with the
    // reasons they had.
    std::vector<std::pair<size_t, std::vector<uint16_t>>> read;
    for (int e = 0; e < entries; ++e) {
        int16_t k = 0;
        if (!ReadPlain(in, k))
            return false;
        if (k < 0 || size_t(k) >= peaks.size())
            continue;
        int32_t m = 0;
        if (!ReadPlain(in, m))
            return false;
        std::vector<uint16_t> reasons;
        // A count of 0 is a valid entry and clears the peak's reasons.
        if (m > 0) {
            if (!CountFitsStream(in, m, 2)) {
                in.setstate(std::ios::failbit);
                return false;
            }
            reasons.resize(size_t(m));
            if (!ReadPlainArray(in, reasons.data(), reasons.size()))
                return false;
        }
        read.emplace_back(size_t(k), std::move(reasons));
    }
    for (auto &[k, reasons] : read)
        peaks[k]->QualityReasons = std::move(reasons);
    return true;
}

// Replaces the old history only after the records were read. Until then unique_ptr owns the items
// and frees them on failure; release passes them to the history.
bool ReadCalibrationHistory(std::istream &in, ClSample &sample)
{
    std::vector<std::unique_ptr<St_CalibrationEditHistoryItem>> items;
    if (!ReadHistoryRecords(in, CalibrationItemMinBytes, items))
        return false;
    sample.CalibrationEditHistory.Clear();
    for (auto &item : items)
        sample.CalibrationEditHistory.Add(item.release());
    return true;
}

// Fills histories by peak index. ReadFromStream sizes the list to the peak count, so it has to run
// before this chunk is read.
bool ReadAlleleHistories(std::istream &in, ClSample &sample)
{
    int16_t entries = 0;
    if (!ReadPlain(in, entries))
        return false;
    if (entries > 0 && !CountFitsStream(in, entries, 2)) {
        in.setstate(std::ios::failbit);
        return false;
    }
    const size_t count = sample.AlleleEditHistories.size();
    std::vector<std::pair<size_t, std::vector<std::unique_ptr<St_AlleleEditHistoryItem>>>> read;
    for (int e = 0; e < entries; ++e) {
        int16_t k = 0;
        if (!ReadPlain(in, k))
            return false;
        if (k < 0 || size_t(k) >= count)
            continue;
        std::vector<std::unique_ptr<St_AlleleEditHistoryItem>> items;
        if (!ReadHistoryRecords(in, AlleleItemBytes, items))
            return false;
        read.emplace_back(size_t(k), std::move(items));
    }
    for (auto &[k, items] : read) {
        St_AlleleEditHistory &history = sample.AlleleEditHistories[k];
        history.Clear();
        for (auto &item : items)
            history.Add(item.release());
    }
    return true;
}

// Writes a 32-bit count, then lets each item write itself; the history chunks read this form back
// with ReadHistoryRecords.
template <class History>
void WriteItems(std::ostream &out, const History &history)
{
    WritePlain(out, static_cast<int32_t>(history.GetCount()));
    for (const auto *item : history.GetVector())
        item->Write(out);
}

} // namespace

// Fills sample in place, so on false it may be partly loaded. The order of the reads is the file
// format and has to stay in step with WriteToStream.
bool ClSample::ReadFromStream(std::istream &in, ClSample &sample)
{
    std::string dropped;
    ReadLengthPrefixedString(in, sample.Path);
    ReadLengthPrefixedString(in, sample.DisableReason);
    // Two string slots are read only to step past them; the writer leaves them empty.
    ReadLengthPrefixedString(in, dropped);
    ReadLengthPrefixedString(in, dropped);
    if (!in || !ReadMatrixData(in, sample.RawData) || !ReadSizeData(in, sample.SizeData) ||
        !ReadAlleleData(in, sample.AlleleData))
        return false;
    int32_t n = 0;
    if (!ReadPlain(in, n))
        return false;
    if (n > 0) {
        if (!CountFitsStream(in, n, 8)) {
            in.setstate(std::ios::failbit);
            return false;
        }
        std::vector<St_Point> points(static_cast<size_t>(n));
        for (St_Point &p : points)
            if (!ReadPlain(in, p.x) || !ReadPlain(in, p.y))
                return false;
        sample.MatchedPoints = std::move(points);
    }
    if (!ReadPlain(in, sample.Status))
        return false;
    if (std::memcmp(sample.Status.Tag, SampleInfoTag, 4) == 0 && !ReadSampleInfo(in, sample.SampleInfo))
        return false;
    // The file type is not read from the stream, so it is worked out again from the loaded sample.
    sample.m_fileType = sample.DetectFileType();
    // Peak links and histories are rebuilt to suit the peaks just read. The histories start empty,
    // one per peak, and the CaEH and AlEH chunks can fill them afterwards.
    sample.AlleleData.LinkStandardPeaks(sample.SizeStandard, sample.Status.StandardDye);
    sample.AlleleEditHistories.clear();
    sample.AlleleEditHistories.resize(static_cast<size_t>(sample.AlleleData.AllelePeaks.GetCount()));
    sample.CalibrationEditHistory.Clear();
    return true;
}

void ClSample::WriteToStream(std::ostream &out, const ClSample &sample)
{
    WriteLengthPrefixedString(out, sample.Path);
    WriteLengthPrefixedString(out, sample.DisableReason);
    WriteLengthPrefixedString(out, "");
    WriteLengthPrefixedString(out, "");
    WriteMatrixData(out, sample.RawData);
    WriteSizeData(out, sample.SizeData);
    WriteAlleleData(out, sample.AlleleData);
    WritePlain(out, static_cast<int32_t>(sample.MatchedPoints.size()));
    for (const St_Point &p : sample.MatchedPoints) {
        WritePlain(out, p.x);
        WritePlain(out, p.y);
    }
    // The tag goes into a copy because sample is const and its own status must not change.
    St_SampleStatus status = sample.Status;
    std::memcpy(status.Tag, SampleInfoTag, 4);
    WritePlain(out, status);
    WriteSampleInfo(out, sample.SampleInfo);
}

namespace {

// Writes an entry for each peak, even one without reasons. Peak 3 with two reasons gives index 3,
// count 2 and then two 16-bit values.
void WriteQualityReasons(std::ostream &out, const ClSample &sample)
{
    const auto &peaks = sample.AlleleData.AllelePeaks.GetVector();
    WritePlain(out, static_cast<int16_t>(peaks.size()));
    for (size_t k = 0; k < peaks.size(); ++k) {
        WritePlain(out, static_cast<int16_t>(k));
        WritePlain(out, static_cast<int32_t>(peaks[k]->QualityReasons.size()));
        WritePlainArray(out, peaks[k]->QualityReasons.data(), peaks[k]->QualityReasons.size());
    }
}

void WriteAlleleHistories(std::ostream &out, const ClSample &sample)
{
    WritePlain(out, static_cast<int16_t>(sample.AlleleEditHistories.size()));
    for (size_t k = 0; k < sample.AlleleEditHistories.size(); ++k) {
        WritePlain(out, static_cast<int16_t>(k));
        WriteItems(out, sample.AlleleEditHistories[k]);
    }
}

// The sample's own chunks; other tags are the modules' or unknown.
struct St_SampleChunk {
    const char *Tag;
    bool (*Read)(std::istream &in, ClSample &sample); // false: damaged, the stream failed
    void (*Write)(std::ostream &out, const ClSample &sample);
};

// Lookup, ChunkTags, reading and writing go through this table, so a new chunk needs just one row
// here. The reader and writer of a row have to agree on the layout.
const St_SampleChunk SampleChunks[] = {
    {"GRUP", [](std::istream &in, ClSample &s) { return ReadPlain(in, s.GroupInfo); },
     [](std::ostream &out, const ClSample &s) { WritePlain(out, s.GroupInfo); }},
    {"PRSN", ReadQualityReasons, WriteQualityReasons},
    {"CaEH", ReadCalibrationHistory,
     [](std::ostream &out, const ClSample &s) { WriteItems(out, s.CalibrationEditHistory); }},
    {"AlEH", ReadAlleleHistories, WriteAlleleHistories},
};

// Compares exactly four bytes, so tag need not end in a zero byte.
const St_SampleChunk *FindSampleChunk(const char *tag)
{
    for (const St_SampleChunk &chunk : SampleChunks)
        if (std::memcmp(chunk.Tag, tag, 4) == 0)
            return &chunk;
    return nullptr;
}

} // namespace

// Built from the table on the first call and then kept; callers get a reference to that one list,
// in table order.
const std::vector<std::string> &ClSample::ChunkTags()
{
    static const std::vector<std::string> tags = [] {
        std::vector<std::string> all;
        for (const St_SampleChunk &chunk : SampleChunks)
            all.emplace_back(chunk.Tag);
        return all;
    }();
    return tags;
}

// offset counts from the current stream position to the chunk's data. The return value is 0 in all
// cases, so damage shows only in the state of the stream.
int ClSample::ReadChunk(ClSample &sample, std::istream &in, const char *tag, int32_t offset)
{
    const St_SampleChunk *chunk = FindSampleChunk(tag);
    if (!chunk || !in.seekg(offset, std::ios::cur))
        return 0;
    chunk->Read(in, sample);
    return 0;
}

void ClSample::WriteChunk(std::ostream &out, const ClSample &sample, const char *tag)
{
    if (const St_SampleChunk *chunk = FindSampleChunk(tag))
        chunk->Write(out, sample);
}

bool ClSample::AddAlleleEditHistory(ClSample &sample, uint8_t kind, const char *text, const St_AllelePeak &peak)
{
    return AddPeakEditHistory(sample.AlleleData.AllelePeaks, sample.AlleleEditHistories, kind, text, peak);
}

// Records an edit of a peak that is already in the table; history k belongs to peak k. Returns
// false, changing nothing, when recording is switched off or the peak is not in the table.
bool AddPeakEditHistory(const St_AllelePeakTable &table, std::vector<St_AlleleEditHistory> &histories, uint8_t kind,
                        const char *text, const St_AllelePeak &peak)
{
    if (!FragConfig.DoDataEditHistoryRecord)
        return false;
    const int k = table.IndexOf(&peak);
    if (k < 0)
        return false;
    // The new peak has already shifted its successors in the table, so the histories must shift
    // too. With four histories and a peak inserted at index 2, a new one goes in at 2 and the old
    // 2 and 3 become 3 and 4.
    if (kind == aeInsertAllele) {
        // A shorter list is first filled up to k with empty histories, since begin() + k must not
        // pass the end.
        if (size_t(k) > histories.size())
            histories.resize(size_t(k));
        // An inserted peak has no earlier state, so its first record holds a peak whose data
        // fields are zero.
        St_AllelePeak empty;
        St_AllelePeakData zero;
        std::memset(static_cast<void *>(&zero), 0, sizeof zero);
        static_cast<St_AllelePeakData &>(empty) = zero;
        auto history = histories.emplace(histories.begin() + k);
        history->Add(new St_AlleleEditHistoryItem(kind, text, empty));
        return true;
    }
    if (size_t(k) >= histories.size())
        histories.resize(size_t(k) + 1);
    histories[size_t(k)].Add(new St_AlleleEditHistoryItem(kind, text, peak));
    return true;
}
