#pragma once
// The panel editor's commands without widgets: bin commands on the selected
// bin, marker commands on the active marker under the pointer, range commands
// on the bins of the last range, the panel adjustments and the operations the
// panel manager calls. Every command that changes the panel asks the
// "Edit Panel" right first, marks the panel modified and reports each marker
// it added, changed or removed through the state's OnMarkerChanged (a removed
// marker as an identity only). Nothing keeps a reference to what a command
// deleted.

#include "panels/markers/MarkerCreation.h"
#include "wavemill/Matrix.h"

#include <functional>
#include <string>
#include <vector>

class ClPanel;
class ClPanelEditState;
class ClSample;

// What the commands use of the editor beyond its state.
struct St_PanelCommandContext {
    explicit St_PanelCommandContext(ClPanelEditState &state) : State(state) {}

    ClPanelEditState &State;
    // The samples shown and their summary curves (one row per dye, points of 0.1 bp).
    std::vector<ClSample *> Samples;
    const ClMatrix<float> *Average = nullptr;
    const ClMatrix<float> *Maximum = nullptr;
    // The chart repainted and the bin table refilled.
    std::function<void()> Repaint;
    // The current marker's information shown.
    std::function<void()> ShowMarkerInfo;
    // The hourglass cursor on (true) and off around the long operations.
    std::function<void(bool busy)> BusyCursor;

    bool HasSamples() const { return !Samples.empty(); }
    // Whether the curves hold a row for the dye.
    bool HasCurves(int dye) const;
};

// The Create Marker and Update Marker Alleles dialogs: true on OK, with the
// name and options updated.
using TCreateMarkerDialog = std::function<bool(std::string &name, St_CreateMarkerOptions &options, int analysisType)>;
// Both return the previous dialog; without one the dialog is cancelled.
TCreateMarkerDialog SetCreateMarkerDialog(TCreateMarkerDialog dialog);
TCreateMarkerDialog SetUpdateMarkerDialog(TCreateMarkerDialog dialog);

// Bin commands; each returns whether the panel changed.
bool EditSelectedBin(St_PanelCommandContext &context);                 // "&Edit Allele"
bool InsertBinAt(St_PanelCommandContext &context, float position);     // "&Insert Allele"
bool DeleteSelectedBin(St_PanelCommandContext &context);               // "&Delete Allele"
bool ToggleSelectedBinControl(St_PanelCommandContext &context);        // "&Set As Control" / "&Set As Non-Control"

// Marker commands on the active marker under the pointer.
bool EditMarker(St_PanelCommandContext &context);                      // "&Edit Marker..."
bool AdjustMarkerToCurve(St_PanelCommandContext &context);             // "Adjust Marker"
bool UpdateMarkerAlleles(St_PanelCommandContext &context);             // "&Update Alleles"
bool DeleteMarker(St_PanelCommandContext &context);                    // "&Delete Marker"

// Range commands on the last range and its bins.
bool CreateMarkerInRange(St_PanelCommandContext &context);             // "&Create Marker"
bool ChangeMarkerOfRange(St_PanelCommandContext &context);             // "Change &Marker"
bool DeleteRangeBins(St_PanelCommandContext &context);                 // "&Delete Alleles"

// Whether any marker of the shown dye overlaps [from, to] with a positive length.
bool FindMarkersInRange(const ClPanelEditState &state, double from, double to);

// "Major Adjustment of Panel": every dye's bins matched onto the samples' peaks.
bool MatchPanel(St_PanelCommandContext &context);
// "Minor Adjustment of Panel": every marker's bins moved onto nearby peaks.
bool AdjustPanel(St_PanelCommandContext &context, ClPanel *panel);

// For the panel manager: the panel's markers replaced by markers built from
// the samples' curves (every dye but the size standard's).
void BuildPanelFromSamples(St_PanelCommandContext &context, ClPanel *panel, int analysisType, int minPeakHeight);
// Every bin's height from the average curve at its size (1 where none).
void UpdateBinHeights(St_PanelCommandContext &context);
