/*
 * Joins the panel editor's chart logic to its Qt widgets: a chart, a bin table and an information
 * text in nested splitters, with a tool bar and a context menu. Mouse, key and paint events go to
 * the logic, which works on the shared State and acts back on the widgets through the nested host
 * class. Menu commands and those raised by the logic meet in one dispatcher, which builds a new
 * command context each time and then refreshes the range band and the chart. State's notifications
 * keep the title, the table and the chart in step. State is also used by the table and the logic,
 * so it has to outlive both.
 */
#include "editors/paneledit_qt/PanelEditFrame.h"

#include "app/shell/AppMsgManager.h"
#include "editors/panelcmd/BinEditor.h"
#include "editors/panelcmd/BinTable.h"
#include "editors/panelcmd/PanelEditCommands.h"
#include "editors/panelcmd_qt/PanelBinTable.h"
#include "panels/model/Panel.h"
#include "views/chart_qt/Chart.h"
#include "views/ui/ModelChartSurface.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QResizeEvent>
#include <QSlider>
#include <QSplitter>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

constexpr int TitleHeight = 20;
constexpr int ChartPanelHeight = 184;
constexpr int InfoPanelHeight = 66;
constexpr int TableHeight = 120;
// The overlay layer of the range band; ShowRangeBand sets and clears the band under this one
// number.
constexpr int RangeBandLayer = 20;
// Pixels above the plot that hold the top axis's labels and the marker boxes.
constexpr int MarkerStripPixels = 38;

} // namespace

// The chart as the logic sees it.
class TPanelEditFrame::ClHost : public IPanelEditChartHost {
public:
    explicit ClHost(TPanelEditFrame &frame) : F(frame) {}

    St_SurfaceRect GetPlotRect() const override
    {
        const St_PlotRect plot = F.ChartModel().GetPlotRect();
        return {plot.Left, plot.Top, plot.Width(), plot.Height()};
    }
    void GetTopAxis(double &min, double &max) const override
    {
        const ClChartAxis &axis = F.ChartModel().Axis(En_AxisPosition::Top);
        min = axis.GetMinimum();
        max = axis.GetMaximum();
    }
    void SetTopAxis(double min, double max) override { F.ChartModel().TopAxis().SetMinMax(min, max); }
    void GetBottomAxis(double &min, double &max) const override
    {
        const ClChartAxis &axis = F.ChartModel().Axis(En_AxisPosition::Bottom);
        min = axis.GetMinimum();
        max = axis.GetMaximum();
    }
    int GetChartHeight() const override { return F.Chart->height(); }
    void SetBottomMarginPercent(int percent) override { F.UpdateBottomMargin(percent); }
    bool IsGelMode() const override { return F.GetTraceMode() == TraceModeGelImage; }
    bool HasSamples() const override { return F.GetSampleCount() > 0; }
    void AutoScaleY() override { F.AutoScaleY(); }
    // Only notes the dye; the switch happens at the next RebuildSeries of this host. Two switches
    // before that leave just the last one, and -1 means that none is waiting.
    void SwitchDye(int dye) override { F.m_pendingDye = dye; }
    void RebuildSeries() override
    {
        if (F.m_pendingDye >= 0) {
            const int dye = F.m_pendingDye;
            // Cleared before the menu item is run, so that a rebuild asked for during the switch
            // does not start the same switch again.
            F.m_pendingDye = -1;
            // The dye's menu item shows the dye, which rebuilds the series.
            if (dye != F.GetDye()) {
                F.DyeMenuItemClick(dye);
                return;
            }
        }
        // Reached when no dye is waiting or the waiting one is already shown. It calls the frame's
        // override, which also refills the bin table.
        F.RebuildSeries();
    }
    void Repaint() override
    {
        // The band is a chart overlay and not part of what ChartBeforeDrawSeries paints, so it has
        // to be brought up to date separately before the repaint.
        F.ShowRangeBand();
        F.Chart->RepaintChart();
    }
    void RepaintRange() override { F.ShowRangeBand(); }
    // Kept as a flag because the chart event is not at hand here; ChartMouseDown reads it once the
    // logic has handled the press. It holds its value until the logic calls again.
    void CancelChartMouse(bool cancel) override { F.m_cancelMouse = cancel; }
    void SetCursor(En_PanelCursor cursor) override
    {
        switch (cursor) {
        case En_PanelCursor::Cross:
            F.Chart->setCursor(Qt::CrossCursor);
            break;
        case En_PanelCursor::HorizontalResize:
            F.Chart->setCursor(Qt::SizeHorCursor);
            break;
        case En_PanelCursor::Default:
            F.Chart->unsetCursor();
            break;
        }
    }
    void FillBinTable(St_Allele *select) override { F.lvLocusTable->FillBinTable(select); }
    void ShowInfoText(const std::string &text) override { F.rtfInfo->setPlainText(QString::fromStdString(text)); }

private:
    TPanelEditFrame &F;
};

