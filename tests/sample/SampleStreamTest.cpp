// The sample record and its chunks in project streams, and allele edit recording.

#include "SampleFixtures.h"

#include "platform/bytes/ByteStream.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

// Record writes the chunks in this order and ReadRecord reads them in the same one. The chunks
// follow each other without gaps, so a different order on one side would read the wrong bytes.
constexpr const char *ChunkTags[] = {"GRUP", "PRSN", "CaEH", "AlEH"};

class SampleStreamTest : public ::testing::Test {
protected:
    // AddAlleleEditHistory records nothing while this global switch is off. It is turned off again
    // after each test so that the setting does not reach other tests.
    void SetUp() override { FragConfig.DoDataEditHistoryRecord = true; }
    void TearDown() override { FragConfig.DoDataEditHistoryRecord = false; }

    // A sample with n allele peaks and one history per peak.
    static std::unique_ptr<ClSample> SmallSample(int n)
    {
        // Peak values are simple functions of the index, so that peaks can be told apart: peak 2
        // has dye 2, position 1020, size 102 and height 102.
        auto s = std::make_unique<ClSample>();
        for (int i = 0; i < n; ++i) {
            St_AllelePeak *p = s->AlleleData.AllelePeaks.New();
            p->Dye = i % 4;
            p->Position = 1000 + 10 * i;
            p->Size = p->Position * 0.1f;
            p->Height = 100 + i;
            p->QualityClass = qcPass;
        }
        // The history list has to be as long as the peak table, because an edit is stored under
        // the index of its peak.
        s->AlleleEditHistories.resize(size_t(n));
        return s;
    }

    // Gives the bytes of a whole sample: the main record first, then the four chunks.
    static std::string Record(const ClSample &s)
    {
        std::ostringstream out;
        ClSample::WriteToStream(out, s);
        for (const char *tag : ChunkTags)
            ClSample::WriteChunk(out, s, tag);
        return out.str();
    }

    static std::unique_ptr<ClSample> ReadRecord(const std::string &bytes)
    {
        auto s = std::make_unique<ClSample>();
        std::istringstream in(bytes);
        EXPECT_TRUE(ClSample::ReadFromStream(in, *s));
        for (const char *tag : ChunkTags)
            ClSample::ReadChunk(*s, in, tag, 0);
        // The stream must be used up exactly. Its state is checked before the peek, because
        // peeking at the end sets the end-of-file flag and good() would then be false.
        EXPECT_TRUE(in.good());
        EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
        return s;
    }

    static std::string Chunk(const ClSample &s, const char *tag)
    {
        std::ostringstream out;
        ClSample::WriteChunk(out, s, tag);
        return out.str();
    }
};

// Compares a matrix with its copy from the stream. A failed ASSERT leaves only this helper, so the
// calling test goes on with its other checks.
void ExpectSameTraces(const ClMatrixData &written, const ClMatrixData &read)
{
    ASSERT_EQ(read.Traces.GetRowCount(), written.Traces.GetRowCount());
    ASSERT_EQ(read.Traces.GetColCount(), written.Traces.GetColCount());
    for (int c = 0; c < read.Traces.GetRowCount(); ++c)
        for (int s = 0; s < read.Traces.GetColCount(); ++s)
            ASSERT_EQ(read.Traces.At(c, s), std::clamp(std::round(written.Traces.At(c, s)), 0.0f, 65535.0f))
                << c << " " << s;
    EXPECT_EQ(read.DataStart, written.DataStart);
    EXPECT_EQ(read.DataEnd, written.DataEnd);
}

