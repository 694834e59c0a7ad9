// The TILLING options record and the model's peak search, peak measurement,
// scores and peak edits on made-up difference traces.

#include "modules/tilling/core/Tilling.h"

#include "analysis/text/CommentTags.h"
#include "common/TempFolder.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

// Keeps the text before the first '=' of each line, in file order. Lines with no '=', such as
// section headers, are skipped, and keys of different sections would run together in one list.
std::vector<std::string> KeysOf(const std::string &iniText)
{
    std::vector<std::string> keys;
    std::istringstream in(iniText);
    std::string line;
    while (std::getline(in, line))
        if (auto eq = line.find('='); eq != std::string::npos)
            keys.push_back(line.substr(0, eq));
    return keys;
}

// A unit without a sample whose difference trace the test sets.
struct UnitFixture {
    // Must stay declared before unit: members are built in declaration order, and unit is handed
    // the address of this record. Tests change thresholds here after construction.
    St_TillingOption options;
    ClTillingUnit unit{nullptr, &options, nullptr};

    explicit UnitFixture(int cols = 10000)
    {
        // Turns the signal-to-noise limit off, so a test that doesn't set it sees only the height,
        // size and spacing rules.
        options.MinPeakSNRatio = 0;
        // A flat zero trace of 4 channels. At ten columns per size unit, the default 10000 columns
        // cover sizes 0 to 999.9.
        unit.Difference.GetMatrix() = TTillingTrace(4, cols, 0);
    }
    void Spike(int channel, int column, float height) { unit.Difference.At(channel, column) = height; }
    std::vector<int> Columns() const
    {
        std::vector<int> c;
        for (const St_TillingPeak *p : unit.Peaks.GetVector())
            c.push_back(p->Column);
        return c;
    }
};

} // namespace

TEST(TillingOption, DefaultsKeysAndRoundTrip)
{
    TempFolder folder;
    ClIniFile ini(folder.File("Plexotrace.ini"));
    St_TillingOption o;
    o.ReadFromIni(ini);
    EXPECT_FLOAT_EQ(o.MutDataCut_Ratio, 1.3f);
    EXPECT_EQ(o.SizeStdDye, 3);
    EXPECT_EQ(o.MinSampleScore, 16);
    EXPECT_EQ(o.StartSize, 100);
    EXPECT_EQ(o.EndSize, 940);
    EXPECT_EQ(o.SizeStdFile, "");
    EXPECT_EQ(o.WholeLength, 1049);
    EXPECT_EQ(o.MinPeakHeight, 100);
    EXPECT_FLOAT_EQ(o.MinPeakSNRatio, 4);
    EXPECT_FLOAT_EQ(o.MinPeakScore, 20);
    EXPECT_EQ(o.AutoDetect_MinPeakSpaceFrame, 50);
    EXPECT_EQ(o.RefIndex, -1);
    EXPECT_EQ(o.ChannelCount, 2);

    {
        // The inner block matters: the ini text is complete only once the model has been
        // destroyed, so the checks on it must come after the closing brace.
        ClTilling model(&ini); // writes the record back when it goes
        model.Options.SizeStdFile = "C:\\kits\\LIZ500.xml";
        model.Options.StartSize = 120;
    }
    // Comparing whole vectors pins the order of the keys and rules out extra ones. RefIndex and
    // ChannelCount belong to the record but are not stored.
    EXPECT_EQ(KeysOf(ini.GetText()),
              (std::vector<std::string>{"MutDataCut_Ratio", "SizeStdDye", "MinSampleScore", "StartSize", "EndSize",
                                        "SizeStdFile", "WholeLength", "MinPeakHeight", "MinPeakSNRatio",
                                        "MinPeakScore", "AutoDetect_MinPeakSpaceFrame"}));
    EXPECT_EQ(ini.ReadString(TillingSection, "AutoDetect_MinPeakSpaceFrame", ""), "50");
    // A fresh record, so the edited values 120 and the file path can only have come through the
    // ini text.
    St_TillingOption back;
    back.ReadFromIni(ini);
    EXPECT_FLOAT_EQ(back.MutDataCut_Ratio, 1.3f);
    EXPECT_EQ(back.SizeStdFile, "C:\\kits\\LIZ500.xml");
    EXPECT_EQ(back.StartSize, 120);
}

