/*
 * Loads capillary run files into a sample's raw layer, and handles the sample's names, type, state
 * and exports. LoadSampleFile picks a reader by extension; the reader fills the traces, the path
 * and the run details, and then the traces are normalised and the file type is derived from the
 * stored path. Exports draw on different layers: SCF takes the raw traces, while BX1 and the bin
 * peak list take the allele layer, which has to be filled beforehand.
 */
#include "analysis/text/TextCase.h"
#include "model/sample/Sample.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "model/io/Abidata.h"
#include "model/io/Bx1_fileio.h"
#include "model/io/EsdRunImport.h"
#include "model/io/ScfFile.h"
#include "model/sample/ProjectHooks.h"
#include "panels/model/Panel.h"
#include "platform/files/AtomicWrite.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace {

std::string FileNameOf(const std::string &path)
{
    // Both separators count, so a path written with backslashes is also cut to its last part. A
    // path ending in a separator gives an empty name.
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "[%3s]_" of the value in front of the text.
std::string Prefixed(const std::string &value, const std::string &text)
{
    // Short values are padded on the left to three characters and longer ones are kept whole: "A1"
    // in front of "run.fsa" gives "[ A1]_run.fsa".
    std::string field = value;
    if (field.size() < 3)
        field.insert(0, 3 - field.size(), ' ');
    return "[" + field + "]_" + text;
}

constexpr int MegaBaceChannelOrder[4] = {3, 0, 2, 1};

} // namespace

St_CodisSpecimen::St_CodisSpecimen()
{
    static const char *const initial[FieldCount] = {"0", "0", "0", "Convicted Offender", "UNSPECIFIED", "NOT SPECD",
                                                    "UNSPECIFIED"};
    // Zeroing first and copying at most FieldSize - 1 characters leaves the last byte of each
    // field zero, so every text stays terminated.
    std::memset(Fields, 0, sizeof Fields);
    for (int i = 0; i < FieldCount; ++i)
        std::strncpy(Fields[i], initial[i], FieldSize - 1);
}

ClSample::ClSample() = default;
ClSample::~ClSample() = default;