TEST_F(SampleStreamTest, AnalysedSampleReadsBackWithItsCallsQualityAndHistories)
{
    auto panel = LoadIdentifilerPanel();
    auto standard = MakeIdentifilerStandard();
    auto sample = LoadRun("Positive Control.fsa", SampleType_PositiveControl, panel.get(), standard.get());
    ASSERT_TRUE(AnalyseSample(*sample, IdentifilerOptions(), IdentifilerAnalysisType));
    // From here on the sample gets the content that the analysis alone does not produce: a disable
    // reason, group keys, set quality reasons and edit histories.
    sample->DisableReason = "checked";
    sample->GroupInfo = {3, 1, 2};
    auto &peaks = sample->AlleleData.AllelePeaks.GetVector();
    // The edits below use peaks up to index 3.
    ASSERT_GT(peaks.size(), 5u);
    peaks[1]->QualityReasons = {qrBinConflict, qrLowIntensity};
    ASSERT_TRUE(ClSample::AddAlleleEditHistory(*sample, aeDeleteAllele, nullptr, *peaks[3]));
    // Peak 0 gets two edits, a comment and then a confirmation, so that the order within one
    // history is tested too.
    ASSERT_TRUE(ClSample::AddAlleleEditHistory(*sample, aeCommentAllele, "Allele chart", *peaks[0]));
    ASSERT_TRUE(ClSample::AddAlleleEditHistory(*sample, aeConfirmAllele, nullptr, *peaks[0]));
    auto *calibration = new St_CalibrationEditHistoryItem;
    calibration->OldValue = sample->MatchedPoints;
    calibration->SetOperation("Edit Calibration");
    sample->CalibrationEditHistory.Add(calibration);

    const std::string bytes = Record(*sample);
    auto read = ReadRecord(bytes);

    // Writing the copy again must give identical bytes, which covers stored fields not compared
    // one by one. The comparisons below are still needed, since a field missing from the stream
    // would not show up here.
    EXPECT_EQ(Record(*read), bytes);
    ExpectSameTraces(sample->RawData, read->RawData);
    // Allele calling has emptied this layer, so this is the case of a matrix without traces.
    ExpectSameTraces(sample->SizeData, read->SizeData);
    ExpectSameTraces(sample->AlleleData, read->AlleleData);
    EXPECT_EQ(read->Path, sample->Path);
    EXPECT_EQ(read->DisableReason, "checked");
    EXPECT_EQ(read->GetFileType(), FileType_ABI);
    EXPECT_EQ(read->MatchedPoints, sample->MatchedPoints);
    EXPECT_EQ(read->Status.SizeCallScore, sample->Status.SizeCallScore);
    EXPECT_EQ(read->Status.SampleType, SampleType_PositiveControl);
    EXPECT_EQ(read->GroupInfo.GroupNumber, 3);
    EXPECT_EQ(read->GroupInfo.ThirdKey, 2);
    EXPECT_EQ(read->SampleInfo.Name, sample->SampleInfo.Name);
    EXPECT_EQ(read->SampleInfo.DyeNames, sample->SampleInfo.DyeNames);
    EXPECT_EQ(read->SampleInfo.Lane, sample->SampleInfo.Lane);
    ASSERT_EQ(read->SampleInfo.RunInformation.size(), sample->SampleInfo.RunInformation.size());
    for (size_t i = 0; i < read->SampleInfo.RunInformation.size(); ++i) {
        EXPECT_EQ(read->SampleInfo.RunInformation[i].Key, sample->SampleInfo.RunInformation[i].Key);
        EXPECT_EQ(read->SampleInfo.RunInformation[i].Content, sample->SampleInfo.RunInformation[i].Content);
    }

    const auto &readPeaks = read->AlleleData.AllelePeaks.GetVector();
    ASSERT_EQ(readPeaks.size(), peaks.size());
    for (size_t i = 0; i < peaks.size(); ++i) {
        // Only the plain data part of the peak is compared as bytes. The cast to the base type
        // keeps the reason list out, whose pointers differ between two objects; it is compared by
        // value below.
        EXPECT_EQ(std::memcmp(static_cast<const St_AllelePeakData *>(readPeaks[i]),
                              static_cast<const St_AllelePeakData *>(peaks[i]), sizeof(St_AllelePeakData)),
                  0)
            << i;
        EXPECT_EQ(readPeaks[i]->QualityReasons, peaks[i]->QualityReasons) << i;
        EXPECT_EQ(readPeaks[i]->GetQuality(), peaks[i]->GetQuality()) << i;
    }

    ASSERT_EQ(read->AlleleEditHistories.size(), peaks.size());
    for (size_t k = 0; k < peaks.size(); ++k) {
        const St_AlleleEditHistory &a = sample->AlleleEditHistories[k], &b = read->AlleleEditHistories[k];
        ASSERT_EQ(b.GetCount(), a.GetCount()) << k;
        for (int i = 0; i < a.GetCount(); ++i) {
            // The header is compared as raw bytes, so everything it holds is covered without
            // naming its fields.
            EXPECT_EQ(b.GetItem(i)->GetHeaderBytes(), a.GetItem(i)->GetHeaderBytes());
            EXPECT_EQ(b.GetItem(i)->OldValue.Position, a.GetItem(i)->OldValue.Position);
        }
    }
    ASSERT_EQ(read->AlleleEditHistories[0].GetCount(), 2);
    // The items keep the order of recording, so the comment is item 0 although a confirmation
    // followed.
    EXPECT_EQ(read->AlleleEditHistories[0].GetItem(0)->GetOperation(), "Comment Allele");
    EXPECT_EQ(read->AlleleEditHistories[0].GetItem(0)->GetModule(), "Allele chart");
    EXPECT_EQ(read->AlleleEditHistories[3].GetItem(0)->GetOperation(), "Delete Allele");
    ASSERT_EQ(read->CalibrationEditHistory.GetCount(), 1);
    EXPECT_EQ(read->CalibrationEditHistory.GetItem(0)->OldValue, sample->MatchedPoints);
}