TEST(TillingPeakSearch, CandidatesAndThinning)
{
    struct Case {
        const char *name;
        std::vector<std::pair<int, float>> spikes; // column, height in channel 0
        std::vector<int> expected;
    };
    // Columns are ten times the size, so with the range 100 to 940, column 990 (99.0) is too small
    // and 9400 (940.0) is already out: the upper end is exclusive. In the case of 3000, 3040 and
    // 3080, 3040 has to fall to 3080 before it can remove 3000; the two left are 80 apart and both
    // stay. Thinning from the left would leave 3080 alone.
    const Case cases[] = {
        {"50 columns apart: the lower goes", {{3000, 500}, {3050, 400}}, {3000}},
        {"51 apart: both stay", {{3000, 500}, {3051, 400}}, {3000, 3051}},
        {"equal heights within 50: both stay", {{3000, 500}, {3030, 500}}, {3000, 3030}},
        {"height 100 is no candidate", {{3000, 100}, {4000, 101}}, {4000}},
        {"outside the size range", {{990, 500}, {9400, 500}, {1200, 500}}, {1200}},
        {"the winner is compared again at its new index", {{3000, 300}, {3040, 400}, {3080, 500}}, {3000, 3080}},
        {"lower later peaks go one by one", {{3000, 500}, {3040, 400}, {3080, 300}}, {3000}},
    };
    for (const Case &c : cases) {
        UnitFixture f;
        for (auto [column, height] : c.spikes)
            f.Spike(0, column, height);
        f.unit.DetectPeaks();
        EXPECT_EQ(f.Columns(), c.expected) << c.name;
    }
}

TEST(TillingPeakSearch, SignalToNoiseAndScore)
{
    // A peak at column 30: the own-channel noise over column 0 and 70..169.
    UnitFixture f;
    // The spikes at 0 and 169 sit on the outer edges of the noise window, those at 69 and 170 one
    // column outside it. Letting either of the latter in would raise the noise from 60 to 80 or
    // 90.
    f.Spike(0, 30, 500);
    f.Spike(0, 0, 60);
    f.Spike(0, 169, 55);
    f.Spike(0, 170, 90); // beyond the noise window
    f.Spike(0, 69, 80);  // inside the guard band
    St_TillingPeak peak;
    peak.Column = 30;
    f.unit.MeasurePeak(peak);
    // The noise of the two channels is combined as the root of the sum of squares. The own channel
    // gives its largest value, 60, and the empty one counts as 20, so the ratio is 500 / 63.25,
    // about 7.91.
    EXPECT_NEAR(peak.SNRatio, 500 / std::sqrt(60.0 * 60 + 20 * 20), 1e-4);

    struct Case {
        float height;
        float sn;
        float score;
    };
    // With both channels flat the noise is 20 * sqrt(2), about 28.28, so height 283 gives a ratio
    // just above 10. Height 0 must give zero for both results. A score of -1 means the score is
    // not checked.
    for (const Case c : {Case{200, 200 / (20 * std::sqrt(2.0f)), -1}, Case{283, 283 / (20 * std::sqrt(2.0f)), 345.4f},
                         Case{0, 0, 0}}) {
        UnitFixture g;
        g.Spike(0, 5000, c.height);
        St_TillingPeak p;
        p.Column = 5000;
        g.unit.MeasurePeak(p);
        EXPECT_NEAR(p.SNRatio, c.sn, 1e-4) << c.height;
        if (c.score >= 0) {
            EXPECT_NEAR(p.Score, c.score, 0.05) << c.height;
        }
    }
    // A ratio exactly at the minimum is kept.
    UnitFixture h;
    h.Spike(1, 5000, 200);
    h.options.MinPeakSNRatio = 200 / (20 * std::sqrt(2.0f));
    St_TillingPeak p;
    p.Channel = 1;
    p.Column = 5000;
    h.unit.MeasurePeak(p);
    // Taking the measured ratio itself makes the limit equal to the last bit, so rounding can't
    // decide the outcome.
    h.options.MinPeakSNRatio = p.SNRatio;
    h.unit.DetectPeaks();
    EXPECT_EQ(h.unit.Peaks.GetCount(), 1);
}

