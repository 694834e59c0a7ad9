// The LOH rules on constructed samples: the ratio and state of a marker for
// the control's and the sample's peaks, the locus texts, the sharing of sets
// by controls, the peak normalisation and the last-used settings.

#include "tracecompare/EngineTestSamples.h"

#include "modules/instability/loh/LOHSettings.h"
#include "modules/instability/loh/LOHCompare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

// One marker of three bins 4 bp apart on dye 0: alleles "A", "B", "C".
struct St_OneMarker {
    ClPanel Panel;
    ClLocus *Locus;
    const float Sizes[3] = {100.0f, 104.0f, 108.0f};
    St_OneMarker()
    {
        Locus = AddTestLocus(Panel, "M1", 0);
        AddTestBin(*Locus, "A", Sizes[0]);
        AddTestBin(*Locus, "B", Sizes[1]);
        AddTestBin(*Locus, "C", Sizes[2]);
    }
    // The map goes from bin index (0 to 2) to peak height, and the index picks both the size and
    // the letter: {1, 500} adds a peak of height 500 at 104 named "B". An empty map gives a sample
    // without peaks. The sample points at this struct's Panel, so the struct must outlive it.
    std::unique_ptr<ClSample> Make(const std::map<int, int> &heights)
    {
        auto s = MakeTestSample();
        s->Panel = &Panel;
        for (const auto &[bin, height] : heights)
            AddTestPeak(*s, 0, Sizes[bin], height, height, std::string(1, char('A' + bin)).c_str());
        return s;
    }
};

// Both limits are spelled out, although they equal the defaults, so that the expected states below
// do not move with the defaults.
St_LOHOption Limits()
{
    St_LOHOption o;
    o.MinLOHRatio = 0.7f;
    o.MaxLOHRatio = 1.3f;
    return o;
}

