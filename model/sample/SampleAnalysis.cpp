// The analysis steps of one sample: raw-data processing, size calling (with
// the MegaBACE scan-axis correction), the calibration check, ladder matching,
// allele calling and the per-dye intensity normalisation.

#include "analysis/core/DataFit.h"
#include "analysis/core/Interpolation.h"
#include "analysis/core/SizeMatching.h"
#include "model/sample/ProjectHooks.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandard.h"
#include "settings/DataProcOption.h"

#include <algorithm>
#include <cmath>

namespace {

// Trace value at a fractional column, truncated; 0 outside the trace.
int ValueAt(const float *row, int width, double z)
{
    // The cast cuts towards zero, so -0.4 would become column 0; testing z itself keeps negative
    // positions out.
    const int i = static_cast<int>(z);
    return z >= 0 && i < width ? static_cast<int>(row[i]) : 0;
}

// Height of the point above the lowest value within five columns, taken on each side and averaged.
// A height of 1000 with lows of 400 and 600 gives (600 + 400) / 2 = 500. A side with no lower
// value counts as 0.
int Prominence(const float *row, int width, double z)
{
    if (z < 0 || z >= width)
        return 0;
    const float h = row[static_cast<int>(z)];
    int left = 0, right = 0;
    for (int x = std::max(0, static_cast<int>(z - 5)); x < z; ++x)
        left = std::max(left, static_cast<int>(h - row[x]));
    for (int x = std::min(width - 1, static_cast<int>(z + 5)); x > z; --x)
        right = std::max(right, static_cast<int>(h - row[x]));
    return (left + right) / 2;
}

} // namespace

// Turns a size in tenths into a scan; points hold the scan in x and the size in y, sorted by size.
// Without an exact hit it interpolates between neighbours: (2000, 4000) and (2200, 4500) put 4250
// at scan 2100. A size below the first point is extended from the first two, and one beyond the
// last gives -1.
int FindScanOfSize(const std::vector<St_Point> &points, int tenths)
{
    for (size_t i = 0; i < points.size(); ++i) {
        const St_Point &p = points[i];
        if (p.y == tenths)
            return p.x;
        if (i > 0 && p.y > tenths) {
            const St_Point &q = points[i - 1];
            return static_cast<int>(q.x + (tenths - double(q.y)) * (p.x - q.x) / double(p.y - q.y));
        }
    }
    return -1;
}

// Cubic scan map around d, which must not be 0. Its slope is 1 at d and grows away from it, so
// scans keep their order. With d = 6000, scan 0 stays at 0, 6000 goes to 7000 and 12000 to 14000.
int StretchedScan(int scan, int d)
{
    const double x = scan - double(d);
    return static_cast<int>(x * x * x / (6.0 * d * d) + x + static_cast<int>(7.0 * d / 6.0) + 0.5);
}

void StretchScanAxis(const ClSizeData &S, int d, ClSizeData &T)
{
    const int N = S.Traces.GetColCount(), C = S.Traces.GetRowCount();
    const double dd = d, tail = double(N) - dd;
    // Up to rounding this is the map's value at column N, so the new trace is long enough for the
    // stretched columns.
    const int L = std::max(0, static_cast<int>(N + tail * tail * tail / (6 * dd * dd) + dd / 6 + 0.5));
    T.Traces.GetMatrix().Resize(C, L, 0.0f);
    int last = 0, reached = -1;
    for (int j = 0; j < N; ++j) {
        const int vj = StretchedScan(j, d);
        if (vj < 0 || vj >= L)
            continue;
        for (int c = 0; c < C; ++c) {
            const float *src = S.Traces.GetRow(c);
            float *dst = T.Traces.GetRow(c);
            dst[vj] = src[j];
            // Stretched columns leave gaps, which are filled on a straight line. With last = 10
            // and vj = 12, column 11 gets the mean of the two source values.
            if (j > 0)
                for (int l = last + 1; l < vj; ++l)
                    dst[l] = src[j - 1] + (src[j] - src[j - 1]) * float(l - last) / float(vj - last);
        }
        last = vj;
        reached = vj;
    }
    // Columns after the last one the map reached repeat its value.
    for (int c = 0; c < C && reached >= 0; ++c) {
        float *dst = T.Traces.GetRow(c);
        std::fill(dst + reached + 1, dst + L, dst[reached]);
    }
    T.DataStart = StretchedScan(std::max(0, S.DataStart), d);
    T.DataEnd = StretchedScan(S.DataEnd < 0 ? N : S.DataEnd, d);
    T.SaturatedPeaks = S.SaturatedPeaks;
    T.PeaksUnderSaturation = S.PeaksUnderSaturation;
}

