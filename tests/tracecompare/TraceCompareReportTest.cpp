// The trace-compare report over the Identifiler runs compared at stage 2, its
// cell texts, header and file name, and the settings dialogs' forms.

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "model/sample/Sample.h"
#include "moduleseam/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare/report/TraceCompareReport.h"
#include "modules/tracecompare/report/TraceCompareReportForms.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "tests/project/RealPlate.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Splits at line feeds and drops them. A text that ends in a line feed yields no extra entry, so a
// last entry of "" means that an empty line was really written.
std::vector<std::string> Lines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// One project of the four runs compared, shared by the report tests.
class TraceCompareReportOnRuns : public ::testing::Test {
protected:
    // Runs once for the whole suite. The module is registered before the project is loaded and
    // run, because the comparison the tests read is made in stage 2 of that run.
    static void SetUpTestSuite()
    {
        RegisterModule(RegisterTraceCompareModule);
        s_project = new ClProject;
        // The stages run only if loading succeeded. On either failure the pointer is set back to
        // null, which SetUp then reports for each test.
        if (!LoadAndRunIdentifiler(*s_project, IdentifilerPlatePaths(1)) || s_project->RunStages(1, 2) != 1) {
            delete s_project;
            s_project = nullptr;
        }
    }
    // Undoes the setup in reverse order: the project goes before the module whose compare results
    // it holds. Deleting a null pointer after a failed setup does nothing.
    static void TearDownTestSuite()
    {
        delete s_project;
        s_project = nullptr;
        UnregisterModule("Trace Compare");
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies use the project
        // without testing it again.
        ASSERT_NE(s_project, nullptr) << "the runs reach the compare stage";
        // The compare set belongs to the shared project, while the report is new for each test.
        // Whatever a test changes in the set therefore stays changed until the test puts it back.
        set = &GetTraceCompareSet(s_project->Samples);
        report.AttachCompareProject(s_project);
    }
    void TearDown() override
    {
        // The preference and the samples outlive the test, so both are returned to a neutral state
        // here. The samples' disable reasons are not touched, and a test that changes one restores
        // it itself.
        FragConfig.ShowDiabledSamples = showDisabled;
        for (ClSample *sample : s_project->Samples.GetVector())
            sample->Status.Disabled = 0;
    }

    // The sites of the reference that lie strictly inside a bin of the panel, once per bin.
    int BinnedSiteCount() const
    {
        // Adds the outcome of the whole condition, 0 or 1, for each pairing of bin and site. The
        // edges are excluded: a bin at 100 with 0.5 on either side takes 99.6 but not 99.5. The
        // tests hold the grid's size against this count, so it has to follow the same rule as the
        // report.
        int n = 0;
        for (const ClLocus *locus : s_project->Panel.Loci.GetVector())
            for (const St_Allele *bin : locus->GetVector())
                for (const St_CompareSite *site : set->Reference.Sites.GetVector())
                    n += site->Dye == locus->DyeIndex && site->GetSize() > bin->Size - bin->Left_Binning &&
                         site->GetSize() < bin->Size + bin->Right_Binning;
        return n;
    }

    static ClProject *s_project;
    ClTraceCompareSet *set = nullptr;
    ClTraceCompareReport report;
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    // Read when the fixture object is built, which is before the test body can change the
    // preference.
    bool showDisabled = FragConfig.ShowDiabledSamples;
};

ClProject *TraceCompareReportOnRuns::s_project = nullptr;

} // namespace

