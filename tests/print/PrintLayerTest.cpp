// The band-and-page layer: band flow, page breaks, sub-detail records, page
// headers and names, stretching memos, cancelling, and the PDF and image output
// (a long PDF written in parts and joined).
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "common/TestFiles.h"
#include "print/FixedTextMeasure.h"
#include "reports/print/PdfJoin.h"
#include "reports/print/PrintLayer.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Builds small reports out of bands, generates them and compares the pages with positions in
// millimetres and texts worked out by hand; the output tests go on to write such pages, or pages
// put together directly, as PDF and image files and read these back. Records come from NeedData
// callbacks that count in captured local variables, so a label must get its caption in NeedData or
// BeforePrint, before its band is laid out. The checks on joined PDFs run pdfinfo, pdftotext and
// pdftoppm as outside programs. The environment below is registered during static initialisation,
// before any test runs, and googletest owns and deletes it.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("print_tests"));

namespace {

// Reports hold only a pointer to the measure, so it lives at file scope, where it outlasts every
// fixture. The callbacks pass the same object to SetCaption, so captions and layout agree on
// widths.
const ClFixedTextMeasure g_measure;

// A report on a 100 x 100 mm page with 10 mm margins: 80 mm of room.
struct ReportFixture {
    ClPrintReport report;
    ReportFixture()
    {
        report.Measure = &g_measure;
        report.Page = {100, 100, 10, 10, 10, 10};
    }
};

// Gives one entry for each printed line, so a wrapped memo yields several, and skips shapes and
// images. The entries keep the order of the page's items, which lets a single comparison check
// both what was printed and in which order.
std::vector<std::string> TextsOf(const St_PrintedPage &page)
{
    std::vector<std::string> texts;
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Text)
            for (const std::string &line : item.Lines)
                texts.push_back(line);
    return texts;
}

// Compares the whole first line of each text item, not a part of it, and returns the first match
// or null. The pointer leads into the page's own Items, so it ends with them, for example at the
// report's next Generate.
const St_PageItem *FindText(const St_PrintedPage &page, const std::string &text)
{
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Text && !item.Lines.empty() && item.Lines[0] == text)
            return &item;
    return nullptr;
}

// Reads in binary mode so that the bytes of PDF and image files arrive unchanged. A file that
// cannot be opened gives an empty string and no error, so a caller comparing two files has to rule
// out emptiness first.
std::string ReadFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

} // namespace

TEST(PrintLayer, DetailRecordsFlowDownAndBreakToTheNextPageWithTheHeaderRepeated)
{
    ReportFixture f;
    ClPrintBand *header = f.report.AddBand(En_BandType::PageHeader);
    header->Height = 10;
    auto *page = header->Add<ClPrintSysData>();
    page->Caption = "Page ";
    page->Data = En_SysData::PageNumber;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 25;
    ClPrintLabel *label = detail->AddLabel("", 0, 0);
    int record = 0;
    // Asked before each record, the first one included. The end is tested before the count is
    // raised, so five calls deliver records 1 to 5 and the sixth ends the run without touching the
    // label.
    f.report.NeedData = [&] {
        if (record == 5)
            return false;
        label->SetCaption("Record " + std::to_string(++record), g_measure);
        return true;
    };
    ASSERT_TRUE(f.report.Generate());
    // 80 mm of room: the header (10) and two records (50) fit, a third would end at 85.
    ASSERT_EQ(f.report.Pages().size(), 3u);
    // Five records at two a page make 2 + 2 + 1, so the last page carries the repeated header and
    // Record 5 alone.
    EXPECT_EQ(TextsOf(f.report.Pages()[0]), (std::vector<std::string>{"Page 1", "Record 1", "Record 2"}));
    EXPECT_EQ(TextsOf(f.report.Pages()[2]), (std::vector<std::string>{"Page 3", "Record 5"}));
    const St_PageItem *second = FindText(f.report.Pages()[0], "Record 2");
    ASSERT_NE(second, nullptr);
    EXPECT_FLOAT_EQ(second->Rect.top(), 10 + 10 + 25); // margin, header, first record
    EXPECT_FLOAT_EQ(second->Rect.left(), 10);
}

