#pragma once
// Wildcard search over a list of names. "*" matches any run of characters
// and "?" one character; a run of wildcards holding a "*" acts as one "*".
// The match is anchored at the start of the name only.

#include <cstdint>
#include <string>
#include <vector>

// One sector of a parsed pattern.
struct St_StrMatchSector {
    enum : int16_t { Literal = 0, Star = 1, Question = 2 };
    int16_t Kind = Literal;
    int16_t Length = 0;
    const char *Start = nullptr; // first character of the sector in the pattern
};

std::vector<St_StrMatchSector> ParseMatchPattern(const std::string &pattern);

// An empty pattern matches nothing; text after the pattern's end is allowed.
bool WildcardMatch(const std::string &pattern, const std::string &text, bool caseSensitive);

// Positions of the matching names, in order.
std::vector<int> SearchNames(const std::string &pattern, const std::vector<std::string> &names, bool caseSensitive);

// The pattern last confirmed with OK, kept for the program's run.
std::string &LastFileSearchMatch();
// The pattern the dialog opens with: the initial one, or the last one when empty.
std::string InitialFileSearchMatch(const std::string &initialMatch);
