// The MS-MLPA printout: pages per unit and dye over the Identifiler runs to
// PDF, and the edge cases of its pages and its probe table over the
// copy-number runs.

#include "PrtCnvProject.h"

#include "app/project/Project.h"
#include "common/QtTestSupport.h"
#include "common/TempFolder.h"
#include "modules/instability/msmlpa/MSMLPAGroups.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/instability/msmlpa_print/MSMLPAPrintForm.h"
#include "modules/instability/msmlpa_qt/MSMLPAPrint.h"
#include "printchecks/PrintedPageChecks.h"
#include "reports/print/PageSetup.h"
#include "sample/SampleFixtures.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Every text line of a page.
std::vector<std::string> PageTexts(const St_PrintedPage &page)
{
    // Lines are collected one by one, so a wrapped caption counts as several entries rather than
    // one joined string.
    std::vector<std::string> texts;
    for (const St_PageItem &item : page.Items)
        if (item.Kind == St_PageItem::En_Kind::Text)
            texts.insert(texts.end(), item.Lines.begin(), item.Lines.end());
    return texts;
}

bool HasText(const St_PrintedPage &page, const std::string &text)
{
    // The match is on a whole line. A text that is part of a longer line, or that wraps onto two,
    // is not found.
    for (const std::string &line : PageTexts(page))
        if (line == text)
            return true;
    return false;
}

QRectF Box(const ClPrintControl &control) { return QRectF(control.Left, control.Top, control.Width, control.Height); }

// Boxes that share more than an edge.
bool Overlap(const QRectF &a, const QRectF &b)
{
    // Boxes that merely touch have a common width or height of zero, and the 0.01 absorbs
    // rounding. Boxes spanning 0 to 10 and 10 to 20 do not overlap, while 0 to 10 and 9.5 to 20
    // share 0.5 and do, if their heights meet as well.
    const QRectF common = a.intersected(b);
    return common.width() > 0.01 && common.height() > 0.01;
}

// The probe table's printed cells lie on the band, clear of the pictures and
// the authorisation block. Returns the rows' heights, the head first.
std::vector<float> CheckProbeTableClear(const ClMSMLPAPrintForm &form)
{
    // The band starts at 0,0, so the boxes of cells, pictures and block are compared in the band's
    // own coordinates. The form must already have generated its report, since the cells are read
    // as the last page left them.
    const QRectF band(0, 0, form.Report.Page.UsableWidth(), form.MainBand->Height);
    const ClAuthorisationBlock &block = form.Authorisation();
    const QRectF others[3] = {Box(*form.RatioImage()), Box(*form.TraceImage()),
                              QRectF(block.Left(), block.Top(), block.Width(), block.Height())};
    const char *const names[3] = {"the ratio plot", "the trace", "the authorisation block"};
    std::vector<float> heights;
    for (int r = 0; r < form.ProbeRows(); ++r) {
        // The first column gives the row's height, and the check at the end of the inner loop
        // holds the other enabled cells of the row to it.
        heights.push_back(form.ProbeCell(0, r)->GetHeight());
        for (int c = 0; c < 4; ++c) {
            const St_QRCell &cell = *form.ProbeCell(c, r);
            // Disabled cells are exempt from the checks, but their row still adds a height, so the
            // result has one entry for each probe row of the form.
            if (!cell.Shape->Enabled)
                continue;
            const QRectF box = Box(*cell.Shape);
            EXPECT_TRUE(band.adjusted(-0.01, -0.01, 0.01, 0.01).contains(box)) << "cell " << c << "," << r;
            for (int k = 0; k < 3; ++k)
                EXPECT_FALSE(Overlap(box, others[k])) << "cell " << c << "," << r << " on " << names[k];
            EXPECT_FLOAT_EQ(cell.GetHeight(), heights.back()) << "cell " << c << "," << r;
        }
    }
    return heights;
}

// One flag per dye. The fifth is off, so a selection filled from this offers at most four dyes.
const char Visible[5] = {1, 1, 1, 1, 0};

