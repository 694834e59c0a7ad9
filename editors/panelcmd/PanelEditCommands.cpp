#include "editors/panelcmd/PanelEditCommands.h"

#include "analysis/text/TextConvert.h"
#include "settings/FragConfig.h"
#include "editors/paneledit/PanelEditState.h"
#include "editors/panelcmd/BinEditor.h"
#include "editors/panelcmd/EditBinGroup.h"
#include "editors/panelcmd/ModifyPanel.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "panels/markers/MarkerAdjustment.h"
#include "panels/markers/MarkerSample.h"
#include "panels/markers/PanelMatching.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

TCreateMarkerDialog &CreateDialog()
{
    static TCreateMarkerDialog dialog;
    return dialog;
}

TCreateMarkerDialog &UpdateDialog()
{
    static TCreateMarkerDialog dialog;
    return dialog;
}

bool RunDialog(const TCreateMarkerDialog &dialog, std::string &name, St_CreateMarkerOptions &options, int type)
{
    return dialog && dialog(name, options, type);
}

bool MayEditPanel() { return CheckAccessRight(OpEditPanel, true); }

bool Confirm(const std::string &text)
{
    return ShowMessage(text, "Confirm", En_MsgIcon::Warning, En_MsgButtons::YesNo) == En_MsgResult::Yes;
}

void Repaint(const St_PanelCommandContext &context)
{
    if (context.Repaint)
        context.Repaint();
}

// The hourglass cursor for the lifetime of the guard.
class ClBusy {
public:
    explicit ClBusy(const St_PanelCommandContext &context) : m_context(context) { Set(true); }
    ~ClBusy() { Set(false); }
    ClBusy(const ClBusy &) = delete;
    ClBusy &operator=(const ClBusy &) = delete;

private:
    void Set(bool busy) const
    {
        if (m_context.BusyCursor)
            m_context.BusyCursor(busy);
    }
    const St_PanelCommandContext &m_context;
};

// The state's references to a marker that is already gone, compared as
// identities only.
void ForgetRemovedMarker(ClPanelEditState &state, const ClLocus *marker)
{
    if (state.CurrentMarker == marker)
        state.CurrentMarker = nullptr;
    if (state.MarkerUnderPointer == marker)
        state.MarkerUnderPointer = nullptr;
    if (state.ActiveMarkerUnderPointer == marker)
        state.ActiveMarkerUnderPointer = nullptr;
    state.ForgetDragUndo();
}

// Deletes a bin the state may refer to.
void DeleteBin(ClPanelEditState &state, St_Allele *bin)
{
    state.ForgetBin(bin);
    bin->Locus->DeleteBin(bin);
}

// Reports a marker that lost bins; one left without bins is first removed
// from the panel, and reported as an identity only.
void ReportLeftMarker(ClPanelEditState &state, ClPanel &panel, ClLocus *marker)
{
    if (marker->GetCount() == 0 && panel.Loci.IndexOf(marker) >= 0) {
        state.ForgetMarker(marker);
        panel.Loci.Delete(marker);
    }
    state.MarkerChanged(marker);
}

// Markers touched, each once, in the order first touched.
void AddOnce(std::vector<ClLocus *> &markers, ClLocus *marker)
{
    if (marker && std::find(markers.begin(), markers.end(), marker) == markers.end())
        markers.push_back(marker);
}

void SetMarkerName(ClLocus &marker, const std::string &name)
{
    CopyStringN(marker.MarkerTitle, name.c_str(), sizeof marker.MarkerTitle);
}

// The filter record copied without its owner, which stays the marker's own.
void CopyFilter(ClLocus &marker, const St_LocusFilter &filter)
{
    St_LocusFilter copy = filter;
    copy.Locus = marker.LocusFilter.Locus;
    marker.LocusFilter = copy;
}

const float *CurveRow(const ClMatrix<float> *curves, int dye) { return curves->GetRow(dye); }

