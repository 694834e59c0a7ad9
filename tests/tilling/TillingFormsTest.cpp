// The TILLING forms without widgets: the options dialog's fields and checks,
// the chart frame's arrangement, and the report's rows, header and file name.

#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/core/TillingForms.h"
#include "modules/tilling/report/TillingReport.h"

#include "app/project/Project.h"
#include "common/TempFolder.h"
#include "model/sample/Sample.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>

// Each case loads a SizeStdDye that may lie outside the filled dye list and expects a usable
// zero-based selection. A value inside the list is kept: five dyes with standard 4 select index 4,
// "Orange". One past the end or negative falls back to the last entry: four dyes with standard 4
// or with -2 both give index 3, "Red".
TEST(TillingOptionsForm, LoadsTheRecordAndSelectsTheLastDyeWhenItsDyeIsNotListed)
{
    struct Case {
        int dyes;
        int standardDye;
        size_t listed;
        int selected;
        const char *shown;
    };
    // Asking for seven dyes still lists five, so FillDyeList caps its count. Standard 3 fits the
    // capped list and is kept.
    for (const Case &c : {Case{4, 4, 4, 3, "Red"}, Case{5, 4, 5, 4, "Orange"}, Case{4, 1, 4, 1, "Green"},
                          Case{7, 3, 5, 3, "Red"}, Case{4, -2, 4, 3, "Red"}}) {
        St_TillingOptionsForm form;
        // The list is filled before the record is loaded because the fallback selection depends on
        // how many entries there are.
        form.FillDyeList(c.dyes);
        St_TillingOption options;
        options.SizeStdDye = c.standardDye;
        form.LoadOptions(options);
        // This is an ASSERT because StdColor is used as an index into DyeList two lines down.
        ASSERT_EQ(form.DyeList.size(), c.listed) << c.dyes;
        EXPECT_EQ(form.StdColor, c.selected) << c.dyes << " dyes, standard " << c.standardDye;
        EXPECT_EQ(form.DyeList[static_cast<size_t>(form.StdColor)], c.shown);
    }
    St_TillingOptionsForm form;
    form.FillDyeList(5);
    // A default record fixes both the default values and their text form: two decimals for
    // MutRatio, one for MinSNRatio and none for the whole-number fields. Changing a default or a
    // format in the core shows up here.
    form.LoadOptions(St_TillingOption());
    EXPECT_EQ(form.MutRatio, "1.30");
    EXPECT_EQ(form.MinSNRatio, "4.0");
    EXPECT_EQ(form.Start, "100");
    EXPECT_EQ(form.End, "940");
    EXPECT_EQ(form.WholeLength, "1049");
    EXPECT_EQ(form.MinIntensity, "100");
    EXPECT_EQ(form.SizeFile, "");
}

// The form holds plain text, and FirstInvalidField reports the first field whose whole text is not
// a number. A trailing letter, a word and an empty text all fail, and MinIntensity refuses "1.5"
// because it takes whole numbers.
TEST(TillingOptionsForm, TheFirstFieldThatDoesNotParseIsNamedInCheckOrder)
{
    using F = En_TillingOptionField;
    struct Case {
        // A pointer to member lets one table pick which string to spoil; form.*c.field applies it
        // to the form.
        std::string St_TillingOptionsForm::*field;
        const char *text;
        F expected;
    };
    const Case cases[] = {
        {&St_TillingOptionsForm::MutRatio, "1.3x", F::MutRatio},
        {&St_TillingOptionsForm::Start, "10a", F::Start},
        {&St_TillingOptionsForm::End, "", F::End},
        {&St_TillingOptionsForm::MinIntensity, "1.5", F::MinIntensity},
        {&St_TillingOptionsForm::MinSNRatio, "four", F::MinSNRatio},
        {&St_TillingOptionsForm::WholeLength, "1049b", F::WholeLength},
        {&St_TillingOptionsForm::Start, "120  ", F::None},     // trailing blanks parse
        {&St_TillingOptionsForm::MinSNRatio, "4.5 ", F::None},
        {&St_TillingOptionsForm::Start, "-5", F::None},       // no range is enforced
    };
    for (const Case &c : cases) {
        // A new, fully valid form per case means the reported field can come only from the text
        // this case puts in.
        St_TillingOptionsForm form;
        form.FillDyeList(4);
        form.LoadOptions(St_TillingOption());
        form.*c.field = c.text;
        EXPECT_EQ(form.FirstInvalidField(), c.expected) << '"' << c.text << '"';
    }
    // Two bad fields: the earlier in check order is named.
    St_TillingOptionsForm form;
    form.FillDyeList(4);
    form.LoadOptions(St_TillingOption());
    // WholeLength is spoiled before End, yet End is expected, so the answer follows the fixed
    // check order and not the order of assignment.
    form.WholeLength = "x";
    form.End = "y";
    EXPECT_EQ(form.FirstInvalidField(), F::End);
}

