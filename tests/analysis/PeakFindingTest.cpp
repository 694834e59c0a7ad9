/*
 * Checks the peak routines on integer traces whose answers can be worked out by hand or by a
 * slower method. Inputs are short lists, Gaussians from MakeTrace, or noise from a fixed seed, so
 * a failure repeats exactly. FindPeaks, FindPeakBounds and SelectAscending are also compared with
 * a plain loop, with BoundsOnePointAtATime and with std::sort. The routines return their results
 * in vectors owned by the caller, which the cases reuse to see what happens to old contents.
 */
#include "analysis/core/PeakFinding.h"

#include "analysis/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

TEST(FindPeaks, PlateauCountsOnceAtItsFirstPoint)
{
    const std::vector<int> trace{0, 0, 1, 5, 9, 9, 4, 1, 0, 3, 7, 2, 0, 0};
    std::vector<int> pos, h;
    // The end of 100 is cut back to the trace. Index 4 rises from 5 to 9 and is a top; index 5
    // does not rise from its left neighbour and is not.
    ASSERT_TRUE(FindPeaks(trace, 0, 100, pos, h, 2));
    EXPECT_EQ(pos, (std::vector<int>{4, 10}));
    EXPECT_EQ(h, (std::vector<int>{9, 7}));
    EXPECT_TRUE(FindPeaks(trace, 0, 100, pos, h, 8));
    EXPECT_EQ(pos, (std::vector<int>{4}));
    EXPECT_FALSE(FindPeaks(trace, 0, 100, pos, h, 9)) << "the minimum is exclusive";
    EXPECT_TRUE(pos.empty());
}

TEST(FindPeaks, RangeIsClampedAwayFromTheEnds)
{
    // With eight points a top may lie at 2 to 5; the 9s sit at 1 and 6.
    const std::vector<int> trace{0, 9, 0, 0, 0, 0, 9, 0};
    std::vector<int> pos, h;
    EXPECT_FALSE(FindPeaks(trace, -10, 100, pos, h, 0)) << "peaks at 1 and length - 2 lie outside";
    EXPECT_FALSE(FindPeaks(std::vector<int>{}, 0, 100, pos, h, 0));
    EXPECT_FALSE(FindPeaks(std::vector<int>{5}, 0, 100, pos, h, 0));
}

TEST(FindPeaks, NoisyTraceEveryRangeAndFloor)
{
    // Small-step noise with plateaus and negative values; the ranges start and
    // end at every offset against the four-point blocks.
    std::vector<int> trace(203);
    unsigned seed = 7;
    for (int &v : trace) {
        seed = seed * 1103515245u + 12345u;
        v = int((seed >> 16) % 7) - 3;
    }
    struct Case {
        int first, last, minHeight;
    };
    // A floor of -4 lies under all values and lets any top through. {50, 49} is an empty range,
    // and a shift of 3 turns {5, 11} into the empty 8..8.
    const Case cases[] = {{0, 203, -4}, {0, 203, 0}, {3, 200, 1}, {5, 11, -4}, {2, 6, -4}, {6, 13, 2}, {50, 49, -4}};
    for (const Case &c : cases) {
        for (int shift = 0; shift < 4; ++shift) {
            const int first = c.first + shift, last = c.last - shift;
            std::vector<int> expectedPos, expectedH;
            // The definition in plain form: strictly above the left neighbour, not below the right
            // one, strictly above the floor, and at least two points away from either end of the
            // trace.
            for (int i = std::max(first, 2); i < std::min(last, int(trace.size()) - 2); ++i) {
                if (trace[i - 1] < trace[i] && trace[i] >= trace[i + 1] && trace[i] > c.minHeight) {
                    expectedPos.push_back(i);
                    expectedH.push_back(trace[i]);
                }
            }
            std::vector<int> pos{99}, h{99};
            EXPECT_EQ(FindPeaks(trace, first, last, pos, h, c.minHeight), !expectedPos.empty());
            EXPECT_EQ(pos, expectedPos) << first << ".." << last << " above " << c.minHeight;
            EXPECT_EQ(h, expectedH) << first << ".." << last << " above " << c.minHeight;
        }
    }
}

