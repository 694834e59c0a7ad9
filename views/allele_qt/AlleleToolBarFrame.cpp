/*
 * Adds controls to the size toolbar that act on the chart controller and on the allele report, if
 * that is the current report frame. The marker box holds locus pointers from the project's panel;
 * RefreshFromData and UpdateMarkerList refill it by name, and a choice reaches the report through
 * MarkerChange. Dye commands run the base handling first, then copy the controller's channel
 * visibility to the report. A recall packs callbacks into a context for RunAlleleRecall and keeps
 * its mode as the button's default unless the run was refused.
 */
#include "views/allele_qt/AlleleToolBarFrame.h"

#include "app/project/Project.h"
#include "editors/alleleoptions_qt/DlgAlleleOption.h"
#include "platform/widgets_qt/ToolBarOverflow.h"
#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/ReportFrame.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/allele/AlleleRecall.h"
#include "views/ui/SampleViewerFrame.h"

#include <QActionGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolBar>
#include <QToolButton>

namespace {

// Looked up at each call, since the current report can change between clicks; null when there is
// none or it is of another kind.
TAlleleReportFrame *AlleleReport() { return dynamic_cast<TAlleleReportFrame *>(CurrentReportFrame); }

// Indexed by recall mode, not by menu position: the menu starts with mode 2 (all samples), while
// entry 0 belongs to the current sample.
constexpr const char *RecallCaptions[5] = {"Call Allele - &Current Sample", "Call Allele - &Opened Samples",
                                           "Call Allele - &All Samples", "Call the &Marker", "Call the Dyes"};
constexpr const char *RecallHints[5] = {"Call Allele - Current Sample", "Call Allele - Opened Samples",
                                        "Call Allele - All Samples", "Call the Marker", "Call the Dyes"};

} // namespace

TAlleleToolBarFrame::TAlleleToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                                         ClChartController *controller)
    : TSizeToolBarFrame(owner, stage, samples, controller)
{
    QAction *chartTable = m_toolBar->addAction("Chart/Table");
    chartTable->setToolTip("Show Chart/Table");
    connect(chartTable, &QAction::triggered, this, [this] { ShowChartTableClick(); });
    m_savePeakTable = m_toolBar->addAction("Save Peaks");
    m_savePeakTable->setToolTip("Save Peak Table");
    m_savePeakTable->setEnabled(false);
    m_beforeCall = m_toolBar->addSeparator();
    m_callAllele = new QToolButton(m_toolBar);
    m_callAllele->setText("Recall &Allele");
    m_callAllele->setPopupMode(QToolButton::MenuButtonPopup);
    auto *menu = new QMenu(m_callAllele);
    auto *group = new QActionGroup(menu);
    const int order[5] = {rmAllSamples, rmOpenedSamples, rmCurrentSample, rmMarker, rmDyes};
    for (int k = 0; k < 5; ++k) {
        const int mode = order[k];
        if (k == 3)
            menu->addSeparator();
        QAction *item = menu->addAction(RecallCaptions[mode]);
        item->setToolTip(RecallHints[mode]);
        item->setCheckable(true);
        // A QActionGroup is exclusive by default, so checking one scope unchecks the others.
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, mode] { RecallClick(mode); });
        m_recallItems[mode] = item;
    }
    m_callAllele->setMenu(menu);
    // The button face repeats the remembered mode, read at the time of the click.
    connect(m_callAllele, &QToolButton::clicked, this, [this] { RecallClick(m_recallMode); });
    m_callAlleleItem = m_toolBar->addWidget(m_callAllele);
    m_afterCall = m_toolBar->addSeparator();
    auto *panel = new QWidget(m_toolBar);
    panel->setFixedWidth(144);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(2, 0, 2, 0);
    m_markerLabel = new QLabel("Marker:", panel);
    row->addWidget(m_markerLabel);
    m_marker = new QComboBox(panel);
    m_marker->setToolTip("Marker");
    row->addWidget(m_marker, 1);
    m_markerPanel = m_toolBar->addWidget(panel);
    connect(m_marker, &QComboBox::currentIndexChanged, this, [this](int) { MarkerChange(); });
    // If the parent of the auto-Y action is not a menu, m_autoYByAllele stays null and
    // AlleleSetAxisClick returns at once.
    if (auto *axisMenu = qobject_cast<QMenu *>(AutoYItem()->parent())) {
        m_autoYByAllele = axisMenu->addAction("Auto Fit Y By Alleles");
        m_autoYByAllele->setCheckable(true);
        connect(m_autoYByAllele, &QAction::triggered, this, [this] { AutoYByAlleleClick(); });
        for (QAction *action : axisMenu->actions())
            if (action->text() == "Set Axis Ranges") {
                // Handlers connected earlier are removed first, otherwise they would run as well
                // as the allele one.
                disconnect(action, &QAction::triggered, nullptr, nullptr);
                connect(action, &QAction::triggered, this, [this] { AlleleSetAxisClick(); });
            }
    }
    // After the base handlers of the dye button and its menu: the report's dye
    // columns follow, and cycling the dye clears the marker filter.
    connect(ShowColorButton(), &QToolButton::clicked, this, [this] {
        SelectMarkerItem(nullptr, false);
        UpdateReportDyes();
    });
    // The texts are matched with their & mnemonics, so renaming these items elsewhere would
    // silently cut the link to the report.
    if (QMenu *dyeMenu = ShowColorButton()->menu())
        for (QAction *action : dyeMenu->actions())
            if (action->text() == "&Show All" || action->text() == "&Hide All")
                connect(action, &QAction::triggered, this, [this] { UpdateReportDyes(); });
    // Needs m_recallItems and the button in place, as it sets a check mark and copies a tool tip.
    SetRecallMode(rmAllSamples);
    FillMarkerCombo(nullptr, {});
    ReachWidgetsFromOverflow(*m_toolBar);
}

