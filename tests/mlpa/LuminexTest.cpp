// The Luminex CSV reader on the shared exports and on small hand-made files:
// cells, blocks, probes by column, background detection and normalisation.

#include "modules/tracecompare/mlpa/Luminex.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>

namespace {

std::string LuminexFile(const std::string &name) { return std::string(PLEXO_TEST_DATA_DIR) + "/luminex/" + name; }

struct ExportCase {
    const char *File;
    // Samples is the number of wells read, SampleCount the number the file's header claims. They
    // differ in two of the exports.
    int Samples, Probes, SampleCount;
    const char *FirstProbe, *LastProbe, *Location, *Name, *Sn;
    float FirstMedian;
    // A FirstCount of -99 means the count values are not compared, only how many there are.
    int TotalEvents, FirstCount, LastCount;
};

TEST(LuminexReader, ReadsTheSharedExports)
{
    // A sample's name is its location and its sample cell joined by an underscore: "1(1,A1)" and
    // "Unknown1" give "1(1,A1)_Unknown1".
    const ExportCase cases[] = {
        {"luminex_xPONENT_example01.csv", 96, 21, 96, "alpha", "uniform", "1(1,A1)", "1(1,A1)_Unknown1",
         "FM3DD12341234", 10921.5f, 881, 30, 47},
        {"luminex_xPONENT_example02.csv", 4, 2, 96, "alpha", "bravo", "1(1,A1)", "1(1,A1)_Unknown1",
         "FM3DD20137021", 10921.5f, 881, 30, 42},
        // The "Samples" line says 7; each block holds 12 wells.
        {"luminex_xPONENT_missing_optional_fields.csv", 12, 5, 7, "6P_PBS_3_day2", "Monitoring", "1(1,A1)",
         "1(1,A1)_Donor14_1", "SERIAL_12345", 2616118.5f, 428, -99, -99},
    };
    for (const ExportCase &c : cases) {
        SCOPED_TRACE(c.File);
        ClLuminex luminex;
        ASSERT_TRUE(luminex.LoadFile(LuminexFile(c.File))) << luminex.GetLoadError();
        EXPECT_TRUE(luminex.GetLoadError().empty());
        ASSERT_EQ(luminex.Samples.GetCount(), c.Samples);
        ASSERT_EQ(int(luminex.Probes.size()), c.Probes);
        EXPECT_EQ(luminex.Head.SampleCount, c.SampleCount);
        EXPECT_EQ(luminex.Head.SN, c.Sn);
        EXPECT_EQ(luminex.Probes.front().Name, c.FirstProbe);
        EXPECT_EQ(luminex.Probes.back().Name, c.LastProbe);
        const St_Luminex_SampleData &first = *luminex.Samples.GetItem(0);
        EXPECT_EQ(first.Location, c.Location);
        EXPECT_EQ(first.Name, c.Name);
        EXPECT_FLOAT_EQ(first.RawMedians.at(0), c.FirstMedian);
        EXPECT_EQ(first.TotalEvents, c.TotalEvents);
        for (const St_Luminex_SampleData *s : luminex.Samples.GetVector()) {
            EXPECT_EQ(int(s->RawMedians.size()), c.Probes) << s->Location;
            // After loading, the working medians equal the raw ones. A missing value is NaN and
            // never equals itself, so this comparison only works for exports without missing
            // medians.
            EXPECT_EQ(s->Medians, s->RawMedians);
        }
        if (c.FirstCount != -99) {
            // Counts of the probe columns of the Count block only: no total events.
            ASSERT_EQ(int(first.Counts.size()), c.Probes);
            EXPECT_EQ(first.Counts.front(), c.FirstCount);
            EXPECT_EQ(first.Counts.back(), c.LastCount);
        } else {
            EXPECT_EQ(int(first.Counts.size()), c.Probes);
        }
    }
}

TEST(LuminexReader, IntelliflexWellsAndExampleHeader)
{
    ClLuminex luminex;
    ASSERT_TRUE(luminex.LoadFile(LuminexFile("luminex_xPONENT_missing_optional_fields.csv")));
    EXPECT_EQ(luminex.Samples.GetItem(11)->Location, "12(1,A12)");
    EXPECT_EQ(luminex.Samples.GetItem(11)->Name, "12(1,A12)_Background");
    EXPECT_FLOAT_EQ(luminex.Samples.GetItem(11)->RawMedians.back(), 344365.4375f);
    EXPECT_EQ(luminex.Head.Date, "2024-10-19");
    EXPECT_EQ(luminex.Head.Time, "14:40");

    ClLuminex example;
    ASSERT_TRUE(example.LoadFile(LuminexFile("luminex_xPONENT_example01.csv")));
    EXPECT_EQ(example.Head.Program, "xPONENT");
    EXPECT_EQ(example.Head.Build, "4.3.229.0");
    EXPECT_EQ(example.Head.Operator, "nguymaip");
    EXPECT_EQ(example.Head.BatchStartTime, "5/17/2023 6:42:29 PM");
    EXPECT_EQ(example.Samples.GetItem(95)->Location, "96(1,H12)");
    EXPECT_EQ(example.FindSample("2(1,B1)"), example.Samples.GetItem(1));
    // The lookup is case-sensitive and returns null when nothing matches.
    EXPECT_EQ(example.FindSample("2(1,b1)"), nullptr);
}

TEST(LuminexReader, NaNExportKeepsItsColumns)
{
    ClLuminex luminex;
    ASSERT_TRUE(luminex.LoadFile(LuminexFile("luminex_xPONENT_NaN_and_not_reported_values.csv")));
    ASSERT_EQ(luminex.Probes.size(), 3u);
    EXPECT_EQ(luminex.Probes[2].Name, "analyte3");
    const St_Luminex_SampleData &first = *luminex.Samples.GetItem(0);
    // "NaN" and the empty cell of analyte3 are missing values in their columns.
    ASSERT_EQ(first.RawMedians.size(), 3u);
    // The row keeps all three places although none holds a value. If missing cells were dropped,
    // later values would slide under the wrong probe.
    for (std::size_t j = 0; j < 3; ++j) {
        EXPECT_TRUE(std::isnan(first.RawMedians[j])) << j;
        EXPECT_FALSE(first.HasMedian(j)) << j;
    }
    // ValueCount counts only the values present, not the columns.
    EXPECT_EQ(first.ValueCount(), 0);
    EXPECT_EQ(first.TotalEvents, 0);
    for (const St_Luminex_SampleData *s : luminex.Samples.GetVector())
        EXPECT_EQ(s->RawMedians.size(), 3u) << s->Location;
}

// A small export: header, a median and a count block.
std::string Export(const std::string &location, const std::string &rows, const std::string &counts = "")
{
    return "Program,xPONENT\nSN,SN1\nSamples,9,MinEvents,50\n\nDataType:,Median\n" + location + "\n" + rows +
           "\nDataType:,Count\n" + location + "\n" + counts + "\n";
}

struct CsvCase {
    const char *What;
    std::string Text;
    std::vector<std::string> Probes;
    std::vector<std::string> Locations;
    // The inner lists differ in length on purpose: a row that ends early has fewer values, while
    // an empty cell inside a row is a missing value.
    std::vector<std::vector<float>> Medians; // NaN: missing
};

constexpr float M = std::numeric_limits<float>::quiet_NaN();

// Each text is loaded into a new object, then the probe names, the locations and each median are
// compared in file order.
TEST(LuminexReader, CellsBlocksAndColumns)
{
    const std::string loc = "Location,Sample,p1,p2,p3,Total Events";
    // A column belongs to a probe by its place in the heading: with p1, an empty heading and p3,
    // the row 1, 2, 3 yields 1 and 3. Keywords are accepted in lower case too. In the range case
    // 3.4e38 still fits a float, -3.5e38 does not and is missing, and 1e-50 is too small and
    // becomes 0.
    const CsvCase cases[] = {
        {"empty header cell gives no probe; its column is skipped",
         Export("Location,Sample,p1,,p3", "A1,s,1,2,3"), {"p1", "p3"}, {"A1"}, {{1, 3}}},
        {"an empty cell keeps its column",
         Export(loc, "A1,s,1,,3,10"), {"p1", "p2", "p3"}, {"A1"}, {{1, M, 3}}},
        {"a quoted cell keeps its comma; doubled quotes read as one",
         Export(loc, "\"1(1,A1)\",\"a \"\"b\"\"\",1,2,3,4"), {"p1", "p2", "p3"}, {"1(1,A1)"}, {{1, 2, 3}}},
        {"short rows keep fewer values",
         Export(loc, "A1,s,1\r\nA2,s,4,5,6"), {"p1", "p2", "p3"}, {"A1", "A2"}, {{1}, {4, 5, 6}}},
        {"a repeated location keeps the first row",
         Export(loc, "A1,s,1,2,3\nA1,s,7,8,9\nA2,s,4,5,6"), {"p1", "p2", "p3"}, {"A1", "A2"}, {{1, 2, 3}, {4, 5, 6}}},
        {"rows end at an empty first cell",
         Export(loc, "A1,s,1,2,3\n,,,\nA2,s,4,5,6"), {"p1", "p2", "p3"}, {"A1"}, {{1, 2, 3}}},
        {"rows end at the next data type, more rows than Samples says",
         "samples,2\ndatatype:,median\n" + loc + "\nA1,s,1,2,3\nA2,s,1,2,3\nA3,s,7,8,9\nDataType:,Mean\nA4,s,0,0,0\n",
         {"p1", "p2", "p3"}, {"A1", "A2", "A3"}, {{1, 2, 3}, {1, 2, 3}, {7, 8, 9}}},
        {"a leading number reads as itself, a cell without one is missing",
         Export(loc, "A1,s,abc,12.5x,-3e2"), {"p1", "p2", "p3"}, {"A1"}, {{M, 12.5f, -300}}},
        {"NaN, infinities and numbers beyond the float range are missing",
         Export(loc, "A1,s,NaN,inf,1e309\nA2,s,-inf,1e39,-3.5e38\nA3,s,3.4e38,nan,1e-50"), {"p1", "p2", "p3"},
         {"A1", "A2", "A3"}, {{M, M, M}, {M, M, M}, {3.4e38f, M, 0}}},
        {"probes stop at Notes",
         Export("Location,Sample,p1,p2,Notes,p3", "A1,s,1,2,x,3"), {"p1", "p2"}, {"A1"}, {{1, 2}}},
        {"a quoted cell may hold a line break",
         Export(loc, "\"A\n1\",s,1,2,3"), {"p1", "p2", "p3"}, {"A\n1"}, {{1, 2, 3}}},
    };
    for (const CsvCase &c : cases) {
        SCOPED_TRACE(c.What);
        ClLuminex luminex;
        std::istringstream in(c.Text);
        ASSERT_TRUE(luminex.Load(in));
        ASSERT_EQ(luminex.Probes.size(), c.Probes.size());
        for (std::size_t p = 0; p < c.Probes.size(); ++p)
            EXPECT_EQ(luminex.Probes[p].Name, c.Probes[p]);
        ASSERT_EQ(std::size_t(luminex.Samples.GetCount()), c.Locations.size());
        for (std::size_t s = 0; s < c.Locations.size(); ++s) {
            const St_Luminex_SampleData &sample = *luminex.Samples.GetItem(int(s));
            EXPECT_EQ(sample.Location, c.Locations[s]);
            ASSERT_EQ(sample.RawMedians.size(), c.Medians[s].size()) << s;
            for (std::size_t j = 0; j < c.Medians[s].size(); ++j) {
                // NaN does not compare equal to itself, so expected missing values need a check of
                // their own.
                if (std::isnan(c.Medians[s][j]))
                    EXPECT_TRUE(std::isnan(sample.RawMedians[j])) << s << "," << j;
                else
                    EXPECT_FLOAT_EQ(sample.RawMedians[j], c.Medians[s][j]) << s << "," << j;
            }
        }
    }
}

// Numbers read alike in every locale, a comma-decimal one too (a Qt program
// takes LC_NUMERIC from the environment): beyond the double's range a median
// or count is missing, below it 0. scripts/install-deps.sh makes the locale.
TEST(LuminexReader, NumbersReadAlikeUnderACommaDecimalLocale)
{
    // The same numbers are used in both blocks where possible. Among the counts 7.9 loses its
    // fraction and gives 7, and 1e10 is beyond an int and so missing, while 2.5e-400 is just 0.
    const std::string text = Export("Location,Sample,p1,p2,p3,p4,p5", "A1,s,1.5e400,2.5e-400,-1.5e400,2.5,1e309",
                                    "A1,s,1.5e400,2.5e-400,7.9,1e10,-2.5e-400");
    struct St_Reading {
        std::vector<float> Medians;
        std::vector<int> Counts;
    };
    // A failed read returns an empty reading instead of ending the test, so the code after it
    // still gets to restore the locale.
    const auto read = [&] {
        ClLuminex luminex;
        std::istringstream in(text);
        EXPECT_TRUE(luminex.Load(in)) << luminex.GetLoadError();
        if (luminex.Samples.GetCount() != 1)
            return St_Reading();
        return St_Reading{luminex.Samples.GetItem(0)->RawMedians, luminex.Samples.GetItem(0)->Counts};
    };
    // Copied into a string, because later setlocale calls may overwrite the text the pointer
    // refers to.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr)
        << "the locale de_DE.UTF-8 is missing: scripts/install-deps.sh generates it";
    // Makes sure the locale really writes decimals with a comma; with a point the first reading
    // would prove nothing.
    ASSERT_STREQ(std::localeconv()->decimal_point, ",");
    const St_Reading comma = read();
    std::setlocale(LC_NUMERIC, "C");
    const St_Reading point = read();
    // The locale is restored before the comparisons, since a failed ASSERT leaves the test at once
    // and would pass the changed locale on to the tests after it.
    std::setlocale(LC_NUMERIC, previous.c_str());

    for (const St_Reading *reading : {&comma, &point}) {
        SCOPED_TRACE(reading == &comma ? "de_DE.UTF-8" : "C");
        ASSERT_EQ(reading->Medians.size(), 5u);
        const float medians[] = {M, 0, M, 2.5f, M};
        for (std::size_t j = 0; j < 5; ++j) {
            if (std::isnan(medians[j]))
                EXPECT_TRUE(std::isnan(reading->Medians[j])) << j << ": " << reading->Medians[j];
            else
                EXPECT_EQ(reading->Medians[j], medians[j]) << j;
        }
        EXPECT_EQ(reading->Counts, (std::vector<int>{LuminexMissingCount, 0, 7, LuminexMissingCount, 0}));
    }
}

TEST(LuminexReader, LongLinesTotalsCountsAndBlanks)
{
    // A data row far beyond any fixed line buffer stays one row.
    std::string header = "Location,Sample", row = "A1,Blanco", counts = "A1,Blanco";
    // Each probe p gets the median 1000 + p + 0.25 and the count p, so the last of 600 has 1599.25
    // and 599. A shift by one column would show in these values.
    for (int p = 0; p < 600; ++p) {
        header += ",probe" + std::to_string(p);
        row += "," + std::to_string(1000 + p) + ".25";
        counts += "," + std::to_string(p);
    }
    header += ",Total Events";
    row += ",4321";
    counts += ",4321";
    ASSERT_GT(row.size(), 4000u);
    ClLuminex luminex;
    // B2 has no medians at all, yet its counts are still read and assigned to it, since both
    // blocks name the same location.
    std::istringstream in(Export(header, row + "\nB2,sample", counts + "\nB2,sample,,7,NaN,1e10,12"));
    ASSERT_TRUE(luminex.Load(in));
    ASSERT_EQ(luminex.Probes.size(), 600u);
    ASSERT_EQ(luminex.Samples.GetCount(), 2);
    const St_Luminex_SampleData &a = *luminex.Samples.GetItem(0);
    EXPECT_EQ(a.RawMedians.size(), 600u);
    EXPECT_FLOAT_EQ(a.RawMedians.back(), 1599.25f);
    EXPECT_EQ(a.TotalEvents, 4321);
    // The total in the last column is kept apart and does not become a 601st count.
    EXPECT_EQ(a.Counts.size(), 600u);
    EXPECT_EQ(a.Counts.back(), 599);
    EXPECT_EQ(a.Type, LuminexSample_Blank);
    const St_Luminex_SampleData &b = *luminex.Samples.GetItem(1);
    EXPECT_EQ(b.Type, LuminexSample_Normal);
    EXPECT_TRUE(b.RawMedians.empty());
    // Empty, not a number and beyond the int range: missing.
    EXPECT_EQ(b.Counts, (std::vector<int>{LuminexMissingCount, 7, LuminexMissingCount, LuminexMissingCount, 12}));
    // MinEvents stands on the same header line as Samples, behind that number.
    EXPECT_EQ(luminex.Head.MinEvents, 50);
}

// The word may stand in the location as well as in the sample cell, in upper or lower case, and
// with text around it. "Blan" alone is not enough.
TEST(LuminexReader, BlankNames)
{
    const struct {
        const char *Row;
        uint8_t Type;
    } cases[] = {
        {"A1,Water Blanco,1,1,1", LuminexSample_Blank}, {"A1,blank-3,1,1,1", LuminexSample_Blank},
        {"BLANK1,x,1,1,1", LuminexSample_Blank},          {"A1,Blan,1,1,1", LuminexSample_Normal},
    };
    for (const auto &c : cases) {
        ClLuminex luminex;
        std::istringstream in(Export("Location,Sample,p1,p2,p3", std::string(c.Row) + "\nA2,x,2,2,2"));
        ASSERT_TRUE(luminex.Load(in));
        EXPECT_EQ(luminex.Samples.GetItem(0)->Type, c.Type) << c.Row;
    }
}

TEST(LuminexReader, FailedLoadSaysWhyAndLeavesTheObjectEmpty)
{
    ClLuminex luminex;
    // Loads good data first, so the failed load has something to clear.
    ASSERT_TRUE(luminex.LoadFile(LuminexFile("luminex_xPONENT_example02.csv")));
    const std::string missing = LuminexFile("no-such-export.csv");
    EXPECT_FALSE(luminex.LoadFile(missing));
    EXPECT_EQ(luminex.GetLoadError(), "Cannot open file " + missing + ": cannot open the file: No such file or directory");
    EXPECT_EQ(luminex.Samples.GetCount(), 0);
    EXPECT_TRUE(luminex.Probes.empty());
    // Background points to one of the samples, so it has to be reset when they are removed.
    EXPECT_EQ(luminex.Background, nullptr);
    EXPECT_TRUE(luminex.Head.SN.empty());
    // A later good load clears the reason.
    ASSERT_TRUE(luminex.LoadFile(LuminexFile("luminex_xPONENT_example02.csv")));
    EXPECT_TRUE(luminex.GetLoadError().empty());
}

// The text of a shared export with the first occurrence of from replaced by to.
std::string EditedExport(const char *file, const std::string &from, const std::string &to)
{
    // Read in binary mode, so the line ends reach the reader just as they are in the file.
    std::ifstream in(LuminexFile(file), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::size_t at = text.find(from);
    // If the text to replace were not found, the case would quietly run on the unchanged export.
    // EXPECT is used because ASSERT cannot stand in a function that returns a value.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

TEST(LuminexReader, OpenQuotesAndMissingMediansFailTheLoad)
{
    const std::string loc = "Location,Sample,p1,p2,p3";
    const struct {
        const char *What;
        std::string Text;
        const char *Error;
    } cases[] = {
        // The quote pairs shift by one from there on: each later well would
        // swallow its neighbour.
        {"the 96-well export with the closing quote of well 7 lost",
         EditedExport("luminex_xPONENT_example01.csv", "\"7(1,G1)\",", "\"7(1,G1),"),
         "Line 60: a quoted cell is not closed."},
        {"every cell quoted, one closing quote lost",
         EditedExport("luminex_xPONENT_example02.csv", "\"Unknown2\",", "\"Unknown2,"),
         "Line 55: a quoted cell is not closed."},
        {"a quote open to the end of the file",
         Export(loc, "A1,s,1,2,3\nA2,s,4,5,6\n\"A3,s,7,8,9", "A1,s,9,9,9\nA2,s,9,9,9"),
         "Line 9: a quoted cell is not closed."},
        {"no median block", EditedExport("luminex_xPONENT_example01.csv", "DataType:,Median", "DataType:,Mean"),
         "The file holds no median data."},
        {"no Samples line takes no rows", "DataType:,Median\n" + loc + "\nA1,s,1,2,3\n",
         "The file holds no median data."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ClLuminex luminex;
        // The object holds a good export before each bad text, so the checks below prove that a
        // failed load removes the old data as well.
        ASSERT_TRUE(luminex.LoadFile(LuminexFile("luminex_xPONENT_example02.csv")));
        std::istringstream in(c.Text);
        EXPECT_FALSE(luminex.Load(in));
        EXPECT_EQ(luminex.GetLoadError(), c.Error);
        EXPECT_EQ(luminex.Samples.GetCount(), 0);
        EXPECT_TRUE(luminex.Probes.empty());
        EXPECT_EQ(luminex.Background, nullptr);
    }
}

// Starts from the raw medians each time, so it can be called again on the same object without
// subtracting or scaling twice. The background has to go before the normalisation, which works on
// the values that remain.
int NormalisedWells(ClLuminex &luminex)
{
    luminex.RestoreMedians();
    luminex.SubtractBackground();
    luminex.Normalize();
    int n = 0;
    for (const St_Luminex_SampleData *s : luminex.Samples.GetVector())
        n += s->Normalized ? 1 : 0;
    return n;
}

// One median of well 7 edited in the 96-well export: the cell is a missing
// value, and the mean normalisation of the other wells is that of the file as
// exported.
TEST(LuminexReader, AnUnreadableMedianIsMissingAndTheWellsStillNormalise)
{
    ClLuminex exported;
    ASSERT_TRUE(exported.LoadFile(LuminexFile("luminex_xPONENT_example01.csv")));
    const int normalised = NormalisedWells(exported);
    // With no normalised well in the original, equal numbers below would prove nothing.
    ASSERT_GT(normalised, 0);
    for (const char *text : {"1e39", "1e309", "inf", "NaN"}) {
        SCOPED_TRACE(text);
        ClLuminex luminex;
        // Replaces the first median of well 7, 496, by a text that gives no usable float.
        std::istringstream in(EditedExport("luminex_xPONENT_example01.csv", "\"7(1,G1)\",Unknown7,496,",
                                           std::string("\"7(1,G1)\",Unknown7,") + text + ","));
        ASSERT_TRUE(luminex.Load(in)) << luminex.GetLoadError();
        const St_Luminex_SampleData *well = luminex.FindSample("7(1,G1)");
        ASSERT_NE(well, nullptr);
        ASSERT_EQ(well->RawMedians.size(), 21u);
        EXPECT_FALSE(well->HasMedian(0));
        // One of the 21 medians is gone, and the next column still holds its own value of 5954, so
        // nothing has moved up.
        EXPECT_EQ(well->ValueCount(), 20);
        EXPECT_FLOAT_EQ(well->RawMedians[1], 5954.0f);
        EXPECT_EQ(NormalisedWells(luminex), normalised);
    }
}

// Background detection, subtraction and the two normalisations on small sets.
void Fill(ClLuminex &luminex, const std::vector<std::vector<float>> &medians, std::vector<uint8_t> types = {})
{
    // The longest row sets the number of probes, so shorter rows stand for wells whose later
    // columns are absent.
    std::size_t probes = 0;
    for (const auto &m : medians)
        probes = std::max(probes, m.size());
    for (std::size_t p = 0; p < probes; ++p)
        luminex.Probes.push_back({"p" + std::to_string(p), false});
    for (std::size_t s = 0; s < medians.size(); ++s) {
        auto *sample = luminex.Samples.Add(new St_Luminex_SampleData);
        sample->Location = "L" + std::to_string(s);
        // Both lists are filled, as a load would do: the calculations change Medians, and
        // RestoreMedians needs the raw values to go back to.
        sample->RawMedians = sample->Medians = medians[s];
        sample->Type = s < types.size() ? types[s] : uint8_t(LuminexSample_Normal);
    }
}

// A background is the lowest sample in more than half of the probes and also clearly below the
// rest. Blanks are left out of the search, and a probe without values does not count.
TEST(LuminexBackground, Detection)
{
    // In the first case the minima add up to 5 + 6 + 7 = 18, and 5 * 18 = 90 is well below the
    // middle values 100 + 200 + 300 = 600. In the second, 5 * (30 + 50 + 70) = 750 is above 600,
    // so the lowest sample is not accepted.
    const struct {
        const char *What;
        std::vector<std::vector<float>> Medians;
        std::vector<uint8_t> Types;
        int Background; // index, -1 none
    } cases[] = {
        {"low sample wins every probe", {{100, 200, 300}, {5, 6, 7}, {120, 220, 310}}, {}, 1},
        {"5 x sum of minima above the sum of middles: none", {{100, 200, 300}, {30, 50, 70}, {120, 220, 310}}, {}, -1},
        {"winning half the probes is not enough", {{100, 1, 300, 400}, {5, 200, 7, 410}, {120, 220, 310, 1}}, {}, -1},
        {"blank samples take no part", {{100, 200, 300}, {5, 6, 7}, {120, 220, 310}}, {0, 255, 0}, -1},
        {"a probe without values is skipped", {{100, 200, M}, {5, 6, M}, {120, 220, M}}, {}, 1},
        {"no values at all: none", {{M, M}, {M, M}}, {}, -1},
        {"two samples with half the probes each: none", {{5, 6, 300, 400}, {100, 200, 7, 8}, {120, 220, 310, 410}}, {}, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        ClLuminex luminex;
    Fill(luminex, c.Medians, c.Types);
        St_Luminex_SampleData *found = luminex.DetectBackground();
        if (c.Background < 0) {
            EXPECT_EQ(found, nullptr);
        } else {
            ASSERT_EQ(found, luminex.Samples.GetItem(c.Background));
            // Detection does more than return the sample: it also marks its type and stores it as
            // the background of the set.
            EXPECT_EQ(found->Type, LuminexSample_Background);
            EXPECT_EQ(luminex.Background, found);
        }
    }
}

TEST(LuminexBackground, SetAndSubtract)
{
    ClLuminex luminex;
    Fill(luminex, {{100, 200, 300}, {5, 6, 7}, {3, 250, M}});
    luminex.SetBackground(luminex.Samples.GetItem(0));
    // There is one background at a time, so choosing another turns the former one back into a
    // normal sample.
    luminex.SetBackground(luminex.Samples.GetItem(1));
    EXPECT_EQ(luminex.Samples.GetItem(0)->Type, LuminexSample_Normal);
    EXPECT_EQ(luminex.Samples.GetItem(1)->Type, LuminexSample_Background);
    // Choosing the current background again must not undo it, so the old mark has to be cleared
    // before the new one is set.
    luminex.SetBackground(luminex.Samples.GetItem(1));
    EXPECT_EQ(luminex.Samples.GetItem(1)->Type, LuminexSample_Background);
    luminex.SubtractBackground();
    // Subtraction goes probe by probe: 100 - 5, 200 - 6 and 300 - 7. The background itself becomes
    // 0 throughout.
    EXPECT_EQ(luminex.Samples.GetItem(0)->Medians, (std::vector<float>{95, 194, 293}));
    EXPECT_EQ(luminex.Samples.GetItem(1)->Medians, (std::vector<float>{0, 0, 0}));
    // 3 - 5 would be negative and is held at 0, while a missing value stays missing.
    EXPECT_FLOAT_EQ(luminex.Samples.GetItem(2)->Medians[0], 0.0f);
    EXPECT_FLOAT_EQ(luminex.Samples.GetItem(2)->Medians[1], 244.0f);
    EXPECT_TRUE(std::isnan(luminex.Samples.GetItem(2)->Medians[2]));
    luminex.RestoreMedians();
    // Restoring brings back the values from before the subtraction, so the raw medians were left
    // untouched.
    EXPECT_EQ(luminex.Samples.GetItem(0)->Medians, (std::vector<float>{100, 200, 300}));
    luminex.SetBackground(nullptr);
    EXPECT_EQ(luminex.Samples.GetItem(1)->Type, LuminexSample_Normal);
}

TEST(LuminexNormalisation, ControlGenesAndMean)
{
    // Control probes 0, 1, 2 with 1, 2, 6: c = 3.
    ClLuminex luminex;
    // The last column is the only probe that is not a control. The first sample divides by (1 + 2
    // + 6) / 3 = 3, so 9 becomes 3. The third has just two control values, (2 + 4) / 2 = 3, so 12
    // becomes 4.
    Fill(luminex, {{1, 2, 6, 9}, {0.001f, 0.002f, 0.003f, 5}, {2, M, 4, 12}});
    for (int p = 0; p < 3; ++p)
        luminex.Probes[std::size_t(p)].IsControl = true;
    luminex.Normalize();
    const St_Luminex_SampleData &a = *luminex.Samples.GetItem(0), &b = *luminex.Samples.GetItem(1),
                                &c = *luminex.Samples.GetItem(2);
    EXPECT_TRUE(a.Normalized);
    EXPECT_FLOAT_EQ(a.NormFactor, 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(a.Medians[3], 3.0f);
    // The control mean here is 0.002; dividing by it would inflate the values.
    EXPECT_FALSE(b.Normalized); // c below 0.01 stays as it is
    EXPECT_FLOAT_EQ(b.Medians[3], 5.0f);
    EXPECT_TRUE(c.Normalized); // mean of the control values it has
    EXPECT_FLOAT_EQ(c.Medians[3], 4.0f);

    // No control probe: by the mean; m counts every value, sums those above 0.001.
    ClLuminex byMean;
    // The first sample has the mean 12 / 4 = 3, with the 0 counted, and the second has 1. The
    // factor is the larger of these means divided by the sample's own: 3 / 3 = 1 and 3 / 1 = 3.
    // The blank's 1000 does not enter into the 3.
    Fill(byMean, {{2, 4, 0, 6}, {1, 1, 1, 1}, {1000, 1000, 1000, 1000}}, {0, 0, 255});
    byMean.Normalize();
    const St_Luminex_SampleData &x = *byMean.Samples.GetItem(0), &y = *byMean.Samples.GetItem(1),
                                &z = *byMean.Samples.GetItem(2);
    EXPECT_TRUE(x.Normalized);
    EXPECT_FLOAT_EQ(x.NormFactor, 1.0f);
    // The value ends up divided by the sample's own mean: 6 / 3 = 2.
    EXPECT_FLOAT_EQ(x.Medians[3], 2.0f);
    EXPECT_TRUE(y.Normalized);
    EXPECT_FLOAT_EQ(y.NormFactor, 3.0f);
    EXPECT_FALSE(z.Normalized); // the blank's factor 3 / 1000 is out of range
    EXPECT_FLOAT_EQ(z.NormFactor, 0.003f);
    // A sample whose factor is out of range keeps its medians, although the factor itself is still
    // recorded.
    EXPECT_FLOAT_EQ(z.Medians[0], 1000.0f);
}

TEST(LuminexNormalisation, AllBlankAndEmpty)
{
    ClLuminex blanks;
    Fill(blanks, {{1, 2}, {3, 4}}, {255, 255});
    // The call reports success even though it normalised nothing, so callers have to look at the
    // Normalized flag of each sample.
    EXPECT_TRUE(blanks.NormalizeByMean());
    for (const auto *s : blanks.Samples.GetVector()) {
        EXPECT_FALSE(s->Normalized);
        EXPECT_FLOAT_EQ(s->NormFactor, 0.0f);
    }
    ClLuminex none;
    // One sample has no values and the other only zeros, so neither has a mean to divide by. The
    // factor of -1 marks the one without values.
    Fill(none, {{}, {0, 0}});
    none.Normalize();
    EXPECT_FLOAT_EQ(none.Samples.GetItem(0)->NormFactor, -1.0f);
    EXPECT_FALSE(none.Samples.GetItem(1)->Normalized);
}

} // namespace
