/*
 * Loads tables of channel intensities from text files and exports them as SCF or BX1 traces.
 * LoadTextTraces fills a list through LoadTextTrace, which also works out a scaling ratio for each
 * trace. ExportTextTraces gets one output path per trace from TextOutputPaths and hands each trace
 * to the writer for the chosen type; both writers shorten and scale the channels with
 * CondenseTrace. The functions work on the list and options passed to them, not on the two globals
 * defined here. A successful export stores its path in the trace, and InitialExportFolder later
 * prefers that path.
 */
#include "model/io/TextTrace.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "model/io/Bx1_fileio.h"
#include "model/io/RunFileLimits.h"
#include "model/io/ScfFile.h"
#include "platform/files/RegularFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <set>

ClPointerArray<St_TextData> TextTraceList;
St_TextExportOptions TextExportOptions;

// The order here sets the channel order, whatever the column order in the file: a header
// "Red,Blue" gives Blue from field 1, then Red from field 0.
const char *const TextColumnNames[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};

namespace {

bool EqualsIgnoringCase(const std::string &a, const char *b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    // Both strings must end together, so "Blue" does not match "Blue2".
    return i == a.size() && !b[i];
}

// Turns the converter's exception into false, so a field that is no number can simply be tested
// for.
bool ToInt(const std::string &field, int32_t &value)
{
    try {
        value = TextToInt(field);
        return true;
    } catch (const EStringToIntegerConvertError &) {
        return false;
    }
}

std::string FileNameOf(const std::string &path) { return std::filesystem::path(path).filename().string(); }

float ExportRatio(const St_TextData &trace, const St_TextExportOptions &options)
{
    return options.UseGlobalRatio ? options.GlobalRatio : trace.Ratio;
}

// Whole groups only: 1000 frames condensed by 3 give 333 samples and the last frame is dropped. A
// factor below 1 gives 0 and avoids a division by zero.
int SampleCount(const St_TextData &trace, const St_TextExportOptions &options)
{
    return options.CondenseFrames >= 1 ? trace.FrameCount / options.CondenseFrames : 0;
}

} // namespace

// Returns the number of frames, which can be 0, or -1 when the file cannot be opened and -3 when
// neither a header nor a numeric row is found. Channels are appended and then addressed from index
// 0, so the trace must arrive without any.
int LoadTextTrace(St_TextData &trace, const std::string &path, std::string *error)
{
    trace.FrameCount = 0;
    trace.MaxIntensity = 0;
    trace.Ratio = 1.0f;
    std::string reason;
    std::FILE *file = OpenRegularFile(path, MaxRunFileBytes, reason);
    if (!file) {
        if (error)
            *error = reason;
        return -1;
    }

    std::vector<size_t> columns; // field index of each channel
    bool known = false;
    std::vector<std::string> fields;
    std::vector<int32_t> values;
    char line[1000];
    while (std::fgets(line, sizeof line, file)) {
        SplitText(line, "\t,", fields);
        if (!known) {
            for (const char *name : TextColumnNames)
                for (size_t f = 0; f < fields.size(); ++f)
                    if (EqualsIgnoringCase(fields[f], name)) {
                        columns.push_back(f);
                        trace.Channels.push_back({fields[f], {}});
                    }
            if (!columns.empty()) {
                known = true;
                // The header row holds no values, so reading goes on with the next line.
                continue;
            }
            int32_t v;
            // Without a header, the first row made up of numbers fixes the columns, one unnamed
            // channel per field. That row is not skipped: it goes on below as the first frame.
            // Other rows before it are passed over.
            const bool numeric =
                std::all_of(fields.begin(), fields.end(), [&](const std::string &field) { return ToInt(field, v); });
            if (!numeric)
                continue;
            for (size_t f = 0; f < fields.size(); ++f) {
                columns.push_back(f);
                trace.Channels.push_back({std::string(), {}});
            }
            known = true;
        }
        // A row is collected in full before it is stored. One missing or unreadable field drops
        // the whole row, which keeps all channels at FrameCount values.
        values.clear();
        bool usable = true;
        for (size_t column : columns) {
            int32_t v;
            if (column >= fields.size() || !ToInt(fields[column], v)) {
                usable = false;
                break;
            }
            values.push_back(v);
        }
        if (!usable)
            continue;
        for (size_t c = 0; c < columns.size(); ++c) {
            trace.Channels[c].Values.push_back(values[c]);
            trace.MaxIntensity = std::max(trace.MaxIntensity, values[c]);
        }
        ++trace.FrameCount;
    }
    std::fclose(file);
    if (!known)
        return -3;
    trace.SourcePath = path;
    // Scales the highest value down to 30000: a maximum of 60000 gives 0.5. Traces at or below
    // 30000 keep the ratio 1.
    if (trace.MaxIntensity > 30000)
        trace.Ratio = 30000.0f / float(trace.MaxIntensity);
    return trace.FrameCount;
}