// Reads the same chunks in two orders. A reader that cleared more than its own part would lose the
// calibration history in one order or the allele history in the other.
TEST_F(SampleStreamTest, EachChunkKeepsWhatTheOthersRead)
{
    auto source = SmallSample(4);
    source->GroupInfo = {7, 8, 9};
    ClSample::AddAlleleEditHistory(*source, aeDeleteAllele, nullptr, *source->AlleleData.AllelePeaks.GetItem(2));
    auto *item = new St_CalibrationEditHistoryItem;
    item->OldValue = {{100, 1000}, {200, 2000}};
    source->CalibrationEditHistory.Add(item);
    const std::string alleles = Chunk(*source, "AlEH"), calibration = Chunk(*source, "CaEH");
    const std::string group = Chunk(*source, "GRUP"), reasons = Chunk(*source, "PRSN");

    for (bool calibrationFirst : {true, false}) {
        auto target = SmallSample(4);
        std::istringstream in(calibrationFirst ? calibration + alleles + group + reasons
                                               : alleles + calibration + group + reasons);
        for (const char *tag : calibrationFirst ? std::vector<const char *>{"CaEH", "AlEH", "GRUP", "PRSN"}
                                                : std::vector<const char *>{"AlEH", "CaEH", "GRUP", "PRSN"})
            EXPECT_EQ(ClSample::ReadChunk(*target, in, tag, 0), 0);
        EXPECT_EQ(target->CalibrationEditHistory.GetCount(), 1) << calibrationFirst;
        EXPECT_EQ(target->AlleleEditHistories[2].GetCount(), 1) << calibrationFirst;
        EXPECT_EQ(target->GroupInfo.SecondKey, 8);
    }
}