// Positive control, negative control and the case run as an MS-MLPA project
// with the Identifiler panel: the positive control is the reference.
class MSMLPAPrintIdentifiler : public testing::Test {
protected:
    // Loaded once and shared by the suite. The ladder is matched before the runs are analysed and
    // stays out of the project. It is freed when this function returns, while the raw pointers
    // live on until the suite is torn down.
    static void SetUpTestSuite()
    {
        panel = LoadIdentifilerPanel().release();
        standard = MakeIdentifilerStandard().release();
        const St_DataProcOption options = IdentifilerOptions();
        auto ladder = LoadRun(IdentifilerRuns[0], SampleType_Ladder, panel, standard);
        MatchReferenceLadder(*ladder, options);
        project = new ClProject;
        // Index 0 of the run list is the ladder, so the project takes 1 to 3.
        for (int k = 1; k < 4; ++k) {
            auto run = LoadRun(IdentifilerRuns[k], SampleType_Normal, panel, standard);
            AnalyseSample(*run, options, IdentifilerAnalysisType);
            project->Samples.Add(run.release());
        }
        project->CurrentPanel = panel;
    }
    static void TearDownTestSuite()
    {
        // The project goes before the panel and the standard because its runs were loaded with
        // pointers to both.
        delete project;
        delete panel;
        delete standard;
    }
    void SetUp() override
    {
        // The settings are global to the process. Each test starts from defaults, and TearDown
        // puts back what was there, so no test depends on the order of the others.
        saved = MSMLPAConfig();
        MSMLPAConfig() = St_MSMLPAConfig();
    }
    void TearDown() override { MSMLPAConfig() = saved; }

    static inline ClPanel *panel = nullptr;
    static inline ClSizeStandard *standard = nullptr;
    static inline ClProject *project = nullptr;

private:
    St_MSMLPAConfig saved;
};

} // namespace