// Fills the marker's bins from the curves of the shown dye; the name is
// restored afterwards (some analysis types rename it).
bool BuildMarkerBins(St_PanelCommandContext &context, ClLocus &marker, St_CreateMarkerOptions &options)
{
    const int dye = context.State.Dye;
    if (!context.HasCurves(dye))
        return false;
    const ClPanel *panel = context.State.GetPanel();
    const std::string name = marker.GetMarkerTitle();
    bool done = false;
    {
        ClBusy busy(context);
        done = CreateMarkerFromPeaks(&marker, MarkerSamplesOf(context.Samples), CurveRow(context.Maximum, dye),
                                     CurveRow(context.Average, dye), context.Maximum->GetColCount(), dye, options,
                                     panel->PanelType, true);
    }
    if (!done)
        return false;
    SetMarkerName(marker, name);
    if (options.FixBinWidth)
        marker.SetBinWidth(options.BinWidth);
    return true;
}

} // namespace

bool St_PanelCommandContext::HasCurves(int dye) const
{
    return Average && Maximum && dye >= 0 && dye < Average->GetRowCount() && dye < Maximum->GetRowCount() &&
           Average->GetColCount() == Maximum->GetColCount() && Maximum->GetColCount() > 0;
}

TCreateMarkerDialog SetCreateMarkerDialog(TCreateMarkerDialog dialog)
{
    return std::exchange(CreateDialog(), std::move(dialog));
}

TCreateMarkerDialog SetUpdateMarkerDialog(TCreateMarkerDialog dialog)
{
    return std::exchange(UpdateDialog(), std::move(dialog));
}

// ---- bin commands ----

bool EditSelectedBin(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    St_Allele *bin = state.SelectedBin;
    if (!panel || !bin || !MayEditPanel())
        return false;
    ClLocus *oldMarker = bin->Locus;
    // Moving the bin removes every marker left without bins, not only its own.
    const std::vector<ClLocus *> markersBefore = panel->Loci.GetVector();
    St_Allele *edited = EditBin(panel, bin, PanelRangeCheck());
    if (!edited)
        return false;
    if (edited != bin)
        state.ForgetBin(bin);
    std::vector<ClLocus *> removed;
    for (ClLocus *marker : markersBefore)
        if (panel->Loci.IndexOf(marker) < 0) {
            ForgetRemovedMarker(state, marker);
            removed.push_back(marker);
        }
    state.SetModified(true, true);
    state.SelectBin(edited);
    state.MarkerChanged(edited->Locus);
    if (oldMarker != edited->Locus && panel->Loci.IndexOf(oldMarker) >= 0)
        state.MarkerChanged(oldMarker);
    for (ClLocus *marker : removed)
        state.MarkerChanged(marker);
    return true;
}

bool InsertBinAt(St_PanelCommandContext &context, float position)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    if (!panel || !MayEditPanel())
        return false;
    St_Allele *bin = InsertBin(panel, position, 0.5f, 0.5f, state.Dye, PanelRangeCheck());
    if (!bin)
        return false;
    state.SetModified(true, true);
    state.SelectBin(bin);
    state.MarkerChanged(bin->Locus);
    return true;
}

bool DeleteSelectedBin(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    St_Allele *bin = state.SelectedBin;
    if (!panel || !bin || !MayEditPanel())
        return false;
    if (!Confirm("You are going to delete an allele, continue?"))
        return false;
    ClLocus *marker = bin->Locus;
    DeleteBin(state, bin);
    state.SelectBin(nullptr);
    state.SetModified(true, true);
    ReportLeftMarker(state, *panel, marker);
    Repaint(context);
    return true;
}

bool ToggleSelectedBinControl(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    St_Allele *bin = state.SelectedBin;
    if (!state.GetPanel() || !bin || !MayEditPanel())
        return false;
    SetControlProbeBin(*bin, !IsControlProbeBin(*bin));
    state.SetModified(true, true);
    state.SelectBin(bin);
    state.MarkerChanged(bin->Locus);
    return true;
}

// ---- marker commands ----

