/*
 * Draws many samples as a gel picture, one horizontal lane per sample with trace height as
 * brightness or colour. ClearData starts a new set, AddLane collects the lanes and widens the
 * shared intensity range, and UpdateImageExtent fits the axes to them. RenderPicture then turns
 * the visible window into pixels, asking the controller which channels to mix. Lanes are numbered
 * from 1 on the left axis but from 0 in the vectors.
 */
#include "views/core/QcPlotFrame.h"

#include "settings/FragConfig.h"
#include "views/core/ChartController.h"

#include <algorithm>

namespace {

// Packs the colour as opaque 0xAARRGGBB, whatever the channel order inside TColorValue.
uint32_t Pixel(TColorValue c) { return 0xFF000000u | uint32_t(RedOf(c)) << 16 | uint32_t(GreenOf(c)) << 8 | uint32_t(BlueOf(c)); }

} // namespace

TQcPlotFrame::TQcPlotFrame(IChartSurface &surface) : TParentChartFrame(surface)
{
    surface.SetAxisInverted(En_ChartAxis::Left, true);
}

void TQcPlotFrame::SetAxisRange(double xMin, double xMax, double, double)
{
    // The Y arguments are dropped because the left axis counts lanes here and not signal height.
    m_surface.SetAxisRange(HorizontalAxis(), xMin, xMax);
}

void TQcPlotFrame::ShowChannels(const char *flags, int count)
{
    TParentChartFrame::ShowChannels(flags, count);
    RepaintChart();
}

void TQcPlotFrame::ClearData()
{
    m_samples.clear();
    m_matrices.clear();
    m_names.clear();
    m_starts.clear();
    m_ends.clear();
    m_maxChannels = 0;
    m_maxScans = 0;
    // Start values for the running extremes: the minimum can only fall from 100 and the maximum
    // only rise from 0.
    m_intensityMin = 100;
    m_intensityMax = 0;
    LastHintedLane = -1;
}

void TQcPlotFrame::AddLane(ClSample *sample, const DynMatrix *matrix, int start, int end, const std::string &name)
{
    m_samples.push_back(sample);
    // Only the pointer is stored and RenderPicture reads through it, so the matrix must stay alive
    // until ClearData. It may not be null.
    m_matrices.push_back(matrix);
    m_names.push_back(name);
    m_maxChannels = std::max(m_maxChannels, matrix->GetRowCount());
    m_maxScans = std::max(m_maxScans, matrix->GetColCount());
    start = std::max(start, 0);
    end = std::min(end, matrix->GetColCount());
    m_starts.push_back(start);
    m_ends.push_back(end);
    // Each lane overwrites these two, so the last one added decides them; they hold scaled X
    // values, not raw scans.
    StartScan = int(start * m_xScale);
    EndScan = int(end * m_xScale);
    // The minimum and the maximum follow the values independently: a lane
    // whose values keep falling still raises the maximum.
    for (int c = 0; c < matrix->GetRowCount(); ++c) {
        const float *row = matrix->GetRow(c);
        for (int j = start; j < end; ++j) {
            m_intensityMin = std::min(m_intensityMin, row[j]);
            m_intensityMax = std::max(m_intensityMax, row[j]);
        }
    }
    if (m_intensityMin < 0)
        m_intensityMin = 0;
}

void TQcPlotFrame::UpdateImageExtent()
{
    m_surface.SetAxisRange(HorizontalAxis(), 0, m_maxScans * m_xScale);
    // Lane n covers n - 0.5 to n + 0.5, so three lanes need the axis 0.5 to 3.5.
    m_surface.SetAxisRange(En_ChartAxis::Left, 0.5, GetLaneCount() + 0.5);
}

int TQcPlotFrame::LaneAtY(double y) const
{
    const int lane = int(y - 0.5);
    // The sign is tested on the double, because int(-0.3) is 0 and a point above the first lane
    // would otherwise hit it.
    return y - 0.5 >= 0 && lane < GetLaneCount() ? lane : -1;
}

std::string TQcPlotFrame::LaneHint(int lane) const
{
    return "  " + std::to_string(lane + 1) + ". -  " + m_names[lane] + "   ";
}