TEST_F(MSMLPAPrintIdentifiler, PagesByUnitAndDyeToPdf)
{
    ClMSMLPA_Set set;
    // The empty row list leaves the grouping to the function's own rule. The checks below expect a
    // single group with the positive control as its reference.
    ApplyMSMLPAGroupRows(set, project->Samples.GetVector(), {}, panel);
    set.CompareAll();
    ASSERT_EQ(set.GetGroupCount(), 1);
    EXPECT_EQ(set.GetGroup(0)->GetReferenceSample()->GetDisplayName(false), "Positive Control.fsa");
    St_MSMLPA_PrintOption option;
    ClMSMLPAPrintForm::FillSelections(option, set, nullptr, project, Visible);
    // Four dyes times two samples make the eight pages expected below. The reference is not among
    // the samples to print, though each page names it as the control.
    ASSERT_EQ(option.Dyes.size(), 4u);
    ASSERT_EQ(option.Samples.size(), 2u);
    ClMSMLPAPrintForm form(option);
    ASSERT_TRUE(form.SetData(project, &set, nullptr));
    // The option is captured by reference, so it has to outlive the form. Both drawing callbacks
    // are set before the report is prepared and generated, which is when pages ask for pictures.
    form.DrawTrace = [&option](ClMSMLPA_Unit &unit, int dye, QSize size) {
        return DrawMSMLPATrace(unit, dye, size, option);
    };
    form.DrawRatioPlot = [](ClMSMLPA_Unit &unit, int dye, QSize size) { return DrawMSMLPARatioPlot(unit, dye, size); };
    form.PrepareReport();
    ASSERT_TRUE(form.Report.Generate());
    const std::vector<St_PrintedPage> &pages = form.Report.Pages();
    ASSERT_EQ(pages.size(), 8u);
    // Page names drop the file extension and count pages through the whole report. The first dye
    // has no number, and the later ones carry _01 to _03, the dye's index.
    const std::vector<std::string> names = {
        "MSMLPA__Pg1_Negative Control_Dye_Blue",       "MSMLPA__Pg2_Negative Control_Dye_Green_01",
        "MSMLPA__Pg3_Negative Control_Dye_Yellow_02",  "MSMLPA__Pg4_Negative Control_Dye_Red_03",
        "MSMLPA__Pg5_MIX05case2_victim_Dye_Blue",      "MSMLPA__Pg6_MIX05case2_victim_Dye_Green_01",
        "MSMLPA__Pg7_MIX05case2_victim_Dye_Yellow_02", "MSMLPA__Pg8_MIX05case2_victim_Dye_Red_03"};
    EXPECT_EQ(form.Report.PageNames, names);
    const char *const dyes[4] = {"Blue", "Green", "Yellow", "Red"};
    // Pages run through all dyes of one sample before the next sample. Page index 6 is past 3, so
    // it belongs to the second sample, and 6 % 4 = 2 makes it the yellow one.
    for (size_t p = 0; p < pages.size(); ++p) {
        const std::string sample = p < 4 ? "Negative Control.fsa" : "MIX05case2_victim.fsa";
        EXPECT_TRUE(HasText(pages[p], sample + "  -- Dye: " + dyes[p % 4])) << p;
        EXPECT_TRUE(HasText(pages[p], "Normal <= 0.30 < Methylated")) << p;
        EXPECT_TRUE(HasText(pages[p], "Auto Slope Correction:")) << p;
        EXPECT_TRUE(HasText(pages[p], "Positive Control.fsa")) << p; // the control
        EXPECT_TRUE(HasText(pages[p], "Authorization 1")) << p;
        // One picture that is not null is enough here; which of the two it is does not matter.
        bool images = false;
        for (const St_PageItem &item : pages[p].Items)
            images = images || (item.Kind == St_PageItem::En_Kind::Image && !item.Picture.isNull());
        EXPECT_TRUE(images) << p;
    }
    // The slope value is the unit's equation of the page's dye, or "None".
    ClMSMLPA_Unit *last = form.Units().back();
    const ClDataFiter *fit = last->GetSlopeFit(3);
    EXPECT_TRUE(HasText(pages.back(), fit->GetModel() ? fit->GetEquationText() : "None"));
    // The last page's ratio cells are shaded exactly for the statuses that are neither normal nor without data.
    const std::vector<int> &order = form.ProbeOrder()[3];
    ASSERT_FALSE(order.empty());
    int shaded = 0;
    for (size_t r = 0; r < order.size(); ++r) {
        const St_QRCell *cell = form.ProbeCell(3, int(r + 1));
        const bool abnormal = last->IsAbnormalStatus(last->GetStatus(order[r]));
        EXPECT_EQ(cell->Shape->Brush == QColor(192, 192, 192), abnormal) << r;
        shaded += abnormal;
    }
    // Without at least one shaded cell the comparison above could pass on a table that never
    // shades.
    EXPECT_GT(shaded, 0);
    // The probes are more than 4.2-mm rows hold down the page: the table is
    // printed smaller until it fits, the head keeping the lines of the
    // samples' names, every probe row alike.
    const std::vector<float> heights = CheckProbeTableClear(form);
    // Makes sure the case is a crowded one: at 4.2 mm a row the table would be taller than the
    // band. If the panel shrank below that, the checks that follow would no longer test the
    // reduction.
    ASSERT_GT(heights.size() * 4.2f, form.MainBand->Height);
    float total = 0;
    for (const float height : heights)
        total += height;
    // The table has to end between 95 and 100 percent of the band's height. Above that it would
    // run off the band, and below it the rows would have been reduced further than needed.
    EXPECT_LE(total, form.MainBand->Height);
    EXPECT_GT(total, 0.95f * form.MainBand->Height);
    EXPECT_GE(heights.front(), heights.back());
    for (size_t r = 1; r < heights.size(); ++r)
        EXPECT_FLOAT_EQ(heights[r], heights.back()) << r;
    // The folder object lives to the end of the test because the PDF is read back below. If the
    // environment variable is set, the file goes to that directory instead.
    const TempFolder folder;
    const char *shots = std::getenv("PLEXO_SCREENSHOT_DIR");
    const std::string pdf = shots ? std::string(shots) + "/msmlpa_identifiler.pdf" : folder.File("msmlpa.pdf");
    std::string error;
    ASSERT_TRUE(WritePdf(pdf, pages, form.Report.Page, &error)) << error;
    // Every text of the table stands inside its cell.
    for (size_t p = 0; p < pages.size(); ++p) {
        SCOPED_TRACE(form.Report.PageNames[p]);
        // The check takes the page number counted from 1, while the vector counts from 0.
        CheckCellWords(pdf, int(p + 1), pages[p], form.Report.Page);
    }
}

namespace {

// The copy-number runs: K6 the reference of all seven.
class MSMLPAPrintPrtCnv : public PrtCnvProjectTest {
protected:
    void SetUp() override
    {
        saved = MSMLPAConfig();
        // The date style is a second global that the cases change, so it is saved and restored
        // along with the settings.
        savedStyle = DateTimeStyle;
        MSMLPAConfig() = St_MSMLPAConfig();
    }
    void TearDown() override
    {
        MSMLPAConfig() = saved;
        DateTimeStyle = savedStyle;
    }
    // The first name of each row becomes the group's reference and the others its members: K6, K1,
    // K2 prints pages for K1 and K2 only.
    static void Group(ClMSMLPA_Set &set, const TSampleGroupRows &rows)
    {
        ApplyMSMLPAGroupRows(set, project->Samples.GetVector(), rows, panel);
        set.CompareAll();
    }
    // The index counts from 0, so Name(5) is K6 and Name(0) is K1.
    static std::string Name(int k) { return PrtCnvRunFiles[k]; }

private:
    St_MSMLPAConfig saved;
    uint8_t savedStyle = 0;
};

} // namespace

