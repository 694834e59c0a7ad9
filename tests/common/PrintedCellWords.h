#pragma once
// The words of a printed page's PDF (pdftotext word boxes) set against the
// page's framed cells and its printable area.

#include "reports/print/PageSetup.h"
#include "reports/print/PrintLayer.h"

#include <string>
#include <vector>

// Every word of page (from 1) of the PDF that starts inside a framed cell of
// printed ends inside it, and every word lies inside the printable area of
// setup; each word that does not fails the running test. Returns the words
// of each cell, joined top to bottom and left to right without blanks.
std::vector<std::string> CheckCellWords(const std::string &pdf, int page, const St_PrintedPage &printed,
                                        const St_PageSetup &setup);
