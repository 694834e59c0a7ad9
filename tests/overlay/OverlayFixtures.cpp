/*
 * Makes samples in memory for the overlay tests, either from rows of numbers written into one data
 * layer or by copying the allele traces of runs that are already called. The caller owns the
 * samples; copies point to the same panel as their run.
 */
#include "OverlayFixtures.h"

#include "tests/allele/AlleleViewFixtures.h"

#include <filesystem>

std::unique_ptr<ClSample> MakeTraceSample(const std::string &fileName, const std::vector<std::vector<float>> &rows,
                                          uint8_t stage)
{
    auto sample = std::make_unique<ClSample>();
    sample->Path = "/runs/" + fileName;
    ClMatrix<float> &m = sample->GetData(stage).Traces.GetMatrix();
    // The first row sets the width, so the other rows must be at least as long. No rows give an
    // empty matrix.
    const int cols = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    m.Resize(static_cast<int>(rows.size()), cols);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
        for (int c = 0; c < cols; ++c)
            m.At(r, c) = rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
    return sample;
}

std::vector<std::unique_ptr<ClSample>> CalledPlateCopies(int count)
{
    St_CalledPlate &plate = CalledPlate();
    std::vector<std::unique_ptr<ClSample>> samples;
    const int runs = plate.Project->Samples.GetCount();
    // The runs are taken in turn: with four of them, i = 4 starts again at the first. Without a
    // run the loop is skipped, which also keeps the remainder from dividing by zero.
    for (int i = 0; i < count && runs > 0; ++i) {
        const ClSample &run = *plate.Project->Samples.GetItem(i % runs);
        auto sample = std::make_unique<ClSample>();
        const std::string stem = std::filesystem::path(run.Path).stem().string();
        // The number of the copy keeps names apart when a run comes round again.
        sample->Path = "/plate/" + stem + "-" + std::to_string(i + 1) + ".fsa";
        sample->AlleleData.Traces = run.AlleleData.Traces;
        sample->Panel = run.Panel;
        samples.push_back(std::move(sample));
    }
    return samples;
}

std::vector<ClSample *> PointersOf(const std::vector<std::unique_ptr<ClSample>> &samples)
{
    std::vector<ClSample *> pointers;
    for (const auto &sample : samples)
        pointers.push_back(sample.get());
    return pointers;
}
