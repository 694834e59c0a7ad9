/*
 * Compares the peaks of each marker within a sample to tell balanced pairs from pairs with a
 * doubled allele. Each ClTrisomyUnit selects peaks and forms pairwise ratios; ClTrisomy pools
 * these over all units into one St_TrisomyMarkerStat per marker, which fits how the ratio drifts
 * with distance and clusters the corrected values. The units then divide their ratios by that fit
 * and classify each marker. Units share the statistics and settings through pointers into
 * ClTrisomy, and Run holds the order the steps need. Distances are in tenths of a base pair.
 */
#include "modules/trisomy/model/Trisomy.h"

#include "analysis/core/PeakFinding.h"
#include "analysis/text/TextConvert.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

const float kLn2 = std::log(2.0f);
constexpr float kPi = 3.1415927f;
constexpr float kTiny = 1e-6f;
constexpr float kSmall = 1e-5f;
// Clusters closer to the normal one than this fraction of their seed distance are merged into it;
// the next constant is the share of points a trimmed fit aims to keep.
constexpr float kMergeFraction = 0.4f;
constexpr float kKeepFraction = 0.5f;
// Caps the exponent in GetFitValue, so the fit cannot exceed exp(12), about 163000.
constexpr float kMaxExponent = 12.0f;
constexpr int kMaxSelected = 11;

// Both tables here are indexed by the type value. A doubled allele is counted twice, so types 4
// and 5 show three alleles just as type 3 does.
constexpr const char *kTypeTexts[] = {"0", "1", "1:1", "1:1:1", "2:1", "1:2", "Unknown"};
constexpr const char *kCountTexts[] = {"0", "1", "2", "3", "3", "3", ">3"};
constexpr const char *kCaptions[] = {"#Allele",    "Trisomy Type",     "Allele Name",  "Peak Height",
                                     "Peak Area",  "Peak Ratio",       "Peak Start & End", "Trisomy Score"};

// High, normal and low seeds on the scale of the data type.
void Seeds(int scale, float seeds[3])
{
    // The order high, normal, low is also the cluster order, and the label numbers 0, 1, 2 rely on
    // it. On the log scale the seeds are 1, 0 and -1.
    seeds[0] = MapTrisomyValue(2.0f, scale);
    seeds[1] = MapTrisomyValue(1.0f, scale);
    seeds[2] = MapTrisomyValue(0.5f, scale);
    if (scale == 2)
        seeds[1] = kPi / 4; // exactly pi/4 rather than atan(1)
}

// y over the fit value; y itself when the fit value is not above 1e-6 in size.
float Corrected(float y, float fit) { return std::fabs(fit) > kTiny ? y / fit : y; }

// a / b, or the score cap when b is 0.
float Quotient(float a, float b) { return b == 0.0f ? TrisomyScoreCap : a / b; }

// NaN and infinite scores also become the cap, so the stored scores stay printable.
float CapScore(float score) { return std::isfinite(score) ? std::min(TrisomyScoreCap, score) : TrisomyScoreCap; }

// v(numerator) / v(denominator) inside the caps; a zero denominator gives the
// upper cap (1 when both are zero).
float PairRatio(float numerator, float denominator)
{
    if (denominator == 0.0f)
        return numerator == 0.0f ? 1.0f : TrisomyRatioCap;
    // The caps are reciprocal, so swapping numerator and denominator limits a pair in the same
    // way.
    return std::clamp(numerator / denominator, 1.0f / TrisomyRatioCap, TrisomyRatioCap);
}

std::string JoinTexts(const std::vector<std::string> &texts, const char *separator)
{
    std::string joined;
    for (size_t i = 0; i < texts.size(); ++i) {
        if (i)
            joined += separator;
        joined += texts[i];
    }
    return joined;
}

float ModelValue(float slope, float x, int exponential)
{
    return exponential ? std::exp(slope * x) : 1.0f + slope * x;
}

} // namespace

const char *TrisomyTypeText(int type) { return type >= 0 && type <= 6 ? kTypeTexts[type] : ""; }

const char *TrisomyAlleleCountText(int type) { return type >= 0 && type <= 6 ? kCountTexts[type] : ""; }

const char *TrisomyContentCaption(int kind) { return kind >= 0 && kind <= 7 ? kCaptions[kind] : ""; }

float MapTrisomyValue(float ratio, int scale)
{
    switch (scale) {
    case 1:
        // The floor keeps the logarithm finite for a ratio of 0. A ratio of 2 maps to 1 and 0.5 to
        // -1, so doubling and halving lie equally far from a balanced pair.
        return std::log(std::max(ratio, 1.0f / TrisomyRatioCap)) / kLn2;
    case 2:
        return std::atan(ratio);
    default:
        return ratio;
    }
}

// ---------------------------------------------------------------------------
// Fits and clusters

float FitExpSlope(const std::vector<float> &x, const std::vector<float> &y)
{
    // Least squares on ln y = a x, with the curve held at 1 for distance 0. A single point x =
    // 100, y = 0.9 gives about -10.54 / 10000, or -0.00105. The ratios must be above 0 for the
    // logarithm to be finite.
    double xy = 0, xx = 0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        xy += double(x[i]) * std::log(double(y[i]));
        xx += double(x[i]) * x[i];
    }
    return xx > kTiny ? float(xy / xx) : 0.0f;
}

float FitLinearSlope(const std::vector<float> &x, const std::vector<float> &y)
{
    // Least squares on y = 1 + a x, so the sum of x is taken off the sum of x y. A single point x
    // = 100, y = 1.2 gives (120 - 100) / 10000 = 0.002.
    double xy = 0, sx = 0, xx = 0;
    for (size_t i = 0; i < x.size() && i < y.size(); ++i) {
        xy += double(x[i]) * y[i];
        sx += x[i];
        xx += double(x[i]) * x[i];
    }
    // With all distances near 0 no slope can be determined, and 0 makes the fit a constant 1.
    return xx > kTiny ? float((xy - sx) / xx) : 0.0f;
}

