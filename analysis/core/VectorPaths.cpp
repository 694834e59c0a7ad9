/*
 * Combines a processor check, made once and then remembered, with a process-wide switch, so that
 * each call can cheaply pick the form to run.
 */
#include "analysis/core/VectorPaths.h"

#include "platform/cpu/WideVectors.h"

#include <atomic>

namespace analysis_vector {

namespace {

std::atomic<bool> g_allowed{true};

bool CpuHasAvx2()
{
    static const bool has = DetectWideVectors();
    return has;
}

} // namespace

bool UseWideVectors()
{
    return g_allowed.load(std::memory_order_relaxed) && CpuHasAvx2();
}

void AllowWideVectors(bool allow)
{
    g_allowed.store(allow, std::memory_order_relaxed);
}

} // namespace analysis_vector
