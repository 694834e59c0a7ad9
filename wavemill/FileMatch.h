#pragma once
// Pairs the bases of two calls of one sequencing run through words that occur
// exactly once in both.

#include "wavemill/WorkArray.h"

#include <cstdint>

namespace wavemill {

class ClFileMatch {
public:
    // Keeps the two letter strings (upper-cased in place by FindSeeds) and
    // copies the positions; a word length below 8 becomes 8.
    ClFileMatch(char *reference, char *query, const int32_t *referencePos, const int32_t *queryPos,
                int referenceCount, int queryCount, int wordLength);
    ~ClFileMatch();
    ClFileMatch(const ClFileMatch &) = delete;
    ClFileMatch &operator=(const ClFileMatch &) = delete;

    void FindSeeds();
    void SelectSeeds();

    const ClWorkArray<int32_t> &GetMatchRef() const { return m_matchRef; }
    const ClWorkArray<int32_t> &GetMatchQuery() const { return m_matchQuery; }
    const ClWorkArray<int32_t> &GetSeedRef() const { return m_seedRef; }
    const ClWorkArray<int32_t> &GetSeedQuery() const { return m_seedQuery; }

private:
    int32_t Offset(int seed) const;
    void ChainSeeds(const ClWorkArray<int32_t> &kept);
    void TrimChain();

    char *m_query;
    ClWorkArray<uint32_t> m_queryPos;
    char *m_reference;
    ClWorkArray<uint32_t> m_referencePos;
    ClWorkArray<int32_t> m_seedRef;
    ClWorkArray<int32_t> m_seedQuery;
    ClWorkArray<int32_t> m_matchRef;
    ClWorkArray<int32_t> m_matchQuery;
    int m_wordLength;
    int m_referenceCount;
    int m_queryCount;
};

} // namespace wavemill