TEST(PrintLayer, BandsOfHeightZeroOrRefusedByBeforePrintPrintNothing)
{
    ReportFixture f;
    // A page header and footer of height zero keep their labels off the page.
    ClPrintBand *header = f.report.AddBand(En_BandType::PageHeader);
    header->Height = 0;
    header->AddLabel("hidden header", 0, 0);
    ClPrintBand *footer = f.report.AddBand(En_BandType::PageFooter);
    footer->Height = 0;
    footer->AddLabel("hidden footer", 0, 0);
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 10;
    ClPrintLabel *label = detail->AddLabel("", 0, 0);
    int record = 0;
    // Counts first and compares afterwards: calls 1 to 4 return true and the fifth, with record at
    // 5, ends the run. BeforePrint therefore sees the number of the record being printed.
    f.report.NeedData = [&] { return ++record <= 4; };
    detail->BeforePrint = [&](ClPrintBand &band) {
        label->SetCaption("R" + std::to_string(record), g_measure);
        // The height is set on each call, in both directions, so that record 4 does not depend on
        // the zero given for record 2.
        band.Height = record == 2 ? 0 : 10; // record 2 is empty
        return record != 3;                 // record 3 is left out
    };
    ASSERT_TRUE(f.report.Generate());
    ASSERT_EQ(f.report.Pages().size(), 1u);
    EXPECT_EQ(TextsOf(f.report.Pages()[0]), (std::vector<std::string>{"R1", "R4"}));
    // R1 fills 10 to 20 mm. Neither the record of height zero nor the refused one uses up room, so
    // R4 follows directly at 20.
    EXPECT_FLOAT_EQ(FindText(f.report.Pages()[0], "R4")->Rect.top(), 20);
}

// Three levels are nested here: the report's record, its charts and the rows of each chart. Each
// level's callback resets the counter of the level below, because a sub-detail's NeedData is asked
// again from the start for every record of its master.
TEST(PrintLayer, SubDetailsLoopOverTheirRecordsUnderTheirMaster)
{
    ReportFixture f;
    ClPrintBand *sample = f.report.AddBand(En_BandType::Detail);
    sample->Height = 5;
    ClPrintLabel *sampleLabel = sample->AddLabel("", 0, 0);
    ClPrintBand *chart = f.report.AddBand(En_BandType::SubDetail); // master: the report's record
    chart->Height = 5;
    ClPrintLabel *chartLabel = chart->AddLabel("", 0, 0);
    ClPrintBand *row = f.report.AddBand(En_BandType::SubDetail);
    row->Master = chart;
    row->Height = 4;
    ClPrintLabel *rowLabel = row->AddLabel("", 0, 0);
    int s = 0, c = 0, r = 0;
    f.report.NeedData = [&] {
        if (s == 2)
            return false;
        sampleLabel->SetCaption("S" + std::to_string(++s), g_measure);
        // Without this reset c would still be 2 from the first sample, and the second sample would
        // print no charts.
        c = 0;
        return true;
    };
    chart->NeedData = [&] {
        if (c == 2)
            return false;
        chartLabel->SetCaption("S" + std::to_string(s) + "C" + std::to_string(++c), g_measure);
        r = 0;
        return true;
    };
    row->NeedData = [&] {
        // c has already been raised for the current chart, so it serves as the number of rows
        // wanted: under S1C2 the rows r1 and r2 print, then r equals 2 and the loop ends.
        if (r == c) // chart 1 has one row, chart 2 two
            return false;
        rowLabel->SetCaption("r" + std::to_string(++r), g_measure);
        return true;
    };
    ASSERT_TRUE(f.report.Generate());
    // A sample takes 5 mm, its two charts 10 and its three rows 12, which makes 27. Two samples
    // need 54 of the 80 mm, so no page break disturbs the order compared below.
    ASSERT_EQ(f.report.Pages().size(), 1u);
    EXPECT_EQ(TextsOf(f.report.Pages()[0]), (std::vector<std::string>{"S1", "S1C1", "r1", "S1C2", "r1", "r2", "S2",
                                                                      "S2C1", "r1", "S2C2", "r1", "r2"}));
}

