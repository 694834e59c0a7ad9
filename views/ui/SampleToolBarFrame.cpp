/*
 * Runs the toolbar over a set of sample charts: which dyes show, zoom and axis ranges, and the
 * processing commands on the raw data. Dye choices from the button, the menu or other code all
 * pass through SetChannelFlags, which keeps check marks, button icon and controller in step.
 * Processing commands change the sample array first and then refresh the charts through the
 * controller. The all-colour browser and the pull-up dialog are installed from outside and shared
 * by all toolbars; until then their buttons do nothing. RefreshFromData has to run before dyes can
 * be picked, as it creates their menu items.
 */
#include "views/ui/SampleToolBarFrame.h"

#include "app/project/SampleArray.h"
#include "platform/widgets_qt/ToolBarOverflow.h"
#include "views/core/ChartController.h"
#include "views/core/SampleChartFrame.h"
#include "views/ui/DlgSetAxis.h"
#include "views/ui/ModelChartSurface.h"

#include <QAction>
#include <QHBoxLayout>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QToolBar>
#include <QToolButton>

namespace {
TAllColorBrowser g_allColorBrowser;
TPullUpAsker g_pullUpDialog;
} // namespace

// Swapping with the by-value parameter hands back the former browser, so a caller can put it back
// later. An empty one switches the feature off.
TAllColorBrowser SetAllColorBrowser(TAllColorBrowser browser)
{
    std::swap(g_allColorBrowser, browser);
    return browser;
}

TPullUpAsker SetPullUpCorrectionDialog(TPullUpAsker dialog)
{
    std::swap(g_pullUpDialog, dialog);
    return dialog;
}

// A negative dye stands for no single dye and gives the striped image; otherwise the square is
// filled with the dye's chart colour.
QIcon DyeIcon(int dye)
{
    QPixmap square(14, 14);
    square.fill(Qt::transparent);
    QPainter p(&square);
    p.setPen(Qt::black);
    p.setBrush(dye >= 0 ? QColor(RedOf(DyeChartColor(dye)), GreenOf(DyeChartColor(dye)), BlueOf(DyeChartColor(dye)))
                        : QColor(Qt::white));
    p.drawRect(1, 1, 11, 11);
    // Stripe i begins at x = 2 + 2 * i and is 2 pixels wide, so five of them cover x = 2 to 11,
    // exactly the inside of the outline.
    if (dye < 0) {
        // The general image: the five dyes in stripes.
        for (int i = 0; i < ViewDyeCount; ++i)
            p.fillRect(2 + i * 2, 2, 2, 10, QColor(RedOf(DyeColorTable[i]), GreenOf(DyeColorTable[i]), BlueOf(DyeColorTable[i])));
    }
    return QIcon(square);
}

namespace {

enum class En_ToolIcon { ZoomIn, ZoomOut, Axis, AllColor, Spike, Saturation, Smooth, Baseline, Matrix, PullUp, Derivative };

// The toolbar's pictograms, drawn at 16 x 16.
QIcon ToolIcon(En_ToolIcon kind)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 1.2));
    // Leaves its colour in the painter, so whatever is drawn after a trace has to set a pen of its
    // own.
    const auto trace = [&p](std::initializer_list<QPointF> points, const QColor &colour) {
        p.setPen(QPen(colour, 1.3));
        QPolygonF line(points);
        p.drawPolyline(line);
    };
    switch (kind) {
    case En_ToolIcon::ZoomIn:
    case En_ToolIcon::ZoomOut:
        p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
        p.setPen(QPen(Qt::black, 2.2));
        p.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
        p.setPen(QPen(Qt::black, 1.4));
        p.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
        // The two zoom pictures share the lens and the horizontal bar; only the vertical stroke
        // turns minus into plus.
        if (kind == En_ToolIcon::ZoomIn)
            p.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
        break;
    case En_ToolIcon::Axis:
        p.drawLine(QPointF(3, 1), QPointF(3, 13));
        p.drawLine(QPointF(3, 13), QPointF(15, 13));
        trace({{4, 12}, {7, 11}, {9, 4}, {11, 11}, {14, 12}}, Qt::blue);
        break;
    case En_ToolIcon::AllColor:
        // Bands lie 3 units apart and are 2.4 high, which leaves a thin gap; the fifth runs from
        // 13 to 15.4 and still fits the 16.
        for (int i = 0; i < ViewDyeCount; ++i)
            p.fillRect(QRectF(1, 1 + i * 3, 14, 2.4), ToQColor(DyeColorTable[i]));
        break;
    case En_ToolIcon::Spike:
        trace({{1, 13}, {6, 13}, {7, 1}, {8, 13}, {15, 13}}, Qt::red);
        break;
    case En_ToolIcon::Saturation:
        trace({{1, 14}, {4, 12}, {6, 3}, {10, 3}, {12, 12}, {15, 14}}, QColor(0, 128, 0));
        p.setPen(QPen(Qt::red, 1, Qt::DotLine));
        p.drawLine(QPointF(1, 3), QPointF(15, 3));
        break;
    case En_ToolIcon::Smooth:
        trace({{1, 12}, {3, 10}, {5, 5}, {8, 3}, {11, 5}, {13, 10}, {15, 12}}, Qt::blue);
        break;
    case En_ToolIcon::Baseline:
        trace({{1, 8}, {5, 9}, {7, 2}, {9, 10}, {15, 12}}, Qt::blue);
        p.setPen(QPen(Qt::red, 1.2));
        p.drawLine(QPointF(1, 14), QPointF(15, 14));
        break;
    case En_ToolIcon::Matrix:
        // The diagonal is black and the other cells grey, as in an identity matrix.
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                p.fillRect(QRectF(1.5 + j * 5, 1.5 + i * 5, 3.6, 3.6), i == j ? QColor(Qt::black) : QColor(160, 160, 160));
        break;
    case En_ToolIcon::PullUp:
        trace({{1, 14}, {4, 14}, {6, 2}, {8, 14}, {15, 14}}, Qt::blue);
        trace({{1, 14}, {4, 14}, {6, 10}, {8, 14}, {15, 14}}, QColor(0, 128, 0));
        break;
    case En_ToolIcon::Derivative: {
        QFont font = p.font();
        font.setPixelSize(11);
        font.setBold(true);
        p.setFont(font);
        p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString::fromUtf8("d\u00b2"));
        break;
    }
    }
    return QIcon(pixmap);
}

} // namespace

