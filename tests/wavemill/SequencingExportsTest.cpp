// The sequencing exports of the wavemill library.
#include "wavemill/wavemill.h"

#include "SyntheticTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace wavemill_test;

// The largest channel value at each scan: one trace whose peaks are the bases.
std::vector<float> Envelope(const St_SequencingRun &run)
{
    // Starting from 0 makes negative samples read as 0. The loop is bounded by run.scans, so each
    // channel needs at least that many samples.
    std::vector<float> e(static_cast<size_t>(run.scans), 0.0f);
    for (const std::vector<float> &c : run.channels)
        for (size_t i = 0; i < e.size(); ++i)
            e[i] = std::max(e[i], c[i]);
    return e;
}

TEST(MatchPivotBase, FindsAPivotOnTheTracesScale)
{
    // The ratio is trace scale over base scale. With baseScale 10, a peak at scan 600 gives a base
    // at 600 * 10 / 12 = 500, and 600 / 500 = 1.2.
    struct Case {
        const char *name;
        int baseScale; // base positions are (peak scan) * baseScale / 12
        float ratio;
    } cases[] = {{"same scale", 12, 1.0f}, {"bases on a smaller scale", 10, 1.2f}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        St_SequencingRun run = SequencingRun(120, 12, 21);
        const std::vector<float> trace = Envelope(run);
        std::vector<int32_t> bases;
        for (int32_t p : run.positions)
            bases.push_back(p * c.baseScale / 12);
        const int32_t count = static_cast<int32_t>(bases.size());
        // The value -5 is neither a valid index nor the -1 that these exports use, so an output
        // that was not written shows up in the checks below.
        int32_t pivotBase = -5, pivotPos = -5, firstBase = -5;
        float ratio = -5;
        const int blocks = MatchPivotBase(trace.data(), run.scans, bases.data(), &count, nullptr, 0, &pivotBase,
                                          &pivotPos, &firstBase, &ratio);
        ASSERT_GT(blocks, 0);
        EXPECT_NEAR(ratio, c.ratio, 0.1f);
        // These two are assertions rather than expectations because pivotBase is used as an index
        // right after them.
        ASSERT_GE(pivotBase, 0);
        ASSERT_LT(pivotBase, count);
        // The pivot position is compared with the unscaled peak scans, not with bases, so it has
        // to be on the trace's scale even when the bases are not.
        EXPECT_NEAR(pivotPos, run.positions[static_cast<size_t>(pivotBase)], 2);
        EXPECT_GE(firstBase, 0);
        EXPECT_LE(firstBase, pivotBase);
    }
}

TEST(MatchPivotBase, RefusalsLeaveTheOutputsUntouched)
{
    St_SequencingRun run = SequencingRun(120, 12, 22);
    const std::vector<float> trace = Envelope(run);
    const std::vector<float> flat(static_cast<size_t>(run.scans), 20.0f);
    // Three bell-shaped peaks of 900 on the flat level of 20. They are real peaks, unlike the flat
    // trace, but too few to match, and the expected results keep the two apart: -1 here and 0
    // without a peak.
    std::vector<float> fewPeaks = flat;
    for (int at : {300, 400, 500})
        for (int d = -6; d <= 6; ++d)
            fewPeaks[static_cast<size_t>(at + d)] += 900.0f * std::exp(-d * d / 18.0f);
    // Each case spoils one input. The first keeps a good trace and hands over only 6 of the 120
    // positions, while the other two keep all the positions and change the trace.
    struct Case {
        const char *name;
        const std::vector<float> *trace;
        int32_t count;
        int expected;
    } cases[] = {{"six bases", &trace, 6, -1}, {"no peak", &flat, 120, 0}, {"three peaks", &fewPeaks, 120, -1}};
    for (const Case &c : cases) {
        int32_t pivotBase = -5, pivotPos = -5, firstBase = -5;
        float ratio = -5;
        EXPECT_EQ(MatchPivotBase(c.trace->data(), run.scans, run.positions.data(), &c.count, nullptr, 0, &pivotBase,
                                 &pivotPos, &firstBase, &ratio),
                  c.expected)
            << c.name;
        // A caller may keep earlier values in these variables, so a refusal must not write even
        // part of a result.
        EXPECT_EQ(pivotBase, -5) << c.name;
        EXPECT_EQ(pivotPos, -5) << c.name;
        EXPECT_EQ(firstBase, -5) << c.name;
        EXPECT_EQ(ratio, -5) << c.name;
    }
}

