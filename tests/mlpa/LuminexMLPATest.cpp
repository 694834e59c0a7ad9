// Luminex probes as MLPA samples: the fixed geometry, traces, peaks and the
// panel, the samples of the shared 96-well export, and the data dialog's
// close check.

#include "modules/tracecompare/mlpa/LuminexMLPA.h"

#include "model/sample/Sample.h"
#include "modules/tracecompare/mlpa/Luminex.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Stands for a missing value in the lists below.
constexpr float M = std::numeric_limits<float>::quiet_NaN();

// Probe i has its peak at 508 + 46 * i, so index 9 gives 508 + 414 = 922, and its size is a tenth
// of that. The trace length is 1000 + 46 per probe, so 21 probes need 1966 points.
TEST(LuminexMLPA, GeometryOfTheSyntheticTrace)
{
    const struct {
        int Index, Position;
        float Size;
    } peaks[] = {{0, 508, 50.8f}, {1, 554, 55.4f}, {9, 922, 92.2f}, {20, 1428, 142.8f}};
    for (const auto &p : peaks) {
        EXPECT_EQ(LuminexPeakPosition(p.Index), p.Position) << p.Index;
        EXPECT_FLOAT_EQ(float(LuminexPeakPosition(p.Index) * 0.1), p.Size) << p.Index;
    }
    const struct {
        int Probes, Length;
    } lengths[] = {{0, 1000}, {1, 1046}, {10, 1460}, {21, 1966}};
    for (const auto &l : lengths)
        EXPECT_EQ(LuminexTraceLength(l.Probes), l.Length) << l.Probes;
    EXPECT_DOUBLE_EQ(LuminexGaussian(1000.0, 0.0), 1000.0);
    // At a distance of 2.3 the curve has dropped by exp(-0.5), which makes 2.3 its standard
    // deviation.
    EXPECT_NEAR(LuminexGaussian(1000.0, 2.3), 1000.0 * std::exp(-0.5), 1e-9);
    // This reads a value shared by the whole program, so it holds only as long as nothing has set
    // it earlier in the same run.
    EXPECT_EQ(LuminexSuspectCount(), 0) << "0 at program start";
}

// A value of 1.0 becomes a height of 3000, so 0.03 draws a bump of 90. If no value is above 0.1,
// the whole trace stays flat, even where 0.05 would have drawn something.
TEST(LuminexMLPA, Traces)
{
    const struct {
        const char *What;
        std::vector<float> Values;
        std::vector<std::pair<int, float>> Points; // position, value on channel 0
        float Sum;                                  // of channel 0; -1: not checked
    } cases[] = {
        {"peaks and a small bump", {1.0f, 0.03f, 0.0f, M}, {{508, 3000}, {554, 90}, {600, 0}, {646, 0}}, -1},
        {"all zero: flat", {0, 0, 0}, {}, 0},
        {"nothing above 0.1: flat", {0.05f, 0.06f}, {}, 0},
        {"no values: flat", {}, {}, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.What);
        DynMatrix m;
        const int length = BuildLuminexTrace(m, c.Values);
        // The lower limit of 100 never takes effect here, as the length for no probes is already
        // 1000.
        EXPECT_EQ(length, std::max(100, LuminexTraceLength(int(c.Values.size()))));
        ASSERT_EQ(m.GetRowCount(), 4);
        ASSERT_EQ(m.GetColCount(), length);
        for (const auto &[x, v] : c.Points)
            EXPECT_FLOAT_EQ(m.GetRow(0)[x], v) << x;
        double sum = 0.0;
        for (int x = 0; x < length; ++x)
            sum += m.GetRow(0)[x];
        if (c.Sum >= 0) {
            EXPECT_DOUBLE_EQ(sum, c.Sum);
        }
        // Only channel 0 carries signal. ASSERT stops at the first wrong point instead of
        // reporting thousands.
        for (int d = 1; d < 4; ++d)
            for (int x = 0; x < length; ++x)
                ASSERT_EQ(m.GetRow(d)[x], 0.0f);
    }
    // The Gaussian flanks: 7 points either side of the top.
    DynMatrix m;
    BuildLuminexTrace(m, {1.0f});
    const float *row = m.GetRow(0);
    for (int j = 1; j <= 7; ++j) {
        EXPECT_FLOAT_EQ(row[508 - j], float(LuminexGaussian(3000, j))) << j;
        EXPECT_FLOAT_EQ(row[508 + j], row[508 - j]) << j;
    }
    // The curve is cut off, not faded out: at a distance of 8 the formula would still give about
    // 7, but the trace holds exactly 0.
    EXPECT_EQ(row[508 - 8], 0.0f);
    EXPECT_EQ(row[508 + 8], 0.0f);
}

