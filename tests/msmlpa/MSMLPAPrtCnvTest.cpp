// The MS-MLPA model on the copy-number runs: K6 the reference of a group of
// all seven runs, one bin per assay peak; the copy-variable probes' ratios
// over the fixed-copy ratios of their assay, runs compared with themselves,
// and digested copies of K6 with chosen probe peaks scaled down.

#include "PrtCnvRuns.h"

#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "settings/DataProcOption.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// Published copy numbers of the copy-variable locus 2 (assays 2 and 4).
const int Locus2Copies[7] = {6, 5, 5, 3, 2, 2, 2};
// Run indices count from 0, so K6 is entry 5 of the run and copy-number tables.
constexpr int K6 = 5, K7 = 6;
constexpr int SiteCount = PrtCnvSiteCount;
// Site indices in panel order. The fourth assay has its four fixed-copy probes at 6 to 9 and the
// variable one at 10.
constexpr int Prt2Control = 2, Prt2Variable = 3, Prt4FirstControl = 6, Prt4Variable = 10;

// The seven runs sized and allele-called, as the project holds them at stage 1.
class PrtCnvProject : public testing::Test {
protected:
    // The standard and the panel come first because each run is loaded with them. The suite owns
    // all of these objects through raw pointers.
    static void SetUpTestSuite()
    {
        standard = MakeGS600Standard().release();
        panel = MakePrtCnvPanel().release();
        for (int k = 0; k < 7; ++k)
            runs[k] = LoadRun(PrtCnvRunFiles[k]).release();
    }
    static void TearDownTestSuite()
    {
        // Taken by reference, so that the array's own entry is cleared and not a copy of it. The
        // runs are deleted before the panel and standard they were loaded with.
        for (ClSample *&run : runs) {
            delete run;
            run = nullptr;
        }
        delete panel;
        delete standard;
        panel = nullptr;
        standard = nullptr;
    }
    void SetUp() override
    {
        saved = MSMLPAConfig();
        MSMLPAConfig() = St_MSMLPAConfig();
    }
    void TearDown() override { MSMLPAConfig() = saved; }

    static std::unique_ptr<ClSample> LoadRun(const std::string &file) { return LoadPrtCnvRun(file, panel, standard); }

    // The group of K6 over all seven runs, compared.
    static void BuildK6Group(ClMSMLPA_Set &set)
    {
        // K6 is named as reference and is also among the members. It still gets a single unit, as
        // the count of seven in the quotient test shows.
        St_MSMLPA_SampleGroup group{runs[K6], {}};
        for (ClSample *run : runs)
            group.Members.push_back(run);
        set.BuildGroups({group});
        set.Recompute(nullptr);
    }

    static float Ratio(const ClMSMLPA_Unit &unit, int site) { return unit.GetCompareDataList().GetItem(site)->Ratio; }

    static inline ClSizeStandard *standard = nullptr;
    static inline ClPanel *panel = nullptr;
    static inline ClSample *runs[7] = {};

private:
    St_MSMLPAConfig saved;
};

