#include "ScriptedSampleSteps.h"

#include "app/project/ProgressModel.h"
#include "model/sample/Sample.h"

#include <stdexcept>

ClScriptedSampleSteps::ClScriptedSampleSteps() : m_previous(SetSampleSteps(this)) {}

ClScriptedSampleSteps::~ClScriptedSampleSteps()
{
    SetSampleSteps(m_previous);
}

ClScriptedSampleSteps::St_Script ClScriptedSampleSteps::ScriptOf(const ClSample &sample) const
{
    const auto found = Scripts.find(sample.GetDisplayName(false));
    return found == Scripts.end() ? St_Script{} : found->second;
}

void ClScriptedSampleSteps::ProcessRawData(ClSample &, const St_DataProcOption &, uint8_t)
{
    ++ProcessCalls;
}

bool ClScriptedSampleSteps::CallSizes(ClSample &sample, const St_DataProcOption &)
{
    ++SizeCalls;
    const St_Script script = ScriptOf(sample);
    if (script.SizeThrows)
        throw std::runtime_error("size call");
    sample.Status.SizeCallScore = script.Sizes ? 90 : 0;
    return script.Sizes;
}

bool ClScriptedSampleSteps::MatchLadder(ClSample &)
{
    ++LadderMatches;
    return true;
}

bool ClScriptedSampleSteps::CallAlleles(ClSample &sample, const St_DataProcOption &, int, ClLocus *, const bool *)
{
    ++AlleleCalls;
    ++AlleleCallsBySample[sample.GetDisplayName(false)];
    const St_Script script = ScriptOf(sample);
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
    fitError = script.FitError;
    level = script.Level;
    return script.Normalizes;
}
