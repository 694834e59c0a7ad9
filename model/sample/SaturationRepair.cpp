// Detection and repair of saturated (clipped) peaks of the raw-trace layer.

#include "analysis/core/PeakFinding.h"
#include "analysis/core/StandardPeaks.h"
#include "model/sample/MatrixData.h"
#include "model/wmbind/WavemillBinding.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

using Channels = std::vector<std::vector<int>>;

// A fitted top: the quadratic, or the Gaussian when its fit succeeded.
struct St_TopModel {
    double c[3] = {};
    bool gaussian = false;
    double centre = 0, sigma = 1, height = 0;

    double operator()(double x) const
    {
        if (gaussian)
            return height * std::exp(-(x - centre) * (x - centre) / (2 * sigma * sigma));
        return c[0] + c[1] * x + c[2] * x * x;
    }
};

// The tolerance scales with height: 10000 accepts 9500 to 10500.
bool WithinFivePercent(int value, int height) { return std::abs(value - height) <= 0.05 * height; }

// Finds candidate tops, sorts them into kinds, settles conflicts and then rebuilds the traces.
// Peaks are sought in I, an integer copy made in the constructor, while repairs write to F, so one
// repair does not change what was detected for another.
class ClSaturationRepair {
public:
    ClSaturationRepair(DynMatrix &traces, int standardDye, int dataStart, int dataEnd)
        : F(traces), m_standardDye(standardDye), m_rows(traces.GetRowCount()), m_scans(traces.GetColCount()),
          m_first(std::max(0, dataStart)), m_last(dataEnd < 0 ? m_scans : std::min(dataEnd, m_scans))
    {
        I.resize(size_t(m_rows));
        for (int c = 0; c < m_rows; ++c) {
            const float *row = F.GetRow(c); // assign truncates each value to int
            I[size_t(c)].assign(row, row + m_scans);
        }
    }

    // False when no candidate survives the height filter (nothing changed).
    bool Run(std::vector<ST_SaturatePeak> &records, std::vector<ST_PeakUnderSaturate> &under)
    {
        if (!FindCandidates(records))
            return false;
        Classify(records);
        ResolveConflicts(records);
        // Notes what the other dyes show at the centre of each top, before any trace is altered.
        // RebuildSaturatedTop uses these values to estimate the lost height.
        for (const ST_SaturatePeak &r : records) {
            if (!r.Keep || !r.Repair)
                continue;
            const int centre = (r.RepairStart + r.RepairEnd) / 2;
            for (int c = 0; c < m_rows; ++c) {
                if (c == r.Dye)
                    continue;
                ST_PeakUnderSaturate u;
                u.FlatStart = r.FlatStart;
                u.FlatEnd = r.FlatEnd;
                u.Channel = c;
                u.Shown = 1;
                u.Value = centre >= 0 && centre < m_scans ? I[size_t(c)][size_t(centre)] : 0;
                u.RepairStart = r.RepairStart;
                u.RepairEnd = r.RepairEnd;
                u.Centre = centre;
                under.push_back(u);
            }
        }
        // Tops come first: their lift is measured against the other dyes at the flat ends, and
        // RebuildChannel overwrites those columns.
        for (ST_SaturatePeak &r : records)
            if (r.Keep && r.Repair)
                RebuildSaturatedTop(F, r, under);
        for (const ST_PeakUnderSaturate &u : under)
            RebuildChannel(u);
        return true;
    }

private:
    bool FindCandidates(std::vector<ST_SaturatePeak> &records)
    {
        std::vector<int> positions, heights, starts, ends;
        int maxH = 0;
        for (int c = 0; c < m_rows; ++c) {
            if (!FindPeaksByPercent(I[size_t(c)], m_first, m_last, positions, heights, 80, 15))
                continue;
            FindPeakBounds(I[size_t(c)], positions, starts, ends, 3, 30);
            for (size_t k = 0; k < positions.size(); ++k) {
                ST_SaturatePeak r;
                r.Position = positions[k];
                r.Height = heights[k];
                r.Dye = c;
                r.PeakStart = starts[k];
                r.PeakEnd = ends[k];
                records.push_back(r);
                maxH = std::max(maxH, r.Height);
            }
        }
        if (records.empty())
            return false;
        m_maxHeight = maxH;
        // The limit is 60 percent of the tallest peak but at least 4000. A maximum of 20000 keeps
        // peaks from 12000 up, one of 5000 keeps them from 4000 up.
        std::erase_if(records, [maxH](const ST_SaturatePeak &r) { return r.Height < 0.6 * maxH || r.Height < 4000; });
        if (records.empty())
            return false;
        // Drops the middle one of three close tops of similar height in one dye, such as scans
        // 100, 104 and 108, leaving the outer two for ClassifySplit. Going backwards keeps the
        // indexes still to be visited valid after an erase.
        for (int q = int(records.size()) - 2; q >= 1; --q) {
            const ST_SaturatePeak &a = records[size_t(q - 1)], &b = records[size_t(q)], &c = records[size_t(q + 1)];
            if (a.Dye == b.Dye && b.Dye == c.Dye && std::abs(double(b.Height) / a.Height - 1) < 0.3 &&
                std::abs(double(b.Height) / c.Height - 1) < 0.3 && b.Position - a.Position < 6 &&
                c.Position - b.Position < 6)
                records.erase(records.begin() + q);
        }
        return true;
    }