TEST_F(SampleStreamTest, EntriesWithIndicesOutsideTheTableCarryOnlyTheirIndex)
{
    auto target = SmallSample(2);
    std::ostringstream out;
    // The chunk starts with a 16-bit entry count. Each entry has a 16-bit peak index, and only an
    // index inside the table is followed by a 32-bit reason count and the 16-bit reasons. With two
    // peaks, -1 and 5 are outside and take two bytes each; index 1 carries two reasons.
    WritePlain(out, int16_t(3)); // three entries
    WritePlain(out, int16_t(-1));
    WritePlain(out, int16_t(5));
    WritePlain(out, int16_t(1));
    WritePlain(out, int32_t(2));
    WritePlain(out, uint16_t(qrOutOfBin));
    WritePlain(out, uint16_t(qrBeyondPloidy));
    // Reading this marker correctly proves that the chunk ended at the right byte. If a count were
    // expected after -1 or 5, the position would be off.
    WritePlain(out, int32_t(0x5A5A5A5A)); // what follows the chunk
    std::istringstream in(out.str());
    ClSample::ReadChunk(*target, in, "PRSN", 0);
    EXPECT_EQ(target->AlleleData.AllelePeaks.GetItem(1)->QualityReasons,
              (std::vector<uint16_t>{qrOutOfBin, qrBeyondPloidy}));
    int32_t next = 0;
    ASSERT_TRUE(ReadPlain(in, next));
    EXPECT_EQ(next, 0x5A5A5A5A);

    // The offset moves the stream from where the previous read ended.
    auto grouped = SmallSample(0);
    grouped->GroupInfo = {4, 5, 6};
    // Six bytes of filler precede the chunk. The test skips 2 of them and the offset of 4 skips
    // the rest, so the chunk is found at byte 6; an offset counted from the start would land at
    // byte 4.
    std::istringstream offset("junk!!" + Chunk(*grouped, "GRUP"));
    offset.ignore(2);
    ClSample::ReadChunk(*target, offset, "GRUP", 4);
    EXPECT_EQ(target->GroupInfo.GroupNumber, 4);
    EXPECT_EQ(target->GroupInfo.ThirdKey, 6);

    // Other tags read nothing and do not move the stream.
    std::istringstream other("abcd");
    // The offset of 2 is ignored too for a tag the reader does not handle, so the position stays
    // 0.
    ClSample::ReadChunk(*target, other, "PLSA", 2);
    EXPECT_EQ(other.tellg(), 0);
}

// Gives each reader a count that its bytes cannot satisfy and checks that the stream fails while
// the target keeps its earlier content. A negative calibration count is the exception: it is valid
// input for an empty list.
TEST_F(SampleStreamTest, DamagedCountsFailTheReadAndChangeNothing)
{
    auto source = SmallSample(2);
    source->AlleleData.AllelePeaks.GetItem(0)->QualityReasons = {qrLowScore};
    ClSample::AddAlleleEditHistory(*source, aeEditAllele, nullptr, *source->AlleleData.AllelePeaks.GetItem(1));
    struct Case {
        const char *name;
        const char *tag;
        std::string body;
    };
    // These helpers turn a number into its bytes in memory order, from which the chunk bodies are
    // put together.
    auto int16 = [](int16_t v) { return std::string(reinterpret_cast<const char *>(&v), 2); };
    auto int32 = [](int32_t v) { return std::string(reinterpret_cast<const char *>(&v), 4); };
    // In the first case one entry for peak 0 claims 0x7FFFFFFF reasons, but only two bytes follow.
    // In the last, one item is announced for peak 1 and 200 bytes are too few for it.
    const Case cases[] = {
        {"reason count beyond the bytes", "PRSN", int16(1) + int16(0) + int32(0x7FFFFFFF) + int16(1)},
        {"entry count beyond the bytes", "PRSN", int16(30000) + int16(0)},
        {"calibration items beyond the bytes", "CaEH", int32(0x7FFFFFFF) + std::string(100, '\0')},
        {"negative calibration item count reads none", "CaEH", int32(-5)},
        {"allele items beyond the bytes", "AlEH", int16(1) + int16(1) + int32(1000000)},
        {"allele item cut short", "AlEH", int16(1) + int16(1) + int32(1) + std::string(200, '\0')},
    };
    for (const Case &c : cases) {
        auto target = SmallSample(2);
        {
            // The target first gets valid content: a reason on peak 0, an edit on peak 1 and,
            // below, one calibration item. Only then can the checks tell whether a failed read
            // changed something.
            std::istringstream in(Chunk(*source, "PRSN") + Chunk(*source, "AlEH"));
            ClSample::ReadChunk(*target, in, "PRSN", 0);
            ClSample::ReadChunk(*target, in, "AlEH", 0);
        }
        auto *calibration = new St_CalibrationEditHistoryItem;
        calibration->OldValue = {{1, 2}};
        target->CalibrationEditHistory.Add(calibration);
        std::istringstream in(c.body);
        ClSample::ReadChunk(*target, in, c.tag, 0);
        EXPECT_EQ(target->AlleleData.AllelePeaks.GetItem(0)->QualityReasons, std::vector<uint16_t>{qrLowScore})
            << c.name;
        EXPECT_EQ(target->AlleleEditHistories[1].GetCount(), 1) << c.name;
        // The expectation depends on the text of the case name. Only the case containing "reads
        // none" expects an emptied calibration list and a stream without failure, so renaming a
        // case can change what is checked.
        const bool emptied = std::string(c.name).find("reads none") != std::string::npos;
        EXPECT_EQ(target->CalibrationEditHistory.GetCount(), emptied ? 0 : 1) << c.name;
        EXPECT_EQ(in.fail(), !emptied) << c.name;
    }
}

