#pragma once
// Synthetic traces shared by the wavemill tests.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace wavemill_test {

constexpr int kScans = 6000;

// Noise of +-amplitude around 0 (deterministic).
inline std::vector<float> Noise(unsigned seed, int amplitude = 4)
{
    std::vector<float> v(kScans);
    unsigned state = seed;
    for (float &x : v) {
        state = state * 1103515245u + 12345u;
        x = static_cast<float>(static_cast<int>((state >> 16) % (2 * amplitude + 1)) - amplitude);
    }
    return v;
}

inline float Gauss(int d) { return std::exp(-static_cast<float>(d * d) / 18.0f); }

// Peaks of 1000 to 2800 at scans first, first + 200, ...
inline std::vector<int> PeakScans(int first, int count)
{
    std::vector<int> at;
    for (int i = 0; i < count; ++i)
        at.push_back(first + 200 * i);
    return at;
}

inline float Height(int i) { return 1000.0f + 100.0f * static_cast<float>((i * 7) % 19); }

// Each channel's peaks are mirrored as equally deep dips in the other (whole
// numbers, so the ratios are exactly -1): the leakage matrix is {1, -1; -1, 1}
// and cannot be inverted.
inline void MirroredChannels(std::vector<float> &a, std::vector<float> &b)
{
    a.assign(kScans, 3000.0f);
    b.assign(kScans, 3000.0f);
    const std::vector<int> atA = PeakScans(300, 14), atB = PeakScans(400, 14);
    for (size_t i = 0; i < atA.size(); ++i)
        for (int d = -30; d <= 30; ++d) {
            const float pa = std::round(Height(static_cast<int>(i)) * Gauss(d));
            a[static_cast<size_t>(atA[i] + d)] += pa;
            b[static_cast<size_t>(atA[i] + d)] -= pa;
            const float pb = std::round(Height(static_cast<int>(i) + 3) * Gauss(d));
            b[static_cast<size_t>(atB[i] + d)] += pb;
            a[static_cast<size_t>(atB[i] + d)] -= pb;
        }
}

// A four-dye sequencing run (channel order "ACGT"): one Gaussian peak per base
// in its letter's channel, bases spacing +-3 scans apart, on a baseline of 0
// with noise of +-3.
struct St_SequencingRun {
    std::vector<std::vector<float>> channels;
    std::string letters;
    std::vector<int32_t> positions;
    int scans = 0;

    std::vector<float *> Rows()
    {
        std::vector<float *> rows;
        for (std::vector<float> &c : channels)
            rows.push_back(c.data());
        return rows;
    }
};

inline St_SequencingRun SequencingRun(int bases, int spacing, unsigned seed, int lead = 200)
{
    St_SequencingRun run;
    run.scans = lead * 2 + bases * (spacing + 3);
    unsigned state = seed;
    auto next = [&state](unsigned range) {
        state = state * 1103515245u + 12345u;
        return (state >> 16) % range;
    };
    for (int c = 0; c < 4; ++c) {
        run.channels.emplace_back(static_cast<size_t>(run.scans));
        for (float &x : run.channels.back())
            x = static_cast<float>(static_cast<int>(next(7)) - 3);
    }
    const float sigma2 = static_cast<float>(spacing * spacing) / 16.0f;
    int at = lead;
    for (int i = 0; i < bases; ++i) {
        const int channel = static_cast<int>(next(4));
        const float height = 800.0f + static_cast<float>(next(1200));
        run.letters.push_back("ACGT"[channel]);
        run.positions.push_back(at);
        for (int d = -3 * spacing; d <= 3 * spacing; ++d)
            if (at + d >= 0 && at + d < run.scans)
                run.channels[static_cast<size_t>(channel)][static_cast<size_t>(at + d)] +=
                    height * std::exp(-static_cast<float>(d * d) / (2.0f * sigma2));
        at += spacing + static_cast<int>(next(7)) - 3;
    }
    return run;
}

} // namespace wavemill_test
