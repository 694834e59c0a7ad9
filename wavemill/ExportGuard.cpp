/*
 * Counts live scopes per thread; the one that finds zero is outermost.
 */
#include "wavemill/ExportGuard.h"

namespace wavemill {

namespace {
thread_local int t_depth = 0;
} // namespace

ClExportScope::ClExportScope() noexcept : m_outermost(t_depth++ == 0) {}

ClExportScope::~ClExportScope() { --t_depth; }

} // namespace wavemill
