/*
 * Shows the charts of pedigree samples, with marker boxes coloured by inheritance conflict and the
 * person's symbol beside the plot. Each chart asks the viewer's NodeOf for its sample's node
 * whenever its markers are drawn, so it picks up the node's current conflict codes. In the other
 * direction a changed peak goes through OnChartAllelesChanged to the owner, and then the charts
 * are repainted. The viewer also stacks the charts so that up to three fit in its height, and the
 * rest are reached by scrolling.
 */
#include "modules/pedigree/ui/PedigreeViewerFrame.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/PedDrawing.h"
#include "panels/model/Panel.h"
#include "views/allele_qt/AlleleToolBarFrame.h"

#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>

#include <cmath>
#include <numbers>

namespace {

constexpr int SymbolSide = 22;

// Builds the symbol from overlay items at the given corner. Only shape, deceased and label are
// taken from the symbol; its own rectangle, fill and colours are not used.
void AppendSymbol(const St_PedSymbol &symbol, int left, int top, const ITextMetrics &metrics, TOverlayList &out)
{
    const int right = left + SymbolSide, bottom = top + SymbolSide;
    if (symbol.shape != En_PedShape::Circle) {
        St_OverlayItem square = OverlayRect(left, top, right, bottom, 0, true, OverlayColors::Black);
        square.Filled = false;
        out.push_back(square);
    }
    if (symbol.shape != En_PedShape::Square) {
        const double cx = left + SymbolSide / 2.0, cy = top + SymbolSide / 2.0, r = SymbolSide / 2.0;
        // The circle is made of 24 chords of 15 degrees. Each chord ends at the angle where the
        // next begins, so the rounded points meet without gaps. With left 100 the centre is at x
        // 111 and the first chord starts at x 122.
        constexpr int Steps = 24;
        for (int i = 0; i < Steps; ++i) {
            const double a = 2 * std::numbers::pi * i / Steps, b = 2 * std::numbers::pi * (i + 1) / Steps;
            out.push_back(OverlayLine(int(std::lround(cx + r * std::cos(a))), int(std::lround(cy + r * std::sin(a))),
                                      int(std::lround(cx + r * std::cos(b))), int(std::lround(cy + r * std::sin(b))),
                                      OverlayColors::Black));
        }
    }
    if (symbol.deceased) {
        out.push_back(OverlayLine(left, top, right, bottom, OverlayColors::Red));
        out.push_back(OverlayLine(right, top, left, bottom, OverlayColors::Red));
    }
    St_OverlayItem label;
    label.Kind = St_OverlayItem::Text;
    label.Caption = symbol.label;
    // Centres the text in the 22 pixel square: a label 10 wide starts 6 pixels from the left edge.
    label.X1 = left + (SymbolSide - metrics.TextWidth(label.Caption, 8)) / 2;
    label.Y1 = top + (SymbolSide - metrics.TextHeight(label.Caption, 8)) / 2;
    label.Pen = OverlayColors::Black;
    label.Filled = false;
    out.push_back(label);
}

} // namespace

void DrawPedigreeMarkers(TAlleleChartFrame &chart, const St_GraphNode *node, const St_OverlayGeometry &g,
                         const ITextMetrics &metrics, TOverlayList &out)
{
    ClSample *sample = chart.GetSample();
    if (!sample || !sample->Panel)
        return;
    // Stays null without a node, and then no box is flagged. The codes run parallel to the panel's
    // loci, so entry i belongs to locus i.
    const std::vector<int32_t> *codes = nullptr;
    if (node)
        codes = g_PedConflictMode == 1 ? &node->conflicts.siblings : &node->conflicts.parents;
    ClPanel &panel = *sample->Panel;
    for (int i = 0; i < panel.Loci.GetCount(); ++i) {
        ClLocus *locus = panel.Loci.GetItem(i);
        if (locus->DyeIndex >= chart.GetSeriesCount() || !chart.IsSeriesActive(locus->DyeIndex))
            continue;
        // Remembers where this marker's items begin, so that the first one DrawMarkerBox adds can
        // be recoloured after the call.
        const std::size_t first = out.size();
        const std::size_t k = static_cast<std::size_t>(i);
        // A code list shorter than the panel leaves the remaining markers unflagged.
        const bool flagged = codes && k < codes->size() && (*codes)[k] != 0;
        if (DrawMarkerBox(g, *locus, metrics, false, true, out, nullptr) && flagged && first < out.size())
            out[first].Fill = OverlayColors::Red;
    }
    if (node) {
        const St_PedSymbol symbol = MakePedSymbol(*node, 0, 0, false, true);
        // The symbol lies outside the plot: with a side of 22 its right edge is 23 pixels left of
        // the plot and its bottom edge 8 above it.
        AppendSymbol(symbol, g.Plot.Left - 45, g.Plot.Top - 30, metrics, out);
    }
    // A second pass, so the bin marks of all markers follow every box in the overlay list.
    for (int i = 0; i < panel.Loci.GetCount(); ++i) {
        ClLocus *locus = panel.Loci.GetItem(i);
        if (locus->DyeIndex < chart.GetSeriesCount() && chart.IsSeriesActive(locus->DyeIndex))
            DrawBinMarks(g, *locus, out);
    }
}

