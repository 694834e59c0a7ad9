/*
 * Fills a sample list from the Identifiler run files, builds matrices from rows of values, and
 * counts project-modified notices through a handler that is swapped in and later put back.
 */
#include "ViewFixtures.h"

#include "tests/sample/SampleFixtures.h"
#include "model/sample/ProjectHooks.h"
#include "tests/common/AbifTestTraces.h"

#include <stdexcept>

void LoadIdentifilerSamples(ClSampleArray &samples, int copies)
{
    for (int copy = 0; copy < copies; ++copy)
        for (const char *run : IdentifilerRuns) {
            std::string error;
            ClSample *sample = samples.LoadSample(TestDataPath("runs/identifiler") + "/" + run, &error);
            if (!sample)
                throw std::runtime_error("run not loaded: " + error);
            sample->Status.StandardDye = 4;
            samples.DyeCount = sample->RawData.Traces.GetRowCount();
        }
    samples.StandardDye = 4;
}

DynMatrix MakeTraces(const std::vector<std::vector<float>> &rows)
{
    DynMatrix m;
    // The first row sets the column count, so every other row must be at least as long.
    const int cols = rows.empty() ? 0 : int(rows[0].size());
    m.GetMatrix().Resize(int(rows.size()), cols);
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < cols; ++c)
            m.At(r, c) = rows[r][c];
    return m;
}

// The handler captures this, so the counter must stay at its address until the destructor restores
// the previous handler.
ModifiedCounter::ModifiedCounter() { previous = SetProjectModifiedHandler([this] { ++count; }); }

ModifiedCounter::~ModifiedCounter() { SetProjectModifiedHandler(previous); }