TEST(BaseAdjust, SnapsShiftedBasesOntoTheTraceMaxima)
{
    St_SequencingRun run = SequencingRun(150, 12, 23);
    const std::vector<float> trace = Envelope(run);
    std::vector<int32_t> bases;
    // The shift cycles through 5, 6 and 7 scans, so removing one constant offset would not put all
    // the bases on their tops.
    for (size_t i = 0; i < run.positions.size(); ++i)
        bases.push_back(run.positions[i] + 6 + static_cast<int32_t>(i % 3) - 1);
    const int nb = static_cast<int>(bases.size());
    // BaseAdjust rewrites bases in place and returns how many it matched. With 150 bases the check
    // below asks for at least 136.
    const int matched = BaseAdjust(trace.data(), run.scans, 0, nb, 0, 0, bases.data());
    EXPECT_GT(matched, nb * 9 / 10);
    int onPeak = 0;
    for (int i = 0; i < nb; ++i) {
        const int32_t top = run.positions[static_cast<size_t>(i)];
        // The maximum of the envelope lies on the base's peak top, give or take
        // the background noise.
        if (std::abs(bases[static_cast<size_t>(i)] - top) <= 1)
            ++onPeak;
    }
    // The returned count only says how many bases were matched. This counts where they ended up,
    // so matches to a wrong peak do not pass.
    EXPECT_GT(onPeak, nb * 9 / 10);
}

TEST(BaseAdjust, RefusesWithPositionsUntouchedWhenTheTraceHasNoPeak)
{
    const std::vector<float> flat(3000, 20.0f);
    std::vector<int32_t> bases;
    for (int i = 0; i < 100; ++i)
        bases.push_back(200 + 12 * i);
    // The copy is compared twice: after the call on the flat trace, and again after the calls with
    // a count of 0 and of -4, which must return 0 as well.
    const std::vector<int32_t> before = bases;
    EXPECT_EQ(BaseAdjust(flat.data(), 3000, 0, 100, 0, 0, bases.data()), 0);
    EXPECT_EQ(bases, before);
    EXPECT_EQ(BaseAdjust(flat.data(), 3000, 0, 0, 0, 0, bases.data()), 0);
    EXPECT_EQ(BaseAdjust(flat.data(), 3000, 0, -4, 0, 0, bases.data()), 0);
    EXPECT_EQ(bases, before);
}

TEST(BaseMatch, MapsBasesOntoTheirPeaks)
{
    St_SequencingRun run = SequencingRun(200, 12, 24);
    const std::vector<float> trace = Envelope(run);
    const int32_t count = static_cast<int32_t>(run.positions.size());
    // Entries start at -5 so that a written -1, meaning no peak, can be told from an entry that
    // was never touched. The check of the last base relies on this.
    std::vector<int32_t> peakOfBase(run.positions.size(), -5);
    float ratio = -5;
    int32_t pivotBase = -5, pivotPos = -5;
    const int good = BaseMatch(trace.data(), run.scans, run.positions.data(), &count, trace.data(), 0,
                               peakOfBase.data(), &ratio, &pivotBase, &pivotPos);
    EXPECT_GT(good, count / 2);
    EXPECT_NEAR(ratio, 1.0f, 0.1f);
    EXPECT_NEAR(pivotPos, run.positions[static_cast<size_t>(pivotBase)], 2);
    int mapped = 0;
    for (int i = 0; i < count; ++i) {
        const int32_t p = peakOfBase[static_cast<size_t>(i)];
        // Unmapped bases are allowed and are skipped here. The number of mapped ones is held
        // against the return value after the loop.
        if (p < 0)
            continue;
        ++mapped;
        EXPECT_NEAR(p, run.positions[static_cast<size_t>(i)], 2) << "base " << i;
    }
    // The return value may be smaller than the number of mapped bases but not larger, so it must
    // not be read as the count of valid entries in peakOfBase.
    EXPECT_GE(mapped, good);
    EXPECT_EQ(peakOfBase.back(), -1) << "the last base never keeps a mapping";
}

