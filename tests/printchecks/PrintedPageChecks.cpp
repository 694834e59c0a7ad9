/*
 * Holds page layout against the paper's margins from two sides: the generated page items in
 * millimetres, and a written PDF as seen by separate command line tools. PrintableArea supplies
 * the rectangle for both, so the two sides are measured against the same margins. The two
 * functions that look for things outside that area return fault texts and leave the failing to the
 * caller, while CheckCellWords raises test failures itself. CheckPrintsOnSavedPapers joins them:
 * for each paper it takes the preview's pages, then prints to a PDF, and it borrows the program's
 * print settings and printer dialog meanwhile.
 */
#include "PrintedPageChecks.h"

#include "common/PdfWords.h"
#include "common/TempFolder.h"
#include "desktop/DesktopScript.h"
#include "reports/analysisprint/AnalysisPrintForm.h"
#include "reports/print/PageSetup.h"
#include "reports/print_qt/PrintPreview.h"
#include "settings/FragConfig.h"

#include <QImage>
#include <QPrinter>
#include <QPointF>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include <gtest/gtest.h>

namespace {

std::string Box(const QRectF &r)
{
    char text[96];
    std::snprintf(text, sizeof text, "%.1f,%.1f-%.1f,%.1f mm", r.left(), r.top(), r.right(), r.bottom());
    return text;
}

// A text is named by its first line, and one without lines gives empty quotes. The final return
// covers a Kind that matches no case.
std::string ItemName(const St_PageItem &item)
{
    switch (item.Kind) {
    case St_PageItem::En_Kind::Text: return "text \"" + (item.Lines.empty() ? std::string() : item.Lines[0]) + "\"";
    case St_PageItem::En_Kind::Shape: return "shape";
    case St_PageItem::En_Kind::Image: return "image";
    }
    return "item";
}

// Returns what the program wrote to standard output. A program that cannot start, needs more than
// 60 seconds or exits with a code other than 0 gives an empty string, the same as one that writes
// nothing, so callers must treat empty as failure.
std::string Run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput().toStdString();
}

} // namespace

QRectF PrintableArea(const St_PageSetup &setup)
{
    return QRectF(setup.LeftMargin, setup.TopMargin, setup.UsableWidth(), setup.UsableLength());
}

std::vector<std::string> ItemsOutsidePrintableArea(const St_PrintedPage &page, const St_PageSetup &setup)
{
    const QRectF area = PrintableArea(setup);
    std::vector<std::string> faults;
    for (const St_PageItem &item : page.Items) {
        QRectF box = item.Rect;
        if (item.Kind == St_PageItem::En_Kind::Text) {
            // all_of is also true for an empty list, so a text item without lines is skipped like
            // one with blank lines: it prints nothing that could stand out.
            if (std::all_of(item.Lines.begin(), item.Lines.end(), [](const std::string &l) { return l.empty(); }))
                continue;
            // Lines may need more height than the item's own box, so the larger of the two counts:
            // three lines of 4 mm in a box of 10 mm reach 12 mm down. Only the bottom edge moves.
            box.setHeight(std::max<double>(box.height(), double(item.Lines.size()) * item.LineHeight));
        }
        // The 0.01 mm absorbs rounding. A shape's pen is drawn centred on its edge, so a pen of
        // 0.5 mm gives a slack of 0.26 mm.
        const double slack = item.Kind == St_PageItem::En_Kind::Shape ? item.PenWidth / 2 + 0.01 : 0.01;
        if (box.left() < area.left() - slack || box.top() < area.top() - slack ||
            box.right() > area.right() + slack || box.bottom() > area.bottom() + slack)
            faults.push_back(page.Name + ": " + ItemName(item) + " at " + Box(box) + " outside " + Box(area));
    }
    return faults;
}

