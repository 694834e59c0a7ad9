/*
 * Finds where two lettered sequences correspond and leaves the result as parallel lists of
 * reference and query indices. FindSeeds must run first: it collects words that occur exactly once
 * in both texts. SelectSeeds then keeps long runs of seeds whose position offset stays steady,
 * drops those far from a fitted line, and hands the rest to ChainSeeds and TrimChain, which cut
 * doubtful ends. Seed numbers index m_seedRef and m_seedQuery together, so these two must grow in
 * step, as must the two match lists.
 */
#include "wavemill/FileMatch.h"

#include "wavemill/Toolfuncs.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace wavemill {

namespace {

struct St_Contig {
    ClWorkArray<int32_t> seeds;
};

// Position of the only occurrence of word in text, or -1 (none or several).
int UniqueOccurrence(std::string_view text, std::string_view word)
{
    const size_t first = text.find(word);
    if (first == std::string_view::npos)
        return -1;
    // Searching from first + 1 lets overlapping repeats count as well.
    if (text.find(word, first + 1) != std::string_view::npos)
        return -1;
    return static_cast<int>(first);
}

} // namespace

// Keeps pointers to the two texts, which must outlive this object, but its own lists of the
// positions. Negative counts become 0, and words are at least 8 letters long.
ClFileMatch::ClFileMatch(char *reference, char *query, const int32_t *referencePos, const int32_t *queryPos,
                         int referenceCount, int queryCount, int wordLength)
    : m_query(query), m_reference(reference), m_wordLength(std::max(wordLength, 8)),
      m_referenceCount(std::max(referenceCount, 0)), m_queryCount(std::max(queryCount, 0))
{
    m_queryPos.assign(queryPos, queryPos + m_queryCount);
    m_referencePos.assign(referencePos, referencePos + m_referenceCount);
}

ClFileMatch::~ClFileMatch()
{
    m_query = nullptr;
    m_reference = nullptr;
}

// Query position minus reference position of a seed; it stays nearly constant while both sequences
// advance at the same pace.
int32_t ClFileMatch::Offset(int seed) const
{
    return static_cast<int32_t>(m_queryPos[m_seedQuery[seed]] - m_referencePos[m_seedRef[seed]]);
}

// Uppercases both texts in place, so the caller's buffers change. Query indices of the seeds rise
// steadily, while the reference indices may fall. No seeds arise if either text is no longer than
// one word.
void ClFileMatch::FindSeeds()
{
    for (int i = 0; i < m_queryCount; ++i)
        m_query[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_query[i])));
    for (int i = 0; i < m_referenceCount; ++i)
        m_reference[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(m_reference[i])));
    const int k = m_wordLength;
    if (k >= m_queryCount || k >= m_referenceCount)
        return;
    const std::string_view query(m_query, static_cast<size_t>(m_queryCount));
    const std::string_view reference(m_reference, static_cast<size_t>(m_referenceCount));
    for (int q = 0; q <= m_queryCount - k; ++q) {
        const std::string_view word = query.substr(static_cast<size_t>(q), static_cast<size_t>(k));
        if (word.find('N') != std::string_view::npos)
            continue;
        if (UniqueOccurrence(query, word) < 0)
            continue;
        const int r = UniqueOccurrence(reference, word);
        if (r < 0)
            continue;
        // Words that overlap supply their letters through their own seeds; only a gap of k or more
        // in both texts leaves letters to fill in. With k = 8, a seed at reference 100 and query
        // 40 gains 101 to 107 and 41 to 47.
        if (!m_seedRef.empty() && r - m_seedRef.back() >= k && q - m_seedQuery.back() >= k) {
            // The previous seed's word is complete: add its remaining letters.
            for (int step = 1; step < k; ++step) {
                m_seedRef.push_back(m_seedRef.back() + 1);
                m_seedQuery.push_back(m_seedQuery.back() + 1);
            }
        }
        m_seedRef.push_back(r);
        m_seedQuery.push_back(q);
    }
    // The last word has no successor to trigger the filling, so a sufficiently long list gets
    // every second letter of it: for k = 8, those at +2, +4 and +6.
    if (m_seedRef.Count() >= 41) {
        for (int step = 2; step < k - 1; step += 2) {
            m_seedRef.push_back(m_seedRef.back() + 2);
            m_seedQuery.push_back(m_seedQuery.back() + 2);
        }
    }
}

