/*
 * Checks how peaks are matched to the allele bins of a panel and how the bins are moved to fit a
 * ladder. Bin sizes are in base pairs, while peak and trace positions are in tenths of one, so
 * size 100.0 corresponds to position 1000. One group of tests names a single peak from the bins of
 * a locus or looks up the peak for a bin. The other finds ladder peaks in a trace, measures their
 * offsets from the bins and shifts the loci by them. Each test builds its own panel, because
 * adjusting changes the bin sizes in it.
 */
#include "analysis/core/BinAssignment.h"

#include "analysis/PanelFixtures.h"
#include "analysis/SyntheticTraces.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Builds a peak with only dye and position set; the rest keeps its defaults for the assignment to
// fill in.
St_AllelePeak PeakAt(int position, int dye = 0)
{
    St_AllelePeak peak;
    peak.Dye = dye;
    peak.Position = position;
    return peak;
}

} // namespace

TEST(AssignPeakToBin, Table)
{
    ClPanel panel;
    // The windows of bins 10 and 11 overlap on 1004 and 1005.
    ClLocus &locus = *AddLocus(panel, "D1", 0, {Bin("10", 100.0f), Bin("11", 100.9f), Bin("12", 110.0f)});
    struct Case {
        const char *name;
        int position, type;
        int quality;
        const char *allele;
        float difference;
        std::vector<uint16_t> reasons;
    };
    // Window edges count as inside. Where two windows match, the nearer bin gives the name but the
    // class drops to qcCheck. A peak in no bin gets the difference -1, and of the types tried only
    // type 0 names it "OL"; the others leave the name empty.
    const Case cases[] = {
        {"centre", 1000, 0, qcPass, "10", 0.0f, {}},
        {"inside one window", 1003, 0, qcPass, "10", 0.3f, {}},
        {"window edge", 1095, 0, qcPass, "12", 0.5f, {}},
        {"both windows, nearer to 10", 1004, 0, qcCheck, "10", 0.4f, {qrBinConflict}},
        {"both windows, nearer to 11", 1005, 0, qcCheck, "11", 0.4f, {qrBinConflict}},
        {"off every bin, type 0", 1075, 0, qcUndetermined, "OL", -1.0f, {qrOutOfBin}},
        {"off every bin, type 4", 1075, 4, qcUndetermined, "", -1.0f, {qrOutOfBin}},
        {"off every bin, type 6", 1075, 6, qcUndetermined, "", -1.0f, {qrOutOfBin}},
        {"off every bin, type 1", 1075, 1, qcUndetermined, "", -1.0f, {qrOutOfBin}},
    };
    for (const Case &c : cases) {
        // A fresh peak for every row keeps the reasons of one case from showing up in the next.
        St_AllelePeak peak = PeakAt(c.position);
        EXPECT_EQ(AssignPeakToBin(peak, locus, c.type), c.quality) << c.name;
        EXPECT_EQ(peak.QualityClass, c.quality) << c.name;
        EXPECT_STREQ(peak.AlleleName, c.allele) << c.name;
        EXPECT_NEAR(peak.Difference, c.difference, 1e-5f) << c.name;
        EXPECT_EQ(peak.QualityReasons, c.reasons) << c.name;
    }
}

TEST(AssignPeakToBin, EqualDistancesTakeTheFirstBin)
{
    ClPanel panel;
    // With 1 bp to each side the windows are 990 to 1010 and 1000 to 1020, and 1005 is 0.5 bp from
    // both centres. The tie settles only the name; the overlap still gives qcCheck.
    ClLocus &locus = *AddLocus(panel, "D1", 0, {Bin("a", 100.0f, 1.0f), Bin("b", 101.0f, 1.0f)});
    St_AllelePeak peak = PeakAt(1005);
    EXPECT_EQ(AssignPeakToBin(peak, locus, 0), qcCheck);
    EXPECT_STREQ(peak.AlleleName, "a");
}

