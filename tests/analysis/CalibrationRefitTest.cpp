/*
 * Checks three routines on synthetic traces: one matches detected peaks to a size standard around
 * points fixed by hand, one fills in missing sizes from anchors, and one measures a peak placed by
 * hand. The first two work on parallel vectors in which entry k of one belongs to entry k of the
 * others, and they change the caller's vectors in place. The reference trace carries its true scan
 * positions, index-aligned with the size list, so results can be compared size by size.
 */
#include "analysis/core/CalibrationRefit.h"

#include "analysis/SizingFixtures.h"
#include "analysis/text/CommentTags.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const std::vector<float> kSizes{75, 100, 139, 150, 160, 200, 250, 300, 340, 350};

St_StandardTrace RefitTrace()
{
    return MakeStandardTrace(kSizes, {}, 9000);
}

} // namespace

TEST(RematchStandardWithFixedPoints, FirstAndLastFixedAssignTheRest)
{
    const St_StandardTrace st = RefitTrace();
    std::vector<int> positions{st.scans.front(), st.scans.back()};
    std::vector<float> assigned{kSizes.front(), kSizes.back()};
    // Both vectors are input and output: they go in with the two fixed pairs and come back holding
    // all ten.
    RematchStandardWithFixedPoints(st.trace, 0, 9000, kSizes, positions, assigned, true);
    ASSERT_EQ(positions.size(), assigned.size());
    for (size_t k = 0; k < kSizes.size(); ++k) {
        // Looked up by scan, so the test does not depend on the order in which the positions come
        // back.
        const auto at = std::find(positions.begin(), positions.end(), st.scans[k]);
        ASSERT_NE(at, positions.end()) << kSizes[k];
        EXPECT_FLOAT_EQ(assigned[size_t(at - positions.begin())], kSizes[k]);
    }
}

TEST(RematchStandardWithFixedPoints, AFixedScanWithoutAPeakIsInserted)
{
    const St_StandardTrace st = RefitTrace();
    // Halfway between the first two peaks, where the trace has none. The size 90 given to it is
    // not in the standard either.
    const int empty = (st.scans[0] + st.scans[1]) / 2;
    std::vector<int> positions{empty};
    std::vector<float> assigned{90.0f};
    RematchStandardWithFixedPoints(st.trace, 0, 9000, kSizes, positions, assigned, false);
    const auto at = std::find(positions.begin(), positions.end(), empty);
    ASSERT_NE(at, positions.end());
    EXPECT_FLOAT_EQ(assigned[size_t(at - positions.begin())], 90.0f);
    // Ten standard sizes plus the inserted point make 11.
    EXPECT_EQ(positions.size(), kSizes.size() + 1);
}

TEST(RematchStandardWithFixedPoints, NothingWithoutPeaksOrSizes)
{
    std::vector<int> positions{100};
    std::vector<float> assigned{75.0f};
    // A flat trace offers no peak, and the vectors must come back as they went in.
    RematchStandardWithFixedPoints(std::vector<int>(9000, 5), 0, 9000, kSizes, positions, assigned, true);
    EXPECT_EQ(positions, std::vector<int>{100});
    EXPECT_EQ(assigned, std::vector<float>{75.0f});
    const std::vector<float> two{75, 100};
    // Here the trace has peaks but two sizes are too few, so again nothing changes.
    RematchStandardWithFixedPoints(RefitTrace().trace, 0, 9000, two, positions, assigned, true);
    EXPECT_EQ(positions, std::vector<int>{100});
}

TEST(RefitStandardAssignment, ASingleAnchorNeedsAPeakOfSimilarHeight)
{
    // Peaks far from the anchor are all much smaller: nothing is added.
    std::vector<int> positions{1000, 1500, 2200, 2900}, heights{5000, 400, 300, 350};
    // -1 marks a peak without a size; the tallest neighbour reaches just 400 against the anchor's
    // 5000.
    std::vector<float> assigned{100.0f, -1, -1, -1};
    RefitStandardAssignment(kSizes, positions, assigned, heights, true);
    int count = 0;
    for (float a : assigned)
        count += a >= 0;
    EXPECT_EQ(count, 1);
    EXPECT_FLOAT_EQ(assigned[0], 100.0f);
}

TEST(RefitStandardAssignment, ExtendsBeyondTheAnchors)
{
    const St_StandardTrace st = RefitTrace();
    std::vector<int> positions = st.scans, heights;
    for (int s : positions)
        heights.push_back(st.trace[size_t(s)]);
    // Two neighbouring sizes in the middle fixed by hand.
    std::vector<float> assigned(positions.size(), -1.0f);
    // Anchors are 160 and 200, so four sizes below and four above must be found.
    assigned[4] = kSizes[4];
    assigned[5] = kSizes[5];
    RefitStandardAssignment(kSizes, positions, assigned, heights, true);
    for (size_t k = 0; k < kSizes.size(); ++k)
        EXPECT_FLOAT_EQ(assigned[k], kSizes[k]) << k;
}

TEST(BuildManualPeak, MeasuresAndMarks)
{
    const std::vector<int> trace = MakeTrace(600, {{300, 1200, 3}}, 20);
    St_AllelePeak peak;
    peak.Position = 300;
    ASSERT_EQ(BuildManualPeak(peak, trace, 0, 599), 1);
    // Height includes the baseline: 1200 + 20.
    EXPECT_EQ(peak.Height, 1220);
    EXPECT_LT(peak.Start, 300);
    EXPECT_GT(peak.End, 300);
    EXPECT_GT(peak.Area, 1200 * 3 * 2);
    EXPECT_EQ(peak.Confirmed, 1);
    EXPECT_EQ(GetCommentTags(peak.Comment), "<Inserted><Confirmed>");

    St_AllelePeak nearStart;
    nearStart.Position = 3;
    ASSERT_EQ(BuildManualPeak(nearStart, trace, 0, 599), 1);
    EXPECT_FLOAT_EQ(nearStart.Score, 1.0f);

    std::vector<float> floats(trace.begin(), trace.end());
    for (float &f : floats)
        f += 0.7f;
    St_AllelePeak fromFloats;
    fromFloats.Position = 300;
    ASSERT_EQ(BuildManualPeak(fromFloats, floats, 0, 599), 1);
    // 1220.7 is cut to 1220, not rounded to 1221.
    EXPECT_EQ(fromFloats.Height, 1220);
}

TEST(BuildManualPeak, RefusesPositionsOutsideTheTrace)
{
    const std::vector<int> trace = MakeTrace(600, {{300, 1200, 3}}, 20);
    // 600 is the first index past the end. A refused peak must keep its Confirmed value and its
    // empty comment.
    for (int position : {-1, 600, 603, 605, 10000}) {
        St_AllelePeak peak;
        peak.Position = position;
        EXPECT_EQ(BuildManualPeak(peak, trace, 0, 599), 0) << position;
        EXPECT_EQ(peak.Confirmed, 0);
        EXPECT_EQ(peak.Comment[0], '\0');
    }
    St_AllelePeak peak;
    peak.Position = 0;
    // Position 0 fits the range 0 to 0, but the vector has no element there.
    EXPECT_EQ(BuildManualPeak(peak, std::vector<int>{}, 0, 0), 0);
}
