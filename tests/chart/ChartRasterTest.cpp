#include "views/chart/ChartRaster.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QPicture>

namespace {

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
    const QPointF points[] = {{0, 20}, {99, 20}, {99, 59}, {30, 5}};
    ASSERT_TRUE(DrawPolylineDirect(painter, points, 4, QColor(255, 0, 0)));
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
        QPainter painter(&image);
        painter.setPen(QPen(Qt::red, 3));
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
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
    QPicture picture;
    {
        QPainter painter(&picture);
        EXPECT_FALSE(DrawPolylineDirect(painter, points, 2, Qt::red));
    }
}

} // namespace