void ClSample::FindDataStart(uint8_t stage) { GetData(stage).FindDataStart(Status.StandardDye, SizeStandard); }

void ClSample::ProcessRawData(const St_DataProcOption &o, uint8_t stage)
{
    if (o.IsAutoStartEnd)
        FindDataStart(StageRaw);
    ClMatrixData &L = GetData(stage);
    // Another stage starts afresh from RawData, so it can be processed again with new options;
    // with StageRaw the steps below change that layer in place.
    if (stage != StageRaw)
        L.CopyMatrixDataFrom(RawData);
    if (o.DoBaselineSubtract)
        L.SubtractBaseline();
    if (o.DoSaturateCorrect)
        L.RepairSaturation(Status.StandardDye);
    // Placed after the repair, which accepts estimated tops up to 60000.
    L.HalveIfAbove(30000.0f);
    if (o.DoSpikeRemoval)
        L.RemoveSpikes();
    if (o.DoSmooth) {
        // With baseline subtraction on, this branch subtracts three times in all: at the start,
        // before smoothing and after it. The other branch does so twice.
        if (o.EnhancedSmooth != 0) {
            if (o.DoBaselineSubtract)
                L.SubtractBaseline();
            L.SmoothData(80, false);
        } else {
            L.SmoothData(75, true);
        }
    }
    if (o.DoBaselineSubtract)
        L.SubtractBaseline();
    if (o.DoRefineMatrix)
        L.RefineMatrix(m_fileType == FileType_ABI || m_fileType == FileType_SpectruMedix);
}

// Calibrates the processed SizeData layer, hands it to AlleleData and empties it, so
// ProcessRawData must fill that layer again before another call. The old points are reused only
// when the caller asks for it and a calibration exists.
bool ClSample::CallSizes(const St_DataProcOption &o, bool keepOldCalibration)
{
    MarkProjectModified();
    bool result = true;
    if (SizeStandard) {
        const bool keep = keepOldCalibration && HasSizeCalibration();
        if (keep)
            result = SizeData.MapScansToSizes(Status.StandardDye, o.SizeAlignMethod, MatchedPoints);
        else if (m_fileType == FileType_MegaBace)
            result = CallSizesMegaBace(o);
        else
            result = SizeData.CallSizes(*SizeStandard, Status.StandardDye, o.SizeAlignMethod, MatchedPoints,
                                        Status.SizeCallScore);
        // A failed calibration still goes on to the copy below, with score 0 and no points, so
        // AlleleData is replaced either way.
        if (!result) {
            Status.SizeCallScore = 0;
            MatchedPoints.clear();
        }
    } else {
        Status.SizeCallScore = 100;
        MatchedPoints.clear();
    }
    SizeData.DataStart = 0;
    SizeData.DataEnd = SizeData.Traces.GetColCount() - 1;
    // After mapping, column numbers are sizes in tenths, so the matched sizes serve directly as
    // limits. Fewer than two points span no range and leave the whole trace.
    if (MatchedPoints.size() > 1) {
        SizeData.DataStart = MatchedPoints.front().y;
        SizeData.DataEnd = MatchedPoints.back().y;
    }
    CopySizedToAllele();
    SizeData.Clear();
    return result;
}

bool ClSample::CallSizesMegaBace(const St_DataProcOption &o)
{
    ClSizeData &S = SizeData;
    if (!SizeStandard)
        return false;
    bool ok = S.MatchSizes(*SizeStandard, Status.StandardDye, MatchedPoints, Status.SizeCallScore);
    MarkProjectModified();
    // The stretch is centred on the scan of size 425.0 and tried only after a fair first match on
    // a sample not yet corrected. Testing d > 0 below also keeps StretchedScan from dividing by 0.
    const int d = ok && Status.SizeCallScore >= 50 && Status.MegaBaceCorrected == 0
                      ? FindScanOfSize(MatchedPoints, 4250)
                      : -1;
    if (d > 0) {
        ClSizeData T;
        StretchScanAxis(S, d, T);
        std::vector<St_Point> points;
        int16_t q = 0;
        ok = T.MatchSizes(*SizeStandard, Status.StandardDye, points, q);
        // A tie goes to the stretched axis. Traces and points must change together, as the points
        // hold scans of the new axis.
        if (q >= Status.SizeCallScore) {
            S.CopySizeDataFrom(T);
            Status.SizeCallScore = q;
            MatchedPoints = points;
            // RawData takes the new axis too, so later processing starts from it, and the flag
            // stops a second stretch.
            RawData.CopyMatrixDataFrom(S);
            Status.MegaBaceCorrected = 1;
        } else {
            ok = true; // the first match stands
        }
    }
    if (ok)
        ok = S.MapScansToSizes(Status.StandardDye, o.SizeAlignMethod, MatchedPoints);
    return ok;
}

