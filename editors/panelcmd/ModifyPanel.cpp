/*
 * Holds the values of the panel and marker dialog, which share one form. SetPanelValues or
 * SetMarkerValues loads it and sets the mode, the controls then change texts and indices, and
 * CloseQuery checks those for the current mode and copies them to the result fields. The filter
 * numbers take a separate way: they are loaded into UpDown and return to Filter in Closed. Result
 * fields may already be overwritten when CloseQuery refuses, so they count after it has returned
 * true.
 */
#include "editors/panelcmd/ModifyPanel.h"

#include "analysis/text/TextConvert.h"
#include "editors/panelcmd/BinEditor.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

TModifyPanelRunner &Runner()
{
    static TModifyPanelRunner runner;
    return runner;
}

constexpr const char *PloidyNames[10] = {"Monoploid",  "Diploid",    "Triploid",   "Tetraploid", "Pentaploid",
                                         "Sextuploid", "Septuploid", "Octploid",   "Nonuploid",  "Decaploid"};

// The filter fields in the order of the up-down controls.
int16_t *FilterField(St_LocusFilter &filter, int which)
{
    // SetMarkerValues, Closed and UpDownMax share this order, so a field moved here must move
    // there too. The index must lie in 0 to UpDownCount - 1, and the pointer returned refers into
    // the caller's filter.
    int16_t *fields[ClModifyPanelForm::UpDownCount] = {
        &filter.HetroImbalancePer, &filter.LocalPercent,   &filter.StutterPer_N_L4,   &filter.StutterPer_N_L8,
        &filter.StutterPer_N_R4,   &filter.MinIntensity,   &filter.MinHeteroIntensity};
    return fields[which];
}

} // namespace

ClModifyPanelForm::ClModifyPanelForm(bool mayChange) : MayChange(mayChange)
{
    for (int k = 1; k <= 10; ++k)
        PloidyItems.push_back(std::to_string(k) + " - " + PloidyNames[k - 1]);
    for (int k = 1; k <= 6; ++k)
        RepeatItems.push_back(std::to_string(k));
    for (const char *letter = BaseLetters; *letter; ++letter)
        BaseItems.emplace_back(1, *letter);
}

// Accepts the four letters A, C, G and T in any order, each once; characters after the fourth are
// ignored. "ACGA" fails at its last letter, which repeats the first.
bool ClModifyPanelForm::IsValidBases(const char *bases)
{
    if (!bases)
        return false;
    for (int i = 0; i < 4; ++i) {
        // The zero test is needed because strchr also finds the terminator, so a short string
        // would otherwise pass as valid and be read past its end.
        if (!bases[i] || !std::strchr("ACGT", bases[i]))
            return false;
        for (int j = 0; j < i; ++j)
            if (bases[j] == bases[i])
                return false;
    }
    return true;
}

void ClModifyPanelForm::SetMode(bool panelMode)
{
    PanelMode = panelMode;
    PanelGroupVisible = panelMode;
    MarkerGroupVisible = !panelMode;
    Caption = panelMode ? "Edit Panel" : "Edit Marker";
}

void ClModifyPanelForm::SetPanelValues(const std::string &panelName, int ploidy, bool snapShot, const char *bases)
{
    PanelNameText = panelName;
    // A ploidy outside 1 to 10 leaves the selected entry alone, and CloseQuery later takes the
    // value from that entry.
    if (ploidy >= 1 && ploidy <= 10)
        PloidyIndex = ploidy - 1;
    SetMode(true);
    PanelName = panelName;
    Ploidy = ploidy;
    SnapShot = snapShot;
    std::memset(Bases, 0, sizeof Bases);
    // Four bytes are copied without looking for a terminator, so a non-null bases must have at
    // least that many.
    if (bases)
        std::memcpy(Bases, bases, 4);
    SnapShotChecked = snapShot;
    // The click handler may fill in the default bases; the panel's own bases come after it and
    // replace them if they are valid.
    SnapShotClick();
    if (snapShot)
        SetBases(Bases);
}

