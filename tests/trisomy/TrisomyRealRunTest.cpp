// The trisomy model over the four real Identifiler runs at allele calling.
#include "modules/trisomy/model/Trisomy.h"
#include "modules/trisomy/report/TrisomyReportTable.h"

#include "app/project/ProgressModel.h"
#include "app/project/Project.h"
#include "PlainTrimmedFit.h"
#include "TrisomyRuns.h"
#include "tests/project/RealPlate.h"

#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>

namespace {

// The four runs are loaded and analysed once for the suite, because that work is shared through
// the static members. The tests only read this state, so none depends on the order in which they
// run; a test that changed the project or the trisomy run would affect the ones after it.
class TrisomyRealRunTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder = new TempProgramFolder;
        messages = new ClRecordingMessageSink;
        ProgressDlg->Close();
        project = new ClProject;
        std::vector<int16_t> flags;
        loaded = project->LoadSampleFiles(IdentifilerRunPaths(), flags);
        ran = RunIdentifiler(*project);
        // The released pointer now belongs to the static member, and TearDownTestSuite deletes it.
        trisomy = RunTrisomy(*project).release();
    }
    static void TearDownTestSuite()
    {
        // Objects go in reverse order of their creation: the trisomy run first, because it was
        // built from samples of the project, and the program folder last.
        delete trisomy;
        delete project;
        delete messages;
        delete folder;
    }

    // Compares display names in unit order and returns the first match. A missing name gives
    // nullptr, so callers assert on the result before they use it.
    static const ClTrisomyUnit *Unit(const std::string &displayName)
    {
        for (const ClTrisomyUnit *unit : trisomy->GetVector())
            if (unit->GetSample()->GetDisplayName(false) == displayName)
                return unit;
        return nullptr;
    }

    // The called allele names of marker m (peaks not deleted, named).
    static std::set<std::string> CalledNames(const ClSample &sample, int m)
    {
        // A set counts a name once however many peaks carry it, so its size is the number of
        // different alleles called.
        std::set<std::string> names;
        for (const St_AllelePeak *p : sample.AlleleData.MarkerPeaks[size_t(m)])
            if (!p->Deleted && p->QualityClass != qcUndetermined && p->AlleleName[0])
                names.insert(p->AlleleName);
        return names;
    }

    static inline TempProgramFolder *folder = nullptr;
    static inline ClRecordingMessageSink *messages = nullptr;
    static inline ClProject *project = nullptr;
    static inline ClTrisomy *trisomy = nullptr;
    // Both counts start at 0, so a set-up that did not load or analyse the plate fails the
    // ASSERT_EQ checks against 1.
    static inline int loaded = 0, ran = 0;
};

TEST_F(TrisomyRealRunTest, BuildsOneStatisticPerMarkerWithFiniteResults)
{
    ASSERT_EQ(loaded, 1);
    ASSERT_EQ(ran, 1);
    ASSERT_EQ(trisomy->GetCount(), 4);
    const int markers = project->Panel.Loci.GetCount();
    ASSERT_EQ(trisomy->GetMarkerStatCount(), markers);
    int points = 0;
    for (int m = 0; m < markers; ++m) {
        const St_TrisomyMarkerStat &stat = trisomy->GetMarkerStat(m);
        // Compares pointers, not titles: statistic m must refer to the panel's own locus m. The
        // other tests rely on this shared index when they move between panel, statistics and
        // units.
        EXPECT_EQ(stat.locus, project->Panel.Loci.GetItem(m));
        EXPECT_EQ(stat.x.size(), stat.labels.size());
        points += int(stat.x.size());
        for (float v : stat.y)
            EXPECT_TRUE(std::isfinite(v));
    }
    // Without at least one point the loops over stat.y would have checked nothing and still
    // passed.
    EXPECT_GT(points, 0);
    for (const ClTrisomyUnit *unit : trisomy->GetVector()) {
        // This has to be an ASSERT, since the loop below indexes the per-marker vectors up to the
        // panel's marker count.
        ASSERT_EQ(unit->GetTypes().size(), size_t(markers));
        for (int m = 0; m < markers; ++m) {
            EXPECT_TRUE(std::isfinite(unit->GetRatioScores()[size_t(m)]));
            EXPECT_TRUE(std::isfinite(unit->GetTScores()[size_t(m)]));
            EXPECT_LE(unit->GetTScores()[size_t(m)], TrisomyScoreCap);
        }
    }
}

