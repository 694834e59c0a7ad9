/*
 * Checks that the variable named by BaselineVectorsVariable can turn wide vectors off but not on.
 * The processor's own answer is taken first, with the variable unset, and serves as the expected
 * result for the values that force nothing. The previous setting is put back at the end.
 */
#include "platform/cpu/WideVectors.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The processor's own answer, without the variable.
bool ProcessorAnswer()
{
    unsetenv(BaselineVectorsVariable);
    return DetectWideVectors();
}

TEST(WideVectors, TheEnvironmentForcesTheBaselineForAnyValueButEmptyAndZero)
{
    const char *before = std::getenv(BaselineVectorsVariable);
    // Copied before ProcessorAnswer runs, since that call removes the variable.
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    const bool processor = ProcessorAnswer();
#if !PLEXO_HAS_AVX2_FORMS
    EXPECT_FALSE(processor) << "no AVX2 forms off x86";
#endif
    // Only the exact text "0" counts as zero; "00" forces the baseline like any other value.
    const struct {
        const char *value;
        bool wide;
    } cases[] = {{"", processor}, {"0", processor}, {"1", false}, {"yes", false}, {"00", false}};
    for (const auto &c : cases) {
        setenv(BaselineVectorsVariable, c.value, 1);
        EXPECT_EQ(DetectWideVectors(), c.wide) << '"' << c.value << '"';
    }
    if (saved)
        setenv(BaselineVectorsVariable, saved->c_str(), 1);
    else
        unsetenv(BaselineVectorsVariable);
}

} // namespace
