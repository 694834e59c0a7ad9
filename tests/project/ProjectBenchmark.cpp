// A 96-sample plate (the four real runs 24 times) with the kit's panel and
// size standard: loaded, run to allele calling and saved; then opened again.
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "platform/workers/WorkerPool.h"
#include "project/RealPlate.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace {

// The second field of statm is the resident set in pages, hence the multiplication by the page
// size. If the file cannot be read, the count stays 0 and so does the result.
double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// Created ahead of the timing loop, so setting up the folder and the message sink is not part of
// the measured time.
struct St_Plate {
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
};

bool LoadAndRun(ClProject &project) { return LoadAndRunIdentifiler(project, IdentifilerPlatePaths(24)); }

void BM_PlateLoadRunAndSave(benchmark::State &state)
{
    St_Plate plate;
    const std::string file = plate.folder.File("plate.BXF");
    double megabytes = 0.0;
    for (auto _ : state) {
        // A new project for each iteration keeps samples from piling up. Its destruction at the
        // end of the loop body falls within the measured time.
        ClProject project;
        if (!LoadAndRun(project) || !project.WriteProjectFile(file))
            state.SkipWithError("the plate did not load, run or save");
        // Taken while the project is still alive, so its memory is included. The counter reports
        // the value of the last iteration.
        megabytes = ResidentMegabytes();
    }
    state.counters["resident_MB"] = megabytes;
}
BENCHMARK(BM_PlateLoadRunAndSave)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlateOpen(benchmark::State &state)
{
    St_Plate plate;
    const std::string file = plate.folder.File("plate.BXF");
    {
        // The inner scope destroys the project that wrote the file before opening is measured, so
        // its samples are not held in memory beside the opened ones.
        ClProject project;
        if (!LoadAndRun(project) || !project.WriteProjectFile(file))
            state.SkipWithError("the plate did not load, run or save");
    }
    double megabytes = 0.0;
    for (auto _ : state) {
        ClProject project;
        // The count check, 24 times four runs, catches a file that opens but has lost samples.
        if (!ReadProjectFile(project, file) || project.Samples.GetCount() != 96)
            state.SkipWithError("the plate did not open");
        megabytes = ResidentMegabytes();
    }
    state.counters["resident_MB"] = megabytes;
}
BENCHMARK(BM_PlateOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

// The plate loaded and run to allele calling with one worker (argument 1) and
// with 4, 8 and one per core (argument 0); loading and the run timed apart.
void BM_PlateLoadAndRunByWorkers(benchmark::State &state)
{
    St_Plate plate;
    // Argument 0 becomes an empty string, which below means removing the variable and not setting
    // it to zero.
    const std::string workers = state.range(0) > 0 ? std::to_string(state.range(0)) : std::string();
    if (workers.empty())
        unsetenv("PLEXO_WORKERS");
    else
        setenv("PLEXO_WORKERS", workers.c_str(), 1);
    const std::vector<std::string> paths = IdentifilerPlatePaths(24);
    double loading = 0.0, running = 0.0;
    for (auto _ : state) {
        ClProject project;
        const auto start = std::chrono::steady_clock::now();
        std::vector<int16_t> flags;
        const bool loaded = project.LoadSampleFiles(paths, flags) == 1;
        // This one time stamp ends the loading and starts the run, so no time is lost or counted
        // twice between the two sums.
        const auto between = std::chrono::steady_clock::now();
        if (!loaded || !RunIdentifiler(project))
            state.SkipWithError("the plate did not load or run");
        const auto end = std::chrono::steady_clock::now();
        loading += std::chrono::duration<double, std::milli>(between - start).count();
        running += std::chrono::duration<double, std::milli>(end - between).count();
    }
    // The count really in use is reported, because argument 0 does not tell how many workers that
    // gave.
    state.counters["workers"] = WorkerCount();
    // Both sums run over all iterations, so they are divided to give the average for one plate.
    state.counters["load_ms"] = loading / static_cast<double>(state.iterations());
    state.counters["run_ms"] = running / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PlateLoadAndRunByWorkers)->Arg(1)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