// Each output sample is the mean of factor neighbouring frames: 10, 20, 30, 40 with factor 2 and
// count 2 gives 15, 35. The output has count samples even when the factor is below 1; they are
// then all 0.
void CondenseTrace(const std::vector<int32_t> &values, std::vector<uint16_t> &output, int count, int factor,
                   bool adjust, float ratio, uint16_t upper)
{
    output.assign(size_t(std::max(count, 0)), 0);
    if (factor < 1)
        return;
    for (int i = 0; i < count; ++i) {
        int64_t sum = 0;
        for (int k = 0; k < factor; ++k) {
            const size_t frame = size_t(i) * size_t(factor) + size_t(k);
            // Frames past the end add nothing, but the sum is still divided by the full factor.
            if (frame < values.size())
                sum += values[frame];
        }
        const int64_t mean = sum / factor; // a mean of int32 values stays in their range
        const double value = adjust ? double(float(mean) * ratio) : double(mean);
        // Clamping comes before the narrowing cast, so negative values become 0 and large ones
        // stop at upper instead of wrapping.
        output[size_t(i)] = uint16_t(std::clamp<int32_t>(TruncToInt32(value), 0, upper));
    }
}

bool WriteTextTraceAsScf(St_TextData &trace, const std::string &path, const St_TextExportOptions &options)
{
    if (path.empty() || options.CondenseFrames < 1)
        return false;
    if (std::FILE *probe = std::fopen(path.c_str(), "wb"))
        std::fclose(probe);
    else
        return false;
    const int count = SampleCount(trace, options);
    ClScfFile scf;
    // Sizes the four channel arrays to count zeros, so a channel the trace lacks is written as 0.
    scf.SetSamples(uint32_t(count), 2);
    Array<unsigned short> *columns[4] = {&scf.m_V3.samplesA2, &scf.m_V3.samplesC2, &scf.m_V3.samplesG2,
                                         &scf.m_V3.samplesT2};
    std::vector<uint16_t> samples;
    // SCF has room for four channels. With the first four named columns present, Blue, Green,
    // Yellow and Red go to A, C, G and T in that order; a fifth channel is left out.
    for (size_t c = 0; c < trace.Channels.size() && c < 4; ++c) {
        CondenseTrace(trace.Channels[c].Values, samples, count, options.CondenseFrames, options.AdjustIntensity,
                      ExportRatio(trace, options), 65535);
        std::copy(samples.begin(), samples.end(), columns[c]->GetData());
    }
    bool written = false;
    try {
        written = scf.WriteScf(path);
    } catch (const ClScfFile::XFailedToOpen &) {
        // WriteScf reports some failures by false and an unwritable target by exception; both end
        // as false here.
        written = false;
    }
    if (written)
        trace.OutputPath = path;
    return written;
}

bool WriteTextTraceAsBx1(St_TextData &trace, const std::string &path, const St_TextExportOptions &options)
{
    if (path.empty() || options.CondenseFrames < 1)
        return false;
    const int count = SampleCount(trace, options);
    std::vector<std::vector<int16_t>> traces;
    std::vector<uint16_t> samples;
    for (const St_ChannelData &channel : trace.Channels) {
        // The limit is 32767 because the samples are copied into int16_t below, where a larger
        // value would turn negative. Unlike the SCF export, this one takes every channel.
        CondenseTrace(channel.Values, samples, count, options.CondenseFrames, options.AdjustIntensity,
                      ExportRatio(trace, options), 32767);
        traces.emplace_back(samples.begin(), samples.end());
    }
    const bool written = Bx1Writer(path, traces, 0);
    if (written)
        trace.OutputPath = path;
    return written;
}

