// The project file (.BXF, .BFP): header, sample-list block, settings block,
// comments, per-sample chunks and the data-description table. Every count and
// offset read is checked against the bytes present; saving replaces the file
// as a whole.
#include "analysis/text/TextConvert.h"
#include "settings/ProjectFileHeader.h"
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleSteps.h"
#include "moduleseam/AnalysisTypes.h"
#include "moduleseam/Module.h"
#include "platform/bytes/ByteStream.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/RegularFile.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>

namespace {

// The format this program writes; readers take 91 to it.
constexpr uint16_t WrittenFormat = 289;
constexpr uint16_t OldestFormat = 91;
// Fixed width of the path field, including at least one terminating zero, so the longest path that
// can be saved has 259 characters.
constexpr std::size_t SourcePathSize = 260;
constexpr char PlusATag[4] = {'P', 'L', 'S', 'A'};

// Locates one chunk of one sample, or carries a value of the project directly.
struct St_DataDescriptionRecord {
    int32_t SampleIndex; // -1 for a record of the project
    char Tag[4];
    int32_t Value; // a sample's chunk offset, or a project record's value
};
// Records go to and from the file as raw bytes, so padding or a resized field would break the
// layout: 4 + 4 + 4 = 12.
static_assert(sizeof(St_DataDescriptionRecord) == 12);

std::string FileNameOf(const std::string &path)
{
    return std::filesystem::path(path).filename().string();
}

// Offsets in the file are 32-bit.
constexpr const char *TooLarge = "the project is larger than a project file can hold (2 GiB)";
// Wraps the tag because a plain array cannot be a vector element. The tag has no terminating zero
// and must be compared over exactly four bytes.
struct St_Tag {
    char Text[4];
};

// The sample's own chunk tags, written through the sample steps.
const std::vector<St_Tag> &SampleChunkTags()
{
    // Built once, on first use. Each tag string must have at least four characters, since the copy
    // takes four without checking.
    static const std::vector<St_Tag> tags = [] {
        std::vector<St_Tag> all;
        for (const std::string &tag : ClSample::ChunkTags()) {
            St_Tag t{};
            std::memcpy(t.Text, tag.data(), 4);
            all.push_back(t);
        }
        return all;
    }();
    return tags;
}

bool IsSampleChunk(const char (&tag)[4])
{
    for (const St_Tag &own : SampleChunkTags())
        if (std::memcmp(own.Text, tag, 4) == 0)
            return true;
    return false;
}

// The modules' chunks; none takes a tag of the sample's own.
std::vector<const St_ChunkDef *> ModuleChunks()
{
    std::vector<const St_ChunkDef *> chunks = RegisteredChunks();
    std::erase_if(chunks, [](const St_ChunkDef *chunk) { return IsSampleChunk(chunk->Tag); });
    return chunks;
}

// Returns null for a tag that no module registered, and also for the sample's own tags, which
// ModuleChunks filters out.
const St_ChunkDef *FindModuleChunk(const char (&tag)[4])
{
    for (const St_ChunkDef *chunk : ModuleChunks())
        if (std::memcmp(chunk->Tag, tag, 4) == 0)
            return chunk;
    return nullptr;
}

} // namespace

// Appends to the list, so the caller must empty it first. A sample that cannot be read clears the
// whole list, so no partial list is left behind.
bool ClSampleArray::ReadFromStream(std::istream &stream)
{
    DyeCount = 0;
    StandardDye = 0;
    ClSampleSteps *steps = GetSampleSteps();
    int32_t state = 0;
    char source[SourcePathSize];
    int32_t count = 0;
    if (!ReadPlain(stream, state) || !ReadPlainArray(stream, source, sizeof source) || !ReadPlain(stream, count))
        return false;
    // Every sample record takes more than one byte.
    if (count < 0 || count > std::max<std::int64_t>(StreamBytesLeft(stream), 0))
        return false;
    for (int32_t i = 0; i < count; ++i) {
        ClSample *sample = AddNewSample();
        if (!steps->ReadFromStream(stream, *sample)) {
            Clear();
            return false;
        }
        // Shows the share of samples before this one: with 8 samples, i = 3 gives 300 / 8 = 37. An
        // empty list never gets here, so there is no division by zero.
        ProgressDlg->SetPosition(i * 100 / count);
    }
    ProcessState = state;
    // The length is bounded by the field, because a file may hold 260 bytes without a terminating
    // zero.
    SourcePath.assign(source, strnlen(source, sizeof source));
    if (GetCount() > 0) {
        // The dye count is not stored in this block but taken from the first sample's trace rows,
        // and the last dye becomes the standard: 5 rows give dye 4. ReadProjectFile later applies
        // the standard color from the settings.
        DyeCount = GetItem(0)->RawData.Traces.GetRowCount();
        if (DyeCount > 1)
            StandardDye = DyeCount - 1;
    }
    return true;
}