TEST_F(TraceCompareReportOnRuns, BothLayoutsHoldTheReferenceAndOneLinePerOtherUnit)
{
    const ClSample *reference = set->GetReferenceSample();
    ASSERT_NE(reference, nullptr);
    const int lines = set->GetUnitCount() - 1; // the reference's unit has no line
    const int sites = BinnedSiteCount();
    // A count of zero would let the size checks and cell loops below pass over an empty report.
    ASSERT_GT(sites, 0);
    const std::string referenceName = reference->GetDisplayName(false);

    // Vertical (the default): sites are rows, units columns after the reference column.
    report.RefreshReport();
    ASSERT_TRUE(report.SamplesInColumns());
    // Three columns come before the units: the running number, the site and the reference. The
    // first unit is therefore in column 3, and one header row stands above the sites.
    EXPECT_EQ(report.Grid.GetColCount(), lines + 3);
    EXPECT_EQ(report.Grid.GetRowCount(), sites + 1);
    EXPECT_EQ(report.Grid.GetText(2, 0), "REF - " + referenceName);
    EXPECT_EQ(report.Grid.GetText(0, 1), "1");
    EXPECT_EQ(report.Grid.FixedCols, 3);
    EXPECT_EQ(report.Grid.FixedRows, 1);
    int texts = 0;
    for (int col = 3; col < report.Grid.GetColCount(); ++col) {
        // UnitAt takes the line's position in the grid, fixed lines included, not an index into
        // the set. In this layout that is the column, in the horizontal one the row.
        const ClTraceCompareUnit *unit = report.UnitAt(col);
        ASSERT_NE(unit, nullptr);
        EXPECT_NE(unit->GetSample(), reference);
        EXPECT_EQ(report.Grid.GetText(col, 0), unit->GetSample()->GetDisplayName(false));
        for (int row = 1; row < report.Grid.GetRowCount(); ++row) {
            // The grid hands out the base cell type, so the cast also proves that a compare cell
            // was stored here and not, say, a message cell.
            const auto *cell = dynamic_cast<const St_TraceCompCellData *>(report.Grid.GetObject(col, row));
            ASSERT_NE(cell, nullptr) << "every site gets a data cell";
            EXPECT_EQ(cell->Sample, unit->GetSample());
            ASSERT_NE(cell->CompareData, nullptr);
            EXPECT_EQ(cell->Dye, cell->CompareData->Site->Dye);
            const std::string &text = report.Grid.GetText(col, row);
            if (text.empty())
                continue;
            // Counted so that the loop cannot pass on a grid whose cells are all blank.
            ++texts;
            // Defaults: values of Loss and Gain, no Equivalent.
            EXPECT_NE(cell->CompareData->Class, ccEquivalent) << text;
            // The text is rounded to three decimals, which puts it up to 0.0005 off the stored
            // value; 0.0006 leaves a little room for float error. With the status code off, the
            // text starts with the number itself.
            EXPECT_NEAR(std::stof(text), cell->CompareData->PoissonDiff, 0.0006) << text;
        }
    }
    EXPECT_GT(texts, 0) << "some sites differ from the reference";
    // The kit's ladder alleles are no control probes: no site is marked.
    for (const St_CompareSite *site : set->Reference.Sites.GetVector())
        EXPECT_FALSE(site->IsControlProbe()) << site->GetLabel();
    for (int row = 1; row < report.Grid.GetRowCount(); ++row)
        EXPECT_FALSE(report.Grid.GetText(1, row).starts_with("*")) << report.Grid.GetText(1, row);

    // Horizontal with the panel: marker, bin and reference header rows, units as rows.
    report.TCSettings.Vertical = false;
    // A changed layout setting takes effect with the next update; the grid is rebuilt and its
    // fixed rows and columns change with it.
    report.UpdateReport(false, false);
    ASSERT_FALSE(report.SamplesInColumns());
    EXPECT_EQ(report.Grid.FixedRows, 3);
    EXPECT_EQ(report.Grid.FixedCols, 2);
    EXPECT_EQ(report.Grid.GetRowCount(), lines + 3);
    EXPECT_EQ(report.Grid.GetColCount(), sites + 2);
    EXPECT_EQ(report.Grid.GetText(0, 2), "REF.");
    EXPECT_EQ(report.Grid.GetText(1, 2), referenceName);
    // Column 2 is the first site column, so its marker title is that of the panel's first locus.
    EXPECT_EQ(report.Grid.GetText(2, 0), s_project->Panel.Loci.GetItem(0)->GetMarkerTitle());
    EXPECT_FALSE(report.Grid.GetText(2, 1).empty()) << "the first site's bin";
    EXPECT_EQ(report.Grid.GetColWidth(2), 90);

    // Without the panel grouping: every site of a shown dye, no marker row.
    report.TCSettings.AbideByPanel = false;
    report.UpdateReport(false, false);
    EXPECT_EQ(report.Grid.FixedRows, 2);
    // Each site now appears once whether or not a bin takes it in, so the number to match is the
    // reference's own site count, not the binned count. With the marker row gone, the reference
    // row moves up from row 2 to row 1.
    EXPECT_EQ(report.Grid.GetColCount(), set->Reference.Sites.GetCount() + 2);
    EXPECT_EQ(report.Grid.GetText(0, 1), "REF.");
}