    bool PullUpSupport(int dye, int from, int to, int height) const
    {
        return HasCrossDyePeakAtFlatTop(I, dye, from, to, height);
    }

    // No range check; callers keep s inside the trace.
    int At(int c, int s) const { return I[size_t(c)][size_t(s)]; }

    // Tries the kinds in order: 0 split, 1 flat, 2 domed. The first that fits wins, and a record
    // fitting none is given neither Keep nor Repair. The domed test is open only to peaks above 80
    // percent of the tallest.
    void Classify(std::vector<ST_SaturatePeak> &records) const
    {
        for (size_t u = 0; u < records.size(); ++u) {
            ST_SaturatePeak &r = records[u];
            if (ClassifySplit(records, u)) {
                ++u; // the record after a split top stays unclassified
                continue;
            }
            if (ClassifyFlat(r))
                continue;
            if (r.Height > 0.8 * m_maxHeight)
                ClassifyDomed(r);
        }
    }

    // Treats two tops of one dye less than 26 scans apart, each above 70 percent of the other, as
    // the shoulders of one clipped peak. The first such partner decides; if PullUpSupport fails
    // for it, no later one is tried.
    bool ClassifySplit(std::vector<ST_SaturatePeak> &records, size_t u) const
    {
        ST_SaturatePeak &r = records[u];
        for (size_t w = u + 1; w < records.size(); ++w) {
            const ST_SaturatePeak &o = records[w];
            if (o.Dye != r.Dye || o.Position - r.Position >= 26 || !(o.Height > 0.7 * r.Height) ||
                !(r.Height > 0.7 * o.Height))
                continue;
            const int L = std::min(r.Position, o.Position), R = std::max(r.Position, o.Position);
            if (!PullUpSupport(r.Dye, L, R, r.Height))
                return false;
            const int hL = L == r.Position ? r.Height : o.Height, hR = R == o.Position ? o.Height : r.Height;
            // The search goes outwards by 40 percent of the gap, so 8 scans for tops 20 apart. It
            // keeps the farthest scan still above 95 percent of the shoulder and does not stop at
            // a dip.
            const int reach = static_cast<int>(0.4 * (R - L) + 0.5);
            int start = L;
            for (int s = L; s > std::max(L - reach, 0); --s)
                if (At(r.Dye, s) > 0.95 * hL)
                    start = s;
            int end = R;
            for (int s = R; s <= std::min(R + reach, m_scans - 1); ++s)
                if (At(r.Dye, s) > 0.95 * hR)
                    end = s;
            r.RepairStart = start;
            r.RepairEnd = end;
            r.FlatStart = r.Position;
            r.FlatEnd = o.Position;
            // The record now stands for the whole peak, so it takes the partner's end;
            // RebuildSaturatedTop needs the repair range to lie inside the peak.
            r.PeakEnd = o.PeakEnd;
            r.Kind = 0;
            r.Keep = 1;
            r.Repair = 1;
            return true;
        }
        return false;
    }