bool EditMarker(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    ClLocus *marker = state.ActiveMarkerUnderPointer;
    if (!panel || !marker)
        return false;
    const bool mayChange = CheckAccessRight(OpEditPanel, false);
    float lower = 0.0f, upper = 0.0f, low = -1.0f, high = -1.0f;
    marker->GetRange(lower, upper);
    panel->GetLocusLimits(marker, low, high);
    ClModifyPanelForm form(mayChange);
    form.SetMarkerValues(marker->GetMarkerTitle(), marker->n_NucleotideRepeats, lower, upper, low, high,
                         marker->LocusFilter);
    if (!ShowModifyPanelDialog(form) || !mayChange)
        return false;

    const std::string name = form.MarkerName;
    if (!name.empty() && name != marker->GetMarkerTitle() && !panel->FindLocus(name))
        SetMarkerName(*marker, name);
    if (form.RepeatUnit >= 1 && form.RepeatUnit <= 6)
        marker->n_NucleotideRepeats = form.RepeatUnit;
    if (form.LowerBoundary < form.UpperBoundary) {
        marker->LowerBoundary = form.LowerBoundary;
        marker->UpperBoundary = form.UpperBoundary;
    }
    CopyFilter(*marker, form.Filter);
    std::vector<ClLocus *> others;
    if (form.IsApplyToAll())
        for (ClLocus *other : panel->Loci.GetVector())
            if (other != marker) {
                CopyFilter(*other, form.Filter);
                others.push_back(other);
            }
    state.SetModified(true, true);
    if (context.ShowMarkerInfo)
        context.ShowMarkerInfo();
    state.MarkerChanged(marker);
    for (ClLocus *other : others)
        state.MarkerChanged(other);
    return true;
}

bool AdjustMarkerToCurve(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClLocus *marker = state.ActiveMarkerUnderPointer;
    if (!state.GetPanel() || !marker || !MayEditPanel() || !context.HasSamples() ||
        !context.HasCurves(marker->DyeIndex))
        return false;
    const int dye = marker->DyeIndex;
    AdjustMarker(marker, MarkerSamplesOf(context.Samples), CurveRow(context.Maximum, dye),
                 CurveRow(context.Average, dye), context.Maximum->GetColCount(), 50);
    state.SetModified(true, true);
    state.MarkerChanged(marker);
    return true;
}

bool UpdateMarkerAlleles(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    if (!MayEditPanel() || !panel)
        return false;
    ClLocus *marker = state.ActiveMarkerUnderPointer;
    if (!marker) {
        ShowMessage("No marker selected!", "Inform", En_MsgIcon::Warning);
        return false;
    }
    if (!context.HasSamples()) {
        ShowMessage("No samples selected!", "Error", En_MsgIcon::Warning);
        return false;
    }
    St_CreateMarkerOptions &options = g_CreateMarkerOptions;
    marker->GetRange(options.LowerBoundary, options.UpperBoundary);
    options.NucleotideRepeat = marker->n_NucleotideRepeats;
    std::string name = marker->GetMarkerTitle();
    if (!RunDialog(UpdateDialog(), name, options, panel->PanelType))
        return false;
    // The bins are rebuilt: nothing may point at the old ones.
    for (int i = 0; i < marker->GetCount(); ++i)
        state.ForgetBin(marker->GetItem(i));
    const bool done = BuildMarkerBins(context, *marker, options);
    if (done) {
        panel->SortLoci();
        state.MarkerChanged(marker);
        state.SetModified(true, false);
    }
    Repaint(context);
    return done;
}

bool DeleteMarker(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    ClLocus *marker = state.ActiveMarkerUnderPointer;
    if (!panel || !marker || !MayEditPanel())
        return false;
    if (!Confirm("You are going to delete a marker, continue?"))
        return false;
    state.ForgetMarker(marker);
    marker->Clear();
    panel->Loci.Delete(marker);
    state.SetModified(true, true);
    state.MarkerChanged(marker);
    Repaint(context);
    return true;
}

// ---- range commands ----

bool FindMarkersInRange(const ClPanelEditState &state, double from, double to)
{
    const ClPanel *panel = state.GetPanel();
    if (!panel)
        return false;
    std::vector<ClLocus *> loci;
    panel->GetLociOfDye(state.Dye, loci);
    return std::any_of(loci.begin(), loci.end(), [from, to](const ClLocus *locus) {
        return std::min<double>(locus->UpperBoundary, to) - std::max<double>(locus->LowerBoundary, from) > 0.0;
    });
}