TEST(FindPeakInBin, FirstPeakAtOrAboveTheLowEndDecides)
{
    St_Allele bin;
    bin.Size = 100.0f;
    bin.Left_Binning = bin.Right_Binning = 0.5f;
    // The bin covers 995 to 1005. For dye 0, a lies below it and b has the wrong dye, so c is the
    // answer.
    St_AllelePeak a = PeakAt(990), b = PeakAt(1003, 1), c = PeakAt(1002), d = PeakAt(1010);
    std::vector<St_AllelePeak *> peaks{&a, &b, &c, &d};
    EXPECT_EQ(FindPeakInBin(bin, peaks, 0), &c);
    EXPECT_EQ(FindPeakInBin(bin, peaks, 1), &b);
    std::vector<St_AllelePeak *> beyond{&a, &d};
    // The first peak that is not below the bin is d at 1010. It lies past the high end, so the
    // search ends without a result.
    EXPECT_EQ(FindPeakInBin(bin, beyond, 0), nullptr);
    EXPECT_EQ(FindPeakInBin(bin, {}, 0), nullptr);
}

TEST(FindLadderPeaks, CloseCandidatesAndWindows)
{
    ClPanel panel;
    AddLocus(panel, "D1", 0, {Bin("10", 100.0f), Bin("11", 104.0f)});
    AddLocus(panel, "D2", 1, {Bin("5", 150.0f)});
    // 1.2 bp apart: 100 and 60 units; the 60 goes. A peak outside the window stays out.
    const std::vector<int> trace = MakeTrace(3000, {{1000, 100, 2}, {1012, 60, 2}, {1040, 90, 2}, {1500, 500, 2}});
    std::vector<int> pos, h;
    // The tall peak at 1500 sits on the bin of D2, a locus of another dye, and does not enter the
    // result. 1040 is 40 units from its neighbour, far enough to stay beside the 100.
    ASSERT_TRUE(FindLadderPeaks(panel, trace, 0, pos, h, 10));
    EXPECT_EQ(pos, (std::vector<int>{1000, 1040}));
    EXPECT_EQ(h, (std::vector<int>{100, 90}));

    // This locus has a dye of its own, yet its lack of bins makes the whole call fail on a trace
    // that worked a moment ago.
    AddLocus(panel, "Empty", 2, {});
    EXPECT_FALSE(FindLadderPeaks(panel, trace, 0, pos, h, 10)) << "a locus without bins";
}

TEST(FindLadderPeaks, FailsOutsideTheTrace)
{
    ClPanel panel;
    // Size 500 means position 5000, past the 3000 points of the trace.
    AddLocus(panel, "D1", 0, {Bin("10", 500.0f)});
    const std::vector<int> trace = MakeTrace(3000, {{1000, 100, 2}});
    std::vector<int> pos, h;
    EXPECT_FALSE(FindLadderPeaks(panel, trace, 0, pos, h, 10));
    EXPECT_FALSE(FindLadderPeaks(panel, std::vector<int>{}, 0, pos, h, 10));
}

TEST(SnapBinsToLadderPeaks, MovesBinsOrChangesNothing)
{
    const std::vector<int> pos{1006, 1046, 1086}, h{500, 400, 300};
    std::vector<int> bins{1000, 1040, 1080};
    // Each bin is 6 units short of its peak and takes over the peak's position.
    ASSERT_TRUE(SnapBinsToLadderPeaks(pos, h, bins));
    EXPECT_EQ(bins, pos);

    std::vector<int> far{1000, 1040, 1200};
    // The last bin is 114 units from the nearest peak. The first two could have moved, but they
    // stay as well: the bins move together or not at all.
    EXPECT_FALSE(SnapBinsToLadderPeaks(pos, h, far));
    EXPECT_EQ(far, (std::vector<int>{1000, 1040, 1200}));
    EXPECT_FALSE(SnapBinsToLadderPeaks(std::vector<int>{1000}, std::vector<int>{5}, far)) << "one peak";
}

TEST(MatchBinsToLadderPeaks, AppendsPerBin)
{
    const std::vector<int> pos{1003, 1044}, h{500, 400};
    const std::vector<int> centres{1000, 1040, 1080}, lows{995, 1035, 1075}, highs{1005, 1045, 1085};
    // The leading 7 shows that results are appended, so a caller can collect several loci in one
    // pair of vectors.
    std::vector<int> matched{7}, offsets{7};
    // 1003 and 1044 give offsets 3 and 4. The bin at 1080 finds nothing and gets -1 as its
    // position and the passed 8 as its offset, so there is one entry per bin even when the call
    // returns false.
    EXPECT_FALSE(MatchBinsToLadderPeaks(pos, h, centres, lows, highs, matched, offsets, 8));
    EXPECT_EQ(matched, (std::vector<int>{7, 1003, 1044, -1}));
    EXPECT_EQ(offsets, (std::vector<int>{7, 3, 4, 8}));

    // Needed because the next call would otherwise append behind the old entries.
    matched.clear();
    offsets.clear();
    EXPECT_FALSE(MatchBinsToLadderPeaks(pos, h, centres, lows, highs, matched, offsets, -1));
    EXPECT_EQ(matched, (std::vector<int>{1003, 1044, -1})) << "the bins' own windows";
}

