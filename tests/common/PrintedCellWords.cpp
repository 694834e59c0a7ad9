/*
 * Scales the page's rectangles and margins to PDF points, then tests each word from PdfWords
 * against the printable area and against the cell its start falls in. The checks are EXPECTs, so
 * one bad word does not hide the next. Words are grouped by cell, sorted into reading order and
 * joined for the caller to compare.
 */
#include "PrintedCellWords.h"

#include "PdfWords.h"

#include <QPointF>
#include <QRectF>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

std::vector<std::string> CheckCellWords(const std::string &pdf, int page, const St_PrintedPage &printed,
                                        const St_PageSetup &setup)
{
    // Page measures are multiplied by 72 / 25.4, millimetres to points: 25.4 becomes 72. The slack
    // of half a point absorbs rounding at the edges.
    const double points = 72 / 25.4, slack = 0.5;
    std::vector<QRectF> cells;
    for (const St_PageItem &item : printed.Items)
        if (item.Kind == St_PageItem::En_Kind::Shape && item.Shape == En_ShapeKind::Rectangle)
            cells.push_back(QRectF(item.Rect.left() * points, item.Rect.top() * points, item.Rect.width() * points,
                                   item.Rect.height() * points));
    const QRectF printable(setup.LeftMargin * points, setup.TopMargin * points,
                           (setup.Width - setup.LeftMargin - setup.RightMargin) * points,
                           (setup.Length - setup.TopMargin - setup.BottomMargin) * points);
    // Holds pointers into words, which must therefore not change until the texts are joined.
    std::vector<std::vector<const St_PdfWord *>> inCell(cells.size());
    const std::vector<St_PdfWord> words = PdfWords(pdf, page);
    EXPECT_FALSE(words.empty());
    for (const St_PdfWord &w : words) {
        EXPECT_TRUE(w.XMin >= printable.left() - slack && w.XMax <= printable.right() + slack &&
                    w.YMin >= printable.top() - slack && w.YMax <= printable.bottom() + slack)
            << "page " << page << ": \"" << w.Text << "\" outside the printable area";
        // The smallest cell that holds the word's start.
        const QPointF start(w.XMin + 0.5, (w.YMin + w.YMax) / 2);
        // Frames may nest, and the innermost one is the word's cell. At -1 the word starts in no
        // cell, and only the printable area applies to it.
        int best = -1;
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c].contains(start) &&
                (best < 0 || cells[c].width() * cells[c].height() <
                                 cells[size_t(best)].width() * cells[size_t(best)].height()))
                best = int(c);
        if (best < 0)
            continue;
        const QRectF &cell = cells[size_t(best)];
        // The word's box holds the font's whole ascent.
        EXPECT_TRUE(w.XMax <= cell.right() + slack && w.YMin >= cell.top() - 3 * slack &&
                    w.YMax <= cell.bottom() + slack)
            << "page " << page << ": \"" << w.Text << "\" runs out of its cell " << w.XMin << "," << w.YMin << "-"
            << w.XMax << "," << w.YMax << " cell " << cell.left() << "," << cell.top() << "-" << cell.right() << ","
            << cell.bottom();
        inCell[size_t(best)].push_back(&w);
    }
    std::vector<std::string> texts;
    for (std::vector<const St_PdfWord *> &cell : inCell) {
        // Tops within one point count as the same line: words at 100.0 and 100.6 are ordered by
        // their left edge, while one at 112 comes after both.
        std::stable_sort(cell.begin(), cell.end(), [](const St_PdfWord *a, const St_PdfWord *b) {
            return a->YMin + 1 < b->YMin || (std::abs(a->YMin - b->YMin) <= 1 && a->XMin < b->XMin);
        });
        std::string text;
        for (const St_PdfWord *w : cell)
            text += w->Text;
        // Cells without words are left out, so a position in the result is not the index of a
        // cell.
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}