TEST_F(MSMLPAPrintPrtCnv, EdgeCasesOfThePages)
{
    // The defaults describe the plain case, so a row of the table may stop after the last value
    // that differs from them.
    struct Case {
        const char *what;
        TSampleGroupRows rows;
        uint8_t type = matPromoterMethylation;
        int compareType = ctMLPARatio;
        // Style 1 also switches the spelling of the signature line, which is why that case expects
        // "Authorisation 1".
        uint8_t dateStyle = 0;
        bool uncompared = false;
        bool byName = true;
        std::vector<std::string> names;
        // The text follows the analysis type. A type that is neither promoter methylation nor
        // imprinting is expected to print "!!!".
        const char *classification = "Normal <= 0.30 < Methylated";
        const char *signature = "Authorization 1";
    };
    const Case cases[] = {
        {"one dye: no dye part, no repeats", {{Name(5), Name(0), Name(1)}}, matPromoterMethylation, ctMLPARatio, 0,
         false, true,
         {"MSMLPA__Pg1_Multi_K1__230907PRT1-4test_A04_Dx", "MSMLPA__Pg2_Multi_K2__230907PRT1-4test_B04_Dx"}},
        {"imprinting, day-first dates", {{Name(5), Name(0)}}, matGenomicImprinting, ctMLPARatio, 1, false, false,
         {"MSMLPA__Pg1_Multi_K1__230907PRT1-4test_A04_Dx"},
         "0 Alleles Methylated < 0.30 <= Normal <= 0.70 < Others", "Authorisation 1"},
        {"unknown analysis type", {{Name(5), Name(0)}}, 2, ctMLPARatio, 0, false, true,
         {"MSMLPA__Pg1_Multi_K1__230907PRT1-4test_A04_Dx"}, "!!!"},
        {"an uncompared unit", {{Name(5), Name(3)}}, matPromoterMethylation, ctMLPARatio, 0, true, true,
         {"MSMLPA__Pg1_Multi_K4__230907PRT1-4test_D04_Dx"}},
        {"no ratio plot outside MLPA Ratio", {{Name(5), Name(2)}}, matPromoterMethylation, ctPoissonDifference, 0,
         false, true, {"MSMLPA__Pg1_Multi_K3__230907PRT1-4test_C04_Dx"}},
        // The only group holds its reference alone: nothing to print, no current unit needed.
        {"a one-unit group", {{Name(5)}}, matPromoterMethylation, ctMLPARatio, 0, false, true, {}},
    };
    for (const Case &c : cases) {
        ClMSMLPA_Set set;
        // The comparison runs with the set's default options. The two options below are changed
        // afterwards with no new comparison, so the cases exercise what the printout makes of
        // them.
        Group(set, c.rows);
        set.Options.AnalysisType = c.type;
        set.Options.CompareType = c.compareType;
        DateTimeStyle = c.dateStyle;
        std::vector<ClMSMLPA_Unit *> units;
        set.GetUnits(units, true);
        // The flag is written for each listed unit. Clearing it after the comparison makes a unit
        // look uncompared although its data are there.
        for (ClMSMLPA_Unit *unit : units)
            unit->IsValidSample = !c.uncompared;
        St_MSMLPA_PrintOption option;
        option.ProbeOrder = c.byName ? 1 : 0;
        ClMSMLPAPrintForm::FillSelections(option, set, nullptr, project, Visible);
        ClMSMLPAPrintForm form(option);
        form.SetData(project, &set, nullptr);
        int ratioPlots = 0;
        form.DrawRatioPlot = [&](ClMSMLPA_Unit &, int, QSize size) {
            ++ratioPlots;
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::white);
            return image;
        };
        form.PrepareReport();
        ASSERT_TRUE(form.Report.Generate()) << c.what;
        EXPECT_EQ(form.Report.PageNames, c.names) << c.what;
        // A report with nothing to print still produces one page, but no page name. The one-unit
        // group thus gives 1 page and 0 names, and the checks on the page contents are skipped.
        ASSERT_EQ(form.Report.Pages().size(), std::max<size_t>(1, c.names.size())) << c.what;
        if (c.names.empty())
            continue;
        const St_PrintedPage &page = form.Report.Pages().back();
        EXPECT_TRUE(HasText(page, c.classification)) << c.what;
        EXPECT_TRUE(HasText(page, c.signature)) << c.what;
        // One dye is printed, so there is one plot for each page: two for K1 and K2, and none for
        // the Poisson difference.
        EXPECT_EQ(ratioPlots, c.compareType == ctMLPARatio ? int(c.names.size()) : 0) << c.what;
        EXPECT_EQ(form.RatioImage()->Picture.isNull(), c.compareType != ctMLPARatio) << c.what;
        // The form shows the unit printed last. With one page that is the first listed unit,
        // otherwise the last one.
        EXPECT_EQ(form.FileNameLine(), c.names.size() == 1 ? units.front()->GetSample()->GetDisplayName(false)
                                                            : units.back()->GetSample()->GetDisplayName(false))
            << c.what;
        // Row 0 is the head. An uncompared unit prints a single space on white in the ratio
        // column, and a compared one has to print something else.
        for (int r = 1; r < form.ProbeRows(); ++r) {
            const St_QRCell *ratio = form.ProbeCell(3, r);
            if (c.uncompared) {
                EXPECT_EQ(ratio->Labels.GetItem(0)->Caption, " ") << c.what << r;
                EXPECT_EQ(ratio->Shape->Brush, QColor(Qt::white)) << c.what << r;
            } else {
                EXPECT_NE(ratio->Labels.GetItem(0)->Caption, " ") << c.what << r;
            }
        }
    }
}