void ClModifyPanelForm::SetMarkerValues(const std::string &markerName, int repeatUnit, float lower, float upper,
                                        float lowerLimit, float upperLimit, const St_LocusFilter &filter)
{
    MarkerTitleText = markerName;
    if (repeatUnit >= 1 && repeatUnit <= 6)
        RepeatIndex = repeatUnit - 1;
    LowerBoundaryText = FloatToText(lower, 1);
    UpperBoundaryText = FloatToText(upper, 1);
    SetMode(false);
    MarkerName = markerName;
    RepeatUnit = repeatUnit;
    LowerBoundary = lower;
    UpperBoundary = upper;
    LowerLimit = lowerLimit;
    UpperLimit = upperLimit;
    Filter = filter;
    // A stored value outside a control's range is shown at the nearest end, so -3 appears as 0.
    // Filter itself keeps the original until Closed.
    for (int i = 0; i < UpDownCount; ++i)
        UpDown[static_cast<std::size_t>(i)] = std::clamp<int>(*FilterField(Filter, i), 0, UpDownMax(i));
}

void ClModifyPanelForm::SetBases(const char *bases)
{
    // Invalid bases are ignored and the present selection stays.
    if (!IsValidBases(bases))
        return;
    for (int i = 0; i < 4; ++i)
        BaseIndex[static_cast<std::size_t>(i)] = static_cast<int>(std::strchr(BaseLetters, bases[i]) - BaseLetters);
}

void ClModifyPanelForm::SnapShotClick()
{
    SnapShot = SnapShotChecked;
    BasesEnabled = SnapShotChecked;
    // The default order is set when none of the four bases is chosen; a partial choice is kept for
    // the user to complete. Unticking clears no index, so ticking again brings the choice back.
    if (SnapShotChecked && std::all_of(BaseIndex.begin(), BaseIndex.end(), [](int index) { return index < 0; }))
        SetBases(BaseLetters);
}

bool ClModifyPanelForm::CloseQuery(En_Field &focus)
{
    focus = En_Field::None;
    if (PanelMode) {
        PanelName = PanelNameText;
        Ploidy = PloidyIndex + 1;
        // Without SnapShot the bases are not checked, and Bases keeps what it had.
        if (!SnapShot)
            return true;
        if (std::any_of(BaseIndex.begin(), BaseIndex.end(), [](int index) { return index < 0 || index > 3; })) {
            ShowError("The SnapShot bases should be labeled!");
            return false;
        }
        char letters[5] = {};
        for (int i = 0; i < 4; ++i)
            letters[i] = BaseLetters[BaseIndex[static_cast<std::size_t>(i)]];
        // All four may be chosen and still repeat a letter, which this test catches.
        if (!IsValidBases(letters)) {
            ShowError("The SnapShot bases are invalid!");
            return false;
        }
        // The size comes from Bases, so letters has to be at least as large; its zeroed fifth byte
        // serves as the terminator.
        std::memcpy(Bases, letters, sizeof Bases);
        return true;
    }
    MarkerName = MarkerTitleText;
    RepeatUnit = RepeatIndex + 1;
    const std::pair<const std::string *, En_Field> fields[2] = {{&LowerBoundaryText, En_Field::LowerBoundary},
                                                                {&UpperBoundaryText, En_Field::UpperBoundary}};
    float values[2] = {};
    for (int i = 0; i < 2; ++i) {
        try {
            values[i] = TextToBp(*fields[i].first);
        } catch (const EStringToFloatConvertError &) {
            ShowError("Invalid marker boundary!");
            focus = fields[i].second;
            return false;
        }
    }
    LowerBoundary = values[0];
    UpperBoundary = values[1];
    // Here a limit of 0 or less means none. With a lower limit of 120, a boundary of 119.5 is
    // refused and 120 itself passes.
    if ((LowerLimit > 0.0f && LowerLimit > LowerBoundary) || (UpperLimit > 0.0f && UpperLimit < UpperBoundary)) {
        ShowError("The boundary values conflict with its neighbor alleles' boundaries!");
        return false;
    }
    return true;
}

// Puts the up-down values into Filter, which CloseQuery does not do. Clamping comes before the
// cast, so a number too large for 16 bits is cut to the control's maximum and does not wrap.
void ClModifyPanelForm::Closed()
{
    for (int i = 0; i < UpDownCount; ++i)
        *FilterField(Filter, i) = static_cast<int16_t>(std::clamp(UpDown[static_cast<std::size_t>(i)], 0, UpDownMax(i)));
}

TModifyPanelRunner SetModifyPanelRunner(TModifyPanelRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

bool ShowModifyPanelDialog(ClModifyPanelForm &form)
{
    const TModifyPanelRunner &runner = Runner();
    // With no runner installed the dialog reports a cancel.
    return runner && runner(form);
}
