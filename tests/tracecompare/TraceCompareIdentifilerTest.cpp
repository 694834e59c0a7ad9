// The comparison engine on the four shared Identifiler runs at stage 1, with
// the positive control as reference and with the automatic choice.

#include "IdentifilerRuns.h"

#include "analysis/text/TextConvert.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

namespace {

// The project is loaded once and shared through statics, while each test builds its own
// ClTraceCompareSet over its samples. A test that changes traces, peaks or bins must work on a
// project of its own, or the tests after it would see the edits.
class TraceCompareIdentifiler : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        project = new St_IdentifilerProject();
        // The same run is added a second time under another display name, so two samples hold
        // identical data. Tests use this one wherever the right answer is "no difference".
        copy = project->AddRun("Positive Control.fsa", SampleType_PositiveControl, "Positive Control copy.fsa",
                               IdentifilerAnalysisType);
    }
    static void TearDownTestSuite()
    {
        // Only the project is deleted. The copy was added to it through AddRun and is not freed
        // separately here.
        delete project;
        project = nullptr;
    }

    // The project's calling order, then the given reference (none: the automatic
    // choice); scoreAtBuild scores each unit's peak probabilities as it is made.
    static void RunStage(ClTraceCompareSet &set, int type, ClSample *reference, bool scoreAtBuild = false)
    {
        // The compare type is set before the units are made, and the units exist before the sites
        // are built. The reference comes last, so a caller's reference replaces one that was
        // already chosen.
        set.Clear();
        set.SetCompareType(type);
        for (ClSample *s : project->GetSamples())
            if (!s->Status.Disabled) {
                ClTraceCompareUnit *unit = set.CreateUnit(s);
                if (scoreAtBuild)
                    unit->ScorePeakProbabilities();
            }
        set.SetPanel(project->Panel.get());
        set.BuildCompareSites();
        set.AutoSelectReference();
        // When the automatic choice leaves no reference, the first sized sample in project order
        // is taken.
        if (!set.GetReferenceSample())
            for (ClSample *s : project->GetSamples())
                if (s->IsSized()) {
                    set.SetReference(s);
                    break;
                }
        if (reference)
            set.SetReference(reference);
        set.Compare(nullptr);
    }

    // Counts the alleles of all loci in the panel, which is the number of binned sites a built set
    // should have.
    static int BinCount()
    {
        int bins = 0;
        for (const ClLocus *locus : project->Panel->Loci.GetVector())
            bins += locus->GetCount();
        return bins;
    }

    static St_IdentifilerProject *project;
    static ClSample *copy;
};

St_IdentifilerProject *TraceCompareIdentifiler::project = nullptr;
ClSample *TraceCompareIdentifiler::copy = nullptr;