// Runs FitTrimmedSlope and the plain reference on the same data and requires identical results:
// return value, slope bits, and the point vectors left behind, including their order.
TEST_F(TrisomyRealRunTest, TrimmedFitsOfEveryMarkerMatchThePlainScan)
{
    ASSERT_EQ(ran, 1);
    int compared = 0;
    for (int m = 0; m < trisomy->GetMarkerStatCount(); ++m) {
        const St_TrisomyMarkerStat &stat = trisomy->GetMarkerStat(m);
        // The marker's points, its normal ones, and the normal ones of a plate
        // holding the four runs 30 times over.
        std::vector<float> nx, ny, px, py;
        for (size_t i = 0; i < stat.x.size(); ++i)
            if (stat.labels[i] == 1) {
                nx.push_back(stat.x[i]);
                ny.push_back(stat.y[i]);
            }
        // Each normal point appears 30 times, so 4 points become 120. This tests larger inputs and
        // many equal values, where a different handling of ties would show up in the order of the
        // points.
        for (int k = 0; k < 30; ++k) {
            px.insert(px.end(), nx.begin(), nx.end());
            py.insert(py.end(), ny.begin(), ny.end());
        }
        // The pairs hold pointers to avoid copying, and are valid only while this marker's vectors
        // live.
        const std::pair<const std::vector<float> *, const std::vector<float> *> sets[] = {
            {&stat.x, &stat.y}, {&nx, &ny}, {&px, &py}};
        for (const auto &[x, y] : sets)
            for (int exponential = 0; exponential < 2; ++exponential) {
                const St_PlainTrimmedFit plain = PlainTrimmedFit(*x, *y, 0.5f, 0.0f, exponential);
                // The fit works on its arguments in place, so it gets copies; the originals are
                // needed again for the second value of exponential.
                std::vector<float> fx = *x, fy = *y;
                float slope = 0;
                EXPECT_EQ(FitTrimmedSlope(fx, fy, 0.5f, slope, exponential), plain.result);
                // The bytes are compared because == would accept 0.0 for -0.0 and would reject two
                // identical NaN values.
                EXPECT_EQ(std::memcmp(&slope, &plain.slope, sizeof slope), 0) << "marker " << m;
                EXPECT_EQ(fx, plain.x) << "marker " << m;
                EXPECT_EQ(fy, plain.y) << "marker " << m;
                compared += x->size() > 2;
            }
    }
    // A marker adds at most 6, from three sets in two modes, and only sets of more than two points
    // count. Passing 20 therefore takes at least four markers with enough data.
    EXPECT_GT(compared, 20);
}

TEST_F(TrisomyRealRunTest, LadderMarkersWithFourOrMoreAllelesAreUnknown)
{
    const ClTrisomyUnit *ladder = Unit("Identifiler LADDER.fsa");
    ASSERT_NE(ladder, nullptr);
    int unknown = 0;
    for (size_t m = 0; m < ladder->GetPeaks().size(); ++m)
        if (ladder->GetPeaks()[m].size() >= 4) {
            EXPECT_EQ(ladder->GetCellText(trcTrisomyType, int(m)), "Unknown") << m;
            EXPECT_EQ(ladder->GetCellText(trcAlleleCount, int(m)), ">3") << m;
            ++unknown;
        }
    // Guards against a ladder with too few crowded markers, for which the loop would pass without
    // testing much.
    EXPECT_GT(unknown, 8);
}

TEST_F(TrisomyRealRunTest, PositiveControlTypesAgreeWithItsCalls)
{
    const ClTrisomyUnit *positive = Unit("Positive Control.fsa");
    ASSERT_NE(positive, nullptr);
    const ClSample &sample = *positive->GetSample();
    for (int m = 0; m < int(positive->GetPeaks().size()); ++m) {
        const size_t called = CalledNames(sample, m).size();
        const En_TrisomyType type = positive->GetType(m);
        SCOPED_TRACE(project->Panel.Loci.GetItem(m)->GetMarkerTitle());
        // Holds for every marker, including those with no called name, which neither branch below
        // covers.
        EXPECT_NE(type, ttTriallelic);
        if (called == 1) {
            EXPECT_EQ(positive->GetCellText(trcTrisomyType, m), "1");
        } else if (called == 2) {
            // Two called names do not fix the balance of their peaks, so the even type and both
            // doubled types are accepted.
            EXPECT_TRUE(type == ttNormal || type == ttShorterDouble || type == ttLongerDouble) << int(type);
        }
    }
}