TEST_F(PrtCnvProject, Locus2ProbesFollowTheCopyNumberQuotient)
{
    // Per run: the copy-number quotient against K6 and the measured quotients
    // of prt2 (197.9 bp over 194.9) and prt4 (280.6 bp over the mean of its
    // four fixed-copy probes), without and with slope correction. The high
    // copy numbers read compressed (6 against 2 as about 2.6).
    struct St_Run {
        float quotient;
        // The first index is the slope flag used as 0 or 1, the second the assay.
        float measured[2][2]; // [slope][prt2, prt4]
    };
    const St_Run table[7] = {
        {3.0f, {{2.619f, 2.569f}, {2.659f, 2.780f}}}, {2.5f, {{2.150f, 2.230f}, {2.179f, 2.386f}}},
        {2.5f, {{2.233f, 2.256f}, {2.258f, 2.371f}}}, {1.5f, {{1.450f, 1.477f}, {1.481f, 1.704f}}},
        {1.0f, {{0.983f, 1.040f}, {0.998f, 1.121f}}}, {1.0f, {{1.000f, 1.000f}, {1.000f, 1.000f}}},
        {1.0f, {{0.960f, 1.037f}, {0.965f, 1.056f}}},
    };
    for (const bool slope : {false, true}) {
        ClMSMLPA_Set set;
        set.Options.DoSlopeCorrection = slope;
        BuildK6Group(set);
        ASSERT_EQ(set.GetGroupCount(), 1);
        ASSERT_EQ(set.GetGroup(0)->GetUnitCount(), 7);
        for (int k = 0; k < 7; ++k) {
            ClMSMLPA_Unit *unit = set.FindUnit(runs[k]);
            ASSERT_NE(unit, nullptr);
            ASSERT_EQ(unit->GetCompareDataList().GetCount(), SiteCount);
            // Ties the table to the copy numbers: K1 has 6 copies against 2 in K6, which gives
            // 3.0.
            EXPECT_FLOAT_EQ(table[k].quotient, float(Locus2Copies[k]) / float(Locus2Copies[K6]));
            float prt4Control = 0.0f;
            // Adds a quarter of each of the four control ratios, which is their mean.
            for (int i = Prt4FirstControl; i < Prt4Variable; ++i)
                prt4Control += Ratio(*unit, i) / 4.0f;
            // Dividing by the fixed-copy ratio of the same assay takes out how strongly that assay
            // amplified in the run as a whole, and leaves the copy-number quotient.
            const float measured[2] = {Ratio(*unit, Prt2Variable) / Ratio(*unit, Prt2Control),
                                       Ratio(*unit, Prt4Variable) / prt4Control};
            for (int a = 0; a < 2; ++a) {
                const char *probe = a == 0 ? " prt2 197.9 bp" : " prt4 280.6 bp";
                // The first check pins the measured value closely, the second holds it within 15
                // percent of the expected quotient. The furthest off is K1's prt4 without slope
                // correction: 2.569 / 3.0 is about 0.86.
                EXPECT_NEAR(measured[a], table[k].measured[slope][a], 0.01f)
                    << "K" << k + 1 << probe << (slope ? ", slope-corrected" : "");
                EXPECT_NEAR(measured[a] / table[k].quotient, 1.0f, 0.15f)
                    << "K" << k + 1 << probe << ": " << measured[a] << " for " << table[k].quotient;
            }
            // A fitted model exists exactly when slope correction is on. Dye 4 has none in either
            // case.
            EXPECT_EQ(unit->GetSlopeFit(0)->GetModel() != nullptr, slope) << "K" << k + 1;
            EXPECT_EQ(unit->GetSlopeFit(4)->GetModel(), nullptr) << "the size standard's dye";
        }
    }
}

TEST_F(PrtCnvProject, ARunComparedWithItself)
{
    for (const uint8_t type : {matPromoterMethylation, matGenomicImprinting}) {
        ClMSMLPA_Set set;
        set.Options.AnalysisType = type;
        BuildK6Group(set);
        // Replaces the group of seven with two groups whose references are not listed as members.
        // The reference still gets a unit, compared with its own trace, and that unit is what the
        // test reads.
        set.BuildGroups({{runs[K6], {runs[0]}}, {runs[K7], {runs[1]}}});
        set.Recompute(nullptr);
        const ClMSMLPA_Unit *k6 = set.GetGroup(0)->GetReferenceUnit();
        for (int i = 0; i < SiteCount; ++i) {
            EXPECT_FLOAT_EQ(Ratio(*k6, i), 1.0f) << "site " << i;
            // A ratio of 1.0 lies above both the 0.30 and the 0.70 limit, hence "2" for imprinting
            // and "+" for promoter methylation.
            EXPECT_EQ(k6->GetStatusCode(k6->GetStatus(i)), type == matGenomicImprinting ? "2" : "+");
        }
        // K7 (locus 1 at 2 copies) has no peak of locus 1 (140.8 and 232.7 bp):
        // neither trace has one there.
        const ClMSMLPA_Unit *k7 = set.GetGroup(1)->GetReferenceUnit();
        for (int i = 0; i < SiteCount; ++i) {
            const bool missing = i == 0 || i == 5;
            EXPECT_EQ(k7->GetCompareDataList().GetItem(i)->ComparePeak == nullptr, missing) << "K7 site " << i;
            EXPECT_EQ(k7->GetStatusCode(k7->GetStatus(i)),
                      missing ? "?" : type == matGenomicImprinting ? "2" : "+") << "K7 site " << i;
            if (!missing) {
                // Sites without a peak are left out here, as their status "?" stands for missing
                // data and no ratio is expected of them.
                EXPECT_FLOAT_EQ(Ratio(*k7, i), 1.0f) << "K7 site " << i;
            }
        }
    }
}

