#pragma once
// The panel and marker edit dialog ("Edit Panel" / "Edit Marker") without
// widgets: the controls' contents, the SnapShot handler, the check before it
// closes and the values the caller reads back. The dialog only collects and
// checks; the caller applies the values.

#include "panels/model/Panel.h"

#include <array>
#include <functional>
#include <string>
#include <vector>

class ClModifyPanelForm {
public:
    enum class En_Field { None, LowerBoundary, UpperBoundary };
    enum En_UpDown { udHeteroImbalance, udLocalPercent, udStutter_NL4, udStutter_NL8, udStutter_NR4,
                     udMinHomoIntensity, udMinHeteroIntensity, UpDownCount };

    static constexpr const char *BaseLetters = "GACT";
    static constexpr int MaxPercent = 100;
    static constexpr int MaxIntensity = 32000;

    // Without mayChange the controls and OK are disabled: the dialog can only be cancelled.
    explicit ClModifyPanelForm(bool mayChange = true);

    // Four distinct letters, each one of A, C, G, T.
    static bool IsValidBases(const char *bases);
    // Highest position of an up-down control.
    static int UpDownMax(int which) { return which >= udMinHomoIntensity ? MaxIntensity : MaxPercent; }

    void SetPanelValues(const std::string &panelName, int ploidy, bool snapShot, const char *bases);
    void SetMarkerValues(const std::string &markerName, int repeatUnit, float lower, float upper,
                         float lowerLimit, float upperLimit, const St_LocusFilter &filter);
    void SetMode(bool panelMode);
    // Selects the letters in the four base lists when they are valid.
    void SetBases(const char *bases);
    void SnapShotClick();

    // The check on OK, which also reads the controls into the values: false
    // keeps the dialog open (the message has been shown, focus names the field).
    bool CloseQuery(En_Field &focus);
    // After an accepted close: the up-down positions go back into the filter.
    void Closed();

    bool IsApplyToAll() const { return ApplyToAllChecked; }

    // Controls.
    std::string Caption = "Edit";
    bool MayChange;
    bool PanelGroupVisible = true, MarkerGroupVisible = true;
    bool HIDOptionsVisible = false;
    std::string PanelNameText;
    std::vector<std::string> PloidyItems;
    int PloidyIndex = -1;
    bool SnapShotChecked = false;
    bool BasesEnabled = false; // the four base lists and dye labels
    std::vector<std::string> BaseItems;
    std::array<int, 4> BaseIndex = {-1, -1, -1, -1};
    std::string MarkerTitleText;
    std::vector<std::string> RepeatItems;
    int RepeatIndex = -1;
    std::string LowerBoundaryText, UpperBoundaryText;
    std::array<int, UpDownCount> UpDown = {};
    bool ApplyToAllChecked = false;

    // Values in and out.
    bool PanelMode = true;
    std::string PanelName;
    int Ploidy = 0; // 1 to 10; 0 when none is selected
    bool SnapShot = false;
    char Bases[5] = {};
    std::string MarkerName;
    int RepeatUnit = 0; // 1 to 6; 0 when none is selected
    float LowerBoundary = 0.0f, UpperBoundary = 0.0f;
    float LowerLimit = -1.0f, UpperLimit = -1.0f; // -1: no neighbour
    St_LocusFilter Filter;
};

// Shows the form modally; true when it was closed with OK (after CloseQuery
// passed and Closed ran).
using TModifyPanelRunner = std::function<bool(ClModifyPanelForm &form)>;
// Returns the previous runner; without one the dialog is cancelled.
TModifyPanelRunner SetModifyPanelRunner(TModifyPanelRunner runner);
bool ShowModifyPanelDialog(ClModifyPanelForm &form);