TEST(PrintLayer, ForcedPagesSpaceLeftPageNamesAndChildBands)
{
    ReportFixture f;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 10;
    detail->ForceNewPage = true;
    ClPrintBand *child = f.report.AddBand(En_BandType::Child);
    child->Height = 5;
    child->AddLabel("child", 0, 0);
    // The child has no records of its own; it prints straight after the detail band it is attached
    // to, once for each of that band's records.
    detail->Child = child;
    int record = 0;
    std::vector<float> spaceLeft;
    f.report.NeedData = [&] { return ++record <= 3; };
    // Runs as each page begins, when PageNumber already counts the new page from 1. One name is
    // added per page, so the names line up with the pages by position.
    f.report.OnStartPage = [&] { f.report.PageNames.push_back("page" + std::to_string(f.report.PageNumber())); };
    detail->BeforePrint = [&](ClPrintBand &) {
        spaceLeft.push_back(f.report.SpaceLeft());
        return true;
    };
    ASSERT_TRUE(f.report.Generate());
    ASSERT_EQ(f.report.Pages().size(), 3u); // the first record needs no new page
    EXPECT_EQ(f.report.Pages()[2].Name, "page3");
    // The detail band has no items, so the child's label is the only text on the page.
    EXPECT_EQ(TextsOf(f.report.Pages()[1]), std::vector<std::string>{"child"});
    // The first record finds the empty page. Each later one still sees the page before it, where
    // the detail (10) and its child (5) have left 80 - 15 = 65 mm.
    EXPECT_EQ(spaceLeft, (std::vector<float>{80, 65, 65})); // asked before the break
}

TEST(PrintLayer, MemosWrapAtWordsAndStretchTheirBand)
{
    ReportFixture f;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    // The band and the memo start with room for a single line of 3 mm. The height needed is known
    // only after wrapping, so the band has to grow before the next one is placed.
    detail->Height = 4;
    auto *memo = detail->Add<ClPrintMemo>();
    memo->Font.Size = 8;
    memo->Width = 10;
    memo->Height = 3;
    memo->SetText("aaaa bbbb cccc\ndddddddddddddd");
    // With no NeedData on the report the detail bands print once, in the order they were added, so
    // this band shows where the stretched one ended.
    ClPrintBand *after = f.report.AddBand(En_BandType::Detail);
    after->Height = 5;
    after->AddLabel("after", 0, 0);
    ASSERT_TRUE(f.report.Generate());
    const St_PrintedPage &page = f.report.Pages()[0];
    // "aaaa bbbb" is 9 mm wide; a word wider than the memo keeps its own line.
    EXPECT_EQ(TextsOf(page), (std::vector<std::string>{"aaaa bbbb", "cccc", "dddddddddddddd", "after"}));
    // The stretched band is 9 mm high, just what the memo needs: the 1 mm that was free below the
    // memo at the start is not added on top.
    EXPECT_FLOAT_EQ(FindText(page, "after")->Rect.top(), 10 + 9); // three lines of 3 mm
}

TEST(PrintLayer, CancelStopsBetweenPagesAndKeepsThePagesMade)
{
    ReportFixture f;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    // Two bands of 50 mm do not fit into 80, so each record gets a page of its own and page counts
    // equal record counts.
    detail->Height = 50;
    int record = 0;
    f.report.NeedData = [&] { return ++record <= 10; };
    int asked = 0;
    // The callback counts how often it is asked and answers true the third time. Generate then
    // returns false, yet the three pages made so far stay in the report.
    EXPECT_FALSE(f.report.Generate([&] { return ++asked == 3; }));
    EXPECT_EQ(f.report.Pages().size(), 3u);
    // One record may already have been fetched for the page that was not begun, hence 4 and not 3.
    EXPECT_LE(record, 4);
    // A later run starts afresh.
    record = 0;
    // The counter belongs to the test and is put back by hand; the report clears its own pages, so
    // the result is 10 and not 3 + 10.
    EXPECT_TRUE(f.report.Generate());
    EXPECT_EQ(f.report.Pages().size(), 10u);
}

TEST(PrintLayer, ABandTallerThanThePageStillPrintsOnce)
{
    ReportFixture f;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    // No page has room for 500 mm, so breaking to a new one would never help. The band has to
    // print on the empty page as it is, without a blank page before it and without an endless
    // loop.
    detail->Height = 500;
    detail->AddLabel("tall", 0, 0);
    ASSERT_TRUE(f.report.Generate());
    ASSERT_EQ(f.report.Pages().size(), 1u);
    EXPECT_EQ(TextsOf(f.report.Pages()[0]), std::vector<std::string>{"tall"});
}

