/*
 * Turns the peaks of the size-standard trace into scan-to-size points and a score.
 * MatchSizeStandard runs the whole chain: detect and filter peaks, check the signal, match,
 * recentre the points, drop those that do not rise, then try to extend the match downward. The
 * matching itself seeds many walks, each from two neighbouring sizes laid on two peaks, and keeps
 * the best walk by score, point count and peak heights. Edited peaks enter at the matching step in
 * its lenient form, without detection or recentring. Peak positions must ascend throughout,
 * because the walks only look forward.
 */
#include "analysis/core/SizeMatching.h"

#include "analysis/core/PeakFinding.h"
#include "analysis/core/StandardPeaks.h"
#include "model/wmbind/WavemillBinding.h"
#include "panels/model/SizeStandard.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Stands in for the distance to a peak that does not exist, so that the tolerance tests see it as
// far away.
constexpr int kNoPeak = 999999;

int Tenths(float size)
{
    return int(size * 10 + 0.5f);
}

// Scales heights to multiples of their mean, so 100, 200, 300 become 0.5, 1, 1.5 and later limits
// do not depend on signal strength. A zero mean gives all zeros instead of a division by zero.
std::vector<double> NormalisedHeights(std::span<const int> heights)
{
    double mean = 0;
    for (int h : heights)
        mean += h;
    mean = heights.empty() ? 0 : mean / double(heights.size());
    std::vector<double> out(heights.size());
    for (size_t k = 0; k < heights.size(); ++k)
        out[k] = mean != 0 ? heights[k] / mean : 0.0;
    return out;
}

double ReferenceHeight(const std::vector<double> &normalised, int sizeCount)
{
    std::vector<double> sorted = normalised;
    std::sort(sorted.begin(), sorted.end(), std::greater<double>());
    const int n = int(sorted.size());
    // Rank in descending order, held to the middle of the list: 16 sizes and 20 peaks give index
    // 9, but with 12 peaks index 6 is used. The list must not be empty, which MatchStandardCore
    // ensures by leaving early below two peaks.
    int k = int(0.6 * sizeCount);
    if (k >= 0.5 * n)
        k = int(0.5 * n);
    return sorted[size_t(std::clamp(k, 0, n - 1))];
}

// Largest and smallest scans per tenth between consecutive points stay in [0.2, 10].
bool PlausibleSlopes(const std::vector<St_Point> &points)
{
    for (size_t k = 1; k < points.size(); ++k) {
        const int dx = points[k].x - points[k - 1].x;
        const int dy = points[k].y - points[k - 1].y;
        if (dy == 0)
            return false;
        // Scans 1000 to 1300 over sizes 500 to 750 give 300 / 250 = 1.2, which passes. A falling
        // scan gives a negative slope and fails the lower limit.
        const double slope = double(dx) / dy;
        if (slope > 10 || slope < 0.2)
            return false;
    }
    return true;
}

// Sharpness of a standard peak: its larger drop three scans to either side.
int Sharpness(std::span<const int> trace, int x)
{
    // Reads three scans to either side without a check, so x must lie at least 3 from both ends of
    // the trace.
    return std::max(trace[size_t(x)] - trace[size_t(x + 3)], trace[size_t(x)] - trace[size_t(x - 3)]);
}

} // namespace

std::vector<float> EnabledSizes(const ClSizeStandard &standard)
{
    std::vector<float> sizes;
    for (size_t k = 0; k < standard.Sizes.size(); ++k) {
        // A size without a flag entry counts as enabled.
        if (k >= standard.SIZESTDFLAG.size() || standard.SIZESTDFLAG[k] != 0)
            sizes.push_back(standard.Sizes[k]);
    }
    return sizes;
}