// Must write the fields in the order and widths ReadFromStream expects: state, path field, count,
// samples.
bool ClSampleArray::WriteToStream(std::ostream &stream) const
{
    ClSampleSteps *steps = GetSampleSteps();
    // Refused rather than cut short; a path of 260 characters would leave no room for the
    // terminating zero.
    if (SourcePath.size() >= SourcePathSize)
        return false;
    WritePlain(stream, static_cast<int32_t>(ProcessState));
    char source[SourcePathSize] = {};
    std::memcpy(source, SourcePath.data(), SourcePath.size());
    WritePlainArray(stream, source, sizeof source);
    WritePlain(stream, static_cast<int32_t>(GetCount()));
    for (const ClSample *sample : GetVector())
        if (!steps->WriteToStream(stream, *sample))
            return false;
    return static_cast<bool>(stream);
}

// Builds the whole file in memory and touches the path only at the end, so a failure while
// gathering data cannot harm an existing file. Chunks come after the comments, and the table that
// lists their offsets comes after the chunks.
bool ClProject::WriteProjectFile(const std::string &path)
{
    ClSampleSteps *steps = GetSampleSteps();
    // Checked before anything is built, so this failure can name the limit.
    if (Comments.size() > MaxCountedStringLength) {
        ShowError("The project comments are too long to be saved (at most " +
                  std::to_string(MaxCountedStringLength) + " characters).");
        return false;
    }
    // Every other failure is reported with its reason; the file, the file name
    // and the modified flag stay as they were.
    const auto fail = [&path](const std::string &reason) {
        ShowError("The project could not be saved to " + path + ": " + reason);
        return false;
    };
    std::ostringstream out(std::ios::binary);
    St_ProjectFileHeader header;
    InitProjectFileHeader(header);
    header.FormatNumber = WrittenFormat;
    WritePlain(out, header);
    // ReadProjectFile reads these three blocks in the same order, with no offsets to find them by.
    if (!Samples.WriteToStream(out) || !WriteProjectSettings(out, *this) || !WriteLengthPrefixedString(out, Comments))
        return fail("the project data could not be written");

    std::vector<St_DataDescriptionRecord> records;
    const std::vector<const St_ChunkDef *> moduleChunks = ModuleChunks();
    for (int i = 0; i < Samples.GetCount(); ++i) {
        const ClSample &sample = *Samples.GetItem(i);
        // Returns false only when the save must stop, and fail has then already shown the message.
        // A writer with nothing to store still yields true.
        auto add = [&](const char (&tag)[4], auto write) {
            // Taken before the chunk is written, so it is the chunk's first byte. The limit is
            // tested before the value is narrowed to 32 bits.
            const std::streamoff offset = out.tellp();
            if (offset > std::numeric_limits<int32_t>::max())
                return fail(TooLarge);
            // A chunk whose writer returns false gets no record, so the reader never looks for it.
            if (write()) {
                St_DataDescriptionRecord record{i, {}, static_cast<int32_t>(offset)};
                std::memcpy(record.Tag, tag, 4);
                records.push_back(record);
            }
            return true;
        };
        for (const St_Tag &tag : SampleChunkTags())
            if (!add(tag.Text, [&] { return steps->WriteChunk(out, sample, tag.Text); }))
                return false;
        for (const St_ChunkDef *chunk : moduleChunks)
            if (!add(chunk->Tag, [&] {
                    // Only a chunk with content leaves bytes in the file.
                    std::ostringstream body(std::ios::binary);
                    // Written to a separate buffer so that bytes from a writer that then returns
                    // false are dropped. Positions the module sees in this stream count from its
                    // own chunk, not from the start of the file.
                    if (!chunk->Write || !chunk->Write(body, sample))
                        return false;
                    const std::string bytes = std::move(body).str();
                    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
                    return true;
                }))
                return false;
    }
    // Index -1 marks a record of the project, with the value stored in place of an offset. It is
    // added even without samples, so a saved table always has at least one record.
    St_DataDescriptionRecord plusA{-1, {}, Options.DoPlusAPeakClear ? 1 : 0};
    std::memcpy(plusA.Tag, PlusATag, 4);
    records.push_back(plusA);

    const std::streamoff tableOffset = out.tellp();
    if (tableOffset > std::numeric_limits<int32_t>::max())
        return fail(TooLarge);
    St_DataDescriptionHead head;
    InitDataDescriptionHead(head);
    head.RecordCount = static_cast<int32_t>(records.size());
    WritePlain(out, head);
    for (const St_DataDescriptionRecord &record : records)
        WritePlain(out, record);
    // One check covers all the writes above, since a failed stream stays failed.
    if (!out)
        return fail("the project data could not be written");

    std::string bytes = std::move(out).str();
    const int32_t table = static_cast<int32_t>(tableOffset);
    // The header was written before the table's position was known, so the field is filled in
    // here: a table starting at byte 5000 puts 5000 there.
    std::memcpy(bytes.data() + offsetof(St_ProjectFileHeader, DataDescriptionOffset), &table, sizeof table);
    std::string reason;
    if (!WriteFileAtomically(path, bytes, &reason))
        return fail(reason);
    // Name and flag change only once the file is in place.
    FileName = path;
    Modified = false;
    return true;
}

