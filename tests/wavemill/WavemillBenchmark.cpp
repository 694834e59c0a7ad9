// Speed of the wavemill exports that the program calls, on the traces of a
// real run (5 dyes of 13 450 scans).
#include "wavemill/wavemill.h"

#include "common/AbifTestTraces.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

using Channels = std::vector<std::vector<float>>;

const Channels &LadderChannels()
{
    // The static is filled on the first call and kept until the program ends, so the run is loaded
    // once and the returned reference stays valid.
    static const Channels channels = [] {
        Channels c;
        for (const std::vector<int16_t> &raw : LoadAbifTestRun(IdentifilerRunPaths()[0]).channels)
            c.emplace_back(raw.begin(), raw.end());
        return c;
    }();
    return channels;
}

// Channel k of the run repeated to the given length.
std::vector<float> Trace(size_t k, size_t length)
{
    const std::vector<float> &source = LadderChannels()[k];
    std::vector<float> t(length);
    // The index wraps around: of 16384 scans from a channel of 13450, the last 2934 repeat its
    // beginning. An empty channel would make this a division by zero.
    for (size_t i = 0; i < length; ++i)
        t[i] = source[i % source.size()];
    return t;
}

// The channels as the colour correction gets them: smoothed, baseline removed.
const Channels &ProcessedChannels()
{
    // Works on a copy, because the exports below rewrite their arrays and LadderChannels must keep
    // the raw traces for the other benchmarks.
    static const Channels channels = [] {
        Channels c = LadderChannels();
        // The length of channel 0 is used for all channels, so they must be equally long.
        const int n = static_cast<int>(c[0].size());
        // Smooth_FastFFT takes traces in pairs and refuses a null partner, so the fifth channel is
        // paired with zeros.
        std::vector<float> zero(c[0].size(), 0.0f);
        Smooth_FastFFT(n, c[0].data(), c[1].data(), 0.75f, 1.0f, 2);
        Smooth_FastFFT(n, c[2].data(), c[3].data(), 0.75f, 1.0f, 2);
        Smooth_FastFFT(n, c[4].data(), zero.data(), 0.75f, 1.0f, 2);
        // The baseline comes off after the smoothing, in place, which gives the order described
        // above.
        for (std::vector<float> &t : c)
            BXFrag_BaseLine(t.data(), n, 0, 30, 1000);
        return c;
    }();
    return channels;
}

void BM_FFTSmooth(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<float> a = Trace(0, n), b = Trace(1, n);
    std::vector<float> re, im;
    for (auto _ : state) {
        // The export overwrites its input. Without fresh copies, every round after the first would
        // smooth a trace that is already smooth; the copying is kept out of the measured time.
        state.PauseTiming();
        re = a;
        im = b;
        state.ResumeTiming();
        FFTSmooth(static_cast<int>(n), re.data(), im.data(), 0.8f, 2);
        // Makes the result count as used, so that the optimiser cannot drop the work.
        benchmark::DoNotOptimize(re.data());
    }
}
// 13450 is the real run length and no power of two, while 16384 is 2 to the power of 14; the pair
// shows what the odd length costs.
BENCHMARK(BM_FFTSmooth)->Arg(13450)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_Smooth_FastFFT(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<float> a = Trace(0, n), b = Trace(1, n);
    std::vector<float> re, im;
    for (auto _ : state) {
        state.PauseTiming();
        re = a;
        im = b;
        state.ResumeTiming();
        // Uses the same traces and lengths as BM_FFTSmooth, so the two timings can be compared
        // directly.
        Smooth_FastFFT(static_cast<int>(n), re.data(), im.data(), 0.75f, 1.0f, 2);
        benchmark::DoNotOptimize(re.data());
    }
}
BENCHMARK(BM_Smooth_FastFFT)->Arg(13450)->Arg(16384)->Unit(benchmark::kMillisecond);

