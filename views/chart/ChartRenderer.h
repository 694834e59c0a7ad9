#pragma once
// Draws a chart model onto any QPainter: a widget, an image for export, a
// printer page. The model takes the given rectangle as its bounds for the
// drawing (so paint hooks see the geometry they draw on) and gets its former
// bounds back afterwards.

#include <QImage>
#include <QRect>
#include <QSize>

class ClChartModel;
class QPainter;

// Overlay layers are drawn too unless withOverlay is false.
void RenderChart(ClChartModel &model, QPainter &painter, const QRect &bounds, bool withOverlay = true);

// Only the overlay layers, over a picture drawn before at the model's bounds.
void RenderChartOverlay(const ClChartModel &model, QPainter &painter);

// The chart as a picture of the given size (ARGB32, premultiplied), without
// the overlay layers. A size below 1 × 1 gives a null image.
QImage RenderChartImage(ClChartModel &model, const QSize &size);