namespace {

// The points of a trimmed fit grouped by distance, and within a distance by
// ratio. The model value is common to a distance and |y - m| rounds
// monotonically on either side of m, so the worst residual of a group lies
// at its lowest or its highest ratio; equal ratios are one level whose
// remaining points queue in index order. A search costs one model value per
// distance instead of one per point.
class ClResidualGroups {
    struct St_Group {
        float x;
        uint32_t lo, hi; // the levels [lo, hi) still holding points
    };
    struct St_Level {
        float y;
        uint32_t next, end; // the remaining points m_points[next, end), by index
        uint32_t group;
    };

public:
    ClResidualGroups(const std::vector<float> &x, const std::vector<float> &y, size_t n) : m_levelOf(n, kNone)
    {
        // A point with a NaN coordinate has a NaN residual and is never worst.
        // Sorted by distance, ratio and index through keys that order as the
        // values do (-0 taken as 0, which it equals).
        std::vector<std::pair<uint64_t, uint32_t>> keys;
        keys.reserve(n);
        // The distance fills the upper 32 bits and the ratio the lower, so one integer comparison
        // orders by distance first. Points with NaN are left out here and keep kNone in m_levelOf.
        for (size_t i = 0; i < n; ++i)
            if (!std::isnan(x[i]) && !std::isnan(y[i]))
                keys.push_back({uint64_t(OrderKey(x[i])) << 32 | OrderKey(y[i]), uint32_t(i)});
        // The sort must be stable: points enter by index, and equal points have to stay that way
        // for the queue in each level.
        SortStably(keys);
        m_points.resize(keys.size());
        for (size_t k = 0; k < keys.size(); ++k) {
            const uint32_t i = keys[k].second;
            m_points[k] = i;
            // Comparing the upper halves of adjacent keys finds a new distance; any difference in
            // the whole key starts a new level.
            const bool newGroup = k == 0 || keys[k - 1].first >> 32 != keys[k].first >> 32;
            if (newGroup)
                m_groups.push_back({x[i], uint32_t(m_levels.size()), uint32_t(m_levels.size())});
            if (newGroup || keys[k - 1].first != keys[k].first)
                m_levels.push_back({y[i], uint32_t(k), uint32_t(k), uint32_t(m_groups.size() - 1)});
            // A level and its group open empty, and each point then extends both ends, so the
            // ranges are complete after the last one.
            m_levels.back().end = uint32_t(k + 1);
            m_groups.back().hi = uint32_t(m_levels.size());
            m_levelOf[i] = uint32_t(m_levels.size() - 1);
            m_maxX = std::max(m_maxX, std::fabs(double(x[i])));
            m_maxY = std::max(m_maxY, std::fabs(double(y[i])));
        }
        m_keys.resize(m_groups.size());
        m_position.resize(m_groups.size());
    }

    // The remaining point of the largest residual under the slope, the first
    // by index among equal ones; n (the point count) when none is above 0.
    // The groups are visited by their largest residual at a reference slope,
    // and the visit stops where that value plus the most any residual can
    // have grown since (Drift) falls below the worst found.
    size_t Worst(float slope, int exponential, size_t n)
    {
        float worst = 0;
        // n serves as the mark for no point found, since valid indices are below it.
        size_t at = n;
        double drift = std::numeric_limits<double>::infinity();
        if (std::isfinite(slope)) {
            if (!m_referenced || m_exponential != exponential)
                Rereference(slope, exponential);
            drift = Drift(slope);
        }
        // Without a finite bound on the residual growth, the stored order proves nothing, so every
        // group holding points is examined.
        if (!std::isfinite(drift)) {
            for (const St_Group &group : m_groups)
                if (group.lo < group.hi)
                    Evaluate(group, slope, exponential, worst, at);
            return at;
        }
        size_t visited = 0;
        for (const uint32_t g : m_order) {
            const St_Group &group = m_groups[g];
            if (group.lo >= group.hi)
                continue;
            // m_order is sorted by falling key, so once one group cannot reach the worst residual,
            // none after it can. The comparison is strict because an equal residual may still
            // belong to an earlier index.
            if (double(m_keys[g]) + drift < double(worst))
                break;
            ++visited;
            Evaluate(group, slope, exponential, worst, at);
        }
        // A long visit: order the groups again at the next slope.
        if (visited > 8 + m_order.size() / 16)
            m_referenced = false;
        return at;
    }

    // Removes a point that Worst returned.
    void Remove(size_t i)
    {
        St_Level &level = m_levels[m_levelOf[i]];
        // Advancing next removes the right point only because Worst returns the front of a level's
        // queue. Passing any other index would drop a different point.
        ++level.next;
        St_Group &group = m_groups[level.group];
        // Levels inside a group can run empty before its ends do, so more than one may have to be
        // skipped to reach a level with points.
        while (group.lo < group.hi && m_levels[group.lo].next == m_levels[group.lo].end)
            ++group.lo;
        while (group.hi > group.lo && m_levels[group.hi - 1].next == m_levels[group.hi - 1].end)
            --group.hi;
        // The ends must be settled first, as the new key is computed from them.
        Requeue(level.group);
    }

private:
    static constexpr uint32_t kNone = ~uint32_t(0);

