#pragma once
// Small panels and scripted dialogs for the panel editor's command tests.

#include "editors/panelcmd/BinEditor.h"
#include "editors/panelcmd/EditBinGroup.h"
#include "editors/panelcmd/ModifyPanel.h"
#include "panels/model/Panel.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

struct St_TestMarker {
    const char *name;
    int dye;
    std::vector<float> sizes; // bins of half widths 0.5, named by their sizes
};

// A panel of the markers, in the order given.
inline void FillPanel(ClPanel &panel, std::initializer_list<St_TestMarker> markers)
{
    panel.PanelName = "Test";
    for (const St_TestMarker &marker : markers) {
        ClLocus *locus = panel.Loci.New();
        locus->Reset(marker.name, marker.dye, true);
        for (float size : marker.sizes) {
            St_Allele *bin = locus->New();
            bin->Size = bin->DefSize = size;
            bin->SetLabel(std::to_string(int(size + 0.5f)));
            locus->UpdateRange();
        }
    }
}

inline St_Allele *BinAt(const ClPanel &panel, const char *marker, int index)
{
    ClLocus *locus = panel.FindLocus(marker);
    return locus ? locus->GetItem(index) : nullptr;
}

// Installs a runner for the lifetime of the guard and restores the previous one.
template <class Runner, Runner (*Set)(Runner)> class ClRunnerGuard {
public:
    explicit ClRunnerGuard(Runner runner) : m_previous(Set(std::move(runner))) {}
    ~ClRunnerGuard() { Set(std::move(m_previous)); }
    ClRunnerGuard(const ClRunnerGuard &) = delete;
    ClRunnerGuard &operator=(const ClRunnerGuard &) = delete;

private:
    Runner m_previous;
};

// The bin editor answered by a script: it sees the filled form, may change it,
// and OK is pressed unless it returns false; OK then passes only the form's check.
class ClScriptedBinEditor
    : public ClRunnerGuard<TBinEditorRunner, SetBinEditorRunner> {
public:
    explicit ClScriptedBinEditor(std::function<bool(ClBinEditorForm &)> script)
        : ClRunnerGuard(MakeRunner(std::move(script), m_seen)) {}
    std::vector<ClBinEditorForm> m_seen; // the forms as filled

private:
    static TBinEditorRunner MakeRunner(std::function<bool(ClBinEditorForm &)> script,
                                       std::vector<ClBinEditorForm> &seen)
    {
        return [script = std::move(script), &seen](ClBinEditorForm &form) {
            seen.push_back(form);
            if (!script(form))
                return false;
            ClBinEditorForm::En_Field focus;
            return form.CloseQuery(focus);
        };
    }
};

class ClScriptedModifyPanel : public ClRunnerGuard<TModifyPanelRunner, SetModifyPanelRunner> {
public:
    explicit ClScriptedModifyPanel(std::function<bool(ClModifyPanelForm &)> script)
        : ClRunnerGuard([script = std::move(script)](ClModifyPanelForm &form) {
              if (!script(form) || !form.MayChange)
                  return false;
              ClModifyPanelForm::En_Field focus;
              if (!form.CloseQuery(focus))
                  return false;
              form.Closed();
              return true;
          }) {}
};

class ClScriptedBinGroup : public ClRunnerGuard<TEditBinGroupRunner, SetEditBinGroupRunner> {
public:
    // The script returns the result to close with.
    explicit ClScriptedBinGroup(std::function<int(ClEditBinGroupForm &)> script)
        : ClRunnerGuard([script = std::move(script)](ClEditBinGroupForm &form) {
              const int result = script(form);
              ClEditBinGroupForm::En_Field focus;
              return form.CloseQuery(result, focus) ? result : int(ClEditBinGroupForm::Cancelled);
          }) {}
};

#include "editors/paneledit/PanelEditState.h"
#include "editors/panelcmd/PanelEditCommands.h"

#include <sstream>

// The panel's stored form, to compare a panel before and after.
inline std::string PanelImage(const ClPanel &panel)
{
    std::ostringstream stream;
    ClPanel::WriteToStream(stream, panel);
    return stream.str();
}

// An editor state over a panel with its notifications recorded, and the
// command context over it.
struct St_RecordedEditor {
    ClPanelEditState state;
    St_PanelCommandContext context{state};
    std::vector<const ClLocus *> changed;          // OnMarkerChanged, in order
    std::vector<std::pair<bool, bool>> modified;   // OnModifiedChanged
    int repaints = 0;
    int markerInfos = 0;
    int busy = 0, busyCalls = 0;

    explicit St_RecordedEditor(ClPanel &panel, int dye = 0)
    {
        state.SetPanel(&panel);
        state.Dye = dye;
        state.DyeCount = 5;
        state.OnMarkerChanged = [this](ClLocus *marker) { changed.push_back(marker); };
        state.OnModifiedChanged = [this](bool m, bool refresh) { modified.emplace_back(m, refresh); };
        context.Repaint = [this] { ++repaints; };
        context.ShowMarkerInfo = [this] { ++markerInfos; };
        context.BusyCursor = [this](bool on) {
            busy += on ? 1 : -1;
            ++busyCalls;
        };
    }
    bool Modified() const { return state.IsModified(); }
};