TEST_F(MSMLPAPrintPrtCnv, ProbeOrderByNameIsPlainTextBySizeIsTheWindow)
{
    ClMSMLPA_Set set;
    Group(set, {{Name(5), Name(0)}});
    const St_CompareReference &reference = set.GetGroup(0)->Reference;
    St_CompareSite *first = reference.Sites.GetItem(0);
    St_CompareSite *second = reference.Sites.GetItem(1);
    ASSERT_TRUE(first->Bin && second->Bin);
    const std::string firstLabel = first->GetLabel(), secondLabel = second->GetLabel();
    // Character by character "P10" comes before "P9", since '1' sorts below '9'; an order that
    // read the numbers would put 9 first. Giving the smaller label to the second site means the
    // order by name also has to reverse the order of the sites.
    first->Bin->SetLabel("P9");
    second->Bin->SetLabel("P10");
    const int dye = first->Dye;
    // Order 1 sorts by name, order 0 by the lower edge of each site's window. The same compared
    // set serves both.
    for (const uint8_t order : {uint8_t(1), uint8_t(0)}) {
        St_MSMLPA_PrintOption option;
        option.ProbeOrder = order;
        ClMSMLPAPrintForm::FillSelections(option, set, nullptr, project, Visible);
        ClMSMLPAPrintForm form(option);
        form.SetData(project, &set, nullptr);
        form.PrepareReport();
        const std::vector<int> &sites = form.ProbeOrder()[size_t(dye)];
        ASSERT_GE(sites.size(), 2u);
        if (order == 1) {
            // "P10" before "P9", both before the lower-case labels.
            EXPECT_EQ(sites[0], 1);
            EXPECT_EQ(sites[1], 0);
        } else {
            // Neighbours may share a lower edge, so equal values pass.
            for (size_t k = 1; k < sites.size(); ++k)
                EXPECT_LE(reference.Sites.GetItem(sites[k - 1])->GetLow(), reference.Sites.GetItem(sites[k])->GetLow());
        }
    }
    first->Bin->SetLabel(firstLabel);
    second->Bin->SetLabel(secondLabel);
}

