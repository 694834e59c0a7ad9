/*
 * Checks conversions between RGB and HSV and two ways of combining packed colours. Hue is in
 * degrees, saturation runs from 0 to 1, and value shares the 0 to 255 scale of the channels.
 * Mixing adds weighted channels, whereas blending works on hue, so its results are converted back
 * to HSV before comparison.
 */
#include "analysis/core/ColorArithmetic.h"

#include <gtest/gtest.h>

TEST(RgbToHsv, Table)
{
    struct Case {
        float r, g, b;
        float h, s, v;
    };
    // Grey and black have no hue and report -1. For 255, 0, 128 the hue is 360 - 60 * 128 / 255,
    // about 329.9.
    const Case cases[] = {
        {255, 0, 0, 0, 1, 255},       {0, 0, 255, 240, 1, 255},     {255, 0, 128, 329.9f, 1, 255},
        {0, 0, 0, -1, 0, 0},          {128, 128, 128, -1, 0, 128},  {0, 200, 0, 120, 1, 200},
    };
    for (const Case &c : cases) {
        float h, s, v;
        RgbToHsv(c.r, c.g, c.b, h, s, v);
        EXPECT_NEAR(h, c.h, 0.1f) << c.r << "," << c.g << "," << c.b;
        EXPECT_FLOAT_EQ(s, c.s);
        EXPECT_FLOAT_EQ(v, c.v);
    }
}

TEST(HsvToRgb, Table)
{
    struct Case {
        float h, s, v;
        float r, g, b;
    };
    const Case cases[] = {
        {120, 1, 200, 0, 200, 0},
        {120, 0, 200, 200, 200, 200},
        {360, 1, 200, 200, 0, 200},
        {30, 1, 100, 100, 50, 0},
    };
    for (const Case &c : cases) {
        float r, g, b;
        // The outputs come first in the argument list, unlike in RgbToHsv. Hue 30 lies halfway
        // through the first sector, so green is half of 100.
        HsvToRgb(r, g, b, c.h, c.s, c.v);
        EXPECT_NEAR(r, c.r, 1e-3f) << c.h;
        EXPECT_NEAR(g, c.g, 1e-3f) << c.h;
        EXPECT_NEAR(b, c.b, 1e-3f) << c.h;
    }
}

TEST(HsvToColor, KeepsTheFourthByte)
{
    TColorValue c = 0x7F000000u;
    HsvToColor(c, 240, 1, 255);
    // Blue sits in bits 16 to 23, and the 0x7F above it survives.
    EXPECT_EQ(c, 0x7FFF0000u);
}

TEST(MixColors, Table)
{
    const TColorValue red = MakeColor(255, 0, 0), green = MakeColor(0, 255, 0), blue = MakeColor(0, 0, 255);
    struct Case {
        std::vector<TColorValue> colours;
        std::vector<int> percent;
        int r, g, b;
    };
    // Sums above 255 are brought back into range instead of wrapping. 33 percent of 255 is 84.15,
    // cut to 84. Three times half of 1 gives 0, since each share is cut before adding; adding
    // first would give 1.
    const Case cases[] = {
        {{red, green}, {100, 100}, 255, 255, 0},
        {{red, blue}, {150, 150}, 254, 0, 254},
        {{red}, {33}, 84, 0, 0},
        {{MakeColor(1, 0, 0), MakeColor(1, 0, 0), MakeColor(1, 0, 0)}, {50, 50, 50}, 0, 0, 0},
    };
    for (const Case &c : cases) {
        const TColorValue mix = MixColors(c.colours.data(), c.percent.data(), int(c.colours.size()));
        EXPECT_EQ(RedOf(mix), c.r);
        EXPECT_EQ(GreenOf(mix), c.g);
        EXPECT_EQ(BlueOf(mix), c.b);
        EXPECT_EQ(mix >> 24, 0u);
    }
}

TEST(BlendColors, EqualWeightsMeetInTheMiddleOfTheShorterArc)
{
    float h, s, v;
    // Hues 60 and 180: the middle is 120.
    TColorValue c = BlendColors(MakeColor(255, 255, 0), MakeColor(0, 255, 255), 1.0f);
    RgbToHsv(float(RedOf(c)), float(GreenOf(c)), float(BlueOf(c)), h, s, v);
    EXPECT_NEAR(h, 120, 1);
    // Hues 350 and 30 lie 40 degrees apart across 0: the middle is 10.
    float r, g, b;
    HsvToRgb(r, g, b, 350, 1, 255);
    const TColorValue a = MakeColor(int(r), int(g), int(b));
    HsvToRgb(r, g, b, 30, 1, 255);
    const TColorValue d = MakeColor(int(r), int(g), int(b));
    c = BlendColors(a, d, 1.0f);
    RgbToHsv(float(RedOf(c)), float(GreenOf(c)), float(BlueOf(c)), h, s, v);
    // A plain average of 350 and 30 would be 190, on the opposite side. The tolerance covers
    // channels cut to whole numbers, such as 42.5 to 42.
    EXPECT_NEAR(h, 10, 1.5);
    EXPECT_FLOAT_EQ(v, 255);
}