TEST_F(SampleStreamTest, DamagedRecordFailsWithoutAllocatingWhatItClaims)
{
    auto source = SmallSample(1);
    source->MatchedPoints = {{10, 100}, {20, 200}};
    source->SampleInfo.DyeNames = {"A", "B"};
    source->SampleInfo.RunInformation = {{"Run Name", "x"}};
    const std::string good = Record(*source);
    // Offsets of the counts in this record: four empty strings (8 bytes), three
    // empty matrices (16 bytes each) with size-peak table and allele table.
    const size_t pointCount = 8 + 16 + (16 + 4) + (16 + 4 + 4 + 172);
    // After the point count come two points of 8 bytes each and the 64-byte status block, which
    // gives 324.
    const size_t info = pointCount + 4 + 16 + 64;
    // Ten bytes further on, at 334, lies the dye count.
    const size_t dyeCount = info + 2 + 6 + 2;
    struct Case {
        const char *name;
        size_t offset;
        std::string bytes;
    } cases[] = {
        {"point count", pointCount, std::string("\xff\xff\xff\x7f", 4)},
        {"negative dye count", dyeCount, std::string("\xfe\xff", 2)},
        {"dye count beyond the bytes", dyeCount, std::string("\xff\x7f", 2)},
        {"matrix rows", 8, std::string("\xff\xff\x00\x00\xff\xff\x00\x00", 8)},
    };
    {
        // The unchanged record has to be readable, otherwise the failures below could have another
        // cause than the damaged count.
        auto check = std::make_unique<ClSample>();
        std::istringstream in(good);
        ASSERT_TRUE(ClSample::ReadFromStream(in, *check));
        EXPECT_EQ(check->MatchedPoints, source->MatchedPoints);
        EXPECT_EQ(check->SampleInfo.DyeNames, source->SampleInfo.DyeNames);
    }
    for (const Case &c : cases) {
        std::string bytes = good;
        // The replacement has the same length as the original bytes, so everything behind it stays
        // in place.
        bytes.replace(c.offset, c.bytes.size(), c.bytes);
        auto target = std::make_unique<ClSample>();
        std::istringstream in(bytes);
        EXPECT_FALSE(ClSample::ReadFromStream(in, *target)) << c.name;
        EXPECT_TRUE(target->SampleInfo.DyeNames.empty()) << c.name;
        // The limit is 2 and not 0, because the dye count lies behind the calibration points: in
        // those cases both points may have been read before the failure.
        EXPECT_LE(target->MatchedPoints.size(), 2u) << c.name;
    }
}