TEST(AdjustLociToLadder, BinsMoveOntoTheLadder)
{
    ClPanel panel;
    ClLocus &moved = *AddLocus(panel, "D1", 0, {Bin("10", 100.0f), Bin("11", 104.0f), Bin("12", 108.0f)});
    ClLocus &short_ = *AddLocus(panel, "D2", 0, {Bin("5", 150.0f), Bin("6", 154.0f)});
    ClLocus &disabled = *AddLocus(panel, "D3", 0, {Bin("7", 200.0f)}, 4, -1, -1, false);
    // The ladder runs 0.6 bp long; D2 lacks its second allele.
    const std::vector<int> trace =
        MakeTrace(3000, {{1006, 800, 3}, {1046, 800, 3}, {1086, 800, 3}, {1506, 800, 3}, {2006, 800, 3}});
    std::vector<int> matched, offsets;
    ASSERT_TRUE(CollectLadderBinOffsets(trace, 0, panel, matched, offsets, 20));
    // Three entries come from D1 and two from D2, whose bin at 1540 has no peak. The disabled D3
    // adds none, although the trace has a peak near its bin. A missing peak does not make this
    // call fail, unlike in the matching of a single locus.
    EXPECT_EQ(matched, (std::vector<int>{1006, 1046, 1086, 1506, -1}));
    EXPECT_EQ(offsets, (std::vector<int>{6, 6, 6, 6, 20}));
    EXPECT_FLOAT_EQ(moved.GetItem(0)->Size, 100.0f) << "measuring changes nothing";

    // An offset of 6 units moves the bins of D1 by 0.6 bp. D2 is left alone as a whole, including
    // the bin that did find its peak.
    ASSERT_TRUE(AdjustLociToLadder(trace, 0, panel));
    EXPECT_NEAR(moved.GetItem(0)->Size, 100.6f, 1e-4f);
    EXPECT_NEAR(moved.GetItem(1)->Size, 104.6f, 1e-4f);
    EXPECT_NEAR(moved.GetItem(2)->Size, 108.6f, 1e-4f);
    EXPECT_FLOAT_EQ(short_.GetItem(0)->Size, 150.0f) << "fewer ladder peaks than bins";
    EXPECT_FLOAT_EQ(disabled.GetItem(0)->Size, 200.0f);

    EXPECT_FALSE(AdjustLociToLadder(std::vector<int>(3000, 0), 0, panel)) << "no ladder peaks";
}

TEST(BuildSnapShotLocusPairs, NeighboursByTitle)
{
    ClPanel panel;
    ClLocus *a = AddLocus(panel, "rs12A", 0, {Bin("A", 30.0f)});
    ClLocus *c = AddLocus(panel, "rs12C", 1, {Bin("C", 31.0f)});
    AddLocus(panel, "rs99", 2, {Bin("x", 40.0f), Bin("y", 42.0f)}); // two bins
    ClLocus *t = AddLocus(panel, "rs12T", 2, {Bin("T", 32.0f)});
    AddLocus(panel, "rs7G", 0, {Bin("G", 50.0f)});
    ClPointerArray<St_SnapShotLocusPair> pairs;
    // An old pair is put in first; the count of 2 and the first item below show that the list is
    // cleared before it is filled.
    pairs.Add(new St_SnapShotLocusPair);
    // The titles rs12A, rs12C and rs12T differ only in the last letter and give the pairs A-C and
    // C-T, so the middle locus appears in both. The locus with two bins between C and T is skipped
    // without breaking the chain, and rs7G finds no partner.
    ASSERT_EQ(BuildSnapShotLocusPairs(panel, pairs), 2);
    EXPECT_EQ(pairs.GetItem(0)->first, a);
    EXPECT_EQ(pairs.GetItem(0)->second, c);
    EXPECT_EQ(pairs.GetItem(1)->first, c);
    EXPECT_EQ(pairs.GetItem(1)->second, t);
}