    // Unsigned keys in the order of the float values; -0 maps as 0.
    static uint32_t OrderKey(float v)
    {
        // Adding 0 turns -0 into +0. Inverting negative values makes larger magnitudes sort lower,
        // and setting the top bit puts the others above them: -1 maps to 0x407FFFFF and 1 to
        // 0xBF800000.
        const uint32_t bits = std::bit_cast<uint32_t>(v + 0.0f);
        return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
    }
    // Sorts by key, keeping the order of equal keys: a byte-wise radix sort,
    // skipping the bytes all keys share.
    static void SortStably(std::vector<std::pair<uint64_t, uint32_t>> &keys)
    {
        std::vector<std::pair<uint64_t, uint32_t>> work(keys.size());
        for (int shift = 0; shift < 64; shift += 8) {
            // Counts are stored one slot up, so after the running sum each slot holds the first
            // output place of its byte value.
            size_t counts[257] = {};
            for (const auto &key : keys)
                ++counts[((key.first >> shift) & 0xFF) + 1];
            // If one byte value accounts for all keys, this pass would not change the order.
            if (std::find(counts + 1, counts + 257, keys.size()) != counts + 257)
                continue;
            for (int b = 1; b < 257; ++b)
                counts[b] += counts[b - 1];
            // Reading the keys front to back while advancing the places keeps equal bytes in their
            // order, which the passes from low to high bytes depend on.
            for (const auto &key : keys)
                work[counts[(key.first >> shift) & 0xFF]++] = key;
            keys.swap(work);
        }
    }
    // The largest residual of a group holding points (a NaN one as
    // infinite): the residual rounds monotonically on either side of the
    // model value, so it lies at an end.
    float Largest(const St_Group &group, float slope, int exponential) const
    {
        // Only the two ends are measured, so the cost does not depend on how many points share the
        // distance.
        const float m = ModelValue(slope, group.x, exponential);
        const float low = std::fabs(m_levels[group.lo].y - m), high = std::fabs(m_levels[group.hi - 1].y - m);
        if (std::isnan(low) || std::isnan(high))
            return std::numeric_limits<float>::infinity();
        return std::max(low, high);
    }

    // Offers the group's worst points under the slope: from each end the run
    // of levels with that end's residual.
    void Evaluate(const St_Group &group, float slope, int exponential, float &worst, size_t &at) const
    {
        const float m = ModelValue(slope, group.x, exponential);
        const uint32_t ends[2] = {group.lo, group.hi - 1};
        // A group with one level has the same level at both ends and is examined once.
        for (int e = 0; e < (group.hi - group.lo > 1 ? 2 : 1); ++e) {
            const uint32_t end = ends[e];
            const float residual = std::fabs(m_levels[end].y - m);
            // Written as a negation so that a NaN residual is skipped too.
            if (!(residual >= worst))
                continue;
            Offer(residual, m_points[m_levels[end].next], worst, at);
            // Further levels of the same residual on this side, unless y - m
            // is exact there (y and m within a factor 2), which makes the
            // residual fall strictly towards m.
            const float y = m_levels[end].y;
            if (m > 0 && y <= 2 * m && m <= 2 * y)
                continue;
            const int step = e == 0 ? 1 : -1;
            // Stepping down from index 0 wraps round to the largest value, which fails the test
            // against hi and ends the loop.
            for (uint32_t k = end + uint32_t(step); k >= group.lo && k < group.hi; k += uint32_t(step)) {
                const St_Level &level = m_levels[k];
                // An emptied level inside the range says nothing about those behind it, so the
                // walk goes on past it.
                if (level.next == level.end)
                    continue;
                if (!(std::fabs(level.y - m) == residual))
                    break;
                Offer(residual, m_points[level.next], worst, at);
            }
        }
    }

    // Orders the groups holding points by their largest residual at the slope.
    // A group's largest residual at that slope only falls as its ends go.
    void Rereference(float slope, int exponential)
    {
        // The keys are valid only for this slope and model, so both are stored: Drift measures the
        // distance from the slope, and Worst starts over when the model changes.
        m_reference = slope;
        m_exponential = exponential;
        m_referenced = true;
        m_order.clear();
        for (uint32_t g = 0; g < m_groups.size(); ++g)
            if (m_groups[g].lo < m_groups[g].hi) {
                m_keys[g] = Largest(m_groups[g], slope, exponential);
                m_order.push_back(g);
            }
        std::sort(m_order.begin(), m_order.end(), [&](uint32_t a, uint32_t b) { return Before(a, b); });
        // m_position is the inverse of m_order, which lets Requeue find a group without searching.
        for (size_t k = 0; k < m_order.size(); ++k)
            m_position[m_order[k]] = uint32_t(k);
    }

    // The group number breaks ties, which makes the order complete and repeatable.
    bool Before(uint32_t a, uint32_t b) const { return m_keys[a] != m_keys[b] ? m_keys[a] > m_keys[b] : a < b; }

    // The group lost an end: its largest residual at the reference slope is
    // taken again and the group moves down the order to it.
    void Requeue(uint32_t g)
    {
        // With no valid order there is nothing to repair, as the next finite slope rebuilds it
        // from the groups.
        if (!m_referenced)
            return;
        const St_Group &group = m_groups[g];
        // An emptied group gets the lowest possible key and sinks to the end. Losing points can
        // only lower a key, so moving in one direction is enough.
        m_keys[g] = group.lo < group.hi ? Largest(group, m_reference, m_exponential)
                                        : -std::numeric_limits<float>::infinity();
        // Each step swaps the group with its successor and updates both positions, so m_order and
        // m_position agree throughout.
        for (uint32_t k = m_position[g]; k + 1 < m_order.size() && Before(m_order[k + 1], g); ++k) {
            m_order[k] = m_order[k + 1];
            m_position[m_order[k]] = k;
            m_order[k + 1] = g;
            m_position[g] = k + 1;
        }
    }

