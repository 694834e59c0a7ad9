/*
 * Draws the tool button pictures in code and builds the frame that joins the chart logic to Qt
 * widgets. User input goes from the buttons, menus, slider and chart into handlers of the logic
 * base; the logic answers through ControlsChanged, whose bit mask tells which widgets to read
 * again from its getters. Key presses and resizes of the chart arrive through an event filter, so
 * the chart needs the keyboard focus for keys to work. The constructor creates all the widgets
 * first and then runs one full ControlsChanged to fill them.
 */
#include "views/overlay_qt/SampleOverlayChartFrame.h"

#include "views/chart_qt/Chart.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSlider>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Paints on a transparent 16 by 16 pixmap. An index that matches no branch gives a blank, fully
// transparent icon, not a null one.
QIcon OverlayImage(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (index >= 0 && index < OverlayImageSeveralDyes) {
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(OverlayGelDyeColor(index));
        painter.drawRect(2, 2, 11, 11);
    } else if (index == OverlayImageSeveralDyes) {
        // Four 6 by 6 tiles fill a 12 by 12 square: dye / 2 picks the row and dye % 2 the column.
        // The third tile, at (2, 8), takes color 4 in place of 2, so the tiles show colors 0, 1, 4
        // and 3.
        for (int dye = 0; dye < 4; ++dye)
            painter.fillRect(2 + (dye % 2) * 6, 2 + (dye / 2) * 6, 6, 6, OverlayGelDyeColor(dye == 2 ? 4 : dye));
        painter.setPen(QPen(Qt::darkGray, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(2, 2, 11, 11);
    } else if (index == OverlayImageFirstMode + TraceModeOverlay) {
        const QColor colors[3] = {Qt::blue, QColor(0, 128, 0), Qt::red};
        for (int line = 0; line < 3; ++line) {
            painter.setPen(QPen(colors[line], 1.2));
            // Each line sits 2 pixels above the one before: the bases are 13, 11 and 9, and with
            // "base - 9 + line" the peaks come out at 4, 3 and 2, so the three curves stay apart.
            const int base = 13 - line * 2;
            const QPointF points[5] = {{1, double(base)}, {5, double(base - 2)}, {8, double(base - 9 + line)},
                                       {11, double(base - 1)}, {15, double(base)}};
            painter.drawPolyline(points, 5);
        }
    } else if (index == OverlayImageFirstMode + TraceModeMaxAverage) {
        painter.setPen(QPen(QColor(0, 0, 128), 1.4));
        const QPointF maximum[5] = {{1, 13}, {5, 10}, {8, 2}, {11, 10}, {15, 13}};
        painter.drawPolyline(maximum, 5);
        painter.setPen(QPen(QColor(0, 0, 255), 1.4, Qt::DotLine));
        const QPointF average[5] = {{1, 14}, {5, 12}, {8, 7}, {11, 12}, {15, 14}};
        painter.drawPolyline(average, 5);
    } else if (index == OverlayImageFirstMode + TraceModeGelImage) {
        painter.fillRect(1, 1, 14, 14, Qt::black);
        // Three rows of three bands. row % 2 shifts the middle row right by one pixel, so its
        // bands start at 4, 8 and 12 instead of 3, 7 and 11; the alpha falls from 255 to 195 and
        // 135, fading the yellow into the black.
        for (int row = 0; row < 3; ++row)
            for (int band = 0; band < 3; ++band)
                painter.fillRect(3 + band * 4 + row % 2, 3 + row * 4, 2, 3, QColor(255, 255, 0, 255 - band * 60));
    }
    // Painting must end before the icon copies the pixmap, which should not be copied while a
    // painter is active on it.
    painter.end();
    return QIcon(pixmap);
}

// The parent widget owns the chart, so the holder has no delete. In the frames QWidget is the
// first base, so it is already constructed when the chart becomes its child; this base must also
// stay ahead of the logic base, whose constructor argument reads Chart.
St_OverlayChartHolder::St_OverlayChartHolder(QWidget *parent) : Chart(new ClChart(parent)) {}

TSampleOverlayChartFrame::TSampleOverlayChartFrame(QWidget *parent)
    : QWidget(parent), St_OverlayChartHolder(this), ClSampleOverlayChart(Chart->Model())
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName("ToolBar");
    ToolBar->setIconSize(QSize(16, 16));
    layout->addWidget(ToolBar);

    popShowColor = new QMenu(this);
    tbShowDye = new QToolButton(ToolBar);
    tbShowDye->setObjectName("tbShowDye");
    tbShowDye->setToolTip("Show Dye");
    tbShowDye->setMenu(popShowColor);
    // With this popup mode the button face sends clicked, while its arrow opens the menu.
    tbShowDye->setPopupMode(QToolButton::MenuButtonPopup);
    tbShowDye->setAutoRaise(true);
    ToolBar->addWidget(tbShowDye);
    connect(tbShowDye, &QToolButton::clicked, this, [this] { tbShowDyeClick(); });

    popTraceMode = new QMenu(this);
    const char *modeCaptions[3] = {"&Trace Overlay", "Max and &Average", "&Gel Image"};
    // The mode value indexes the captions and is added to the first mode picture, so the modes
    // must stay consecutive from 0 and both tables must keep their order.
    for (int mode = TraceModeOverlay; mode <= TraceModeGelImage; ++mode) {
        QAction *action = popTraceMode->addAction(OverlayImage(OverlayImageFirstMode + mode), modeCaptions[mode]);
        action->setData(mode);
        connect(action, &QAction::triggered, this, [this, mode] { OnModeMenuClick(mode); });
    }
    tbSetMode = new QToolButton(ToolBar);
    tbSetMode->setObjectName("tbSetMode");
    tbSetMode->setToolTip("Trace Mode");
    tbSetMode->setMenu(popTraceMode);
    tbSetMode->setPopupMode(QToolButton::MenuButtonPopup);
    tbSetMode->setAutoRaise(true);
    tbSetMode->setIcon(OverlayImage(GetModeButtonImage()));
    // Hidden here; the subclasses that offer the modes show it.
    m_modeButtonAction = ToolBar->addWidget(tbSetMode);
    // A widget in a tool bar is shown and hidden through the action that addWidget returned, not
    // through the widget itself, hence the stored action.
    m_modeButtonAction->setVisible(false);
    connect(tbSetMode, &QToolButton::clicked, this, [this] { tbSetModeClick(); });

    pnlSampleChart = new QWidget(this);
    auto *chartLayout = new QHBoxLayout(pnlSampleChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->setSpacing(0);
    pnlGrayBar = new QWidget(pnlSampleChart);
    pnlGrayBar->setFixedWidth(21);
    auto *grayLayout = new QVBoxLayout(pnlGrayBar);
    grayLayout->setContentsMargins(0, 2, 0, 2);
    trkGrayScale = new QSlider(Qt::Vertical, pnlGrayBar);
    trkGrayScale->setObjectName("trkGrayScale");
    // The range is set before the value because a slider clamps to its current range: with the
    // default of 0 to 99 a value of 100 would become 99. The signal is connected later, so this
    // first value does not reach the logic as a user change.
    trkGrayScale->setRange(1, 100);
    trkGrayScale->setValue(GetGrayScale());
    trkGrayScale->setPageStep(5);
    trkGrayScale->setToolTip("Set Gray Scale");
    trkGrayScale->setVisible(false);
    grayLayout->addWidget(trkGrayScale);
    connect(trkGrayScale, &QSlider::valueChanged, this, [this](int position) {
        // Moving the slider gives the focus back to the chart, so the chart's keys go on working.
        Chart->setFocus();
        trkGrayScaleChange(position);
    });
    chartLayout->addWidget(pnlGrayBar);
    // The chart was created as a child of the frame, before this panel existed; now the panel
    // becomes its parent.
    Chart->setParent(pnlSampleChart);
    Chart->setObjectName("Chart");
    Chart->setFocusPolicy(Qt::ClickFocus);
    Chart->installEventFilter(this);
    chartLayout->addWidget(Chart, 1);
    layout->addWidget(pnlSampleChart, 1);

    lbMousePos = new QLabel("Mouse X/Y", Chart);
    lbMousePos->setObjectName("lbMousePos");
    lbMousePos->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The label lies on top of the chart, so mouse events must pass through it or the chart would
    // miss them in that corner.
    lbMousePos->setAttribute(Qt::WA_TransparentForMouseEvents);
    PlaceMousePos();

    // Setting all bits runs every branch once, which needs all the widgets above. During
    // construction the call reaches this class's version, not an override in a subclass.
    ControlsChanged(~0u);
}

// The chart is a child widget and is deleted by the QWidget base, after this destructor and the
// logic base are done. Taking the filter off first keeps the chart's last events away from a
// partly destroyed frame.
TSampleOverlayChartFrame::~TSampleOverlayChartFrame()
{
    Chart->removeEventFilter(this);
}

void TSampleOverlayChartFrame::RepaintChart()
{
    Chart->RepaintChart();
}

void TSampleOverlayChartFrame::SetModeButtonVisible(bool visible)
{
    m_modeButtonAction->setVisible(visible);
}

// Tells the state of the action, so the answer does not depend on whether the frame itself is on
// screen.
bool TSampleOverlayChartFrame::IsModeButtonVisible() const
{
    return m_modeButtonAction->isVisible();
}

// Clearing the menu deletes the actions it owns, so pointers to old dye actions are invalid
// afterwards. The old group is deleted too; on the first call it is null, which delete accepts.
void TSampleOverlayChartFrame::RebuildDyeMenu()
{
    popShowColor->clear();
    delete m_dyeGroup;
    m_dyeGroup = new QActionGroup(popShowColor);
    m_dyeGroup->setExclusive(true);
    const std::vector<St_OverlayDyeItem> &items = GetDyeItems();
    for (std::size_t i = 0; i < items.size(); ++i) {
        QAction *action = popShowColor->addAction(OverlayImage(items[i].Image), QString::fromStdString(items[i].Caption));
        action->setCheckable(true);
        action->setChecked(items[i].Checked);
        action->setData(items[i].Tag);
        m_dyeGroup->addAction(action);
        // The click handler gets the position in the item list, not the tag, so menu and list must
        // keep the same order.
        const int item = static_cast<int>(i);
        connect(action, &QAction::triggered, this, [this, item] { DyeMenuItemClick(item); });
    }
}

// The bits are tested one by one, so a single call can refresh several widgets.
void TSampleOverlayChartFrame::ControlsChanged(unsigned what)
{
    if (what & OverlayControlDyeMenu) {
        const QList<QAction *> actions = popShowColor->actions();
        const std::vector<St_OverlayDyeItem> &items = GetDyeItems();
        // A different item count rebuilds the menu. With equal counts the actions stay and take
        // just the new check marks, so an action whose click led here is not deleted during its
        // own signal. setChecked does not send triggered, so this refresh starts no new click.
        if (actions.size() != static_cast<qsizetype>(items.size()))
            RebuildDyeMenu();
        else
            for (std::size_t i = 0; i < items.size(); ++i)
                actions[static_cast<qsizetype>(i)]->setChecked(items[i].Checked);
    }
    if (what & OverlayControlDyeButton)
        tbShowDye->setIcon(OverlayImage(GetDyeButtonImage()));
    if (what & OverlayControlModeButton)
        tbSetMode->setIcon(OverlayImage(GetModeButtonImage()));
    if (what & OverlayControlGrayScale) {
        trkGrayScale->setVisible(IsGrayScaleVisible());
        // Only %1 is replaced and the last percent sign stays: a gray scale of 40 reads "Gray
        // Scale 40%".
        trkGrayScale->setToolTip(QString("Gray Scale %1%").arg(GetGrayScale()));
    }
    if (what & OverlayControlMousePos)
        lbMousePos->setText(QString::fromStdString(GetMousePosText()));
}

void TSampleOverlayChartFrame::ChartMouseDown(St_ChartMouseEvent &event)
{
    Chart->setFocus();
    ClSampleOverlayChart::ChartMouseDown(event);
}

// Keeps the label 4 pixels from the right edge and 1 from the bottom. In a chart of 500 by 300
// with a label height of 16 it goes to (376, 283). Must run again after each resize, as no layout
// manages the label.
void TSampleOverlayChartFrame::PlaceMousePos()
{
    const int width = 120;
    const int height = lbMousePos->sizeHint().height();
    lbMousePos->setGeometry(Chart->width() - width - 4, Chart->height() - height - 1, width, height);
}

// Handles the chart's keys here because the chart, not the frame, has the focus. A key that
// ChartKeyDown accepts stops here; other keys, and resizes, go on to the chart.
bool TSampleOverlayChartFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Chart) {
        if (event->type() == QEvent::Resize)
            PlaceMousePos();
        else if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (ChartKeyDown(key->key(), key->modifiers()))
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
