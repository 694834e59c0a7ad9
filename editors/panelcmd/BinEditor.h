#pragma once
// The bin editor ("Allele Editor") without widgets: what its controls hold,
// the radio handler, the check before it closes, and the two uses of it,
// editing an existing bin and inserting a new one. The form is shown through
// an installable runner, so the rules and both uses run headless.

#include <functional>
#include <string>

class ClLocus;
class ClPanel;
struct St_Allele;

// A size, half width or boundary typed in base pairs, as the panel files store
// it (finite, within MaxStoredSizeBp); throws EStringToFloatConvertError.
float TextToBp(const std::string &text);

class ClBinEditorForm {
public:
    static constexpr int AlleleMaxLength = 15;
    static constexpr int CommentsMaxLength = 30;

    enum class En_Field { None, Allele, Size, Left, Right, NewMarker };

    explicit ClBinEditorForm(const ClPanel *panel, bool rangeCheck) : Panel(panel), RangeCheck(rangeCheck) {}

    const ClPanel *Panel; // for the marker-name check; not owned
    bool RangeCheck;      // keep the bin clear of its neighbours
    float LowerLimit = -1.0f, UpperLimit = -1.0f; // -1: no limit

    std::string AlleleText, SizeText, LeftText, RightText, CommentsText;
    bool ControlChecked = false;
    std::string Marker1Caption = "Marker1", Marker2Caption = "Marker2";
    bool Marker1Enabled = true, Marker2Enabled = true, NewEnabled = true;
    bool Marker1Checked = false, Marker2Checked = false, NewChecked = true;
    std::string NewMarkerText = "NONAME";
    bool NewMarkerEnabled = true;

    // Null names are "none".
    void Fill(float size, float left, float right, float lowerLimit, float upperLimit, const char *marker1,
              const char *marker2, const char *binName, const char *comment);
    // Any of the three radio buttons clicked.
    void MarkerRadioClick();
    // The caption of the checked marker button, or the typed name with "New".
    std::string GetMarkerName() const;

    // The check on OK: false keeps the dialog open; the message has been shown
    // and focus names the field to return to.
    bool CloseQuery(En_Field &focus) const;

    // The values after an accepted close.
    float Size() const { return TextToBp(SizeText); }
    float Left() const { return TextToBp(LeftText); }
    float Right() const { return TextToBp(RightText); }
};

// Shows the form modally; true when it was closed with OK (its check passed).
using TBinEditorRunner = std::function<bool(ClBinEditorForm &form)>;
// Returns the previous runner; without one every edit is cancelled.
TBinEditorRunner SetBinEditorRunner(TBinEditorRunner runner);

// Edits the bin. Returns the bin now in the panel (a copy in another marker
// when the user chose one; the bin passed in is then deleted, and a marker it
// left empty removed from the panel), or null when cancelled. rangeCheck keeps
// the bin clear of its neighbours.
St_Allele *EditBin(ClPanel *panel, St_Allele *bin, bool rangeCheck);

// Offers a new bin at the size in one of the dye's markers around it or a new
// marker. Returns the bin added (its Locus is the marker, created when the
// name was new), or null when cancelled.
St_Allele *InsertBin(ClPanel *panel, float size, float left, float right, int dye, bool rangeCheck);
