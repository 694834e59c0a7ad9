/*
 * Runs pdftotext on one page, collects its markup from a pipe and scans it for word elements with
 * plain string searches. If the command cannot start or prints nothing, the scan finds no element
 * and the list is empty.
 */
#include "PdfWords.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<St_PdfWord> PdfWords(const std::string &pdf, int page)
{
    const std::string number = std::to_string(page);
    const std::string command = "pdftotext -f " + number + " -l " + number + " -bbox '" + pdf + "' - 2>/dev/null";
    std::string html;
    if (FILE *pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer;
        size_t n;
        while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            html.append(buffer.data(), n);
        pclose(pipe);
    }
    std::vector<St_PdfWord> words;
    for (size_t at = html.find("<word "); at != std::string::npos; at = html.find("<word ", at + 1)) {
        St_PdfWord word;
        // Searches forward from the current element's start, so the first match is this word's own
        // attribute as long as the element carries it. A key found nowhere later gives 0.
        const auto value = [&](const char *key) {
            const size_t k = html.find(key, at);
            return k == std::string::npos ? 0.0 : std::atof(html.c_str() + k + std::strlen(key));
        };
        word.XMin = value("xMin=\"");
        word.YMin = value("yMin=\"");
        word.XMax = value("xMax=\"");
        word.YMax = value("yMax=\"");
        const size_t open = html.find('>', at), close = html.find("</word>", at);
        // An element without its end stops the scan, and the words before it are kept.
        if (open == std::string::npos || close == std::string::npos)
            break;
        word.Text = html.substr(open + 1, close - open - 1);
        words.push_back(word);
    }
    return words;
}