bool CreateMarkerInRange(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    if (!MayEditPanel() || !panel || !state.HasRange())
        return false;
    auto stop = [&context, &state] {
        state.ClearRange();
        Repaint(context);
        return false;
    };
    if (!context.HasSamples()) {
        ShowMessage("No samples selected!", "Error", En_MsgIcon::Warning);
        return stop();
    }
    if (FindMarkersInRange(state, state.RangeFrom, state.RangeTo)) {
        ShowMessage("Cannot create a maker in another one!", "Inform", En_MsgIcon::Warning);
        return stop();
    }
    if (state.Dye == context.Samples.front()->Status.StandardDye &&
        !Confirm("Current dye is the internal standard dye, continue to create a marker in this dye?"))
        return stop();

    std::string name = std::string(GetDyeName(state.Dye)) + "_NEW";
    St_CreateMarkerOptions &options = g_CreateMarkerOptions;
    options.LowerBoundary = static_cast<float>(state.RangeFrom);
    options.UpperBoundary = static_cast<float>(state.RangeTo);
    for (;;) {
        if (!RunDialog(CreateDialog(), name, options, panel->PanelType))
            return false;
        if (!panel->FindLocus(name))
            break;
        ShowError("Marker '" + name + "' already exists!");
    }
    ClLocus *marker = panel->Loci.New();
    marker->Reset(name.c_str(), state.Dye, true);
    marker->LowerBoundary = options.LowerBoundary;
    marker->UpperBoundary = options.UpperBoundary;
    const bool done = BuildMarkerBins(context, *marker, options);
    if (done) {
        panel->SortLoci();
        state.MarkerChanged(marker);
        state.SetModified(true, false);
    } else {
        panel->Loci.Delete(marker);
    }
    stop();
    return done;
}

bool ChangeMarkerOfRange(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    if (!MayEditPanel())
        return false;
    bool changed = false;
    if (panel && !state.SelectedBins.empty()) {
        std::string name, comment;
        const int result = ShowEditBinGroup(panel, state.SelectedBins, name, comment);
        if (result == ClEditBinGroupForm::Accepted && !name.empty()) {
            ClLocus *target = panel->FindLocus(name);
            if (!target) {
                target = panel->Loci.New();
                target->Reset(name.c_str(), state.Dye, true);
            }
            std::vector<ClLocus *> sources;
            const std::vector<St_Allele *> bins = state.SelectedBins;
            for (St_Allele *bin : bins) {
                if (bin->Locus == target)
                    continue;
                AddOnce(sources, bin->Locus);
                target->AddCopy(bin);
                DeleteBin(state, bin);
            }
            for (ClLocus *source : sources)
                ReportLeftMarker(state, *panel, source);
            target->UpdateRange();
            target->SortBins();
            panel->SortLoci();
            state.MarkerChanged(target);
        }
        if (result == ClEditBinGroupForm::Accepted || result == ClEditBinGroupForm::DeleteAlleles) {
            state.SetModified(true, false);
            changed = true;
        }
    }
    state.ClearRange();
    Repaint(context);
    return changed;
}

bool DeleteRangeBins(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    if (!MayEditPanel())
        return false;
    bool changed = false;
    if (panel && !state.SelectedBins.empty() &&
        Confirm("You are going to delete the selected alleles, continue?")) {
        std::vector<ClLocus *> markers;
        const std::vector<St_Allele *> bins = state.SelectedBins;
        for (St_Allele *bin : bins) {
            AddOnce(markers, bin->Locus);
            DeleteBin(state, bin);
        }
        for (ClLocus *marker : markers)
            ReportLeftMarker(state, *panel, marker);
        state.SetModified(true, false);
        changed = true;
    }
    state.ClearRange();
    Repaint(context);
    return changed;
}

// ---- panel adjustments ----

bool MatchPanel(St_PanelCommandContext &context)
{
    ClPanelEditState &state = context.State;
    ClPanel *panel = state.GetPanel();
    if (!panel || panel->Loci.GetCount() == 0 || !MayEditPanel())
        return false;
    int lastDye = 0;
    for (const ClLocus *marker : panel->Loci.GetVector())
        lastDye = std::max(lastDye, marker->DyeIndex);
    std::vector<int> matched;
    if (context.HasSamples()) {
        ClBusy busy(context);
        const std::vector<St_MarkerSample> samples = MarkerSamplesOf(context.Samples);
        const int width = std::clamp(FragConfig.MaxPanelAdjustShiftBps, 0, 1000) * 10;
        for (int dye = 0; dye <= lastDye; ++dye)
            if (context.HasCurves(dye) &&
                MatchPanelToSamples(panel, dye, samples, CurveRow(context.Maximum, dye),
                                    CurveRow(context.Average, dye), context.Maximum->GetColCount(), width))
                matched.push_back(dye);
    }
    state.SetModified(true, true);
    for (ClLocus *marker : panel->Loci.GetVector())
        if (std::find(matched.begin(), matched.end(), marker->DyeIndex) != matched.end())
            state.MarkerChanged(marker);
    return !matched.empty();
}