TEST(TillingPeakSearch, MeasuringComplementAndEdits)
{
    UnitFixture f;
    f.Spike(0, 3000, 400);
    St_TillingPeak peak;
    // The search centre is 0.2 off the spike: 299.8 plus or minus 0.5 spans roughly columns 2993
    // to 3003, which takes in 3000.
    ASSERT_TRUE(f.unit.FindPeakNear(0, 299.8f, 0.5f, peak));
    EXPECT_EQ(peak.Column, 3000);
    EXPECT_FLOAT_EQ(peak.Size, 300.0f);
    EXPECT_EQ(peak.OtherChannel, 1);
    // The two sizes add up to the whole length: 1049 - 300 = 749.
    EXPECT_FLOAT_EQ(peak.OtherSize, 749.0f);
    EXPECT_EQ(peak.GetSizeText(false), "300.0");
    EXPECT_EQ(peak.GetSizeText(true), "749.0");
    EXPECT_EQ(peak.Height, 400);
    EXPECT_EQ(peak.MeasuredHeight, 400);
    St_TillingPeak outside;
    // Size 1000.0 would be column 10000, one past the last. Here and in the next check the
    // tolerance still reaches into the trace, so it is the centre that must lie inside.
    EXPECT_FALSE(f.unit.FindPeakNear(0, 1000.0f, 0.5f, outside)) << "beyond the difference trace";
    EXPECT_FALSE(f.unit.FindPeakNear(0, -0.2f, 0.5f, outside));
    EXPECT_FALSE(FillTillingPeak(outside, std::vector<int>(10, 0), 10, 1049));

    St_TillingPeak *added = f.unit.AddPeak(peak);
    // The expected text is built with the same helper, which keeps the test independent of how a
    // tag is written.
    char onlyAdded[64] = {};
    AddCommentTag(onlyAdded, "Added");
    EXPECT_STREQ(added->Comment, onlyAdded);
    f.unit.DeletePeak(added);
    EXPECT_TRUE(added->Deleted);
    f.unit.UndeletePeak(added);
    EXPECT_FALSE(added->Deleted);
    EXPECT_STREQ(added->Comment, onlyAdded) << "delete then undelete leaves only Added";

    // Sorted by channel, then size; a re-run clears every edit.
    St_TillingPeak c1 = peak;
    // Size 100 is the smallest of the three, yet this peak must come last because the channel is
    // compared first. The peaks are also added out of order, so insertion order can't pass for
    // sorting.
    c1.Channel = 1;
    c1.Size = 100;
    St_TillingPeak c0 = peak;
    c0.Size = 150;
    f.unit.AddPeak(c1);
    f.unit.AddPeak(c0);
    ASSERT_EQ(f.unit.Peaks.GetCount(), 3);
    EXPECT_FLOAT_EQ(f.unit.Peaks.GetItem(0)->Size, 150);
    EXPECT_FLOAT_EQ(f.unit.Peaks.GetItem(1)->Size, 300);
    EXPECT_EQ(f.unit.Peaks.GetItem(2)->Channel, 1);
    // All three listed peaks carry column 3000, as only channel and size were changed in the
    // copies. A single entry with no comment therefore shows that the list was rebuilt from the
    // trace.
    f.unit.DetectPeaks();
    EXPECT_EQ(f.Columns(), std::vector<int>{3000});
    EXPECT_STREQ(f.unit.Peaks.GetItem(0)->Comment, "");
}

TEST(TillingModel, EmptyModelAndMissingStandardStopTheRun)
{
    ClTilling model;
    // Applying options must also work on a model that holds no samples.
    model.ApplyOptions();
    EXPECT_EQ(model.Analyze(), En_TillingRun::NoSamples);
    // Read after Analyze, since the message describes the outcome of that run.
    EXPECT_EQ(model.GetRunMessage(), "Unexpected error encountered!");
}
