#pragma once
// The group allele dialog ("Edit Group Allele") without widgets: to which
// marker a group of selected bins should move, one of their own markers or a
// new one. The dialog changes nothing itself.

#include <functional>
#include <string>
#include <vector>

class ClLocus;
class ClPanel;
struct St_Allele;

class ClEditBinGroupForm {
public:
    // Dialog results, as ShowEditBinGroup returns them.
    enum En_Result { Cancelled = 0, Accepted = 1, DeleteAlleles = 2 };
    enum class En_Field { None, NewMarker };

    // Stores the panel and bins, builds the marker list and sets the controls.
    void SetAlleles(ClPanel *panel, const std::vector<St_Allele *> &bins);
    void ChangeMarkerClick();
    // Either radio button clicked.
    void UseExistClick();
    // Empty unless "Change Marker" is enabled and ticked.
    std::string GetMarkerName() const;
    // The check before closing with the result: false keeps the dialog open.
    bool CloseQuery(int result, En_Field &focus) const;

    ClPanel *Panel = nullptr;           // not owned
    std::vector<St_Allele *> Bins;      // not owned
    std::vector<ClLocus *> Markers;     // the bins' markers, each once, in first-named order

    bool InfoVisible = true;
    std::string InfoText;
    bool UseExistChecked = true, UseExistEnabled = false;
    std::vector<std::string> ExistItems;
    int ExistIndex = -1;
    bool ExistEnabled = false;
    bool NewMarkerChecked = false, NewMarkerEnabled = false;
    std::string NewMarkerText;
    bool NewMarkerTextEnabled = false;
    bool FocusNewMarker = false; // set when the name edit should take the focus
    bool ChangeMarkerChecked = true, ChangeMarkerEnabled = true;
    std::string CommentText;
};

// Shows the form modally; returns the result it closed with (its check passed).
using TEditBinGroupRunner = std::function<int(ClEditBinGroupForm &form)>;
// Returns the previous runner; without one the dialog is cancelled.
TEditBinGroupRunner SetEditBinGroupRunner(TEditBinGroupRunner runner);

// 1 on OK, with the chosen marker name (may be empty) and the comment; 2 for
// "Delete Alleles"; 0 otherwise.
int ShowEditBinGroup(ClPanel *panel, const std::vector<St_Allele *> &bins, std::string &markerName,
                     std::string &comment);
