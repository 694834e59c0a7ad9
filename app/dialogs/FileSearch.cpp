/*
 * Matches names against wildcard patterns in two steps: ParseMatchPattern cuts the pattern into
 * runs of literals, question marks or stars, and MatchFrom walks these runs along the text,
 * backtracking at stars. WildcardMatch joins the two and folds case beforehand, and SearchNames
 * applies it to a list. The last pattern is one static string that InitialFileSearchMatch falls
 * back to.
 */
#include "app/dialogs/FileSearch.h"

#include "analysis/text/TextCase.h"


// Sectors point into the pattern's own buffer, so the pattern must outlive them unchanged.
std::vector<St_StrMatchSector> ParseMatchPattern(const std::string &pattern)
{
    std::vector<St_StrMatchSector> sectors;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        St_StrMatchSector *last = sectors.empty() ? nullptr : &sectors.back();
        if (c == '*') {
            if (last && last->Kind != St_StrMatchSector::Literal)
                last->Kind = St_StrMatchSector::Star;
            else
                sectors.push_back({St_StrMatchSector::Star, 1, pattern.data() + i});
        } else if (c == '?') {
            if (last && last->Kind == St_StrMatchSector::Question)
                ++last->Length;
            else if (!last || last->Kind != St_StrMatchSector::Star)
                sectors.push_back({St_StrMatchSector::Question, 1, pattern.data() + i});
        } else {
            if (last && last->Kind == St_StrMatchSector::Literal)
                ++last->Length;
            else
                sectors.push_back({St_StrMatchSector::Literal, 1, pattern.data() + i});
        }
    }
    return sectors;
}

namespace {

// Needs pos <= text.size(), since compare throws beyond that. The steps keep this true by
// advancing only over characters already matched or counted.
bool MatchFrom(const std::vector<St_StrMatchSector> &sectors, std::size_t s, const std::string &text, std::size_t pos)
{
    for (; s < sectors.size(); ++s) {
        const St_StrMatchSector &sector = sectors[s];
        const auto length = static_cast<std::size_t>(sector.Length);
        if (sector.Kind == St_StrMatchSector::Literal) {
            // When fewer than length characters remain, the lengths differ and compare is
            // non-zero, so a short text fails here.
            if (text.compare(pos, length, sector.Start, length) != 0)
                return false;
            pos += length;
        } else if (sector.Kind == St_StrMatchSector::Question) {
            if (text.size() - pos < length)
                return false;
            pos += length;
        } else {
            if (s + 1 == sectors.size())
                return true;
            // A star is always followed by a literal: wildcards after it were absorbed.
            const St_StrMatchSector &literal = sectors[s + 1];
            const std::string needle(literal.Start, static_cast<std::size_t>(literal.Length));
            // Each occurrence is tried, overlapping ones too, because the search resumes at at +
            // 1. For "*a?b" on "aaab" the first 'a' fails, as 'b' would have to be at index 2; the
            // second one succeeds with 'b' at index 3.
            for (std::size_t at = text.find(needle, pos); at != std::string::npos; at = text.find(needle, at + 1))
                if (MatchFrom(sectors, s + 2, text, at + needle.size()))
                    return true;
            return false;
        }
    }
    return true;
}

} // namespace

bool WildcardMatch(const std::string &pattern, const std::string &text, bool caseSensitive)
{
    if (pattern.empty())
        return false;
    // These copies must live until MatchFrom returns, because the sectors point into p.
    const std::string p = caseSensitive ? pattern : AsciiUpper(pattern);
    const std::string t = caseSensitive ? text : AsciiUpper(text);
    const std::vector<St_StrMatchSector> sectors = ParseMatchPattern(p);
    return MatchFrom(sectors, 0, t, 0);
}

std::vector<int> SearchNames(const std::string &pattern, const std::vector<std::string> &names, bool caseSensitive)
{
    std::vector<int> positions;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (WildcardMatch(pattern, names[i], caseSensitive))
            positions.push_back(static_cast<int>(i));
    return positions;
}

std::string &LastFileSearchMatch()
{
    static std::string last;
    return last;
}

std::string InitialFileSearchMatch(const std::string &initialMatch)
{
    return initialMatch.empty() ? LastFileSearchMatch() : initialMatch;
}