TEST_F(TraceCompareIdentifiler, OneSitePerBinAndWindowsForUnbinnedPeaks)
{
    for (ClSample *s : project->GetSamples())
        ASSERT_TRUE(s->IsSized()) << s->GetDisplayName(false);
    // The flag tells whether sites without a bin are expected for the type: types 0 and 3 open
    // windows for unbinned peaks, type 1 keeps to the bins.
    struct Case {
        int type;
        bool freeSites;
    };
    for (const Case c : {Case{0, true}, Case{3, true}, Case{1, false}}) {
        ClTraceCompareSet set;
        RunStage(set, c.type, project->PositiveControl());
        ASSERT_EQ(set.GetReferenceSample(), project->PositiveControl());
        // Keyed by the bin's address. As many keys as the panel has bins, each counted once,
        // together prove one site per bin.
        std::map<const St_Allele *, int> perBin;
        int free = 0;
        for (const St_CompareSite *site : set.Reference.Sites.GetVector()) {
            if (site->HasBin()) {
                ++perBin[site->Bin];
                continue;
            }
            ++free;
            // Size, Low and High are whole tenths of the peak sizes, so 10 stands for 1.0 on
            // either side of the peak.
            EXPECT_EQ(site->Size - site->Low, 10) << c.type;
            EXPECT_EQ(site->High - site->Size, 10) << c.type;
            // A window exists only on account of a peak, either the reference's or one from a
            // unit.
            EXPECT_TRUE(site->ReferencePeak || site->HasSamplePeak);
            if (site->ReferencePeak) {
                const float s = site->ReferencePeak->GetSize();
                // The limits are inclusive here, so even a reference peak lying exactly on the
                // edge of a bin of its dye may not have a window.
                for (const St_CompareSite *bin : set.Reference.Sites.GetVector()) {
                    if (bin->HasBin() && bin->Dye == site->Dye) {
                        EXPECT_FALSE(bin->GetLow() <= s && s <= bin->GetHigh()) << "a binned peak has no own site";
                    }
                }
            }
        }
        EXPECT_EQ(int(perBin.size()), BinCount()) << c.type;
        for (const auto &[bin, count] : perBin)
            EXPECT_EQ(count, 1);
        EXPECT_EQ(free > 0, c.freeSites) << c.type << ": " << free << " free sites";
        // Each unit holds one data item per site. This is what allows an item to be looked up by
        // its site's position in the list.
        for (const ClTraceCompareUnit *unit : set.GetVector())
            EXPECT_EQ(unit->GetCompareDataList().GetCount(), set.Reference.Sites.GetCount());
    }
}

// The sites of the units' peaks found the plain way: the first site in list
// order holding the peak, a new one appended otherwise, a stable sort after each unit.
std::vector<std::tuple<int, int, int, int, bool>> PlainUnitSites(const ClTraceCompareSet &set,
                                                                  std::vector<St_CompareSite> sites)
{
    // The sites may be copied from a finished set and carry its flags, so these are cleared and
    // earned again below. The vector is passed by value, which leaves the caller's sites as they
    // were.
    for (St_CompareSite &site : sites)
        site.HasSamplePeak = false;
    for (const ClTraceCompareUnit *unit : set.GetVector()) {
        for (const St_ComparePeak *q : unit->ComparePeaks.GetVector()) {
            const float s = q->GetSize();
            St_CompareSite *holder = nullptr;
            // Both limits are exclusive: a peak exactly on an edge is not held and gets a window
            // of its own unless another site holds it. Where windows overlap, the first in the
            // list wins, so the list order decides the result.
            for (St_CompareSite &site : sites)
                if (site.Dye == q->GetDye() && site.GetLow() < s && s < site.GetHigh()) {
                    holder = &site;
                    break;
                }
            if (!holder) {
                St_CompareSite fresh;
                fresh.Dye = q->GetDye();
                // Adding 0.5 before the cut to int rounds to the nearest tenth. A peak at 123.46
                // gives Size 1235, Low 1225 and High 1245.
                fresh.Size = int(s * 10.0 + 0.5);
                fresh.Low = int((s - 1.0) * 10.0 + 0.5);
                fresh.High = int((s + 1.0) * 10.0 + 0.5);
                sites.push_back(fresh);
                // The address is taken after the push_back, because growing the vector may move
                // its elements.
                holder = &sites.back();
            }
            holder->HasSamplePeak = true;
        }
        // Sorting waits until the unit is done, and this can be seen in the result. Say a unit
        // appends windows at 151.5 and then at 150.0: its next peak at 150.8 lies in both and goes
        // to 151.5, while the same peak in the next unit finds 150.0 first. The stable sort keeps
        // sites of equal dye and size in their earlier order.
        std::stable_sort(sites.begin(), sites.end(), [](const St_CompareSite &a, const St_CompareSite &b) {
            return a.Dye != b.Dye ? a.Dye < b.Dye : a.Size < b.Size;
        });
    }
    // Tuples compare member by member with ==, so whole lists can be checked in a single
    // expectation.
    std::vector<std::tuple<int, int, int, int, bool>> out;
    for (const St_CompareSite &site : sites)
        out.emplace_back(site.Dye, site.Size, site.Low, site.High, site.HasSamplePeak);
    return out;
}