// Moves single matched points to other peaks of the standard dye where that raises the match
// score. On true, AlleleData was replaced, so ladder matching and allele calling have to follow
// again.
bool ClSample::RefineSizeMatch(const St_DataProcOption &options, const std::vector<float> &Z, uint8_t method)
{
    const std::vector<int32_t> &K = SizeData.StandardPeaks;
    const int n = static_cast<int>(K.size()), q = static_cast<int>(MatchedPoints.size());
    const int dye = Status.StandardDye;
    if (n < 1 || q < 1 || dye >= AlleleData.Traces.GetRowCount())
        return false;
    const float *R = AlleleData.Traces.GetRow(dye);
    const int W = AlleleData.Traces.GetColCount();

    std::vector<double> xs(static_cast<size_t>(q)), ys(static_cast<size_t>(q)), scans(K.begin(), K.end()), o(static_cast<size_t>(n));
    for (int p = 0; p < q; ++p) {
        xs[size_t(p)] = MatchedPoints[size_t(p)].x;
        ys[size_t(p)] = MatchedPoints[size_t(p)].y;
    }
    // Sizes each standard peak by the present points. The results are in tenths and so double as
    // column numbers in AlleleData.
    const bool sized = method == 1 ? CubicSizeInterpolation(q, xs.data(), ys.data(), n, scans.data(), o.data())
                                   : LocalSouthern(xs, ys, scans, o);
    if (!sized || o.size() != size_t(n))
        return false;
    const std::vector<double> &g = ys;
    std::vector<int> P(static_cast<size_t>(n)), Q(static_cast<size_t>(q));
    for (int k = 0; k < n; ++k)
        P[size_t(k)] = Prominence(R, W, o[size_t(k)]);
    for (int p = 0; p < q; ++p)
        Q[size_t(p)] = Prominence(R, W, g[size_t(p)]);

    // Sizes and prominences stay those of the calibration on entry, while points moved in this
    // loop already count when later ones are scored.
    bool changed = false;
    for (int p = 0; p < q; ++p) {
        const double gp = g[size_t(p)];
        const int lo = std::max(0, static_cast<int>(gp - 100));
        const int hi = std::min(static_cast<int>(o[size_t(n - 1)] + 1), static_cast<int>(gp + 100));
        const int pl = p > 0 ? p - 1 : p, pr = p + 1 < q ? p + 1 : p;
        const int hl = ValueAt(R, W, g[size_t(pl)]), hr = ValueAt(R, W, g[size_t(pr)]);
        const int mean = (Q[size_t(pl)] + Q[size_t(pr)]) / 2;
        // The height must fit the neighbours: with 800 and 1200 beside the point, a candidate must
        // lie above 400 and below 2400.
        const int upper = 2 * std::max(hl, hr), lower = std::min(hl, hr) / 2;
        std::vector<int> counted;
        for (int k = 0; k < n; ++k) {
            const double ok = o[size_t(k)];
            if (ok < lo)
                continue;
            // Stopping here relies on the peak sizes being in ascending order.
            if (ok > hi)
                break;
            if (std::abs(static_cast<int>(ok - gp)) < 5 || ok < 0 || ok >= W)
                continue;
            // A scan already used by a point is excluded, so two sizes cannot end up on one peak.
            const bool onMatched = std::any_of(MatchedPoints.begin(), MatchedPoints.end(),
                                               [&](const St_Point &m) { return std::abs(m.x - K[size_t(k)]) < 0.1; });
            const int value = ValueAt(R, W, ok);
            if (onMatched || value <= lower || value >= upper ||
                P[size_t(k)] <= std::min(Q[size_t(p)], mean) / 2)
                continue;
            counted.push_back(k);
        }
        const bool standardSize = std::any_of(Z.begin(), Z.end(), [&](float z) {
            return static_cast<int>(z * 10 + 0.5) == MatchedPoints[size_t(p)].y;
        });
        if (counted.empty() || !standardSize)
            continue;
        // Starting from the present score means that a point moves only for a strict gain.
        int best = Status.SizeCallScore;
        int32_t chosen = MatchedPoints[size_t(p)].x;
        for (int k : counted) {
            std::vector<St_Point> copy = MatchedPoints;
            copy[size_t(p)].x = K[size_t(k)];
            const int quality = SizeMatchQuality(copy, static_cast<int>(Z.size()));
            if (quality > best) {
                best = quality;
                chosen = K[size_t(k)];
                changed = true;
            }
        }
        MatchedPoints[size_t(p)].x = chosen;
        Status.SizeCallScore = static_cast<int16_t>(best);
    }
    if (changed) {
        // The sized layer is built again from RawData, because mapping needs traces that still run
        // in scans.
        ProcessRawData(options, StageSized);
        SizeData.MapScansToSizes(dye, options.SizeAlignMethod, MatchedPoints);
        CopySizedToAllele();
        SizeData.Clear();
    }
    return changed;
}

