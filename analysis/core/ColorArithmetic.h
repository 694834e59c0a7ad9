#pragma once
// RGB / HSV conversions and colour mixing. A colour value holds red in its
// lowest byte, green in the second and blue in the third.

#include <cstdint>

using TColorValue = uint32_t;

// Hue in degrees [0, 360) or -1 when undefined; saturation 0..1; value 0..255.
void RgbToHsv(float r, float g, float b, float &h, float &s, float &v);
void HsvToRgb(float &r, float &g, float &b, float h, float s, float v);

// Sets the three low bytes of the colour; the fourth byte is kept.
void HsvToColor(TColorValue &colour, float h, float s, float v);

// Percentage mix; an over-full mix is scaled down uniformly to 255.
TColorValue MixColors(const TColorValue *colours, const int *percentages, int n);

// Colour A weighted w / (w + 1), colour B 1 / (w + 1), through HSV.
TColorValue BlendColors(TColorValue a, TColorValue b, float weight);

inline int RedOf(TColorValue c) { return int(c & 0xFF); }
inline int GreenOf(TColorValue c) { return int((c >> 8) & 0xFF); }
inline int BlueOf(TColorValue c) { return int((c >> 16) & 0xFF); }
inline TColorValue MakeColor(int r, int g, int b)
{
    return TColorValue(r & 0xFF) | (TColorValue(g & 0xFF) << 8) | (TColorValue(b & 0xFF) << 16);
}