// Sorting permutes exactly the written unit lines, so each line keeps its own sample.
TEST_F(TraceCompareReportOnRuns, ASortedReportShowsEachUnitOnItsOwnLine)
{
    report.TCSettings.Vertical = false;
    report.RefreshReport();
    const int first = report.Grid.FixedRows;
    const int lines = report.Grid.GetRowCount() - first;
    ASSERT_EQ(lines, set->GetUnitCount() - 1);
    // The order list has one entry per unit line and none for the header rows, so sorting cannot
    // move a header.
    ASSERT_EQ(int(report.RowOrder.size()), lines);
    for (const bool ascending : {false, true}) {
        SCOPED_TRACE(ascending);
        // Column 1 holds the sample names in this layout, so the names are the sort key.
        report.CurrentCol = 1;
        report.SortAscending = ascending;
        report.UpdateReport(true, false);
        std::vector<std::string> names;
        for (int row = first; row < report.Grid.GetRowCount(); ++row) {
            // Name, unit and data cell are fetched in three separate ways for the same row. If the
            // sort moved one of them without the others, the checks below would disagree.
            const ClTraceCompareUnit *unit = report.UnitAt(row);
            ASSERT_NE(unit, nullptr);
            EXPECT_EQ(report.Grid.GetText(1, row), unit->GetSample()->GetDisplayName(false));
            const auto *cell = report.Grid.GetObject(2, row);
            ASSERT_NE(cell, nullptr);
            EXPECT_EQ(cell->Sample, unit->GetSample()) << "the data cells follow their unit";
            names.push_back(report.Grid.GetText(1, row));
        }
        EXPECT_EQ(int(names.size()), lines);
        // Reading the list backwards turns the descending check into an ascending one. Equal names
        // pass in both directions.
        EXPECT_TRUE(ascending ? std::is_sorted(names.begin(), names.end())
                              : std::is_sorted(names.rbegin(), names.rend()));
    }
}

TEST_F(TraceCompareReportOnRuns, ADisabledSampleShowsOnlyItsReason)
{
    // Disabled samples get a line only while this preference is on; the fixture puts it back.
    FragConfig.ShowDiabledSamples = true;
    ClSample *disabled = nullptr;
    // Picks the last unit that is not the reference. The reference is ruled out because it has no
    // line of its own in which a reason could appear.
    for (ClTraceCompareUnit *unit : set->GetVector())
        if (unit->GetSample() != set->GetReferenceSample())
            disabled = unit->GetSample();
    ASSERT_NE(disabled, nullptr);
    const std::string reason = disabled->DisableReason;
    disabled->Status.Disabled = 1;
    disabled->DisableReason = "Bad sizing";
    for (const bool vertical : {true, false}) {
        SCOPED_TRACE(vertical);
        report.TCSettings.Vertical = vertical;
        report.RefreshReport();
        int line = -1;
        // The unit lines start after the three fixed columns in the vertical layout and after the
        // header rows in the horizontal one; from here on, line is a column or a row accordingly.
        const int from = vertical ? 3 : report.Grid.FixedRows;
        const int to = vertical ? report.Grid.GetColCount() : report.Grid.GetRowCount();
        // UnitAt is tested for null before its sample is read, since the position runs over grid
        // lines and not over units.
        for (int k = from; k < to; ++k)
            if (report.UnitAt(k) && report.UnitAt(k)->GetSample() == disabled)
                line = k;
        ASSERT_GE(line, 0) << "shown with the disabled samples";
        // The reason stands in the cell of the first site: row 1 of the sample's column, or column
        // 2 of its row.
        const int col = vertical ? line : 2, row = vertical ? 1 : line;
        EXPECT_EQ(report.Grid.GetText(col, row), "Disabled: Bad sizing");
        const St_AlleleCellData *cell = report.Grid.GetObject(col, row);
        ASSERT_NE(cell, nullptr);
        EXPECT_TRUE(cell->IsMessage);
        // Moves on to the next site, one row down or one column to the right, which has to stay
        // blank for a disabled sample.
        EXPECT_EQ(report.Grid.GetText(vertical ? col : col + 1, vertical ? row + 1 : row), "") << "no data cells";
    }
    // Left out again with the preference off.
    FragConfig.ShowDiabledSamples = false;
    report.RefreshReport();
    for (ClTraceCompareUnit *unit : report.GetReportedUnits())
        EXPECT_NE(unit->GetSample(), disabled);
    // The fixture clears the disabled flag but not this text, so it is put back here for the tests
    // that share the sample.
    disabled->DisableReason = reason;
}

