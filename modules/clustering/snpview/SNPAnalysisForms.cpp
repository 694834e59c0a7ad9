/*
 * Supplies the decisions behind the SNP window as plain functions on plain values. SNPOpenRefusal
 * is the gate: an empty string lets the window open. The settings form holds raw field texts that
 * reach the option only through Apply. The dye functions share one image code, 0 for no single dye
 * and d + 1 for dye d alone, and work on a fixed array of flags of which a project may use fewer.
 */
#include "modules/clustering/snpview/SNPAnalysisForms.h"

#include "analysis/text/TextConvert.h"
#include "app/project/Project.h"
#include "modules/clustering/snp/SNPlexCluster.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <exception>

std::string SNPOpenRefusal(const ClProject &project)
{
    // The first failing check decides the message, so a project with neither panel nor samples
    // reports the missing panel.
    if (project.Panel.Loci.GetCount() == 0)
        return SNPNoPanelMessage;
    if (project.AnalysisType != SNPlexAnalysisType && project.AnalysisType != SNaPshotAnalysisType)
        return SNPWrongTypeMessage;
    std::vector<ClSample *> samples;
    if (project.Samples.GetEnabledSamples(samples) == 0)
        return SNPNoSampleMessage;
    return {};
}

std::string SNPWindowCaption(int analysisType)
{
    if (analysisType == SNaPshotAnalysisType)
        return "SNP Analysis for SnapShot";
    if (analysisType == SNPlexAnalysisType)
        return "SNP Analysis for SNPlex";
    return "SNP Analysis";
}

St_SNPSettingsForm St_SNPSettingsForm::FromOption(const St_SNPAnalysisOption &option)
{
    return {{std::to_string(option.MinIntensity), std::to_string(option.DeviationLimit)}};
}

namespace {

bool ParseField(const std::string &text, int32_t &value)
{
    // TextToInt reports bad text by throwing; here that becomes false, so callers need no handler.
    // A negative number also fails, though value has then been written.
    try {
        value = TextToInt(text);
    } catch (const std::exception &) {
        return false;
    }
    return value >= 0;
}

} // namespace

int St_SNPSettingsForm::FirstInvalidField() const
{
    for (size_t f = 0; f < Texts.size(); ++f) {
        int32_t value = 0;
        if (!ParseField(Texts[f], value))
            return int(f);
    }
    return -1;
}

bool St_SNPSettingsForm::Apply(St_SNPAnalysisOption &option) const
{
    int32_t intensity = 0, limit = 0;
    // Both texts are parsed into locals before the option is touched, so a bad second field cannot
    // leave the first one applied.
    if (!ParseField(Texts[0], intensity) || !ParseField(Texts[1], limit))
        return false;
    option.MinIntensity = intensity;
    option.DeviationLimit = limit;
    return true;
}

St_SNPDyeMenuState SNPDyeMenuState(const TSNPDyeFlags &flags, int dyeCount)
{
    const int dyes = std::clamp(dyeCount, 0, SNPDyeFlagCount);
    int shown = 0, last = -1;
    for (int d = 0; d < dyes; ++d)
        if (flags[size_t(d)]) {
            ++shown;
            last = d;
        }
    St_SNPDyeMenuState state;
    // Without dyes HideAll is true and ShowAll false, since zero shown must not count as all
    // shown.
    state.ShowAll = dyes > 0 && shown == dyes;
    state.HideAll = shown == 0;
    state.ButtonImage = shown == 1 ? last + 1 : 0;
    return state;
}

int SNPNextDyeImage(int image, int dyeCount, TSNPDyeFlags &flags)
{
    const int dyes = std::clamp(dyeCount, 0, SNPDyeFlagCount);
    // Image 0 takes part in the cycle: with 4 dyes the images run 0, 1, 2, 3, 4, 0. Without dyes
    // the modulus is 1, so the result stays 0.
    const int next = (image + 1) % (dyes + 1);
    for (int d = 0; d < SNPDyeFlagCount; ++d)
        flags[size_t(d)] = next == 0 || d == next - 1;
    return next;
}

bool SNPShowDyesOf(const ClClusterDescription &snp, TSNPDyeFlags &flags)
{
    TSNPDyeFlags wanted{};
    for (const ClLocus *locus : {snp.firstLocus, snp.secondLocus})
        if (locus != nullptr && locus->DyeIndex >= 0 && locus->DyeIndex < SNPDyeFlagCount)
            wanted[size_t(locus->DyeIndex)] = true;
    const bool changed = wanted != flags;
    flags = wanted;
    return changed;
}

St_SNPLayoutMemory &SNPLayoutMemory()
{
    static St_SNPLayoutMemory memory;
    return memory;
}