// StoreOptions writes the edited fields into an existing record instead of building a new one. The
// two values set before loading, 22 and 60, have no field in the form and must come back
// unchanged.
TEST(TillingOptionsForm, StoresTheFieldsAndLeavesTheUnlistedOnesAlone)
{
    St_TillingOptionsForm form;
    form.FillDyeList(5);
    St_TillingOption options;
    options.MinSampleScore = 22;
    options.AutoDetect_MinPeakSpaceFrame = 60;
    form.LoadOptions(options);
    // The leading blank is deliberate: the file name is stored exactly as typed, while blanks
    // after a number, as in "150 ", are dropped by parsing.
    form.SizeFile = " /data/LIZ500.xml";
    form.MutRatio = "0.8";
    form.Start = "150 ";
    // An end of 120 below the start of 150, and a whole length of 0, pass the check and are stored
    // as they are. Code that reads the record cannot rely on StartSize being below EndSize.
    form.End = "120";
    form.WholeLength = "0";
    form.MinIntensity = "250";
    form.MinSNRatio = "3.5";
    form.StdColor = 4;
    ASSERT_EQ(form.FirstInvalidField(), En_TillingOptionField::None);
    form.StoreOptions(options);
    EXPECT_EQ(options.SizeStdFile, " /data/LIZ500.xml");
    EXPECT_FLOAT_EQ(options.MutDataCut_Ratio, 0.8f);
    EXPECT_EQ(options.StartSize, 150);
    EXPECT_EQ(options.EndSize, 120);
    EXPECT_EQ(options.WholeLength, 0);
    EXPECT_EQ(options.MinPeakHeight, 250);
    EXPECT_FLOAT_EQ(options.MinPeakSNRatio, 3.5f);
    EXPECT_EQ(options.SizeStdDye, 4);
    EXPECT_EQ(options.MinSampleScore, 22);
    EXPECT_EQ(options.AutoDetect_MinPeakSpaceFrame, 60);
}

// The title and the table's share come off the height first, and the charts split what is left.
// For 640 pixels, ratio 0.25 and title 20, the table's share is 160 and 460 remain. The charts get
// 147, 138 and 174 after cutting fractions, and the table takes the leftover pixel, giving 161.
TEST(TillingChartArrangement, ChartsShare32_30_38PercentAndTheTableTakesTheRest)
{
    struct Case {
        int height;
        float ratio;
        int title;
        St_TillingChartHeights expected;
    };
    // The last two cases are the limits. Ratio 0 gives the table nothing, and a frame of 10 pixels
    // with a title of 20 gives zero heights instead of negative ones.
    for (const Case &c : {Case{1000, 0.25f, 0, {240, 225, 285, 250}}, Case{640, 0.25f, 20, {147, 138, 174, 161}},
                          Case{100, 0.0f, 0, {32, 30, 38, 0}}, Case{10, 1.0f, 20, {0, 0, 0, 0}}}) {
        const St_TillingChartHeights h = ArrangeTillingCharts(c.height, c.ratio, c.title);
        EXPECT_EQ(h.Reference, c.expected.Reference) << c.height;
        EXPECT_EQ(h.Sample, c.expected.Sample) << c.height;
        EXPECT_EQ(h.Mutation, c.expected.Mutation) << c.height;
        EXPECT_EQ(h.Table, c.expected.Table) << c.height;
    }
}

