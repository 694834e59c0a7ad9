/*
 * Turns a text list of probes or a trace file into a compare set's synthetic control, and writes
 * that control back out. The text load runs parse, member choice, height scaling and build in that
 * order; the trace load takes the file's raw traces instead of a parsed list. Both first try the
 * build on a scratch control that carries the set's settings, so a failure shows before the set is
 * touched, and both end by making the control the reference. Saving builds the control and then
 * picks an exporter by filter index.
 */
#include "modules/tracecompare/mlpa/ControlSample.h"

#include "analysis/text/TextConvert.h"
#include "model/base/PeakSites.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "panels/model/Panel.h"
#include "platform/exceptions/Exceptions.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <fstream>
#include <istream>

// The order of the entries is part of the contract with the index tests below. Index 2 means text
// in the open filter but SCF in the save filter, so ControlSampleFilter_Scf is tested only when
// saving.
const char *const ControlSampleOpenFilter = "Brindlecorex File (*.BX1)|*.bx1|Text Files (*.txt)|*.Txt";
const char *const ControlSampleSaveFilter = "Brindlecorex File (*.BX1)|*.bx1|SCF FILE|*.scf|TXT FILE|*.txt";

namespace {

const char *const ReadFailed = "Failed to read data from the file.";

std::string TrimBlanks(const std::string &text)
{
    const std::size_t b = text.find_first_not_of(" \t\r\n");
    // A text of blanks alone must leave here, since substr throws when its start is npos.
    if (b == std::string::npos)
        return {};
    const std::size_t e = text.find_last_not_of(" \t\r\n");
    return text.substr(b, e - b + 1);
}

bool ReadLine(std::istream &in, std::string &line)
{
    if (!std::getline(in, line))
        return false;
    // The file is opened in binary mode, so a CRLF line still carries its '\r', which would
    // otherwise stay on the last field.
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

bool IsComment(const std::string &line)
{
    const std::size_t i = line.find_first_not_of(' ');
    return i != std::string::npos && line[i] == '#';
}

// The first bin that takes the peak, searching the loci in panel order.
const St_Allele *MatchBin(const ClPanel &panel, int fields, int dye, double size, const std::string &name,
                          const ClLocus *&locusOut)
{
    for (const ClLocus *locus : panel.Loci.GetVector()) {
        // A two-field line has no name to tell loci apart, so the caller's dye narrows the search;
        // longer lines search across dyes.
        if (fields == 2 && locus->DyeIndex != dye)
            continue;
        for (const St_Allele *bin : locus->GetVector()) {
            // Both ends count as inside: a bin of size 120 with 0.5 on either side takes 119.5
            // through 120.5.
            const bool bySize = bin->Size - bin->Left_Binning <= size && size <= bin->Size + bin->Right_Binning;
            // With three fields a matching label is enough, whatever the size. The first bin that
            // passes either test wins, so an earlier bin that fits by size goes before a later one
            // that fits by name.
            if (bySize || (fields == 3 && bin->GetLabel() == name)) {
                locusOut = locus;
                return bin;
            }
        }
    }
    return nullptr;
}

// The settings of the set's control that a build reads, on a scratch control.
void PrepareScratch(const ClSynSample &from, ClSynSample &to)
{
    // A setting that influences a build has to be copied here too, or the trial on the scratch
    // control no longer predicts the build on the set's control.
    to.Project = from.Project;
    to.MergeMode = from.MergeMode;
    to.Panel = from.Panel;
    to.SizeStandard = from.SizeStandard;
    to.ReferenceSample = from.ReferenceSample;
    to.MatchedPoints = from.MatchedPoints;
    to.Status = from.Status;
    to.SampleName = from.SampleName;
    to.Path = from.Path;
}

// The traces of a loaded trace file as the control's allele layer, allele-called.
bool FinishFromTraceFile(ClSynSample &control, const ClSample &file)
{
    control.Clear();
    control.AlleleData.CopyMatrixDataFrom(file.RawData);
    control.AlleleData.LadderMatched = 0;
    return control.FinishBuild();
}

void UseAsReference(ClTraceCompareSet &set)
{
    // The reference is set before the comparison, which is made against it.
    set.SetReference(&set.SyntheticSample);
    set.Compare(nullptr);
}

} // namespace

// Works in one pass: the first line is checked against the panel, then each data line becomes one
// peak that takes over the label, dye and size of the bin it matches. An unmatched peak is kept
// with the values from the file and the caller's dye, so the list can hold peaks the panel does
// not know.
bool LoadControlSampleText(std::istream &in, const ClPanel *panel, int dye, std::vector<St_AllelePeak> &peaks,
                           std::string &reason)
{
    reason.clear();
    peaks.clear();
    if (!panel) {
        reason = "There is no panel in the project.";
        return false;
    }
    std::string line;
    // An empty stream fails with an empty reason, as does a "No" to the question below; the caller
    // then has just its general message to show.
    if (!ReadLine(in, line))
        return false;
    line = TrimBlanks(line);
    // Only the start of the line is compared, so text after the panel's name is accepted.
    if (line.compare(0, panel->PanelName.size(), panel->PanelName) != 0) {
        const std::string question = "The panel (" + line + ") " + "in the file does not match the project panel (" +
                                     panel->PanelName + "), continue to load the file?";
        if (ShowMessage(question, "Confirm", En_MsgIcon::Warning, En_MsgButtons::YesNo) != En_MsgResult::Yes)
            return false;
    }
    // Counting starts at 1 because the panel line has been read; comment lines are counted too, so
    // a reported number agrees with a text editor.
    int unmatched = 0, errorLines = 0, lineNumber = 1;
    std::vector<std::string> fields;
    while (ReadLine(in, line)) {
        ++lineNumber;
        if (IsComment(line))
            continue;
        const int n = SplitText(line.c_str(), ",\t", fields);
        // A short line is counted and passed over, while a field that is not a number ends the
        // whole read below.
        if (n < 2) {
            ++errorLines;
            continue;
        }
        St_AllelePeak peak;
        std::string name;
        double size = 0.0;
        try {
            if (n == 2) {
                size = TextToFloat(fields[0]);
                peak.Height = TextToInt(fields[1]);
            } else {
                name = fields[0];
                size = TextToFloat(fields[1]);
                peak.Height = TextToInt(fields[2]);
            }
        } catch (const EConvertError &e) {
            // Peaks of the lines before the bad one are dropped, so a failed read hands back no
            // partial list.
            peaks.clear();
            reason = "Line " + std::to_string(lineNumber) + ": " + e.what();
            return false;
        }
        peak.SetAlleleName(name.c_str());
        peak.Size = float(size);
        // Positions are tenths of the size, rounded by adding a half before truncation: 120.26
        // gives 1202.6 + 0.5, so 1203.
        peak.Position = TruncToInt32(size * 10.0 + 0.5);
        peak.Dye = int16_t(dye);
        const ClLocus *locus = nullptr;
        if (const St_Allele *bin = MatchBin(*panel, n, dye, size, name, locus)) {
            peak.SetAlleleName(bin->GetLabel().c_str());
            peak.Dye = int16_t(locus->DyeIndex);
            peak.Size = bin->Size;
            peak.Position = TruncToInt32(double(bin->Size) * 10.0);
        } else {
            ++unmatched;
        }
        peaks.push_back(std::move(peak));
    }
    // The warning does not fail the load; the peaks read so far are still used.
    if (unmatched > 0 || errorLines > 0) {
        std::string text;
        const std::string errors = "Errors have been found in " + std::to_string(errorLines) + " lines in the file";
        const std::string alleles = std::to_string(unmatched) + " alleles are unmatched to the panel.";
        if (unmatched == 0)
            text = errors + ".";
        else if (errorLines == 0)
            text = alleles;
        else
            text = errors + ",\n\nand " + alleles;
        ShowMessage(text, "Warning", En_MsgIcon::Warning);
    }
    return true;
}

void ScaleControlPeakHeights(std::vector<St_AllelePeak> &peaks)
{
    if (peaks.empty())
        return;
    std::vector<float> heights;
    heights.reserve(peaks.size());
    for (const St_AllelePeak &p : peaks)
        heights.push_back(float(p.Height));
    std::sort(heights.begin(), heights.end(), std::greater<float>());
    // Four heights 800, 400, 200 and 100 give index 2, so the median is 200 and each height is
    // multiplied by 15: 12000, 6000, 3000 and 1500.
    const float median = heights[peaks.size() / 2];
    // Keeps the division below away from zero, as when more than half of the heights are 0.
    if (median <= 0.001f)
        return;
    for (St_AllelePeak &p : peaks)
        p.Height = TruncToInt32(double(p.Height) * 3000.0 / double(median));
}

std::vector<ClSample *> ControlSampleMembers(const ClTraceCompareSet &set)
{
    std::vector<ClSample *> valid;
    for (const ClTraceCompareUnit *unit : set.GetVector())
        if (unit->IsValidSample && unit->GetSample())
            valid.push_back(unit->GetSample());
    if (valid.empty())
        return {};
    // The stable sort keeps samples of equal score in the set's order, so the choice is
    // repeatable.
    std::stable_sort(valid.begin(), valid.end(), [](const ClSample *a, const ClSample *b) {
        return a->Status.SizeCallScore > b->Status.SizeCallScore;
    });
    // 3 samples give 0, raised to 1; 23 give 4; 60 give 12, cut to 10. The pointers are still
    // those of the set's units, so the result must not outlive them.
    const std::size_t take = std::max<std::size_t>(1, std::min<std::size_t>(10, valid.size() / 5));
    valid.resize(take);
    return valid;
}

bool LoadControlSampleBx1(ClTraceCompareSet &set, const std::string &path)
{
    ClSample file;
    if (!file.LoadAbifSample(path, true)) {
        ShowMessage("Failed to read data from file!", "Error", En_MsgIcon::Warning);
        return false;
    }
    ClSynSample scratch;
    PrepareScratch(set.SyntheticSample, scratch);
    // The trial run: a failure here returns with the set's control as it was.
    if (!FinishFromTraceFile(scratch, file)) {
        ShowMessage(ReadFailed, "Error", En_MsgIcon::Warning);
        return false;
    }
    // Repeats on the real control the steps that just succeeded with the same settings and file.
    FinishFromTraceFile(set.SyntheticSample, file);
    UseAsReference(set);
    return true;
}

bool LoadControlSampleTextFile(ClTraceCompareSet &set, const std::string &path, int dye)
{
    std::vector<St_AllelePeak> peaks;
    std::string reason;
    bool ok = false;
    {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            reason = "Cannot open file " + path;
        else
            ok = LoadControlSampleText(in, set.GetPanel(), dye, peaks, reason);
    }
    if (ok) {
        const std::vector<ClSample *> members = ControlSampleMembers(set);
        // Scaling comes before both builds, so the trial and the real control see the same
        // heights.
        ScaleControlPeakHeights(peaks);
        ClSynSample scratch;
        PrepareScratch(set.SyntheticSample, scratch);
        // If this build fails, reason is still empty and the message below carries no detail.
        ok = scratch.BuildFromPeakList(members, peaks);
        if (ok) {
            set.SyntheticSample.Clear();
            set.SyntheticSample.BuildFromPeakList(members, peaks);
            UseAsReference(set);
            return true;
        }
    }
    ShowMessage(std::string(ReadFailed) + "\n\n" + reason, "Error", En_MsgIcon::Warning);
    return false;
}

bool LoadControlSampleFile(ClTraceCompareSet &set, const std::string &path, int filterIndex, int dye)
{
    return filterIndex == ControlSampleFilter_Bx1 ? LoadControlSampleBx1(set, path)
                                                  : LoadControlSampleTextFile(set, path, dye);
}

bool SaveControlSampleFile(ClTraceCompareSet &set, const std::string &path, int filterIndex)
{
    ClSynSample &control = set.SyntheticSample;
    // The channel count below is read from the built traces, so the build has to come first.
    control.Build();
    const int channels = control.RawData.Traces.GetRowCount();
    const std::vector<bool> dyeFlags(std::size_t(std::max(channels, 0)), true);
    bool ok = false;
    if (filterIndex == ControlSampleFilter_Bx1) {
        ok = control.ExportBx1(path);
    } else if (filterIndex == ControlSampleFilter_Scf) {
        // An SCF file has room for four base traces. This case shows its own message and returns,
        // so the general failure message does not follow it.
        if (channels > 4) {
            ShowMessage("Dye number is greater than 4. The synthetic sample can't be saved as SCF file.", "Error",
                        En_MsgIcon::Warning);
            return false;
        }
        ok = control.ExportScf(path, dyeFlags);
    } else {
        ok = control.SaveBinPeakList(path, dyeFlags);
    }
    if (ok)
        ShowMessage("Control sample has been saved successfully.", "Save Control Sample", En_MsgIcon::Information);
    else
        ShowMessage("Failed to save control sample.", "Error", En_MsgIcon::Information);
    return ok;
}
