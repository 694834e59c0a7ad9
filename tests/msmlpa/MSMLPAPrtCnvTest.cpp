// The MS-MLPA model on the copy-number runs: K6 the reference of a group of
// all seven runs, one bin per assay peak; the copy-variable probes' ratios
// over the fixed-copy ratios of their assay, runs compared with themselves,
// and digested copies of K6 with chosen probe peaks scaled down.

#include "tests/sample/SampleFixtures.h"

#include "app/config/FragConfig.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "tests/common/AbifTestTraces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int AnalysisTypeMLPA = 3;
const char *const RunFiles[7] = {
    "Multi_K1__230907PRT1-4test_A04_Dx.fsa", "Multi_K2__230907PRT1-4test_B04_Dx.fsa",
    "Multi_K3__230907PRT1-4test_C04_Dx.fsa", "Multi_K4__230907PRT1-4test_D04_Dx.fsa",
    "Multi_K5__230907PRT1-4test_E04_Dx.fsa", "Multi_K6__230907PRT1-4test_F04_Dx.fsa",
    "Multi_K7__230907PRT1-4test_G04_Dx.fsa",
};
// Published copy numbers of the copy-variable locus 2 (assays 2 and 4).
const int Locus2Copies[7] = {6, 5, 5, 3, 2, 2, 2};
constexpr int K6 = 5, K7 = 6;

// The sites in panel order: markers of the four assays by size, one bin per
// peak; control bins are the fixed-copy locus.
struct St_Bin {
    float size;
    bool control;
};
struct St_Assay {
    const char *name;
    std::vector<St_Bin> bins;
};
const St_Assay Assays[] = {
    {"prt1", {{140.8f, false}, {151.0f, true}}},
    {"prt2", {{194.9f, true}, {198.0f, false}}},
    {"prt3", {{228.2f, true}, {232.7f, false}}},
    {"prt4", {{265.2f, true}, {268.4f, true}, {271.6f, true}, {277.4f, true}, {280.7f, false}}},
};
constexpr int SiteCount = 11;
constexpr int Prt2Control = 2, Prt2Variable = 3, Prt4FirstControl = 6, Prt4Variable = 10;

std::unique_ptr<ClSizeStandard> MakeGS600Standard()
{
    auto standard = std::make_unique<ClSizeStandard>();
    standard->Name = "GS600 LIZ v2";
    standard->DyeIndex = 4;
    standard->Sizes = {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300,
                       314, 320, 340, 360, 380, 400, 414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
    standard->SIZESTDFLAG.assign(standard->Sizes.size(), 1);
    standard->SizeComments.assign(standard->Sizes.size(), "");
    standard->Heights.assign(standard->Sizes.size(), 0);
    standard->Widths.assign(standard->Sizes.size(), 0);
    standard->UpdateDisabledList();
    return standard;
}

std::unique_ptr<ClPanel> MakePrtPanel()
{
    auto panel = std::make_unique<ClPanel>();
    for (const St_Assay &assay : Assays) {
        ClLocus *locus = panel->Loci.Add(new ClLocus(assay.name, 0, true));
        int k = 0;
        for (const St_Bin &b : assay.bins) {
            auto *bin = new St_Allele;
            bin->SetLabel((std::string(assay.name) + "_" + std::to_string(++k)).c_str());
            bin->Size = bin->DefSize = b.size;
            bin->Control = b.control ? 1 : 0;
            locus->Add(bin);
        }
        locus->UpdateRange();
    }
    return panel;
}

// The seven runs sized and allele-called, as the project holds them at stage 1.
class PrtCnvProject : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        standard = MakeGS600Standard().release();
        panel = MakePrtPanel().release();
        for (int k = 0; k < 7; ++k)
            runs[k] = LoadRun(RunFiles[k]).release();
    }
    static void TearDownTestSuite()
    {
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
        saved = FragConfig.MSMLPA;
        FragConfig.MSMLPA = ClFragConfig::St_MSMLPAConfig();
    }
    void TearDown() override { FragConfig.MSMLPA = saved; }

    static std::unique_ptr<ClSample> LoadRun(const std::string &file)
    {
        auto sample = std::make_unique<ClSample>();
        if (!sample->LoadSampleFile(TestDataPath("runs/prt-cnv/" + file)))
            throw std::runtime_error("run not loaded: " + file);
        sample->Path = file;
        sample->Panel = panel;
        sample->SizeStandard = standard;
        St_DataProcOption options;
        SetDefaultsForAnalysisType(options, AnalysisTypeMLPA);
        if (!AnalyseSample(*sample, options, AnalysisTypeMLPA))
            throw std::runtime_error("run not sized: " + file);
        return sample;
    }

    // The group of K6 over all seven runs, compared.
    static void BuildK6Group(ClMSMLPA_Set &set)
    {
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
    ClFragConfig::St_MSMLPAConfig saved;
};