TEST(FindPeaksByPercent, ReferenceIsTheThirdHighestOrTheMiddle)
{
    struct Case {
        std::vector<int> heights;
        float percent;
        std::vector<int> kept;
    };
    // With four peaks and 50 %, the third-highest, 30, is the reference and the cut is 15, so only
    // 5 goes; measured against 100 the cut would be 50 and take 30 too. A lone 20 at 100 % equals
    // its own cut and stays.
    const Case cases[] = {
        {{100, 40}, 50, {100, 40}},        // two peaks: the second-highest is the reference
        {{100, 60, 30, 5}, 50, {100, 60, 30}},
        {{100, 60, 30, 5}, 0, {100, 60, 30, 5}},
        {{20}, 100, {20}},
    };
    for (const Case &c : cases) {
        std::vector<int> trace(5, 0);
        for (int hgt : c.heights) {
            trace.push_back(hgt);
            trace.insert(trace.end(), 4, 0);
        }
        std::vector<int> pos, h;
        ASSERT_TRUE(FindPeaksByPercent(trace, 0, int(trace.size()), pos, h, 0, c.percent));
        EXPECT_EQ(h, c.kept);
    }
}

TEST(PeakArea, SpikeOnZeroBaseline)
{
    std::vector<int> trace(40, 0);
    trace[20] = 1000;
    EXPECT_FLOAT_EQ(PeakArea(trace, 20, 14, 26, 0.2f), 1000.0f);
    EXPECT_FLOAT_EQ(PeakArea(trace, 45, 14, 26, 0.2f), 0.0f) << "position beyond the trace";
}

TEST(PeakArea, GaussianAreaIsItsIntegral)
{
    const std::vector<int> trace = MakeTrace(200, {{100, 1000, 4}});
    // Above 20 % of the height a Gaussian holds erf(1.794 / sqrt 2) of its area.
    const double full = 1000 * 4 * std::sqrt(2 * M_PI);
    EXPECT_NEAR(PeakArea(trace, 100, 80, 120, 0.2f), full * std::erf(1.794 / std::sqrt(2.0)), 0.03 * full);
}

TEST(EdgeSliceArea, Table)
{
    // -1 says that the level is not crossed between the two samples; a caller has to test for it
    // before adding slices up.
    EXPECT_FLOAT_EQ(EdgeSliceArea(10, 10, 5), -1.0f);
    EXPECT_FLOAT_EQ(EdgeSliceArea(30, 40, 20), -1.0f);
    // Crossing at level 20 between 10 and 40: (40 + 20) / 2 x (40 - 20) / 30.
    EXPECT_FLOAT_EQ(EdgeSliceArea(10, 40, 20), 20.0f);
}

TEST(PoissonUpperTail, IntegerArgumentsGiveTheTail)
{
    EXPECT_NEAR(PoissonUpperTail(1.7, 0), 1.0, 1e-6);
    // The tail includes its argument: at least 2 leaves out 0 and 1, whose share is exp(-1.7) x (1
    // + 1.7), about 0.493.
    EXPECT_NEAR(PoissonUpperTail(1.7, 2), 1.0 - std::exp(-1.7) * 2.7, 1e-6);
    EXPECT_EQ(PoissonUpperTail(1.7, -1.5), -1.0);
    EXPECT_DOUBLE_EQ(Factorial(5), 120.0);
}

