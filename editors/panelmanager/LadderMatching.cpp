// "Match Ladder" and "Auto Build Bins for Markers".

#include "editors/panelmanager/PanelManagerLogic.h"

#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "editors/panelmanager/PanelEditorLink.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Whole base pairs a boundary can name; unset (-1) and absurd values give no bins.
int WholeBasePairs(float value)
{
    // NaN and infinity leave here, because std::clamp passes NaN through and converting NaN to int
    // is undefined.
    if (!std::isfinite(value))
        return 0;
    // Truncation goes towards zero, so 99.9 gives 99. Clamping before the cast keeps the value
    // inside the range of int.
    return int(std::clamp(std::trunc(value), -1.0f, 1.0e6f));
}

} // namespace

// Gives each marker one bin per whole size in a half-open range: boundaries 100.4 and 105.7 give
// first = int(100.9) = 100 and end = 105, hence bins 100 to 104. Two boundaries of -1 give first 0
// and end -1, so the marker ends up with no bins.
void BuildWholeBasePairBins(ClPanel &panel)
{
    for (ClLocus *marker : panel.Loci.GetVector()) {
        const int first = WholeBasePairs(marker->LowerBoundary + 0.5f);
        const int end = WholeBasePairs(marker->UpperBoundary);
        marker->Clear();
        for (int v = first; v < end; ++v) {
            auto *bin = new St_Allele();
            bin->SetLabel(std::to_string(v));
            bin->DefSize = bin->Size = float(v);
            // Half a base pair on both sides makes neighbours meet: bin 100 reaches up to 100.5,
            // where bin 101 begins.
            bin->Left_Binning = bin->Right_Binning = 0.5f;
            marker->Add(bin);
        }
    }
}

// Pairs markers and bins by position, not by name, so both panels must hold them in the same
// order; surplus ones on either side are left alone. Only Size is copied, and the result tells
// whether a size differed.
bool CopyBinSizes(ClPanel &target, const ClPanel &source)
{
    bool changed = false;
    const int markers = std::min(target.Loci.GetCount(), source.Loci.GetCount());
    for (int i = 0; i < markers; ++i) {
        ClLocus &to = *target.Loci.GetItem(i);
        const ClLocus &from = *source.Loci.GetItem(i);
        const int bins = std::min(to.GetCount(), from.GetCount());
        for (int j = 0; j < bins; ++j) {
            // The comparison has to come before the assignment overwrites the old size.
            changed = changed || to.GetItem(j)->Size != from.GetItem(j)->Size;
            to.GetItem(j)->Size = from.GetItem(j)->Size;
        }
    }
    return changed;
}

bool MatchPanelToLadder(ClSample &ladder, ClPanel &panel, std::vector<std::string> *unmatched)
{
    ClPanel copy(panel);
    ClAlleleData &layer = ladder.AlleleData;
    ClPanel *const panelBefore = layer.Panel;
    const auto matchedBefore = layer.LadderMatched;
    const std::vector<std::string> unmatchedBefore = layer.UnmatchedLoci;
    layer.MatchLadder(&copy, ladder.Status.StandardDye);
    // The caller's list is taken now, since the ladder's earlier list is put back below.
    if (unmatched)
        *unmatched = layer.UnmatchedLoci;
    // The copy dies when this function returns, so the ladder must not be left pointing to it.
    layer.Panel = panelBefore;
    layer.LadderMatched = matchedBefore;
    layer.UnmatchedLoci = unmatchedBefore;
    // The markers the ladder matched move; those it could not match keep their bins.
    return CopyBinSizes(panel, copy);
}

void ClPanelManagerLogic::MatchLadderClick()
{
    if (!m_currentPanel) {
        ShowMessage("Please select a panel first!", "Inform", En_MsgIcon::Warning);
        return;
    }
    if (!m_samples || m_samples->GetCount() == 0) {
        ShowMessage("No sample to match panel!", "Inform", En_MsgIcon::Warning);
        return;
    }
    if (!CheckAccessRight(OpEditPanel, true))
        return;
    // This is only a suggestion for the dialog: the first sample's reference sample, or else the
    // first sample shown.
    ClSample *preselected = m_samples->GetItem(0)->ReferenceSample;
    if (!preselected && !m_shown.empty())
        preselected = m_shown.front();
    ClSample *ladder = Dialogs.SelectLadder ? Dialogs.SelectLadder(m_samples->GetVector(), preselected) : nullptr;
    if (!ladder)
        return;
    DeselectSamplesClick();
    // ShowSample also returns true for a sample outside the list without showing it, hence the
    // second test.
    if (!ShowSample(ladder, true) || !IsShown(ladder))
        return;
    ProgressDlg->Start("Match ladder to panel", true);
    ProgressDlg->Show();
    ProgressDlg->AddEvent("Matching " + ladder->GetDisplayName(true), 10, true);
    std::vector<std::string> unmatched;
    const bool moved = MatchPanelToLadder(*ladder, *m_currentPanel, &unmatched);
    if (moved)
        m_editor.SetModified(true, true);
    else
        ProgressDlg->AddEvent("The ladder does not match the panel; no bin was moved.", 90, true);
    if (!unmatched.empty()) {
        std::string text = "Markers without a match, their bins not moved:";
        for (size_t i = 0; i < unmatched.size(); ++i)
            text += (i ? ", " : " ") + unmatched[i];
        ProgressDlg->AddEvent(text, 90, true);
    }
    ProgressDlg->AddEvent("Finished", 100, true);
    ProgressDlg->AddElapsedTime();
    ProgressDlg->Close();
    ProgressDlg->ShowEventLog();
}

void ClPanelManagerLogic::AutoBuildBinsClick()
{
    if (!CheckAccessRight(OpEditPanel, true) || !m_currentPanel)
        return;
    if (!ConfirmWarning("This will clear all the old alleles of this panel, continue anyway?"))
        return;
    // The editor lets go of the old bins before they are deleted.
    const std::string marker = m_currentMarker ? m_currentMarker->GetMarkerTitle() : std::string();
    m_editor.SetPanel(nullptr);
    BuildWholeBasePairBins(*m_currentPanel);
    // Showing the panel again clears the changed mark and the marker selection, so the marker is
    // found again by title and SetModified comes last.
    m_editor.SetPanel(m_currentPanel);
    if (!marker.empty())
        m_editor.SelectMarker(marker);
    m_editor.SetModified(true, true);
}