// The header declares State, m_host and m_logic in this order, so the host and State exist when
// the logic is built from them, and the logic is destroyed before either. Reordering those members
// would break this.
TPanelEditFrame::TPanelEditFrame(QWidget *parent)
    : TSampleOverlayChartFrame(parent), m_host(std::make_unique<ClHost>(*this)),
      m_logic(std::make_unique<ClPanelEditChart>(*m_host, State))
{
    setObjectName("PanelEditFrame");
    Stage = 2;
    SetXAxis(En_AxisPosition::Top);
    SetModeButtonVisible(true);

    auto *frameLayout = static_cast<QVBoxLayout *>(layout());
    // The base frame laid the chart panel out directly. It is taken out of that layout so that it
    // can become the upper part of Splitter, below the title. The cast relies on the base having
    // installed a QVBoxLayout.
    frameLayout->removeWidget(pnlSampleChart);

    pnlTitle = new QLabel("Panel", this);
    pnlTitle->setObjectName("pnlTitle");
    pnlTitle->setFixedHeight(TitleHeight);
    pnlTitle->setAutoFillBackground(true);
    pnlTitle->setBackgroundRole(QPalette::Base);
    pnlTitle->setContentsMargins(4, 0, 4, 0);
    frameLayout->addWidget(pnlTitle);

    Splitter = new QSplitter(Qt::Vertical, this);
    Splitter->setObjectName("Splitter");
    Splitter->setChildrenCollapsible(false);
    Splitter->addWidget(pnlSampleChart);
    pnlSampleChart->setMinimumHeight(50);

    Panel3 = new QWidget(Splitter);
    Panel3->setObjectName("Panel3");
    auto *lower = new QVBoxLayout(Panel3);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    Splitter1 = new QSplitter(Qt::Vertical, Panel3);
    Splitter1->setObjectName("Splitter1");
    Splitter1->setChildrenCollapsible(false);
    lvLocusTable = new TPanelBinTable(State, Splitter1);
    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName("Panel2");
    auto *infoLayout = new QVBoxLayout(Panel2);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    rtfInfo = new QTextEdit(Panel2);
    rtfInfo->setObjectName("rtfInfo");
    rtfInfo->setReadOnly(true);
    rtfInfo->setFrameShape(QFrame::NoFrame);
    QFont courier("Courier New");
    courier.setStyleHint(QFont::Monospace);
    rtfInfo->setFont(courier);
    QPalette infoPalette = rtfInfo->palette();
    infoPalette.setColor(QPalette::Base, QColor(212, 208, 200)); // inactive border
    rtfInfo->setPalette(infoPalette);
    infoLayout->addWidget(rtfInfo);
    Splitter1->addWidget(lvLocusTable);
    Splitter1->addWidget(Panel2);
    Splitter1->setSizes({TableHeight, InfoPanelHeight});
    // Extra height goes to the table, while the information panel keeps its own height. The ratio
    // kept in m_splitRatio counts on this by leaving Panel2 out.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    lower->addWidget(Splitter1);
    Splitter->addWidget(Panel3);
    Splitter->setSizes({ChartPanelHeight, TableHeight + InfoPanelHeight});
    frameLayout->addWidget(Splitter, 1);
    // The chart's share of the height without the information panel: 184 / (184 + 120), about
    // 0.605. SplitterMoved and FrameResize use the same basis.
    m_splitRatio = double(ChartPanelHeight) / (ChartPanelHeight + TableHeight);
    connect(Splitter, &QSplitter::splitterMoved, this, [this](int, int) { SplitterMoved(); });
    pnlGrayBar->installEventFilter(this);

    BuildToolBar();
    BuildMenu();
    BindState();

    UpdateTopMargin();
    // ChartMouseUp opens the chart's menu itself, after asking the logic whether one is due, so
    // Qt's own context menu handling is turned off here.
    Chart->setContextMenuPolicy(Qt::NoContextMenu);
    // The range check is read at each insertion and not captured, so a click on the Range button
    // counts from the next bin on.
    m_logic->InsertBin = [](ClPanel *panel, float size, float left, float right, int dye) {
        return InsertBin(panel, size, left, right, dye, PanelRangeCheck());
    };
    m_logic->OnCommand = [this](En_PanelEditCommand command) { RunCommand(command); };
    lvLocusTable->Table().OnChanged = [this] { Chart->RepaintChart(); };
    lvLocusTable->Table().OnBinChosen = [this](St_Allele *bin) {
        double minimum = XAxis().GetMinimum();
        double maximum = XAxis().GetMaximum();
        // The axis is moved only when the chosen bin calls for new limits; the Y axis is then
        // scaled again for the part of the traces now in view. With no bin the chart is just
        // repainted.
        if (bin && BringSizeIntoView(bin->Size, minimum, maximum)) {
            XAxis().SetMinMax(minimum, maximum);
            AutoScaleY();
        }
        Chart->RepaintChart();
    };
    lvLocusTable->OnTableMouseDown = [this](bool canApplyToAll) { m_logic->TablePressed(canApplyToAll); };
    lvLocusTable->m_StringGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lvLocusTable->m_StringGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        if (!m_logic->AutoPopup())
            return;
        pmnEditBinPopup();
        // For a scroll area Qt reports the position in viewport coordinates, so the viewport has
        // to map it; mapping from the table itself would shift the menu by the headers.
        pmnEditBin->popup(lvLocusTable->m_StringGrid->viewport()->mapToGlobal(at));
    });
    UpdateTitle();
}