std::vector<std::string> PdfOutsidePrintableArea(const std::string &pdf, const St_PageSetup &setup, int *pages)
{
    std::vector<std::string> faults;
    const QString info = QString::fromStdString(Run("pdfinfo", {QString::fromStdString(pdf)}));
    // The multiline option lets ^ match at the start of a later line of pdfinfo's output. If
    // pdfinfo failed, the text is empty, nothing matches and the page count becomes 0.
    const QRegularExpressionMatch count =
        QRegularExpression("^Pages:\\s+(\\d+)", QRegularExpression::MultilineOption).match(info);
    const int n = count.hasMatch() ? count.captured(1).toInt() : 0;
    if (pages)
        *pages = n;
    // No early return is needed: with n at 0 the page loop below does not run, and this fault is
    // the whole result.
    if (n == 0)
        faults.push_back(pdf + ": no pages");
    const QRectF area = PrintableArea(setup);
    // Ink half a millimetre beyond the area counts (a frame on the edge and its anti-aliasing do not).
    constexpr double Dpi = 100, Ink = 0.5;
    const TempFolder folder;
    for (int p = 1; p <= n; ++p) {
        const std::string where = "page " + std::to_string(p) + ": ";
        const QString number = QString::number(p);
        const std::string png = folder.File("page" + std::to_string(p));
        // With -singlefile pdftoppm adds just ".png" to the given name, without a page number, so
        // the file can be found below. The result of Run is not looked at, because a failed
        // rendering shows up as a null image.
        Run("pdftoppm", {"-r", QString::number(Dpi), "-f", number, "-l", number, "-singlefile", "-png",
                         QString::fromStdString(pdf), QString::fromStdString(png)});
        const QImage image = QImage(QString::fromStdString(png + ".png")).convertToFormat(QImage::Format_RGB32);
        const double perMm = Dpi / 25.4;
        // At 100 dpi a millimetre is about 3.94 pixels, so a side of 297 mm should give about 1169
        // pixels. Two pixels either way are allowed for rounding. A page of another size is not
        // searched for ink, since its pixels would not map onto this setup.
        if (image.isNull() || std::abs(image.width() - setup.Width * perMm) > 2 ||
            std::abs(image.height() - setup.Length * perMm) > 2) {
            faults.push_back(where + "not a page of " + Box(QRectF(0, 0, setup.Width, setup.Length)));
            continue;
        }
        const QRectF inked = area.adjusted(-Ink, -Ink, Ink, Ink);
        // The ink beyond each edge: left, top, right, bottom.
        QRectF beyond[4];
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRectF pixel(x / perMm, y / perMm, 1 / perMm, 1 / perMm);
                // A pixel must lie wholly inside the widened area to be passed over. Outside it, a
                // grey value above 240 still counts as blank paper.
                if (inked.contains(pixel) || qGray(image.pixel(x, y)) > 240)
                    continue;
                // A pixel beyond a corner belongs to two edges and is reported for both.
                const bool sides[4] = {pixel.left() < inked.left(), pixel.top() < inked.top(),
                                       pixel.right() > inked.right(), pixel.bottom() > inked.bottom()};
                for (int k = 0; k < 4; ++k)
                    if (sides[k])
                        beyond[k] = beyond[k].isNull() ? pixel : beyond[k].united(pixel);
            }
        const char *const edges[4] = {"left", "top", "right", "bottom"};
        for (int k = 0; k < 4; ++k)
            if (!beyond[k].isNull())
                faults.push_back(where + "ink at " + Box(beyond[k]) + " beyond the " + edges[k] + " edge of " +
                                 Box(area));
    }
    return faults;
}