TEST_F(PrtCnvProject, DigestedCopiesOfARealRun)
{
    // A fresh load, because the traces are changed below and runs[K6] has to stay intact as the
    // reference.
    auto copy = LoadRun(PrtCnvRunFiles[K6]);
    // The copy comes from the same file as the reference, so it is given a path of its own to tell
    // the two apart.
    copy->Path = "K6 digested";
    struct St_Scale {
        int site;
        float factor;
        const char *imprinting, *promoter;
    };
    // With limits at 0.30 and 0.70, a factor of 0.5 is one allele for imprinting but methylated
    // for the promoter type. Factors 0.25 and 0 fall below 0.30 in both.
    const St_Scale scales[] = {{1, 0.5f, "1", "+"}, {4, 0.25f, "0", "-"}, {7, 0.0f, "0", "-"}};
    // Flattens the loci in panel order, so that a position in this list is the site index used in
    // the scale table.
    const std::vector<St_Allele *> bins = [] {
        std::vector<St_Allele *> list;
        for (ClLocus *locus : panel->Loci.GetVector())
            for (St_Allele *bin : locus->GetVector())
                list.push_back(bin);
        return list;
    }();
    DynMatrix &traces = copy->AlleleData.Traces;
    for (const St_Scale &s : scales) {
        const St_AllelePeak *peak = nullptr;
        // Finds the called peak of the first dye within 0.5 bp of the bin. Its start and end mark
        // the stretch of trace to scale.
        for (const St_AllelePeak *p : copy->AlleleData.AllelePeaks.GetVector())
            if (p->Dye == 0 && std::fabs(p->Size - bins[size_t(s.site)]->Size) < 0.5f)
                peak = p;
        ASSERT_NE(peak, nullptr) << "site " << s.site;
        // Both ends belong to the peak, and the range is clipped to the trace so that a peak at
        // the border does not write outside the row.
        for (int x = std::max(0, peak->Start); x <= std::min(traces.GetColCount() - 1, peak->End); ++x)
            traces.GetRow(0)[x] *= s.factor;
    }
    std::vector<int> standardSizes;
    for (const St_Point &p : copy->MatchedPoints)
        standardSizes.push_back(p.y);
    const St_DataProcOption options = PrtCnvOptions();
    const uint8_t dyeMask[5] = {1, 0, 0, 0, 0};
    // The called peaks still describe the unscaled trace, so the alleles are called again, and the
    // mask limits this to the one dye that was changed.
    copy->AlleleData.CallDyeAlleles(panel, copy->Status.StandardDye, standardSizes, copy->Status.SampleType, options,
                                    copy->Status.DyeFlags, PrtCnvAnalysisType, nullptr, dyeMask);
    for (const bool slope : {false, true})
        for (const uint8_t type : {matGenomicImprinting, matPromoterMethylation}) {
            ClMSMLPA_Set set;
            set.Options.DoSlopeCorrection = slope;
            set.Options.AnalysisType = type;
            set.BuildGroups({{runs[K6], {copy.get()}}});
            set.Recompute(nullptr);
            const ClMSMLPA_Unit *unit = set.FindUnit(copy.get());
            ASSERT_NE(unit, nullptr);
            for (const St_Scale &s : scales) {
                EXPECT_EQ(unit->GetStatusCode(unit->GetStatus(s.site)),
                          type == matGenomicImprinting ? s.imprinting : s.promoter)
                    << "site " << s.site << " scaled to " << s.factor << ", ratio " << Ratio(*unit, s.site)
                    << (slope ? " with" : " without") << " slope correction";
                // Slope correction shifts the ratios, so the scale factor is expected back only
                // without it. The status has to be right either way.
                if (!slope) {
                    EXPECT_NEAR(Ratio(*unit, s.site), s.factor, 0.05f) << "site " << s.site;
                }
            }
            // Exactly zero, with an unmethylated status and not "?": the reference has a peak here
            // and the copy has lost it.
            EXPECT_EQ(Ratio(*unit, 7), 0.0f) << "the lost peak is a result, not missing data";
        }
}

} // namespace
