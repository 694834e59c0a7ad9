#pragma once
// The words of a PDF page with their boxes, as pdftotext -bbox gives them.

#include <string>
#include <vector>

// A word's box in points from the page's top-left corner.
struct St_PdfWord {
    std::string Text;
    double XMin = 0, YMin = 0, XMax = 0, YMax = 0;
};

// Every word of page (from 1) of the file; none when pdftotext fails.
std::vector<St_PdfWord> PdfWords(const std::string &pdf, int page = 1);