// Quality 0 gives -1, quality 1 gives 0 and anything higher gives 1. A missing peak or a ladder
// sample also gives -1.
int TPedigreeChartFrame::GetPeakClass(const St_AllelePeak *peak) const
{
    const ClSample *sample = GetSample();
    if (!peak || (sample && sample->Status.SampleType == SampleType_Ladder))
        return -1;
    const uint8_t quality = peak->GetQuality();
    return quality == 0 ? -1 : quality == 1 ? 0 : 1;
}

void TPedigreeChartFrame::DrawMarkers(const St_OverlayGeometry &g, const ITextMetrics &metrics, TOverlayList &out)
{
    // Without NodeOf, or for a sample it does not know, the boxes and bins are still drawn, but
    // with no red and no symbol.
    DrawPedigreeMarkers(*this, NodeOf ? NodeOf(GetSample()) : nullptr, g, metrics, out);
}

TPedigreeToolBarFrame::TPedigreeToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                                             ClChartController *controller)
    : TAlleleToolBarFrame(owner, stage, samples, controller)
{
    // Matched against the action texts of the inherited tool bar, so a text changed there must be
    // changed here as well.
    const QStringList hidden{"Size Calibration", "Chart/Table", "Save Peaks"};
    for (QToolBar *bar : findChildren<QToolBar *>())
        for (QAction *action : bar->actions()) {
            QWidget *widget = bar->widgetForAction(action);
            const bool marker = widget && MarkerCombo() && widget->isAncestorOf(MarkerCombo());
            // Hides the action and not the widget, because a tool bar takes the visibility of its
            // widgets from their actions. The marker box is found through the widget that contains
            // it.
            if (hidden.contains(action->text()) || widget == CallAlleleButton() || marker)
                action->setVisible(false);
        }
}

TSampleToolBarFrame *TPedigreeViewerFrame::CreateToolBar()
{
    return new TPedigreeToolBarFrame(this, GetStage(), Samples(), GetController());
}

TParentChartFrame *TPedigreeViewerFrame::NewChartFrame()
{
    auto *chart = new TPedigreeChartFrame(nullptr);
    // Looks up the viewer's NodeOf at each call, so the owner may set or change it after the chart
    // was created.
    chart->NodeOf = [this](const ClSample *sample) { return NodeOf ? NodeOf(sample) : nullptr; };
    chart->OnPeaksChanged = [this](TAlleleChartFrame *c, int, St_AllelePeak **, int) { OnChartAllelesChanged(c); };
    return chart;
}

void TPedigreeViewerFrame::OpenInitialCharts(std::vector<ClSample *> &out)
{
    // Starts with no charts and hands back an empty list.
    CloseAllCharts();
    out.clear();
}

void TPedigreeViewerFrame::ShowGelImage(bool)
{
    // Ignores the argument, so the gel image stays off in this viewer.
    TAlleleViewerFrame::ShowGelImage(false);
}

void TPedigreeViewerFrame::ArrangeCharts()
{
    // Placing the charts resizes the box, which asks for a new arrangement.
    if (m_arranging)
        return;
    // A request that comes in during the arrangement is dropped, not queued, which keeps the
    // resize from recursing.
    m_arranging = true;
    ArrangePages();
    m_arranging = false;
}

void TPedigreeViewerFrame::ArrangePages()
{
    const int count = GetChartCount();
    if (count == 0) {
        TAlleleViewerFrame::ArrangeCharts();
        return;
    }
    QWidget *viewport = ScrollBox()->viewport();
    const int rows = std::min(count, 3);
    // isHidden tells whether the bar itself was hidden, so its height is still counted while the
    // viewer is not yet on screen.
    const int scrollBar = XScrollBar()->isHidden() ? 0 : XScrollBar()->height();
    // With a height of 620 and a scroll bar of 18, three or more charts get (620 - 18 - 2) / 3 =
    // 200 pixels each; five charts make the content 1002 high. The lower limit of 1 keeps a tiny
    // window from giving zero or negative heights.
    const int h = std::max((height() - scrollBar - 2) / rows, 1);
    const int width = viewport->width() - 2;
    ScrollBox()->setUpdatesEnabled(false);
    ScrollBox()->verticalScrollBar()->setValue(0);
    bool unchanged = false;
    for (int i = 0; i < count; ++i) {
        QWidget *w = WidgetOf(GetChart(i));
        // Compared before setGeometry, which changes the height. A single chart that already had
        // the new height is enough to have all of them repainted at the end.
        unchanged = unchanged || w->height() == h;
        w->setGeometry(1, 1 + i * h, width, h);
        w->show();
    }
    Content()->resize(viewport->width(), 2 + count * h);
    ScrollBox()->setUpdatesEnabled(true);
    if (unchanged)
        RepaintCharts();
}

// Reloads the chart of the person's sample and brings it back in line with the controller. Does
// nothing if the person has no sample or the sample has no open chart.
void TPedigreeViewerFrame::UpdateNodeChart(St_GraphNode *node)
{
    if (!node || !node->person || !node->person->sample)
        return;
    if (TParentChartFrame *chart = FindChart(node->person->sample)) {
        chart->SetData(node->person->sample);
        GetController()->SyncChart(chart);
    }
}

void TPedigreeViewerFrame::OnChartAllelesChanged(TAlleleChartFrame *chart)
{
    if (!chart)
        return;
    // The owner is told before the repaint, so conflict codes it works out anew are the ones
    // drawn. All charts are repainted, since an allele changed in one person can alter the
    // conflicts of relatives.
    if (OnAllelesChanged)
        OnAllelesChanged();
    RepaintCharts();
}