// The expected ratio is the sample's allele 2 to allele 1 quotient divided by the control's. For
// the unbalanced control that is (500 / 1000) / (1000 / 2000) = 1.0: the imbalance is the
// control's own and is no loss.
TEST(LOHRules, RatioAndStateOfOneMarker)
{
    struct Case {
        const char *what;
        std::map<int, int> control, sample;
        // 0 is no call, 1 a ratio outside the limits, 2 a ratio within them.
        int state;
        float ratio; // < 0: exactly -1
        bool disabled = false, unsized = false;
    };
    // The first seven rows have a control with two alleles and no foreign allele in the sample;
    // they get a call even when the sample has lost one or both peaks. The other six get state 0
    // and ratio -1: the control has one or three alleles, the sample brings an allele the control
    // lacks, or the sample is disabled or unsized.
    const Case cases[] = {
        {"allele 2 halved", {{0, 1000}, {1, 1000}}, {{0, 1000}, {1, 500}}, 1, 0.5f},
        {"allele 1 halved", {{0, 1000}, {1, 1000}}, {{0, 500}, {1, 1000}}, 1, 2.0f},
        {"equal", {{0, 1000}, {1, 1000}}, {{0, 1000}, {1, 1000}}, 2, 1.0f},
        {"equal to an unbalanced control", {{0, 2000}, {1, 1000}}, {{0, 1000}, {1, 500}}, 2, 1.0f},
        {"only allele 1", {{0, 1000}, {1, 1000}}, {{0, 1000}}, 1, 0.0f},
        {"only allele 2: capped", {{0, 1000}, {1, 1000}}, {{1, 1000}}, 1, 100.0f},
        {"no sample peak", {{0, 1000}, {1, 1000}}, {}, 1, 0.0f},
        {"homozygous control", {{0, 1000}}, {{0, 1000}}, 0, -1.0f},
        {"three control alleles", {{0, 1000}, {1, 1000}, {2, 1000}}, {{0, 1000}, {1, 1000}}, 0, -1.0f},
        {"sample allele the control lacks", {{0, 1000}, {1, 1000}}, {{0, 1000}, {2, 1000}}, 0, -1.0f},
        {"three sample peaks", {{0, 1000}, {1, 1000}}, {{0, 1000}, {1, 1000}, {2, 1000}}, 0, -1.0f},
        {"disabled sample", {{0, 1000}, {1, 1000}}, {{0, 1000}, {1, 500}}, 0, -1.0f, true},
        {"unsized sample", {{0, 1000}, {1, 1000}}, {{0, 1000}, {1, 500}}, 0, -1.0f, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Everything is new for each row. The group is declared after the panel and the samples it
        // points to, so it is destroyed before them.
        St_OneMarker m;
        auto control = m.Make(c.control);
        auto sample = m.Make(c.sample);
        sample->Status.Disabled = c.disabled ? 1 : 0;
        if (c.unsized)
            sample->Status.SizeCallScore = 0;
        ClLOHCompareGroup group;
        // Replaces the last-used settings that the group's constructor takes from LOHConfig, which
        // an earlier test's group may have written.
        group.Option = Limits();
        ClLOHCompareSet *set = group.FindOrCreateCompareSet({control.get(), sample.get()}, {true, false});
        ASSERT_NE(set, nullptr);
        // The panel supplies the markers and the reference supplies the quotient to divide by, so
        // both are set before CompareAll. Without a reference the markers would stay at state 0.
        group.SetPanel(&m.Panel);
        group.AutoSelectReferences();
        ASSERT_EQ(set->GetReferenceSample(), control.get());
        group.CompareAll();
        ClLOHCompareUnit *unit = group.FindUnit(sample.get());
        ASSERT_NE(unit, nullptr);
        ASSERT_EQ(unit->GetLocusDataCount(), 1);
        const St_LOHLocusData *d = unit->GetLocusData(0);
        EXPECT_EQ(d->Locus, m.Locus);
        // There is an entry for each of the three bins, also for a bin where neither sample has a
        // peak.
        EXPECT_EQ(d->Data.size(), 3u);
        EXPECT_EQ(d->LOHState, c.state);
        // The tolerance is absolute up to 1 and relative above it: the capped 100 is checked to
        // 0.1, a ratio of 0 to 0.001.
        if (c.ratio < 0.0f)
            EXPECT_EQ(d->LOHRatio, -1.0f);
        else
            EXPECT_NEAR(d->LOHRatio, c.ratio, 1e-3f * std::max(1.0f, c.ratio));
        // The control against itself keeps both alleles wherever it is heterozygous.
        const St_LOHLocusData *self = group.FindUnit(control.get())->GetLocusData(0);
        EXPECT_EQ(self->LOHState, c.control.size() == 2 ? 2 : 0);
        EXPECT_THROW(unit->GetLocusData(1), std::out_of_range);
    }
}

TEST(LOHRules, LimitsAreOpenAndTheQuotientIsOfTheControlsAlleleOrder)
{
    // A ratio equal to a limit still counts as within it, so 0.7 and 1.3 give 2 while 0.69 and
    // 1.31 give 1. The ratios are float literals like the limits, so the equality is exact. NaN
    // gives no call.
    const St_LOHOption o = Limits();
    struct Case {
        float ratio;
        int state;
    };
    for (const Case c : {Case{0.7f, 2}, Case{1.3f, 2}, Case{0.69f, 1}, Case{1.31f, 1}, Case{1.0f, 2},
                         Case{0.0f, 1}, Case{100.0f, 1}, Case{NAN, 0}})
        EXPECT_EQ(ClassifyLOHRatio(c.ratio, o), c.state) << c.ratio;
    struct Quotient {
        float r1, r2, expected;
    };
    // The quotient is r2 / r1: 1.0 and 0.5 give 0.5, and swapped they give 2.0. A zero r1 gives
    // the cap of 100 instead of infinity, and two zeros give 1.0 instead of NaN. The last digits
    // of 1e-6 lie below the tolerance, so that row only asks for a result near zero.
    for (const Quotient q : {Quotient{1.0f, 0.5f, 0.5f}, Quotient{0.5f, 1.0f, 2.0f}, Quotient{1.0f, 1.0f, 1.0f},
                             Quotient{1.0f, 0.0f, 1e-6f}, Quotient{0.0f, 1.0f, 100.0f},
                             Quotient{0.0f, 0.0f, 1.0f}})
        EXPECT_NEAR(ComputeLOHRatio(q.r1, q.r2), q.expected, 1e-4f * std::max(1.0f, q.expected))
            << q.r1 << " " << q.r2;
}

TEST(LOHRules, NoPanelNoResultsAndNoReferenceNoCall)
{
    St_OneMarker m;
    auto control = m.Make({{0, 1000}, {1, 1000}});
    auto sample = m.Make({{0, 1000}, {1, 500}});
    // The sample's own panel decides whether its unit gets marker records: the group's SetPanel
    // below does not make up for a missing one.
    sample->Panel = nullptr;
    ClLOHCompareGroup group;
    group.Option = Limits();
    // No controls: the set has no reference until one is chosen.
    ClLOHCompareSet *set = group.FindOrCreateCompareSet({control.get(), sample.get()}, {false, false});
    group.SetPanel(&m.Panel);
    group.CompareAll();
    EXPECT_EQ(group.FindUnit(sample.get())->GetLocusDataCount(), 0);
    ClLOHCompareUnit *c = group.FindUnit(control.get());
    // The control still has its panel, so its marker record exists; only the call is missing,
    // because there is no reference to compare with. For the same reason its normalisation factor
    // stays at 1.
    ASSERT_EQ(c->GetLocusDataCount(), 1);
    EXPECT_EQ(c->GetLocusData(0)->LOHState, 0);
    group.ComputePeakNormalization();
    EXPECT_EQ(c->PeakNormalization[0], 1.0f);
    EXPECT_EQ(group.FindSetOfUnit(c), set);
    EXPECT_EQ(group.FindSetOfUnit(nullptr), nullptr);
}

// A locus result over allele peaks of the given names, heights and areas.
struct St_LocusText {
    // The three vectors own what Record reaches through plain pointers: Record.Data to a datum,
    // its ComparePeak, and that one's Peak. Each object is allocated on its own, so the pointers
    // stay valid while the vectors grow.
    std::vector<std::unique_ptr<St_AllelePeak>> Peaks;
    std::vector<std::unique_ptr<St_ComparePeak>> ComparePeaks;
    std::vector<std::unique_ptr<St_CompareData>> Data;
    St_LOHLocusData Record;
    // The datum at withoutPeakAt is still added to the record but has no compare peak, like a bin
    // where the sample has none; -1 gives every datum a peak.
    explicit St_LocusText(int count, int withoutPeakAt = -1)
    {
        for (int i = 0; i < count; ++i) {
            auto datum = std::make_unique<St_CompareData>();
            if (i != withoutPeakAt) {
                auto peak = std::make_unique<St_AllelePeak>();
                // The names run "10", "OL", "12", "13" and so on; the second peak is the one whose
                // text must not be its name.
                peak->SetAlleleName(i == 1 ? "OL" : std::to_string(10 + i).c_str());
                peak->Size = 100.0f + float(i);
                peak->Height = 100 * (i + 1);
                peak->Area = 1000 * (i + 1);
                // The range text shows a tenth of these values: 1000 and 1005 become
                // "100.0-100.5".
                peak->Start = 1000 + 10 * i;
                peak->End = 1005 + 10 * i;
                auto compare = std::make_unique<St_ComparePeak>();
                compare->Peak = peak.get();
                datum->ComparePeak = compare.get();
                Peaks.push_back(std::move(peak));
                ComparePeaks.push_back(std::move(compare));
            }
            Record.Data.push_back(datum.get());
            Data.push_back(std::move(datum));
        }
    }
};

TEST(LOHLocusText, ItemsPerContentTypeAtMostSix)
{
    // An "OL" peak is shown by its size text instead of its name. This one has the size of the
    // second peak of St_LocusText, 100 + 1, so its text is the expected one.
    St_AllelePeak ol;
    ol.SetAlleleName("OL");
    ol.Size = 101.0f;
    const std::string olText = ol.GetSizeText();
    struct Case {
        int count, withoutPeakAt, type;
        std::string expected;
    };
    // Six items are the most a text holds, and the sixth brings the "..." even when nothing
    // follows it. Data without a peak are skipped before counting: seven data with the first one
    // empty give 200 to 700. A content type that is not known, such as 5 or -1, gives an empty
    // text.
    const Case cases[] = {
        {3, -1, lrcAlleleName, "10:" + olText + ":12"},
        {3, 1, lrcAlleleName, "10:12"},
        {3, -1, lrcHeight, "100:200:300"},
        {2, -1, lrcArea, "1000:2000"},
        {2, -1, lrcPeakRange, "100.0-100.5 : 101.0-101.5"},
        {6, -1, lrcHeight, "100:200:300:400:500:600..."},
        {7, -1, lrcHeight, "100:200:300:400:500:600..."},
        {7, 0, lrcHeight, "200:300:400:500:600:700..."},
        {0, -1, lrcHeight, ""},
        {1, 0, lrcAlleleName, ""},
        {3, -1, 5, ""},
        {3, -1, -1, ""},
    };
    for (const Case &c : cases) {
        St_LocusText t(c.count, c.withoutPeakAt);
        EXPECT_EQ(GetLOHLocusText(&t.Record, c.type), c.expected) << c.count << " " << c.type;
    }
    St_LOHLocusData d;
    struct Ratio {
        uint8_t state;
        float ratio;
        std::string expected;
    };
    // The ratio text comes from the record's state and ratio alone, as d has no data. State 0
    // hides the -1, and other ratios are given with two decimals, so 0.5049 becomes "0.50".
    for (const Ratio &r : {Ratio{0, -1.0f, ""}, Ratio{1, 100.0f, "100.00"}, Ratio{2, 1.0f, "1.00"},
                          Ratio{1, 0.5049f, "0.50"}}) {
        d.LOHState = r.state;
        d.LOHRatio = r.ratio;
        EXPECT_EQ(GetLOHLocusText(&d, lrcLOHRatio), r.expected);
    }
    EXPECT_EQ(GetLOHLocusText(nullptr, lrcHeight), "");
}

TEST(LOHGroup, SamplesThatNameTheSameControlsShareASet)
{
    std::vector<std::unique_ptr<ClSample>> owned;
    // Finds a sample by its letter; owned keeps the samples alive. All cases use the same samples,
    // each with a group of its own.
    std::map<char, ClSample *> s;
    for (char c : std::string("ABXYZ")) {
        owned.push_back(MakeTestSample(100));
        s[c] = owned.back().get();
    }
    struct Line {
        std::string samples, controls; // controls: '1' per flagged sample
    };
    struct Case {
        const char *what;
        std::vector<Line> lines;
        // Two lines with the same index must get the same set back.
        std::vector<int> setOfLine; // index of the set each line lands in
        std::vector<int> unitsPerSet;
    };
    // A set is found by its controls, whatever their order, but {A} and {A, B} are different keys,
    // so A has a unit in both sets. Lines without controls never share a set. A sample joins a set
    // once: AX and AY under control A give the three units A, X and Y, and AX given twice under A
    // also has to end at the expected unit count.
    const Case cases[] = {
        {"one control, two lines", {{"AX", "10"}, {"AY", "10"}}, {0, 0}, {3}},
        {"{A} and {A, B}", {{"AX", "10"}, {"ABY", "110"}}, {0, 1}, {2, 3}},
        {"{A, B} and {B, A}", {{"ABX", "110"}, {"BAY", "110"}}, {0, 0}, {4}},
        {"no controls", {{"X", "0"}, {"Y", "0"}}, {0, 1}, {1, 1}},
        {"a sample twice", {{"AX", "10"}, {"AX", "10"}}, {0, 0}, {3}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ClLOHCompareGroup group;
        std::vector<ClLOHCompareSet *> sets;
        for (const Line &line : c.lines) {
            std::vector<ClSample *> samples;
            std::vector<bool> flags;
            for (size_t i = 0; i < line.samples.size(); ++i) {
                samples.push_back(s[line.samples[i]]);
                flags.push_back(line.controls[i] == '1');
            }
            sets.push_back(group.FindOrCreateCompareSet(samples, flags));
        }
        ASSERT_EQ(group.GetSetCount(), int(c.unitsPerSet.size()));
        // Compares addresses: a line that finds an existing set gets that very object, and a
        // pointer returned earlier stays valid when more sets are added.
        for (size_t i = 0; i < c.lines.size(); ++i)
            EXPECT_EQ(sets[i], group.GetSet(c.setOfLine[i]));
        for (size_t k = 0; k < c.unitsPerSet.size(); ++k)
            EXPECT_EQ(group.GetSet(int(k))->GetUnitCount(), c.unitsPerSet[k]);
        // The controls make up the synthetic control, which is built before the
        // other samples join: a set without controls has none.
        for (const ClLOHCompareSet *set : group.GetVector()) {
            size_t controls = 0;
            for (int i = 0; i < set->GetUnitCount(); ++i)
                controls += set->GetLOHUnit(i)->IsControl ? 1 : 0;
            EXPECT_EQ(set->SyntheticSample.Members.size(), controls);
        }
    }
    ClLOHCompareGroup group;
    // A line without samples gives null and leaves no empty set behind in the group.
    EXPECT_EQ(group.FindOrCreateCompareSet({}, {}), nullptr);
    EXPECT_EQ(group.GetSetCount(), 0);
    EXPECT_THROW(group.GetSet(0), std::out_of_range);
}

TEST(LOHGroup, ControlsAreTheReferenceCandidatesWhenThereAreAny)
{
    auto a = MakeTestSample(100), x = MakeTestSample(100), y = MakeTestSample(100);
    ClLOHCompareGroup group;
    // The control stands in the middle, so that its being chosen cannot come from its position.
    ClLOHCompareSet *set = group.FindOrCreateCompareSet({x.get(), a.get(), y.get()}, {false, true, false});
    std::vector<ClTraceCompareUnit *> list;
    EXPECT_EQ(set->GetCandidates(list, 50), 1);
    EXPECT_EQ(list[0]->GetSample(), a.get());
    // With the only control invalid, the other samples become the candidates, in the order they
    // were given. Each call fills the list afresh, so the control found earlier is gone from it.
    group.FindUnit(a.get())->IsValidSample = false;
    EXPECT_EQ(set->GetCandidates(list, 0), 1); // the limit stops after more than 0 were taken
    EXPECT_EQ(set->GetCandidates(list, 50), 2);
    EXPECT_EQ(list[0]->GetSample(), x.get());
    EXPECT_EQ(list[1]->GetSample(), y.get());
}

TEST(LOHNormalisation, UpperMedianOfTheMarkersHeightQuotients)
{
    // Per marker on dye 0 the highest sample and reference heights; one marker on
    // dye 1 whose sample peaks are at most 1 high; nothing on dye 2.
    struct Marker {
        int dye;
        std::vector<std::pair<float, float>> heights; // sample, reference
    };
    // A marker's quotient is its highest sample peak over its highest reference peak, whichever
    // records they come from: the first is 800 / 1000, and 400 / 900 plays no part. Of the sorted
    // 0.8, 1.0, 1.2 and 1.4 the upper of the two middle values is taken, 1.2, not their mean of
    // 1.1.
    const Marker markers[] = {
        {0, {{800, 1000}, {400, 900}}}, // 0.8
        {0, {{1000, 1000}}},            // 1.0
        {0, {{1200, 1000}, {0, 0}}},    // 1.2; a record without peaks counts for nothing
        {0, {{1400, 1000}}},            // 1.4
        {1, {{1.0f, 500}, {0.5f, 700}}},
    };
    ClPanel panel;
    auto sample = MakeTestSample(100);
    sample->Panel = &panel;
    St_TraceCompareOption compare;
    St_LOHOption option;
    St_CompareReference reference;
    // The unit is built without a group or a comparison, so its marker records are filled by hand
    // below. The options and the reference are passed by address and declared first, so they
    // outlive it.
    ClLOHCompareUnit unit(&compare, &option, sample.get(), &reference);
    std::vector<std::unique_ptr<St_ComparePeak>> peaks;
    std::vector<std::unique_ptr<St_CompareSite>> sites;
    std::vector<std::unique_ptr<St_CompareData>> data;
    for (const Marker &m : markers) {
        ClLocus *locus = AddTestLocus(panel, "M", m.dye);
        St_LOHLocusData *record = unit.LocusData.New();
        record->Locus = locus;
        for (const auto &[s, r] : m.heights) {
            auto site = std::make_unique<St_CompareSite>();
            auto datum = std::make_unique<St_CompareData>();
            datum->Site = site.get();
            // A height of 0 stands for a missing peak and leaves the pointer null. The pair {0, 0}
            // thus gives a datum that has a site but no peak on either side.
            if (s > 0) {
                peaks.push_back(std::make_unique<St_ComparePeak>());
                peaks.back()->Height = s;
                datum->ComparePeak = peaks.back().get();
            }
            if (r > 0) {
                peaks.push_back(std::make_unique<St_ComparePeak>());
                peaks.back()->Height = r;
                site->ReferencePeak = peaks.back().get();
            }
            record->Data.push_back(datum.get());
            sites.push_back(std::move(site));
            data.push_back(std::move(datum));
        }
    }
    unit.ComputePeakNormalization();
    EXPECT_FLOAT_EQ(unit.PeakNormalization[0], 1.2f);
    // Dye 1 has markers, but sample heights of at most 1 do not count, so it keeps the neutral
    // factor 1 like the dyes without markers.
    for (int d = 1; d < CompareDyeCount; ++d)
        EXPECT_EQ(unit.PeakNormalization[d], 1.0f) << d;
}

TEST(LOHSettings, TheGroupTakesAndGivesBackTheLastUsedSettings)
{
    // LOHConfig is shared by the whole program, so the test keeps a copy to put back at its end.
    const St_LOHConfig saved = LOHConfig();
    LOHConfig().QuantifyByMethod = 1;
    LOHConfig().IsUseSynControl = true;
    LOHConfig().MinLOHRatio = 0.6f;
    LOHConfig().MaxLOHRatio = 1.5f;
    LOHConfig().GroupFileName = "groups.txt";
    {
        // The inner block ends the group's life before the checks that follow it: its destructor
        // writes the options back to LOHConfig. The last two changes are made after the final call
        // on the group, so only the destructor can carry them over.
        ClLOHCompareGroup group;
        EXPECT_EQ(group.Option.QuantifyBy, 1);
        EXPECT_TRUE(group.Option.UseSynControl);
        EXPECT_EQ(group.Option.MinLOHRatio, 0.6f);
        EXPECT_EQ(group.Option.MaxLOHRatio, 1.5f);
        EXPECT_EQ(group.Option.GroupFileName, "groups.txt");
        auto x = MakeTestSample(100);
        ClLOHCompareSet *set = group.FindOrCreateCompareSet({x.get()}, {false});
        EXPECT_EQ(set->Option.CompareType, ctMLPARatio);
        EXPECT_EQ(set->Option.QuantifyBy, 1);
        group.Option.QuantifyBy = 0;
        // Hands the group's changed choice on to a set that already exists; the set holds an
        // option of its own, filled when it was created.
        group.ApplyQuantification();
        EXPECT_EQ(set->Option.QuantifyBy, 0);
        group.Option.MaxLOHRatio = 1.4f;
        group.Option.GroupFileName = "other.txt";
    }
    EXPECT_EQ(LOHConfig().QuantifyByMethod, 0);
    EXPECT_EQ(LOHConfig().MaxLOHRatio, 1.4f);
    EXPECT_EQ(LOHConfig().GroupFileName, "other.txt");
    // This must come after the group is destroyed, or its destructor would overwrite the restored
    // values. The checks before it are EXPECTs, which do not leave the test when they fail, so the
    // settings are put back then too.
    LOHConfig() = saved;
    const St_LOHOption defaults;
    EXPECT_EQ(defaults.QuantifyBy, 0);
    EXPECT_FALSE(defaults.UseSynControl);
    EXPECT_EQ(defaults.MinLOHRatio, 0.7f);
    EXPECT_EQ(defaults.MaxLOHRatio, 1.3f);
    EXPECT_EQ(defaults.GroupFileName, "");
}

} // namespace