TEST(BaseMatch, RefusesWithoutUsablePeaks)
{
    St_SequencingRun run = SequencingRun(100, 12, 25);
    std::vector<float> narrow(static_cast<size_t>(run.scans), 20.0f);
    for (int32_t p : run.positions)
        narrow[static_cast<size_t>(p)] = 900.0f; // one scan wide: no peak is 4 scans wide
    const std::vector<float> flat(static_cast<size_t>(run.scans), 20.0f);
    const std::vector<float> trace = Envelope(run);
    // The fifth argument stays the good trace in every case, so the refusal has to come from the
    // first trace or from the base count.
    struct Case {
        const char *name;
        const std::vector<float> *trace;
        int32_t count;
    } cases[] = {{"peaks narrower than 4 scans", &narrow, 100}, {"no peak", &flat, 100}, {"six bases", &trace, 6}};
    for (const Case &c : cases) {
        std::vector<int32_t> peakOfBase(run.positions.size(), -5);
        // The first call passes null for the ratio and both pivot outputs, which are optional. The
        // second call passes real variables and must refuse in the same way.
        EXPECT_EQ(BaseMatch(c.trace->data(), run.scans, run.positions.data(), &c.count, trace.data(), 0,
                            peakOfBase.data(), nullptr, nullptr, nullptr),
                  0)
            << c.name;
        float ratio = -5;
        int32_t pivotBase = -5, pivotPos = -5;
        EXPECT_EQ(BaseMatch(c.trace->data(), run.scans, run.positions.data(), &c.count, trace.data(), 0,
                            peakOfBase.data(), &ratio, &pivotBase, &pivotPos),
                  0)
            << c.name;
        // The same vector went through both calls, so this covers the refusal with and without the
        // optional outputs.
        EXPECT_EQ(peakOfBase, std::vector<int32_t>(run.positions.size(), -5)) << c.name;
        EXPECT_EQ(pivotBase, -5) << c.name;
    }
}

TEST(SimpBaseMatch, FewCallsPassThroughUnchanged)
{
    St_SequencingRun run = SequencingRun(9, 12, 26);
    std::vector<float *> rows = run.Rows();
    const char letters[] = "acgtnacgt";
    // The output buffers hold twice the number of calls, the size the merging tests below use too.
    // The '?' filler reveals how far the function wrote.
    std::vector<char> outBases(18, '?');
    std::vector<int32_t> outPos(18, -5);
    int32_t start = -5, end = -5;
    EXPECT_EQ(SimpBaseMatch(rows.data(), 4, run.scans, letters, run.positions.data(), 9, outBases.data(),
                            outPos.data(), &start, &end),
              9);
    // The letters come back in lower case and the n is kept, so nine calls are copied as they are,
    // unlike the upper-case output of a merge.
    EXPECT_EQ(std::string(outBases.data(), 9), "acgtnacgt");
    EXPECT_EQ(std::vector<int32_t>(outPos.begin(), outPos.begin() + 9), run.positions);
    // The range counts from 1 and includes its end: nine calls give 1 to 9.
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 9);
    // No terminator is written after the last letter, so callers have to rely on the returned
    // count.
    EXPECT_EQ(outBases[9], '?');
}

