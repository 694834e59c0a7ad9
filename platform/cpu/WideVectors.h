#pragma once
// The processor check behind the choice between the baseline (SSE2) and the
// AVX2 forms of the routines that have both. Each library asks once and keeps
// the answer. Setting the environment variable PLEXO_BASELINE_VECTORS to a
// value other than "" or "0" forces the baseline forms everywhere; both forms
// give the same bits.

#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PLEXO_HAS_AVX2_FORMS 1
#else
#define PLEXO_HAS_AVX2_FORMS 0
#endif

inline constexpr const char *BaselineVectorsVariable = "PLEXO_BASELINE_VECTORS";

// True when the processor runs AVX2 code and the baseline is not forced.
inline bool DetectWideVectors()
{
    const char *forced = std::getenv(BaselineVectorsVariable);
    if (forced && *forced && std::strcmp(forced, "0") != 0)
        return false;
#if PLEXO_HAS_AVX2_FORMS
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
#else
    return false;
#endif
}