// Each point from the third on is compared with the line through the two before it, and the miss
// is divided by the size step of those two. For (100,100), (200,200), (300,310) with 3 expected,
// the miss is 10 / 100 = 0.1, averaged over 3 points to 0.033, and the score is 97.
int SizeMatchQuality(std::span<const St_Point> points, int expectedCount)
{
    const int a = int(points.size());
    const int e = expectedCount;
    if (a <= 0 || e <= 0 || (a <= 2 && e > 2))
        return 0;
    if ((e == 1 && a == 1) || (e == 2 && a == 2))
        return 100;
    double sum = 0;
    for (int k = 2; k < a; ++k) {
        const St_Point &p0 = points[size_t(k - 2)], &p1 = points[size_t(k - 1)], &p2 = points[size_t(k)];
        // The coordinates are whole numbers, so these tests mean equality. Repeated scans or sizes
        // would lead to a division by zero below.
        if (std::abs(p1.x - p0.x) < 0.001 || std::abs(p2.x - p1.x) < 0.001 || std::abs(p1.y - p0.y) < 0.001 ||
            std::abs(p2.y - p1.y) < 0.001)
            return 0;
        const double predicted = p0.y + double(p1.y - p0.y) * (p2.x - p0.x) / double(p1.x - p0.x);
        const double error = std::fabs(std::trunc(p2.y - predicted));
        sum += error / std::abs(p1.y - p0.y);
    }
    const double linearity = std::max(0.0, 1.0 - sum / a);
    return int(double(a) / e * 100 * linearity + 0.5);
}