// Share of output calls that sit within 2 scans of a true base with the same
// letter.
double Agreement(const St_SequencingRun &run, const std::vector<char> &letters, const std::vector<int32_t> &positions,
                 int count)
{
    // The letter comparison is case-sensitive, and run.letters is in upper case, so a lower-case
    // call never agrees.
    int agree = 0;
    for (int i = 0; i < count; ++i)
        for (size_t b = 0; b < run.positions.size(); ++b)
            if (std::abs(run.positions[b] - positions[static_cast<size_t>(i)]) <= 2 &&
                run.letters[b] == letters[static_cast<size_t>(i)]) {
                ++agree;
                // Stops at the first matching base so that one call counts at most once, which
                // keeps the share at or below 1.
                break;
            }
    // An empty output scores 0 and thus fails the thresholds, instead of dividing by zero.
    return count == 0 ? 0.0 : static_cast<double>(agree) / count;
}

TEST(SimpBaseMatch, MergesTheCallersCallsWithTheReCall)
{
    St_SequencingRun run = SequencingRun(300, 12, 27);
    std::vector<float *> rows = run.Rows();
    std::string letters = run.letters;
    // Lower-case input makes the upper-case check on the output meaningful. The cast matters
    // because tolower is undefined for negative char values other than EOF.
    for (char &ch : letters)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    std::vector<int32_t> positions;
    // The jitter runs through -2, -1, 0, 1 and 2 scans, so a call kept at the caller's position
    // still lies within the 2 scans that Agreement allows.
    for (size_t i = 0; i < run.positions.size(); ++i)
        positions.push_back(run.positions[i] + static_cast<int32_t>(i % 5) - 2);
    const int count = static_cast<int>(positions.size());
    std::vector<char> outBases(static_cast<size_t>(2 * count), '?');
    std::vector<int32_t> outPos(static_cast<size_t>(2 * count), -5);
    int32_t start = -5, end = -5;
    const int merged = SimpBaseMatch(rows.data(), 4, run.scans, letters.c_str(), positions.data(), count,
                                     outBases.data(), outPos.data(), &start, &end);
    ASSERT_GT(merged, count * 9 / 10);
    // Two calls out for each one in is the room the buffers have. This is asserted before merged
    // is used as a bound for reading them.
    ASSERT_LE(merged, 2 * count);
    // Equal neighbours pass is_sorted, so positions must not step back but may repeat.
    EXPECT_TRUE(std::is_sorted(outPos.begin(), outPos.begin() + merged));
    for (int i = 0; i < merged; ++i)
        EXPECT_TRUE(std::isupper(static_cast<unsigned char>(outBases[static_cast<size_t>(i)]))) << i;
    EXPECT_GT(Agreement(run, outBases, outPos, merged), 0.9);
    EXPECT_GE(start, 0);
    EXPECT_GT(end, start + count / 2);
}

TEST(SimpBaseMatch, WithoutAPairingReturnsTheReCall)
{
    St_SequencingRun run = SequencingRun(300, 12, 28);
    std::vector<float *> rows = run.Rows();
    // A run of one letter cannot be lined up with the mixed sequence in the trace. The high
    // agreement below therefore has to come from the function's own calls, not from these letters.
    const std::string unrelated(300, 'a');
    const int count = 300;
    std::vector<char> outBases(2 * count, '?');
    std::vector<int32_t> outPos(2 * count, -5);
    int32_t start = -5, end = -5;
    const int merged = SimpBaseMatch(rows.data(), 4, run.scans, unrelated.c_str(), run.positions.data(), count,
                                     outBases.data(), outPos.data(), &start, &end);
    ASSERT_GT(merged, count * 9 / 10);
    EXPECT_GT(Agreement(run, outBases, outPos, merged), 0.9);
    // Without a pairing the range spans the whole output, from 1 to merged.
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, merged);
}

// Adds a slowly varying background of up to 300 to every channel.
void AddDrift(St_SequencingRun &run)
{
    // The drift is the same in every channel. It starts at 150, reaches 300 near scan 1100 and
    // returns to 150 near scan 2200, so subtracting one constant cannot remove it.
    for (std::vector<float> &c : run.channels)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] += 150.0f + 150.0f * std::sin(static_cast<float>(i) / 700.0f);
}

