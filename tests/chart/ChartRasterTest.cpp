/*
 * Checks the drawing that writes pixels directly instead of going through the painter. Each Direct
 * function returns true when it has drawn and false when the painter's state, colour or device is
 * one it does not handle, in which case nothing is drawn and the caller has to use the painter.
 * The tests therefore come in two sorts: supported states, where exact pixels and counts are
 * compared, and refused ones, where the return value matters.
 */
#include "views/chart/ChartRaster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

namespace {

// Compares the whole value with alpha, so colours built with qRgb match opaque pixels. The
// comparison adds 1 or 0.
int CountColor(const QImage &image, QRgb color)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) == color;
    return n;
}

TEST(ChartRaster, DrawsIntoImagesAndStaysInsideTheClip)
{
    QImage image(100, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setClipRect(QRect(10, 10, 50, 30)); // pixels 10..59 × 10..39
    // The line along y 20 crosses the left and right clip edges, the next segment lies wholly
    // outside, and the last enters at the right edge near y 28 and leaves through the top near x
    // 36.
    const QPointF points[] = {{0, 20}, {99, 20}, {99, 59}, {30, 5}};
    ASSERT_TRUE(DrawPolylineDirect(painter, points, 4, QColor(255, 0, 0)));
    // Ends painting before the pixels are read.
    painter.end();
    EXPECT_EQ(image.pixel(10, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(59, 20), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(9, 20), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(60, 20), qRgb(255, 255, 255));
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x)
            if (x < 10 || x > 59 || y < 10 || y > 39) {
                ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
            }
}

TEST(ChartRaster, ATranslationMovesTheLine)
{
    QImage image(40, 40, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::blue, 1));
    painter.translate(5, 7);
    const QPointF points[] = {{0, 0}, {0, 10}};
    ASSERT_TRUE(DrawPolylineDirect(painter, points, 2, QColor(Qt::blue)));
    painter.end();
    EXPECT_EQ(image.pixel(5, 7), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(5, 17), qRgb(0, 0, 255));
    // Both end points are drawn: y 7 to 17 is 11 pixels.
    EXPECT_EQ(CountColor(image, qRgb(0, 0, 255)), 11);
}

TEST(ChartRaster, DottedLinesSetOnePixelInThree)
{
    QImage image(31, 5, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    const QLineF line(0, 2, 29, 2);
    ASSERT_TRUE(DrawLinesDirect(painter, &line, 1, QColor(Qt::gray), true));
    painter.end();
    // x 0 to 29 is 30 pixels, and one in three makes 10.
    EXPECT_EQ(CountColor(image, QColor(Qt::gray).rgb()), 10);
}

TEST(ChartRaster, LeavesOtherStatesToThePainter)
{
    const QPointF points[] = {{0, 0}, {10, 10}};
    QImage image(20, 20, QImage::Format_RGB32);
    {
        QPainter painter(&image);
        painter.scale(2, 2);
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
    }
    {
        // A new painter, so the scale of the block above is gone and the pen width is the one
        // thing out of the ordinary.
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 3));
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
        // Back to a supported pen, so that the refusal below comes from the colour's alpha.
        painter.setPen(QPen(Qt::red, 1));
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, QColor(255, 0, 0, 128))); // translucent
        painter.setCompositionMode(QPainter::CompositionMode_Xor);
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
    }
    QImage eightBit(20, 20, QImage::Format_Grayscale8);
    {
        QPainter painter(&eightBit);
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
    }
    // Records painter commands and has no pixels to write to.
    QPicture picture;
    {
        QPainter painter(&picture);
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
    }
}

TEST(ChartRaster, FilledRectanglesCoverTheirPixelsInsideTheClipAfterTheTranslation)
{
    QImage image(60, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(3, 2);
    // Set after the translation, so the clip moves with it.
    painter.setClipRect(QRect(0, 0, 40, 30)); // device pixels 3..42 × 2..31
    const QRect rects[] = {QRect(0, 0, 1, 1), QRect(10, 5, 4, 3), QRect(35, 25, 20, 20)};
    ASSERT_TRUE(FillRectsDirect(painter, rects, 3, QColor(0, 0, 255)));
    painter.end();
    EXPECT_EQ(image.pixel(3, 2), qRgb(0, 0, 255));
    // The second rectangle covers device pixels 13..16 × 7..9. The third starts at 38, 27 and is
    // cut by the clip at 42, 31, which leaves 5 × 5.
    EXPECT_EQ(CountColor(image, qRgb(0, 0, 255)), 1 + 4 * 3 + 5 * 5);
    EXPECT_EQ(image.pixel(16, 9), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(17, 9), qRgb(255, 255, 255));
    EXPECT_EQ(image.pixel(43, 31), qRgb(255, 255, 255)); // outside the clip
}

TEST(ChartRaster, FillsLeaveUnusualRectanglesAndStatesToThePainter)
{
    QImage image(20, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRect good(1, 1, 5, 5);
    // The good rectangle comes first, so filling before the whole batch is checked would leave red
    // pixels for the count at the end.
    const QRect batches[][2] = {{good, QRect(4, 4, 0, 3)}, {good, QRect(8, 8, -2, 2)}};
    for (const auto &batch : batches)
        EXPECT_FALSE(FillRectsDirect(painter, batch, 2, Qt::red));
    EXPECT_FALSE(FillRectsDirect(painter, &good, 1, QColor(255, 0, 0, 100)));
    painter.setOpacity(0.5);
    EXPECT_FALSE(FillRectsDirect(painter, &good, 1, Qt::red));
    // Restored, so that the half-pixel translation alone causes the next refusal.
    painter.setOpacity(1);
    painter.translate(0.5, 0);
    EXPECT_FALSE(FillRectsDirect(painter, &good, 1, Qt::red));
    painter.end();
    EXPECT_EQ(CountColor(image, qRgb(255, 0, 0)), 0) << "a refused batch draws nothing";
}

} // namespace
