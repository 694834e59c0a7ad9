// Speed of the SNP and AFLP cores: a SNP build with its calls, the re-cluster
// after a peak edit, an AFLP build with average linkage, and a re-cut.

#include "SNPFixtures.h"

#include "modules/clustering/aflp/AFLPClusterSet.h"
#include "modules/clustering/snp/SNPlexClusterArray.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// 96 SNaPshot samples over 40 SNPs, genotypes cycling through the three groups.
ClSNPTestProject MakeSNaPshot96x40()
{
    ClSNPTestProject project = ClSNPTestProject::SNaPshot(40);
    // The fixed seed gives the same heights in each run, which keeps timings comparable.
    std::mt19937 random(33);
    for (int q = 0; q < 96; ++q) {
        std::vector<St_TrianglePeak> peaks;
        for (int s = 0; s < 40; ++s) {
            // Genotype 2 has only the first allele's peak, 0 only the second's, and 1 has both at
            // half height. Markers 2s and 2s + 1 hold the two alleles of SNP s.
            const int genotype = (q + s) % 3;
            const int height = 500 + int(random() % 3000);
            if (genotype >= 1)
                peaks.push_back({project.BinSize(2 * s, 0), genotype == 2 ? height : height / 2, 3});
            if (genotype <= 1)
                peaks.push_back({project.BinSize(2 * s + 1, 0), genotype == 0 ? height : height / 2, 3});
        }
        project.AddSample(peaks);
    }
    return project;
}

void BM_SNPBuildAndCall(benchmark::State &state)
{
    ClSNPTestProject project = MakeSNaPshot96x40();
    St_SNPAnalysisOption option;
    for (auto _ : state) {
        // The model is made anew in each pass, so its construction and release are timed along
        // with the build.
        ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, [](int) { return true; });
        model.Build();
        // Reads the last sample of the last SNP, so the result is used.
        benchmark::DoNotOptimize(model.Clusters.GetItem(39)->GetItem(95)->genotype);
    }
}
BENCHMARK(BM_SNPBuildAndCall)->Unit(benchmark::kMillisecond);

// The model is built once outside the timing. The peak itself stays unchanged, so each pass
// repeats the same work.
void BM_SNPPeakEditRecluster(benchmark::State &state)
{
    ClSNPTestProject project = MakeSNaPshot96x40();
    St_SNPAnalysisOption option;
    ClSNPlexClusterArray model(project.Samples(), &option, project.analysisType, [](int) { return true; });
    model.Build();
    const ClSample *sample = project.samples[50].get();
    // Sample 50 is given 53 peaks, one for each of 40 SNPs and a second for its 13 heterozygous
    // ones, so index 30 exists.
    const St_AllelePeak *peak = sample->AlleleData.AllelePeaks.GetItem(30);
    for (auto _ : state)
        benchmark::DoNotOptimize(model.ReclusterEditedPeaks(sample, {peak}));
}
BENCHMARK(BM_SNPPeakEditRecluster)->Unit(benchmark::kMicrosecond);

// Each band is 0 or 1 with equal chance, and the fixed seed gives both AFLP benchmarks the same
// table.
std::vector<TAFLPProfile> RandomProfiles(int samples, int bins)
{
    std::mt19937 random(33);
    std::vector<TAFLPProfile> profiles(size_t(samples), TAFLPProfile(static_cast<size_t>(bins), 0));
    for (auto &profile : profiles)
        for (auto &bit : profile)
            bit = int32_t(random() & 1);
    return profiles;
}

void BM_AFLPBuildAndAverageClustering(benchmark::State &state)
{
    const std::vector<TAFLPProfile> profiles = RandomProfiles(384, 500);
    St_AFLPClusterOption option;
    option.linkage = 2;
    for (auto _ : state) {
        ClsAFLPClusterSet set;
        set.Build(profiles, {}, &option);
        set.Cluster();
        benchmark::DoNotOptimize(set.level);
    }
}
BENCHMARK(BM_AFLPBuildAndAverageClustering)->Unit(benchmark::kMillisecond);

void BM_AFLPReCut(benchmark::State &state)
{
    const std::vector<TAFLPProfile> profiles = RandomProfiles(384, 500);
    St_AFLPClusterOption option;
    option.linkage = 2;
    option.blockNumber = 10;
    ClsAFLPClusterSet set;
    set.Build(profiles, {}, &option);
    set.Cluster();
    for (auto _ : state) {
        // The set holds a pointer to the option and sees the change. Alternating between 10 and 30
        // blocks makes each pass a real re-cut of the tree built before the loop.
        option.blockNumber = option.blockNumber == 10 ? 30 : 10;
        set.Cluster();
        benchmark::DoNotOptimize(set.topCount);
    }
}
BENCHMARK(BM_AFLPReCut)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
