// Fuzz target of the SCF reader.

#include "FuzzInput.h"
#include "model/io/ScfFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ClFuzzFile file(data, size);
    ClScfFile scf;
    scf.ReadScf(file.Path());
    return 0;
}