TEST_F(TraceCompareReportOnRuns, HeaderLinesAndFileName)
{
    // The type and the file name belong to the shared project, and TearDown leaves them alone, so
    // the test keeps both and restores them itself.
    const int type = set->Option.CompareType;
    const std::string fileName = s_project->FileName;
    struct St_Case {
        int type;
        uint8_t kind;
        const char *valueLine; // "" none
    };
    // The two MLPA types alone name a value type in the header. The other two print no such line,
    // even though a value kind is set for them as well.
    const St_Case cases[] = {
        {ctPoissonDifference, tvkProbability, ""},
        {ctMLPARatio, tvkRatio, "Report Value Type: Peak Ratio"},
        {ctMLPARegression, tvkProbability, "Report Value Type: Probability"},
        {ctGenoType, tvkHeight, ""},
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.type);
        set->Option.CompareType = c.type;
        report.TCSettings.ValueKind = c.kind;
        std::ostringstream out;
        report.WriteHeader(out);
        const std::vector<std::string> lines = Lines(out.str());
        // Fatal, because the position check below steps back two entries from the end of the list.
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "Trace Compare Report");
        EXPECT_EQ(lines.back(), "");
        const auto at = std::find(lines.begin(), lines.end(), std::string(c.valueLine));
        if (*c.valueLine)
            EXPECT_EQ(at, lines.end() - 2) << "just before the closing empty line";
        else
            EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string &l) { return l.starts_with("Report Value Type"); }),
                      0);
    }
    set->Option.CompareType = type;

    // Only an extension in the last part of the path is cut. The dots in the folders my.runs and
    // v1.2 stay, with either kind of path separator, while .BXF is replaced by the report's
    // ending.
    const std::pair<const char *, const char *> names[] = {
        {"C:\\my.runs\\plate7", "C:\\my.runs\\plate7_TraceCompareReport.txt"},
        {"/data/plate7.BXF", "/data/plate7_TraceCompareReport.txt"},
        {"/data/v1.2/plate", "/data/v1.2/plate_TraceCompareReport.txt"},
    };
    for (const auto &[project, expected] : names) {
        s_project->FileName = project;
        EXPECT_EQ(report.GetDefaultFileName(), expected);
    }
    s_project->FileName = fileName;

    // A saved report starts with the header.
    report.RefreshReport();
    std::string error;
    const std::string path = folder.File("plate_TraceCompareReport.txt");
    ASSERT_TRUE(report.SaveReport(path, error)) << error;
    EXPECT_EQ(Lines(report.GetReportText()).front(), "Trace Compare Report");
}