void BM_BXRemoveSpike(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<float> source = Trace(4, n);
    std::vector<float> t;
    for (auto _ : state) {
        state.PauseTiming();
        // The spikes have to be put back each round, since a repaired trace would no longer
        // exercise the repair.
        t = source;
        state.ResumeTiming();
        BXRemoveSpike(t.data(), static_cast<int>(n));
        benchmark::DoNotOptimize(t.data());
    }
    // Hands the length to the complexity fit, which relates it to the measured time.
    state.SetComplexityN(state.range(0));
}
// The longer trace is the channel repeated exactly four times, so its content stays alike while
// the length grows. Linear behaviour shows as about four times the time, quadratic as sixteen.
BENCHMARK(BM_BXRemoveSpike)->Arg(13450)->Arg(4 * 13450)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BXFrag_BaseLine(benchmark::State &state)
{
    const size_t n = static_cast<size_t>(state.range(0));
    const std::vector<float> source = Trace(4, n);
    std::vector<float> t;
    for (auto _ : state) {
        state.PauseTiming();
        // Restored each round, as otherwise the baseline would be taken from a trace that has
        // already lost it.
        t = source;
        state.ResumeTiming();
        BXFrag_BaseLine(t.data(), static_cast<int>(n), 0, 30, 1000);
        benchmark::DoNotOptimize(t.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BXFrag_BaseLine)->Arg(13450)->Arg(4 * 13450)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_BXFrag_RefineMatrix(benchmark::State &state)
{
    Channels c;
    std::vector<float *> rows;
    for (auto _ : state) {
        state.PauseTiming();
        // The first call also loads, smooths and corrects the run, which therefore falls into the
        // paused time.
        c = ProcessedChannels();
        // Assigning to c may reallocate its vectors, so the row pointers are collected anew after
        // each copy.
        rows.clear();
        for (std::vector<float> &t : c)
            rows.push_back(t.data());
        state.ResumeTiming();
        BXFrag_RefineMatrix(rows.data(), 5, static_cast<int>(c[0].size()), 0, 10, 10, 1);
        benchmark::DoNotOptimize(rows.data());
    }
}
BENCHMARK(BM_BXFrag_RefineMatrix)->Unit(benchmark::kMillisecond);

// Points around one peak of the standard dye, as the saturation repair and
// peak fitting pass them.
struct St_PeakPoints {
    // The same points twice, as doubles and as integers, so that the float and integer fits get
    // matching input.
    std::vector<double> x, y;
    std::vector<int32_t> xi, yi;
    double centre = 0;
};

St_PeakPoints PeakPoints(int half)
{
    const std::vector<float> &t = ProcessedChannels()[4];
    size_t top = 0;
    // A top found between 1000 and 3999 leaves room for the points on both sides: with half = 8
    // they stay within 992 to 4007.
    for (size_t i = 1000; i < 4000; ++i)
        if (t[i] > t[top])
            top = i;
    St_PeakPoints p;
    p.centre = static_cast<double>(top);
    for (int d = -half; d <= half; ++d) {
        // A negative d wraps around in the cast, and the unsigned sum wraps back: top 1500 with d
        // = -8 gives 1492.
        const size_t at = top + static_cast<size_t>(d);
        p.x.push_back(static_cast<double>(at));
        p.y.push_back(t[at]);
        p.xi.push_back(static_cast<int32_t>(at));
        // The cast cuts off the fraction, so the integer heights can be up to one unit closer to
        // zero than those in y.
        p.yi.push_back(static_cast<int32_t>(t[at]));
    }
    return p;
}

void BM_LineFit_Float(benchmark::State &state)
{
    // Half a width of 8 gives 17 points. They are const and the fit only reads them, so no copy or
    // paused timing is needed.
    const St_PeakPoints p = PeakPoints(8);
    double c[2];
    for (auto _ : state)
        benchmark::DoNotOptimize(LineFit_Float(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), c, 0));
}
BENCHMARK(BM_LineFit_Float);

void BM_QuadraticFit_Float(benchmark::State &state)
{
    const St_PeakPoints p = PeakPoints(8);
    double c[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(QuadraticFit_Float(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), c, 0));
}
BENCHMARK(BM_QuadraticFit_Float);

void BM_QuadraticFit_Int(benchmark::State &state)
{
    // Takes the same 17 points as BM_QuadraticFit_Float, which makes the two number types
    // comparable.
    const St_PeakPoints p = PeakPoints(8);
    double c[3];
    for (auto _ : state)
        benchmark::DoNotOptimize(QuadraticFit_Int(p.xi.data(), p.yi.data(), static_cast<int>(p.xi.size()), c, 0));
}
BENCHMARK(BM_QuadraticFit_Int);

void BM_GaussFit_Float(benchmark::State &state)
{
    const St_PeakPoints p = PeakPoints(8);
    double g[3];
    for (auto _ : state) {
        // g carries the centre in and is writable by the fit, so it is set again to start each
        // round from the same value. The assignment is timed, but its cost is negligible.
        g[0] = p.centre;
        benchmark::DoNotOptimize(GaussFit_Float(p.x.data(), p.y.data(), static_cast<int>(p.x.size()), g, 0, 0));
    }
}
BENCHMARK(BM_GaussFit_Float);

} // namespace

// Supplies main, which runs the benchmarks that the BENCHMARK lines registered during static
// initialisation.
BENCHMARK_MAIN();