TEST(ScorePeaks, EdgeAndFlatCases)
{
    std::vector<float> scores, probs;
    std::vector<int> flat(100, 7);
    ScorePeaks(flat, 0, 99, std::vector<int>{30, 60}, scores, probs);
    EXPECT_EQ(scores, (std::vector<float>{1.0f, 1.0f}));

    std::vector<int> trace = MakeTrace(300, {{3, 800, 2}, {150, 800, 3}, {296, 800, 2}}, 50);
    AddRipple(trace, 4);
    ScorePeaks(trace, 0, 299, std::vector<int>{3, 150, 296}, scores, probs);
    ASSERT_EQ(scores.size(), 3u);
    EXPECT_EQ(probs.size(), 3u);
    // 3 and 296 both lie three points from an end of the range and get the fallback score of 1
    // despite their height of 800.
    EXPECT_FLOAT_EQ(scores[0], 1.0f);
    EXPECT_FLOAT_EQ(scores[2], 1.0f);
    EXPECT_GT(scores[1], 20.0f);
    EXPECT_GT(probs[1], 0.99f);

    // Unlike FindPeaks, which empties its outputs when it finds nothing, this leaves old scores in
    // place, so a caller that reuses the vectors must look at its own position count.
    ScorePeaks(trace, 0, 299, std::vector<int>{}, scores, probs);
    EXPECT_EQ(scores.size(), 3u) << "an empty list changes nothing";
}

TEST(ScorePeaks, TallerPeaksScoreHigherAndAValleyScoresNothing)
{
    std::vector<int> trace = MakeTrace(600, {{100, 60, 3}, {250, 300, 3}, {400, 3000, 3}}, 500);
    // A dip below the baseline.
    for (int i = 530; i <= 550; ++i)
        trace[i] -= int(400 * std::exp(-0.5 * ((i - 540) / 3.0) * ((i - 540) / 3.0)));
    AddRipple(trace, 5);
    std::vector<float> scores, probs;
    // Index 540 is the bottom of the dip, about 100 against a baseline of 500, passed in as if it
    // were a top; its score must be 0.
    ScorePeaks(trace, 0, 599, std::vector<int>{100, 250, 400, 540}, scores, probs);
    EXPECT_LT(scores[0], scores[1]);
    EXPECT_LT(scores[1], scores[2]);
    EXPECT_LE(scores[2], 500.0f);
    EXPECT_FLOAT_EQ(scores[3], 0.0f);
}

TEST(FindPeakBounds, TriangleBoundsAtItsFoot)
{
    std::vector<int> trace(100, 0);
    for (int i = 0; i <= 10; ++i) {
        trace[50 - i] = 100 - 10 * i;
        trace[50 + i] = 100 - 10 * i;
    }
    std::vector<int> starts, ends;
    // The foot is the point seen at the steepest slope from the far side of the top. From 51,
    // height 90, point 40 gives 90 / 11 = 8.2, against 80 / 10 = 8.0 at 41 and 90 / 12 = 7.5 at
    // 39.
    FindPeakBounds(trace, std::vector<int>{50}, starts, ends, 3, 30);
    EXPECT_EQ(starts[0], 40);
    EXPECT_EQ(ends[0], 60);

    // Neighbour within the margin: the midpoint rule.
    FindPeakBounds(trace, std::vector<int>{50, 52}, starts, ends, 3, 30);
    // The right limit 52 - 3 = 49 lies left of 50 + 3, so nothing is searched and the end is 102 /
    // 2 = 51.
    EXPECT_EQ(ends[0], (49 + 50 + 3) / 2);

    // A peak on the last point reads nothing beyond the trace.
    FindPeakBounds(trace, std::vector<int>{99}, starts, ends, 3, 30);
    EXPECT_LE(ends[0], 99 + 3);
}