bool AdjustPanel(St_PanelCommandContext &context, ClPanel *panel)
{
    ClPanelEditState &state = context.State;
    if (!MayEditPanel() || !panel || panel->Loci.GetCount() == 0 || !context.HasSamples())
        return false;
    bool adjusted = false;
    {
        ClBusy busy(context);
        const std::vector<St_MarkerSample> samples = MarkerSamplesOf(context.Samples);
        for (ClLocus *marker : panel->Loci.GetVector()) {
            const int dye = marker->DyeIndex;
            if (!context.HasCurves(dye) ||
                !AdjustBinsToPeaks(marker, samples, CurveRow(context.Maximum, dye), CurveRow(context.Average, dye),
                                   context.Maximum->GetColCount(), panel->PanelType))
                continue;
            adjusted = true;
            state.SetModified(true, false);
            state.SelectBin(state.SelectedBin);
            state.MarkerChanged(marker);
        }
    }
    state.SetModified(true, true);
    state.SelectBin(state.SelectedBin);
    return adjusted;
}

void BuildPanelFromSamples(St_PanelCommandContext &context, ClPanel *panel, int analysisType, int minPeakHeight)
{
    if (!panel)
        return;
    ClPanelEditState &state = context.State;
    if (analysisType == PanelType_FragmentPlant)
        panel->n_Ploidy = 10;
    for (ClLocus *marker : panel->Loci.GetVector())
        state.ForgetMarker(marker);
    panel->Loci.Clear();
    if (context.HasSamples()) {
        ClBusy busy(context);
        int32_t first = 10000, last = 0;
        for (const ClSample *sample : context.Samples) {
            int32_t start = 0, end = 0;
            sample->GetDataRange(start, end, 2);
            first = std::min(first, start);
            last = std::max(last, end);
        }
        const std::vector<St_MarkerSample> samples = MarkerSamplesOf(context.Samples);
        const int standardDye = context.Samples.front()->Status.StandardDye;
        const int rows = context.Average && context.Maximum
                             ? std::min(context.Average->GetRowCount(), context.Maximum->GetRowCount())
                             : 0;
        for (int dye = 0; dye < rows; ++dye) {
            if (dye == standardDye || !context.HasCurves(dye))
                continue;
            ClPointerArray<ClLocus> markers;
            CreateMarkersForDye(samples, CurveRow(context.Average, dye), CurveRow(context.Maximum, dye),
                                context.Maximum->GetColCount(), first, last, dye, markers, analysisType,
                                minPeakHeight);
            for (const ClLocus *marker : markers.GetVector())
                panel->Loci.AddCopy(marker);
        }
    }
    panel->SortLoci();
    if (panel == state.GetPanel())
        state.SetModified(true, true);
}

void UpdateBinHeights(St_PanelCommandContext &context)
{
    ClPanel *panel = context.State.GetPanel();
    if (!panel || !context.HasSamples())
        return;
    for (ClLocus *marker : panel->Loci.GetVector()) {
        const int dye = marker->DyeIndex;
        const bool curves = context.HasCurves(dye);
        for (St_Allele *bin : marker->GetVector()) {
            double height = 1.0;
            if (curves && StoredFloatFits(bin->Size, MaxStoredSizeBp)) {
                const int point = SizeToTenths(bin->Size);
                if (point >= 0 && point < context.Average->GetColCount())
                    height = std::trunc(double(CurveRow(context.Average, dye)[point]));
            }
            if (!std::isfinite(height) || height < 1.0)
                height = 1.0;
            bin->Height = static_cast<uint16_t>(std::min(height, double(std::numeric_limits<uint16_t>::max())));
        }
    }
}