// Size belongs to the peak's own channel and OtherSize to the other one, but columns 1 and 2 keep
// a fixed meaning. The same 300/749 peak therefore prints as 300.0, 749.0 on channel 0 and as
// 749.0, 300.0 on channel 1.
TEST(TillingPeakCells, SizeIsSeenFromTheFirstChannelsEnd)
{
    St_TillingOption options;
    St_TillingPeak peak;
    peak.Size = 300.0f;
    peak.OtherSize = 749.0f;
    peak.Height = 812;
    peak.Area = 4410;
    peak.SNRatio = 10.0f;
    // Comment is a fixed character array, so the write is bounded by its size and always ends with
    // a terminator.
    std::snprintf(peak.Comment, sizeof peak.Comment, "Added");
    peak.Channel = 0;
    const auto first = TillingPeakCells(peak, options);
    EXPECT_EQ(first[0], "Blue");
    EXPECT_EQ(first[1], "300.0");
    EXPECT_EQ(first[2], "749.0");
    EXPECT_EQ(first[3], "812");
    EXPECT_EQ(first[4], "4410");
    EXPECT_EQ(first[5], "10.00");
    EXPECT_EQ(first[6], "Added");
    // TillingOtherSizeCell has to follow the swap: it names the cell holding OtherSize, which is 2
    // for channel 0 and 1 for channel 1.
    EXPECT_EQ(TillingOtherSizeCell(peak, options), 2);
    peak.Channel = 1;
    const auto second = TillingPeakCells(peak, options);
    EXPECT_EQ(second[0], "Green");
    EXPECT_EQ(second[1], "749.0");
    EXPECT_EQ(second[2], "300.0");
    EXPECT_EQ(TillingOtherSizeCell(peak, options), 1);
}

namespace {

const char *const ReportRuns[] = {
    "AFLP_A01_001_TS_SW_174CRAN5TH_1_AFLP_ONAB-6-5_Frag89.fsa",
    "AFLP_A01_001_TS_SW_174CRAN5TH_97_AFLP_QCJB-22-5_Frag90.fsa",
    "AFLP_A01_001_TS_SW_8CRAN2013REP_1_AFLP_ONGL-1-5_Frag102.fsa",
};

// Loads three runs into a model and attaches the model and a project to a report, without any
// analysis: scores and peaks are set by hand so that row counts and texts are known in advance.
// Tests change settings or peaks and then call BuildReport or UpdateReport to see the effect.
class TillingReportRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char *name : ReportRuns) {
            auto sample = std::make_unique<ClSample>();
            ASSERT_TRUE(sample->LoadSampleFile(std::string(PLEXO_TEST_DATA_DIR) + "/runs/aflp/" + name)) << name;
            // The model receives the raw pointer while the vector takes ownership; moving the
            // unique_ptr does not change the sample's address.
            model.AddSample(sample.get());
            samples.push_back(std::move(sample));
        }
        project.FileName = "/data/screen/run12.BXF";
        report.AttachProject(&project);
        report.SetModel(&model);
        // Unit 0 scores low without peaks, unit 1 is good without peaks,
        // unit 2 has three peaks of which the middle one is deleted.
        model.GetUnit(0)->QualityScore = 5;
        model.GetUnit(1)->QualityScore = 40;
        model.GetUnit(2)->QualityScore = 40;
        for (float size : {210.0f, 305.5f, 402.0f}) {
            St_TillingPeak peak;
            peak.Size = size;
            peak.Column = static_cast<int>(size * 10);
            // Both ends add up to 1049, so a size of 210 pairs with 839 and 402 with 647. The
            // column tests below expect these figures.
            peak.OtherSize = 1049.0f - size;
            peak.OtherChannel = 1;
            model.GetUnit(2)->AddPeak(peak);
        }
        // Deleting marks the peak and leaves it in the list, so items 1 and 2 keep their positions
        // for the tests that fetch them later.
        model.GetUnit(2)->DeletePeak(model.GetUnit(2)->Peaks.GetItem(1));
    }

    std::vector<std::string> Column(int col) const
    {
        std::vector<std::string> texts;
        // Row 0 holds the column titles, so the texts start at row 1, one entry per row from top
        // to bottom.
        for (int r = 1; r < report.Grid.GetRowCount(); ++r)
            texts.push_back(report.Grid.GetText(col, r));
        return texts;
    }

    // Members are destroyed in reverse order, so the samples outlive the model and the report that
    // point to them.
    std::vector<std::unique_ptr<ClSample>> samples;
    ClTilling model;
    ClProject project;
    ClTillingReport report;
};

} // namespace