TPanelEditFrame::~TPanelEditFrame()
{
    // The gray bar is a child that the base classes delete later, when this class's eventFilter
    // and members are already gone.
    pnlGrayBar->removeEventFilter(this);
    // The table works on State, which goes before the base frame deletes its children.
    delete lvLocusTable;
    lvLocusTable = nullptr;
    // State lives on while the logic and the host are destroyed after this body, and the handlers
    // bound here use lvLocusTable, which is now null. Clearing them keeps a late notification from
    // reaching it.
    State.OnMarkerChanged = nullptr;
    State.OnMarkerClicked = nullptr;
    State.OnModifiedChanged = nullptr;
    State.OnBinSelected = nullptr;
    State.OnModeChanged = nullptr;
}

void TPanelEditFrame::BuildToolBar()
{
    ToolBar->addSeparator();
    auto button = [this](const char *name, const char *caption, const char *hint) {
        auto *b = new QToolButton(ToolBar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setAutoRaise(true);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        return b;
    };
    tbRangeCheck = button("tbRangeCheck", "Range", "Check Range in Edit");
    tbRangeCheck->setCheckable(true);
    tbRangeCheck->setChecked(PanelRangeCheck());
    ToolBar->addWidget(tbRangeCheck);
    // Qt emits clicked after a checkable button has changed over, so isChecked is already the new
    // setting.
    connect(tbRangeCheck, &QToolButton::clicked, this, [this] { SetPanelRangeCheck(tbRangeCheck->isChecked()); });
    ToolBar->addSeparator();
    tbMatchPanel = button("tbMatchPanel", "Major", "Major Adjustment of Panel");
    ToolBar->addWidget(tbMatchPanel);
    connect(tbMatchPanel, &QToolButton::clicked, this, [this] {
        St_PanelCommandContext context = CommandContext();
        MatchPanel(context);
    });
    tbAdjustPanel = button("tbAdjustPanel", "Minor", "Minor Adjustment of Panel");
    ToolBar->addWidget(tbAdjustPanel);
    connect(tbAdjustPanel, &QToolButton::clicked, this, [this] { tbAdjustPanelClick(); });
}

void TPanelEditFrame::BuildMenu()
{
    pmnEditBin = new QMenu(this);
    pmnEditBin->setObjectName("pmnEditBin");
    // The command is captured by value, because the parameter is gone by the time the action is
    // triggered.
    auto add = [this](const char *name, const char *caption, En_PanelEditCommand command) {
        QAction *action = pmnEditBin->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
        return action;
    };
    miEditBin = add("miEditBin", "&Edit Allele", En_PanelEditCommand::EditBin);
    miInsertBin = add("miInsertBin", "&Insert Allele", En_PanelEditCommand::InsertBin);
    miCreateMarker = add("miCreateMarker", "&Create Marker", En_PanelEditCommand::CreateMarker);
    miEditMarker = add("miEditMarker", "&Edit Marker...", En_PanelEditCommand::EditMarker);
    miAdjustMarker = add("miAdjustMarker", "Adjust Marker", En_PanelEditCommand::AdjustMarker);
    miChgMarker = add("miChgMarker", "Change &Marker", En_PanelEditCommand::ChangeMarker);
    miUpdateAlleles = add("miUpdateAlleles", "&Update Alleles", En_PanelEditCommand::UpdateAlleles);
    miSetAsControl = add("miSetAsControl", "&Set As Control", En_PanelEditCommand::SetAsControl);
    pmnEditBin->addSeparator();
    miDeleteBin = add("miDeleteBin", "&Delete Allele", En_PanelEditCommand::DeleteBin);
    miDelMarker = add("miDelMarker", "&Delete Marker", En_PanelEditCommand::DeleteMarker);
    miDeleteAlleles = add("miDeleteAlleles", "&Delete Alleles", En_PanelEditCommand::DeleteAlleles);
    pmnEditBin->addSeparator();
    miSetValuetoColumn = add("miSetValuetoColumn", "Set Value to Column", En_PanelEditCommand::SetValueToColumn);
}

void TPanelEditFrame::BindState()
{
    // The title follows each change of the flag, but the repaint, which also refills the table,
    // needs both modified and refresh. Clearing the flag therefore never repaints here.
    State.OnModifiedChanged = [this](bool modified, bool refresh) {
        UpdateTitle();
        if (modified && refresh)
            RepaintChart();
    };
    State.OnBinSelected = [this](St_Allele *bin) {
        lvLocusTable->SelectBin(bin);
        Chart->RepaintChart();
    };
    State.OnModeChanged = [this](En_PanelEditMode) { UpdateTitle(); };
}

void TPanelEditFrame::UpdateTitle()
{
    pnlTitle->setText(QString::fromStdString(m_logic->TitleText()));
    QPalette palette = pnlTitle->palette();
    palette.setColor(QPalette::WindowText, m_logic->TitleAlert() ? Qt::red : Qt::blue);
    pnlTitle->setPalette(palette);
    pnlTitle->setForegroundRole(QPalette::WindowText);
}

// ---- overridden operations ----

void TPanelEditFrame::SetDyeCount(int count)
{
    // The base goes first, because the dye and the dye count handed to State and the logic are
    // read back from it.
    TSampleOverlayChartFrame::SetDyeCount(count);
    State.Dye = GetDye();
    m_logic->ResetForDyeCount(GetDyeCount());
    lvLocusTable->FillBinTable(nullptr);
    UpdateTitle();
}

void TPanelEditFrame::RebuildSeries()
{
    // State holds its own copy of the dye, and the logic and the table work from that copy. It has
    // to be current before anything is redrawn or the table is filled.
    State.Dye = GetDye();
    // Without samples there are no traces to build, but the panel's markers and bins still have to
    // be drawn for the new dye, so a plain repaint is enough.
    if (GetSampleCount() > 0)
        TSampleOverlayChartFrame::RebuildSeries();
    else
        Chart->RepaintChart();
    lvLocusTable->FillBinTable(nullptr);
}

void TPanelEditFrame::RepaintChart()
{
    // Unlike Chart->RepaintChart(), which several handlers here call directly, this also refills
    // the bin table. Use it when the bins themselves may have changed.
    TSampleOverlayChartFrame::RepaintChart();
    lvLocusTable->FillBinTable(nullptr);
}

void TPanelEditFrame::SetPanel(ClPanel *panel)
{
    State.Dye = GetDye();
    m_logic->SetPanel(panel);
    UpdateTitle();
}

void TPanelEditFrame::SelectMarker(const std::string &name)
{
    // The logic is also told whether a mouse button is held at this moment, since the selection
    // can arrive in the middle of a press.
    m_logic->SelectMarker(name, QApplication::mouseButtons() != Qt::NoButton);
}

void TPanelEditFrame::SetModified(bool modified, bool refresh)
{
    m_logic->SetModified(modified, refresh);
}

void TPanelEditFrame::ShowInfo(bool panelInfo)
{
    m_logic->ShowInfo(panelInfo);
}

void TPanelEditFrame::SelectBin(St_Allele *bin)
{
    m_logic->SelectBin(bin);
}

St_PanelCommandContext TPanelEditFrame::CommandContext()
{
    // Built anew for each command, so it carries the samples of that moment. It points at State
    // and at this frame's curves, and its closures capture the frame, so it must not outlive the
    // frame.
    St_PanelCommandContext context{State};
    context.Samples = GetSamples();
    context.Average = &AverageCurve;
    context.Maximum = &MaximumCurve;
    context.Repaint = [this] { RepaintChart(); };
    context.ShowMarkerInfo = [this] { m_logic->ShowInfo(false); };
    // Qt keeps override cursors on a stack, so each call with true needs one with false, or the
    // wait cursor stays on.
    context.BusyCursor = [](bool busy) {
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    return context;
}

void TPanelEditFrame::BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight)
{
    // The call below needs its leading colons: this method has the same name as the free function
    // and would hide it.
    St_PanelCommandContext context = CommandContext();
    ::BuildPanelFromSamples(context, panel, analysisType, minPeakHeight);
}

void TPanelEditFrame::UpdateBinHeights()
{
    St_PanelCommandContext context = CommandContext();
    ::UpdateBinHeights(context);
}

void TPanelEditFrame::tbAdjustPanelClick()
{
    St_PanelCommandContext context = CommandContext();
    AdjustPanel(context, State.GetPanel());
}

void TPanelEditFrame::miCreateMarkerClick()
{
    RunCommand(En_PanelEditCommand::CreateMarker);
}

void TPanelEditFrame::RunCommand(En_PanelEditCommand command)
{
    St_PanelCommandContext context = CommandContext();
    switch (command) {
    case En_PanelEditCommand::EditBin:
        EditSelectedBin(context);
        break;
    case En_PanelEditCommand::InsertBin:
        // The bin goes where the chart was last pressed, in bp on the top axis, and not where the
        // pointer is after the menu has closed.
        InsertBinAt(context, float(State.PressPosition));
        break;
    case En_PanelEditCommand::CreateMarker:
        CreateMarkerInRange(context);
        break;
    case En_PanelEditCommand::EditMarker:
        EditMarker(context);
        break;
    case En_PanelEditCommand::AdjustMarker:
        AdjustMarkerToCurve(context);
        break;
    case En_PanelEditCommand::ChangeMarker:
        ChangeMarkerOfRange(context);
        break;
    case En_PanelEditCommand::UpdateAlleles:
        UpdateMarkerAlleles(context);
        break;
    case En_PanelEditCommand::SetAsControl:
        ToggleSelectedBinControl(context);
        break;
    case En_PanelEditCommand::DeleteBin:
        DeleteSelectedBin(context);
        break;
    case En_PanelEditCommand::DeleteMarker:
        DeleteMarker(context);
        break;
    case En_PanelEditCommand::DeleteAlleles:
        DeleteRangeBins(context);
        break;
    case En_PanelEditCommand::SetValueToColumn:
        lvLocusTable->Table().SetValueToColumn();
        break;
    }
    // Done after every command, even one that changed nothing, because a command may have emptied
    // the range or removed bins that are still on the screen.
    ShowRangeBand();
    Chart->RepaintChart();
}

// ---- keys and mouse ----

void TPanelEditFrame::AppMessage(QEvent *event)
{
    if (!event || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return;
    auto *key = static_cast<QKeyEvent *>(event);
    // A held key repeats its press; dropping the repeats gives the logic one KeyDown for each real
    // press.
    if (key->isAutoRepeat())
        return;
    // These tell which key changed and not which keys are down: pressing Ctrl while Shift is held
    // gives KeyDown(false, true).
    const bool shift = key->key() == Qt::Key_Shift;
    const bool control = key->key() == Qt::Key_Control;
    if (!shift && !control)
        return;
    // The hub sees a key event once for the window and once for the focused
    // widget: the second delivery is the same key stroke.
    const St_KeyStroke stroke{int(event->type()), key->key(), key->timestamp()};
    // All three parts must match. A Shift press stamped 5000 that arrives again with the same
    // stamp is dropped, but a Shift release stamped 5000 differs in type and passes.
    if (stroke.Type == m_lastKey.Type && stroke.Key == m_lastKey.Key && stroke.Time == m_lastKey.Time)
        return;
    m_lastKey = stroke;
    if (event->type() == QEvent::KeyPress)
        m_logic->KeyDown(shift, control);
    else
        m_logic->KeyUp(shift, control);
}

St_AppMsgClosure TPanelEditFrame::AppMessageClosure()
{
    St_AppMsgClosure closure;
    // Object has to be stored as a pointer to this very class, because the cast back from it
    // assumes so. The closure does not keep the frame alive and must not be called after the frame
    // is gone.
    closure.Code = [](void *object, QEvent &event, bool &) { static_cast<TPanelEditFrame *>(object)->AppMessage(&event); };
    closure.Object = this;
    return closure;
}

void TPanelEditFrame::ChartMouseDown(St_ChartMouseEvent &event)
{
    const bool right = event.Button == Qt::RightButton;
    // Tracking comes first so that the base handler and MouseDown work with the elements under
    // this press and not those of the last move. Every button but the right one is tracked as a
    // left press.
    m_logic->Track(event.X, event.Y,
                   right ? ClPanelEditChart::En_Track::RightDown : ClPanelEditChart::En_Track::LeftDown);
    TSampleOverlayChartFrame::ChartMouseDown(event);
    auto button = ClPanelEditChart::En_Button::Middle;
    if (right)
        button = ClPanelEditChart::En_Button::Right;
    else if (event.Button == Qt::LeftButton)
        button = ClPanelEditChart::En_Button::Left;
    m_logic->MouseDown(button, false, event.X, event.Y);
    // The flag is only ever raised here, so a cancel already set by the base handler stays.
    if (m_cancelMouse)
        event.CancelDefault = true;
}

void TPanelEditFrame::ChartDoubleClick(St_ChartMouseEvent &event)
{
    TSampleOverlayChartFrame::ChartDoubleClick(event);
    if (event.Button != Qt::LeftButton)
        return;
    // The position is tracked again before the logic gets the press, now with its double-click
    // argument true. Other buttons end at the base handler.
    m_logic->Track(event.X, event.Y, ClPanelEditChart::En_Track::LeftDown);
    m_logic->MouseDown(ClPanelEditChart::En_Button::Left, true, event.X, event.Y);
}

void TPanelEditFrame::ChartMouseMove(St_ChartMouseEvent &event)
{
    m_logic->Track(event.X, event.Y, ClPanelEditChart::En_Track::Move);
    TSampleOverlayChartFrame::ChartMouseMove(event);
    m_logic->MouseMove(event.X, event.Y);
}

void TPanelEditFrame::ChartMouseUp(St_ChartMouseEvent &event)
{
    // Decided before the release is handled: once MouseUp has run, a drag ended by this very
    // release might no longer show, and the menu would open after it.
    const bool popup = event.Button == Qt::RightButton && m_logic->AutoPopup() && !m_logic->IsDragging();
    TSampleOverlayChartFrame::ChartMouseUp(event);
    m_logic->MouseUp(event.Button == Qt::RightButton ? ClPanelEditChart::En_Button::Right
                                                     : ClPanelEditChart::En_Button::Left,
                     event.X, event.Y);
    if (popup) {
        // The items are set up only now, so they reflect the state after the release.
        pmnEditBinPopup();
        pmnEditBin->popup(Chart->mapToGlobal(QPoint(event.X, event.Y)));
    }
}

void TPanelEditFrame::ChartUndoZoom()
{
    // With samples the base frame undoes the zoom; without them the logic does it on its own.
    if (GetSampleCount() > 0)
        TSampleOverlayChartFrame::ChartUndoZoom();
    else
        m_logic->UndoZoom();
}

bool TPanelEditFrame::ChartKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Ctrl+Z is never passed on to the base. The result is that of UndoDrag, so the key counts as
    // unhandled when there is no drag to take back. Further modifiers, as in Ctrl+Shift+Z, do not
    // prevent the match.
    if (key == Qt::Key_Z && (modifiers & Qt::ControlModifier))
        return m_logic->UndoDrag();
    return TSampleOverlayChartFrame::ChartKeyDown(key, modifiers);
}

void TPanelEditFrame::pmnEditBinPopup()
{
    const ClPanelEditChart::St_MenuItems items = m_logic->MenuItems();
    const std::pair<QAction *, bool> shown[] = {
        {miEditBin, items.EditBin},           {miInsertBin, items.InsertBin},
        {miCreateMarker, items.CreateMarker}, {miEditMarker, items.EditMarker},
        {miAdjustMarker, items.AdjustMarker}, {miChgMarker, items.ChangeMarker},
        {miUpdateAlleles, items.UpdateAlleles}, {miSetAsControl, items.SetAsControl},
        {miDeleteBin, items.DeleteBin},       {miDelMarker, items.DeleteMarker},
        {miDeleteAlleles, items.DeleteAlleles},
    };
    for (const auto &[action, visible] : shown) {
        action->setVisible(visible);
        action->setEnabled(visible);
    }
    miSetAsControl->setText(QString::fromStdString(items.SetAsControlCaption));
    // This item is not in the list above: it stays visible and is only enabled or disabled.
    miSetValuetoColumn->setEnabled(items.SetValueToColumnEnabled);
}

// ---- painting ----

void TPanelEditFrame::ChartBeforeDrawSeries(QPainter &painter)
{
    // This runs before the series are drawn, so the boxes and labels painted here lie behind the
    // traces.
    TSampleOverlayChartFrame::ChartBeforeDrawSeries(painter);
    TOverlayList items;
    items.reserve(1024);
    m_logic->BuildOverlay(m_metrics, items);
    PaintOverlay(painter, items);
}

void TPanelEditFrame::UpdateBottomMargin(int percent)
{
    if (percent == m_bottomMargin)
        return;
    // Stored at once, so that later paints asking for the same percentage return early instead of
    // queuing another change. The queued call reads this member and not its own copy: after 10 and
    // then 12, the first call already sets 12 and the second finds nothing to do.
    m_bottomMargin = percent;
    // Not while the chart paints: the margin changes the plot.
    QMetaObject::invokeMethod(
        this,
        [this] {
            ClChartModel &model = ChartModel();
            if (std::abs(model.GetMarginBottom() - m_bottomMargin) > 0.01)
                model.SetMarginBottom(m_bottomMargin);
        },
        Qt::QueuedConnection);
}

void TPanelEditFrame::UpdateTopMargin()
{
    ClChartModel &model = ChartModel();
    const int height = Chart->height();
    // The chart takes its margin in percent, so the fixed strip has to be converted for the
    // current height. With an axis 18 pixels deep, 38 - 18 leaves 20 pixels, which is 10 percent
    // of a height of 200. An axis deeper than the strip, or a chart without height, gives 0.
    const int room = MarkerStripPixels - model.TopAxis().GetOuterSize();
    const double percent = height > 0 && room > 0 ? 100.0 * room / height : 0.0;
    if (std::abs(model.GetMarginTop() - percent) > 0.01)
        model.SetMarginTop(percent);
}

void TPanelEditFrame::ShowRangeBand()
{
    TOverlayList band;
    m_logic->BuildRangeBand(band);
    // An empty band has to clear the layer, or the last rectangle would stay on the chart.
    if (band.empty()) {
        ChartModel().ClearOverlay(RangeBandLayer);
        return;
    }
    std::vector<St_ChartOverlayItem> items;
    // A QRect made from two points includes both corners, while the item's right and bottom ends
    // lie outside it, hence the - 1: X1 = 10 and X2 = 20 cover pixels 10 to 19.
    for (const St_OverlayItem &item : band)
        items.push_back(St_ChartOverlayItem::MakeRect(QRect(QPoint(item.X1, item.Y1), QPoint(item.X2 - 1, item.Y2 - 1)),
                                                      QPen(Qt::NoPen), QBrush(ToQColor(item.Pen), Qt::BDiagPattern)));
    ChartModel().SetOverlay(RangeBandLayer, std::move(items));
}

// ---- layout ----

void TPanelEditFrame::SplitterMoved()
{
    // The information panel is left out, as in the constructor: a chart of 184 in a frame of 370
    // with 66 for the information gives 184 / 304, about 0.605.
    const int available = height() - Panel2->height();
    if (height() > 0 && available > 0)
        m_splitRatio = double(pnlSampleChart->height()) / available;
}

void TPanelEditFrame::FrameResize()
{
    // The ratio is -1 until the constructor has built both splitters, so this also keeps the code
    // below from using them too early.
    if (m_splitRatio <= 0)
        return;
    const int available = height() - Panel2->height();
    // With a ratio of 0.605, a frame of 500 less 66 for the information gives the chart 262
    // pixels. It never gets less than 10.
    const int chartHeight = std::max(10, int(available * m_splitRatio));
    const int total = Splitter->height();
    // The rest goes to the lower part, and nothing is set when there would be no rest. Qt does not
    // emit splitterMoved for setSizes, so rounding here does not creep into the stored ratio.
    if (total > chartHeight)
        Splitter->setSizes({chartHeight, total - chartHeight});
}

void TPanelEditFrame::Panel4Resize()
{
    // The slider takes half the bar's height; a bar of 5 pixels or less leaves it as it was.
    if (pnlGrayBar->height() > 5)
        trkGrayScale->setFixedHeight(pnlGrayBar->height() / 2);
}

void TPanelEditFrame::resizeEvent(QResizeEvent *event)
{
    TSampleOverlayChartFrame::resizeEvent(event);
    FrameResize();
}

bool TPanelEditFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pnlGrayBar && event->type() == QEvent::Resize)
        Panel4Resize();
    // The top margin is a percentage of the chart's height, so each resize needs a new value to
    // keep the marker strip the same number of pixels.
    if (watched == Chart && event->type() == QEvent::Resize)
        UpdateTopMargin();
    return TSampleOverlayChartFrame::eventFilter(watched, event);
}
