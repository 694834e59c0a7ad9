// Replays the committed corpus of one fuzz target (PLEXO_FUZZ_TARGET, its name
// as an identifier) and the seeds FuzzSeeds.txt cuts for it from the shared
// runs, once each: a fault ends the program under its sanitizer.

#include "FuzzCorpus.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

#define PLEXO_FUZZ_NAME_TEXT(name) #name
#define PLEXO_FUZZ_NAME(name) PLEXO_FUZZ_NAME_TEXT(name)

TEST(FuzzReplay, PLEXO_FUZZ_TARGET)
{
    const std::vector<St_FuzzInput> inputs = FuzzTargetInputs(PLEXO_FUZZ_NAME(PLEXO_FUZZ_TARGET));
    ASSERT_FALSE(inputs.empty());
    for (const St_FuzzInput &input : inputs) {
        // Printed first, so that a sanitizer's report follows the input's name.
        std::fprintf(stderr, "replay %s (%zu bytes)\n", input.Name.c_str(), input.Bytes.size());
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(input.Bytes.data()), input.Bytes.size());
    }
}
