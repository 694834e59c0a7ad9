#pragma once
// Draws a chart model onto any QPainter: a widget, an image for export, a
// printer page. The model takes the given rectangle as its bounds for the
// drawing (so paint hooks see the geometry they draw on) and gets its former
// bounds back afterwards.

#include <QFont>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class ClChartModel;
class QPaintDevice;
class QPainter;

// The title as the chart draws it: one line centred in a box a little inside
// the chart's width, cut in the middle with an ellipsis where the whole title
// is wider than that box, so both of its ends stay. The text is empty when no
// title shows. The font derives from baseFont; widths are measured on the
// device when one is given.
struct St_ChartTitleLayout {
    QRect Box;
    QFont Font;
    QString Text;
};
St_ChartTitleLayout ChartTitleLayout(const ClChartModel &model, const QFont &baseFont,
                                     const QPaintDevice *device = nullptr);

// Overlay layers are drawn too unless withOverlay is false.
void RenderChart(ClChartModel &model, QPainter &painter, const QRect &bounds, bool withOverlay = true);

// Only the overlay layers, over a picture drawn before at the model's bounds.
void RenderChartOverlay(const ClChartModel &model, QPainter &painter);

// The chart as a picture of the given size (ARGB32, premultiplied), without
// the overlay layers. A size below 1 × 1 gives a null image.
QImage RenderChartImage(ClChartModel &model, const QSize &size);