namespace {

// Step 14: the chunk table. False when it is damaged; what was read stays.
bool ReadDataDescriptions(std::istream &in, ClProject &project, int32_t tableOffset, std::streamoff fileSize)
{
    // The head must fit between the offset and the end of the file. For a file smaller than the
    // head the right side is negative, so every offset is refused.
    if (tableOffset < 0 || tableOffset > fileSize - std::streamoff(sizeof(St_DataDescriptionHead)))
        return false;
    // Earlier reads may have left the stream in a failed state, in which seekg would do nothing.
    in.clear();
    in.seekg(tableOffset);
    St_DataDescriptionHead head;
    if (!ReadPlain(in, head))
        return false;
    // A missing tag or an empty table counts as having no chunks, not as damage.
    if (std::memcmp(head.Tag, DataDescriptionTag, 4) != 0 || head.RecordCount <= 0)
        return true;
    // This is the end of the head, where the records begin, not the end of the whole table.
    const std::streamoff tableEnd = tableOffset + std::streamoff(sizeof head);
    // Checked before memory is reserved for the records. With 30 bytes left, 30 / 12 = 2, so a
    // count of 3 is refused. Dividing the bytes avoids multiplying a count that came from the
    // file.
    if (head.RecordCount > (fileSize - tableEnd) / std::streamoff(sizeof(St_DataDescriptionRecord)))
        return false;
    std::vector<St_DataDescriptionRecord> records(static_cast<std::size_t>(head.RecordCount));
    if (!ReadPlainArray(in, records.data(), records.size()))
        return false;
    ClSampleSteps *steps = GetSampleSteps();
    for (const St_DataDescriptionRecord &record : records) {
        // A sample index beyond the list matches neither branch, so its record is ignored.
        if (record.SampleIndex >= 0 && record.SampleIndex < project.Samples.GetCount()) {
            // Applies to every sample record, so a bad offset fails the table even when no module
            // knows its tag.
            if (record.Value < 0 || record.Value >= fileSize)
                return false;
            ClSample &sample = *project.Samples.GetItem(record.SampleIndex);
            for (const St_Tag &tag : SampleChunkTags())
                if (std::memcmp(record.Tag, tag.Text, 4) == 0) {
                    in.clear();
                    // The sample steps receive the offset as an argument, whereas a module's
                    // reader below gets a stream already placed at its chunk.
                    if (!steps->ReadChunk(in, sample, tag.Text, record.Value))
                        return false;
                }
            // A chunk of a module that is not registered is skipped.
            if (const St_ChunkDef *chunk = FindModuleChunk(record.Tag); chunk && chunk->Read) {
                in.clear();
                if (!in.seekg(record.Value) || !chunk->Read(in, sample))
                    return false;
            }
        } else if (record.SampleIndex < 0 && std::memcmp(record.Tag, PlusATag, 4) == 0) {
            // Runs after the defaults for older formats were set, so a stored value overrides
            // them.
            project.Options.DoPlusAPeakClear = record.Value != 0 ? 1 : 0;
        }
    }
    return true;
}

} // namespace