TEST(TraceCompareReportCells, TextsByTypeSettingsAndPeak)
{
    St_AllelePeak peak;
    peak.Height = 812;
    peak.Area = 4410;
    peak.Size = 150.24f;
    // Differs from the live peak in the flag alone, so the blank cell expected for it can have no
    // other cause.
    St_AllelePeak deleted = peak;
    deleted.Deleted = 1;
    St_ComparePeak live{&peak}, gone{&deleted};
    St_CompareSite site;
    site.Dye = 1;
    // Site sizes are whole tenths, so 1500 means 150.0. The peak at 150.24 lies slightly off it,
    // which lets the position checks further down tell the two apart.
    site.Size = 1500;
    const bool percentage = MLPAConfig().IsRatioShowAsPercentage;
    // Percentages are turned off for the table, which expects ratios as plain numbers such as
    // 0.512.
    MLPAConfig().IsRatioShowAsPercentage = false;

    // The kind is 1 for ratio, 2 for height, 3 for area and 4 for probability, and matters for the
    // MLPA types alone. Status code and value are joined by a dollar sign, so a Gain of 0.3 with
    // both shown reads 1$0.300. A hidden class or a deleted peak blanks the whole cell, status
    // included. Type 3 has no value text, which leaves 1$.
    struct St_Case {
        const char *name;
        int type;
        uint8_t cls;
        St_ComparePeak *peak;
        float diff, ratio, pvalue;
        bool status, value, equivalent, gain, loss;
        uint8_t kind;
        const char *expected;
    };
    // clang-format off
    const St_Case cases[] = {
        {"poisson loss, defaults",       0, ccLoss, &live, -0.5124f, 0, 0, false, true, false, true, true, 1, "-0.512"},
        {"poisson gain with status",     0, ccGain, &live, 0.3f, 0, 0, true, true, false, true, true, 1, "1$0.300"},
        {"status only",                  0, ccLoss, &live, -0.3f, 0, 0, true, false, false, true, true, 1, "-1"},
        {"unknown class with status",    0, ccUnknown, &live, 0.0f, 0, 0, true, true, false, true, true, 1, "?$0.000"},
        {"poisson ignores value kind",   0, ccGain, &live, 0.25f, 0, 0, false, true, false, true, true, 2, "0.250"},
        {"equivalent hidden by default", 0, ccEquivalent, &live, 0.01f, 0, 0, false, true, false, true, true, 1, ""},
        {"equivalent shown",             0, ccEquivalent, &live, 0.01f, 0, 0, false, true, true, true, true, 1, "0.010"},
        {"equivalent without a peak",    0, ccEquivalent, nullptr, 0.0f, 0, 0, false, true, true, true, true, 1, ""},
        {"gain hidden",                  0, ccGain, &live, 0.4f, 0, 0, false, true, false, false, true, 1, ""},
        {"loss hidden",                  0, ccLoss, &live, -0.4f, 0, 0, false, true, false, true, false, 1, ""},
        {"deleted compare peak",         0, ccLoss, &gone, -0.4f, 0, 0, true, true, true, true, true, 1, ""},
        {"loss without a peak",          0, ccLoss, nullptr, -1.0f, 0, 0, false, true, false, true, true, 1, "-1.000"},
        {"mlpa ratio",                   1, ccLoss, &live, 0, 0.512f, 0, false, true, false, true, true, 1, "0.512"},
        {"mlpa ratio with status",       2, ccLoss, &live, 0, 0.512f, 0, true, true, false, true, true, 1, "-1$0.512"},
        {"mlpa height",                  1, ccGain, &live, 0, 1.6f, 0, false, true, false, true, true, 2, "812"},
        {"mlpa height without a peak",   1, ccLoss, nullptr, 0, 0.0f, 0, false, true, false, true, true, 2, "0"},
        {"mlpa area",                    1, ccGain, &live, 0, 1.6f, 0, false, true, false, true, true, 3, "4410"},
        {"mlpa area without a peak",     1, ccLoss, nullptr, 0, 0.0f, 0, false, true, false, true, true, 3, "0"},
        {"mlpa probability",             2, ccGain, &live, 0, 1.6f, 0.0312f, false, true, false, true, true, 4, "0.031"},
        {"mlpa special ratio",           1, ccGain, &live, 0, 1000.0f, 0, false, true, false, true, true, 1, "1000"},
        {"genotype status and value",    3, ccGain, &live, 2.0f, 0, 0, true, true, false, true, true, 1, "1$"},
        {"genotype value only",          3, ccGain, &live, 2.0f, 0, 0, false, true, false, true, true, 1, ""},
    };
    // clang-format on
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.name);
        St_CompareData datum;
        datum.Site = &site;
        datum.ComparePeak = c.peak;
        datum.Class = c.cls;
        datum.PoissonDiff = c.diff;
        datum.Ratio = c.ratio;
        datum.PValue = c.pvalue;
        St_TCReportSettings settings;
        settings.ShowStatus = c.status;
        settings.ShowValue = c.value;
        settings.ShowEquivalent = c.equivalent;
        settings.ShowGain = c.gain;
        settings.ShowLoss = c.loss;
        settings.ValueKind = c.kind;
        // Built after the datum is filled, because the constructor takes dye, position and peak
        // from it. The sample can be null, as these texts do not depend on it.
        const St_TraceCompCellData cell(nullptr, &datum);
        EXPECT_EQ(CompareCellText(datum, c.type, settings, cell), c.expected);
    }
    MLPAConfig().IsRatioShowAsPercentage = percentage;

    // The cell stands at its compare peak, or at the site without one.
    St_CompareData datum;
    datum.Site = &site;
    datum.ComparePeak = &live;
    const St_TraceCompCellData atPeak(nullptr, &datum);
    EXPECT_EQ(atPeak.Dye, 1);
    // The peak's size of 150.24 becomes 1502 in tenths, not the site's 1500.
    EXPECT_EQ(atPeak.Point, 1502);
    EXPECT_EQ(atPeak.AllelePeak, &peak);
    // Cells take their position when they are built, so a second cell is needed to see the datum
    // without its peak.
    datum.ComparePeak = nullptr;
    const St_TraceCompCellData atSite(nullptr, &datum);
    EXPECT_EQ(atSite.Point, 1500);
    EXPECT_EQ(atSite.AllelePeak, nullptr);

    // The reference column follows the value kind only.
    site.ReferencePeak = &live;
    // For the ratio kind the reference shows its size, 150.24 as 150.2, and for the probability
    // kind the text 1. With values switched off, the size stands in for every kind.
    const std::pair<uint8_t, const char *> reference[] = {{1, "150.2"}, {2, "812"}, {3, "4410"}, {4, "1"}};
    for (const auto &[kind, expected] : reference) {
        St_TCReportSettings settings;
        settings.ValueKind = kind;
        EXPECT_EQ(ReferenceCellText(site, settings), expected) << int(kind);
        settings.ShowValue = false;
        EXPECT_EQ(ReferenceCellText(site, settings), "150.2") << int(kind);
    }
    // Without a reference peak there is no size to fall back on, so the text is empty.
    site.ReferencePeak = nullptr;
    EXPECT_EQ(ReferenceCellText(site, St_TCReportSettings()), "");
}

