/*
 * Forwards the per-sample steps to the sample model and lets a caller put another set in their
 * place. GetSampleSteps looks up the installed set at each call, so a change reaches callers that
 * ask again but not those holding an earlier pointer. The chunk steps do more than forward:
 * writing leaves out a chunk that equals a new sample's, and reading first brings the stream to a
 * known state and position.
 */
#include "app/project/SampleSteps.h"

#include "model/sample/Sample.h"

#include <cstring>
#include <sstream>

namespace {

// The sample model's own steps.
class ClModelSampleSteps : public ClSampleSteps {
public:
    void ProcessRawData(ClSample &sample, const St_DataProcOption &options, uint8_t stage) override
    {
        sample.ProcessRawData(options, stage);
    }
    bool CallSizes(ClSample &sample, const St_DataProcOption &options, bool keepOldCalibration) override
    {
        return sample.CallSizes(options, keepOldCalibration);
    }
    bool MatchLadder(ClSample &sample) override { return sample.MatchLadder(); }
    bool CallAlleles(ClSample &sample, const St_DataProcOption &options, int analysisType, ClLocus *marker,
                     const uint8_t *dyeSelection) override
    {
        return sample.CallAlleles(options, analysisType, marker, dyeSelection);
    }
    void SubtractBaseline(ClMatrixData &layer) override { layer.SubtractBaseline(); }
    // The model's refinement compares the peaks with the standard's sizes alone.
    bool RefineSizeMatch(ClSample &sample, const St_DataProcOption &options, const std::vector<float> &sizes,
                         const std::vector<float> &, int alignMethod) override
    {
        return sample.RefineSizeMatch(options, sizes, static_cast<uint8_t>(alignMethod));
    }
    void RefreshAlleleLists(ClSample &sample) override { sample.RefreshAlleleLists(); }
    bool MatchLadderPeaks(ClSample &sample, const ClPanel &panel, int standardDye, int window,
                          std::vector<int> &positions, std::vector<int> &offsets) override
    {
        // The interface gives callers a const panel while the model's call takes a non-const
        // pointer, so a change to that call must keep from writing to the panel. The window goes
        // last here, after the two outputs.
        return sample.AlleleData.MatchLadderPeaks(const_cast<ClPanel *>(&panel), standardDye, positions, offsets,
                                                  window);
    }
    bool NormalizeDyeIntensity(ClSample &sample, uint8_t stage, int dye, float &fitError, float &level) override
    {
        return sample.NormalizeDyeIntensity(stage, dye, fitError, level);
    }
    void RemeasureAlleleAreas(ClSample &sample, int dye) override { sample.AlleleData.RecomputeAreas(dye); }
    bool WriteToStream(std::ostream &stream, const ClSample &sample) override
    {
        ClSample::WriteToStream(stream, sample);
        return static_cast<bool>(stream);
    }
    bool ReadFromStream(std::istream &stream, ClSample &sample) override
    {
        // A stream left in a failed state counts as failure even when the model reports success.
        return ClSample::ReadFromStream(stream, sample) && stream;
    }
    // A chunk has content when its body differs from a new sample's.
    bool WriteChunk(std::ostream &stream, const ClSample &sample, const char (&tag)[4]) override
    {
        // Both bodies are built in memory first, so a chunk without content leaves the target
        // stream untouched.
        std::ostringstream body(std::ios::binary);
        ClSample::WriteChunk(body, sample, tag);
        std::ostringstream empty(std::ios::binary);
        ClSample::WriteChunk(empty, EmptySample(), tag);
        const std::string bytes = std::move(body).str();
        if (bytes == std::move(empty).str())
            return false;
        stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return true;
    }
    bool ReadChunk(std::istream &stream, ClSample &sample, const char (&tag)[4], int32_t offset) override
    {
        // The tag is four characters without a terminator, so the model gets a terminated copy.
        const char text[5] = {tag[0], tag[1], tag[2], tag[3], '\0'};
        // The model moves by the offset from the current position: start at 0.
        stream.clear();
        // Works only after the clear() above: a seek on a stream whose failbit is set, for example
        // after a read past the end, does not move it.
        stream.seekg(0);
        ClSample::ReadChunk(sample, stream, text, offset);
        return static_cast<bool>(stream);
    }

private:
    static const ClSample &EmptySample()
    {
        static const ClSample empty;
        return empty;
    }
};

ClSampleSteps *&InstalledSteps()
{
    static ClSampleSteps *steps = nullptr;
    return steps;
}

} // namespace

// Stores only the pointer: the caller keeps ownership, and the steps must live until they are
// replaced. Handing the returned pointer back restores the earlier state, null included.
ClSampleSteps *SetSampleSteps(ClSampleSteps *steps)
{
    ClSampleSteps *previous = InstalledSteps();
    InstalledSteps() = steps;
    return previous;
}

ClSampleSteps *GetSampleSteps()
{
    static ClModelSampleSteps model;
    return InstalledSteps() ? InstalledSteps() : &model;
}
