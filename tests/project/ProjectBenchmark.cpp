// A 96-sample plate (the four real runs 24 times) with the kit's panel and
// size standard: loaded, run to allele calling and saved; then opened again.
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <unistd.h>

namespace {

double ResidentMegabytes()
{
    long pages = 0;
    long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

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
        ClProject project;
        if (!LoadAndRun(project) || !project.WriteProjectFile(file))
            state.SkipWithError("the plate did not load, run or save");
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
        ClProject project;
        if (!LoadAndRun(project) || !project.WriteProjectFile(file))
            state.SkipWithError("the plate did not load, run or save");
    }
    double megabytes = 0.0;
    for (auto _ : state) {
        ClProject project;
        if (!ReadProjectFile(project, file) || project.Samples.GetCount() != 96)
            state.SkipWithError("the plate did not open");
        megabytes = ResidentMegabytes();
    }
    state.counters["resident_MB"] = megabytes;
}
BENCHMARK(BM_PlateOpen)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