// The controller is only pointed to, not owned, and has to outlive the toolbar, because the
// buttons use it without a test.
TToolBarFrame::TToolBarFrame(QWidget *owner, ClChartController *controller)
    : QWidget(owner), m_toolBar(new QToolBar(this)), m_controller(controller)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_toolBar);
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

TSampleToolBarFrame::TSampleToolBarFrame(QWidget *owner, uint8_t stage, ClSampleArray *samples,
                                         ClChartController *controller)
    : TToolBarFrame(owner, controller), m_stage(stage), m_samples(samples)
{
    m_showColor = new QToolButton(m_toolBar);
    m_showColor->setText("Show &Color");
    m_showColor->setToolTip("Show Color");
    m_showColor->setIcon(DyeIcon(-1));
    m_showColor->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Splits the button in two: a click on the icon runs ShowColorClick, the arrow opens the dye
    // menu.
    m_showColor->setPopupMode(QToolButton::MenuButtonPopup);
    m_colorMenu = new QMenu(m_showColor);
    // This separator is also the anchor for the dye items: RefreshFromData inserts them before it,
    // so they stay above Show All and Hide All.
    m_tool = m_colorMenu->addSeparator();
    m_colorMenu->addAction("&Show All", [this] { ShowAll(true); });
    m_colorMenu->addAction("&Hide All", [this] { ShowAll(false); });
    m_showColor->setMenu(m_colorMenu);
    connect(m_showColor, &QToolButton::clicked, this, [this] { ShowColorClick(); });
    m_toolBar->addWidget(m_showColor);

    // Returns the action so that processing buttons can be collected in m_processing, which
    // HideProcessingButtons walks.
    const auto button = [this](En_ToolIcon icon, const char *text, const char *hint, std::function<void()> run) {
        QAction *a = m_toolBar->addAction(ToolIcon(icon), text);
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, std::move(run));
        return a;
    };
    button(En_ToolIcon::ZoomIn, "Zoom In", "Zoom In", [this] { m_controller->ZoomIn(); });
    button(En_ToolIcon::ZoomOut, "Zoom Out", "Zoom Out", [this] { m_controller->ZoomOut(); });
    auto *axis = new QToolButton(m_toolBar);
    axis->setText("Set Axis");
    axis->setIcon(ToolIcon(En_ToolIcon::Axis));
    axis->setToolTip("Set Axis");
    axis->setPopupMode(QToolButton::InstantPopup);
    auto *axisMenu = new QMenu(axis);
    axisMenu->addAction("Set Axis Ranges", [this] { SetAxisClick(); });
    axisMenu->addSeparator();
    m_autoY = axisMenu->addAction("Auto Fit Y");
    m_autoY->setCheckable(true);
    m_autoY->setChecked(true);
    // Uses triggered, which only the user sets off. SetAutoY and SetAxisClick can thus change the
    // check mark without being called back.
    connect(m_autoY, &QAction::triggered, this, [this](bool on) { SetAutoY(on); });
    axis->setMenu(axisMenu);
    m_toolBar->addWidget(axis);
    m_browseAllColor =
        button(En_ToolIcon::AllColor, "Browse by All Color", "Browse by All Color", [this] { BrowseAllColorClick(); });
    // The browse button and the separators count as processing too, so hiding the group leaves no
    // stray dividers.
    m_processing.push_back(m_browseAllColor);
    m_processing.push_back(m_toolBar->addSeparator());
    m_processing.push_back(button(En_ToolIcon::Spike, "Spike Removal", "Spike Removal", [this] { RunCommand(En_RawDataCommand::SpikeRemoval); }));
    m_processing.push_back(button(En_ToolIcon::Saturation, "Saturation Correction", "Saturation Correction", [this] { RunCommand(En_RawDataCommand::Saturation); }));
    m_processing.push_back(button(En_ToolIcon::Smooth, "Smooth", "Smooth", [this] { RunCommand(En_RawDataCommand::Smooth); }));
    m_processing.push_back(button(En_ToolIcon::Baseline, "Baseline Subtraction", "Baseline Subtraction", [this] { RunCommand(En_RawDataCommand::Baseline); }));
    m_processing.push_back(button(En_ToolIcon::Matrix, "Refine Matrix", "Auto Pullup Removal", [this] { RunCommand(En_RawDataCommand::RefineMatrix); }));
    m_processing.push_back(button(En_ToolIcon::PullUp, "Manual Pull-up Correction", "Manual Pull-up Correction ", [this] { RevPullUpClick(); }));
    m_processing.push_back(m_toolBar->addSeparator());
    m_processing.push_back(button(En_ToolIcon::Derivative, "2nd Derivative Trace", "2nd Derivative Trace", [this] { RunCommand(En_RawDataCommand::Derivative); }));

    // A replaceable step: SetAxisClick only needs something that edits the ranges and returns true
    // to accept them. The dialog is the default.
    AskAxis = [](St_AxisRanges &r) { return ShowSetAxisDialog(r.XFrom, r.XTo, r.YFrom, r.YTo, r.SetY); };
    // Comes last, when the toolbar holds all its buttons.
    ReachWidgetsFromOverflow(*m_toolBar);
}

