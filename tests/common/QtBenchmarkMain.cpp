// main() of the benchmarks that draw: the heap is set up as the program's
// main() sets it up, the offscreen platform is the default, and one
// QApplication lives while the benchmarks run.
#include "platform/heap/HeapPolicy.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <cstdlib>

int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