// Starts with two points, then takes the sizes above b in turn: predicts each scan from the last
// matched peak, picks a peak near it, and moves on from there. A size without a fitting peak is
// skipped. Strict mode also weighs peak heights against R and against the peak held so far; the
// product of matched heights lets the caller separate walks of similar score.
float ExtendFromAnchorPair(std::span<const float> sizes, std::span<const int> positions,
                           std::span<const double> nh, double R, int a, int b, int i, int j,
                           std::vector<St_Point> &points, double &heightProduct, bool strict)
{
    points.clear();
    heightProduct = 0;
    const int d = int(sizes.size());
    const int n = int(positions.size());
    if (a < 0 || b >= d || i < 0 || j >= n || a >= b || i >= j)
        return -1;
    if (sizes[b] - sizes[a] <= 0.001f)
        return -1;
    double s = double(positions[j] - positions[i]) / (sizes[b] - sizes[a]);
    if (s <= 0.1)
        return -1;
    double smallestGap = 1e30;
    for (int k = 1; k < d; ++k)
        smallestGap = std::min(smallestGap, double(sizes[k] - sizes[k - 1]));
    // G0 is the closest spacing of two sizes in scans, and T the widest miss allowed. At 10 scans
    // per base pair and a smallest gap of 10 they are 100 and 200. Both keep the anchor pair's
    // scale while s is updated during the walk.
    const double G0 = smallestGap * s;
    const double T = 2 * G0;

    points.push_back(St_Point(positions[i], Tenths(sizes[a])));
    points.push_back(St_Point(positions[j], Tenths(sizes[b])));
    heightProduct = nh[i] * nh[j];
    int u = b, v = j;

    for (int w = b + 1; w < d; ++w) {
        const St_Point &firstPt = points.front(), &lastPt = points.back();
        if (lastPt.y - firstPt.y >= 5)
            s = double(lastPt.x - firstPt.x) / (lastPt.y - firstPt.y) * 10;
        // From five points on, only the last three intervals set the scale, so the prediction
        // follows a slow change along the run. The factor 10 turns tenths back into base pairs.
        if (points.size() > 4) {
            const size_t k = points.size() - 1;
            s = double(points[k].x - points[k - 3].x) / (points[k].y - points[k - 3].y) * 10;
        }
        // Predicted scans of this size and the next two. Past the end of the list they are placed
        // 10000 scans further on, out of reach of ordinary peaks.
        const double pw = positions[v] + (sizes[w] - sizes[u]) * s;
        const double pw1 = w + 1 < d ? positions[v] + (sizes[w + 1] - sizes[u]) * s : pw + 10000;
        const double pw2 = w + 2 < d ? positions[v] + (sizes[w + 2] - sizes[u]) * s : pw1 + 10000;

        int f = -1;
        // Starts just above T, so D >= T below means that no peak has been accepted within
        // tolerance yet.
        int D = int(T) + 1;
        for (int o = v + 1; o < n; ++o) {
            const double h = nh[o];
            if (strict && f >= 0 && h < R / 4 && h < 0.6 * nh[f])
                continue;
            const int dist = std::abs(int(positions[o] - pw));
            const int dist1 = std::abs(int(positions[o] - pw1));
            const bool last = o == n - 1;
            const double e = last ? kNoPeak : positions[o + 1] - pw;
            const double e1 = last ? kNoPeak : positions[o + 1] - pw1;
            const bool twoMore = o < n - 2;
            const double e2 = twoMore ? std::abs(int(positions[o + 1] - pw2)) : kNoPeak;
            const double e3 = twoMore ? positions[o + 2] - pw2 : kNoPeak;
            // True when this peak fits the next size and the peak after it lies beyond that size
            // or fits the one after that. Taking it here would shift the rest of the walk by one
            // size.
            const bool looksNext = (dist1 < T && e1 > T) || (dist1 < T && e2 < T && e3 > e2);

            if (f >= 0 && dist < G0 && dist1 > 1.4 * dist && strict && h < 2 * R) {
                const double hf = nh[f];
                // Lets a solid peak displace a much smaller one although it is farther away. With
                // G0 = 100 and a held peak of 0.3 R at distance 10, a peak of height R at distance
                // 40 is favoured, since 40 is below 5 * 10.
                const bool favoured =
                    h > R / 2 && (hf < 0.4 * R || hf < 0.4 * h) && (5.0 * D > dist || dist < G0 / 4);
                const bool toGeneral = !favoured && (h <= hf || dist >= D || e >= G0) && h <= 3 * hf;
                if (!toGeneral && !looksNext) {
                    f = o;
                    D = dist;
                    continue;
                }
            }

            // Positions ascend, so once this peak is no nearer than the held one and the next lies
            // beyond tolerance, the search can stop.
            if (dist >= D) {
                if (dist < e && e > T)
                    break;
                continue;
            }
            if (D >= T) {
                f = o;
                D = dist;
                continue;
            }
            bool passes = true;
            // The peak is nearer than the held one but must also justify its height. A lower peak
            // wins outright only over a held peak that is unusually tall; otherwise a held peak
            // closer than G0 / 5 stays. A taller peak is refused when it is more than twice both R
            // and the last matched peak, or clearly nearer to the next size.
            if (strict) {
                const double hf = nh[f], hv = nh[v];
                if (h <= hf) {
                    if (!(hf >= 2 * R && hf >= 1.6 * hv)) {
                        if (dist > D / 2.0 && h < R / 2)
                            passes = false;
                        else if ((dist > D / 5.0 || D < G0 / 3) && h < hf / 2)
                            passes = false;
                        else
                            passes = D >= G0 / 5 && 1.2 * dist1 >= dist;
                    }
                } else if (!(hf <= R / 2 && hf <= hv / 2)) {
                    if (h > 2 * R && h > 2 * hv)
                        passes = false;
                    else if (1.2 * dist1 < dist)
                        passes = false;
                }
            }
            if (!passes)
                continue;
            if ((w != d - 1 && last) || looksNext)
                continue;
            f = o;
            D = dist;
        }

        // Skipping leaves u and v alone, so the next size is predicted from the last peak that did
        // match.
        if (f < 0 || D >= T)
            continue;
        const double localScale = (positions[f] - positions[v]) / double(sizes[w] - sizes[u]);
        // A jump in scale beyond a factor of 3 is refused: at 10 scans per base pair, the local
        // value must lie between 3.33 and 30.
        const double ratio = localScale / s;
        if (ratio < 1.0 / 3 || ratio > 3)
            continue;
        points.push_back(St_Point(positions[f], Tenths(sizes[w])));
        heightProduct *= nh[f];
        u = w;
        v = f;
    }
    return float(SizeMatchQuality(points, d));
}

