#include "wavemill/ExportGuard.h"

#include "model/base/Matrix.h"
#include "wavemill/wavemill.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>

namespace wavemill {

namespace {

// Fixed storage, so that keeping the text of exhausted memory cannot fail.
thread_local char t_lastError[256] = "";
thread_local int t_depth = 0;

void Keep(const char *prefix, const char *text, const char *suffix) noexcept
{
    std::snprintf(t_lastError, sizeof t_lastError, "%s%s%s", prefix, text, suffix);
}

} // namespace

void KeepExportError() noexcept
{
    try {
        throw;
    } catch (const std::bad_alloc &) {
        Keep("", "not enough memory", "");
    } catch (const std::out_of_range &e) {
        Keep("an index was outside its work arrays (", e.what(), ")");
    } catch (const std::exception &e) {
        Keep("", e.what(), "");
    } catch (const XMatrixComputeError &) {
        Keep("", "a matrix could not be computed", "");
    } catch (...) {
        Keep("", "an unexpected error", "");
    }
}

ClExportScope::ClExportScope() noexcept : m_outermost(t_depth++ == 0)
{
    if (m_outermost)
        t_lastError[0] = '\0';
}

ClExportScope::~ClExportScope() { --t_depth; }

} // namespace wavemill

const char *WAVEMILL_CALL WavemillLastError(void) { return wavemill::t_lastError; }