// At allele calling this run shows two alleles or one per marker, so no
// marker has three passing alleles; the rule is checked both ways.
TEST_F(TrisomyRealRunTest, MixtureShowsThreeAllelesExactlyWhereThreePassTheLimits)
{
    const ClTrisomyUnit *mixture = Unit("MIX05case2_victim.fsa");
    ASSERT_NE(mixture, nullptr);
    const ClSample &sample = *mixture->GetSample();
    int twoAlleleMarkers = 0;
    for (int m = 0; m < int(mixture->GetPeaks().size()); ++m) {
        SCOPED_TRACE(project->Panel.Loci.GetItem(m)->GetMarkerTitle());
        int tallest = 0;
        std::vector<int> heights;
        for (const St_AllelePeak *p : sample.AlleleData.MarkerPeaks[size_t(m)])
            if (!p->Deleted && p->AlleleName[0] && p->QualityClass != qcUndetermined) {
                heights.push_back(p->Height);
                tallest = std::max(tallest, p->Height);
            }
        // Recomputes the limits from the sample's peaks, independently of the unit. With a tallest
        // peak of 1000, one of 350 passes and one of 250 fails; with a tallest of 200, a peak of
        // 90 clears the share but fails the fixed limit of 100.
        const auto passing = std::count_if(heights.begin(), heights.end(), [&](int h) {
            return h > 100 && float(h) > 0.3f * float(tallest);
        });
        const std::string type = mixture->GetCellText(trcTrisomyType, m);
        // An equivalence, so it fails both when three passing alleles get another type and when
        // fewer than three get one of these. "Unknown" belongs here because four or more alleles
        // give it.
        EXPECT_EQ(passing >= 3, type == "1:1:1" || type == "Unknown") << type;
        if (passing < 3) {
            EXPECT_EQ(mixture->GetPeaks()[size_t(m)].size(), size_t(passing));
        }
        twoAlleleMarkers += passing == 2;
    }
    EXPECT_EQ(twoAlleleMarkers, 15);
}

TEST_F(TrisomyRealRunTest, ReportRowsOfThePositiveControl)
{
    ClTrisomyReportTable table;
    const St_TrisomyReportSettings classic(0);
    table.Build(trisomy, &project->Panel, classic);
    const int markers = project->Panel.Loci.GetCount();
    // Two header rows plus one row per unit; two leading columns plus five contents per marker.
    ASSERT_EQ(table.GetRowCount(), 2 + 4);
    ASSERT_EQ(table.GetColCount(), 2 + 5 * markers);
    const ClTrisomyUnit *positive = Unit("Positive Control.fsa");
    const int row = table.FindUnitRow(positive);
    // Rows 0 and 1 are headers, so this rejects a header row as well as the -1 returned for a unit
    // not found.
    ASSERT_GE(row, 2);
    EXPECT_EQ(table.At(1, row).text, "Positive Control.fsa");
    // A null type means the type is not checked for that marker.
    struct Case {
        const char *marker;
        const char *count, *type, *names;
    } cases[] = {
        {"D8S1179", "1", "1", "13"}, {"D21S11", "1", "1", "30"}, {"TH01", "2", nullptr, "8:9.3"},
        {"FGA", "2", nullptr, "23:24"}, {"AMEL", "1", "1", "1"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.marker);
        int m = 0;
        while (m < markers && project->Panel.Loci.GetItem(m)->GetMarkerTitle() != c.marker)
            ++m;
        ASSERT_LT(m, markers);
        // First column of the marker's block: marker 2, for example, starts at 2 + 5 * 2 = 12. The
        // offsets below follow the content order count, type, name, height, score.
        const int first = 2 + 5 * m;
        // Tests only the start of the title, because the table adds a suffix when a marker's
        // statistic failed.
        EXPECT_EQ(table.At(first, 0).text.rfind(c.marker, 0), 0u);
        EXPECT_EQ(table.At(first, 1).text, "#Allele");
        EXPECT_EQ(table.At(first, row).text, c.count);
        if (c.type) {
            EXPECT_EQ(table.At(first + 1, row).text, c.type);
        }
        EXPECT_EQ(table.At(first + 2, row).text, c.names);
        EXPECT_EQ(table.At(first + 4, row).text.empty(), std::string(c.count) == "1"); // a score from two alleles on
    }
}

} // namespace
