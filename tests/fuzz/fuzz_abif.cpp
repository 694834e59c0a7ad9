// Fuzz target of the ABIF / BX1 reader and the colour-matrix reader.

#include "FuzzInput.h"
#include "model/io/Abidata.h"

namespace {

void ReadAll(const std::string &path, bool bx1)
{
    abidata::St_ABIInfo info;
    ClMatrix<float> raw, analysed;
    std::vector<int16_t> entries[4];
    AbifReadTargets targets;
    targets.Info = &info;
    targets.Raw = &raw;
    targets.Analysed = &analysed;
    AbifReadOptions options;
    options.Bx1Flavour = bx1;
    options.ReadInfo = options.ReadRaw = options.ReadAnalysed = 1;
    for (int k = 0; k < 4; ++k) {
        targets.Entry[k] = &entries[k];
        options.ReadEntry[k] = 1;
    }
    std::string error;
    ReadAbifFile(path, targets, options, &error);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    ClFuzzFile file(data, size);
    ReadAll(file.Path(), false);
    ReadAll(file.Path(), true);
    ClMatrix<float> matrix;
    try {
        ReadMatrixFile(file.Path(), matrix);
    } catch (const XMatrixComputeError &) {
        // a singular stored matrix: the reader's documented outcome
    }
    return 0;
}