TEST_F(TraceCompareIdentifiler, SitesAsSortingAfterEachUnit)
{
    ClTraceCompareSet set;
    RunStage(set, 0, project->PositiveControl());
    // The sites before the units' peaks: the panel's bins and the reference's windows.
    std::vector<St_CompareSite> start;
    // The bins go in by locus and are not sorted by size yet. The first unit is matched against
    // this order, and the first sort comes after it.
    for (const ClLocus *locus : project->Panel->Loci.GetVector())
        for (St_Allele *bin : locus->GetVector()) {
            St_CompareSite site;
            site.SetBin(bin);
            start.push_back(site);
        }
    // A window without a bin but with a reference peak was there before the units were matched.
    // Windows opened by unit peaks alone are left out, since PlainUnitSites has to find them
    // itself.
    for (const St_CompareSite *site : set.Reference.Sites.GetVector())
        if (!site->HasBin() && site->ReferencePeak)
            start.push_back(*site);
    std::vector<std::tuple<int, int, int, int, bool>> built;
    for (const St_CompareSite *site : set.Reference.Sites.GetVector())
        built.emplace_back(site->Dye, site->Size, site->Low, site->High, site->HasSamplePeak);
    EXPECT_EQ(built, PlainUnitSites(set, start));

    // Each unit's matching, the plain way: per site the nearest peak of its dye
    // strictly inside (first in list order on a tie), taken from an earlier site
    // only when strictly nearer.
    for (const ClTraceCompareUnit *unit : set.GetVector()) {
        const std::vector<St_CompareSite *> &sites = set.Reference.Sites.GetVector();
        // Two views of one matching: the peak held by each site, and for each peak its present
        // site with the distance. Both must change together when a peak moves.
        std::vector<const St_ComparePeak *> held(sites.size(), nullptr);
        std::map<const St_ComparePeak *, std::pair<size_t, float>> holder;
        for (size_t i = 0; i < sites.size(); ++i) {
            const St_ComparePeak *best = nullptr;
            float distance = 0.0f;
            for (const St_ComparePeak *q : unit->ComparePeaks.GetVector()) {
                const float s = q->GetSize();
                if (q->GetDye() != sites[i]->Dye || !(sites[i]->GetLow() < s && s < sites[i]->GetHigh()))
                    continue;
                const float d = std::fabs(s - sites[i]->GetSize());
                // The strict comparison keeps the earlier peak when two are equally near.
                if (!best || d < distance) {
                    best = q;
                    distance = d;
                }
            }
            if (!best)
                continue;
            const auto it = holder.find(best);
            // A peak belongs to one site at most. With sites at 150.0 and 151.5, a peak at 150.8
            // is first held at distance 0.8, then moves to the second site at 0.7. The first site
            // is left empty and does not look for its next nearest peak; a site that fails to win
            // its nearest peak stays empty too.
            if (it == holder.end() || it->second.second > distance) {
                if (it != holder.end())
                    held[it->second.first] = nullptr;
                holder[best] = {i, distance};
                held[i] = best;
            }
        }
        // Peaks are compared by address, so an equal peak of the same size would not pass for the
        // right one.
        for (size_t i = 0; i < sites.size(); ++i)
            ASSERT_EQ(unit->GetCompareDataList().GetItem(int(i))->ComparePeak, held[i])
                << unit->GetSample()->GetDisplayName(false) << " site " << i;
    }
}