TEST(PrintLayer, FootersCloseEveryPageAtTheBottomMargin)
{
    ReportFixture f;
    ClPrintBand *footer = f.report.AddBand(En_BandType::PageFooter);
    footer->Height = 6;
    footer->AddLabel("footer", 0, 0);
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 40;
    int record = 0;
    f.report.NeedData = [&] { return ++record <= 2; };
    ASSERT_TRUE(f.report.Generate());
    // 80 mm less the 6 mm footer: the second 40 mm record goes to page 2.
    ASSERT_EQ(f.report.Pages().size(), 2u);
    // The detail on each page ends at 50 mm, but the footer's top is at 84: it is placed from the
    // bottom margin upwards and does not follow the last band.
    for (const St_PrintedPage &page : f.report.Pages())
        EXPECT_FLOAT_EQ(FindText(page, "footer")->Rect.top(), 100 - 10 - 6);
}

TEST(PrintOutput, PdfHasOnePagePerPageAndAFailedWriteLeavesNoFile)
{
    ReportFixture f;
    // With a null measure the layout falls back to Qt's font metrics, the ones that suit text
    // painted by Qt.
    f.report.Measure = nullptr; // Qt's metrics
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 50;
    detail->AddLabel("Allele Report", 0, 0);
    auto *shape = detail->Add<ClPrintShape>();
    shape->Top = 10;
    shape->Width = 30;
    shape->Height = 20;
    shape->BrushStyle = En_BrushStyle::Horizontal;
    int record = 0;
    f.report.NeedData = [&] { return ++record <= 3; };
    ASSERT_TRUE(f.report.Generate());
    ASSERT_EQ(f.report.Pages().size(), 3u);

    TempFolder folder;
    std::string error;
    const std::string path = folder.File("report.pdf");
    ASSERT_TRUE(WritePdf(path, f.report.Pages(), f.report.Page, &error)) << error;
    const std::string pdf = ReadFile(path);
    EXPECT_EQ(pdf.substr(0, 5), "%PDF-");
    size_t pages = 0;
    // The search text is also the beginning of "/Type /Pages", the entry of the page tree.
    // Comparing twelve characters leaves those out, so only real pages are counted.
    for (size_t at = pdf.find("/Type /Page"); at != std::string::npos; at = pdf.find("/Type /Page", at + 1))
        if (pdf.compare(at, 12, "/Type /Pages") != 0)
            ++pages;
    EXPECT_EQ(pages, 3u);

    // The folders in this path do not exist and the writer does not create them, so the write must
    // return false, fill the error and leave nothing behind.
    const std::string missing = folder.File("no/such/folder/report.pdf");
    EXPECT_FALSE(WritePdf(missing, f.report.Pages(), f.report.Page, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(std::filesystem::exists(missing));
}

// Pages with a title, a framed box and a painted picture with text, so that a
// document holds fonts, shapes and pictures on every page.
std::vector<St_PrintedPage> NumberedPages(int count)
{
    std::vector<St_PrintedPage> pages(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        St_PrintedPage &page = pages[static_cast<size_t>(k)];
        St_PageItem title;
        title.Rect = QRectF(10, 10, 80, 8);
        title.Lines = {"Page " + std::to_string(k + 1)};
        title.Font.Size = 12;
        title.LineHeight = 8;
        St_PageItem box;
        box.Kind = St_PageItem::En_Kind::Shape;
        // The width grows by one with each page and the colour changes too, so a page that is lost
        // or swapped during joining shows up when the rendered pixels are compared.
        box.Rect = QRectF(10, 25, 20 + k, 10);
        // The remainder keeps the red value between 0 and 200, inside the 0 to 255 that QColor
        // accepts, whatever the page count.
        box.Brush = QColor(40 * (k % 6), 90, 200);
        St_PageItem picture;
        picture.Kind = St_PageItem::En_Kind::Image;
        picture.Rect = QRectF(10, 40, 80, 40);
        // The number is captured by value because painting happens long after this loop has ended;
        // a reference to k would dangle by then.
        picture.Paint = [k](QPainter &painter, const QRectF &rect) {
            painter.drawLine(rect.topLeft(), rect.bottomRight() - QPointF(k, 0));
            painter.drawText(rect, Qt::AlignCenter, QString("Chart %1").arg(k + 1));
        };
        page.Items = {title, box, picture};
    }
    return pages;
}

// Sets PLEXO_WORKERS for a single write, puts the earlier state back and returns the bytes of the
// file. A failed write is recorded as a test failure but does not stop the caller, which then gets
// whatever the path holds.
std::string WritePdfWithWorkers(const std::vector<St_PrintedPage> &pages, const St_PageSetup &setup,
                                const std::string &path, const char *workers)
{
    const char *saved = std::getenv("PLEXO_WORKERS");
    // The value is copied because setenv may invalidate the pointer from getenv. Afterwards saved
    // only tells whether the variable existed, so that one that was unset is removed again and not
    // left empty.
    const std::string keep = saved ? saved : "";
    setenv("PLEXO_WORKERS", workers, 1);
    std::string error;
    const bool written = WritePdf(path, pages, setup, &error);
    if (saved)
        setenv("PLEXO_WORKERS", keep.c_str(), 1);
    else
        unsetenv("PLEXO_WORKERS");
    EXPECT_TRUE(written) << error;
    return ReadFile(path);
}

// Counts plain substring matches, moving on by one character each time, so a longer word that
// begins with the searched text counts as well.
size_t Occurrences(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

TEST(PrintOutput, ALongReportWrittenInPartsSideBySideReadsAndRendersAsTheWholeOne)
{
    std::vector<St_PrintedPage> pages = NumberedPages(37);
    // What a picture prepares is done on the writing thread, before the parts are painted.
    std::vector<std::thread::id> prepared;
    // The picture is the last item NumberedPages puts on a page. The vector has no lock, which is
    // sound only as long as Prepare runs on one thread, the very thing checked below.
    for (St_PrintedPage &page : pages)
        page.Items.back().Prepare = [&prepared] { prepared.push_back(std::this_thread::get_id()); };
    const St_PageSetup setup{100, 100, 10, 10, 10, 10};
    TempFolder folder;
    const std::string whole = WritePdfWithWorkers(pages, setup, folder.File("whole.pdf"), "1");
    const std::string parts = WritePdfWithWorkers(pages, setup, folder.File("parts.pdf"), "4");
    // The list covers both writes together: 37 calls in all, not 74, and each on the thread of the
    // test itself.
    EXPECT_EQ(prepared, std::vector<std::thread::id>(37, std::this_thread::get_id()));
    // Four parts, each with its own fonts, joined under one catalogue.
    EXPECT_EQ(Occurrences(whole, "/FontFile2"), 1u);
    EXPECT_EQ(Occurrences(parts, "/FontFile2"), 4u);
    EXPECT_EQ(Occurrences(parts, "/Type /Catalog"), 1u);

    const std::string info = CommandOutput("pdfinfo '" + folder.File("parts.pdf") + "' 2>&1");
    EXPECT_NE(info.find("Pages:           37"), std::string::npos) << info;
    // Leaving out the first letter matches both "Error" and "error", and the 2>&1 in the command
    // brings the tool's messages into the searched text.
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
    const std::string text = CommandOutput("pdftotext '" + folder.File("parts.pdf") + "' - 2>&1");
    size_t at = 0;
    for (int k = 1; k <= 37; ++k) {
        // Searching onwards from the previous hit makes the order of the pages part of the check.
        // The line end keeps "Page 1" from matching "Page 10".
        const size_t found = text.find("Page " + std::to_string(k) + "\n", at);
        ASSERT_NE(found, std::string::npos) << "page " << k << " missing or out of order";
        EXPECT_NE(text.find("Chart " + std::to_string(k), found), std::string::npos) << k;
        at = found;
    }
    // Every page renders to the same pixels as in the document written whole.
    ASSERT_EQ(std::system(("pdftoppm -r 24 -png '" + folder.File("whole.pdf") + "' '" + folder.File("w") + "' && " +
                           "pdftoppm -r 24 -png '" + folder.File("parts.pdf") + "' '" + folder.File("p") + "'")
                              .c_str()),
              0);
    for (int k = 1; k <= 37; ++k) {
        char suffix[16];
        // pdftoppm pads the number to the width of the highest page number, so 37 pages give two
        // digits, as in w-01.png.
        std::snprintf(suffix, sizeof suffix, "-%02d.png", k);
        const std::string w = ReadFile(folder.File(std::string("w") + suffix));
        // Two files that are both missing would read as equal empty strings, so the reference
        // image must be there before the comparison means anything.
        ASSERT_FALSE(w.empty()) << suffix;
        // Comparing inside EXPECT_TRUE keeps the binary image data out of the failure message.
        EXPECT_TRUE(w == ReadFile(folder.File(std::string("p") + suffix))) << "page " << k << " differs";
    }
}

TEST(PrintOutput, CutOrMisdirectedDocumentsAreNotJoined)
{
    const std::vector<St_PrintedPage> pages = NumberedPages(2);
    TempFolder folder;
    const std::string good = WritePdfWithWorkers(pages, {100, 100, 10, 10, 10, 10}, folder.File("good.pdf"), "1");
    ASSERT_GT(good.size(), 1000u);
    std::string pointsOff = good;
    // The ten characters are the word startxref and its line end, so the first digit of the
    // table's offset is overwritten. An offset of 4321 would become 9321: the file keeps its
    // length but points to a place where no table begins.
    pointsOff.replace(pointsOff.rfind("startxref") + 10, 1, "9");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"not a PDF", "plain text, no PDF at all"},
        {"cut in the middle", good.substr(0, good.size() / 2)},
        {"cut before its end of file", good.substr(0, good.size() - 20)},
        {"table pointing elsewhere", pointsOff},
    };
    for (const auto &[name, bad] : cases) {
        // The mark proves that a refused join leaves the caller's string alone, even though the
        // first document of the pair is sound and could have been copied already.
        std::string joined = "kept";
        std::string error;
        EXPECT_FALSE(JoinPdfDocuments({good, bad}, joined, &error)) << name;
        EXPECT_FALSE(error.empty()) << name;
        EXPECT_EQ(joined, "kept") << name;
    }
    std::string joined;
    std::string error;
    // Three copies of one document bring the same object numbers three times. The join has to keep
    // them apart to arrive at 3 x 2 = 6 readable pages.
    ASSERT_TRUE(JoinPdfDocuments({good, good, good}, joined, &error)) << error;
    WriteFileText(folder.File("three.pdf"), joined);
    const std::string info = CommandOutput("pdfinfo '" + folder.File("three.pdf") + "' 2>&1");
    EXPECT_NE(info.find("Pages:           6"), std::string::npos) << info;
    EXPECT_EQ(info.find("rror"), std::string::npos) << info;
}

// A one-page document showing text: catalogue 1, page tree 2, page 3, font 4,
// content 5, information 6, as the objects' bodies.
std::vector<std::string> TinyObjects(const std::string &text)
{
    // The text goes into the PDF string as it is, so it must not contain a backslash or an
    // unpaired parenthesis. The stream's length is taken from the finished content below and stays
    // right for any text.
    const std::string content = "BT /F1 12 Tf 20 100 Td (" + text + ") Tj ET";
    return {"<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /Font << /F1 4 0 R >> >> "
            "/Contents 5 0 R >>",
            "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
            "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
            "<< /Title (" + text + ") >>"};
}

// The objects as a PDF with a true cross-reference table; the table's first
// number and the trailer's size may be set.
std::string TinyPdf(const std::vector<std::string> &objects, const std::string &firstNumber = "0",
                    const std::string &size = "")
{
    std::string pdf = "%PDF-1.4\n";
    std::vector<size_t> offsets;
    for (size_t k = 0; k < objects.size(); ++k) {
        // The offset is noted before the object is appended, so it points at the object's number.
        // Position k in the list becomes object k + 1, because object 0 is reserved.
        offsets.push_back(pdf.size());
        pdf += std::to_string(k + 1) + " 0 obj\n" + objects[k] + "\nendobj\n";
    }
    const size_t xref = pdf.size();
    // The section has one entry more than there are objects, since it opens with the free entry
    // for object 0. For six objects the count is 7.
    pdf += "xref\n" + firstNumber + " " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
    char entry[32];
    for (size_t offset : offsets) {
        // A cross-reference entry must be exactly 20 bytes: ten digits, a space, five digits, a
        // space, the letter n, a space and the line end. Readers find entries by multiplying, so a
        // shorter one would shift all that follow.
        std::snprintf(entry, sizeof entry, "%010zu 00000 n \n", offset);
        pdf += entry;
    }
    // The trailer names objects 1 and 6 as catalogue and information, so the list passed in needs
    // at least six objects in the order TinyObjects gives.
    pdf += "trailer\n<< /Size " + (size.empty() ? std::to_string(objects.size() + 1) : size) +
           " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return pdf;
}

long PeakMemoryKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // On Linux this is the largest resident size so far, in KiB. It never falls, so the difference
    // of two readings shows only growth beyond the earlier peak.
    return usage.ru_maxrss;
}

