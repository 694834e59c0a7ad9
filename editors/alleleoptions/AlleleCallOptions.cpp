/*
 * Holds the values of the recall options while they are edited, apart from any widget. The
 * constructor copies them from the project settings, the recall record and FragConfig; Apply
 * limits them and writes them back to the same three places. Until Apply runs, edits stay in this
 * object. Panel and marker lists belong together: a new panel choice has to refill the markers,
 * which SelectPanel does.
 */
#include "editors/alleleoptions/AlleleCallOptions.h"

#include "analysis/text/TextConvert.h"
#include "app/project/SampleArray.h"
#include "app/runsettings/ProjectSettings.h"
#include "model/sample/Sample.h"
#include "moduleseam/AnalysisTypes.h"
#include "panels/library/PanelManager.h"
#include "settings/FragConfig.h"

#include <algorithm>

namespace {

// Caption indexes this with Mode, which the constructor clamps to 0 to 4, so a further name needs
// a wider clamp as well.
const char *const ModeNames[] = {"Current Sample", "Opened Samples", "All Samples", "Call the Marker",
                                 "Call the Dyes"};

std::string ScoreText(float value) { return FloatToText(value, 2); }

// Limits before narrowing, so 40000 becomes 32767 instead of wrapping to a negative number.
int16_t Int16(int value) { return static_cast<int16_t>(std::clamp(value, -32768, 32767)); }

bool ConvertsToFloat(const std::string &text)
{
    try {
        TextToFloat(text);
        return true;
    } catch (const EConvertError &) {
        return false;
    }
}

} // namespace

ClAlleleCallOptionsState::ClAlleleCallOptionsState(St_ProjectSettings *settings, const ClSampleArray *samples,
                                                   int mode, const St_RecallAlleleOption &record)
    : Mode(std::clamp(mode, 0, 4)), m_settings(settings), m_samples(samples)
{
    // Without samples no dye is enabled. DyeDown is still loaded for all five, but Apply writes
    // back just the first m_dyeCount flags and leaves the rest of the record as it was.
    m_dyeCount = samples ? std::clamp(samples->DyeCount, 0, 5) : 0;
    for (int d = 0; d < 5; ++d) {
        DyeEnabled[d] = d < m_dyeCount;
        DyeDown[d] = record.DyeFlags[d] != 0;
    }
    ReloadPanels(settings ? settings->Panel.GetPanelName() : std::string());
    // Must follow ReloadPanels, which sets PanelIndex. If the library lacks the project's panel,
    // both are 0, and Apply leaves that panel alone unless another row is chosen.
    m_initialPanelIndex = PanelIndex;
    FillMarkerList(record.Marker);
    if (Mode == rmMarker) {
        ByMarker = true;
        ByDyesEnabled = false;
    } else if (Mode == rmDyes) {
        ByDyes = true;
        ByMarkerEnabled = false;
    }
    CallBy = record.Mode != 0;
    PanelListEnabled = Mode == rmAllSamples;
    AflpEnabled = settings && IsAnalysisType(settings->AnalysisType, En_AnalysisType::AFLP);

    References.push_back("NONE");
    if (samples)
        for (const ClSample *sample : samples->GetVector())
            References.push_back(sample->GetDisplayName(false));
    // Row 0 is "NONE", so sample indexes shift by one: -1 gives row 0 and sample 2 gives row 3.
    // With three samples the list has four rows, and a stored index of 7 is clamped to row 3.
    if (settings)
        ReferenceIndex = std::clamp(settings->ReferenceSample + 1, 0, static_cast<int>(References.size()) - 1);

    if (settings) {
        const auto &o = settings->Options;
        Intensity = o.nIntensity;
        MaxIntensity = o.nMaxIntensity;
        Percentage = o.nPercentage;
        NeighborPercent = o.nNeighborPercentage;
        AutoRange = o.IsAutoAlleleRange != 0;
        AlleleStart = o.CallAlleleStart;
        AlleleEnd = o.CallAlleleEnd;
        Stutter = o.DoRepeatPeakClear != 0;
        PlusA = o.DoPlusAPeakClear != 0;
        StutterLeft = o.LeftSuttterPercentage;
        StutterRight = o.RightSuttterPercentage;
        RejectText = ScoreText(o.RejectScore);
        ConfirmText = ScoreText(o.ConfirmScore);
        TypicalText = ScoreText(o.TypicalAlleleScore);
    }
    AflpCheck = FragConfig.ConfidentNegativeCheck;
    SelectBestLadder = FragConfig.DoAutoSelectLadder;
    AdjustPanel = FragConfig.DoAutoAdjustPanel;
}

std::string ClAlleleCallOptionsState::Caption() const { return std::string("Recall Allele - ") + ModeNames[Mode]; }

// Row 0 is "NONE" and library panel i sits in row i + 1. When names repeat, the first match is
// kept; an empty or unknown name leaves row 0 chosen.
void ClAlleleCallOptionsState::ReloadPanels(const std::string &chosen)
{
    PanelNames = {"NONE"};
    PanelIndex = 0;
    const ClPanelManager &library = GetPanelManager();
    for (int i = 0; i < library.GetCount(); ++i) {
        const std::string name = library.GetItem(i)->GetPanelName();
        PanelNames.push_back(name);
        if (PanelIndex == 0 && !chosen.empty() && name == chosen)
            PanelIndex = i + 1;
    }
}

