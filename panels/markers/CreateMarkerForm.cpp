/*
 * Carries marker options into the dialog's control state and back again. SetOptions fills the
 * fields and then runs the click handlers, which derive enabled flags from the checks. CloseQuery
 * tests the name and bin width before GetOptions copies the fields out, because GetOptions itself
 * passes over text it cannot parse without a message.
 */
#include "panels/markers/CreateMarkerForm.h"

#include "analysis/text/TextConvert.h"
#include "platform/messages/Messages.h"

#include <algorithm>

namespace {

bool IsFragmentType(int type) { return type == 0 || type == 4 || type == 6; }

} // namespace

void ClCreateMarkerForm::SetOptions(const std::string &name, const St_CreateMarkerOptions &options,
                                    int analysisType)
{
    Caption = "Create Marker";
    // An empty name leaves the marker name from the previous use in place.
    if (!name.empty())
        MarkerName = name;
    LowerBoundaryText = FloatToText(options.LowerBoundary, 1);
    UpperBoundaryText = FloatToText(options.UpperBoundary, 1);
    // Positions outside 1 to 100 are pulled in, so a StartRepeatNum of 0 shows as 1 and comes back
    // from GetOptions as 1.
    NucleotideRepeatPosition = std::clamp(options.NucleotideRepeat, MinUpDown, MaxUpDown);
    StartRepeatNumPosition = std::clamp(options.StartRepeatNum, MinUpDown, MaxUpDown);
    const bool fragment = IsFragmentType(analysisType);
    RepeatGroupEnabled = fragment;
    AutoLabelEnabled = fragment;
    AutoDetectNPChecked = options.AutoDetectNP != 0;
    ManualSetNPChecked = !AutoDetectNPChecked;
    AutoBinChecked = options.AutoBin != 0;
    AutoLabelChecked = options.AutoLabel != 0;
    FixBinWidthChecked = options.FixBinWidth != 0;
    FixBinWidthText = FloatToText(options.BinWidth, 1);
    // The handlers read the checks set above, so they have to come last.
    AutoDetectNPClick();
    AutoBinClick();
    AutoLabelClick();
    FixBinWidthClick();
}

void ClCreateMarkerForm::SetUpdateMode()
{
    // SetOptions resets the caption, so this call has to follow it.
    Caption = "Update Marker Alleles";
    MarkerNameEnabled = false;
}

void ClCreateMarkerForm::AutoDetectNPClick() { NucleotideRepeatEnabled = ManualSetNPChecked; }

void ClCreateMarkerForm::AutoBinClick() { AutoBinGroupEnabled = AutoBinChecked; }

void ClCreateMarkerForm::AutoLabelClick() { StartRepeatNumEnabled = AutoLabelChecked; }

void ClCreateMarkerForm::FixBinWidthClick() { FixBinWidthEnabled = FixBinWidthChecked; }

bool ClCreateMarkerForm::CloseQuery(En_Field &focus) const
{
    focus = En_Field::None;
    if (MarkerName.empty()) {
        ShowError("Please input a name for the marker!");
        focus = En_Field::MarkerName;
        return false;
    }
    if (FixBinWidthChecked) {
        double width = 0.0;
        try {
            width = TextToFloat(FixBinWidthText);
        } catch (const EStringToFloatConvertError &) {
            // Unreadable text becomes 0, which the range check below rejects with the same message
            // as a width such as 150.
            width = 0.0;
        }
        if (width < 0.1 || width > 100.0) {
            ShowError("Invalid bin width value!");
            focus = En_Field::FixBinWidth;
            return false;
        }
    }
    return true;
}

void ClCreateMarkerForm::GetOptions(std::string &name, St_CreateMarkerOptions &options) const
{
    name = MarkerName;
    // The lower bound is stored before the upper one is parsed: if just the upper text is
    // unreadable, the new lower bound stays and the upper keeps its old value.
    try {
        options.LowerBoundary = static_cast<float>(TextToFloat(LowerBoundaryText));
        options.UpperBoundary = static_cast<float>(TextToFloat(UpperBoundaryText));
    } catch (const EStringToFloatConvertError &) {
    }
    options.NucleotideRepeat = NucleotideRepeatPosition;
    options.StartRepeatNum = StartRepeatNumPosition;
    options.AutoDetectNP = AutoDetectNPChecked ? 1 : 0;
    options.AutoBin = AutoBinChecked ? 1 : 0;
    options.AutoLabel = AutoLabelChecked ? 1 : 0;
    options.FixBinWidth = FixBinWidthChecked ? 1 : 0;
    if (FixBinWidthChecked) {
        try {
            options.BinWidth = static_cast<float>(TextToFloat(FixBinWidthText));
        } catch (const EStringToFloatConvertError &) {
        }
    }
}