void ClFileMatch::SelectSeeds()
{
    m_matchRef.clear();
    m_matchQuery.clear();
    const int S = m_seedRef.Count();
    if (S < 2 || S > 10000)
        return;
    ClWorkArray<int32_t> drift(static_cast<size_t>(S), 0);
    // The last entry stays 0, so the final seed can never end a run by a jump.
    for (int i = 0; i + 1 < S; ++i)
        drift[i] = Offset(i + 1) - Offset(i);

    // Runs of seeds whose offset stays steady.
    ClWorkArray<St_Contig> runs;
    int j = 0;
    bool firstRun = true;
    for (bool more = true; more;) {
        St_Contig run;
        if (firstRun && std::abs(drift[0]) < 5)
            run.seeds.push_back(0);
        firstRun = false;
        for (int m = j + 1;; ++m) {
            if (m == S) {
                more = false;
                break;
            }
            run.seeds.push_back(m);
            // drift[m] is the jump after seed m, so m still belongs to this run and the next one
            // begins at m + 1. With drifts 0, 1, 0, 9, 0 the first run is seeds 0 to 3.
            if (std::abs(drift[m]) > 5) {
                j = m;
                break;
            }
        }
        runs.push_back(std::move(run));
    }
    ClWorkArray<St_Contig> long_runs;
    for (St_Contig &run : runs)
        if (run.seeds.Count() > 10)
            long_runs.push_back(std::move(run));
    if (long_runs.empty())
        return;

    // Of two runs that overlap in the reference the longer stays (the earlier
    // on a tie).
    auto refOf = [&](int seed) { return m_referencePos[m_seedRef[seed]]; };
    ClWorkArray<char> accepted(long_runs.size(), 0);
    accepted[0] = 1;
    for (int e = 1; e < long_runs.Count(); ++e) {
        const St_Contig &previous = long_runs[e - 1];
        const St_Contig &current = long_runs[e];
        // Each run is compared only with its direct predecessor, whether or not that one was
        // accepted.
        if (refOf(previous.seeds.back()) < refOf(current.seeds.front())) {
            accepted[e] = 1;
        } else if (current.seeds.Count() > previous.seeds.Count()) {
            accepted[e - 1] = 0;
            accepted[e] = 1;
        }
    }

    // Seeds close to the line fitted through the middle of each segment.
    ClWorkArray<int32_t> kept;
    for (int e = 0; e < long_runs.Count(); ++e) {
        if (!accepted[e])
            continue;
        const ClWorkArray<int32_t> &seeds = long_runs[e].seeds;
        const int size = seeds.Count();
        // Segments of about 20 seeds let the line follow a slow change of the offset; the last
        // takes the remainder, so 45 seeds split into 22 and 23.
        const int segments = std::max(1, size / 20);
        const int each = size / segments;
        for (int g = 0; g < segments; ++g) {
            const int from = g * each;
            const int to = g == segments - 1 ? size : from + each;
            const int count = to - from;
            // Leaves a sixth out of the fit at each end, so that stray seeds at the borders do not
            // tilt the line; 22 seeds are fitted through the middle 16.
            const int t = count / 6;
            ClWorkArray<double> x, y;
            for (int i = from + t; i < to - t; ++i) {
                x.push_back(m_seedQuery[seeds[i]]);
                y.push_back(Offset(seeds[i]));
            }
            double line[2];
            // Without a fitted line there is nothing to judge by, so the whole segment stays.
            if (PolyFitCore(x.data(), y.data(), x.Count(), line, 0, 1) == 0) {
                for (int i = from; i < to; ++i)
                    kept.push_back(seeds[i]);
                continue;
            }
            ClWorkArray<float> residual;
            for (int i = from; i < to; ++i)
                residual.push_back(static_cast<float>(
                    std::fabs(Offset(seeds[i]) - line[1] * m_seedQuery[seeds[i]] - line[0])));
            ClWorkArray<float> sorted(residual);
            std::sort(sorted.begin(), sorted.end(), [](float a, float b) { return a > b; });
            // The order is descending, so about the worst fifth lies above the threshold: of 22
            // seeds at most four go. Ties with the threshold stay, so a perfect fit loses none.
            const float threshold = sorted[TruncInt(0.2 * count)];
            for (int i = from; i < to; ++i)
                if (residual[i - from] <= threshold)
                    kept.push_back(seeds[i]);
        }
    }
    ChainSeeds(kept);
    TrimChain();
}

