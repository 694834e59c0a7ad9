/*
 * Holds the program's one print option record and copies its choices to and from the dialog's
 * state.
 */
#include "modules/instability/msmlpa_print/MSMLPAPrintOption.h"

St_MSMLPA_PrintOption &MSMLPAPrintOption()
{
    static St_MSMLPA_PrintOption option;
    return option;
}

const char *const MSMLPAProbeOrderNames[2] = {"By Size", "By Name"};

void St_MSMLPAPrintDialogState::Load(const St_MSMLPA_PrintOption &option)
{
    SamplesMode = option.SamplesMode;
    ProbeOrder = option.ProbeOrder;
    SampleNames.clear();
    SampleFlags.clear();
    for (const St_StringSelection &s : option.Samples) {
        SampleNames.push_back(s.Text);
        SampleFlags.push_back(s.Selected);
    }
}

void St_MSMLPAPrintDialogState::Store(St_MSMLPA_PrintOption &option, uint8_t output) const
{
    option.Output = output;
    option.SamplesMode = uint8_t(SamplesMode == 1 ? 1 : 0);
    // Any value other than 0 becomes 1, whereas SamplesMode falls back to 0.
    option.ProbeOrder = uint8_t(ProbeOrder == 0 ? 0 : 1);
    // Flags match samples by position, and the shorter list ends the copy.
    for (size_t k = 0; k < option.Samples.size() && k < SampleFlags.size(); ++k)
        option.Samples[k].Selected = SampleFlags[k];
}