void TAlleleToolBarFrame::RefreshFromData()
{
    TSizeToolBarFrame::RefreshFromData();
    SelectChannel(0, true);
    // A null locus here means "keep the chosen marker": it is looked up again by name in the
    // refilled box.
    SelectMarker(nullptr);
}

void TAlleleToolBarFrame::UpdateMarkerList() { SelectMarker(nullptr); }

void TAlleleToolBarFrame::DyeMenuItemClick(QAction *item)
{
    // The base class goes first so that UpdateReportDyes reads the visibility after the click, not
    // before it.
    TSizeToolBarFrame::DyeMenuItemClick(item);
    UpdateReportDyes();
    m_marker->setCurrentIndex(0);
    // Called directly because setCurrentIndex sends no signal when the box already stands on entry
    // 0.
    MarkerChange();
}

void TAlleleToolBarFrame::UpdateReportDyes()
{
    TAlleleReportFrame *report = AlleleReport();
    if (!report || !m_controller)
        return;
    // The controller writes chars and the report takes bools; the buffer starts at zero, so a flag
    // left unwritten counts as hidden.
    char flags[ClAlleleReport::DyeFlagCount] = {};
    m_controller->GetChannelVisibility(flags, ClAlleleReport::DyeFlagCount);
    std::array<bool, ClAlleleReport::DyeFlagCount> shown{};
    for (int d = 0; d < ClAlleleReport::DyeFlagCount; ++d)
        shown[size_t(d)] = flags[d] != 0;
    report->UpdateDyeVisibility(shown);
}

void TAlleleToolBarFrame::SetRecallMode(int mode)
{
    // An unknown mode falls back to all samples: 7 or -1 gives mode 2.
    if (mode < rmCurrentSample || mode > rmDyes)
        mode = rmAllSamples;
    m_recallMode = mode;
    // setChecked does not send triggered, so marking the item starts no recall.
    m_recallItems[mode]->setChecked(true);
    m_callAllele->setToolTip(m_recallItems[mode]->toolTip());
}

void TAlleleToolBarFrame::RecallClick(int mode)
{
    TAlleleReportFrame *report = AlleleReport();
    St_RecallContext context;
    context.Project = g_CurrentProject;
    context.Controller = m_controller;
    context.HasAlleleReport = report != nullptr;
    context.ReportMarker = report ? report->GetReport().GetMarkerFilter() : nullptr;
    context.ShowOptions = [this](ClProject &project, int scope, St_RecallAlleleOption &record) {
        return ShowAlleleCallOptions(&project, &project.Samples, scope, &record, this);
    };
    // All samples go through the viewer's ShowSelected and the current sample redraws one chart.
    // Other scopes, and either of these without its viewer or chart, fall back to the controller.
    context.Refresh = [this](int scope, TAlleleChartFrame *current) {
        if (scope == rmAllSamples && Viewer())
            Viewer()->ShowSelected(false);
        else if (scope == rmCurrentSample && current)
            current->UpdateView();
        else if (m_controller)
            m_controller->RefreshAll();
    };
    context.SelectMarker = [this](ClLocus *locus) { SelectMarker(locus); };
    // Uses report without a test, so it may be called only when HasAlleleReport is true. The
    // filter is set after the refresh; a null marker sets none.
    context.RefreshReport = [report](ClLocus *marker) {
        report->RefreshReport();
        if (marker)
            report->SetMarkerFilter(marker);
    };
    if (RunAlleleRecall(mode, context) != En_RecallOutcome::Refused)
        SetRecallMode(mode);
}