    // The most a float residual can exceed its value at the reference slope:
    // the change of the model value, |x| |s - s0| (times the larger exp(s x)
    // for the exponential model), and the rounding of both evaluations, with
    // room to spare; infinite when it cannot be bounded.
    double Drift(float slope) const
    {
        constexpr double u = 1.0 / 16777216.0; // 2^-24
        // The reach is the largest |slope x distance| under either slope. m_maxX and m_maxY are
        // not reduced as points go, which keeps the bound valid, if wider than needed.
        const double reach = std::max(std::fabs(double(slope)), std::fabs(double(m_reference))) * m_maxX;
        const double model = m_exponential ? std::exp(reach) : 1.0 + reach;
        const double change = m_maxX * std::fabs(double(slope) - double(m_reference)) * (m_exponential ? model : 1.0);
        const double drift = (change + 8 * u * (m_maxY + model + 1) * (2 + reach)) * (1 + 1e-9);
        return std::isfinite(drift) ? drift : std::numeric_limits<double>::infinity();
    }

    // The plain scan's choice: a larger residual, or an equal one (above 0) earlier by index.
    static void Offer(float residual, size_t i, float &worst, size_t &at)
    {
        // Because worst starts at 0 and an equal 0 is refused, a perfect fit offers no point and
        // Worst returns n.
        if (residual > worst || (residual == worst && worst > 0 && i < at)) {
            worst = residual;
            at = i;
        }
    }
    std::vector<uint32_t> m_points; // by distance, ratio and index
    std::vector<St_Group> m_groups;
    std::vector<St_Level> m_levels;
    std::vector<uint32_t> m_levelOf;
    double m_maxX = 0, m_maxY = 0; // the largest |x| and |y| of the points
    // The groups by their largest residual at the reference slope.
    std::vector<uint32_t> m_order;
    std::vector<float> m_keys;         // per group
    std::vector<uint32_t> m_position; // of each group in m_order
    float m_reference = 0;
    int m_exponential = 0;
    bool m_referenced = false;
};

} // namespace

bool FitTrimmedSlope(std::vector<float> &x, std::vector<float> &y, float keepFraction, float &slope, int exponential)
{
    // Both vectors are cut to the shorter length even when the function then returns false; the
    // slope is left alone in that case.
    const size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    if (n < 2)
        return false;
    // The half rounds to the nearest count: 7 points at 0.5 keep 4. At least 2 points are kept
    // however small the fraction.
    const size_t keep = std::max<size_t>(2, size_t(TruncToInt32(float(n) * keepFraction + 0.5f)));
    // The sums of the fit over the remaining points, kept as points go.
    std::vector<double> fitY(n);
    // Keeping the sums up to date makes each refit cost the same however many points remain.
    double xy = 0, sx = 0, xx = 0;
    for (size_t i = 0; i < n; ++i) {
        // The exponential fit works on logarithms, while Worst measures residuals on the ratios
        // themselves.
        fitY[i] = exponential ? std::log(double(y[i])) : double(y[i]);
        xy += double(x[i]) * fitY[i];
        sx += x[i];
        xx += double(x[i]) * x[i];
    }
    std::vector<char> removed(n, 0);
    ClResidualGroups groups(x, y, n);
    // Each pass fits the remaining points and then removes the one farthest from that fit, so a
    // strong outlier stops pulling on the following passes.
    for (size_t remaining = n; remaining > keep; --remaining) {
        if (xx > kTiny)
            slope = float(exponential ? xy / xx : (xy - sx) / xx);
        else
            slope = 0.0f;
        const size_t at = groups.Worst(slope, exponential, n);
        // No residual is above 0, so removing more points would gain nothing; the result may then
        // hold more than keep points.
        if (at == n)
            break;
        groups.Remove(at);
        removed[at] = 1;
        // The same products that were added at the start are taken off, so fitY must stay
        // unchanged during the loop.
        xy -= double(x[at]) * fitY[at];
        sx -= x[at];
        xx -= double(x[at]) * x[at];
    }
    // The kept points are moved to the front in their old order, leaving x and y paired for the
    // caller.
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i)
        if (!removed[i]) {
            x[kept] = x[i];
            y[kept] = y[i];
            ++kept;
        }
    x.resize(kept);
    y.resize(kept);
    return true;
}

void AdjustRatioClusters(ClClusterPanel &clusters, const float *values, int n, std::vector<int> &labels, float f)
{
    if (clusters.GetClusterCount() < 3)
        return;
    auto mean = [&](int c) { return clusters.GetCluster(c)->centre; };
    auto seed = [&](int c) { return clusters.GetCluster(c)->seed; };
    // The normal cluster is the one whose mean ends nearest the normal seed, whatever number
    // k-means gave it; on a tie the lower number wins.
    const float s = seed(1);
    int best = 0;
    float d = std::fabs(mean(0) - s);
    for (int i = 1; i <= 2; ++i)
        if (std::fabs(mean(i) - s) < d) {
            best = i;
            d = std::fabs(mean(i) - s);
        }
    if (best != 1) {
        // Relabelling keeps the order high, normal, low. If cluster 0 is the normal one, 0 becomes
        // 1 and both 1 and 2 become 2; if it is cluster 2, 0 and 1 both become 0.
        for (int &label : labels)
            label = label == best ? 1 : (label < best ? 0 : 2);
        // The merge tests below read the means, which have to match the new labels first.
        clusters.UpdateClusterStats(values, n, labels);
    }
    const float e0 = std::fabs(seed(0) - seed(1));
    const float e2 = std::fabs(seed(2) - seed(1));
    // With ratio seeds 2, 1, 0.5 and a fraction of 0.4, the high cluster merges at a gap below 0.4
    // and the low one at a gap below 0.2. Both tests are settled before any label changes.
    const bool mergeHigh = std::fabs(mean(1) - mean(0)) < f * e0;
    const bool mergeLow = std::fabs(mean(1) - mean(2)) < f * e2;
    for (int &label : labels)
        if ((mergeHigh && label == 0) || (mergeLow && label == 2))
            label = 1;
    if (mergeHigh || mergeLow)
        clusters.UpdateClusterStats(values, n, labels);
}