    bool ClassifyFlat(ST_SaturatePeak &r) const
    {
        const float *row = F.GetRow(r.Dye);
        int s = r.Position + 1;
        while (s < r.Position + 10 && s < m_scans && row[s] >= r.Height)
            ++s;
        // A plateau must cover 2 to 9 scans, counted from Position, and end before the trace does.
        // For Position 500, s is 502 to 509 and the last flat scan is s - 1.
        if (s >= r.Position + 10 || s >= m_scans || s - r.Position < 2)
            return false;
        int start = r.Position;
        // The repair range may reach two scans beyond the plateau on either side where values are
        // within 5 percent. Searching from the outside in makes the first hit the widest.
        for (int x = std::max(0, r.Position - 2); x <= r.Position; ++x)
            if (WithinFivePercent(At(r.Dye, x), r.Height)) {
                start = x;
                break;
            }
        int end = s - 1;
        for (int x = std::min(m_scans - 1, s + 1); x >= s - 1; --x)
            if (WithinFivePercent(At(r.Dye, x), r.Height)) {
                end = x;
                break;
            }
        r.FlatStart = r.Position;
        r.FlatEnd = s - 1;
        r.RepairStart = std::max(0, start);
        r.RepairEnd = std::min(m_scans - 1, end);
        r.Kind = 1;
        r.Keep = 1;
        r.Repair = 1;
        return true;
    }

    void ClassifyDomed(ST_SaturatePeak &r) const
    {
        const int p = r.Position;
        std::optional<int> a, b;
        for (int x = std::max(p - 5, 0); x <= p - 1 && !a; ++x)
            if (WithinFivePercent(At(r.Dye, x), r.Height))
                a = x;
        for (int x = std::min(p + 5, m_scans - 1) - 1; x >= p + 1 && !b; --x)
            if (WithinFivePercent(At(r.Dye, x), r.Height))
                b = x;
        // The dome must be centred on its top: with Position 500, the edges 497 and 504 have the
        // midpoint 500 and pass.
        if (!a || !b || std::abs((*a + *b) / 2 - p) > 1 || !PullUpSupport(r.Dye, *a, *b, r.Height))
            return;
        r.Kind = 2;
        r.Keep = 1;
        r.FlatStart = *a;
        r.FlatEnd = *b;
        // The repair range runs to the nearest scan on each side that has dropped to 90 percent of
        // the top, or to the 8-scan limit if there is none.
        const int t = static_cast<int>(0.9 * At(r.Dye, p));
        const int leftBound = std::max(0, p - 8), rightBound = std::min(m_scans, p + 8);
        r.RepairStart = leftBound;
        for (int x = p - 1; x > leftBound; --x)
            if (At(r.Dye, x) <= t) {
                r.RepairStart = x;
                break;
            }
        r.RepairEnd = rightBound;
        for (int x = p + 1; x < rightBound; ++x)
            if (At(r.Dye, x) <= t) {
                r.RepairEnd = x;
                break;
            }
        r.Repair = 1;
    }