// Tries anchor pairs from the lowest sizes on pairs of nearby peaks and keeps the best walk. The
// early returns of 0 leave points as the caller passed them; once the search has run, points holds
// the best walk or is empty.
float MatchStandardCore(const ClSizeStandard &standard, std::span<const int> positions,
                        std::span<const int> heights, std::vector<St_Point> &points, bool strict)
{
    const int n = int(std::min(positions.size(), heights.size()));
    if (n < 2)
        return 0;
    const std::vector<float> sizes = EnabledSizes(standard);
    const int d = int(sizes.size());
    if (d < 2 || n > 5 * d)
        return 0;
    positions = positions.first(static_cast<size_t>(n));
    heights = heights.first(static_cast<size_t>(n));

    // In lenient mode equal counts are paired in order, with no search and no slope check.
    if (!strict && n == d) {
        points.clear();
        for (int k = 0; k < n; ++k)
            points.push_back(St_Point(positions[k], Tenths(sizes[k])));
        return float(SizeMatchQuality(points, d));
    }

    const std::vector<double> nh = NormalisedHeights(heights);
    const double R = ReferenceHeight(nh, d);
    const int g = std::max(2, n - d + 5);

    points.clear();
    double B = 0, Q = 0;
    int C = 0;
    bool bestGood = false;
    // The fourth root of 2 trades score for height: a walk 4 score points lower with equal point
    // count must have over twice the height product, and each extra point offsets two score
    // points.
    const double K = std::pow(2.0, 0.25);
    std::vector<St_Point> fresh;
    const auto near = [R](double h) { return 0.6 * R < h && h < 2 * R; };

    // At least one size must remain above the pair, so with two enabled sizes the search does not
    // run and the score stays 0.
    for (int m = 0; m <= 4 && m + 1 < d - 1; ++m) {
        for (int i = 0; i < n - 2; ++i) {
            for (int j = i + 1; j < std::min(n, i + g + 1); ++j) {
                // Skips pairs that leave too few peaks. With 16 sizes and m = 0, 15 sizes remain
                // from the second anchor on; if only 8 peaks do, 7 would go unmatched, more than
                // 16 / 3 = 5.
                if ((d - (m + 1)) - (n - j) > d / 3)
                    continue;
                if (strict && nh[i] < 0.3 * nh[j])
                    continue;
                if (!(nh[j] >= 0.3 * nh[i]))
                    continue;
                const bool alike = nh[i] > 0.8 * nh[j] && nh[j] > 0.8 * nh[i];
                const bool good = (near(nh[i]) && near(nh[j])) || ((near(nh[i]) || near(nh[j])) && alike);
                double P = 0;
                const double S = ExtendFromAnchorPair(sizes, positions, nh, R, m, m + 1, i, j, fresh, P, strict);
                const int I = int(S - B);
                const int delta = int(fresh.size()) - C;
                // In strict mode a well-shaped pair may replace a poorly shaped best at a loss of
                // up to 4 points, while a poorly shaped one needs a gain of 6 or a strong height
                // product.
                bool accept;
                if (!strict)
                    accept = (I >= 0 && delta >= 0) || I > 10;
                else if (!good)
                    accept = I >= 6 || (-5 < I && I < 6 && P > std::pow(K, -I - 2 * delta) * Q);
                else if (bestGood)
                    accept = (I > 0 && delta >= 0) || I > 10 || (I == 0 && delta == 0 && P >= Q);
                else
                    accept = I > -5 && delta >= 0;
                if (!accept)
                    continue;
                B = S;
                points = fresh;
                Q = P;
                C = int(points.size());
                bestGood = good;
            }
        }
    }

    if (!PlausibleSlopes(points)) {
        B = -1;
        points.clear();
    }
    return float(B);
}

