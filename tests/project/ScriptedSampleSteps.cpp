/*
 * Answers the pipeline's calls for each sample from a script instead of doing real analysis. While
 * an object exists it is the installed set of steps; most calls look up the sample's script by
 * display name, and several also count themselves, throw or press Cancel on the progress dialog as
 * the script says. The stream methods write and read a small binary record whose fields must keep
 * the same order on both sides, with group data in a separate tagged chunk.
 */
#include "ScriptedSampleSteps.h"

#include "app/project/ProgressModel.h"
#include "model/sample/Sample.h"

#include "analysis/text/TextConvert.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <stdexcept>

// SetSampleSteps hands back the steps installed before, and the destructor reinstalls them. Nested
// objects must therefore be destroyed in reverse order of creation.
ClScriptedSampleSteps::ClScriptedSampleSteps() : m_previous(SetSampleSteps(this)) {}

ClScriptedSampleSteps::~ClScriptedSampleSteps()
{
    SetSampleSteps(m_previous);
}

// A sample without an entry gets the default script, in which sizing and allele calling succeed
// and nothing throws or cancels.
ClScriptedSampleSteps::St_Script ClScriptedSampleSteps::ScriptOf(const ClSample &sample) const
{
    const auto found = Scripts.find(sample.GetDisplayName(false));
    return found == Scripts.end() ? St_Script{} : found->second;
}

void ClScriptedSampleSteps::ProcessRawData(ClSample &sample, const St_DataProcOption &, uint8_t)
{
    ++ProcessCalls;
    if (ScriptOf(sample).CancelOnProcess) {
        // A press and a release together make up the click. ProgressDlg must point to a dialog
        // here. The method then carries on, so the copy below still takes place after a cancel.
        ProgressDlg->CancelMouseDown();
        ProgressDlg->CancelMouseUp();
    }
    if (CopyRawToSized) {
        sample.SizeData.Traces.GetMatrix() = sample.RawData.Traces.GetMatrix();
        sample.SizeData.DataStart = sample.RawData.DataStart;
        sample.SizeData.DataEnd = sample.RawData.DataEnd;
    }
}

bool ClScriptedSampleSteps::MatchLadderPeaks(ClSample &sample, const ClPanel &, int, int,
                                             std::vector<int> &positions, std::vector<int> &offsets)
{
    // Without an entry the method returns false and leaves both output lists as they were.
    const auto found = LadderPeaks.find(sample.GetDisplayName(false));
    if (found == LadderPeaks.end())
        return false;
    positions = found->second.first;
    offsets = found->second.second;
    return true;
}

bool ClScriptedSampleSteps::CallSizes(ClSample &sample, const St_DataProcOption &, bool keepOldCalibration)
{
    ++SizeCalls;
    // Recorded before a scripted throw, so KeepAnswers holds one entry per counted size call,
    // failed ones included.
    KeepAnswers.push_back(keepOldCalibration);
    const St_Script script = ScriptOf(sample);
    if (script.SizeThrows)
        throw std::runtime_error("size call");
    sample.Status.SizeCallScore = script.Sizes ? 90 : 0;
    return script.Sizes;
}

bool ClScriptedSampleSteps::MatchLadder(ClSample &sample)
{
    ++LadderMatches;
    sample.AlleleData.UnmatchedLoci = ScriptOf(sample).UnmatchedLoci;
    return sample.AlleleData.UnmatchedLoci.empty();
}

bool ClScriptedSampleSteps::CallAlleles(ClSample &sample, const St_DataProcOption &, int, ClLocus *, const uint8_t *)
{
    ++AlleleCalls;
    ++AlleleCallsBySample[sample.GetDisplayName(false)];
    const St_Script script = ScriptOf(sample);
    // Cancel comes before the throw, so a script that sets both does both in one call.
    if (script.CancelAfterCall) {
        ProgressDlg->CancelMouseDown();
        ProgressDlg->CancelMouseUp();
    }
    if (script.CallThrows)
        throw std::runtime_error("allele call");
    return script.Calls;
}

bool ClScriptedSampleSteps::RefineSizeMatch(ClSample &sample, const St_DataProcOption &, const std::vector<float> &,
                                            const std::vector<float> &, int)
{
    return ScriptOf(sample).Refines;
}