namespace {

// FindPeakBounds one point at a time, as it is defined.
void BoundsOnePointAtATime(const std::vector<int> &trace, const std::vector<int> &positions, std::vector<int> &starts,
                           std::vector<int> &ends, int margin, int width)
{
    // For each position the steepest descending chord wins, drawn to each candidate from the point
    // next to the top on the other side. The entries before and after in the list limit the
    // search, so positions are expected in ascending order.
    const int n = int(trace.size()), count = int(positions.size());
    starts.assign(size_t(count), 0);
    ends.assign(size_t(count), 0);
    for (int r = 0; r < count; ++r) {
        const int p = positions[size_t(r)];
        if (p < 0 || p >= n) {
            starts[size_t(r)] = ends[size_t(r)] = p;
            continue;
        }
        const int right1 = trace[size_t(std::min(p + 1, n - 1))], left1 = trace[size_t(std::max(p - 1, 0))];
        // width caps the left side only for the first position; later ones may search back to the
        // previous peak plus margin. On the right, width caps every position.
        const int leftLimit = std::max(0, r > 0 ? positions[size_t(r - 1)] + margin : p - width);
        const int rightLimit =
            std::min({p + width, r < count - 1 ? positions[size_t(r + 1)] - margin : n - 1, n - 1});
        int start = (leftLimit + p - margin) / 2, end = (rightLimit + p + margin) / 2;
        if (leftLimit < p - margin) {
            start = p - margin;
            // Starting from 0 with a strict comparison, ties go to the candidate tried first, and
            // with no fall at all the bound stays margin points from the top.
            float best = 0;
            for (int j = p - margin; j >= leftLimit; --j) {
                // A negative margin starts the walk beyond the top, where j may pass the end of
                // the trace or equal p + 1 and make the divisor zero.
                const float slope = j < n && j != p + 1 ? float(right1 - trace[size_t(j)]) / float(p + 1 - j) : 0.0f;
                if (j < n && slope > best) {
                    best = slope;
                    start = j;
                }
            }
        }
        if (p + margin < rightLimit) {
            end = p + margin;
            float best = 0;
            // rightLimit itself is left out here, whereas the left walk includes leftLimit;
            // FindPeakBounds has to show the same difference.
            for (int j = p + margin; j <= rightLimit - 1; ++j) {
                const float slope = j >= 0 && j != p - 1 ? float(left1 - trace[size_t(j)]) / float(j - p + 1) : 0.0f;
                if (j >= 0 && slope > best) {
                    best = slope;
                    end = j;
                }
            }
        }
        starts[size_t(r)] = start;
        ends[size_t(r)] = end;
    }
}

} // namespace

TEST(FindPeakBounds, LongAndShortRangesAsOnePointAtATime)
{
    // Noisy peaks far apart (left ranges of hundreds of points), close
    // together, on the ends, and outside the trace.
    std::vector<int> trace = MakeTrace(1200, {{5, 800, 2}, {300, 1500, 3}, {310, 900, 3}, {700, 2000, 4}, {1196, 500, 2}});
    unsigned seed = 9;
    for (int &v : trace) {
        seed = seed * 1103515245u + 12345u;
        v += int((seed >> 16) % 25);
    }
    const std::vector<int> positions{0, 5, 300, 310, 700, 1196, 1199, 1250};
    struct Case {
        int margin, width;
    };
    // A margin of -2 starts the walk across the top, and a margin of 40 over a width of 30 leaves
    // no right range, so the midpoint rule applies there.
    const Case cases[] = {{3, 30}, {2, 30}, {3, 60}, {0, 200}, {-2, 10}, {40, 30}};
    for (const Case &c : cases) {
        std::vector<int> starts, ends, expectedStarts, expectedEnds;
        FindPeakBounds(trace, positions, starts, ends, c.margin, c.width);
        BoundsOnePointAtATime(trace, positions, expectedStarts, expectedEnds, c.margin, c.width);
        EXPECT_EQ(starts, expectedStarts) << "margin " << c.margin << " width " << c.width;
        EXPECT_EQ(ends, expectedEnds) << "margin " << c.margin << " width " << c.width;
    }
    // The peak on the last point, followed by a position beyond the trace, searches no further than its end.
    std::vector<int> starts, ends;
    FindPeakBounds(trace, std::vector<int>{1199, 1250}, starts, ends, 3, 30);
    // The halved 2401 gives 1200, one past the last index, so an end need not be a valid index
    // into the trace.
    EXPECT_EQ(ends, (std::vector<int>{(1199 + 1199 + 3) / 2, 1250}));
}