// Works in a fixed order: header, sample list, settings and comments, then defaults for older
// formats, links between samples and settings, and finally the chunk table. Failures before the
// progress window starts leave the project as it was passed in; those handled by the local fail
// empty it.
bool ReadProjectFile(ClProject &project, const std::string &path)
{
    const std::string name = FileNameOf(path);
    // Offsets inside a project file are 32-bit: no valid file is larger.
    std::string error;
    if (!std::filesystem::exists(path)) {
        ShowError("Fail to open project file!");
        return false;
    }
    // Only builds the text; the caller shows it.
    const auto refused = [&name](const std::string &reason) {
        return "Fail to open project file!\n" + name + ": " + reason;
    };
    ClRegularFileStream file;
    if (!file.Open(path, std::numeric_limits<int32_t>::max(), error)) {
        ShowError(refused(error));
        return false;
    }
    const std::streamoff fileSize = static_cast<std::streamoff>(file.Size());
    std::istream &in = file.Stream();
    ClProgressModel &progress = *ProgressDlg;
    progress.Start("Load Project", false);
    progress.Show();
    progress.AddEvent("Loading project: " + name, 0);

    // A read that failed gives its reason, as an open that failed does.
    auto fail = [&](const std::string &message) {
        // Some blocks may already have been read, so everything is dropped. The progress window is
        // closed before the message appears. A device read error takes precedence over the given
        // message, which would wrongly blame the content.
        project.ResetToEmpty();
        progress.Close();
        ShowError(in.bad() ? refused(file.ReadFailureReason()) : message);
        return false;
    };

    St_ProjectFileHeader header;
    // The magic is tested before the format number, which means nothing in a foreign file.
    if (!ReadPlain(in, header) || std::memcmp(header.Magic, ProjectFileMagic, 4) != 0)
        return fail(name + " is not a valid Fragment project file!");
    if (header.FormatNumber > WrittenFormat)
        return fail(name + " is a higher version project, please update your software!");
    if (header.FormatNumber < OldestFormat)
        return fail("The project version of '" + name +
                    "' is too old and unsupported by this program!\n    To solve this problem, please contact Brindlecorex.");

    // Needed even for a project thought to be empty, because ReadFromStream appends its samples
    // and the constructor has already loaded options.
    project.ResetToEmpty();
    if (!project.Samples.ReadFromStream(in) || !ReadProjectSettings(in, project))
        return fail("Fail to open project file!");
    const unsigned version = header.FormatNumber;
    // The limits add up, so an older file passes through more of these steps: format 99 takes all
    // of them, 257 only the last two, and 289 none.
    if (version <= 99)
        project.Options.EnhancedSmooth = 0;
    if (version <= 256) {
        project.Options.OLFilter_MinScorePercentage = 12;
        project.Options.OLFilter_MinHeightPercentage = 12;
    }
    if (version <= 286)
        for (ClSample *sample : project.Samples.GetVector()) {
            sample->Status.Disabled = 0;
            sample->Status.DisabledAutomatically = 0;
        }
    if (version <= 288)
        project.Options.DoPlusAPeakClear = 1;
    std::string comments;
    const int16_t length = ReadLengthPrefixedString(in, comments);
    if (!in)
        return fail("Fail to open project file!");
    // A length of zero or below means no comments.
    project.Comments = length > 0 ? comments : std::string();

    progress.SetPosition(100);
    progress.Close();
    project.FileName = path;
    // A processed list reopens at allele calling; later stages are run again.
    project.CurrentStage = project.Samples.ProcessState >= 2 ? StageNumber(En_Stage::AlleleCall)
                                                             : StageNumber(En_Stage::RawData);

    project.ChangePanel(!project.Panel.GetPanelName().empty() ? &project.Panel : nullptr);
    // An empty name stands for no size standard. Passing the project's own object makes the setter
    // link it to the samples without storing it again.
    project.SetSizeStandard(!GetSizeStandardName(project.SizeStandard).empty() ? &project.SizeStandard : nullptr);
    // The stored index goes back through the setter because the samples' pointers to their
    // reference have to be rebuilt. An index outside the list gives no reference.
    project.SetReferenceSample(project.ReferenceSample);
    project.SetStandardColor(project.StdColor);
    // The data range stays in the options only: every sample kept its own
    // range (found per sample when automatic), and it was stored with it.
    project.Samples.RefreshAlleleLists();

    // An offset of 0 means there is no table. A damaged table is only reported: the project stays
    // open with whatever was read, and the function still returns true.
    if (header.DataDescriptionOffset > 0 && !ReadDataDescriptions(in, project, header.DataDescriptionOffset, fileSize))
        ShowError("Failed to read data edit history");
    // Cleared last, so that nothing done while opening leaves the project marked as edited.
    project.Modified = false;
    return true;
}