TEST(TraceCompareReportForms, ThePoissonBoundsMustBeNumbers)
{
    // The sink is not handed to the form; being alive is enough for it to receive the messages the
    // form raises.
    ClRecordingMessageSink messages;
    struct St_Case {
        const char *lower, *upper;
        St_PoissonReportForm::En_Field focus;
    };
    // A trailing blank, as in the first row, does no harm. A refused entry names the field the
    // cursor should return to.
    const St_Case cases[] = {
        {"-0.25", "0.30 ", St_PoissonReportForm::En_Field::None},
        {"abc", "0.2", St_PoissonReportForm::En_Field::MinEqual},
        {"-0.2", "x", St_PoissonReportForm::En_Field::MaxEqual},
        {"", "", St_PoissonReportForm::En_Field::MaxEqual}, // the upper bound is tested first
    };
    for (const St_Case &c : cases) {
        SCOPED_TRACE(c.lower + std::string(" / ") + c.upper);
        // One sink serves all rows, so it is emptied first; otherwise the count of one message
        // would add up over the cases.
        messages.shown.clear();
        St_PoissonReportForm form;
        form.MinEqualText = c.lower;
        form.MaxEqualText = c.upper;
        // Left unset on purpose of the check: CloseQuery has to fill it on both outcomes, with
        // None when the form may close.
        St_PoissonReportForm::En_Field focus;
        EXPECT_EQ(form.CloseQuery(focus), c.focus == St_PoissonReportForm::En_Field::None);
        EXPECT_EQ(focus, c.focus);
        if (c.focus == St_PoissonReportForm::En_Field::None) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Please input a float number!");
        EXPECT_EQ(messages.shown[0].caption, "Error");
    }

    St_TCReportSettings settings;
    St_TraceCompareOption options;
    St_PoissonReportForm form;
    // Fill writes the bounds with two decimals, so the default -0.2 appears in the field as -0.20.
    form.Fill(settings, options);
    EXPECT_EQ(form.MinEqualText, "-0.20");
    EXPECT_EQ(form.MaxEqualText, "0.20");
    form.MinEqualText = "-0.35";
    form.MaxEqualText = " 0.4";
    form.ShowEquivalent = true;
    form.ShowStatus = true;
    // The form feeds two records: the bounds go to the compare options, the show switches to the
    // report settings. A leading blank, as in the upper bound, is accepted.
    form.Store(settings, options);
    EXPECT_FLOAT_EQ(options.PoissonLower, -0.35f);
    EXPECT_FLOAT_EQ(options.PoissonUpper, 0.4f);
    // The form's gain and loss switches were not touched, so they come back as Fill took them from
    // the default settings.
    EXPECT_TRUE(settings.ShowEquivalent && settings.ShowStatus && settings.ShowGain && settings.ShowLoss);
}