std::vector<std::string> CheckCellWords(const std::string &pdf, int page, const St_PrintedPage &printed,
                                        const St_PageSetup &setup)
{
    // Word boxes are compared in points, 72 to the inch, so the millimetres of the page items are
    // converted first. The slack is half a point, about 0.18 mm.
    const double points = 72 / 25.4, slack = 0.5;
    std::vector<QRectF> cells;
    for (const St_PageItem &item : printed.Items)
        if (item.Kind == St_PageItem::En_Kind::Shape && item.Shape == En_ShapeKind::Rectangle)
            cells.push_back(QRectF(item.Rect.left() * points, item.Rect.top() * points, item.Rect.width() * points,
                                   item.Rect.height() * points));
    const QRectF area = PrintableArea(setup);
    const QRectF printable(area.left() * points, area.top() * points, area.width() * points, area.height() * points);
    // The cells keep pointers into words, which therefore must not change or go away before the
    // texts are joined.
    std::vector<std::vector<const St_PdfWord *>> inCell(cells.size());
    const std::vector<St_PdfWord> words = PdfWords(pdf, page);
    EXPECT_FALSE(words.empty());
    for (const St_PdfWord &w : words) {
        EXPECT_TRUE(w.XMin >= printable.left() - slack && w.XMax <= printable.right() + slack &&
                    w.YMin >= printable.top() - slack && w.YMax <= printable.bottom() + slack)
            << "page " << page << ": \"" << w.Text << "\" outside the printable area";
        // The smallest cell that holds the word's start.
        const QPointF start(w.XMin + 0.5, (w.YMin + w.YMax) / 2);
        int best = -1;
        for (size_t c = 0; c < cells.size(); ++c)
            if (cells[c].contains(start) &&
                (best < 0 || cells[c].width() * cells[c].height() <
                                 cells[size_t(best)].width() * cells[size_t(best)].height()))
                best = int(c);
        // Words outside all frames are held to the printable area alone.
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
        std::stable_sort(cell.begin(), cell.end(), [](const St_PdfWord *a, const St_PdfWord *b) {
            return a->YMin + 1 < b->YMin || (std::abs(a->YMin - b->YMin) <= 1 && a->XMin < b->XMin);
        });
        std::string text;
        for (const St_PdfWord *w : cell)
            text += w->Text;
        // Cells without words leave no entry, so an index into the result is not an index into the
        // page's rectangles.
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}


void CheckPrintsOnSavedPapers(
    const std::function<void(int output)> &print,
    const std::function<void(const std::string &paper, const std::vector<St_PrintedPage> &pages,
                             const St_PageSetup &setup, const std::string &printed)> &more)
{
    // Settings and dialog are shared by the whole program, so copies are kept and put back after
    // the last paper.
    const auto savedPrint = FragConfig.Print;
    const auto savedPrinter = PrinterDialog();
    const TempFolder folder;
    std::string printed;
    // The replacement asks nobody and captures printed by reference, so it uses the file name that
    // is current when the print starts.
    PrinterDialog() = [&](QPrinter &printer, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(printed));
        return true;
    };
    // The number is both the saved PageID and the index into PaperSizes, so the two must stay in
    // step.
    const struct {
        const char *name;
        int paper;
    } papers[] = {{"Letter", 1}, {"A4", 4}, {"A5", 5}};
    for (const auto &paper : papers) {
        SCOPED_TRACE(paper.name);
        FragConfig.Print.PageID = paper.paper;
        const St_PaperSize &size = PaperSizes[size_t(paper.paper)];
        const St_PageSetup expected = PageSetupFor(size.Width, size.Height, AnalysisPrintMargins(), false);
        // The preview reads the saved paper when it is made.
        TFrmPrintPreview preview;
        std::vector<St_PrintedPage> pages;
        St_PageSetup setup;
        ClDesktopScript script;
        // The step's condition holds once the preview is visible and paging is done with at least
        // one page. Pages and setup are taken before the preview is closed.
        script.Add("the first preview", [&] {
            return preview.isVisible() && preview.State.Status == En_PagingStatus::Done && preview.State.PageCount > 0;
        }, [&] {
            pages = preview.Report()->Pages();
            setup = preview.Report()->Page;
            preview.close();
        });
        script.Run([&] { print(0); });
        EXPECT_EQ(PrintableArea(setup), PrintableArea(expected));
        EXPECT_FLOAT_EQ(setup.Width, expected.Width);
        EXPECT_FLOAT_EQ(setup.Length, expected.Length);
        EXPECT_FALSE(pages.empty());
        for (const St_PrintedPage &page : pages)
            for (const std::string &fault : ItemsOutsidePrintableArea(page, setup))
                ADD_FAILURE() << "preview, " << fault;
        // Must be set before print(1), as the dialog replacement reads it during that call.
        printed = folder.File(std::string("printed ") + paper.name + ".pdf");
        print(1);
        int count = 0;
        // Compared with the expected setup rather than the preview's, so a wrong preview page
        // cannot hide a wrong print.
        for (const std::string &fault : PdfOutsidePrintableArea(printed, expected, &count))
            ADD_FAILURE() << "printed, " << fault;
        EXPECT_EQ(count, int(pages.size()));
        if (more)
            more(paper.name, pages, setup, printed);
    }
    FragConfig.Print = savedPrint;
    PrinterDialog() = savedPrinter;
}
