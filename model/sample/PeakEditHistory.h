#pragma once
// Edit histories kept parallel to a peak table, one list per peak in the
// table's order: the sample's own (ClSample::AddAlleleEditHistory) and those of
// modules whose charts edit peaks of their own.

#include "model/sample/EditHistory.h"

#include <cstdint>
#include <vector>

// Records an edit of the peak before the caller changes it (for kind 2, after
// it inserted the peak). False when recording is off or the peak is not in
// the table.
bool AddPeakEditHistory(const St_AllelePeakTable &table, std::vector<St_AlleleEditHistory> &histories, uint8_t kind,
                        const char *text, const St_AllelePeak &peak);