void TAlleleToolBarFrame::FillMarkerCombo(ClPanel *panel, const std::string &name)
{
    {
        // clear and the first addItem both move the current index; unblocked, each would run
        // MarkerChange on a half-filled box.
        const QSignalBlocker blocker(m_marker);
        m_marker->clear();
        m_marker->addItem("--None--", QVariant::fromValue<void *>(nullptr));
        if (panel)
            for (int i = 0; i < panel->Loci.GetCount(); ++i) {
                ClLocus *locus = panel->Loci.GetItem(i);
                // The raw pointer holds only while the panel keeps the locus, so the box must be
                // refilled when the panel changes. Locus i stands at entry i + 1, behind
                // "--None--".
                m_marker->addItem(QString::fromStdString(locus->GetMarkerTitle()), QVariant::fromValue<void *>(locus));
            }
        m_marker->setCurrentIndex(0);
    }
    if (!name.empty()) {
        // Matching by name lets a choice survive a rebuilt panel. findText gives -1 for a name
        // that is gone; the box then stays on "--None--" and MarkerChange is not called.
        const int index = m_marker->findText(QString::fromStdString(name));
        if (index >= 0) {
            const QSignalBlocker blocker(m_marker);
            m_marker->setCurrentIndex(index);
        }
        if (index >= 0)
            MarkerChange();
    }
}

void TAlleleToolBarFrame::SelectMarker(ClLocus *locus)
{
    // The name is copied before FillMarkerCombo clears the box. Entry 0 is passed over because its
    // text is not a marker.
    std::string name;
    if (locus)
        name = locus->GetMarkerTitle();
    else if (m_marker->currentIndex() > 0)
        name = m_marker->currentText().toStdString();
    ClProject *project = g_CurrentProject;
    FillMarkerCombo(project ? &project->Panel : nullptr, name);
}

ClLocus *TAlleleToolBarFrame::GetSelectedLocus() const
{
    // Entry 0 is "--None--" and -1 an empty box; both give null.
    return m_marker->currentIndex() > 0 ? static_cast<ClLocus *>(m_marker->currentData().value<void *>()) : nullptr;
}

// Compares the stored pointers, so null finds "--None--". A locus that is not in the box leaves
// the choice as it is.
void TAlleleToolBarFrame::SelectMarkerItem(ClLocus *locus, bool fireChange)
{
    for (int i = 0; i < m_marker->count(); ++i)
        if (m_marker->itemData(i).value<void *>() == locus) {
            if (fireChange) {
                m_marker->setCurrentIndex(i);
            } else {
                const QSignalBlocker blocker(m_marker);
                m_marker->setCurrentIndex(i);
            }
            return;
        }
}

void TAlleleToolBarFrame::MarkerChange()
{
    if (TAlleleReportFrame *report = AlleleReport())
        report->SetMarkerFilter(GetSelectedLocus());
}

void TAlleleToolBarFrame::ShowChartTableClick()
{
    if (auto *table = dynamic_cast<ClTableChartController *>(m_controller))
        table->NextTableMode();
}

void TAlleleToolBarFrame::AutoYByAlleleClick()
{
    if (auto *table = dynamic_cast<ClTableChartController *>(m_controller))
        table->SetAutoYByAllele(m_autoYByAllele->isChecked());
}

void TAlleleToolBarFrame::AlleleSetAxisClick()
{
    auto *table = dynamic_cast<ClTableChartController *>(m_controller);
    if (!table || !m_autoYByAllele)
        return;
    bool autoY = AutoYItem()->isChecked();
    bool byAlleles = m_autoYByAllele->isChecked();
    St_AxisRanges ranges = ProposeAxisRanges(*table, autoY || byAlleles);
    // With no axis dialog set, or on cancel, the ranges and check marks stay as they were.
    if (!AskAxis || !AskAxis(ranges))
        return;
    ApplyAlleleAxisRanges(*table, ranges, autoY, byAlleles);
    // setChecked sends no triggered, so AutoYByAlleleClick does not run again on top of the
    // applied ranges.
    AutoYItem()->setChecked(autoY);
    m_autoYByAllele->setChecked(byAlleles);
}
