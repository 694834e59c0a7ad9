#pragma once
// ASCII letter case for names, keys, element names and file extensions.

#include <string>

inline std::string AsciiUpper(std::string text)
{
    for (char &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

inline bool EqualsIgnoreAsciiCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() && AsciiUpper(a) == AsciiUpper(b);
}
