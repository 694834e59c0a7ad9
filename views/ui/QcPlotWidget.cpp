/*
 * Shows a gel image as a chart whose lanes are painted as a bitmap over the plot after the model
 * has drawn itself. Mouse events go first to the frame logic and then drive the lane hint, the
 * context menu flag and the opening of a lane's sample. The grey-scale slider holds the only copy
 * of its setting, which is read at each paint. ShowInWindow moves this same widget into a modal
 * window and back, so its state goes along with it.
 */
#include "views/ui/QcPlotWidget.h"

#include "views/chart/ChartModel.h"
#include "views/core/ChartController.h"
#include "views/ui/SampleChartWidget.h"

#include <QCursor>
#include <QDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {
// Shared by all gel widgets: the size the separate window had when it was last closed is the size
// it next opens with.
QSize g_windowSize(600, 460);
}

// QWidget has to be the first base, because the chart widget made by ClChartHolder takes this
// object as its parent.
TQcPlotWidget::TQcPlotWidget(QWidget *parent) : QWidget(parent), ClChartHolder(this), TQcPlotFrame(HeldSurface)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_leftPanel = new QWidget(this);
    m_leftPanel->setFixedWidth(22);
    m_leftPanel->setAutoFillBackground(true);
    QPalette white = m_leftPanel->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_leftPanel->setPalette(white);
    auto *left = new QVBoxLayout(m_leftPanel);
    left->setContentsMargins(1, 1, 1, 1);
    m_utilities = new QToolButton(m_leftPanel);
    m_utilities->setText("=>");
    m_utilities->setToolTip("Image Utilities");
    m_utilities->setAutoRaise(true);
    auto *menu = new QMenu(m_utilities);
    menu->addAction("Copy to Clipboard")->setEnabled(false);
    menu->addAction("&Save Image")->setEnabled(false);
    menu->addSeparator();
    QAction *showWindow = menu->addAction("Show In &Window");
    connect(showWindow, &QAction::triggered, this, [this, showWindow] {
        // The entry is disabled while the modal window runs, since the widget takes its menu along
        // and could otherwise be asked to move out a second time.
        showWindow->setEnabled(false);
        ShowInWindow();
        showWindow->setEnabled(true);
    });
    connect(m_utilities, &QToolButton::clicked, this,
            [this, menu] { menu->popup(m_utilities->mapToGlobal(QPoint(m_utilities->width(), 1))); });
    m_grayScale = new QSlider(Qt::Vertical, m_leftPanel);
    m_grayScale->setRange(1, 100);
    m_grayScale->setValue(10);
    m_grayScale->setPageStep(5);
    // A vertical slider has its minimum at the bottom; inverted, 1 is at the top and 100 at the
    // bottom.
    m_grayScale->setInvertedAppearance(true);
    m_grayScale->setToolTip("Set Gray Scale");
    // Connected after setValue(10), so the initial position causes no repaint. Later moves need
    // only a repaint, as PaintPicture reads the slider itself.
    connect(m_grayScale, &QSlider::valueChanged, this, [this](int position) {
        ChartWidget->setFocus();
        RepaintChart();
        m_grayScale->setToolTip(QString("Gray Scale %1%").arg(position));
    });
    left->addWidget(m_utilities);
    left->addWidget(m_grayScale);
    left->addStretch(1);
    layout->addWidget(m_leftPanel);
    layout->addWidget(ChartWidget, 1);

    SetUpTraceChart(*ChartWidget);
    ClChartModel &m = ChartWidget->Model();
    m.SetTitle("Gel  Image");
    m.SetTitleVisible(true);
    m.SetBackColor(QColor(192, 192, 192));
    m.SetBackWallColor(QColor(192, 192, 192));
    m.LeftAxis().SetGridVisible(false);
    m.BottomAxis().SetGridVisible(false);
    m.LeftAxis().SetIncrement(1);
    m.LeftAxis().SetLabelSize(16);
    m.OnAfterDraw = [this](QPainter &p) { PaintPicture(p); };
    // Binds the default handlers first. The mouse-down and mouse-move handlers assigned below
    // replace those, which is why they call ChartMouseDown and ChartMouseMove themselves.
    BindChartEvents(*ChartWidget, *this);
    m.OnMouseDown = [this](St_ChartMouseEvent &e) {
        ChartMouseDown(e.X, e.Y);
        m_menuAllowed = true;
    };
    m.OnMouseMove = [this](St_ChartMouseEvent &e) {
        ChartMouseMove(e.X, e.Y);
        PointAt(e.X, e.Y);
        // With a button held, the context menu stays allowed only while IsClick still accepts the
        // position; a drag turns it off until the next press.
        if (e.Buttons != Qt::NoButton)
            m_menuAllowed = IsClick(e.X, e.Y);
    };
    m.OnDoubleClick = [this](St_ChartMouseEvent &e) {
        const int lane = LaneAtY(ChartWidget->Model().LeftAxis().PixelToValue(e.Y));
        if (OnShowSample && lane >= 0)
            OnShowSample(GetLaneSample(lane));
        RepaintChart();
    };
    m_hintTimer = new QTimer(this);
    m_hintTimer->setInterval(2000);
    // Once the pointer has left the chart no more move events arrive to end the hint, so the real
    // cursor position is polled every two seconds.
    connect(m_hintTimer, &QTimer::timeout, this, [this] {
        const QPoint at = ChartWidget->mapFromGlobal(QCursor::pos());
        if (!ChartWidget->Model().GetPlotRect().ContainsStrictly(at.x(), at.y()))
            HideHint();
    });
}

void TQcPlotWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The slider takes half of the panel's height; a panel of 5 pixels or less, as before the
    // first layout, is left alone.
    if (m_leftPanel->height() > 5)
        m_grayScale->setFixedHeight(m_leftPanel->height() / 2);
}

void TQcPlotWidget::PaintPicture(QPainter &painter)
{
    const St_GelPicture picture = RenderPicture(m_grayScale->value());
    if (picture.Width < 1)
        return;
    // The image uses the picture's pixels in place without copying them, so picture has to live
    // until drawImage is done. Each row is Width * 4 bytes, one 32-bit value per pixel.
    const QImage image(reinterpret_cast<const uchar *>(picture.Pixels.data()), picture.Width, picture.Height,
                       picture.Width * 4, QImage::Format_RGB32);
    const St_PlotRect plot = ChartWidget->Model().GetPlotRect();
    painter.drawImage(plot.Left, plot.Top + 1, image);
}

// Follows the pointer: outside the lanes the hint goes away, and on entering another lane that
// lane's sample becomes the controller's active chart and a new hint appears.
void TQcPlotWidget::PointAt(int x, int y)
{
    ClChartModel &m = ChartWidget->Model();
    const int lane = m.GetPlotRect().ContainsStrictly(x, y) ? LaneAtY(m.LeftAxis().PixelToValue(y)) : -1;
    if (lane < 0) {
        HideHint();
        return;
    }
    // Moves within one lane stop here, so the hint does not flicker and the active chart is not
    // set again.
    if (lane == LastHintedLane)
        return;
    LastHintedLane = lane;
    if (GetController())
        GetController()->SetActiveChartByData(GetLaneSample(lane));
    const QString text = QString::fromStdString(LaneHint(lane));
    const QFontMetrics metrics(font());
    // The text width is taken with a tenth to spare and the height with 4 pixels, to give
    // PlaceLaneHint the room the hint needs.
    const St_ChartPoint at = PlaceLaneHint(x, y, int(metrics.horizontalAdvance(text) * 1.1), metrics.height() + 4,
                                           ChartWidget->width(), ChartWidget->height());
    QToolTip::showText(ChartWidget->mapToGlobal(QPoint(at.X, at.Y)), text, ChartWidget);
    m_hintTimer->start();
}

void TQcPlotWidget::HideHint()
{
    QToolTip::hideText();
    m_hintTimer->stop();
    // Forgetting the lane lets the hint come up again when the pointer returns to the same one.
    LastHintedLane = -1;
}

void TQcPlotWidget::ShowInWindow()
{
    // Parent, layout position, height and size limits are noted first, because moving into the
    // dialog's layout changes or loses them.
    QWidget *formerParent = parentWidget();
    const int formerHeight = height();
    QLayout *formerLayout = formerParent ? formerParent->layout() : nullptr;
    const int formerIndex = formerLayout ? formerLayout->indexOf(this) : -1;
    QDialog window(formerParent);
    window.setWindowTitle("Gel  Image");
    window.setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                          Qt::WindowCloseButtonHint);
    window.resize(g_windowSize);
    auto *layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    const QSize fixedMin = minimumSize();
    const QSize fixedMax = maximumSize();
    // The limits fit the normal place; lifted, they let the image fill a window that can be
    // resized.
    setMinimumSize(0, 0);
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    layout->addWidget(this);
    window.exec();
    g_windowSize = window.size();
    layout->removeWidget(this);
    // removeWidget leaves the dialog as parent. Without this step the widget would be destroyed
    // together with the local dialog at the end of the function.
    setParent(formerParent);
    setMinimumSize(fixedMin);
    setMaximumSize(fixedMax);
    // Only a box layout can take the widget back at its old index; with another layout, or none,
    // it just returns to its parent.
    if (auto *box = qobject_cast<QBoxLayout *>(formerLayout); box && formerIndex >= 0)
        box->insertWidget(formerIndex, this);
    resize(width(), formerHeight);
    // setParent hides a widget, so it has to be shown again explicitly.
    show();
}