TEST(EstimatePeakSigma, GaussianAndIgnoredPoints)
{
    std::vector<float> xs, ys;
    for (int i = -10; i <= 10; ++i) {
        xs.push_back(float(i));
        ys.push_back(1000.0f * std::exp(-0.5f * float(i * i) / 9.0f));
    }
    EXPECT_NEAR(EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), 0.0f, 1000.0f), 3.0f, 0.01f);
    // Points left of the centre and at or above the height carry nothing.
    std::vector<float> xs2 = xs, ys2 = ys;
    ys2[3] = 5000.0f;  // left of the centre
    ys2[12] = 1000.0f; // right of the centre, at the height
    EXPECT_NEAR(EstimatePeakSigma(xs2.data(), ys2.data(), int(xs2.size()), 0.0f, 1000.0f), 3.0f, 0.01f);
    EXPECT_EQ(EstimatePeakSigma(xs.data(), ys.data(), int(xs.size()), 0.0f, 0.0f), -1.0f);
    EXPECT_EQ(EstimatePeakSigma(xs.data(), ys.data(), 1, 0.0f, 1000.0f), -1.0f);
    // The first 11 samples run from -10 to 0.
    EXPECT_EQ(EstimatePeakSigma(xs.data(), ys.data(), 11, 0.0f, 1000.0f), -1.0f) << "nothing right of the centre";
}

TEST(RemoveClosePeaks, Table)
{
    struct Case {
        std::vector<int> pos, h;
        int distance;
        std::vector<int> keptPos;
    };
    const Case cases[] = {
        {{10, 14, 30}, {50, 50, 20}, 5, {14, 30}},     // equal heights: the earlier goes
        {{10, 14, 30}, {80, 50, 20}, 5, {10, 30}},     // the lower later one goes
        {{10, 13, 16}, {80, 50, 90}, 5, {10, 16}},     // 16 lies 6 points from 10
        {{10, 20, 30}, {1, 2, 3}, 5, {10, 20, 30}},
        {{}, {}, 5, {}},
    };
    for (const Case &c : cases) {
        std::vector<int> pos = c.pos, h = c.h;
        RemoveClosePeaks(pos, h, c.distance);
        EXPECT_EQ(pos, c.keptPos);
        EXPECT_EQ(pos.size(), h.size());
    }
}

TEST(GetPercentile, SortsInPlace)
{
    std::vector<float> v{5, 1, 4, 2, 3};
    // The results match an index of count x percent / 100 cut to a whole number: 2.5 gives index
    // 2, 4.95 gives 4, and two values at 50 % give 1.
    EXPECT_FLOAT_EQ(GetPercentile(v, 50), 3.0f);
    EXPECT_EQ(v, (std::vector<float>{1, 2, 3, 4, 5}));
    EXPECT_FLOAT_EQ(GetPercentile(v, 0), 1.0f);
    EXPECT_FLOAT_EQ(GetPercentile(v, 99), 5.0f);
    std::vector<float> two{7, 3};
    EXPECT_FLOAT_EQ(GetPercentile(two, 50), 7.0f) << "the upper median of two";
    std::vector<float> none;
    EXPECT_FLOAT_EQ(GetPercentile(none, 50), 0.0f);
}

TEST(EstimateSlopeSignalToNoise, CleanPeakStandsOutOfTheRipple)
{
    std::vector<int> trace = MakeTrace(800, {{200, 2000, 3}, {600, 60, 3}}, 100);
    AddRipple(trace, 6);
    std::vector<float> ratios;
    std::vector<int> starts, ends;
    EstimateSlopeSignalToNoise(trace, 0, 799, std::vector<int>{200, 600}, ratios, starts, ends, 250, 10);
    ASSERT_EQ(ratios.size(), 2u);
    EXPECT_GT(ratios[0], 10 * ratios[1]);
    EXPECT_LT(starts[0], 200);
    EXPECT_GT(ends[0], 200);
    EXPECT_GE(starts[0], 190);
    EXPECT_LE(ends[0], 210);
}

