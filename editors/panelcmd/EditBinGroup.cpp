/*
 * Decides which marker a group of selected bins may go to and hands that choice to the caller.
 * SetAlleles derives the marker list and the starting state; a click on "Change Marker" runs
 * ChangeMarkerClick, which passes on to UseExistClick, so enabling flows from the tick box to the
 * radio buttons and then to their inputs. CloseQuery and ShowEditBinGroup both read the choice
 * through GetMarkerName, where an empty name stands for no change of marker.
 */
#include "editors/panelcmd/EditBinGroup.h"

#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <utility>

namespace {

TEditBinGroupRunner &Runner()
{
    static TEditBinGroupRunner runner;
    return runner;
}

} // namespace

// Expects a new form, as ShowEditBinGroup supplies: ChangeMarkerEnabled is cleared here when
// needed but not set back to true.
void ClEditBinGroupForm::SetAlleles(ClPanel *panel, const std::vector<St_Allele *> &bins)
{
    Panel = panel;
    Bins = bins;
    Markers.clear();
    // Null bins and bins without a marker add nothing to the list.
    for (const St_Allele *bin : Bins)
        if (bin && bin->Locus && std::find(Markers.begin(), Markers.end(), bin->Locus) == Markers.end())
            Markers.push_back(bin->Locus);
    ExistItems.clear();
    for (const ClLocus *marker : Markers)
        ExistItems.push_back(marker->GetMarkerTitle());
    ExistIndex = Markers.empty() ? -1 : 0;
    if (Markers.size() == 1) {
        InfoVisible = false;
        const ClLocus *marker = Markers.front();
        // With a single marker, one selected bin at either end is enough. In a marker of five
        // bins, selecting the first and second allows the change, while the second and third alone
        // do not.
        const bool edge = std::any_of(Bins.begin(), Bins.end(), [marker](const St_Allele *bin) {
            return bin && marker->GetCount() > 0 &&
                   (bin == marker->GetItem(0) || bin == marker->GetItem(marker->GetCount() - 1));
        });
        if (!edge) {
            ChangeMarkerEnabled = false;
            InfoVisible = true;
            InfoText = "   Cannot change the marker of inner alleles!";
        }
    }
    ChangeMarkerClick();
}

void ClEditBinGroupForm::ChangeMarkerClick()
{
    UseExistEnabled = NewMarkerEnabled = ChangeMarkerEnabled && ChangeMarkerChecked;
    UseExistClick();
}

void ClEditBinGroupForm::UseExistClick()
{
    ExistEnabled = UseExistEnabled && UseExistChecked;
    NewMarkerTextEnabled = NewMarkerEnabled && NewMarkerChecked;
    FocusNewMarker = false;
    // The proposal is rebuilt on each run with "New" active, replacing a name typed before: with
    // "M7" selected it becomes "M7_1".
    if (NewMarkerTextEnabled) {
        const std::string existing =
            ExistIndex >= 0 && ExistIndex < static_cast<int>(ExistItems.size()) ? ExistItems[std::size_t(ExistIndex)]
                                                                                  : std::string();
        NewMarkerText = existing + "_1";
        FocusNewMarker = true;
    }
}

std::string ClEditBinGroupForm::GetMarkerName() const
{
    if (!ChangeMarkerEnabled || !ChangeMarkerChecked)
        return std::string();
    if (UseExistChecked)
        return ExistIndex >= 0 && ExistIndex < static_cast<int>(ExistItems.size()) ? ExistItems[std::size_t(ExistIndex)]
                                                                                    : std::string();
    return NewMarkerText;
}

bool ClEditBinGroupForm::CloseQuery(int result, En_Field &focus) const
{
    focus = En_Field::None;
    if (result == Cancelled || !ChangeMarkerChecked)
        return true;
    const std::string name = GetMarkerName();
    if (name.empty()) {
        // An empty name is an error when a new marker was asked for; otherwise it means that the
        // marker stays, and the dialog may close.
        if (NewMarkerChecked && ChangeMarkerEnabled) {
            ShowError("Please enter marker name!");
            focus = En_Field::NewMarker;
            return false;
        }
        return true;
    }
    const ClLocus *existing = Panel ? Panel->FindLocus(name) : nullptr;
    // The name of an existing marker is accepted if one of the selected bins already belongs to
    // it.
    if (existing && std::find(Markers.begin(), Markers.end(), existing) == Markers.end()) {
        ShowError("Marker '" + name + "' already exists, and can not be added with selected alleles!");
        focus = En_Field::NewMarker;
        return false;
    }
    return true;
}

TEditBinGroupRunner SetEditBinGroupRunner(TEditBinGroupRunner runner)
{
    return std::exchange(Runner(), std::move(runner));
}

int ShowEditBinGroup(ClPanel *panel, const std::vector<St_Allele *> &bins, std::string &markerName,
                     std::string &comment)
{
    ClEditBinGroupForm form;
    form.SetAlleles(panel, bins);
    const TEditBinGroupRunner &runner = Runner();
    const int result = runner ? runner(form) : ClEditBinGroupForm::Cancelled;
    // The output arguments are written on OK alone and keep the caller's values otherwise.
    if (result == ClEditBinGroupForm::Accepted) {
        markerName = form.GetMarkerName();
        comment = form.CommentText;
    }
    // Any result the runner invents beyond the known ones is treated as a cancel.
    return result == ClEditBinGroupForm::Accepted || result == ClEditBinGroupForm::DeleteAlleles ? result
                                                                                                  : ClEditBinGroupForm::Cancelled;
}