St_GelPicture TQcPlotFrame::RenderPicture(int grayScalePercent) const
{
    St_GelPicture picture;
    St_SurfaceRect plot = m_surface.GetPlotRect();
    plot.Top += 1;
    plot.Height -= 1;
    if (plot.Width < 1 || plot.Height < 1)
        return picture;
    picture.Width = plot.Width;
    picture.Height = plot.Height;
    // Without a controller no channel counts as visible, and the picture stays plain background.
    const std::vector<int> shown =
        GetController() ? GetController()->GetVisibleChannels(m_maxChannels) : std::vector<int>();
    const int k = int(shown.size());
    const bool grey = FragConfig.IsShowSingelColorInGray;
    const bool whiteBack = grey && FragConfig.IsGrayBackWhite && k <= 1;
    picture.Pixels.assign(size_t(plot.Width) * size_t(plot.Height), whiteBack ? 0xFFFFFFFFu : 0xFF000000u);
    if (GetLaneCount() == 0 || m_maxScans <= 0 || !(m_intensityMax - m_intensityMin > 0) || k == 0)
        return picture;

    double hMin = 0;
    double hMax = 0;
    double lMin = 0;
    double lMax = 0;
    GetHorizontalRange(hMin, hMax);
    GetLeftRange(lMin, lMax);
    if (!(hMax > hMin) || !(lMax > lMin))
        return picture;
    // The signal span that reaches full strength. With intensities 0 to 1000 and 50 percent it is
    // 500, so a value of 250 gives level 128 and values from 500 up are saturated.
    const float s = std::clamp(grayScalePercent, 1, 100) * (m_intensityMax - m_intensityMin) * 0.01f;
    // Scans per pixel column: 5000 scans on 1000 pixels give d = 5 and e = f = 2, so a column
    // covers scan - 2 to scan + 2.
    const int d = int(((hMax - hMin) / m_xScale + 0.5) / plot.Width);
    const int e = d / 2;
    const int f = d - e - 1;
    // The left axis is inverted: lane 1 at the top. Rows are counted from the
    // picture's top.
    auto rowOf = [&](double y) { return int((y - lMin) * plot.Height / (lMax - lMin)); };
    const int first = std::max(1, int(lMin + 0.5));
    const int last = std::min(GetLaneCount(), int(lMax + 0.5));
    TColorValue colours[MaxViewChannels];
    for (int i = 0; i < k; ++i)
        colours[i] = GelDyeColor(shown[i]);
    int previousBottom = -1;
    for (int q = first; q <= last; ++q) {
        const int bottom = std::min(plot.Height, rowOf(q + 0.5));
        const int top = std::max(0, rowOf(q - 0.5));
        // With more lanes than pixel rows several lanes end on the same row; only the first of
        // them is drawn.
        if (bottom == previousBottom || bottom <= top)
            continue;
        previousBottom = bottom;
        const DynMatrix &m = *m_matrices[q - 1];
        const int scans = m.GetColCount();
        int previousScan = -1;
        uint32_t pixel = 0xFF000000u;
        for (int x = 0; x < plot.Width; ++x) {
            const double xValue = hMin + x * (hMax - hMin) / plot.Width;
            const int scan = int(xValue / m_xScale + 0.5);
            if (scan < 0)
                continue;
            if (scan >= scans)
                break;
            // When zoomed in, neighbouring columns fall on the same scan and reuse its colour.
            if (scan != previousScan) {
                previousScan = scan;
                int weights[MaxViewChannels];
                int level = 0;
                for (int i = 0; i < k; ++i) {
                    const int channel = shown[i];
                    float v = 0;
                    if (channel < m.GetRowCount()) {
                        const float *row = m.GetRow(channel);
                        v = row[scan];
                        if (d > 1) {
                            const int lo = std::max(0, scan - e);
                            const int hi = std::min(scans - 1, scan + f);
                            // The highest sample of the column is taken, so a narrow peak does not
                            // vanish between pixels when zoomed out.
                            for (int j = lo; j <= hi; ++j)
                                v = std::max(v, row[j]);
                        }
                    }
                    // Limited as floats first: a tiny range must not overflow the integers.
                    const float scaled = 255 * (v - m_intensityMin) / s;
                    if (k == 1)
                        level = int(std::clamp(scaled + 0.5f, 0.0f, 255.0f));
                    else
                        weights[i] = int(std::clamp(scaled * 100, 0.0f, 25500.0f)) / 255;
                }
                TColorValue c;
                if (k == 1) {
                    if (!grey) {
                        const TColorValue dye = colours[0];
                        c = MakeColor(RedOf(dye) * level / 255, GreenOf(dye) * level / 255, BlueOf(dye) * level / 255);
                    } else {
                        const int g = FragConfig.IsGrayBackWhite ? 255 - level : level;
                        c = MakeColor(g, g, g);
                    }
                } else {
                    c = MixColors(colours, weights, k);
                }
                pixel = Pixel(c);
            }
            for (int y = top; y < bottom; ++y)
                picture.Pixels[size_t(y) * size_t(plot.Width) + size_t(x)] = pixel;
        }
        if (m_startMarks) {
            // The start mark is a white dashed line two pixels wide, two rows on and two off. It
            // is painted after the lane so that the trace cannot cover it, and is skipped when it
            // starts left of the picture.
            const int px = int((m_starts[q - 1] * m_xScale - hMin) * plot.Width / (hMax - hMin));
            for (int x = px; x >= 0 && x < px + 2 && x < plot.Width; ++x)
                for (int y = top; y < bottom; ++y)
                    if ((y - top) % 4 < 2)
                        picture.Pixels[size_t(y) * size_t(plot.Width) + size_t(x)] = 0xFFFFFFFFu;
        }
    }
    return picture;
}

// Puts the hint below and right of the pointer, or moves it to the bottom or right edge if it
// would not fit. In a 400 by 300 chart, an 80 by 20 hint for the pointer at 390, 290 lands at 317,
// 278.
St_ChartPoint PlaceLaneHint(int x, int y, int w, int h, int chartW, int chartH)
{
    St_ChartPoint p{x + 1, std::max(0, y + 18)};
    if (h + y + 18 >= chartH - 4) {
        p.Y = chartH - h - 2;
        p.X = x + 9;
    }
    p.X = std::max(0, p.X);
    if (w + p.X >= chartW - 4)
        p.X = chartW - w - 3;
    return p;
}