TEST(TraceCompareReportForms, TheMLPADialogNamesTypeAndQuantity)
{
    TempProgramFolder folder;
    // Store writes the percentage switch into the shared settings and not into the report
    // settings, so the old value has to be kept.
    const bool percentage = MLPAConfig().IsRatioShowAsPercentage;
    const std::tuple<int, int, const char *, const char *> cases[] = {
        {ctMLPARatio, 0, "Report Settings - MLPA Ratio", "Height Ratio"},
        {ctMLPARegression, 1, "Report Settings - MLPA Regression T-Dist", "Area Ratio"},
    };
    for (const auto &[type, quantify, caption, item] : cases) {
        St_TraceCompareOption options;
        options.CompareType = type;
        // The quantity decides how the ratio choice is worded: 0 gives the height ratio and 1 the
        // area ratio, whichever MLPA type is set.
        options.QuantifyBy = quantify;
        St_TCReportSettings settings;
        St_MLPAReportForm form;
        form.Fill(settings, options);
        EXPECT_EQ(form.Caption, caption);
        EXPECT_EQ(form.RatioItem, item);
        // Items count from 0 in the order of the value kinds: item 0 is the ratio, and item 3,
        // chosen below, is the probability.
        EXPECT_EQ(form.ValueItem, 0);
        EXPECT_TRUE(form.Vertical);
        // Hiding the values disables the choice of kind, yet the item picked afterwards is still
        // stored, as the check on ValueKind shows.
        form.ShowValue = false;
        EXPECT_FALSE(form.ValueKindEnabled());
        form.ValueItem = 3;
        form.Vertical = false;
        // The opposite of the current setting, so the check after Store can succeed only if the
        // switch was really written.
        form.RatioPercent = !percentage;
        form.Store(settings);
        EXPECT_EQ(settings.ValueKind, tvkProbability);
        EXPECT_FALSE(settings.Vertical);
        EXPECT_FALSE(settings.ShowValue);
        EXPECT_EQ(MLPAConfig().IsRatioShowAsPercentage, !percentage);
        // Put back inside the loop, so the next case starts from the same setting.
        MLPAConfig().IsRatioShowAsPercentage = percentage;
    }
}

namespace {

// A set of two units over a marker with two overlapping bins, the first
// unit's sample the reference; sites and the other unit's data made by hand.
class ClConstructedReport {
public:
    ClConstructedReport()
    {
        ClLocus *locus = project.Panel.Loci.Add(new ClLocus("M1", 0, true));
        // With 0.5 on either side, A spans 99.5 to 100.5 and B 100.1 to 101.1. They share 100.1 to
        // 100.5, which is where a site can belong to both.
        for (const auto &[name, size] : {std::pair{"A", 100.0f}, std::pair{"B", 100.6f}}) {
            auto *bin = new St_Allele;
            bin->SetLabel(name);
            bin->Size = bin->DefSize = size;
            bin->Left_Binning = bin->Right_Binning = 0.5f;
            locus->Add(bin);
        }
        // The samples are never loaded; the path alone gives them the names the report shows,
        // ref.fsa and other.fsa.
        reference.Path = "ref.fsa";
        other.Path = "other.fsa";
        set.CreateUnit(&reference);
        ClTraceCompareUnit *unit = set.CreateUnit(&other);
        // Looked up by sample after the units exist. This choice is what takes the first unit out
        // of the report's lines.
        set.Reference.ReferenceUnit = set.FindUnit(&reference);
        int k = 0;
        // Sizes in tenths, chosen around the bins: 99.5 on A's lower edge, 100.3 in both bins,
        // 100.8 in B alone and 200.0 far from either.
        for (const int tenths : {995, 1003, 1008, 2000}) {
            St_CompareSite *site = set.Reference.Sites.New();
            site->Dye = 0;
            site->Size = tenths;
            site->Label = "s" + std::to_string(tenths);
            St_CompareData *datum = unit->GetCompareDataList().New();
            datum->Site = site;
            datum->Class = ccGain;
            // Gives the sites 0.5, 0.6, 0.7 and 0.8 in turn, so a cell's text tells which site it
            // came from. The class is Gain because Equivalent values are hidden by default.
            datum->PoissonDiff = 0.5f + 0.1f * float(k++);
        }
        report.AttachProject(&project);
        // The project supplies the panel with its bins; the compare data come from this hand-made
        // set.
        report.SetCompareSet(&set);
    }

