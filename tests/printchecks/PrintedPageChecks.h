#pragma once
// Checks of printed pages against independent readings of the written PDF:
// items inside the paper's printable area (the generated pages by their
// boxes, the PDF by its ink through pdftoppm) and words inside their framed
// cells (pdftotext); and the prints of an analysis printout on each saved
// paper, through its preview and on the printer.

#include "reports/print/PrintLayer.h"

#include <QRectF>

#include <functional>
#include <string>
#include <vector>

// The area inside the margins, millimetres from the paper's top-left corner.
QRectF PrintableArea(const St_PageSetup &setup);

// One text per item of the page that reaches outside the printable area; a
// frame may stand out by half its pen.
std::vector<std::string> ItemsOutsidePrintableArea(const St_PrintedPage &page, const St_PageSetup &setup);

// One text per fault of the PDF's pages against the setup: a page of another
// size, or ink (rendered at 100 dpi) outside the printable area. The page
// count is given back in pages.
std::vector<std::string> PdfOutsidePrintableArea(const std::string &pdf, const St_PageSetup &setup, int *pages);

// Every word of the page that starts inside a framed cell ends inside it, and
// every word lies inside the printable area. Returns the words of each cell,
// joined top to bottom and left to right without blanks.
std::vector<std::string> CheckCellWords(const std::string &pdf, int page, const St_PrintedPage &printed,
                                        const St_PageSetup &setup);

// Prints on each saved paper of Letter, A4 and A5 (the preview's "Print"
// settings) through print: with output 0 it shows the preview, whose first
// pages are taken before it is closed; with output 1 it prints on the chosen
// printer, here a PDF file. The preview's page is the saved paper in
// landscape within the analysis margins, every item of its pages and all ink
// of the printed pages lie inside the printable area, and the print has as
// many pages as the preview. more sees each paper's pages and printed file.
void CheckPrintsOnSavedPapers(
    const std::function<void(int output)> &print,
    const std::function<void(const std::string &paper, const std::vector<St_PrintedPage> &pages,
                             const St_PageSetup &setup, const std::string &printed)> &more = {});
