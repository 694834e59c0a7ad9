#pragma once
// Test support: the raw dye traces of a real ABIF run, read with a minimal
// directory walk that is independent of the program's own reader.

#include <cstdint>
#include <string>
#include <vector>

struct St_AbifTestRun {
    std::vector<std::vector<int16_t>> channels; // DATA 1-4, then DATA 105 when present
};

// Reads the raw channels; throws std::runtime_error when the file is not a
// readable ABIF run.
St_AbifTestRun LoadAbifTestRun(const std::string &path);

// Full path of a file of the shared test data ("runs/identifiler/Identifiler LADDER.fsa").
std::string TestDataPath(const std::string &relative);

// The four shared Identifiler runs, ladder first.
std::vector<std::string> IdentifilerRunPaths();

// The seven shared copy-number runs, K1 to K7.
std::vector<std::string> CopyNumberRunPaths();