// Appends the kept seeds one by one to match lists that SelectSeeds has emptied, and checks each
// step. A step is suspect when it is long in both sequences, when its two lengths disagree, or
// when it lands close to the last kept seed.
void ClFileMatch::ChainSeeds(const ClWorkArray<int32_t> &kept)
{
    if (kept.empty())
        return;
    const int total = kept.Count();
    const int32_t lastRef = m_seedRef[kept.back()];
    const int32_t lastQuery = m_seedQuery[kept.back()];
    for (int32_t seed : kept) {
        m_matchRef.push_back(m_seedRef[seed]);
        m_matchQuery.push_back(m_seedQuery[seed]);
        const int c = m_matchRef.Count();
        if (c < 2)
            continue;
        const int32_t a = m_matchRef[c - 1] - m_matchRef[c - 2];
        const int32_t b = m_matchQuery[c - 1] - m_matchQuery[c - 2];
        const bool suspect = (a >= 51 && b >= 51) || (std::abs(a - b) > 5 && a > 15 && b > 15) ||
                             (lastQuery - m_matchQuery[c - 1] < 15 && lastRef - m_matchRef[c - 1] < 15) ||
                             (a > 20 && b > 20 && c < 20);
        if (!suspect)
            continue;
        // What a suspect step does depends on the chain length reached. Of 100 kept seeds, below
        // 25 the chain restarts at the newest seed, above 75 that seed is removed and the chain
        // ends, and in between the step is accepted.
        if (c < total / 4.0) {
            m_matchRef.erase(m_matchRef.begin(), m_matchRef.end() - 1);
            m_matchQuery.erase(m_matchQuery.begin(), m_matchQuery.end() - 1);
        } else if (c > total * 3.0 / 4.0) {
            m_matchRef.pop_back();
            m_matchQuery.pop_back();
            break;
        }
    }
}

void ClFileMatch::TrimChain()
{
    auto keep = [&](int from, int to) {
        m_matchRef.assign(m_matchRef.begin() + from, m_matchRef.begin() + to);
        m_matchQuery.assign(m_matchQuery.begin() + from, m_matchQuery.begin() + to);
    };
    // A fall of the reference indices cuts the chain, keeping the longer side.
    for (int i = 1; i < m_matchRef.Count(); ++i) {
        if (m_matchRef[i] < m_matchRef[i - 1]) {
            if (i > m_matchRef.Count() / 2)
                keep(0, i);
            else
                keep(i, m_matchRef.Count());
            break;
        }
    }
    // Steps that disagree near either end, before the chain spans 40 bases.
    auto cut = [](int step, int spanQ, int spanR, bool &stop) {
        // Larger disagreements are tolerated only further from the end. A step of 12 cuts at spans
        // of 27 and 15 but passes at 37 and 25; a step of 25 still cuts there. Beyond 40 in both
        // spans the scan stops.
        stop = false;
        if (std::abs(step) > 10 && !(spanQ >= 20 && spanR >= 20))
            return true;
        if (std::abs(step) > 20 && !(spanQ >= 40 && spanR >= 40))
            return true;
        stop = spanQ > 40 && spanR > 40;
        return false;
    };
    for (int L = 1; L < m_matchRef.Count(); ++L) {
        const int dq = m_matchQuery[L] - m_matchQuery[L - 1];
        const int dr = m_matchRef[L] - m_matchRef[L - 1];
        bool stop = false;
        if (cut(dq - dr, m_matchQuery[L] - m_matchQuery[0], m_matchRef[L] - m_matchRef[0], stop)) {
            // Everything before the bad step goes, and L becomes the new start.
            keep(L, m_matchRef.Count());
            break;
        }
        if (stop)
            break;
    }
    const int count = m_matchRef.Count();
    // The same test from the far end, with spans measured back from the last pair. Stopping at 11
    // means this cut leaves at least 11 pairs.
    for (int n = count - 1; n >= 11; --n) {
        const int dq = m_matchQuery[n] - m_matchQuery[n - 1];
        const int dr = m_matchRef[n] - m_matchRef[n - 1];
        bool stop = false;
        if (cut(dq - dr, m_matchQuery[count - 1] - m_matchQuery[n], m_matchRef[count - 1] - m_matchRef[n], stop)) {
            keep(0, n);
            break;
        }
        if (stop)
            break;
    }
}

} // namespace wavemill
