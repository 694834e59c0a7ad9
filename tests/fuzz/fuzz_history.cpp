// Fuzz target of the operation-history list reader: a list of allele records
// and a list of point records, one after the other, from one input.

#include "security/HistoryTestRecords.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    std::vector<std::unique_ptr<St_TestPeakItem>> alleles;
    if (ReadHistoryRecords(in, 168 + 172, alleles)) {
        std::vector<std::unique_ptr<St_TestPointsItem>> points;
        ReadHistoryRecords(in, 168 + 4, points);
    }
    return 0;
}
