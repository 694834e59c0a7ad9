/*
 * Translates between a peak record and the plain values of the allele dialog: one function
 * collects the choices from the peak and its marker's bins, the other writes the accepted values
 * back into the peak.
 */
#include "views/allele/AlleleEditor.h"

#include "analysis/text/CommentTags.h"
#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"
#include "model/base/PeakRecords.h"
#include "panels/model/Panel.h"
#include "settings/FragConfig.h"

#include <cmath>

St_AlleleEditorState FillAlleleEditor(const St_AllelePeak &peak, const ClPanel *panel, bool forceConfirm)
{
    St_AlleleEditorState state;
    state.Marker = peak.MarkerName;
    state.SizeText = FloatToText(peak.Size, FragConfig.DecimalPrecision);
    if (peak.MarkerName[0]) {
        state.Confirm = true;
        state.ConfirmEnabled = true;
    }
    // Applied after the marker rule, so a forced confirmation ends up ticked and locked for peaks
    // with a marker too.
    if (forceConfirm) {
        state.Confirm = true;
        state.ConfirmEnabled = false;
    }
    const std::string label = peak.GetLabel();
    double best = 9999.0;
    if (const ClLocus *locus = panel && peak.MarkerName[0] ? panel->FindLocus(peak.MarkerName) : nullptr) {
        for (int b = 0; b < locus->GetCount(); ++b) {
            const St_Allele *bin = locus->GetItem(b);
            const std::string name = bin->GetLabel();
            if (EqualsIgnoreAsciiCase(name, label)) {
                state.LabelIndex = int(state.Labels.size());
            } else if (state.LabelIndex < 0 && bin->Size > peak.Size) {
                // With bins at 100 and 104 and no matching name, the label of a 102.3 peak lands
                // at index 1, between them.
                state.LabelIndex = int(state.Labels.size());
                state.Labels.push_back(label);
            }
            state.Labels.push_back(name);
            const double distance = std::fabs(double(bin->Size) - double(peak.Size));
            if (distance < best) {
                best = distance;
                // Read after the push, so the index also counts an own label inserted earlier.
                state.NearestIndex = int(state.Labels.size()) - 1;
            }
        }
    }
    if (state.LabelIndex < 0) {
        state.LabelIndex = int(state.Labels.size());
        state.Labels.push_back(label);
    }
    return state;
}

bool ReadAlleleEditor(const std::string &label, const std::string &sizeText, bool confirm, St_AllelePeak &peak)
{
    double size = 0;
    // Parsing precedes the first write, which keeps the peak unchanged on failure.
    try {
        size = TextToFloat(sizeText);
    } catch (const EStringToFloatConvertError &) {
        return false;
    }
    peak.SetAlleleName(label.c_str());
    peak.Size = float(size);
    // An unticked box leaves an earlier confirmation in place.
    if (confirm) {
        peak.Confirmed = 1;
        AddCommentTag(peak.Comment, "Confirmed");
    }
    return true;
}
