/*
 * Joins a chart model to a Qt widget. Model callbacks ask for a paint, and paintEvent draws the
 * chart into a kept picture, puts that on the screen and adds the overlay layers on top. A flag
 * set by overlay changes and the model's revision help decide whether the kept picture can serve
 * again. Mouse events go the other way, turned into chart events and handed to the model.
 */
#include "views/chart_qt/Chart.h"

#include "views/chart/ChartRenderer.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>

ClChart::ClChart(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_model.SetBounds(rect());
    m_model.OnInvalidate = [this] { update(); };
    m_model.OnOverlayChanged = [this] {
        m_overlayOnly = true;
        update();
    };
}

ClChart::~ClChart()
{
    // Both callbacks capture this, and the model, a member, outlives this body; once cleared, they
    // can't call update() on a widget being torn down.
    m_model.OnInvalidate = nullptr;
    m_model.OnOverlayChanged = nullptr;
}

void ClChart::RepaintChart()
{
    m_model.Invalidate();
}

QImage ClChart::RenderImage(const QSize &size)
{
    return RenderChartImage(m_model, size);
}

void ClChart::paintEvent(QPaintEvent *)
{
    const qreal ratio = devicePixelRatioF();
    const QSize pixels = size() * ratio;
    if (pixels.isEmpty())
        return;
    m_model.SetBounds(rect());
    // The kept picture serves only paints asked for by an overlay change; any
    // other paint (exposure, update() by the owner) draws the chart anew, so
    // what the paint hooks draw is never stale.
    const bool overlayOnly = m_overlayOnly;
    // Cleared at once, so a later paint without an overlay change draws the chart in full.
    m_overlayOnly = false;
    const bool opaque = m_model.GetBackColor().isValid() && m_model.GetBackColor().alpha() == 255;
    if (!overlayOnly || !m_pictureValid || m_picture.size() != pixels || m_pictureRevision != m_model.GetRevision()) {
        // The picture's memory serves every paint at one size.
        if (m_picture.size() != pixels) {
            m_picture = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        } else if (!opaque) {
            m_picture.fill(Qt::transparent);
        }
        // The ratio lets the chart be drawn in widget coordinates: 400 × 250 at ratio 1.5 fills
        // 600 × 375 pixels.
        m_picture.setDevicePixelRatio(ratio);
        QPainter picturePainter(&m_picture);
        RenderChart(m_model, picturePainter, rect(), false);
        picturePainter.end();
        m_pictureRevision = m_model.GetRevision();
        m_pictureValid = true;
    }
    QPainter painter(this);
    // An opaque picture is copied, not blended.
    if (opaque)
        painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawImage(0, 0, m_picture);
    // Overlays may have translucent fills, which must blend with the picture instead of replacing
    // it.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The overlay alone: everything else comes from the kept picture.
    if (!m_model.GetOverlays().empty())
        RenderChartOverlay(m_model, painter);
}

void ClChart::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_model.SetBounds(rect());
}

St_ChartMouseEvent ClChart::EventOf(const QMouseEvent &event) const
{
    St_ChartMouseEvent chartEvent;
    const QPoint position = event.position().toPoint();
    chartEvent.X = position.x();
    chartEvent.Y = position.y();
    chartEvent.Button = event.button();
    chartEvent.Buttons = event.buttons();
    chartEvent.Modifiers = event.modifiers();
    return chartEvent;
}

void ClChart::Forward(QMouseEvent *event, void (ClChartModel::*handler)(St_ChartMouseEvent &))
{
    St_ChartMouseEvent chartEvent = EventOf(*event);
    (m_model.*handler)(chartEvent);
    event->accept();
}

void ClChart::mousePressEvent(QMouseEvent *event)
{
    Forward(event, &ClChartModel::MousePress);
}

void ClChart::mouseMoveEvent(QMouseEvent *event)
{
    Forward(event, &ClChartModel::MouseMove);
}

void ClChart::mouseReleaseEvent(QMouseEvent *event)
{
    Forward(event, &ClChartModel::MouseRelease);
}

// Qt sends the second press of a double click as this event, and QWidget's own version would pass
// it to mousePressEvent; with this override the model gets MouseDoubleClick in place of a second
// MousePress.
void ClChart::mouseDoubleClickEvent(QMouseEvent *event)
{
    Forward(event, &ClChartModel::MouseDoubleClick);
}
