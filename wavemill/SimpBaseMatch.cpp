// Re-calls the bases of a four-dye run and merges them with the caller's calls.
#include "wavemill/BaseCaller.h"
#include "wavemill/ExportGuard.h"
#include "wavemill/FileMatch.h"
#include "wavemill/Toolfuncs.h"
#include "wavemill/wavemill.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>

namespace wavemill {

namespace {

// Re-calls the bases from the traces, pairs the re-call with the caller's calls through seed
// matches, and writes one list sorted by position. Outside the paired stretch the list takes
// re-called bases; inside it keeps the caller's letters, shifted by interpolation between pairs
// and then adjusted to trace peaks or neighbours where the re-call does not confirm them. With
// under 50 pairs the re-call is used whole. Merging edits the output arrays in place, so they are
// loaded with the caller's calls first.
struct St_MergedCall {
    int32_t position;
    char letter;
};

// Moves p onto the best peak of the letter's own channel in lo .. hi; false
// when there is none.
bool PlaceBaseOnChannel(float *const *traces, int n, int lo, int hi, int32_t &p, char letter)
{
    const float *t = traces[ChannelOfLetter(letter)];
    // The top is taken up to 10 scans beyond the range on both sides, so a strong neighbour raises
    // the quarter-height bar for weak bumps inside it.
    float top = 0.0f;
    bool any = false;
    for (int i = std::max(lo - 10, 0); i <= std::min(hi + 10, n - 1); ++i)
        if (!any || t[i] > top) {
            top = t[i];
            any = true;
        }
    const int32_t quarter = TruncInt(top) / 4;
    struct St_Candidate {
        int32_t height;
        int32_t index;
    };
    ClWorkArray<St_Candidate> candidates;
    for (int idx = std::max(lo, 3); idx <= std::min(hi, n - 4); ++idx) {
        const float v = t[idx];
        if (!(v > static_cast<float>(quarter) && v > 0.0f && t[idx - 2] < t[idx - 1] && t[idx - 1] < v &&
              v > t[idx + 1] && t[idx + 1] > t[idx + 2]))
            continue;
        const int32_t h = TruncInt(v);
        // Close to lo, a peak passes if it lies no more than 3 scans after p. Otherwise the trace
        // must have dipped below half its height within the 11 scans before it, which rejects
        // bumps on a shoulder.
        bool acceptable = idx - p <= 3 && idx - lo <= 15;
        if (!acceptable)
            for (int j = std::max(idx - 11, 0); j <= idx && !acceptable; ++j)
                if (t[j] < static_cast<float>(h / 2))
                    acceptable = true;
        if (acceptable) {
            candidates.push_back(St_Candidate{h, idx});
        } else if (!(candidates.Count() > 0 && idx - lo <= 15)) {
            // An unacceptable peak with no candidate yet, or more than 15 scans after lo, ends the
            // search with p unchanged; the caller then records a shift of 0.
            return true;
        }
    }
    if (candidates.empty())
        return false;
    int best = 0;
    double bestScore = 0.0;
    for (int i = 0; i < candidates.Count(); ++i) {
        // Height is weighed against distance: 1000 at 2 scans scores 14000 and beats 1200 at 8
        // scans with 13200. Beyond 30 scans the score is negative, so the first candidate is taken
        // unconditionally.
        const double score = candidates[i].height * (15.0 - std::abs(candidates[i].index - p) * 0.5);
        if (i == 0 || score > bestScore) {
            bestScore = score;
            best = i;
        }
    }
    p = candidates[best].index;
    return true;
}

// Merges the caller's calls (letters and positions, count entries, rewritten)
// with the re-call through the paired indices; count becomes the merged count.
void MergeBaseCalls(float *const *traces, int n, char *letters, int32_t *positions, int capacity, int &count,
                    const char *queryLetters, const int32_t *queryPos, int queryCount,
                    const ClWorkArray<int32_t> &matchRef, const ClWorkArray<int32_t> &matchQuery)
{
    // The original positions, kept because positions is rewritten while the interpolation still
    // needs the old values.
    const ClWorkArray<int32_t> refPos(positions, positions + count);
    ClWorkArray<St_MergedCall> merged;
    if (matchRef.Count() < 50) {
        count = std::min(capacity, queryCount);
        for (int i = 0; i < count; ++i) {
            letters[i] = queryLetters[i];
            positions[i] = queryPos[i];
        }
        return;
    }
    ClWorkArray<int32_t> pairRef, pairQuery;
    pairRef.push_back(matchRef[0]);
    pairQuery.push_back(matchQuery[0]);
    for (int p = 1; p < matchRef.Count(); ++p) {
        // Wide gaps between pairs get extra anchors: three letters equal in both calls, the middle
        // one unlike its neighbours, whose position offset differs by less than 20 scans from that
        // of the pair before the gap.
        if (matchRef[p] - matchRef[p - 1] > 3) {
            const int32_t offset = refPos[matchRef[p - 1]] - queryPos[matchQuery[p - 1]];
            for (int c = matchRef[p - 1] + 1; c < matchRef[p] - 3; ++c) {
                for (int e = matchQuery[p - 1] + 1; e < matchQuery[p] - 3; ++e) {
                    if (letters[c] == queryLetters[e] && letters[c + 1] == queryLetters[e + 1] &&
                        letters[c + 2] == queryLetters[e + 2] && letters[c + 1] != letters[c] &&
                        letters[c + 1] != letters[c + 2] &&
                        std::abs(refPos[c + 1] - queryPos[e + 1] - offset) < 20) {
                        for (int k = 0; k < 3; ++k) {
                            pairRef.push_back(c + k);
                            pairQuery.push_back(e + k);
                        }
                        c += 2;
                        break;
                    }
                }
            }
        }
        pairRef.push_back(matchRef[p]);
        pairQuery.push_back(matchQuery[p]);
    }

    for (int q = 0; q < matchQuery[0]; ++q)
        merged.push_back(St_MergedCall{queryPos[q], queryLetters[q]});
    const int leading = merged.Count();
    for (int k = 0; k + 1 < pairRef.Count(); ++k) {
        const int r1 = pairRef[k], r2 = pairRef[k + 1];
        if (!(r1 < r2))
            continue;
        // Shifts at both ends of the interval: ends at 100 and 200 matched to 110 and 214 give 10
        // and 14, so a call at 150 moves by 12 to 162.
        const float g1 = static_cast<float>(queryPos[pairQuery[k]] - refPos[r1]);
        const float g2 = static_cast<float>(queryPos[pairQuery[k + 1]] - refPos[r2]);
        // The end r2 is left to the next interval, so a call shared by two intervals enters once;
        // the last pair's call comes from the re-call below.
        for (int f = r1; f < r2; ++f) {
            const float w = refPos[r2] == refPos[r1] ? 1.0f
                                                     : static_cast<float>(refPos[f] - refPos[r1]) /
                                                           static_cast<float>(refPos[r2] - refPos[r1]);
            const float shift = (1.0f - w) * g1 + w * g2;
            positions[f] = TruncInt(static_cast<float>(positions[f]) + shift);
            merged.push_back(St_MergedCall{positions[f], letters[f]});
        }
    }
    const int d = merged.Count();
    for (int q = matchQuery.back(); q < queryCount; ++q)
        merged.push_back(St_MergedCall{queryPos[q], queryLetters[q]});

    // Entries of the paired stretch that no query call confirms move onto a
    // peak of their own dye, or follow the shift of the previous entry.
    ClWorkArray<int32_t> shift(merged.size(), 0);
    int scanFrom = matchQuery[0];
    for (int i = leading + 1; i <= d - 1; ++i) {
        St_MergedCall &entry = merged[i];
        bool confirmed = false;
        for (int q = scanFrom; q <= matchQuery.back() - 1; ++q) {
            if (queryPos[q] > entry.position + 40)
                break;
            if (queryPos[q] == entry.position && queryLetters[q] == entry.letter) {
                confirmed = true;
                scanFrom = q;
                break;
            }
        }
        if (confirmed)
            continue;
        int32_t placed = entry.position;
        // The left neighbour has already been adjusted and the right one has not, so the direction
        // of this loop affects the result.
        if (PlaceBaseOnChannel(traces, n, merged[i - 1].position + 1, merged[i + 1].position - 1, placed,
                               entry.letter)) {
            shift[i] = placed - entry.position;
            entry.position = placed;
            continue;
        }
        if (i <= leading + 1)
            continue;
        // Without a peak the entry inherits its predecessor's shift, which is 0 if that one was
        // confirmed.
        shift[i] = shift[i - 1];
        entry.position += shift[i];
        const bool sameLetter = entry.letter == merged[i - 1].letter || entry.letter == merged[i + 1].letter;
        if (i >= 2 && i < d - 1 && shift[i] != 0 && sameLetter) {
            // Next to an equal letter a wide gap is closed: after a neighbour at 300, a position
            // of 320 becomes 308.
            if (entry.position > merged[i - 1].position + 15)
                entry.position = merged[i - 1].position + 8;
        } else if (i < d - 1 && entry.position > merged[i + 1].position - 5) {
            // Otherwise an entry too close to its right neighbour is pulled back to 5 scans before
            // it.
            entry.position = merged[i + 1].position - 5;
        }
    }
    count = std::min(capacity, merged.Count());
    for (int i = 0; i < count; ++i) {
        letters[i] = merged[i].letter;
        positions[i] = merged[i].position;
    }
}

} // namespace

} // namespace wavemill