TEST_F(TraceCompareIdentifiler, LadderAllelesAgainstThePositiveControl)
{
    // Both types must sort the ladder's binned peaks into the same two classes.
    for (int type : {0, 3}) {
        ClTraceCompareSet set;
        RunStage(set, type, project->PositiveControl());
        const ClTraceCompareUnit *ladder = set.FindUnit(project->Ladder());
        ASSERT_NE(ladder, nullptr);
        int gains = 0, shared = 0;
        for (const St_CompareData *d : ladder->GetCompareDataList().GetVector()) {
            // Three kinds of data are passed over: sites where the ladder has no peak, windows
            // without a bin, and the dye of the size standard, which carries no alleles.
            if (!d->ComparePeak || !d->Site->HasBin() || d->Site->Dye == project->Ladder()->Status.StandardDye)
                continue;
            // Whether the control has a peak at the site settles the expected class: with one the
            // ladder's allele is equivalent, without one it is a gain.
            if (d->Site->ReferencePeak) {
                ++shared;
                EXPECT_EQ(d->Class, ccEquivalent) << type << " " << d->Site->Locus->GetMarkerTitle() << " "
                                                  << d->Site->GetLabel() << " " << d->PoissonDiff;
            } else {
                ++gains;
                EXPECT_EQ(d->Class, ccGain) << type << " " << d->Site->Locus->GetMarkerTitle() << " "
                                            << d->Site->GetLabel() << " " << d->PoissonDiff;
            }
        }
        // The loop above would pass without checking anything if the ladder had no binned peaks;
        // these lower limits rule that out.
        EXPECT_GT(gains, 100) << type;
        EXPECT_GE(shared, 16) << type << ": every marker has a control allele";
        // The gained peaks are those of the Gain data, in data order.
        EXPECT_GE(int(ladder->GainPeaks.size()), gains);
    }
}

TEST_F(TraceCompareIdentifiler, PeakProbabilitiesScoredWhenThePoissonCompareNeedsThem)
{
    // Scored on first use by the compare, or as soon as the units are built: the same values.
    ClTraceCompareSet late, early;
    // Both sets cover the same samples but make their own units and peaks, so scoring in one does
    // not fill in the other.
    RunStage(late, ctPoissonDifference, project->PositiveControl());
    RunStage(early, ctPoissonDifference, project->PositiveControl(), true);
    // Equal counts are asserted first, because the loops below use one index for both sets.
    ASSERT_EQ(late.GetUnitCount(), early.GetUnitCount());
    int scored = 0, differences = 0;
    for (int i = 0; i < late.GetUnitCount(); ++i) {
        const ClTraceCompareUnit *a = late.GetUnit(i), *b = early.GetUnit(i);
        SCOPED_TRACE(a->GetSample()->GetDisplayName(false));
        ASSERT_EQ(a->ComparePeaks.GetCount(), b->ComparePeaks.GetCount());
        for (int k = 0; k < a->ComparePeaks.GetCount(); ++k) {
            // Exact equality is wanted, with no tolerance: the moment of scoring may not change
            // the value at all.
            EXPECT_EQ(a->ComparePeaks.GetItem(k)->Probability, b->ComparePeaks.GetItem(k)->Probability) << k;
            // Counted because two sets that were never scored would also agree, zero against zero.
            scored += a->ComparePeaks.GetItem(k)->Probability > 0.0f ? 1 : 0;
        }
        const auto &x = a->GetCompareDataList(), &y = b->GetCompareDataList();
        ASSERT_EQ(x.GetCount(), y.GetCount());
        for (int k = 0; k < x.GetCount(); ++k) {
            EXPECT_EQ(x.GetItem(k)->PoissonDiff, y.GetItem(k)->PoissonDiff) << k;
            EXPECT_EQ(x.GetItem(k)->Class, y.GetItem(k)->Class) << k;
            differences += x.GetItem(k)->PoissonDiff != 0.0f ? 1 : 0;
        }
    }
    EXPECT_GT(scored, 100);
    EXPECT_GT(differences, 100);
    // A ratio compare reads no probability and scores none.
    ClTraceCompareSet ratio;
    // The compare type is the only difference from the first run. A probability of exactly zero is
    // taken as a peak that was not scored.
    RunStage(ratio, ctMLPARatio, project->PositiveControl());
    for (const ClTraceCompareUnit *unit : ratio.GetVector())
        for (const St_ComparePeak *peak : unit->ComparePeaks.GetVector())
            ASSERT_EQ(peak->Probability, 0.0f);
}

