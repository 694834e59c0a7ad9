// Speed of the Fourier transforms behind the smoothing on each butterfly path:
// the baseline build's and, where the processor has it, AVX2.
#include "wavemill/FourierSmooth.h"

#include "common/AbifTestTraces.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using namespace wavemill;

bool PathAvailable(benchmark::State &state, EFourierPath path)
{
    if (path == EFourierPath::Avx2 && BestFourierPath() != EFourierPath::Avx2) {
        state.SkipWithError("no AVX2 on this processor");
        return false;
    }
    return true;
}

// A forward and an inverse transform of n points, which keeps the values as
// they are.
void BM_FourierTransformPair(benchmark::State &state)
{
    const EFourierPath path = static_cast<EFourierPath>(state.range(0));
    const int64_t n = state.range(1);
    if (!PathAvailable(state, path))
        return;
    St_FourierPlan forward, inverse;
    MakeFourierPlans(n, forward, inverse);
    std::vector<St_ComplexF> x(static_cast<size_t>(n));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = St_ComplexF{static_cast<float>(std::sin(0.01 * i) * 1000), static_cast<float>(i % 17)};
    for (auto _ : state) {
        FourierTransform(x.data(), forward, path);
        FourierTransform(x.data(), inverse, path);
        benchmark::DoNotOptimize(x.data());
    }
}
BENCHMARK(BM_FourierTransformPair)
    ->ArgNames({"avx2", "n"})
    ->ArgsProduct({{int(EFourierPath::Baseline), int(EFourierPath::Avx2)}, {1024, 16384}})
    ->Unit(benchmark::kMicrosecond);

// The block smoothing of the first two dyes of the real ladder run (13 450
// scans), on a fresh copy each time (made outside the timed part).
void BM_SmoothFastFFTPath(benchmark::State &state)
{
    const EFourierPath path = static_cast<EFourierPath>(state.range(0));
    if (!PathAvailable(state, path))
        return;
    const St_AbifTestRun run = LoadAbifTestRun(IdentifilerRunPaths()[0]);
    const std::vector<float> a(run.channels[0].begin(), run.channels[0].end());
    const std::vector<float> b(run.channels[1].begin(), run.channels[1].end());
    std::vector<float> re, im;
    for (auto _ : state) {
        state.PauseTiming();
        re = a;
        im = b;
        state.ResumeTiming();
        SmoothFastFFT(static_cast<int32_t>(re.size()), re.data(), im.data(), 0.75f, 1.0f, 2, path);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_SmoothFastFFTPath)->ArgNames({"avx2"})->Arg(int(EFourierPath::Baseline))->Arg(int(EFourierPath::Avx2))->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
