#pragma once
// Choice between the baseline (SSE2) and the AVX2 forms of the analysis
// routines that have both. Both give the same bits; the AVX2 form runs where
// the processor has it (on x86 only) unless the baseline is forced
// (platform/cpu/WideVectors.h) or a test turns it off.

namespace analysis_vector {

// True when the processor runs AVX2 and no test has turned the wide form off.
bool UseWideVectors();

// Tests: false forces the baseline form, true returns to the automatic choice.
void AllowWideVectors(bool allow);

} // namespace analysis_vector
