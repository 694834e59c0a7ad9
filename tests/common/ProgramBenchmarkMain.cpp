// main() of the benchmarks that time the program's own analysis: the heap is
// set up as the program's main() sets it up, then the benchmarks run.
#include "platform/heap/HeapPolicy.h"

#include <benchmark/benchmark.h>

int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