std::vector<int> FindIndices(const std::vector<int> &values, int value)
{
    std::vector<int> found;
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] == value)
            found.push_back(int(i));
    return found;
}

// ---------------------------------------------------------------------------
// St_TrisomyMarkerStat

void St_TrisomyMarkerStat::Compute()
{
    const int scale = settings ? settings->AnalysisDataType : 0;
    float seeds[3];
    Seeds(scale, seeds);
    const int fixed[3] = {0, 0, 0};
    clusters = ClClusterPanel(seeds, fixed, 3);
    const int n = int(y.size());
    // Without usable points each label stays 1 and computed stays false, which the plot shows in
    // grey.
    labels.assign(size_t(n), 1);
    computed = false;
    if (n == 0)
        return;

    std::vector<float> t(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        t[size_t(i)] = MapTrisomyValue(y[size_t(i)], scale);
    // The first clustering uses uncorrected ratios and runs on a copy, so the final clustering
    // starts again from the plain seeds.
    ClClusterPanel first = clusters;
    std::vector<int> firstLabels;
    first.KMeans(t.data(), n, firstLabels);
    AdjustRatioClusters(first, t.data(), n, firstLabels, kMergeFraction);

    std::vector<float> xN, yN;
    // Only pairs taken as normal enter the fit; doubled alleles would be mistaken for an effect of
    // distance.
    for (int i = 0; i < n; ++i)
        if (firstLabels[size_t(i)] == 1) {
            xN.push_back(x[size_t(i)]);
            yN.push_back(y[size_t(i)]);
        }
    if (xN.empty())
        return;
    // The percentile works on a separate copy, so yN stays paired with xN whatever order the
    // selection leaves behind.
    std::vector<float> sorted = yN;
    // A median ratio at or below 1 selects the exponential model, which stays positive however
    // long the distance; a straight falling line would cross 0.
    exponentialModel = SelectPercentile(sorted, 50) <= 1.0f ? 1 : 0;
    // When corrected ratios are off, the slope keeps the value it already had.
    if (settings && settings->IsUseCorrectedRatio)
        FitTrimmedSlope(xN, yN, kKeepFraction, slope, exponentialModel);
    computed = true;

    std::vector<float> c(static_cast<size_t>(n));
    // The ratio is divided by the fit before it is mapped, since division removes the drift only
    // on the plain ratio scale.
    for (int i = 0; i < n; ++i)
        c[size_t(i)] = MapTrisomyValue(Corrected(y[size_t(i)], GetFitValue(x[size_t(i)])), scale);
    clusters.KMeans(c.data(), n, labels);
    AdjustRatioClusters(clusters, c.data(), n, labels, kMergeFraction);
}

float St_TrisomyMarkerStat::GetFitValue(float distance) const
{
    if (exponentialModel)
        return std::exp(std::min(slope * distance, kMaxExponent));
    const float v = 1.0f + slope * distance;
    // A line that passes through 0 yields 0.000001 here instead. Corrected divides only by values
    // larger than that, so such a point keeps its raw ratio.
    return std::fabs(v) < kTiny ? kTiny : v;
}

float St_TrisomyMarkerStat::GetPointValue(int i, bool forceCorrected) const
{
    if (i < 0 || size_t(i) >= y.size() || size_t(i) >= x.size())
        return 0;
    float v = y[size_t(i)];
    // forceCorrected gives the corrected value even while the plot shows raw ratios. Without
    // settings the value is corrected and stays on the ratio scale.
    const bool showRaw = settings && settings->IsShowInitData;
    if (!showRaw || forceCorrected)
        v = Corrected(v, GetFitValue(x[size_t(i)]));
    return MapTrisomyValue(v, settings ? settings->LayoutType : 0);
}

float St_TrisomyMarkerStat::GetThresholdValue(float distance, float threshold) const
{
    const bool showRaw = settings && settings->IsShowInitData;
    // In the raw view the limit bends with the fit: a limit of 1.4 where the fit is 0.9 becomes
    // 1.26. A raw point then lies on the same side of the curve as its corrected ratio does of the
    // limit.
    const float v = showRaw ? threshold * GetFitValue(distance) : threshold;
    return MapTrisomyValue(v, settings ? settings->LayoutType : 0);
}

// ---------------------------------------------------------------------------
// ClTrisomyUnit

ClTrisomyUnit::ClTrisomyUnit(ClSample *sample, std::vector<St_TrisomyMarkerStat> *markerStats,
                             const St_TrisomyAnalysisSettings *settings)
    : m_sample(sample), m_markerStats(markerStats), m_settings(settings)
{
}

int ClTrisomyUnit::MarkerCount() const
{
    // A missing sample or panel counts as no markers, which leaves the per-marker arrays empty and
    // the unit without results.
    return m_sample && m_sample->Panel ? m_sample->Panel->Loci.GetCount() : 0;
}

En_TrisomyType ClTrisomyUnit::GetType(int m) const
{
    return m >= 0 && size_t(m) < m_types.size() ? m_types[size_t(m)] : ttNone;
}

void ClTrisomyUnit::Analyze()
{
    // Analysis of a unit stops at the raw ratios, because correction needs the fits made from all
    // units together.
    SelectAlleles();
    ComputePairs();
}

bool ClTrisomyUnit::SelectAlleles()
{
    m_peaks.assign(size_t(MarkerCount()), {});
    for (int m = 0; m < int(m_peaks.size()); ++m)
        SelectMarkerAlleles(m);
    return true;
}

void ClTrisomyUnit::SelectMarkerAlleles(int m)
{
    // m_peaks is sized from the sample's panel, so this bound also stops the call before m_sample
    // is used when there is none.
    if (m < 0 || size_t(m) >= m_peaks.size())
        return;
    std::vector<St_AllelePeak *> &selected = m_peaks[size_t(m)];
    selected.clear();
    const auto &markerPeaks = m_sample->AlleleData.MarkerPeaks;
    if (size_t(m) >= markerPeaks.size())
        return;
    std::vector<St_AllelePeak *> called;
    for (St_AllelePeak *p : markerPeaks[size_t(m)])
        if (!p->Deleted)
            called.push_back(p);
    const int n = int(called.size());
    std::vector<int> heights(static_cast<size_t>(n)), order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        heights[size_t(i)] = called[size_t(i)]->Height;
    // Later peaks are measured against the first one accepted, so this order decides the reference
    // height. The sort works on the heights array, which is why the loop reads heights from the
    // peaks.
    ShellSortWithIndex<int>(heights.data(), order.data(), n, false);

    const int h0 = TruncToInt32(m_settings->MinPeakHeight);
    for (int i = 0; i < n; ++i) {
        St_AllelePeak *p = called[size_t(order[size_t(i)])];
        const size_t s = selected.size();
        if (s == 0) {
            // Until one peak is accepted, each next one faces this same test, so a confirmed low
            // peak can become the reference.
            if (p->Height > h0 || p->Confirmed)
                selected.push_back(p);
        } else if (s < size_t(kMaxSelected) &&
                   (float(p->Height) > float(selected[0]->Height) * m_settings->MinHeightRatio || p->Confirmed)) {
            // With a reference height of 1000 and a ratio of 0.15 a peak must exceed 150.
            // Confirmation overrides the ratio but not the limit of 11 peaks.
            selected.push_back(p);
        }
    }
    // Sorting by position has to wait until the selection is complete, because selected[0] is the
    // reference until then. Afterwards the pairs run from the shorter to the longer fragment.
    for (size_t i = 0; i < selected.size(); ++i)
        for (size_t j = i + 1; j < selected.size(); ++j)
            if (selected[j]->Position < selected[i]->Position)
                std::swap(selected[i], selected[j]);
}

void ClTrisomyUnit::ComputePairs()
{
    m_distances.assign(m_peaks.size(), {});
    m_rawRatios.assign(m_peaks.size(), {});
    for (int m = 0; m < int(m_peaks.size()); ++m)
        ComputeMarkerPairs(m);
}

void ClTrisomyUnit::ComputeMarkerPairs(int m)
{
    if (m < 0 || size_t(m) >= m_peaks.size() || size_t(m) >= m_distances.size())
        return;
    std::vector<int> &distances = m_distances[size_t(m)];
    std::vector<float> &ratios = m_rawRatios[size_t(m)];
    distances.clear();
    ratios.clear();
    const std::vector<St_AllelePeak *> &peaks = m_peaks[size_t(m)];
    const bool byArea = m_settings->QuantifyByMethod == 1;
    auto quantity = [&](const St_AllelePeak *p) { return float(byArea ? p->Area : p->Height); };
    // Pairs come in the order (0,1), (0,2), (1,2), giving n(n-1)/2 entries. ClassifyMarker counts
    // on this when it reads the first two ratios of three peaks. Distances are not negative
    // because the peaks are sorted.
    for (size_t j = 0; j + 1 < peaks.size(); ++j)
        for (size_t k = j + 1; k < peaks.size(); ++k) {
            distances.push_back(peaks[k]->Position - peaks[j]->Position);
            ratios.push_back(m_settings->IsDevidedByLargerSize ? PairRatio(quantity(peaks[j]), quantity(peaks[k]))
                                                               : PairRatio(quantity(peaks[k]), quantity(peaks[j])));
        }
}

void ClTrisomyUnit::CorrectRatios()
{
    // A differing marker count means the statistics were not built for these peaks, and the
    // corrected ratios are then left as they are.
    if (!m_markerStats || m_rawRatios.size() != m_markerStats->size())
        return;
    m_correctedRatios.assign(m_rawRatios.size(), {});
    for (int m = 0; m < int(m_rawRatios.size()); ++m)
        CorrectMarkerRatios(m);
}

void ClTrisomyUnit::CorrectMarkerRatios(int m)
{
    if (m < 0 || size_t(m) >= m_rawRatios.size() || !m_markerStats || size_t(m) >= m_markerStats->size())
        return;
    if (m_correctedRatios.size() < m_rawRatios.size())
        m_correctedRatios.resize(m_rawRatios.size());
    const St_TrisomyMarkerStat &stat = (*m_markerStats)[size_t(m)];
    std::vector<float> &corrected = m_correctedRatios[size_t(m)];
    // Starting from the raw ratios makes a repeated call harmless, since a correction is never
    // applied twice. A raw ratio of 0.81 where the fit is 0.9 becomes 0.9.
    corrected = m_rawRatios[size_t(m)];
    for (size_t k = 0; k < corrected.size() && k < m_distances[size_t(m)].size(); ++k) {
        corrected[k] = Corrected(corrected[k], stat.GetFitValue(float(m_distances[size_t(m)][k])));
    }
}

void ClTrisomyUnit::Classify()
{
    m_types.assign(m_peaks.size(), ttNone);
    m_ratioScore.assign(m_peaks.size(), 0.0f);
    m_tScore.assign(m_peaks.size(), 0.0f);
    for (int m = 0; m < int(m_peaks.size()); ++m)
        ClassifyMarker(m);
}

void ClTrisomyUnit::ClassifyMarker(int m)
{
    if (m < 0 || size_t(m) >= m_peaks.size())
        return;
    // Lets a single marker be classified before Classify has sized the result arrays.
    if (m_types.size() < m_peaks.size()) {
        m_types.resize(m_peaks.size(), ttNone);
        m_ratioScore.resize(m_peaks.size(), 0.0f);
        m_tScore.resize(m_peaks.size(), 0.0f);
    }
    float &ratioScore = m_ratioScore[size_t(m)];
    float &tScore = m_tScore[size_t(m)];
    En_TrisomyType &type = m_types[size_t(m)];
    ratioScore = tScore = 0;
    type = ttNone;
    const size_t n = m_peaks[size_t(m)].size();
    const std::vector<float> *ratios = nullptr;
    // Corrected ratios are preferred; raw ones stand in when the correction has not run or left
    // nothing for this marker.
    if (size_t(m) < m_correctedRatios.size() && !m_correctedRatios[size_t(m)].empty())
        ratios = &m_correctedRatios[size_t(m)];
    else if (size_t(m) < m_rawRatios.size())
        ratios = &m_rawRatios[size_t(m)];
    // No peaks, one peak, and four or more are decided by the count alone, with both scores left
    // at 0.
    if (n == 0 || n == 1 || n >= 4) {
        type = n == 0 ? ttNone : (n == 1 ? ttSingle : ttUnknown);
        return;
    }
    // The ratios must belong to the present peaks; if the pairs were not recomputed after a new
    // selection and the count differs, the marker stays without a type.
    if (!ratios || ratios->size() != n * (n - 1) / 2)
        return;
    if (n == 2) {
        const int scale = m_settings->AnalysisDataType;
        // Without three clusters the seeds of the scale stand in, with no spread.
        float seeds[3];
        Seeds(scale, seeds);
        const ClClusterPanel *clusters = nullptr;
        if (m_markerStats && size_t(m) < m_markerStats->size() &&
            (*m_markerStats)[size_t(m)].clusters.GetClusterCount() >= 3)
            clusters = &(*m_markerStats)[size_t(m)].clusters;
        auto seed = [&](int c) { return clusters ? clusters->GetCluster(c)->seed : seeds[c]; };
        auto count = [&](int c) { return clusters ? clusters->GetCluster(c)->count : 0; };
        auto sd = [&](int c) { return clusters ? clusters->GetCluster(c)->sd : 0.0f; };
        const float r = (*ratios)[0];
        const float v = MapTrisomyValue(r, scale);
        bool few = count(1) < 3;
        // The value is scored against the high cluster above the normal seed and against the low
        // cluster otherwise.
        const int side = v > seed(1) ? 0 : 2;
        const float k = side == 0 ? 2.0f : 0.5f;
        few = few || count(side) < 3;
        // Distance from normal over distance from the doubled seed, so a score above 1 lies nearer
        // to the doubled one. On the ratio scale 1.8 scores about 0.8 / 0.2 = 4. The small terms
        // prevent a division by zero at a seed.
        ratioScore = (std::fabs(v - seed(1)) + kTiny) / (std::fabs(v - seed(side)) + kTiny);
        // A cluster without spread scores as the ratio does.
        if (few || sd(1) <= 0.0f || sd(side) <= 0.0f)
            tScore = ratioScore;
        else
            tScore = (std::fabs(v - seed(1)) / sd(1) + kSmall) / (std::fabs(v - seed(side)) / (k * sd(side)) + kSmall);
        ratioScore = CapScore(ratioScore);
        tScore = CapScore(tScore);
        // The type depends on the ratio limits alone; the scores do not influence it.
        const float lower = m_settings->LowerRatio, upper = m_settings->UpperRatio;
        // Which peak is the denominator turns the meaning round: when the longer peak divides, a
        // high ratio means the shorter allele is doubled. With an upper limit of 1.4, a ratio of
        // 1.9 is then ttShorterDouble.
        if (m_settings->IsDevidedByLargerSize)
            type = r > upper ? ttShorterDouble : (r < lower ? ttLongerDouble : ttNormal);
        else
            type = r < lower ? ttShorterDouble : (r > upper ? ttLongerDouble : ttNormal);
        return;
    }
    type = ttTriallelic;
    // Both ratios share the first peak, so with 1 for that peak they describe the three
    // quantities, or their reciprocals when the longer peak divides.
    float s[3] = {(*ratios)[0], (*ratios)[1], 1.0f};
    std::sort(s, s + 3);
    // Evenness raises the score. Values 1, 2, 3 give a = 1 and b = 2/3, so about 1.5, while three
    // equal values give a = 1 and b = 0.00001, about 100000 before the cap.
    const float a = Quotient(s[0] + s[2], s[1]) - 1.0f + kSmall;
    const float b = (Quotient(s[2], s[0]) - 1.0f) / 3.0f + kSmall;
    ratioScore = tScore = CapScore(Quotient(a, b));
}

std::string ClTrisomyUnit::GetCellText(int kind, int m) const
{
    if (m < 0 || size_t(m) >= m_peaks.size())
        return {};
    const std::vector<St_AllelePeak *> &peaks = m_peaks[size_t(m)];
    std::vector<std::string> texts;
    switch (kind) {
    case trcAlleleCount:
        return size_t(m) < m_types.size() ? TrisomyAlleleCountText(m_types[size_t(m)]) : "";
    case trcTrisomyType:
        return size_t(m) < m_types.size() ? TrisomyTypeText(m_types[size_t(m)]) : "";
    case trcAlleleName:
        for (const St_AllelePeak *p : peaks) {
            std::string label = p->GetLabel();
            // Peaks without a usable allele name are shown by their size, so each selected peak
            // still has an entry.
            texts.push_back(label.empty() || label == "OL" ? p->GetSizeText() : label);
        }
        return JoinTexts(texts, ":");
    case trcPeakHeight:
    case trcPeakArea:
        for (const St_AllelePeak *p : peaks)
            texts.push_back(std::to_string(kind == trcPeakHeight ? p->Height : p->Area));
        return JoinTexts(texts, ":");
    case trcPeakRatio:
        // Three peaks have several ratios and one cell, so the ratio is shown for pairs only, and
        // only once it has been corrected.
        if (peaks.size() == 2 && size_t(m) < m_correctedRatios.size() && !m_correctedRatios[size_t(m)].empty())
            return FloatToText(m_correctedRatios[size_t(m)][0], 2);
        return {};
    case trcPeakStartEnd:
        for (const St_AllelePeak *p : peaks)
            texts.push_back(FloatToText(p->Start / 10.0, 1) + "-" + FloatToText(p->End / 10.0, 1));
        return JoinTexts(texts, " : ");
    case trcTrisomyScore:
        // Three peaks show the same number under either method, since ClassifyMarker gives both
        // scores one value.
        if (peaks.size() >= 2 && size_t(m) < m_tScore.size())
            return FloatToText(m_settings->AnalysisMethod == 1 ? m_ratioScore[size_t(m)] : m_tScore[size_t(m)], 2);
        return {};
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------
// ClTrisomy

ClTrisomy::ClTrisomy() = default;

ClTrisomy::~ClTrisomy()
{
    m_markerStats.clear();
    Clear();
}

void ClTrisomy::AnalyzeUnits()
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->Analyze();
}

void ClTrisomy::ComputeMarkerStats()
{
    // Everything is rebuilt, so slopes entered through ApplyTrisomyStatDialog are lost.
    m_markerStats.clear();
    if (GetCount() == 0 || !GetItem(0)->GetSample() || !GetItem(0)->GetSample()->Panel)
        return;
    // The first unit's panel defines the markers for all, so marker m must mean the same locus in
    // every unit.
    ClPanel *panel = GetItem(0)->GetSample()->Panel;
    m_markerStats.resize(size_t(panel->Loci.GetCount()));
    for (int m = 0; m < int(m_markerStats.size()); ++m)
        m_markerStats[size_t(m)].locus = panel->Loci.GetItem(m);
    for (int u = 0; u < GetCount(); ++u) {
        const ClTrisomyUnit *unit = GetItem(u);
        const auto &distances = unit->GetDistances();
        const auto &ratios = unit->GetRawRatios();
        for (size_t m = 0; m < m_markerStats.size() && m < distances.size(); ++m)
            for (size_t k = 0; k < distances[m].size(); ++k) {
                St_TrisomyMarkerStat &stat = m_markerStats[m];
                stat.x.push_back(float(distances[m][k]));
                // Distances and ratios are filled pairwise in ComputeMarkerPairs, so index k is
                // valid in both.
                stat.y.push_back(ratios[m][k]);
                // The unit is recorded by its place in the list; changing the list makes these
                // numbers outdated until the statistics are built again.
                stat.unitIndex.push_back(u);
            }
    }
    for (St_TrisomyMarkerStat &stat : m_markerStats) {
        // Set before Compute, which reads the scale and the correction switch from it. It points
        // at a member, so the statistics depend on this object staying in place.
        stat.settings = &m_settings;
        stat.Compute();
    }
}

void ClTrisomy::CorrectRatios()
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->CorrectRatios();
}

void ClTrisomy::Classify()
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->Classify();
}