namespace {

// The allele label boxes under the plot of a printed strip, found in its
// pixels: each box's fill (grey, yellow or red) and whether its frame closes
// under it inside the picture.
struct St_LabelBox {
    QRect Fill;
    bool Closed = false;
};

std::vector<St_LabelBox> LabelBoxesUnderPlot(const QImage &picture)
{
    // Pixels of this format read back with full alpha, as qRgb gives them, so the colours below
    // can be compared for equality.
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    // Only the exact colours count as fill. A blended pixel at the edge of a letter or frame does
    // not.
    const auto isFill = [&](int x, int y) {
        const QRgb c = image.pixel(x, y);
        return c == qRgb(231, 227, 231) || c == qRgb(255, 255, 0) || c == qRgb(255, 0, 0);
    };
    // Fill is ruled out first because pure red is dark by grey value: 255 * 11 / 32 is about 87,
    // well under 200. Without that test a red label would pass for ink.
    const auto isInk = [&](int x, int y) { return !isFill(x, y) && qGray(image.pixel(x, y)) < 200; };
    // The plot's lower frame: the lowest row that is mostly dark.
    int plotBottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        int dark = 0;
        for (int x = 0; x < image.width(); ++x)
            dark += isInk(x, y);
        // Later rows overwrite earlier ones, so the lowest match is kept. In a picture 600 wide a
        // row needs at least 301 dark pixels, more than a label's frame or text should reach.
        if (dark > image.width() / 2)
            plotBottom = y;
    }
    std::vector<St_LabelBox> boxes;
    // With no frame found the list is empty, and the caller's demand for five rows fails.
    if (plotBottom < 0)
        return boxes;
    std::vector<char> seen(size_t(image.width()) * size_t(image.height()), 0);
    // Row-major index into the flags: in a picture 100 wide, x = 3, y = 2 is entry 203. It does no
    // bounds check, so callers must test the coordinates first.
    const auto at = [&](int x, int y) -> char & { return seen[size_t(y) * size_t(image.width()) + size_t(x)]; };
    // The scan starts below the frame so that coloured areas inside the plot are not taken for
    // labels.
    for (int y = plotBottom + 1; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            if (at(x, y) || !isFill(x, y))
                continue;
            // A flood fill over the four direct neighbours, with its own stack in place of
            // recursion. The rectangle grows to enclose each pixel reached, so letters inside a
            // label do not shrink it.
            QRect fill(x, y, 1, 1);
            std::vector<QPoint> stack{{x, y}};
            at(x, y) = 1;
            while (!stack.empty()) {
                const QPoint p = stack.back();
                stack.pop_back();
                fill = fill.united(QRect(p, QSize(1, 1)));
                for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                    const QPoint q = p + d;
                    // The bounds are tested before the flags and pixels are read. The limit at the
                    // plot's frame keeps the fill from climbing into the plot.
                    if (q.x() < 0 || q.y() <= plotBottom || q.x() >= image.width() || q.y() >= image.height() ||
                        at(q.x(), q.y()) || !isFill(q.x(), q.y()))
                        continue;
                    // Marked when pushed, not when popped, so a pixel reached from two sides is
                    // stacked only once.
                    at(q.x(), q.y()) = 1;
                    stack.push_back(q);
                }
            }
            St_LabelBox box{fill, false};
            // QRect::bottom() is the last row inside the rectangle: with top 10 and height 12 it
            // is 21, and the frame is looked for in row 22.
            const int under = fill.bottom() + 1;
            // A fill that reaches the picture's last row has no room for a frame beneath it and
            // stays marked as open.
            if (under < image.height()) {
                int ink = 0;
                for (int u = fill.left(); u <= fill.right(); ++u)
                    ink += isInk(u, under);
                // The whole width has to be ink; one pale pixel leaves the box open.
                box.Closed = ink == fill.width();
            }
            boxes.push_back(box);
        }
    return boxes;
}

} // namespace