// Works downward from the largest unmatched size and stops at the first one without a suitable
// peak, so no size is skipped. Each point found becomes the new first point and steers the next
// prediction.
int ExtendMatchBelowFirstPoint(const ClSizeStandard &standard, std::span<const int> trace,
                               std::vector<St_Point> &points)
{
    if (points.size() < 3)
        return 0;
    const int n = int(trace.size());
    const int x0 = points[0].x;
    if (x0 < 3 || x0 + 3 >= n)
        return 0;
    std::vector<int> below;
    for (float size : EnabledSizes(standard)) {
        if (Tenths(size) < points[0].y)
            below.push_back(Tenths(size));
    }
    const int Q = Sharpness(trace, x0);
    if (Q == 0)
        return 0;

    int added = 0;
    std::vector<int> pos, h;
    for (size_t b = below.size(); b-- > 0;) {
        const int y = below[b];
        const St_Point p0 = points[0], p1 = points[1];
        const double slope = double(p1.x - p0.x) / (p1.y - p0.y);
        int predicted = int((y - p0.y) * slope + 0.5) + p0.x;
        if (points.size() > 3) {
            // Scan is fitted as a function of size, hence the swapped axes. The curve is averaged
            // with the straight line, and a failed fit leaves the line alone.
            std::vector<int> xs, ys;
            for (const St_Point &pt : points) {
                xs.push_back(pt.y);
                ys.push_back(pt.x);
            }
            double c[3];
            if (wmbind::QuadraticFit_Int(xs.data(), ys.data(), int(xs.size()), c, 0) != 0)
                predicted = (int(c[0] + c[1] * y + c[2] * double(y) * y) + predicted) / 2;
        }
        // The limits of 4 and n - 4 leave room for the three scans Sharpness reads to either side
        // of a peak.
        const int lo = std::max(4, predicted - 25);
        // A new first point must lie before the current one.
        const int hi = std::min({n - 4, predicted + 25, p0.x});
        if (hi < 0 || hi - lo <= 1)
            break;
        if (!FindPeaksByPercent(trace, lo, hi, pos, h, 80, 15))
            break;
        int best = -1;
        for (size_t k = 0; k < pos.size(); ++k) {
            // A peak must be about as sharp as the original first point: for Q = 100 the
            // difference must stay below 33.
            if (std::abs(Sharpness(trace, pos[k]) - Q) >= 0.33 * Q)
                continue;
            if (best < 0 || std::abs(pos[k] - predicted) < std::abs(pos[size_t(best)] - predicted))
                best = int(k);
        }
        if (best < 0)
            break;
        points.insert(points.begin(), St_Point(pos[size_t(best)], y));
        ++added;
    }
    return added;
}

int MatchPeaksToStandard(const ClSizeStandard *standard, std::span<const int> positions,
                         std::span<const int> heights, std::vector<St_Point> &points)
{
    if (standard == nullptr || positions.size() < 2)
        return 0;
    return int(MatchStandardCore(*standard, positions, heights, points, false));
}

bool MatchSizeStandard(const ClSizeStandard &standard, std::span<const int> trace, int first, int last,
                       std::vector<int> &peakPositions, std::vector<St_Point> &points, int16_t &score)
{
    peakPositions.clear();
    const int enabled = int(EnabledSizes(standard).size());
    if (enabled <= 1) {
        points.clear();
        return false;
    }
    const int n = int(trace.size());
    // This single middle point is what remains when detection fails, the signal is too weak or the
    // matcher returns early. Returns before the end leave score unwritten.
    points.assign(1, St_Point(n / 2, n > 0 ? trace[size_t(n / 2)] : 0));

    std::vector<int> heights;
    if (!FindStandardPeaks(trace, first, last, peakPositions, heights, int(standard.Sizes.size())))
        return false;
    FilterStandardPeaks(trace, peakPositions, heights, enabled);

    int matched = -1;
    if (HasEnoughStandardSignal(trace, first, last, peakPositions))
        matched = int(MatchStandardCore(standard, peakPositions, heights, points, true));

    RefineStandardPeakCentres(trace, points);
    // Recentring can bring points together or out of order, so this must follow it. A point that
    // does not rise in both scan and size above the last one kept is dropped.
    std::vector<St_Point> increasing;
    for (const St_Point &pt : points) {
        if (increasing.empty() || (pt.x > increasing.back().x && pt.y > increasing.back().y))
            increasing.push_back(pt);
    }
    points = std::move(increasing);

    if (matched > 0 && points.size() < standard.Sizes.size()) {
        // Works on a copy, so the match stays as it was unless the longer list scores higher.
        std::vector<St_Point> extended = points;
        if (ExtendMatchBelowFirstPoint(standard, trace, extended) > 0) {
            const int extendedScore = SizeMatchQuality(extended, enabled);
            if (extendedScore > matched) {
                points = std::move(extended);
                matched = extendedScore;
            }
        }
    }
    score = int16_t(matched);
    return matched > 0;
}