    ClProject project;
    ClSample reference, other;
    ClTraceCompareSet set;
    // Declared last and therefore destroyed first, while the project and the set it points to
    // still exist.
    ClTraceCompareReport report;
};

} // namespace

TEST(TraceCompareReportSites, BinEdgesAreStrictAndOverlappingBinsRepeatASite)
{
    ClConstructedReport c;
    struct St_Case {
        bool abide, vertical;
        std::vector<std::string> sites;  // the site texts (vertical) or bin row (horizontal)
        std::vector<std::string> values; // the other unit's cells
    };
    // Grouped by panel, the vertical layout names sites by label and the horizontal one by bin.
    // Ungrouped, the vertical layout shows the size and the horizontal bin row is blank. The value
    // 0.600 comes twice because 100.3 is listed once under A and once under B.
    const St_Case cases[] = {
        // 99.5 lies on A's lower edge: in no bin; 100.3 lies in A and B; 200.0 in none.
        {true, true, {"s1003", "s1003", "s1008"}, {"0.600", "0.600", "0.700"}},
        {true, false, {"A", "B", "B"}, {"0.600", "0.600", "0.700"}},
        {false, true, {"99.5", "100.3", "100.8", "200.0"}, {"0.500", "0.600", "0.700", "0.800"}},
        {false, false, {"", "", "", ""}, {"0.500", "0.600", "0.700", "0.800"}},
    };
    for (const St_Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.abide) + " " + std::to_string(k.vertical));
        c.report.TCSettings.AbideByPanel = k.abide;
        c.report.TCSettings.Vertical = k.vertical;
        c.report.RefreshReport();
        ASSERT_EQ(c.report.GetReportedUnits().size(), 1u) << "the reference's unit has no line";
        const ClReportGrid &g = c.report.Grid;
        std::vector<std::string> sites, values;
        if (k.vertical) {
            // The three fixed columns plus the one unit that is not the reference.
            ASSERT_EQ(g.GetColCount(), 4);
            EXPECT_EQ(g.GetText(2, 0), "REF - ref.fsa");
            EXPECT_EQ(g.GetText(3, 0), "other.fsa");
            for (int row = 1; row < g.GetRowCount(); ++row) {
                sites.push_back(g.GetText(1, row));
                values.push_back(g.GetText(3, row));
            }
        } else {
            // The reference is the last header row and the bins stand right above it. That is row
            // 1 when a marker row is present and row 0 without one.
            const int binRow = c.report.HeaderRows - 2;
            ASSERT_EQ(g.GetRowCount(), c.report.HeaderRows + 1);
            EXPECT_EQ(g.GetText(1, c.report.HeaderRows - 1), "ref.fsa");
            EXPECT_EQ(g.GetText(1, c.report.HeaderRows), "other.fsa");
            if (k.abide) {
                EXPECT_EQ(g.GetText(2, 0), "M1");
            }
            for (int col = 2; col < g.GetColCount(); ++col) {
                sites.push_back(g.GetText(col, binRow));
                values.push_back(g.GetText(col, c.report.HeaderRows));
            }
        }
        EXPECT_EQ(sites, k.sites);
        EXPECT_EQ(values, k.values);
    }

    // With the set's synthetic control as reference every unit has a line.
    c.set.SyntheticUnit = new ClTraceCompareUnit(&c.set.Option, &c.set.SyntheticSample, &c.set.Reference);
    c.set.Reference.ReferenceUnit = c.set.SyntheticUnit;
    c.report.TCSettings.Vertical = true;
    c.report.RefreshReport();
    ASSERT_EQ(c.report.GetReportedUnits().size(), 2u);
    // Three fixed columns and two units. The former reference is now an ordinary line and comes
    // first, as its unit was created first.
    EXPECT_EQ(c.report.Grid.GetColCount(), 5);
    EXPECT_EQ(c.report.Grid.GetText(2, 0), "REF - Synthetic Control Sample");
    EXPECT_EQ(c.report.Grid.GetText(3, 0), "ref.fsa");
}