void TSampleToolBarFrame::HideProcessingButtons()
{
    for (QAction *action : m_processing)
        action->setVisible(false);
}

// Without a sample array there are no dyes, which lets the methods below run as harmless loops
// over nothing.
int TSampleToolBarFrame::DyeCount() const { return m_samples ? m_samples->DyeCount : 0; }

// Rebuilds the dye items after the sample array has changed. New items start unchecked and the
// controller is not touched, so the marks are right only after a following SetChannelFlags.
void TSampleToolBarFrame::RefreshFromData()
{
    for (QAction *&item : m_dyeItems) {
        // Deleting an action also takes it out of the menu. The pointer is cleared because there
        // may now be fewer dyes, and the other methods test for null.
        delete item;
        item = nullptr;
    }
    for (int j = 0; j < std::min(DyeCount(), MaxDyeItems); ++j) {
        const char *name = DyeName(j);
        // A dye without a name is numbered from 1, so index 0 reads "Dye 1".
        auto *item = new QAction(DyeIcon(j), *name ? name : QString("Dye %1").arg(j + 1), m_colorMenu);
        item->setCheckable(true);
        item->setData(j);
        connect(item, &QAction::triggered, this, [this, item] { DyeMenuItemClick(item); });
        m_colorMenu->insertAction(m_tool, item);
        m_dyeItems[j] = item;
    }
}

void TSampleToolBarFrame::DyeMenuItemClick(QAction *)
{
    // The menu has already toggled the check mark.
    ApplyDyeMenu();
}

// Shows the channels whose flag is 1 and returns the controller's answer. Flags beyond the dye
// count are dropped, so callers may pass a full MaxDyeItems array. Setting check marks here does
// not trigger the items, so there is no loop back through DyeMenuItemClick.
int TSampleToolBarFrame::SetChannelFlags(const char *flags, int count)
{
    const int n = std::min(count, DyeCount());
    int checked = 0;
    int last = -1;
    for (int i = 0; i < std::min(n, MaxDyeItems); ++i)
        if (m_dyeItems[i]) {
            m_dyeItems[i]->setChecked(flags[i] == 1);
            if (flags[i] == 1) {
                ++checked;
                last = i;
            }
        }
    // The button shows a colour only for a single dye: flags 0,1,0,0 give dye 1, while 1,1,0,0 or
    // all zeros give -1 and the striped icon.
    m_buttonDye = checked == 1 ? last : -1;
    m_showColor->setIcon(DyeIcon(m_buttonDye));
    return m_controller->SetChannelVisibility(flags, n);
}