bool ClScriptedSampleSteps::NormalizeDyeIntensity(ClSample &sample, uint8_t, int dye, float &fitError, float &level)
{
    NormalizedDyes.push_back(dye);
    const St_Script script = ScriptOf(sample);
    // Both outputs are filled even when the script reports that normalizing failed.
    fitError = script.FitError;
    level = script.Level;
    return script.Normalizes;
}

namespace {

// Reads the object's raw bytes, so T must be trivially copyable. A short read returns false.
template <class T>
bool Get(std::istream &in, T &value)
{
    return static_cast<bool>(in.read(reinterpret_cast<char *>(&value), sizeof value));
}

// Writes memory as it stands, with native byte order and padding; the record suits a round trip
// within the same build, not exchange between platforms.
template <class T>
void Put(std::ostream &out, const T &value)
{
    out.write(reinterpret_cast<const char *>(&value), sizeof value);
}

// Gives the number of bytes from the read position to the end and puts the position back; the
// stream must be seekable.
std::streamoff Left(std::istream &in)
{
    const std::streampos here = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    return end - here;
}

} // namespace

// FailWrites is tested first, so a scripted failure leaves the stream untouched. Otherwise the
// result is the stream's final state, which also shows a failure in an earlier write.
bool ClScriptedSampleSteps::WriteToStream(std::ostream &out, const ClSample &sample)
{
    if (FailWrites)
        return false;
    WriteLengthPrefixedString(out, sample.Path);
    const ClMatrix<float> &m = sample.RawData.Traces.GetMatrix();
    Put(out, int32_t(m.GetRowCount()));
    Put(out, int32_t(m.GetColCount()));
    for (int r = 0; r < m.GetRowCount(); ++r)
        out.write(reinterpret_cast<const char *>(m.GetRow(r)), std::streamsize(sizeof(float)) * m.GetColCount());
    Put(out, int32_t(sample.MatchedPoints.size()));
    for (const St_Point &p : sample.MatchedPoints)
        Put(out, p);
    Put(out, sample.Status);
    return static_cast<bool>(out);
}

bool ClScriptedSampleSteps::ReadFromStream(std::istream &in, ClSample &sample)
{
    std::string path;
    ReadLengthPrefixedString(in, path);
    int32_t rows = 0, cols = 0;
    // The claimed size is compared with the bytes left before Resize, so a cut-off record is
    // refused first: 2 rows of 100 columns need 800 bytes.
    if (!in || !Get(in, rows) || !Get(in, cols) || rows < 0 || cols < 0 ||
        std::streamoff(rows) * cols * std::streamoff(sizeof(float)) > Left(in))
        return false;
    ClMatrix<float> &m = sample.RawData.Traces.GetMatrix();
    m.Resize(rows, cols);
    for (int r = 0; r < rows; ++r)
        if (!in.read(reinterpret_cast<char *>(m.GetRow(r)), std::streamsize(sizeof(float)) * cols))
            return false;
    int32_t points = 0;
    if (!Get(in, points) || points < 0 || std::streamoff(points) * 8 > Left(in))
        return false;
    sample.MatchedPoints.resize(static_cast<std::size_t>(points));
    // Results are not tested one by one: a failed read leaves the stream failed, so the read of
    // Status below fails too.
    for (St_Point &p : sample.MatchedPoints)
        Get(in, p);
    if (!Get(in, sample.Status))
        return false;
    // Set last, so a failed read keeps the old path, though traces and points may already have
    // changed.
    sample.Path = path;
    return true;
}

bool ClScriptedSampleSteps::WriteChunk(std::ostream &out, const ClSample &sample, const char (&tag)[4])
{
    // The tag is four characters without a terminator, hence memcmp. A negative group number means
    // there is no chunk to write, reported as false.
    if (std::memcmp(tag, "GRUP", 4) != 0 || sample.GroupInfo.GroupNumber < 0)
        return false;
    Put(out, sample.GroupInfo);
    return true;
}

bool ClScriptedSampleSteps::ReadChunk(std::istream &in, ClSample &sample, const char (&tag)[4], int32_t offset)
{
    // Unknown tags count as success and leave the sample alone; for "GRUP", offset is a position
    // from the start of the stream.
    if (std::memcmp(tag, "GRUP", 4) != 0)
        return true;
    in.seekg(offset);
    return Get(in, sample.GroupInfo);
}