void ClTrisomy::SelectMarkerAlleles(int m)
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->SelectMarkerAlleles(m);
}

void ClTrisomy::ComputeMarkerPairs(int m)
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->ComputeMarkerPairs(m);
}

void ClTrisomy::CorrectMarkerRatios(int m)
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->CorrectMarkerRatios(m);
}

void ClTrisomy::ClassifyMarker(int m)
{
    for (ClTrisomyUnit *unit : GetVector())
        unit->ClassifyMarker(m);
}

void ClTrisomy::UpdateStatLabels()
{
    for (size_t m = 0; m < m_markerStats.size(); ++m) {
        St_TrisomyMarkerStat &stat = m_markerStats[m];
        for (size_t i = 0; i < stat.unitIndex.size() && i < stat.labels.size(); ++i) {
            const int u = stat.unitIndex[i];
            const En_TrisomyType type = u >= 0 && u < GetCount() ? GetItem(u)->GetType(int(m)) : ttNone;
            // Replaces the cluster labels by the final call, keeping their meaning of 0, 1 and 2.
            // Pairs from units with three or more peaks become -1, because no single pair decides
            // their type.
            stat.labels[i] = type == ttShorterDouble ? 2 : (type == ttLongerDouble ? 0 : (type == ttNormal ? 1 : -1));
        }
    }
}