TEST(PrintOutput, DamagedSmallDocumentsAreRefusedOrJoinedWithEachPageItsOwnContent)
{
    const std::string one = TinyPdf(TinyObjects("Part one"));
    const std::string two = TinyPdf(TinyObjects("Part two"));
    // The object argument is a position in the list, one less than the number in the PDF: 1
    // replaces the page tree (object 2) and 2 the page (object 3). TinyPdf then computes the
    // offsets anew, so only the body differs and the table stays true.
    const auto withPage = [](const std::string &text, size_t object, const std::string &body) {
        std::vector<std::string> objects = TinyObjects(text);
        objects[object] = body;
        return TinyPdf(objects);
    };
    struct Case {
        const char *name;
        std::string first, second;
        std::vector<std::string> pages; // none: refused
    };
    // The table section that starts at 9223372036854775806 is one below the largest signed 64-bit
    // number, so adding its 7 entries would overflow. In the string case the word stream inside
    // parentheses must not be taken for the start of a stream, and the join has to succeed.
    const std::vector<Case> cases = {
        {"sound parts", one, two, {"Part one", "Part two"}},
        {"a later part whose page tree names its catalogue", one,
         withPage("Part two", 1, "<< /Type /Pages /Kids [3 0 R 1 0 R] /Count 2 >>"), {}},
        {"a later part whose page tree names its information", one,
         withPage("Part two", 1, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>"), {}},
        {"a size of two thousand million objects", TinyPdf(TinyObjects("Part one"), "0", "2000000000"), two, {}},
        {"a table section starting next to the largest number", one,
         TinyPdf(TinyObjects("Part two"), "9223372036854775806"), {}},
        {"the word stream and a line end in a string before the content", one,
         withPage("Part two", 2,
                  "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /T (a stream\n) "
                  "/Resources << /Font << /F1 4 0 R >> >> /Contents 5 0 R >>"),
         {"Part one", "Part two"}},
        {"the page count before the pages in the first part",
         withPage("Part one", 1, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>"), two, {"Part one", "Part two"}},
    };
    TempFolder folder;
    const long memoryBefore = PeakMemoryKiB();
    for (const Case &c : cases) {
        std::string joined = "kept";
        std::string error;
        const bool ok = JoinPdfDocuments({c.first, c.second}, joined, &error);
        if (c.pages.empty()) {
            EXPECT_FALSE(ok) << c.name;
            EXPECT_FALSE(error.empty()) << c.name;
            EXPECT_EQ(joined, "kept") << c.name;
            continue;
        }
        ASSERT_TRUE(ok) << c.name << ": " << error;
        const std::string path = folder.File("joined.pdf");
        WriteFileText(path, joined);
        const std::string info = CommandOutput("pdfinfo '" + path + "' 2>&1");
        // The line end after the count keeps an expected 2 from matching 20 or more.
        EXPECT_NE(info.find("Pages:           " + std::to_string(c.pages.size()) + "\n"), std::string::npos)
            << c.name << "\n" << info;
        EXPECT_EQ(info.find("rror"), std::string::npos) << c.name << "\n" << info;
        // pdftotext ends every page with a form feed.
        std::vector<std::string> texts;
        std::istringstream text(CommandOutput("pdftotext '" + path + "' - 2>&1"));
        // Splitting at the form feeds gives one piece per page. Pieces with nothing but line ends
        // are dropped, and of the others the first line is kept, which is the whole text of such a
        // page.
        for (std::string page; std::getline(text, page, '\f');)
            if (page.find_first_not_of("\n") != std::string::npos)
                texts.push_back(page.substr(0, page.find('\n')));
        EXPECT_EQ(texts, c.pages) << c.name;
    }
    // The limit is 256 MiB. Reserving even one byte for each of the two thousand million objects
    // that one case declares would go far beyond it, so the declared size must be refused before
    // memory is set aside.
    EXPECT_LT(PeakMemoryKiB() - memoryBefore, 256 * 1024) << "KiB more at the peak";
}

TEST(PrintOutput, PageImagesHaveThePaperSizeAndShowTheContent)
{
    ReportFixture f;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 40;
    auto *image = detail->Add<ClPrintImage>();
    image->Width = 80;
    image->Height = 40;
    image->Paint = [](QPainter &painter, const QRectF &rect) { painter.fillRect(rect, Qt::red); };
    ASSERT_TRUE(f.report.Generate());
    const QImage page = RenderPageImage(f.report.Pages()[0], f.report.Page, 254); // 10 px per mm
    EXPECT_EQ(page.size(), QSize(1000, 1000));
    EXPECT_EQ(page.pixelColor(500, 300), QColor(Qt::red)); // inside 10..90 x 10..50 mm
    // 70 mm down the page lies below the band, which ends at 50, so the paper's white must show.
    EXPECT_EQ(page.pixelColor(500, 700), QColor(Qt::white));
    EXPECT_EQ(page.pixelColor(50, 300), QColor(Qt::white)); // left margin
}

TEST(PrintOutput, PageImagesAreNamedByPageAndOpenInStandardTools)
{
    ReportFixture f;
    ClPrintBand *detail = f.report.AddBand(En_BandType::Detail);
    detail->Height = 50;
    detail->AddLabel("text", 0, 0);
    int record = 0;
    f.report.NeedData = [&] { return ++record <= 3; };
    f.report.OnStartPage = [&] {
        const char *names[] = {"Positive Control", "Positive Control_01", "../x"};
        // PageNumber starts at 1 and the array at 0. There are exactly three names for the three
        // pages that three records of 50 mm produce.
        f.report.PageNames.push_back(names[f.report.PageNumber() - 1]);
    };
    ASSERT_TRUE(f.report.Generate());
    TempFolder folder;
    std::string error;
    const auto written = ExportPageImages(f.report.Pages(), f.report.Page, folder.File("report.png"), 100, &error);
    ASSERT_EQ(written.size(), 3u) << error;
    EXPECT_EQ(written[0], folder.File("report_Positive Control.png"));
    // The page name goes between the base name and the extension. Its slash is turned into an
    // underscore, since otherwise "../x" would lead to another folder.
    EXPECT_EQ(written[2], folder.File("report_.._x.png")); // stays in the folder
    const QImage png(QString::fromStdString(written[1]));
    // 100 mm are 3.937 inches, so 100 dots per inch give 393.7, rounded up to 394.
    EXPECT_EQ(png.size(), QSize(394, 394)); // 100 mm at 100 dpi

    // A single page is written under the given name itself, without the page name added, although
    // this page has one.
    const auto jpeg = ExportPageImages({f.report.Pages()[0]}, f.report.Page, folder.File("one.jpg"), 100, &error);
    ASSERT_EQ(jpeg, std::vector<std::string>{folder.File("one.jpg")});
    const std::string bytes = ReadFile(jpeg[0]);
    // These three bytes open a JPEG file, which shows that the extension chose the format and not
    // only the name.
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF");
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR"))
        std::filesystem::copy_file(jpeg[0], std::string(dir) + "/page.jpg", std::filesystem::copy_options::overwrite_existing);

    // An extension that is not supported and a folder that does not exist both yield an empty
    // list, and the missing folder is not created on the way.
    EXPECT_TRUE(ExportPageImages(f.report.Pages(), f.report.Page, folder.File("report.gif"), 100, &error).empty());
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ExportPageImages(f.report.Pages(), f.report.Page, folder.File("none/report.png"), 100, &error).empty());
    EXPECT_FALSE(std::filesystem::exists(folder.File("none")));
}