TEST(LuminexMLPA, PanelAndPeaks)
{
    ClLuminex luminex;
    // With 35 characters this is longer than a marker title can hold. The panel name keeps it
    // whole and the title gets the first 31.
    luminex.Head.SN = "SN-0123456789-0123456789-0123456789";
    luminex.Probes = {{"alpha", false}, {"a-probe-of-20-chars!", true}, {"gamma", false}, {"delta", false}};
    ClPanel panel;
    ASSERT_TRUE(BuildLuminexPanel(luminex, panel));
    EXPECT_EQ(panel.PanelName, luminex.Head.SN);
    ASSERT_EQ(panel.Loci.GetCount(), 1);
    const ClLocus &locus = *panel.Loci.GetItem(0);
    EXPECT_EQ(locus.GetMarkerTitle(), luminex.Head.SN.substr(0, 31));
    EXPECT_EQ(locus.DyeIndex, 0);
    EXPECT_TRUE(locus.Enabled);
    ASSERT_EQ(locus.GetCount(), 4);
    // Bin labels keep 15 characters of the probe name.
    EXPECT_EQ(locus.GetItem(1)->GetLabel(), "a-probe-of-20-c");
    for (int i = 0; i < 4; ++i) {
        const St_Allele &bin = *locus.GetItem(i);
        EXPECT_FLOAT_EQ(bin.Size, 50.8f + 4.6f * float(i));
        EXPECT_FLOAT_EQ(bin.DefSize, bin.Size);
        EXPECT_FLOAT_EQ(bin.Left_Binning, 1.0f);
        EXPECT_FLOAT_EQ(bin.Right_Binning, 1.0f);
        // The control flag of the probe carries over to its bin; here only the second probe has
        // it.
        EXPECT_EQ(bin.Control != 0, i == 1);
    }

    // 0.03 makes no peak; a missing value none; counts decide the class.
    St_AllelePeakTable table;
    // Five values meet four bins and four counts. The fifth still makes a peak, but without a bin
    // it has no allele name, and without a count it is classed as Check.
    const std::vector<float> values = {1.0f, 0.03f, M, 0.5f, 2.0f};
    EXPECT_EQ(BuildLuminexPeaks(panel, values, {40, 40, 40, 39}, 40, table), 3);
    // Value 0.5 at index 3 gives position 508 + 138 = 646 and height 1500. Its count of 39 is
    // below the threshold of 40 and makes it Check, while a count of exactly 40 passes.
    const struct {
        int Position, Height;
        const char *Allele;
        uint8_t Quality;
    } want[] = {{508, 3000, "alpha", qcPass}, {646, 1500, "delta", qcCheck}, {692, 6000, "", qcCheck}};
    for (int k = 0; k < 3; ++k) {
        const St_AllelePeak &p = *table.GetItem(k);
        SCOPED_TRACE(k);
        EXPECT_EQ(p.Dye, 0);
        EXPECT_EQ(p.Position, want[k].Position);
        EXPECT_FLOAT_EQ(p.Size, float(want[k].Position * 0.1));
        EXPECT_EQ(p.Height, want[k].Height);
        EXPECT_EQ(p.Area, want[k].Height);
        // The borders lie one point beyond the seven drawn on each side, where the trace is back
        // at 0.
        EXPECT_EQ(p.Start, want[k].Position - 8);
        EXPECT_EQ(p.End, want[k].Position + 8);
        EXPECT_FLOAT_EQ(p.Difference, 0.0f);
        EXPECT_FLOAT_EQ(p.Score, 100.0f);
        EXPECT_STREQ(p.MarkerName, luminex.Head.SN.substr(0, 31).c_str());
        EXPECT_STREQ(p.AlleleName, want[k].Allele);
        EXPECT_EQ(p.QualityClass, want[k].Quality);
    }
    // A missing count is Check even with a threshold of 0.
    EXPECT_EQ(BuildLuminexPeaks(panel, {1.0f, 1.0f}, {LuminexMissingCount, 0}, 0, table), 2);
    EXPECT_EQ(table.GetItem(0)->QualityClass, qcCheck);
    EXPECT_EQ(table.GetItem(1)->QualityClass, qcPass);

    // Without a serial number the panel is still built, with empty names.
    ClLuminex noSn;
    ClPanel unnamed;
    BuildLuminexPanel(noSn, unnamed);
    EXPECT_EQ(unnamed.PanelName, "");
    EXPECT_EQ(unnamed.Loci.GetItem(0)->GetMarkerTitle(), "");
}