TEST(WavemillRefineBaseLine, PullsTheValleysDownToZero)
{
    St_SequencingRun run = SequencingRun(300, 14, 29);
    AddDrift(run);
    // The copy is taken after the drift was added. Rows gives pointers into run, so the call below
    // changes run.channels directly.
    const St_SequencingRun before = run;
    std::vector<float *> rows = run.Rows();
    ASSERT_EQ(WavemillRefineBaseLine(rows.data(), 4, run.scans), 1);
    for (size_t c = 0; c < 4; ++c) {
        SCOPED_TRACE(testing::Message() << "channel " << c);
        // Scans between this channel's peaks that are far from every base.
        std::vector<float> quiet, quietBefore;
        // The first and last 400 scans are left out, so the test makes no demand on the baseline
        // near the ends.
        for (int i = 400; i < run.scans - 400; ++i) {
            bool far = true;
            // Only bases of this channel's own letter rule a scan out, with rows in the order A,
            // C, G, T. Peaks of the other letters may lie on a quiet scan, as they belong to other
            // rows.
            for (size_t b = 0; b < run.positions.size() && far; ++b)
                if (run.letters[b] == "ACGT"[c] && std::abs(run.positions[b] - i) < 25)
                    far = false;
            if (far) {
                quiet.push_back(run.channels[c][static_cast<size_t>(i)]);
                quietBefore.push_back(before.channels[c][static_cast<size_t>(i)]);
            }
        }
        std::sort(quiet.begin(), quiet.end());
        std::sort(quietBefore.begin(), quietBefore.end());
        // The medians ignore the odd noisy scan. If the median was 160 before, it has to end up
        // within 40 of zero.
        EXPECT_LT(std::fabs(quiet[quiet.size() / 2]), 0.25f * quietBefore[quietBefore.size() / 2]);
    }
}

TEST(WavemillRefineBaseLine, ShortChannelsComeBackUnchanged)
{
    St_SequencingRun run = SequencingRun(25, 12, 30, 20);
    // Guards the premise of the test: if the generated run ever grew to 500 scans or more, this
    // would stop it instead of letting it test the wrong case.
    ASSERT_LT(run.scans, 500);
    const St_SequencingRun before = run;
    std::vector<float *> rows = run.Rows();
    EXPECT_EQ(WavemillRefineBaseLine(rows.data(), 4, run.scans), 1);
    EXPECT_EQ(run.channels, before.channels);
    EXPECT_EQ(WavemillRefineBaseLine(nullptr, 4, run.scans), 1);
    EXPECT_EQ(WavemillRefineBaseLine(rows.data(), 0, run.scans), 1);
}

TEST(WavemillRefineMatrix, CorrectsCrossTalkAndNormalisesHeights)
{
    St_SequencingRun run = SequencingRun(400, 12, 31);
    // Channel A leaks 20% into channel C.
    for (size_t i = 0; i < run.channels[0].size(); ++i)
        run.channels[1][i] += 0.2f * run.channels[0][i];
    std::vector<float *> rows = run.Rows();
    ASSERT_EQ(WavemillRefineMatrix(rows.data(), 4, run.scans), 1);
    // Both lists are filled from the corrected channels: the height of each A peak, and the share
    // of it still seen in channel C.
    std::vector<float> aTops, leak;
    for (size_t b = 0; b < run.positions.size(); ++b) {
        const size_t at = static_cast<size_t>(run.positions[b]);
        if (run.letters[b] == 'A')
            aTops.push_back(run.channels[0][at]);
        bool nearC = false;
        // An A peak with a C base fewer than 36 scans away is left out, because the C peak's own
        // signal would pass for leakage.
        for (size_t o = 0; o < run.positions.size(); ++o)
            if (run.letters[o] == 'C' && std::abs(run.positions[o] - run.positions[b]) < 36)
                nearC = true;
        if (run.letters[b] == 'A' && !nearC)
            leak.push_back(run.channels[1][at] / run.channels[0][at]);
    }
    std::sort(leak.begin(), leak.end());
    // The ratio started at about 0.2. The median is used so that a few disturbed peaks do not
    // decide the result.
    EXPECT_LT(std::fabs(leak[leak.size() / 2]), 0.05f) << "cross-talk left";
    std::sort(aTops.begin(), aTops.end());
    EXPECT_GT(aTops[aTops.size() / 2], 800.0f);
    for (size_t c = 0; c < 4; ++c) {
        // The strong peaks of each block are scaled to about 2000.
        float strongest = 0.0f;
        // Only samples at base positions count here, so the strongest true peak has to land
        // between 1600 and 2400. The limit of 10000 below applies to every scan of the channel.
        for (size_t b = 0; b < run.positions.size(); ++b)
            if (run.letters[b] == "ACGT"[c])
                strongest = std::max(strongest, run.channels[c][static_cast<size_t>(run.positions[b])]);
        EXPECT_NEAR(strongest, 2000.0f, 400.0f) << "channel " << c;
        EXPECT_LE(*std::max_element(run.channels[c].begin(), run.channels[c].end()), 10000.0f);
    }
}