TEST_F(TraceCompareIdentifiler, ACopyOfTheReferenceShowsNoDifference)
{
    struct Case {
        int type;
        const char *text;
    };
    // Identical peaks give a difference of 0 under type 0 and a ratio of 1 under type 1, both
    // checked as text with three decimals.
    for (const Case c : {Case{0, "0.000"}, Case{1, "1.000"}}) {
        ClTraceCompareSet set;
        RunStage(set, c.type, project->PositiveControl());
        const ClTraceCompareUnit *unit = set.FindUnit(copy);
        ASSERT_NE(unit, nullptr);
        int both = 0;
        for (const St_CompareData *d : unit->GetCompareDataList().GetVector()) {
            // A difference or ratio is only checked where both the copy and the reference have a
            // peak.
            if (!d->ComparePeak || !d->Site->ReferencePeak)
                continue;
            ++both;
            const std::string text = c.type == 0 ? FloatToText(d->PoissonDiff, 3) : FormatCompareRatio(*d, false);
            EXPECT_EQ(text, c.text) << d->Site->GetLabel();
            EXPECT_EQ(d->Class, ccEquivalent);
        }
        EXPECT_GE(both, 20) << c.type << ": the called alleles of the positive control";
        // The consistency scores are read from the sample's status, not from the unit, so they are
        // those of the latest compare that wrote them.
        if (c.type == 1) {
            for (int dye = 0; dye < 4; ++dye)
                EXPECT_EQ(unit->GetSample()->Status.ConsistencyScores[dye], 100) << dye;
        }
    }
}

TEST_F(TraceCompareIdentifiler, AutomaticReferenceIsRecordedAndStable)
{
    // Equal names collapse in a std::set, so a size of one after two rounds means both rounds
    // chose the same sample.
    std::set<std::string> chosen;
    for (int round = 0; round < 2; ++round) {
        ClTraceCompareSet set;
        RunStage(set, 0, nullptr);
        ASSERT_NE(set.GetReferenceSample(), nullptr);
        chosen.insert(set.GetReferenceSample()->GetDisplayName(false));
        // Asking again after the compare must give the same sample, so the choice may not depend
        // on results the compare has left behind.
        EXPECT_EQ(set.SelectReferenceSample(), set.GetReferenceSample()) << "the choice repeats";
    }
    ASSERT_EQ(chosen.size(), 1u);
    // Every sample is a candidate under type 0; the ladder's heights agree best
    // with the others in the first marker's dye.
    EXPECT_EQ(*chosen.begin(), "Identifiler LADDER.fsa");
}