// The fourth assay's five peaks lie within 16 bp: their labels stack in five
// rows under the plot, and the printed strip holds the lowest one whole.
TEST_F(MSMLPAPrintPrtCnv, TheStripHoldsEveryLabelRow)
{
    ClMSMLPA_Set set;
    Group(set, {{Name(5), Name(0)}});
    St_MSMLPA_PrintOption option;
    ClMSMLPAPrintForm::FillSelections(option, set, nullptr, project, Visible);
    ClMSMLPAPrintForm form(option);
    form.SetData(project, &set, nullptr);
    QImage strip;
    QSize asked;
    // The callback keeps the picture and the size the form asked for. The group prints one page
    // with one dye, so what it keeps is the strip of that page.
    form.DrawTrace = [&](ClMSMLPA_Unit &unit, int dye, QSize size) {
        asked = size;
        strip = DrawMSMLPATrace(unit, dye, size, option);
        return strip;
    };
    form.DrawRatioPlot = [](ClMSMLPA_Unit &unit, int dye, QSize size) { return DrawMSMLPARatioPlot(unit, dye, size); };
    form.PrepareReport();
    ASSERT_TRUE(form.Report.Generate());
    ASSERT_EQ(form.Report.Pages().size(), 1u);
    ASSERT_FALSE(strip.isNull());
    EXPECT_EQ(strip.size(), asked);
    SaveScreenshot(strip, "msmlpa_print_strip");
    const std::vector<St_LabelBox> boxes = LabelBoxesUnderPlot(strip);
    // Boxes side by side share a top edge and count as one row, so the set's size is the number of
    // label rows.
    std::set<int> rows;
    for (const St_LabelBox &box : boxes) {
        EXPECT_TRUE(box.Closed) << "box at " << box.Fill.x() << "," << box.Fill.y() << " cut at "
                                << strip.height();
        rows.insert(box.Fill.top());
    }
    EXPECT_GE(rows.size(), 5u);
    const TempFolder folder;
    const char *shots = std::getenv("PLEXO_SCREENSHOT_DIR");
    const std::string pdf = shots ? std::string(shots) + "/msmlpa_prtcnv.pdf" : folder.File("msmlpa.pdf");
    std::string error;
    EXPECT_TRUE(WritePdf(pdf, form.Report.Pages(), form.Report.Page, &error)) << error;
}

// On Letter, A4 and A5 the probe table lies on the band clear of the pictures
// and the authorisation block. A long sample name grows the head and a long
// probe label its row; the rows whose names fit keep their height.
TEST_F(MSMLPAPrintPrtCnv, TheProbeTableGrowsToItsNamesAndStaysClear)
{
    ClSample &k1 = *project->Samples.GetItem(0);
    St_Allele &bin = *panel->Loci.GetItem(3)->GetItem(0); // prt4_1, a control probe
    const std::string recordedName = k1.SampleInfo.Name, recordedLabel = bin.GetLabel();
    const std::string longName = "Multi_K1__230907PRT1-4test_A04_Dx", longLabel = "MGMT-PROMOTER_2";
    ClMSMLPA_Set set;
    // The set is compared once. The names changed later reach the table through each new form,
    // with no regrouping.
    Group(set, {{Name(5), Name(0), Name(1)}});
    for (const int paper : {1, 4, 5}) {
        const St_PaperSize &size = PaperSizes[size_t(paper)];
        SCOPED_TRACE(size.Name);
        std::vector<float> recorded;
        // The recorded names go first because their heights are the baseline for the long ones.
        for (const bool grown : {false, true}) {
            k1.SampleInfo.Name = grown ? longName : recordedName;
            bin.SetLabel(grown ? longLabel : recordedLabel);
            St_MSMLPA_PrintOption option;
            ClMSMLPAPrintForm::FillSelections(option, set, nullptr, project, Visible);
            ClMSMLPAPrintForm form(option);
            form.SetData(project, &set, nullptr);
            // The paper has to be set before the report is prepared, as the table is laid out for
            // the page's width and height.
            form.Report.Page = PageSetupFor(size.Width, size.Height, AnalysisPrintMargins(), false);
            form.PrepareReport();
            ASSERT_TRUE(form.Report.Generate());
            ASSERT_EQ(form.Report.Pages().size(), 2u);
            const std::vector<float> heights = CheckProbeTableClear(form);
            if (!grown) {
                recorded = heights;
                for (const float height : heights)
                    EXPECT_FLOAT_EQ(height, heights.front()) << "the recorded names fit their rows";
                continue;
            }
            // The last page is K2's: the head stays as tall as K1's name needs.
            ASSERT_EQ(heights.size(), recorded.size());
            for (size_t r = 0; r < heights.size(); ++r) {
                // Only the head and the row with the long label may grow. The label is looked up
                // by its text in column 1, so the check does not depend on where the sorting puts
                // the probe.
                const bool longText = r == 0 || CellText(*form.ProbeCell(1, int(r))) == longLabel;
                if (longText)
                    EXPECT_GT(heights[r], recorded[r] + 3) << "row " << r << " grows by a line at least";
                else
                    EXPECT_FLOAT_EQ(heights[r], recorded[r]) << "row " << r;
            }
        }
    }
    // Sample and panel are shared by the suite, so the recorded texts go back.
    k1.SampleInfo.Name = recordedName;
    bin.SetLabel(recordedLabel);
}