TEST_F(SampleStreamTest, RecordWithoutSampleInformationEndsAfterTheStatusBlock)
{
    auto source = SmallSample(0);
    source->SampleInfo.Name = "kept out";
    std::string bytes = Record(*source);
    // With no peaks and no points the sum is 88. The tag lies 16 bytes into the status block.
    const size_t tag = 8 + 16 + 20 + 24 + 4 + 16;
    // Stops the test if the layout has changed, before the wrong bytes are overwritten.
    ASSERT_EQ(bytes.substr(tag, 4), "SMPL");
    bytes.replace(tag, 4, std::string(4, '\0'));
    auto target = std::make_unique<ClSample>();
    std::istringstream in(bytes);
    ASSERT_TRUE(ClSample::ReadFromStream(in, *target));
    // The 64-byte block ends 48 bytes after the start of the tag, at 136. The sample information
    // is still in the stream, but without the tag it is left unread, and the fields keep their
    // defaults.
    EXPECT_EQ(in.tellg(), std::streampos(tag + 48));
    EXPECT_EQ(target->SampleInfo.DyeCount, 0);
    EXPECT_EQ(target->SampleInfo.Lane, -1);
    EXPECT_TRUE(target->SampleInfo.Name.empty());
}

TEST_F(SampleStreamTest, AlleleEditsAreRecordedAgainstTheirPeak)
{
    auto sample = SmallSample(5);
    St_AllelePeakTable &table = sample->AlleleData.AllelePeaks;
    St_AllelePeak outsider;
    // A peak is looked up in the sample's own table, so one that is not in it is refused.
    EXPECT_FALSE(ClSample::AddAlleleEditHistory(*sample, aeDeleteAllele, nullptr, outsider));

    ASSERT_TRUE(ClSample::AddAlleleEditHistory(*sample, aeDeleteAllele, nullptr, *table.GetItem(3)));
    ASSERT_EQ(sample->AlleleEditHistories[3].GetCount(), 1);
    EXPECT_EQ(sample->AlleleEditHistories[3].GetItem(0)->OldValue.Position, table.GetItem(3)->Position);

    // The caller inserts the peak first (the table has no hooks to bypass), then
    // records: every history moves up one place.
    St_AllelePeak *inserted = new St_AllelePeak;
    // Inserting at the front is the hardest case for the index: the peak recorded above as 3 is
    // now 4, and its history has to follow it.
    table.GetVector().insert(table.GetVector().begin(), inserted);
    ASSERT_TRUE(ClSample::AddAlleleEditHistory(*sample, aeInsertAllele, "report", *inserted));
    ASSERT_EQ(sample->AlleleEditHistories.size(), 6u);
    ASSERT_EQ(sample->AlleleEditHistories[0].GetCount(), 1);
    const St_AlleleEditHistoryItem *item = sample->AlleleEditHistories[0].GetItem(0);
    EXPECT_EQ(item->GetOperation(), "Insert Allele");
    // An inserted peak has no earlier state, so its old value is blank.
    EXPECT_EQ(item->OldValue.Position, 0);
    EXPECT_EQ(item->OldValue.Dye, 0);
    EXPECT_TRUE(item->OldValue.QualityReasons.empty());
    // The deletion recorded for the former peak 3 is now found at 4, and its old place is empty.
    EXPECT_EQ(sample->AlleleEditHistories[4].GetCount(), 1);
    EXPECT_EQ(sample->AlleleEditHistories[3].GetCount(), 0);

    FragConfig.DoDataEditHistoryRecord = false;
    // The peak is in the table, so the refusal comes from the switch alone.
    EXPECT_FALSE(ClSample::AddAlleleEditHistory(*sample, aeConfirmAllele, nullptr, *table.GetItem(1)));
    EXPECT_EQ(sample->AlleleEditHistories[1].GetCount(), 0);
}

} // namespace