TEST(CopyNoiseWindow, BothEndsInclusiveAndEmptyWindows)
{
    const std::vector<int> positions{10, 20, 30, 40}, values{4, 3, 2, 1};
    struct Case {
        int lo, hi;
        std::vector<int> expected;
    };
    const Case cases[] = {{10, 40, {4, 3, 2, 1}}, {11, 39, {3, 2}}, {20, 20, {3}}, {41, 99, {}}, {35, 25, {}}, {0, 9, {}}};
    // Stale contents must give way even to an empty window; 35..25, with its ends reversed, counts
    // as empty.
    std::vector<int> window{7, 7};
    for (const Case &c : cases) {
        CopyNoiseWindow(positions, values, c.lo, c.hi, window);
        EXPECT_EQ(window, c.expected) << c.lo << ".." << c.hi;
    }
    std::vector<int> v{5, 1, 4, 1, 3};
    EXPECT_EQ(SelectAscending(v, 0), 1);
    EXPECT_EQ(SelectAscending(v, 2), 3);
    EXPECT_EQ(SelectAscending(v, 9), 5) << "clamped to the last";
    EXPECT_EQ(SelectAscending(v, -3), 1) << "clamped to the first";
}

TEST(SelectAscending, EveryIndexOfLargeArraysWithAndWithoutRepeats)
{
    struct Case {
        const char *name;
        int count, range;
    };
    const Case cases[] = {{"distinct", 300, 1 << 30}, {"many repeats", 257, 5}, {"one value", 100, 1},
                          {"few", 7, 100},           {"noise-like", 1000, 60}};
    unsigned seed = 5;
    for (const Case &c : cases) {
        std::vector<int> values(size_t(c.count));
        for (int &v : values) {
            seed = seed * 1103515245u + 12345u;
            v = int(seed % unsigned(c.range)) - c.range / 2;
        }
        std::vector<int> sorted = values;
        std::sort(sorted.begin(), sorted.end());
        for (int k = 0; k < c.count; ++k) {
            std::vector<int> work = values;
            ASSERT_EQ(SelectAscending(work, k), sorted[size_t(k)]) << c.name << " index " << k;
        }
    }
    // Sorted input is the classic slow case for a poorly chosen pivot. The descending values run
    // from 500 to 1, so index 123 holds 124 in sorted order.
    std::vector<int> ascending(500), descending(500);
    for (int k = 0; k < 500; ++k) {
        ascending[size_t(k)] = k;
        descending[size_t(k)] = 500 - k;
    }
    EXPECT_EQ(SelectAscending(ascending, 123), 123);
    EXPECT_EQ(SelectAscending(descending, 123), 124);
}

TEST(ScorePeaks, OrderOfThePeaksChangesNoScore)
{
    std::vector<int> trace = MakeTrace(4000, {{400, 900, 3}, {1100, 300, 3}, {1500, 2500, 4}, {2600, 120, 3}});
    unsigned seed = 11;
    for (int &v : trace) {
        seed = seed * 1103515245u + 12345u;
        v += int((seed >> 16) % 30);
    }
    const std::vector<int> ascending{400, 1100, 1500, 2600}, shuffled{1500, 400, 2600, 1100};
    std::vector<float> scores, probs, shuffledScores, shuffledProbs;
    ScorePeaks(trace, 0, 3999, ascending, scores, probs);
    ScorePeaks(trace, 0, 3999, shuffled, shuffledScores, shuffledProbs);
    for (size_t k = 0; k < shuffled.size(); ++k) {
        const size_t a = size_t(std::find(ascending.begin(), ascending.end(), shuffled[k]) - ascending.begin());
        // Equality is exact, with no tolerance for rounding: a score may not depend on which peaks
        // were handled before it.
        EXPECT_EQ(shuffledScores[k], scores[a]) << shuffled[k];
        EXPECT_EQ(shuffledProbs[k], probs[a]) << shuffled[k];
    }
    EXPECT_GT(scores[2], scores[3]);
}

TEST(MinimumPeakScore, PerAnalysisType)
{
    for (int type = 0; type <= 6; ++type) {
        // Types 0 and 6 share the threshold -log10(0.8173), about 0.0876; the other five use 0.05.
        const float expected = type == 0 || type == 6 ? -std::log10(0.8173f) : 0.05f;
        EXPECT_FLOAT_EQ(MinimumPeakScore(type), expected) << type;
    }
    EXPECT_NEAR(MinimumPeakScore(0), 0.0876f, 1e-4f);
}