TEST_F(PrtCnvProject, Locus2ProbesFollowTheCopyNumberQuotient)
{
    // Per run: the copy-number quotient against K6 and the measured quotients
    // of prt2 (197.9 bp over 194.9) and prt4 (280.6 bp over the mean of its
    // four fixed-copy probes), without and with slope correction. The high
    // copy numbers read compressed (6 against 2 as about 2.6).
    struct St_Run {
        float quotient;
        float measured[2][2]; // [slope][prt2, prt4]
    };
    const St_Run table[7] = {
        {3.0f, {{2.589f, 2.600f}, {2.629f, 2.819f}}}, {2.5f, {{2.150f, 2.230f}, {2.179f, 2.386f}}},
        {2.5f, {{2.202f, 2.302f}, {2.225f, 2.411f}}}, {1.5f, {{1.450f, 1.477f}, {1.481f, 1.704f}}},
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
            EXPECT_FLOAT_EQ(table[k].quotient, float(Locus2Copies[k]) / float(Locus2Copies[K6]));
            float prt4Control = 0.0f;
            for (int i = Prt4FirstControl; i < Prt4Variable; ++i)
                prt4Control += Ratio(*unit, i) / 4.0f;
            const float measured[2] = {Ratio(*unit, Prt2Variable) / Ratio(*unit, Prt2Control),
                                       Ratio(*unit, Prt4Variable) / prt4Control};
            for (int a = 0; a < 2; ++a) {
                const char *probe = a == 0 ? " prt2 197.9 bp" : " prt4 280.6 bp";
                EXPECT_NEAR(measured[a], table[k].measured[slope][a], 0.01f)
                    << "K" << k + 1 << probe << (slope ? ", slope-corrected" : "");
                EXPECT_NEAR(measured[a] / table[k].quotient, 1.0f, 0.15f)
                    << "K" << k + 1 << probe << ": " << measured[a] << " for " << table[k].quotient;
            }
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
        set.BuildGroups({{runs[K6], {runs[0]}}, {runs[K7], {runs[1]}}});
        set.Recompute(nullptr);
        const ClMSMLPA_Unit *k6 = set.GetGroup(0)->GetReferenceUnit();
        for (int i = 0; i < SiteCount; ++i) {
            EXPECT_FLOAT_EQ(Ratio(*k6, i), 1.0f) << "site " << i;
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
                EXPECT_FLOAT_EQ(Ratio(*k7, i), 1.0f) << "K7 site " << i;
            }
        }
    }
}

TEST_F(PrtCnvProject, DigestedCopiesOfARealRun)
{
    auto copy = LoadRun(RunFiles[K6]);
    copy->Path = "K6 digested";
    struct St_Scale {
        int site;
        float factor;
        const char *imprinting, *promoter;
    };
    const St_Scale scales[] = {{1, 0.5f, "1", "+"}, {4, 0.25f, "0", "-"}, {7, 0.0f, "0", "-"}};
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
        for (const St_AllelePeak *p : copy->AlleleData.AllelePeaks.GetVector())
            if (p->Dye == 0 && std::fabs(p->Size - bins[size_t(s.site)]->Size) < 0.5f)
                peak = p;
        ASSERT_NE(peak, nullptr) << "site " << s.site;
        for (int x = std::max(0, peak->Start); x <= std::min(traces.GetColCount() - 1, peak->End); ++x)
            traces.GetRow(0)[x] *= s.factor;
    }
    std::vector<int> standardSizes;
    for (const St_Point &p : copy->MatchedPoints)
        standardSizes.push_back(p.y);
    St_DataProcOption options;
    SetDefaultsForAnalysisType(options, AnalysisTypeMLPA);
    const uint8_t dyeMask[5] = {1, 0, 0, 0, 0};
    copy->AlleleData.CallDyeAlleles(panel, copy->Status.StandardDye, standardSizes, copy->Status.SampleType, options,
                                    copy->Status.DyeFlags, AnalysisTypeMLPA, nullptr, dyeMask);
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
                if (!slope) {
                    EXPECT_NEAR(Ratio(*unit, s.site), s.factor, 0.05f) << "site " << s.site;
                }
            }
            EXPECT_EQ(Ratio(*unit, 7), 0.0f) << "the lost peak is a result, not missing data";
        }
}

} // namespace