using namespace wavemill;

extern "C" {

// outBases and outPos need room for 2 * baseCount entries, because the merged list may grow to
// that size. The result is the number of entries written, or 0 when a required pointer is null or
// baseCount is not positive.
int32_t WAVEMILL_CALL SimpBaseMatch(float **traces, int32_t channelCount, int32_t n, const char *bases,
                                    const int32_t *basePos, int32_t baseCount, char *outBases, int32_t *outPos,
                                    int32_t *matchStart, int32_t *matchEnd)
{
    return wavemill::GuardedExport(int32_t(0), [&]() -> int32_t {
        if (bases == nullptr || basePos == nullptr || outBases == nullptr || outPos == nullptr || matchStart == nullptr ||
            matchEnd == nullptr || baseCount <= 0)
            return 0;
        const int count = baseCount;
        // Too few calls, or not the four dye traces to re-call from: the calls pass
        // through unchanged.
        if (count < 10 || traces == nullptr || channelCount < 4 || n <= 0) {
            std::copy(bases, bases + count, outBases);
            std::copy(basePos, basePos + count, outPos);
            *matchStart = 1;
            *matchEnd = count;
            return count;
        }
        ClWorkArray<char> reference(bases, bases + count);
        reference.push_back('\0');
        const ClWorkArray<int32_t> referencePos(basePos, basePos + count);
        uint32_t spacing = 10;
        // Estimates the spacing without the three calls at either end: with 106 calls, positions
        // 50 and 1250 there give 1200 / 100 = 12. Equal positions leave the default of 10.
        if (basePos[count - 4] != basePos[3])
            spacing = static_cast<uint32_t>(basePos[count - 4] - basePos[3]) / static_cast<uint32_t>(count - 6);
        const int capacity = 2 * count + 1;
        ClWorkArray<char> queryLetters(static_cast<size_t>(2 * count + 2), '\0');
        ClWorkArray<int32_t> queryPos(static_cast<size_t>(2 * count + 2), 0);
        int queryCount = capacity;
        CallBases(traces, channelCount, n, queryLetters.data(), queryPos.data(), queryCount, spacing);
        queryLetters[queryCount] = '\0';

        ClFileMatch match(reference.data(), queryLetters.data(), referencePos.data(), queryPos.data(), count, queryCount,
                          12);
        match.FindSeeds();
        match.SelectSeeds();
        const ClWorkArray<int32_t> &matchRef = match.GetMatchRef();
        const ClWorkArray<int32_t> &matchQuery = match.GetMatchQuery();

        for (int i = 0; i < count; ++i) {
            outBases[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(bases[i])));
            outPos[i] = basePos[i];
        }
        int merged = count;
        MergeBaseCalls(traces, n, outBases, outPos, 2 * count, merged, queryLetters.data(), queryPos.data(), queryCount,
                       matchRef, matchQuery);
        // Ascending by position; equal positions keep their order.
        ClWorkArray<St_MergedCall> calls;
        for (int i = 0; i < merged; ++i)
            calls.push_back(St_MergedCall{outPos[i], outBases[i]});
        // Sorting is needed because shifted and placed calls may overtake one another. The
        // unsigned comparison puts negative positions last.
        std::stable_sort(calls.begin(), calls.end(), [](const St_MergedCall &a, const St_MergedCall &b) {
            return static_cast<uint32_t>(a.position) < static_cast<uint32_t>(b.position);
        });
        for (int i = 0; i < merged; ++i) {
            outBases[i] = calls[i].letter;
            outPos[i] = calls[i].position;
        }
        // With more pairs the start is the first paired re-call index and the end adds the
        // reference span: a start of 4 with reference calls 2 to 202 gives 4 and 204.
        if (matchQuery.Count() <= 10) {
            *matchStart = 1;
            *matchEnd = merged;
        } else {
            *matchStart = matchQuery[0];
            *matchEnd = matchQuery[0] + matchRef.back() - matchRef[0];
        }
        return merged;
    });
}

} // extern "C"