    static void ResolveConflicts(std::vector<ST_SaturatePeak> &records)
    {
        const size_t n = records.size();
        // The tests use the flags as they were at the start, so a record dropped in this loop can
        // still rule out others and the order does not matter.
        std::vector<uint8_t> kept(n);
        for (size_t i = 0; i < n; ++i)
            kept[i] = records[i].Keep;
        for (size_t i = 0; i < n; ++i) {
            if (!kept[i])
                continue;
            for (size_t j = 0; j < n; ++j)
                if (kept[j] && records[j].Dye != records[i].Dye && records[j].Position >= records[i].FlatStart &&
                    records[j].Position <= records[i].FlatEnd && records[j].Height > records[i].Height)
                    records[i].Keep = 0;
        }
        auto overlaps = [](const ST_SaturatePeak &a, const ST_SaturatePeak &b) {
            return a.RepairStart > b.RepairStart && a.RepairStart <= b.RepairEnd;
        };
        std::vector<uint8_t> clash(n, 0);
        // Two kept records of one dye with overlapping repair ranges both go unrepaired, since
        // each would rewrite scans the other needs. They stay listed with Keep set.
        for (size_t i = 0; i < n; ++i)
            for (size_t j = i + 1; j < n; ++j)
                if (records[i].Keep && records[j].Keep && records[i].Dye == records[j].Dye &&
                    (overlaps(records[i], records[j]) || overlaps(records[j], records[i])))
                    clash[i] = clash[j] = 1;
        for (size_t i = 0; i < n; ++i)
            if (clash[i])
                records[i].Repair = 0;
        for (size_t i = 0; i + 1 < n; ++i) {
            ST_SaturatePeak &a = records[i];
            if (!a.Keep || !a.Repair)
                continue;
            // When the repair ranges of two dyes nest, the higher Kind gives way: a domed top (2)
            // yields to a flat (1) or split one (0). Pairs of the same kind are left as they are.
            for (size_t j = i + 1; j < n; ++j) {
                ST_SaturatePeak &b = records[j];
                if (!b.Keep || !b.Repair || b.Dye == a.Dye || b.Kind == a.Kind)
                    continue;
                const bool contains = b.RepairStart <= a.RepairStart && b.RepairEnd >= a.RepairEnd;
                const bool within = b.RepairStart >= a.RepairStart && b.RepairEnd <= a.RepairEnd;
                if (!contains && !within)
                    continue;
                (a.Kind > b.Kind ? a : b).Repair = 0;
                break;
            }
        }
    }

    // Bridges the repair range of another dye with a straight line, fits a curve through the line
    // and both flanks, and writes the curve over it. The standard dye, a one-scan flat stretch and
    // ranges near the trace ends are left alone.
    void RebuildChannel(const ST_PeakUnderSaturate &u)
    {
        const int A = u.RepairStart, B = u.RepairEnd, c = u.Channel;
        if (!u.Shown || c == m_standardDye || u.FlatStart == u.FlatEnd || A <= 4 || B >= m_scans - 5 || c < 0 ||
            c >= m_rows)
            return;
        float *row = F.GetRow(c);
        // The number of steps from A - 1 to B + 1. For A = 100 and B = 108 it is 10, so scan 100
        // gets a tenth of the rise and scan 109 keeps its own value.
        const int k = B - A + 2;
        const float before = row[A - 1], after = row[B + 1];
        for (int x = A; x <= B + 1; ++x)
            row[x] = before + float(x - (A - 1)) * (after - before) / float(k);
        const int half = k / 2;
        std::vector<double> xs, ys;
        auto add = [&](int x) {
            xs.push_back(x);
            ys.push_back(row[x]);
        };
        for (int x = std::max(A - half, 0); x <= A - 1; ++x)
            add(x);
        for (int x = A; x <= B; x += 2)
            add(x);
        for (int x = B + 1; x <= std::min(B + half, m_scans - 1); ++x)
            add(x);
        St_TopModel model;
        bool fitted = wmbind::QuadraticFit_Float(xs.data(), ys.data(), int32_t(xs.size()), model.c, 0) == 1;
        double g[3] = {double(u.Centre), 0, 0};
        // The Gaussian replaces the quadratic when both succeed. Its centre stays at u.Centre;
        // only width and height are taken from the fit.
        if (wmbind::GaussFit_Float(xs.data(), ys.data(), int32_t(xs.size()), g, 0, 0) == 1) {
            model.gaussian = true;
            model.centre = u.Centre;
            model.sigma = g[1];
            model.height = g[2];
            fitted = true;
        }
        // If neither fit works, the straight line already written stays in the trace.
        if (!fitted || A - 2 < 0 || B + 2 >= m_scans)
            return;
        for (int x = A - 2; x <= B + 2; ++x)
            row[x] = static_cast<float>(model(x));
    }

    DynMatrix &F;
    Channels I;
    int m_standardDye, m_rows, m_scans, m_first, m_last;
    int m_maxHeight = 0;
};

} // namespace