TEST_F(TraceCompareIdentifiler, RegressionTypeAndNormalisationOnRealRuns)
{
    ClTraceCompareSet set;
    // Type 2 fits a regression line for each dye. The copy's points have equal x and y, so the
    // slope is 1 up to float rounding.
    RunStage(set, 2, project->PositiveControl());
    const ClTraceCompareUnit *unit = set.FindUnit(copy);
    ASSERT_NE(unit, nullptr);
    for (int dye = 0; dye < 4; ++dye) {
        EXPECT_TRUE(unit->Regressions[dye].IsCalculated()) << dye;
        EXPECT_NEAR(unit->GetDyeStatistics(dye).Slope, 1.0f, 1e-3) << "a copy lies on the line y = x";
        EXPECT_EQ(unit->GetDyeStatistics(dye).CountAll, int(unit->DyeDataIndex[dye].size()));
    }
    // These checks cover all units, not just the copy: no class beyond ccGain in the enum's order,
    // and lane scores from 0 to 100, with -1 as the one value allowed outside.
    for (const ClTraceCompareUnit *u : set.GetVector()) {
        for (const St_CompareData *d : u->GetCompareDataList().GetVector())
            EXPECT_LE(d->Class, ccGain);
        for (float score : u->LaneScores)
            EXPECT_TRUE(score == -1.0f || (score >= 0.0f && score <= 100.0f)) << score;
    }
    // Normalisation of real traces: every flag 0 or 1, nothing but numbers.
    St_IdentifilerProject fresh;
    // Normalisation is run on a project loaded for this purpose, which keeps it away from the
    // samples the other tests share.
    ClTraceCompareSet mlpa;
    mlpa.SetCompareType(1);
    for (ClSample *s : fresh.GetSamples())
        mlpa.CreateUnit(s);
    mlpa.SetReference(fresh.PositiveControl());
    // Each unit is normalised by itself first, then the set is recomputed, and only then are the
    // units normalised to the reference.
    mlpa.NormalizeEachUnit(nullptr);
    mlpa.Recompute();
    mlpa.NormalizeToReference(nullptr);
    for (const ClSample *s : fresh.GetSamples()) {
        for (int dye = 0; dye < 5; ++dye)
            EXPECT_LE(s->Status.DyeFlags[dye], 1);
        // Every seventh point is tested, which is enough to catch a NaN or an infinity spreading
        // through a row while keeping the test short.
        const DynMatrix &t = s->AlleleData.Traces;
        for (int dye = 0; dye < t.GetRowCount(); ++dye)
            for (int p = 0; p < t.GetColCount(); p += 7)
                ASSERT_TRUE(std::isfinite(t.GetRow(dye)[p])) << dye << " " << p;
    }
}

TEST_F(TraceCompareIdentifiler, SyntheticControlAsReference)
{
    ClTraceCompareSet set;
    set.SetCompareType(3);
    // The synthetic sample gets its project data before any unit is made, because samples join it
    // as their units are created.
    set.SyntheticSample.Project = {4, project->Standard.get(), &project->Options};
    for (ClSample *s : project->GetSamples())
        if (s->Status.SampleType != SampleType_Ladder)
            set.CreateUnit(s);
    ASSERT_EQ(set.SyntheticSample.Members.size(), 4u) << "every sized sample joins";
    // Choosing the synthetic sample as reference must also build it: afterwards it needs no
    // rebuild, and it has a unit that FindUnit returns like that of a real sample.
    set.SetReference(&set.SyntheticSample);
    ASSERT_EQ(set.GetReferenceSample(), &set.SyntheticSample);
    EXPECT_FALSE(set.SyntheticSample.NeedsRebuild);
    ASSERT_NE(set.SyntheticUnit, nullptr);
    EXPECT_EQ(set.FindUnit(&set.SyntheticSample), set.SyntheticUnit);
    // The synthetic peaks stand at the bins: every reference peak of dye 0 has a bin site.
    int binned = 0;
    for (const St_CompareSite *site : set.Reference.Sites.GetVector())
        if (site->ReferencePeak && site->Dye == 0) {
            EXPECT_TRUE(site->HasBin()) << site->GetSizeText();
            ++binned;
        }
    EXPECT_GE(binned, 5);
    set.Compare(nullptr);
    // The positive control and its copy compare alike against the median of the four.
    const ClTraceCompareUnit *a = set.FindUnit(project->PositiveControl()), *b = set.FindUnit(copy);
    ASSERT_EQ(a->GetCompareDataList().GetCount(), b->GetCompareDataList().GetCount());
    for (int i = 0; i < a->GetCompareDataList().GetCount(); ++i)
        EXPECT_EQ(a->GetCompareDataList().GetItem(i)->Class, b->GetCompareDataList().GetItem(i)->Class);
    // Clearing must drop the reference, the member list and the synthetic unit together, as each
    // of them refers to samples or units of the finished run.
    set.Clear();
    EXPECT_EQ(set.GetReferenceSample(), nullptr);
    EXPECT_TRUE(set.SyntheticSample.Members.empty());
    EXPECT_EQ(set.SyntheticUnit, nullptr);
}

