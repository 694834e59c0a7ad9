/*
 * Calls bases from up to four dye traces. CallBases picks a clear peak near the middle and walks
 * outwards from it in both directions, one FindNextBasePeak step per call, noting whether a real
 * peak was found. RefineBaseCalls then replaces or drops the calls that were only guessed, which
 * relies on the calls being in ascending order. What remains is copied to the caller's arrays.
 */
#include "wavemill/BaseCaller.h"

#include "wavemill/Baseline.h"
#include "wavemill/Toolfuncs.h"

#include <algorithm>

namespace wavemill {

namespace {

// Indexed by channel; ChannelOfLetter is the inverse, so the two orders must stay the same.
constexpr char kLetters[] = "ACGT";

struct St_Call {
    int32_t position;
    char letter;
    // False marks a fallback step, which RefineBaseCalls has to confirm, replace or drop.
    bool found;
};

// Reads two samples on either side, so callers keep i within 3 to n - 4.
bool StrictTop(const float *t, int i)
{
    return t[i - 2] < t[i - 1] && t[i - 1] < t[i] && t[i] > t[i + 1] && t[i + 1] > t[i + 2];
}

// Equal neighbours are accepted, so a flat top counts as a peak too.
bool LooseTop(const float *t, int i)
{
    return t[i - 2] <= t[i - 1] && t[i - 1] <= t[i] && t[i] >= t[i + 1] && t[i + 1] >= t[i + 2];
}

// The nearest peak in the walking direction that dominates every channel;
// without one, the strongest channel at a fixed step on (result false).
bool FindNextBasePeak(float *const *traces, int channels, int n, int32_t &p, char &letter, int32_t minHeight,
                      bool backward)
{
    const int lo = backward ? p - 19 : p;
    const int hi = backward ? p : p + 20;
    float top = 0.0f;
    bool any = false;
    for (int c = 0; c < channels; ++c)
        for (int i = std::max(lo, 0); i <= std::min(hi, n - 1); ++i)
            if (!any || traces[c][i] > top) {
                top = traces[c][i];
                any = true;
            }
    // A tenth of the highest value in the window, but at least half of minHeight: with minHeight
    // 30, a top of 2500 gives 250, while a top of 100 gives 10, raised to 15.
    int32_t threshold = TruncInt(top) / 10;
    if (threshold < minHeight / 2)
        threshold = minHeight / 2;
    int bestPos = -1, bestChannel = -1;
    for (int c = 0; c < channels; ++c) {
        const float *t = traces[c];
        for (int i = std::max(lo, 3); i <= std::min(hi, n - 4); ++i) {
            if (!(t[i] > static_cast<float>(threshold)))
                continue;
            if (!(backward ? StrictTop(t, i) : LooseTop(t, i)))
                continue;
            // No channel may be higher at the peak or one sample beside it; equal values are
            // allowed.
            bool dominant = true;
            for (int o = 0; o < channels && dominant; ++o)
                for (int z = i - 1; z <= i + 1; ++z)
                    if (traces[o][z] > t[i])
                        dominant = false;
            if (!dominant)
                continue;
            const bool nearer = bestPos < 0 || (backward ? i > bestPos : i < bestPos);
            if (nearer) {
                bestPos = i;
                bestChannel = c;
            }
        }
    }
    if (bestPos >= 0) {
        p = bestPos;
        letter = kLetters[bestChannel];
        return true;
    }
    const int q = backward ? p - 10 : p + 10;
    // Lands 12 samples back or 8 forward: from 500 that is 488 or 508. If no channel is positive
    // there, p and letter keep the values passed in.
    const int at = q - 2;
    if (at > 2 && at < n - 3) {
        int best = -1;
        for (int c = 0; c < channels; ++c)
            if (traces[c][at] > 0.0f && (best < 0 || traces[c][at] > traces[best][at]))
                best = c;
        if (best >= 0) {
            p = at;
            letter = kLetters[best];
        }
    }
    return false;
}

// The highest strict peak above 500 in lo .. hi over all channels.
bool StrongestPeakInWindow(float *const *traces, int channels, int n, int lo, int hi, int32_t &position,
                           char &letter)
{
    int32_t bestHeight = 0;
    int bestPos = -1, bestChannel = -1;
    for (int c = 0; c < channels; ++c) {
        const float *t = traces[c];
        int at = -1;
        for (int r = std::max(lo, 3); r <= std::min(hi, n - 4); ++r)
            if (t[r] > 500.0f && StrictTop(t, r) && (at < 0 || t[r] > t[at]))
                at = r;
        if (at < 0)
            continue;
        const int32_t height = TruncInt(t[at]);
        // Compares whole numbers, so 900.2 and 900.9 tie and the lower channel stays.
        if (bestChannel < 0 || height > bestHeight) {
            bestHeight = height;
            bestPos = at;
            bestChannel = c;
        }
    }
    if (bestChannel < 0 || bestPos <= 0)
        return false;
    position = bestPos;
    letter = kLetters[bestChannel];
    return true;
}

// Keeps the calls that found a dominant peak; the others get the strongest
// peak between their neighbours, stay when their own dye is strong there, or go.
void RefineBaseCalls(float *const *traces, int channels, int n, ClWorkArray<St_Call> &calls)
{
    ClWorkArray<St_Call> refined;
    // The first and last calls lack a neighbour on one side and are left out, so fewer than three
    // calls yield none.
    for (int s = 1; s + 1 < calls.Count(); ++s) {
        const St_Call &call = calls[s];
        if (call.found) {
            refined.push_back(call);
            continue;
        }
        int lo = calls[s - 1].position + 2;
        int hi = calls[s + 1].position - 2;
        // The last kept call may be a replacement lying beyond the raw neighbour; starting after
        // it avoids calling the same peak twice.
        if (!refined.empty() && lo < refined.back().position + 2)
            lo = refined.back().position + 2;
        // Neighbours at 100 and 130 give the window 102 to 117, not 128.
        if (lo + 15 < hi)
            hi = lo + 15;
        St_Call replacement{0, 'N', false};
        if (StrongestPeakInWindow(traces, channels, n, lo, hi, replacement.position, replacement.letter)) {
            refined.push_back(replacement);
            continue;
        }
        const int own = ChannelOfLetter(call.letter);
        // A guess survives only in a gap of more than 15 samples. An 'N' maps to channel 3, which
        // the channel test rejects when there are fewer traces.
        if (calls[s - 1].position + 15 < calls[s + 1].position && own < channels && call.position >= 0 &&
            call.position < n && traces[own][call.position] > 500.0f)
            refined.push_back(call);
    }
    calls = std::move(refined);
}

} // namespace

int ChannelOfLetter(char letter)
{
    switch (letter) {
    case 'A':
        return 0;
    case 'C':
        return 1;
    case 'G':
        return 2;
    default:
        return 3;
    }
}

// On entry capacity is the room in both output arrays, on return the number of calls written;
// surplus calls at the end are cut off.
void CallBases(float *const *traces, int channelCount, int n, char *letters, int32_t *positions, int &capacity,
               int64_t spacing)
{
    const int channels = std::min(channelCount, 4);
    ClWorkArray<int32_t> peaks;
    const int32_t minHeight = std::max(30, FindChannelPeaks(traces, channels, n, 0, peaks, false));
    const int mid = n / 2;
    // The limits keep the two samples on either side readable. For n = 4000 the search covers 1950
    // to 2049.
    const int from = std::max(mid - 50, 5);
    const int to = std::min(mid + 49, n - 5);
    float top = 0.0f;
    for (int c = 0; c < channels; ++c)
        for (int i = from; i <= to; ++i)
            top = std::max(top, traces[c][i]);
    const int32_t topInt = TruncInt(top);
    // Stays in force when no channel has a steep enough peak near the middle.
    int start = mid;
    for (int c = 0; c < channels; ++c) {
        const float *t = traces[c];
        for (int i = from; i <= to; ++i) {
            if (t[i] > static_cast<float>(topInt * 2 / 3) && t[i - 2] + 2 < t[i - 1] && t[i - 1] + 2 < t[i] &&
                t[i + 1] + 2 < t[i] && t[i + 2] + 2 < t[i + 1]) {
                start = i;
                break;
            }
        }
    }
    ClWorkArray<St_Call> calls;
    // Shared by both walks: a step that finds no signal repeats the previous letter, or 'N' at the
    // beginning.
    char letter = 'N';
    for (int32_t p = start; p > 0;) {
        int32_t at = p;
        const bool found = FindNextBasePeak(traces, channels, n, at, letter, minHeight, true);
        calls.push_back(St_Call{at, letter, found});
        // A backward step never returns a position above p, so going one below it guarantees
        // progress.
        p = at - 1;
    }
    // The backward walk collects descending positions; they are turned round before the forward
    // calls are appended.
    std::reverse(calls.begin(), calls.end());
    for (int64_t p = start + spacing; p < n;) {
        int32_t at = static_cast<int32_t>(p);
        const bool found = FindNextBasePeak(traces, channels, n, at, letter, minHeight, false);
        calls.push_back(St_Call{at, letter, found});
        p = int64_t(at) + 1;
    }
    RefineBaseCalls(traces, channels, n, calls);
    capacity = std::min(capacity, calls.Count());
    for (int i = 0; i < capacity; ++i) {
        letters[i] = calls[i].letter;
        positions[i] = calls[i].position;
    }
}

} // namespace wavemill