TEST_F(TillingReportRows, UnitsWithoutPeaksShowTheirNoteAndDeletedPeaksHaveNoRow)
{
    report.BuildReport();
    // Five rows are the titles, one row each for units 0 and 1, and two for the undeleted peaks of
    // unit 2.
    ASSERT_EQ(report.Grid.GetRowCount(), 5);
    EXPECT_EQ(report.Grid.GetColCount(), 9);
    EXPECT_EQ(report.Grid.GetText(2, 0), "Dye");
    EXPECT_EQ(report.Grid.GetText(8, 0), "Comment");
    EXPECT_EQ(report.Grid.GetColWidth(1), 120);
    EXPECT_EQ(report.Grid.GetColWidth(7), 52);
    EXPECT_EQ(report.RowNote(1), "Low Quality Sample");
    EXPECT_EQ(report.RowNote(2), "No Peak");
    EXPECT_EQ(report.RowNote(3), "");
    // The note is painted only: the cell is empty and a saved report does not hold it.
    EXPECT_EQ(report.Grid.GetText(2, 1), "");
    EXPECT_EQ(report.GetReportText().find("No Peak"), std::string::npos);
    EXPECT_EQ(Column(0), (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(Column(3), (std::vector<std::string>{"", "", "210.0", "402.0"}));
    EXPECT_EQ(Column(4), (std::vector<std::string>{"", "", "839.0", "647.0"}));
    EXPECT_EQ(Column(8), (std::vector<std::string>{"", "", "[<Added>]", "[<Added>]"}));
    EXPECT_EQ(report.Grid.GetText(1, 4), samples[2]->GetDisplayName(true));
    EXPECT_EQ(report.RowData(3).Peak, model.GetUnit(2)->Peaks.GetItem(0));
    EXPECT_EQ(report.RowOfPeak(model.GetUnit(2)->Peaks.GetItem(2)), 4);
    // A peak without a row, here the deleted one, is answered with -1 and not with row 0, which is
    // the title row.
    EXPECT_EQ(report.RowOfPeak(model.GetUnit(2)->Peaks.GetItem(1)), -1);
}

// Hiding repeated names blanks both the number and the name of a further row of the same sample.
// With peakless units dropped as well, unit 2 becomes number 1 and its second row is blank in both
// columns.
TEST_F(TillingReportRows, SettingsDropPeaklessUnitsAndRepeatedNames)
{
    struct Case {
        bool showNoPeak;
        bool hideNames;
        std::vector<std::string> numbers;
        std::vector<std::string> names;
    };
    const std::string n0 = samples[0]->GetDisplayName(true), n1 = samples[1]->GetDisplayName(true),
                      n2 = samples[2]->GetDisplayName(true);
    const Case cases[] = {
        {false, false, {"1", "2"}, {n2, n2}},
        {true, true, {"1", "2", "3", ""}, {n0, n1, n2, ""}},
        {false, true, {"1", ""}, {n2, ""}},
    };
    for (const Case &c : cases) {
        report.Settings.ShowNoPeakSample = c.showNoPeak;
        report.Settings.HideRepeatSampleName = c.hideNames;
        report.BuildReport();
        EXPECT_EQ(Column(0), c.numbers) << c.showNoPeak << c.hideNames;
        EXPECT_EQ(Column(1), c.names) << c.showNoPeak << c.hideNames;
    }
    // Toggling low-quality samples changes no row.
    report.Settings = {};
    report.BuildReport();
    const auto rows = [this] {
        std::vector<std::vector<std::string>> all;
        for (int c = 0; c < report.Grid.GetColCount(); ++c)
            all.push_back(Column(c));
        return all;
    };
    const auto before = rows();
    report.Settings.ShowLowQualitySample = false;
    report.BuildReport();
    EXPECT_EQ(rows(), before);
    // All peaks deleted: the unit keeps its row, showing "No Peak".
    for (St_TillingPeak *peak : model.GetUnit(2)->Peaks.GetVector())
        model.GetUnit(2)->DeletePeak(peak);
    report.Settings.ShowNoPeakSample = false;
    report.BuildReport();
    // Unit 2 still has entries in its peak list, though all are deleted, so ShowNoPeakSample does
    // not drop it. Units 0 and 1 never had a peak and go, leaving the title row and one more.
    ASSERT_EQ(report.Grid.GetRowCount(), 2);
    EXPECT_EQ(report.RowNote(1), "No Peak");
}

TEST_F(TillingReportRows, AGridWithoutUnitsStillShowsOneEmptyRow)
{
    ClTilling empty;
    report.SetModel(&empty);
    report.BuildReport();
    EXPECT_EQ(report.Grid.GetRowCount(), 2);
    // The filler row has no unit behind it, so code that reads RowData must allow for a null Unit.
    EXPECT_EQ(report.RowData(1).Unit, nullptr);
    EXPECT_EQ(report.RowNote(1), "");
}

TEST_F(TillingReportRows, HeaderMatchesItsFixtureAndTheFileSitsBesideTheProject)
{
    // The header prints a time. A fixed HeaderTime and the UTC zone, which tzset makes the C
    // library take up, keep the text equal to the fixture on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    model.Options.SizeStdFile = "/data/LIZ500.xml";
    model.Options.SizeStdDye = 4;
    model.Options.MinPeakSNRatio = 4.5f;
    report.HeaderTime = 1798363815; // 2026-12-27 09:30:15 UTC
    std::ostringstream out;
    report.WriteHeader(out);
    std::ifstream fixture(std::string(PLEXO_SOURCE_DIR) + "/tests/tilling/fixtures/tilling_report_header.txt",
                          std::ios::binary);
    ASSERT_TRUE(fixture);
    std::ostringstream expected;
    expected << fixture.rdbuf();
    EXPECT_EQ(out.str(), expected.str());
    EXPECT_EQ(report.ReportKey(), "TillingReport");
    // The default name is the project's path with ".BXF" removed and an underscore and the report
    // key added.
    EXPECT_EQ(report.GetDefaultFileName(), "/data/screen/run12_TillingReport");
}

// Two more peaks go to unit 1 so that sorting has to mix rows of different units. Sizes compare as
// numbers, and column 4 runs opposite to column 3 because each pair adds up to 1049: size 500 has
// the smallest other size, 549.
TEST_F(TillingReportRows, SortingOrdersThePeakRowsAndKeepsEachRowWithItsPeak)
{
    for (float size : {150.0f, 500.0f}) {
        St_TillingPeak peak;
        peak.Size = size;
        peak.Column = static_cast<int>(size * 10);
        peak.OtherSize = 1049.0f - size;
        peak.OtherChannel = 1;
        model.GetUnit(1)->AddPeak(peak);
    }
    struct Case {
        int column;
        bool ascending;
        std::vector<std::string> sizes;
    };
    // Rows without a peak sort as 0; the row-number column gives the model order back.
    const Case cases[] = {
        {3, true, {"", "150.0", "210.0", "402.0", "500.0"}},
        {3, false, {"500.0", "402.0", "210.0", "150.0", ""}},
        {4, true, {"", "500.0", "402.0", "210.0", "150.0"}},
        {0, true, {"", "150.0", "500.0", "210.0", "402.0"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " ascending " << c.ascending);
        report.CurrentCol = c.column;
        report.SortAscending = c.ascending;
        // The first argument asks for a sort by CurrentCol and SortAscending; the later call with
        // false rebuilds and must keep the order reached here.
        report.UpdateReport(true, false);
        EXPECT_EQ(Column(3), c.sizes);
        for (int r = 1; r < report.Grid.GetRowCount(); ++r) {
            const St_TillingCellData data = report.RowData(r);
            ASSERT_NE(data.Unit, nullptr);
            EXPECT_EQ(report.Grid.GetText(1, r), data.Unit->GetSample()->GetDisplayName(true));
            // RowData and RowOfPeak must stay each other's inverse after a sort, or selecting a
            // row would lead to another row's peak.
            if (data.Peak)
                EXPECT_EQ(report.RowOfPeak(data.Peak), r);
            else
                EXPECT_EQ(report.Grid.GetText(3, r), "");
        }
        // A rebuild without re-sorting keeps the order.
        const std::vector<std::string> before = Column(3);
        report.UpdateReport(false, true);
        EXPECT_EQ(Column(3), before);
    }
}

TEST_F(TillingReportRows, ASavedReportHasCrLfLineEnds)
{
    TempFolder folder;
    report.BuildReport();
    const std::string path = folder.File("run12_TillingReport.txt");
    std::string error;
    ASSERT_TRUE(report.SaveReport(path, error)) << error;
    // Binary mode keeps the carriage returns visible to the check below.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    const std::string text = bytes.str();
    std::string lf = report.GetReportText();
    size_t lines = 0;
    for (size_t i = 0; i < text.size(); ++i)
        if (text[i] == '\n') {
            ++lines;
            EXPECT_TRUE(i > 0 && text[i - 1] == '\r') << "bare line feed at " << i;
        }
    EXPECT_EQ(lines, static_cast<size_t>(std::count(lf.begin(), lf.end(), '\n')));
    // The report text in memory ends lines with a bare line feed, so the file is longer by exactly
    // one byte per line.
    EXPECT_EQ(text.size(), lf.size() + lines);
    // Searching backwards from position 0 can match only at the very start, which makes this a
    // test of the first line's beginning.
    EXPECT_EQ(text.rfind("Software Package: Brindlecorex Plexotrace ", 0), 0u);
}