// The sites of unbinned peaks under types 0 and 3 are those of the plain
// process: each peak goes to the first site in list order whose window holds
// it, else a new site is appended; the list is sorted after each unit.
TEST_F(TraceCompareIdentifiler, SitesAsSortedAfterEachUnit)
{
    // The defaulted operator compares the floats exactly. That works because the limits on both
    // sides come from GetLow and GetHigh of a St_CompareSite.
    struct St_Plain {
        int dye, size;
        float low, high;
        bool held;
        bool operator==(const St_Plain &) const = default;
    };
    const auto plainSite = [](const St_CompareSite &site) {
        return St_Plain{site.Dye, site.Size, site.GetLow(), site.GetHigh(), false};
    };
    for (const int type : {0, 3}) {
        ClTraceCompareSet set;
        RunStage(set, type, project->PositiveControl());
        const std::vector<St_CompareSite *> &sites = set.Reference.Sites.GetVector();
        // Before the units: the bins in panel order, then the reference's unbinned peaks in order.
        std::vector<St_Plain> plain;
        // The built sites are searched once per bin, which brings them back from sorted order into
        // panel order. Their limits are taken as built, so this test is about windows, flags and
        // order.
        for (ClLocus *locus : project->Panel->Loci.GetVector())
            for (St_Allele *bin : locus->GetVector())
                for (const St_CompareSite *site : sites)
                    if (site->Bin == bin)
                        plain.push_back(plainSite(*site));
        for (const St_ComparePeak *p : set.Reference.ReferencePeaks->GetVector())
            for (const St_CompareSite *site : sites)
                if (!site->HasBin() && site->ReferencePeak == p)
                    plain.push_back(plainSite(*site));
        for (ClTraceCompareUnit *unit : set.GetVector()) {
            for (const St_ComparePeak *q : unit->GetComparePeaks().GetVector()) {
                const float s = q->GetSize();
                auto holder = std::find_if(plain.begin(), plain.end(), [&](const St_Plain &w) {
                    return w.dye == q->GetDye() && w.low < s && s < w.high;
                });
                if (holder == plain.end()) {
                    const double size = q->GetSize();
                    // The window is first made as a real site in whole tenths, so it goes through
                    // the same rounding as the built ones before its limits are compared.
                    St_CompareSite added;
                    added.Dye = q->GetDye();
                    added.Size = int(size * 10.0 + 0.5);
                    // The window's reach is read from the set's options, so the check follows them
                    // if they change.
                    added.Low = int((size - set.Option.LeftWindow) * 10.0 + 0.5);
                    added.High = int((size + set.Option.RightWindow) * 10.0 + 0.5);
                    plain.push_back(plainSite(added));
                    // The push_back may invalidate iterators, so the holder is taken anew from the
                    // end.
                    holder = plain.end() - 1;
                }
                holder->held = true;
            }
            std::stable_sort(plain.begin(), plain.end(), [](const St_Plain &x, const St_Plain &y) {
                return x.dye != y.dye ? x.dye < y.dye : x.size < y.size;
            });
        }
        std::vector<St_Plain> built;
        for (const St_CompareSite *site : sites) {
            built.push_back(plainSite(*site));
            built.back().held = site->HasSamplePeak;
        }
        // Without this the comparison could pass on bins alone and never test a window.
        EXPECT_GT(int(built.size()), BinCount()) << "unbinned sites under type " << type;
        EXPECT_TRUE(built == plain) << "type " << type << ": " << built.size() << " sites, " << plain.size();
    }
}