// Each type other than SCF counts as BX1. TextOutputPaths and ExportTextTraces make the same test,
// so name, suffix and writer agree.
std::string TextExportTypeName(int type) { return type == TextExport_SCF ? "SCF" : "BX1"; }

std::string TextExportButtonCaption(int type) { return " &Export to " + TextExportTypeName(type); }

std::string TextExportFolderTitle(int type) { return "Export " + TextExportTypeName(type) + " Files to Folder"; }

std::vector<std::string> TextTraceRowTexts(int index, const St_TextData &trace)
{
    return {std::to_string(index + 1),
            FileNameOf(trace.SourcePath),
            std::to_string(trace.Channels.size()),
            std::to_string(trace.FrameCount),
            std::to_string(trace.MaxIntensity),
            FloatToText(trace.Ratio, 2)};
}

void LoadTextTraces(ClPointerArray<St_TextData> &list, const std::vector<std::string> &paths)
{
    // An empty selection leaves the present list as it is; any other replaces it.
    if (paths.empty())
        return;
    list.Clear();
    for (const std::string &path : paths) {
        St_TextData *trace = list.New();
        // Removes files that failed to load as well as those that gave no frames.
        if (LoadTextTrace(*trace, path) <= 0)
            list.Delete(trace);
    }
}

bool ReadTextExportOptions(bool adjust, bool useGlobalRatio, const std::string &ratioText, int condense,
                           St_TextExportOptions &options)
{
    double ratio;
    try {
        // Converted before any option is set, so a bad ratio text leaves the options unchanged.
        ratio = TextToFloat(ratioText);
    } catch (const EStringToFloatConvertError &) {
        return false;
    }
    options.AdjustIntensity = adjust;
    options.UseGlobalRatio = useGlobalRatio;
    options.GlobalRatio = float(ratio);
    options.CondenseFrames = condense;
    return true;
}

std::string InitialExportFolder(const ClPointerArray<St_TextData> &list)
{
    if (list.GetCount() == 0)
        return std::string();
    const St_TextData *first = list.GetItem(0);
    const std::string &path = first->OutputPath.empty() ? first->SourcePath : first->OutputPath;
    return std::filesystem::path(path).parent_path().string();
}

// Gives one path per trace, in list order. The source extension is kept, and equal file names from
// different folders get a number: two sources "run.txt" become "run.txt.scf" and "run_2.txt.scf".
// Names are compared within this call only, not with files already in the folder.
std::vector<std::string> TextOutputPaths(const ClPointerArray<St_TextData> &list, const std::string &folder,
                                         int type)
{
    const std::string suffix = type == TextExport_SCF ? ".scf" : ".bx1";
    std::string prefix = folder;
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    std::set<std::string> taken;
    std::vector<std::string> paths;
    for (const St_TextData *trace : list.GetVector()) {
        const std::filesystem::path source = FileNameOf(trace->SourcePath);
        std::string name = source.string() + suffix;
        for (int k = 2; taken.count(name); ++k)
            name = source.stem().string() + "_" + std::to_string(k) + source.extension().string() + suffix;
        taken.insert(name);
        paths.push_back(prefix + name);
    }
    return paths;
}

int ExportTextTraces(ClPointerArray<St_TextData> &list, const std::string &folder, int type,
                     const St_TextExportOptions &options)
{
    // All names are settled before the first write, and paths[i] belongs to item i of the list.
    const std::vector<std::string> paths = TextOutputPaths(list, folder, type);
    int written = 0;
    for (int i = 0; i < list.GetCount(); ++i) {
        St_TextData &trace = *list.GetItem(i);
        const bool ok = type == TextExport_SCF ? WriteTextTraceAsScf(trace, paths[size_t(i)], options)
                                               : WriteTextTraceAsBx1(trace, paths[size_t(i)], options);
        // A trace that fails is not counted, and the loop goes on with the next.
        if (ok)
            ++written;
    }
    return written;
}

std::string TextExportReport(int count, int type)
{
    return std::to_string(count) + " " + TextExportTypeName(type) + " files has been created!";
}