void ClSample::CopySizedToAllele()
{
    AlleleData.Clear();
    AlleleData.CopySizeDataFrom(SizeData);
    // A ladder match belongs to the old sizes and has to be made again.
    AlleleData.LadderMatched = 0;
}

bool ClSample::MatchLadder()
{
    MarkProjectModified();
    return AlleleData.MatchLadder(Panel, Status.StandardDye);
}

bool ClSample::CallAlleles(const St_DataProcOption &o, int analysisType, ClLocus *locus, const uint8_t *dyeMask)
{
    MarkProjectModified();
    std::vector<int> Z;
    for (const St_Point &p : MatchedPoints)
        Z.push_back(p.y);
    const int cols = AlleleData.Traces.GetColCount();
    // Manual limits are whole sizes while columns are tenths, so 50 becomes column 500. In
    // automatic mode, two matched points or fewer leave the range as it was.
    if (!o.IsAutoAlleleRange) {
        AlleleData.DataStart = std::max(0, o.CallAlleleStart * 10);
        AlleleData.DataEnd = std::min(cols - 1, o.CallAlleleEnd * 10);
    } else if (Z.size() > 2) {
        AlleleData.DataStart = Z.front();
        AlleleData.DataEnd = Z.back();
    }
    const int dye = Status.StandardDye;
    bool result;
    if (Status.SampleType == SampleType_Ladder) {
        result = AlleleData.CallWithLadder(Panel, Z, dye);
        // The standard's dye is called separately, with a mask for that dye alone. dyeMask plays
        // no part for a ladder, and the result stays that of CallWithLadder.
        if (dye < 5) {
            uint8_t mask[5] = {};
            mask[dye] = 1;
            AlleleData.CallDyeAlleles(Panel, dye, Z, Status.SampleType, o, Status.DyeFlags, analysisType, locus,
                                      mask);
        }
    } else {
        result = AlleleData.CallDyeAlleles(Panel, dye, Z, Status.SampleType, o, Status.DyeFlags, analysisType,
                                           locus, dyeMask);
    }
    AlleleData.LinkStandardPeaks(SizeStandard, dye);
    // Histories are matched to peaks by index. The new peak list makes the old ones meaningless,
    // so each peak starts with an empty history.
    AlleleEditHistories.clear();
    AlleleEditHistories.resize(static_cast<size_t>(AlleleData.AllelePeaks.GetCount()));
    return result;
}

void ClSample::RefreshAlleleLists()
{
    AlleleData.GroupPeaksByLocus();
    AlleleData.LinkStandardPeaks(SizeStandard, Status.StandardDye);
}

// Fits peak height against size with an exponential and scales the dye so that the fitted height
// becomes 3000. Returns false with traces and outputs untouched when fewer than three peaks pass
// or the fit fails. Peak heights are not scaled, so a second call scales the traces again.
bool ClSample::NormalizeDyeIntensity(uint8_t stage, int dye, float &fitError, float &sum)
{
    ClMatrixData &L = GetData(stage);
    if (dye < 0 || dye >= L.Traces.GetRowCount())
        return false;
    std::vector<double> x, y;
    for (const St_AllelePeak *p : AlleleData.PassingPeaks)
        if (p->Dye == dye) {
            x.push_back(p->Size);
            y.push_back(p->Height);
        }
    if (x.size() <= 2)
        return false;
    ClDataFiter fitter;
    if (!fitter.Fit(FitType_Exp, x.data(), y.data(), static_cast<int>(x.size())))
        return false;
    fitError = static_cast<float>(CalcMeanSquaredError(*fitter.GetModel(), x.data(), y.data(), int(x.size())));
    const int N = L.Traces.GetColCount();
    const int a = std::clamp(L.DataStart, 0, std::max(0, N - 1)), b = std::clamp(L.DataEnd, 0, N);
    // Column c is size c / 10. A fitted height of 1500 at column 2000 gives a factor of 2.
    auto factor = [&fitter](int c) { return static_cast<float>(3000.0 / fitter.Evaluate(c * 0.1)); };
    float *T = L.Traces.GetRow(dye);
    // Outside the data range the factor of the nearer limit is held, so the curve is not extended
    // there.
    const float fa = factor(a), fb = factor(b);
    double total = 0;
    for (int c = 0; c < N; ++c) {
        if (c <= a) {
            T[c] *= fa;
        } else if (c < b) {
            T[c] *= factor(c);
            total += T[c];
        } else {
            T[c] *= fb;
        }
    }
    sum = static_cast<float>(total);
    return true;
}
