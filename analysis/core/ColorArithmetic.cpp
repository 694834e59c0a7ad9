/*
 * Converts colours between RGB and HSV and combines them in two ways. MixColors adds percentage
 * shares channel by channel in RGB, while BlendColors takes both colours through RgbToHsv, weights
 * hue and saturation, and returns through HsvToRgb. A grey has saturation 0 and hue -1, and
 * HsvToRgb ignores the hue when the saturation is 0.
 */
#include "analysis/core/ColorArithmetic.h"

#include <algorithm>
#include <cmath>

void RgbToHsv(float r, float g, float b, float &h, float &s, float &v)
{
    v = std::max({r, g, b});
    const float m = std::min({r, g, b});
    const float delta = v - m;
    if (v == 0.0f || delta == 0.0f) {
        s = 0.0f;
        h = -1.0f;
        return;
    }
    s = delta / v;
    // The largest channel sets the base angle: 0 for red, 120 for green, 240 for blue. The other
    // two shift it by up to 60 degrees either way, so a red-led hue can be negative: (255, 0, 128)
    // gives about -30 and wraps to 330.
    if (r == v)
        h = (g - b) / delta;
    else if (g == v)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h *= 60.0f;
    if (h < 0.0f)
        h += 360.0f;
}

void HsvToRgb(float &r, float &g, float &b, float h, float s, float v)
{
    if (s == 0.0f) {
        r = g = b = v;
        return;
    }
    const float hh = h * (1.0f / 60.0f);
    const float i = std::floor(hh);
    const float f = hh - i;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - s * f);
    const float t = v * (1.0f - s * (1.0f - f));
    const int sector = int(i);
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

void HsvToColor(TColorValue &colour, float h, float s, float v)
{
    float r, g, b;
    HsvToRgb(r, g, b, h, s, v);
    colour = (colour & 0xFF000000u) | MakeColor(int(r), int(g), int(b));
}

TColorValue MixColors(const TColorValue *colours, const int *percentages, int n)
{
    int R = 0, G = 0, B = 0;
    for (int i = 0; i < n; ++i) {
        R += RedOf(colours[i]) * percentages[i] / 100;
        G += GreenOf(colours[i]) * percentages[i] / 100;
        B += BlueOf(colours[i]) * percentages[i] / 100;
    }
    const int largest = std::max({R, G, B});
    // MakeColor keeps only eight bits per channel, so a sum of 300 would turn into 44. One common
    // factor keeps the channels' proportions.
    if (largest >= 256) {
        const float factor = 255.0f / float(largest);
        R = int(float(R) * factor);
        G = int(float(G) * factor);
        B = int(float(B) * factor);
    }
    return MakeColor(R, G, B);
}

TColorValue BlendColors(TColorValue a, TColorValue b, float weight)
{
    float hA, sA, vA, hB, sB, vB;
    RgbToHsv(float(RedOf(a)), float(GreenOf(a)), float(BlueOf(a)), hA, sA, vA);
    RgbToHsv(float(RedOf(b)), float(GreenOf(b)), float(BlueOf(b)), hB, sB, vB);
    const float wa = weight / (weight + 1.0f);
    const float wb = 1.0f / (weight + 1.0f);
    float h;
    if (std::fabs(hA - hB) <= 180.0f) {
        h = hA * wa + hB * wb;
    } else {
        // Blend along the shorter arc across 0 degrees.
        if (hA < hB)
            hA += 360.0f;
        else
            hB += 360.0f;
        h = hA * wa + hB * wb;
        // Hues 350 and 20 at weight 1 become 350 and 380, average 365 and wrap to 5; HsvToRgb
        // would send 365 to its default sector.
        if (h >= 360.0f)
            h -= 360.0f;
    }
    const float s = sA * wa + sB * wb;
    // The value is not weighted: the brighter colour decides it.
    const float v = std::max(vA, vB);
    float r, g, bl;
    HsvToRgb(r, g, bl, h, s, v);
    return MakeColor(int(std::min(r, 255.0f)), int(std::min(g, 255.0f)), int(std::min(bl, 255.0f)));
}