void TSampleToolBarFrame::GetChannelFlags(char *out, int count) const { m_controller->GetChannelVisibility(out, count); }

// Reads the menu as it stands now; places without an item count as off.
int TSampleToolBarFrame::ApplyDyeMenu()
{
    char flags[MaxDyeItems] = {};
    for (int i = 0; i < MaxDyeItems; ++i)
        flags[i] = m_dyeItems[i] && m_dyeItems[i]->isChecked() ? 1 : 0;
    return SetChannelFlags(flags, MaxDyeItems);
}

// Switches one dye on. Exclusive starts from all zeros and so hides the others; otherwise it
// starts from what the controller shows: with dye 0 visible, choosing dye 2 gives 1,0,1. A dye
// without a menu item is ignored.
void TSampleToolBarFrame::SelectChannel(int dye, bool exclusive)
{
    if (dye < 0 || dye >= DyeCount() || !DyeItem(dye))
        return;
    char flags[MaxDyeItems] = {};
    if (!exclusive)
        m_controller->GetChannelVisibility(flags, MaxDyeItems);
    flags[dye] = 1;
    SetChannelFlags(flags, DyeCount());
}

void TSampleToolBarFrame::ShowColorClick()
{
    // The next dye is worked out from what is visible now, not from the button's icon, so changes
    // made through the menu are taken into account.
    if (DyeCount() > 0)
        SelectChannel(NextSingleDye(m_controller->GetVisibleChannels(DyeCount()), DyeCount()), true);
}

void TSampleToolBarFrame::ShowAll(bool show)
{
    char flags[MaxDyeItems];
    std::fill(std::begin(flags), std::end(flags), show ? 1 : 0);
    // Passing the full array is fine, as SetChannelFlags cuts it to the dyes present.
    SetChannelFlags(flags, MaxDyeItems);
}

void TSampleToolBarFrame::SetAutoY(bool on)
{
    // Does nothing when the menu has already set the mark; it matters when other code calls this
    // method.
    m_autoY->setChecked(on);
    m_controller->SetAutoY(on);
}

void TSampleToolBarFrame::SetAxisClick()
{
    // The proposal starts from the controller's charts and the present auto-fit state. Refusing
    // the dialog leaves both as they were, since only the local copy was edited.
    St_AxisRanges ranges = ProposeAxisRanges(*m_controller, m_autoY->isChecked());
    if (!AskAxis || !AskAxis(ranges))
        return;
    // A fixed Y range and auto fit exclude each other: choosing one clears the other. Only the
    // mark is set here, and ApplyAxisRanges passes the choice to the controller.
    m_autoY->setChecked(!ranges.SetY);
    ApplyAxisRanges(*m_controller, ranges);
}

void TSampleToolBarFrame::RefreshCharts() { m_controller->RefreshAll(); }

void TSampleToolBarFrame::RunCommand(En_RawDataCommand command)
{
    if (!m_samples)
        return;
    RunRawDataCommand(*m_samples, m_stage, command);
    // Has to follow the command, because the charts are to show the data it has just changed.
    RefreshCharts();
    if (command == En_RawDataCommand::Saturation) {
        std::vector<TParentChartFrame *> charts;
        m_controller->GetCharts(charts);
        // Saturation marks are kept apart from the traces and need their own update. The cast
        // passes over charts of other kinds, which have no such marks.
        for (TParentChartFrame *chart : charts)
            if (auto *sampleChart = dynamic_cast<TSampleChartFrame *>(chart))
                sampleChart->UpdateSaturationMarks();
    }
}

void TSampleToolBarFrame::RevPullUpClick()
{
    if (!m_samples || !g_pullUpDialog)
        return;
    // A false result means there is nothing new to show, so the charts are left alone.
    if (RunManualPullUp(*m_samples, m_stage, g_pullUpDialog))
        RefreshCharts();
}

void TSampleToolBarFrame::BrowseAllColorClick()
{
    if (!m_samples || !g_allColorBrowser)
        return;
    std::vector<ClSample *> enabled;
    m_samples->GetEnabledSamples(enabled);
    ClSample *current = nullptr;
    std::vector<TParentChartFrame *> charts;
    m_controller->GetCharts(charts);
    // Each sample chart overwrites the last, so with three of them the third one's sample is
    // handed on. With none, current stays null and the browser has to accept that.
    for (TParentChartFrame *chart : charts)
        if (auto *sampleChart = dynamic_cast<TSampleChartFrame *>(chart))
            current = sampleChart->GetSample();
    g_allColorBrowser(m_stage, enabled, current);
    // Runs whatever was done in the browser, since it reports nothing back.
    RefreshCharts();
}