std::string RunFileExtension(const std::string &path)
{
    // The dot is searched in the file name alone, so "runs.v2/sample" has no extension even though
    // its folder contains a dot.
    const std::string name = FileNameOf(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : AsciiUpper(name.substr(dot));
}

bool ClSample::LoadSampleFile(const std::string &path)
{
    const std::string ext = RunFileExtension(path);
    bool loaded;
    if (ext == ".FSA" || ext == ".AB1" || ext == ".ABI") {
        loaded = LoadAbifSample(path, false);
    } else if (ext == ".BX1") {
        loaded = LoadAbifSample(path, true);
    } else if (ext == ".ESD" || ext == ".RSD") {
        // The fixed MegaBACE order applies only with the automatic setting on; NormalizeRawTraces
        // applies the configured order only with it off, so the rows are never reordered by both.
        loaded = LoadMegaBaceFile(path);
        if (loaded && FragConfig.IsAutoAdjustChannel)
            RawData.Traces.GetMatrix().ReorderRows(MegaBaceChannelOrder, 4);
    } else {
        loaded = LoadScfFile(path);
    }
    NormalizeRawTraces(RawData.Traces.GetMatrix());
    // Has to follow the load, because the type is read from Path, which the readers set only on
    // success.
    m_fileType = DetectFileType();
    return loaded;
}

void NormalizeRawTraces(ClMatrix<float> &m)
{
    const int rows = m.GetRowCount(), cols = m.GetColCount();
    if (!FragConfig.IsAutoAdjustChannel && (rows == 4 || rows == 5)) {
        const std::vector<int> order = FragConfig.GetChannelOrder(rows);
        // An order whose length differs from the row count is ignored, since ReorderRows is told
        // to expect one entry for each row.
        if (int(order.size()) == rows)
            m.ReorderRows(order.data(), rows);
    }
    for (int r = 0; r < rows; ++r) {
        float *row = m.GetRow(r);
        // Starting at 0 means a channel without negative values is not moved. Values at or below
        // -5000 do not set the lift but still receive it: with -6000 and -30 in a row, lowest is
        // -30 and the whole row rises by 30.
        int32_t lowest = 0;
        for (int c = 0; c < cols; ++c) {
            const int32_t t = TruncToInt32(row[c]);
            if (t > -5000 && t < lowest)
                lowest = t;
        }
        if (lowest < 0)
            for (int c = 0; c < cols; ++c)
                row[c] += float(-lowest);
    }
    // Starting at 20000 means weak traces are never scaled up. The maximum is taken after the
    // lift, which can raise peaks, and one factor serves all channels so their relative heights
    // survive: a maximum of 40000 halves everything.
    int32_t largest = 20000;
    for (int r = 0; r < rows; ++r) {
        const float *row = m.GetRow(r);
        for (int c = 0; c < cols; ++c)
            largest = std::max(largest, TruncToInt32(row[c]));
    }
    if (largest > 20000)
        m *= 20000.0f / float(largest);
}

bool ClSample::LoadAbifSample(const std::string &path, bool bx1Flavour)
{
    // The file is read into locals, so a failed or empty read returns before the sample's path,
    // details or traces are touched; only the error text changes.
    abidata::St_ABIInfo info;
    ClMatrix<float> raw;
    AbifReadTargets targets;
    targets.Info = &info;
    targets.Raw = &raw;
    AbifReadOptions options;
    options.Bx1Flavour = bx1Flavour;
    options.ReadInfo = 1;
    options.ReadRaw = 1;
    std::string error;
    if (!ReadAbifFile(path, targets, options, &error)) {
        m_loadError = FileNameOf(path) + ": " + error;
        return false;
    }
    if (raw.GetRowCount() == 0 || raw.GetColCount() == 0) {
        m_loadError = FileNameOf(path) + ": the file holds no trace data (" + std::to_string(raw.GetRowCount()) +
                      " dyes, " + std::to_string(raw.GetColCount()) + " scans)";
        return false;
    }
    m_loadError.clear();
    Path = path;
    SampleInfo.Name = info.SampleName;
    SampleInfo.Well = info.Well;
    SampleInfo.Machine = info.MachineName;
    SampleInfo.DyeCount = info.DyeCount;
    SampleInfo.StandardDye = info.StandardDye;
    SampleInfo.Lane = info.Lane;
    SampleInfo.DyeNames = info.DyeNames;
    SampleInfo.ScanCount = info.ScanCount;
    SampleInfo.StartDate = info.RunDate[0];
    SampleInfo.EndDate = info.RunDate[1];
    SampleInfo.StartTime = info.RunTime[0];
    SampleInfo.EndTime = info.RunTime[1];

    auto &pairs = SampleInfo.RunInformation;
    pairs.emplace_back("Size Std File", info.SizeStdFile);
    pairs.emplace_back("Analysis Parameter File", info.AnalysisParamFile);
    pairs.emplace_back("Run Module File", info.RunModuleFile);
    pairs.emplace_back("Machine Modal", std::string(info.Model.begin(), info.Model.end()));
    // GetDisplayName looks for this pair by its key, so the key must go on containing "plate id"
    // in some letter case. LoadMegaBaceFile adds the same key.
    pairs.emplace_back("Plate ID", info.ContainerId);
    pairs.emplace_back("Plate Owner", info.ContainerOwner);
    pairs.emplace_back("Run Name", info.RunName);
    pairs.emplace_back("User", info.User);
    pairs.emplace_back("Result Group", info.ResultsGroup);
    // Numbers follow the comment's position, not the count written: if only the first and third
    // are filled, the keys are "Comment1" and "Comment3".
    for (size_t n = 0; n < info.Comments.size(); ++n)
        if (!info.Comments[n].empty())
            pairs.emplace_back("Comment" + std::to_string(n + 1), info.Comments[n]);

    Status.StandardDye = uint8_t(info.StandardDye);
    RawData.Traces.GetMatrix() = raw;
    RawData.DataStart = 150;
    RawData.DataEnd = raw.GetColCount();
    return true;
}

bool ClSample::LoadScfFile(const std::string &path)
{
    ClScfFile scf;
    if (!scf.ReadScf(path)) {
        m_loadError = FileNameOf(path) + ": " + scf.GetErrorText();
        return false;
    }
    m_loadError.clear();
    const St_ScfFileV3 &v3 = scf.m_V3;
    // The header count is unsigned; capping it at INT32_MAX keeps the conversion to int from
    // turning negative.
    const int samples = int(std::min<uint32_t>(v3.header.samples, INT32_MAX));
    ClMatrix<float> &m = RawData.Traces.GetMatrix();
    m.Resize(4, samples);
    for (int r = 0; r < 4; ++r) {
        float *row = m.GetRow(r);
        // The sample width decides which set of arrays is read: the 8-bit ones for size 1, the
        // 16-bit ones otherwise. Either way the rows end up in the order A, C, G, T.
        if (v3.header.sampleSize == 1) {
            const Array<unsigned char> *c[4] = {&v3.samplesA1, &v3.samplesC1, &v3.samplesG1, &v3.samplesT1};
            for (int i = 0; i < samples; ++i)
                row[i] = c[r]->GetData()[i];
        } else {
            const Array<unsigned short> *c[4] = {&v3.samplesA2, &v3.samplesC2, &v3.samplesG2, &v3.samplesT2};
            for (int i = 0; i < samples; ++i)
                row[i] = c[r]->GetData()[i];
        }
    }
    Path = path;
    SampleName = GetDisplayName(false);
    // The last channel is taken as the size standard, which is index 3 for the four rows set up
    // above.
    Status.StandardDye = uint8_t(m.GetRowCount() - 1);
    RawData.DataStart = 150;
    RawData.DataEnd = samples;
    return true;
}

bool ClSample::LoadMegaBaceFile(const std::string &path)
{
    St_MBInfo info;
    ClMatrix<float> &m = RawData.Traces.GetMatrix();
    if (!EsdRunImport(path, info, m)) {
        m_loadError = FileNameOf(path) + ": the MegaBACE run could not be read";
        return false;
    }
    m_loadError.clear();
    // The halving comes before LoadSampleFile normalises the traces, so the 20000 limit there is
    // tested against the halved values.
    m *= 0.5f;
    Path = path;
    SampleInfo.Name = info.SampleName;
    SampleInfo.Well = info.WellID;
    SampleInfo.Machine = info.MachineID;
    SampleInfo.DyeCount = 4;
    SampleInfo.StandardDye = 3;
    SampleInfo.DyeNames.assign(info.Dye, info.Dye + 4);
    SampleInfo.ScanCount = int16_t(uint16_t(uint32_t(info.NumScanLines) & 0xFFFF));
    SplitTimeStamp(info.RunStartTime, SampleInfo.StartDate, SampleInfo.StartTime);
    SplitTimeStamp(info.RunStopTime, SampleInfo.EndDate, SampleInfo.EndTime);

    auto &pairs = SampleInfo.RunInformation;
    pairs.emplace_back("Version", FloatToText(info.Version, 2));
    pairs.emplace_back("Build Number", info.BuildNumber);
    pairs.emplace_back("Number of Capillaries", std::to_string(info.NumCaps));
    pairs.emplace_back("Bar Code", info.BarCode);
    pairs.emplace_back("Inst ID", info.InstID);
    pairs.emplace_back("Plate ID", info.PlateID);
    pairs.emplace_back("Run ID", info.RunID);

    Status.StandardDye = uint8_t(m.GetRowCount() - 1);
    RawData.DataStart = 150;
    RawData.DataEnd = m.GetColCount();
    return true;
}

uint8_t ClSample::DetectFileType() const
{
    // Judged by extension alone, without opening the file. A .BX1 file therefore counts as
    // FileType_Other, although LoadSampleFile reads it through the ABIF reader.
    const std::string ext = RunFileExtension(Path);
    if (ext == ".FSA" || ext == ".ABI" || ext == ".AB1")
        return FileType_ABI;
    if (ext == ".RSD" || ext == ".ESD")
        return FileType_MegaBace;
    if (ext == ".SCF")
        return FileType_SCF;
    return FileType_Other;
}

ClMatrixData &ClSample::GetData(uint8_t stage)
{
    if (stage == StageSized)
        return SizeData;
    if (stage == StageAllele)
        return AlleleData;
    return RawData;
}

// The cast only lets both overloads share one selection; the non-const one picks a member and
// changes nothing.
const ClMatrixData &ClSample::GetData(uint8_t stage) const { return const_cast<ClSample *>(this)->GetData(stage); }

void ClSample::GetDataRange(int32_t &start, int32_t &end, uint8_t stage) const
{
    const ClMatrixData &layer = GetData(stage);
    start = layer.DataStart;
    end = layer.DataEnd;
}

void ClSample::SetDataRange(int32_t start, uint8_t stage)
{
    ClMatrixData &layer = GetData(stage);
    // With 1000 scans, last is 999: a start of 998 is kept, while 999 or more falls back to 0. The
    // bound is signed, so an empty layer ends at -1.
    const int32_t last = layer.Traces.GetColCount() - 1;
    layer.DataStart = start < last ? start : 0;
    layer.DataEnd = last;
}

void ClSample::ScaleChannels(uint8_t stage, const float *factors) { GetData(stage).ScaleChannels(factors, 5); }

void ClSample::MultiplyChannel(uint8_t stage, int dye, float factor)
{
    DynMatrix &traces = GetData(stage).Traces;
    // A dye outside the layer's rows is ignored, which also covers a layer that has no traces yet.
    if (dye < 0 || dye >= traces.GetRowCount())
        return;
    float *row = traces.GetRow(dye);
    for (int s = 0; s < traces.GetColCount(); ++s)
        row[s] *= factor;
}

void ClSample::ResetAnalysis()
{
    SizeData.Clear();
    AlleleData.Clear();
    // The -1 makes GetSizingQuality report "not sized" and HasSizeCalibration answer false, even
    // though the matched points themselves are kept. The raw layer is left alone too.
    Status.SizeCallScore = -1;
    std::memset(Status.DyeFlags, 0, sizeof Status.DyeFlags);
}

std::string ClSample::GetDisplayName(bool withPrefixes) const
{
    std::string name = FileNameOf(Path);
    if (!withPrefixes)
        return name;
    // Each prefix goes in front of the previous result, so the plate ends up outermost: "[P01]_[
    // A1]_[S12]_run.fsa". Empty values add no brackets.
    if (FragConfig.IsShowSampleNameInFileName && !SampleInfo.Name.empty())
        name = Prefixed(SampleInfo.Name, name);
    if (FragConfig.IsShowWellIDInFileName && !SampleInfo.Well.empty())
        name = Prefixed(SampleInfo.Well, name);
    if (FragConfig.IsShowPlateIDInFileName) {
        for (const St_KeyContent &pair : SampleInfo.RunInformation) {
            // The first key containing "PLATE ID" settles the matter: the search stops there even
            // when its content is empty.
            if (AsciiUpper(pair.Key).find("PLATE ID") != std::string::npos) {
                if (!pair.Content.empty())
                    name = Prefixed(pair.Content, name);
                break;
            }
        }
    }
    return name;
}

std::string ClSample::GetSampleName() const
{
    if (!SampleName.empty())
        return SampleName;
    const std::string name = FileNameOf(Path);
    const size_t dot = name.rfind('.');
    // At least two characters must stand before the last dot: "ab.fsa" gives "ab", but "a.fsa" and
    // ".fsa" are returned whole.
    if (dot == std::string::npos || dot < 2)
        return name;
    return name.substr(0, dot);
}

uint8_t ClSample::AutoIdentifyType()
{
    const std::string name = AsciiUpper(GetDisplayName(false));
    uint8_t type = SampleType_Normal;
    // The tests run in order and the first hit wins, so a name holding both the ladder and a
    // control marker is a ladder. Case is ignored, and a marker may sit anywhere in the file name,
    // extension included.
    if (name.find(AsciiUpper(FragConfig.LADDER_ID)) != std::string::npos)
        type = SampleType_Ladder;
    else if (name.find(AsciiUpper(FragConfig.NC_ID)) != std::string::npos)
        type = SampleType_NegativeControl;
    else if (name.find(AsciiUpper(FragConfig.PC_ID)) != std::string::npos)
        type = SampleType_PositiveControl;
    Status.SampleType = type;
    return type;
}

int8_t ClSample::GetSizingQuality() const
{
    if (Status.SizeCallScore == -1)
        return -1;
    if (Status.SizeCallScore == 0)
        return 0;
    return Status.SizeCallScore <= 80 ? 1 : 2;
}

void ClSample::Disable(const std::string &reason, uint8_t automatic)
{
    Status.Disabled = 1;
    DisableReason = reason;
    Status.DisabledAutomatically = automatic;
    // Sent on every call, even if the sample was already disabled. On a thread with a
    // ClDeferredProjectMarks, the change is recorded there instead of reaching the handler.
    MarkProjectModified();
}

void ClSample::Enable()
{
    Status.Disabled = 0;
    DisableReason.clear();
    Status.DisabledAutomatically = 0;
    MarkProjectModified();
}

bool ClSample::ExportScf(const std::string &path, const std::vector<bool> &dyeFlags)
{
    const ClMatrix<float> &m = RawData.Traces.GetMatrix();
    std::vector<int> chosen;
    // Flags beyond the last channel are dropped before counting, so they cannot affect whether
    // exactly four were chosen.
    for (size_t d = 0; d < dyeFlags.size() && int(d) < m.GetRowCount(); ++d)
        if (dyeFlags[d])
            chosen.push_back(int(d));
    if (chosen.size() != 4)
        chosen = {0, 1, 2, 3};

    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    // The existing folder is tested first because create_directories returns false when it has
    // nothing to create. An empty parent means the current directory.
    bool creatable = folder.empty() || std::filesystem::is_directory(folder, ec) ||
                     std::filesystem::create_directories(folder, ec);
    if (creatable) {
        // An existing file is opened without truncating and without waiting
        // for a FIFO's reader, so the old file stays whole until the new one
        // replaces it; a new one is not made before its bytes are written.
        const int probe = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        // The probe is closed without writing. Only a missing file leads on to the folder test,
        // which asks for write and search rights under the effective user; any other error, such
        // as a denied open, refuses the export.
        if (probe >= 0)
            ::close(probe);
        else if (errno == ENOENT)
            creatable = ::faccessat(AT_FDCWD, folder.empty() ? "." : folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
        else
            creatable = false;
    }
    if (!creatable) {
        ShowMessage("Can't save the scf files to the directory!", "Error!", En_MsgIcon::Question);
        return false;
    }

    ClScfFile scf;
    scf.SetSamples(uint32_t(m.GetColCount()), 2);
    Array<unsigned short> *columns[4] = {&scf.m_V3.samplesA2, &scf.m_V3.samplesC2, &scf.m_V3.samplesG2,
                                         &scf.m_V3.samplesT2};
    for (int k = 0; k < 4; ++k) {
        if (chosen[size_t(k)] >= m.GetRowCount())
            continue; // a sample with fewer than four channels: the column stays zero
        const float *row = m.GetRow(chosen[size_t(k)]);
        unsigned short *out = columns[k]->GetData();
        // Clamping keeps values from wrapping in 16 bits: -5 becomes 0 and 70000 becomes 65535.
        for (int s = 0; s < m.GetColCount(); ++s)
            out[s] = uint16_t(std::clamp<int32_t>(TruncToInt32(row[s]), 0, 65535));
    }
    // Only a failure to open the target is turned into false; other exceptions pass to the caller.
    try {
        return scf.WriteScf(path);
    } catch (const ClScfFile::XFailedToOpen &) {
        return false;
    }
}

bool ClSample::ExportBx1(const std::string &path) { return Bx1Writer(path, AlleleData.Traces.GetMatrix(), 0); }

bool ClSample::SaveBinPeakList(const std::string &path, const std::vector<bool> &dyeFlags)
{
    if (!Panel) {
        ShowMessage("There is no panel in project.", "Error", En_MsgIcon::Information);
        return false;
    }
    std::vector<const St_AllelePeak *> selected;
    for (const ClLocus *locus : Panel->Loci.GetVector()) {
        const int dye = locus->DyeIndex;
        if (dye < 0 || size_t(dye) >= dyeFlags.size() || !dyeFlags[size_t(dye)])
            continue;
        for (const St_Allele *bin : locus->GetVector()) {
            for (const St_AllelePeak *peak : AlleleData.PassingPeaks) {
                // A bin takes the first passing peak bearing its label, so it contributes at most
                // one line. The names alone are compared, not the peak's dye, and the output
                // follows the order of loci and bins rather than of peaks.
                if (std::strncmp(peak->AlleleName, bin->Label, sizeof peak->AlleleName) == 0) {
                    selected.push_back(peak);
                    break;
                }
            }
        }
    }
    // With nothing selected no file is written, and an existing one stays as it is.
    if (selected.empty())
        return false;
    // The panel name is written as "%s" would: up to its first NUL.
    std::string text(Panel->PanelName.c_str());
    text += "\n# Add comments started by '#' here.\n";
    for (const St_AllelePeak *peak : selected) {
        // The length is bounded by the array, so a name that fills it without a terminating zero
        // is still read correctly. Each line holds name, size and height.
        text.append(peak->AlleleName, strnlen(peak->AlleleName, sizeof peak->AlleleName));
        text += ", " + FloatToText(peak->Size, 1) + ", " + std::to_string(peak->Height) + "\n";
    }
    return WriteFileAtomically(path, text);
}

ClSample &GetEmptySample()
{
    // Built on the first call and shared by reference from then on, so a change made through one
    // caller shows up for all the others.
    static ClSample empty;
    return empty;
}