void ClTrisomy::ReanalyzeMarker(int m)
{
    // Follows the order of Run for one marker but keeps the existing fit and clusters, so an
    // edited peak is judged against the statistics as they stood and the plotted points do not
    // move.
    SelectMarkerAlleles(m);
    ComputeMarkerPairs(m);
    CorrectMarkerRatios(m);
    ClassifyMarker(m);
    UpdateStatLabels();
}

void ClTrisomy::Run()
{
    // Every step needs the one before: the statistics pool raw ratios of all units, the correction
    // needs their fits, the classification needs corrected ratios and clusters, and the labels
    // need the types.
    AnalyzeUnits();
    ComputeMarkerStats();
    CorrectRatios();
    Classify();
    UpdateStatLabels();
}

int ClTrisomy::IndexOfUnit(const ClTrisomyUnit *unit) const { return IndexOf(unit); }

ClTrisomyUnit *ClTrisomy::AddSample(ClSample *sample)
{
    // The unit keeps pointers to this object's statistics and settings, so it must not be used
    // after this object is gone.
    auto *unit = Add(new ClTrisomyUnit(sample, &m_markerStats, &m_settings));
    // Only peaks and raw ratios are ready after this; the new unit has no type and no share in the
    // statistics until Run.
    unit->Analyze();
    return unit;
}