TEST(WavemillRefineMatrix, CorrectsTheDecayOfSignalAlongTheRun)
{
    St_SequencingRun run = SequencingRun(500, 12, 32);
    // The signal falls by a factor of about 2.7 every 3000 scans, equally in all channels.
    for (std::vector<float> &c : run.channels)
        for (size_t i = 0; i < c.size(); ++i)
            c[i] *= std::exp(-static_cast<float>(i) / 3000.0f);
    // The lambda captures run by reference, so the same call reads the decayed heights before the
    // correction and the corrected ones after it. Each letter selects its row through its place in
    // ACGT, so letters must be one of those four.
    auto medianTop = [&](size_t from, size_t to) {
        std::vector<float> tops;
        for (size_t b = from; b < to; ++b)
            tops.push_back(run.channels[static_cast<size_t>(std::string("ACGT").find(run.letters[b]))]
                                       [static_cast<size_t>(run.positions[b])]);
        std::sort(tops.begin(), tops.end());
        return tops[tops.size() / 2];
    };
    const float earlyBefore = medianTop(0, 100), lateBefore = medianTop(400, 500);
    // Makes sure the decay is strong enough to matter. A factor of 3 corresponds to roughly 3300
    // scans between the two groups of bases.
    ASSERT_GT(earlyBefore / lateBefore, 3.0f);
    std::vector<float *> rows = run.Rows();
    ASSERT_EQ(WavemillRefineMatrix(rows.data(), 4, run.scans), 1);
    // After the correction the early and late medians may differ by at most 30 percent.
    EXPECT_NEAR(medianTop(0, 100) / medianTop(400, 500), 1.0f, 0.3f);
}

TEST(WavemillRefineMatrix, TooFewPeaksLeaveTheChannelsUnchanged)
{
    // Two peaks in all: the gaps between peaks cannot be measured.
    std::vector<std::vector<float>> channels(4, std::vector<float>(3000, 20.0f));
    for (int d = -6; d <= 6; ++d) {
        channels[0][static_cast<size_t>(1000 + d)] += 900.0f * std::exp(-d * d / 18.0f);
        channels[2][static_cast<size_t>(2000 + d)] += 700.0f * std::exp(-d * d / 18.0f);
    }
    const auto before = channels;
    // The pointers refer to the vectors' own storage, so channels must not be resized between here
    // and the last call.
    std::vector<float *> rows;
    for (auto &c : channels)
        rows.push_back(c.data());
    // Returns 1 although nothing is changed, so callers cannot tell from the result whether a
    // correction took place.
    EXPECT_EQ(WavemillRefineMatrix(rows.data(), 4, 3000), 1);
    EXPECT_EQ(channels, before);
    EXPECT_EQ(WavemillRefineMatrix(rows.data(), 0, 3000), 1);
    EXPECT_EQ(WavemillRefineMatrix(nullptr, 4, 3000), 1);
    EXPECT_EQ(channels, before);
}

} // namespace