TEST(LuminexMLPA, SamplesOfThe96WellExport)
{
    ClLuminex luminex;
    ASSERT_TRUE(luminex.LoadFile(std::string(PLEXO_TEST_DATA_DIR) + "/luminex/luminex_xPONENT_example01.csv"));
    // The values are prepared before the samples are built, because the peaks and traces are made
    // from the prepared medians.
    PrepareLuminexValues(luminex);
    ClPanel panel;
    BuildLuminexPanel(luminex, panel);
    EXPECT_EQ(panel.PanelName, "FM3DD12341234");
    const int suspect = 35;
    const auto samples = BuildLuminexSamples(luminex, &panel, suspect);
    ASSERT_EQ(samples.size(), 96u);
    int checked = 0, belowThreshold = 0;
    for (std::size_t s = 0; s < samples.size(); ++s) {
        const ClSample &sample = *samples[s];
        const St_Luminex_SampleData &data = *luminex.Samples.GetItem(int(s));
        SCOPED_TRACE(data.Name);
        EXPECT_EQ(sample.SampleName, data.Name);
        EXPECT_EQ(sample.Path, data.Name);
        EXPECT_EQ(sample.SampleInfo.Well, data.Location);
        EXPECT_EQ(sample.Status.StandardDye, 3);
        EXPECT_EQ(sample.Status.SizeCallScore, 100);
        EXPECT_EQ(sample.Status.DyeFlags[0], data.Normalized ? 1 : 0);
        EXPECT_EQ(sample.Panel, &panel);
        ASSERT_EQ(sample.AlleleData.Traces.GetColCount(), 46 * 21 + 1000);
        EXPECT_EQ(sample.AlleleData.DataStart, 10);
        EXPECT_EQ(sample.AlleleData.DataEnd, 46 * 21 + 1000 - 10);
        for (const St_AllelePeak *p : sample.AlleleData.AllelePeaks.GetVector()) {
            // Works back from the position to the probe: 922 gives 414 / 46 = 9. Integer division
            // would hide a peak off the grid, so the next line recomputes the position and
            // compares.
            const int i = (p->Position - 508) / 46;
            ASSERT_EQ(p->Position, 508 + 46 * i);
            EXPECT_FLOAT_EQ(p->Size, 50.8f + 4.6f * float(i));
            EXPECT_STREQ(p->AlleleName, luminex.Probes[std::size_t(i)].Name.c_str());
            // The count alone decides the class, whatever the height of the peak.
            EXPECT_EQ(p->QualityClass == qcCheck, data.Counts[std::size_t(i)] < suspect);
            checked += p->QualityClass == qcCheck;
        }
        for (int c : data.Counts)
            belowThreshold += c < suspect;
        EXPECT_EQ(sample.AlleleData.MarkerPeaks.size(), 1u);
    }
    EXPECT_GT(checked, 0);
    // Low counts are tallied for each probe, including those whose value made no peak, so there
    // can be more of them than Check peaks.
    EXPECT_LE(checked, belowThreshold);
    // The first well: normalised by its mean, the first probe tallest where its median was.
    const St_Luminex_SampleData &first = *luminex.Samples.GetItem(0);
    EXPECT_TRUE(first.Normalized);
    EXPECT_EQ(samples[0]->AlleleData.AllelePeaks.GetCount(), 21);
}

// With Ok set, a negative or oversized number, or no loaded data, keeps the dialog open and the
// stored count at 7. Without Ok the dialog closes in each case, silently, and still stores a
// number that fits, even -1.
TEST(LuminexMLPA, DataDialogCloseCheck)
{
    ClLuminex loaded;
    ASSERT_TRUE(loaded.LoadFile(std::string(PLEXO_TEST_DATA_DIR) + "/luminex/luminex_xPONENT_example02.csv"));
    ClLuminex empty;
    // The stored numbers follow from adding 0.5 and cutting off the fraction: 12.5 gives 13, -0.6
    // gives 0 and -1.6 gives -1. Text without a number counts as 0, text after a number is
    // ignored, and 1e12 does not fit and is not stored.
    const struct {
        const char *Text;
        bool Ok, Loaded;
        bool Closes;
        int Stored; // 7: unchanged
        const char *Message;
    } cases[] = {
        {"-1.6", true, true, false, 7, "Please input a number!"},
        {"-1.6", false, true, true, -1, nullptr},
        {"-0.6", true, true, true, 0, nullptr},
        {"abc", true, true, true, 0, nullptr},
        {"12.5", true, true, true, 13, nullptr},
        {" 30 beads", true, true, true, 30, nullptr},
        {"1e12", true, true, false, 7, "Please input a number!"},
        {"1e12", false, true, true, 7, nullptr},
        {"20", true, false, false, 7, "Please load sample data first!"},
        {"20", false, false, true, 20, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Text);
        ClRecordingMessageSink sink;
        int suspect = 7;
        // The data and the flag saying whether it is loaded are passed separately, so the two are
        // switched together.
        EXPECT_EQ(LuminexDialogCloseQuery(c.Ok, c.Text, c.Loaded ? loaded : empty, c.Loaded, suspect), c.Closes);
        EXPECT_EQ(suspect, c.Stored);
        if (c.Message) {
            ASSERT_EQ(sink.shown.size(), 1u);
            EXPECT_EQ(sink.shown[0].text, c.Message);
            EXPECT_EQ(sink.shown[0].caption, "Error");
            EXPECT_EQ(sink.shown[0].icon, En_MsgIcon::Warning);
        } else {
            EXPECT_TRUE(sink.shown.empty());
        }
    }
}

} // namespace