void ClAlleleCallOptionsState::SelectPanel(int index)
{
    PanelIndex = std::clamp(index, 0, static_cast<int>(PanelNames.size()) - 1);
    FillMarkerList(nullptr);
}

// MarkerIndex stays -1 when no panel is chosen, the panel is not found or it has no markers.
// Otherwise the given marker is chosen by its title, or the first one if there is no match.
void ClAlleleCallOptionsState::FillMarkerList(const ClLocus *marker)
{
    MarkerNames.clear();
    MarkerIndex = -1;
    if (PanelIndex <= 0 || PanelIndex >= static_cast<int>(PanelNames.size()))
        return;
    const ClPanel *panel = GetPanelManager().FindPanel(PanelNames[static_cast<size_t>(PanelIndex)]);
    if (!panel)
        return;
    for (const ClLocus *locus : panel->Loci.GetVector())
        MarkerNames.push_back(locus->GetMarkerTitle());
    if (!MarkerNames.empty())
        MarkerIndex = 0;
    if (marker) {
        const auto it = std::find(MarkerNames.begin(), MarkerNames.end(), marker->GetMarkerTitle());
        if (it != MarkerNames.end())
            MarkerIndex = static_cast<int>(it - MarkerNames.begin());
    }
}

// Returns the first score text that does not convert: 0 for reject, 1 for confirm, 2 for typical,
// or -1 if none fails. The typical text is skipped while that field is disabled.
int ClAlleleCallOptionsState::InvalidScore() const
{
    if (!ConvertsToFloat(RejectText))
        return 0;
    if (!ConvertsToFloat(ConfirmText))
        return 1;
    if (TypicalEnabled() && !ConvertsToFloat(TypicalText))
        return 2;
    return -1;
}

void ClAlleleCallOptionsState::Apply(St_RecallAlleleOption &record)
{
    if (m_settings) {
        // A recall keeps the project's own panel unless another one was chosen.
        if (PanelListEnabled && PanelIndex != m_initialPanelIndex)
            m_settings->ChangePanel(PanelIndex > 0
                                        ? GetPanelManager().FindPanel(PanelNames[static_cast<size_t>(PanelIndex)])
                                        : nullptr);
        // Undoes the shift of the list, so "NONE" is stored as -1.
        if (ReferenceEnabled())
            m_settings->SetReferenceSample(ReferenceIndex - 1);
        // Numbers outside a field's range are pulled to the nearest limit: an intensity of 0 is
        // stored as 1, an allele end of 5000 as 2000.
        auto &o = m_settings->Options;
        o.nIntensity = Int16(std::clamp(Intensity, 1, 32767));
        o.nMaxIntensity = Int16(std::clamp(MaxIntensity, 0, 32767));
        o.nPercentage = Int16(std::clamp(Percentage, 0, 100));
        o.nNeighborPercentage = Int16(std::clamp(NeighborPercent, 0, 100));
        o.IsAutoAlleleRange = AutoRange ? 1 : 0;
        o.CallAlleleStart = Int16(std::clamp(AlleleStart, 0, 999));
        o.CallAlleleEnd = Int16(std::clamp(AlleleEnd, 1, 2000));
        o.DoRepeatPeakClear = Stutter ? 1 : 0;
        o.DoPlusAPeakClear = PlusA ? 1 : 0;
        o.LeftSuttterPercentage = Int16(std::clamp(StutterLeft, 0, 100));
        o.RightSuttterPercentage = Int16(std::clamp(StutterRight, 0, 100));
        // One bad text keeps all the stored scores unchanged, while the other options above are
        // already written.
        if (InvalidScore() < 0) {
            o.RejectScore = static_cast<float>(TextToFloat(RejectText));
            o.ConfirmScore = static_cast<float>(TextToFloat(ConfirmText));
            if (TypicalEnabled())
                o.TypicalAlleleScore = static_cast<float>(TextToFloat(TypicalText));
        }
    }
    // These three are program settings and are written even without project settings.
    FragConfig.ConfidentNegativeCheck = AflpCheck;
    FragConfig.DoAutoSelectLadder = SelectBestLadder;
    FragConfig.DoAutoAdjustPanel = AdjustPanel;

    // Mode ends as 0 for a plain recall, 1 for one marker and 2 for chosen dyes. The marker case
    // returns early and so leaves the dye flags of the record untouched.
    record.Mode = 0;
    if (CallBy && ByMarker) {
        record.Mode = 1;
        record.Marker = nullptr;
        // The lookup uses the project's panel after a possible ChangePanel above, so the marker
        // belongs to the panel now in use. With no marker chosen, Mode is 1 and Marker stays null.
        if (m_settings && MarkerIndex >= 0 && MarkerIndex < static_cast<int>(MarkerNames.size()))
            record.Marker = m_settings->Panel.FindLocus(MarkerNames[static_cast<size_t>(MarkerIndex)]);
        return;
    }
    for (int d = 0; d < m_dyeCount; ++d)
        record.DyeFlags[d] = DyeDown[d] ? 1 : 0;
    if (CallBy && ByDyes)
        record.Mode = 2;
}