// Estimates the true top from the other dyes, fits a curve through that point and up to five scans
// on each flank, and replaces the repair range with it. The early returns come before the first
// write, so they leave the trace as it was.
void RebuildSaturatedTop(DynMatrix &F, ST_SaturatePeak &r, const std::vector<ST_PeakUnderSaturate> &under)
{
    const int A = r.RepairStart, B = r.RepairEnd, d = r.Dye;
    const int scans = F.GetColCount();
    if (A <= 4 || B >= scans - 5) {
        r.Repair = 0;
        return;
    }
    double lift = 0;
    // under holds entries for several tops; a centre between A and B picks those for this one. A
    // value of 900 with 500 and 700 at the flat ends adds 300.
    for (const ST_PeakUnderSaturate &u : under) {
        if (u.Channel == d || u.Centre < A || u.Centre > B)
            continue;
        const float *row = F.GetRow(u.Channel);
        lift += u.Value - static_cast<int>((row[r.FlatEnd] + row[r.FlatStart]) / 2);
    }
    // The fit needs flanks, so the peak must reach beyond the repair range on both sides.
    if (lift < 0 || r.PeakStart >= A || B >= r.PeakEnd)
        return;
    float *row = F.GetRow(d);
    const int m = (A + B) / 2;
    const int top = static_cast<int>(row[m] + lift);
    if (top > 60000)
        return;
    std::vector<double> xs, ys;
    for (int x = std::max({0, A - 5, r.PeakStart}); x <= A - 1; ++x) {
        xs.push_back(x);
        ys.push_back(row[x]);
    }
    xs.push_back(m);
    ys.push_back(top);
    for (int x = B + 1; x <= std::min(B + 5, r.PeakEnd); ++x) {
        xs.push_back(x);
        ys.push_back(row[x]);
    }
    St_TopModel model;
    // The quadratic has to succeed even though a Gaussian may replace it, because its value at the
    // centre goes into the Gaussian fit.
    if (wmbind::QuadraticFit_Float(xs.data(), ys.data(), int32_t(xs.size()), model.c, 0) != 1) {
        r.Repair = 0; // no usable model: the top stays as it is
        return;
    }
    r.RebuiltHeight = top;
    const double atCentre = model(m);
    double g[3] = {double(m), double(B - A), 0};
    if (wmbind::GaussFit_Float(xs.data(), ys.data(), int32_t(xs.size()), g, atCentre, 5 * atCentre) == 1) {
        model.gaussian = true;
        model.centre = m;
        model.sigma = g[1];
        model.height = g[2];
    }
    const double L = A - 2, R = B + 2;
    // The curve's offsets from the trace just outside the range are blended in linearly, so the
    // new top joins the flanks. For A = 100 and B = 108, scan 100 gets 10/12 of the left offset
    // and 2/12 of the right.
    const double leftOffset = row[A - 1] - model(A - 1), rightOffset = row[B + 1] - model(B + 1);
    for (int x = A; x <= B; ++x)
        row[x] = static_cast<float>(model(x) + ((R - x) * leftOffset + (x - L) * rightOffset) / (R - L));
    // Done after the loop, as each border scan becomes the mean of a new value and an untouched
    // one.
    row[A - 1] = (row[A] + row[A - 2]) / 2;
    row[B + 1] = (row[B + 2] + row[B]) / 2;
}

void ClMatrixData::RepairSaturation(int standardDye)
{
    std::vector<ST_SaturatePeak> saturated;
    std::vector<ST_PeakUnderSaturate> under;
    RepairSaturation(standardDye, saturated, under);
}

void ClMatrixData::RepairSaturation(int standardDye, std::vector<ST_SaturatePeak> &saturated,
                                    std::vector<ST_PeakUnderSaturate> &under)
{
    if (Traces.GetRowCount() == 0 || Traces.GetColCount() == 0)
        return;
    std::vector<ST_SaturatePeak> records;
    std::vector<ST_PeakUnderSaturate> below;
    ClSaturationRepair repair(Traces, standardDye, DataStart, DataEnd);
    if (!repair.Run(records, below))
        return;
    // Only kept records go into the layer, while the caller's list receives the dropped candidates
    // as well.
    for (const ST_SaturatePeak &r : records)
        if (r.Keep)
            SaturatedPeaks.push_back(r);
    PeaksUnderSaturation = below;
    saturated.insert(saturated.end(), records.begin(), records.end());
    under.insert(under.end(), below.begin(), below.end());
}
