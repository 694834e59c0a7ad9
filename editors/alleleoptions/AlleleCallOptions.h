#pragma once
// The allele-call options of a recall: the project's calling thresholds,
// filters, panel and ladder, and what the recall covers (every marker and dye,
// one marker, or some dyes).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ClLocus;
class ClSampleArray;
class St_ProjectSettings;

// What a recall covers.
struct St_RecallAlleleOption {
    uint8_t Mode = 0; // 0 all markers and dyes, 1 by marker, 2 by dyes
    ClLocus *Marker = nullptr;
    uint8_t DyeFlags[5] = {1, 1, 1, 1, 1};

    ClLocus *GetMarker() const { return Mode == 1 ? Marker : nullptr; }
    const uint8_t *GetDyes() const { return Mode == 2 ? DyeFlags : nullptr; }
};

// The commands that open the dialog.
enum En_RecallMode { rmCurrentSample = 0, rmOpenedSamples, rmAllSamples, rmMarker, rmDyes };

class ClAlleleCallOptionsState {
public:
    ClAlleleCallOptionsState(St_ProjectSettings *settings, const ClSampleArray *samples, int mode,
                             const St_RecallAlleleOption &record);

    int Mode;
    std::string Caption() const;

    // "NONE" and the library's panels; the panel list is offered only when
    // recalling all samples.
    std::vector<std::string> PanelNames;
    int PanelIndex = 0;
    bool PanelListEnabled = false;
    void SelectPanel(int index);
    // Rebuilds the panel list with the named panel chosen (after the panel
    // manager changed the library).
    void ReloadPanels(const std::string &chosen);
    std::vector<std::string> MarkerNames;
    int MarkerIndex = -1;
    void FillMarkerList(const ClLocus *marker);

    bool CallBy = false;
    bool ByMarker = false, ByDyes = false;
    bool ByMarkerEnabled = true, ByDyesEnabled = true;
    bool DyeEnabled[5] = {};
    bool DyeDown[5] = {};

    std::vector<std::string> References; // "NONE" and every sample
    int ReferenceIndex = 0;

    int Intensity = 100, MaxIntensity = 30000, Percentage = 5, NeighborPercent = 25;
    bool AutoRange = true;
    int AlleleStart = 60, AlleleEnd = 600;
    bool Stutter = true;
    int StutterLeft = 90, StutterRight = 40;
    bool PlusA = true;
    std::string RejectText, ConfirmText, TypicalText;
    bool AflpCheck = false;
    bool AflpEnabled = false;
    bool SelectBestLadder = false, AdjustPanel = false;

    bool RangeEditsEnabled() const { return !AutoRange; }
    bool StutterEditsEnabled() const { return Stutter; }
    bool TypicalEnabled() const { return AflpEnabled && AflpCheck; }
    bool ReferenceEnabled() const { return PanelListEnabled && !SelectBestLadder; }
    bool MarkerListEnabled() const { return CallBy && ByMarker; }
    bool DyeButtonsEnabled() const { return CallBy && ByDyes; }

    // The first score text that is not a number: 0 reject, 1 pass, 2 AFLP;
    // -1 when all convert.
    int InvalidScore() const;
    // OK: writes everything back and fills the record. The project's panel
    // changes only when the panel list was offered and another panel chosen.
    void Apply(St_RecallAlleleOption &record);

private:
    St_ProjectSettings *m_settings;
    const ClSampleArray *m_samples;
    int m_initialPanelIndex = 0;
    int m_dyeCount = 0;
};