// The lane scores of a unit are those of a set built afresh after every edit
// of its sample's trace or peaks: kept trace results never outlive a change.
TEST(TraceCompareLaneScores, FollowEditsOfTraceAndPeaks)
{
    // The test changes traces, peaks and bins, so it loads its own project and does not use the
    // shared fixture.
    St_IdentifilerProject project;
    const auto build = [&](ClTraceCompareSet &set) {
        set.Clear();
        set.SetCompareType(ctMLPARatio);
        for (ClSample *s : project.GetSamples())
            set.CreateUnit(s);
        set.SetPanel(project.Panel.get());
        set.SetReference(project.PositiveControl());
        set.Compare(nullptr);
    };
    ClSample *sample = project.Samples[3].get();
    // A new set over the same samples has no kept results, so its score is the expected value for
    // the data as they stand now. The score is returned by value, before the set is destroyed.
    const auto fresh = [&](int dye) {
        ClTraceCompareSet set;
        build(set);
        return set.FindUnit(sample)->LaneScores[dye];
    };
    // Ripple over the dye's trace: more noise peaks, a lower score.
    const auto roughen = [&](int dye) {
        DynMatrix &traces = sample->AlleleData.Traces;
        float *row = traces.GetRow(dye);
        // Adds a sawtooth that climbs from 0 to 360 in steps of 60 and falls back to 0 every seven
        // points.
        for (int i = 0; i < traces.GetColCount(); ++i)
            row[i] += float((i % 7) * 60);
    };
    ClTraceCompareSet set;
    build(set);
    const ClTraceCompareUnit *unit = set.FindUnit(sample);
    ASSERT_NE(unit, nullptr);
    // Saved as plain floats, because the unit's own scores change with every compare. Each edit
    // below works on a different dye, so its effect can be told apart.
    const float before0 = unit->LaneScores[0], before1 = unit->LaneScores[1], before2 = unit->LaneScores[2];
    EXPECT_EQ(before0, fresh(0));
    ASSERT_GT(before0, 0.0f);

    roughen(0); // the trace alone: compared again without rebuilding the peaks
    set.Compare(nullptr);
    EXPECT_EQ(unit->LaneScores[0], fresh(0));
    EXPECT_NE(unit->LaneScores[0], before0) << "the edit must change the score";

    int deleted = 0; // peaks deleted, then recomputed as after a peak edit
    // The counter rises for each peak of the dye not yet deleted, and the even counts delete: the
    // first, third, fifth and so on. A final count above one therefore means at least one peak was
    // deleted and one was left.
    for (St_AllelePeak *p : sample->AlleleData.AllelePeaks.GetVector())
        if (p->Dye == 1 && !p->Deleted && deleted++ % 2 == 0)
            p->Deleted = 1;
    ASSERT_GT(deleted, 1);
    // Recompute is called after a peak edit, where the trace edit above needed only Compare.
    set.Recompute();
    EXPECT_EQ(unit->LaneScores[1], fresh(1));
    EXPECT_NE(unit->LaneScores[1], before1);

    roughen(2); // a new run of the stage over the same samples
    build(set);
    // Building clears the set and makes new units, so the old pointer may not be used again.
    unit = set.FindUnit(sample);
    EXPECT_EQ(unit->LaneScores[2], fresh(2));
    EXPECT_NE(unit->LaneScores[2], before2);
    EXPECT_EQ(unit->LaneScores[0], fresh(0));

    const float before3 = unit->LaneScores[3]; // the bins of a dye moved
    // The bins are moved in place and SetPanel is not called again, so the compare itself has to
    // notice the change; the sample's trace and peaks stay as they were.
    for (ClLocus *locus : project.Panel->Loci.GetVector())
        if (locus->DyeIndex == 3)
            for (St_Allele *bin : locus->GetVector())
                bin->Size += 2.0f;
    set.Compare(nullptr);
    EXPECT_EQ(unit->LaneScores[3], fresh(3));
    EXPECT_NE(unit->LaneScores[3], before3);
}

} // namespace
