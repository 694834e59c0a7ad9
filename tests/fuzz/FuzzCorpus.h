#pragma once
// The inputs a fuzz target is replayed with: its committed corpus
// (tests/fuzz/corpus/<target>/, in name order), then the seeds FuzzSeeds.txt
// cuts for it from the shared runs.

#include <string>
#include <vector>

struct St_FuzzInput {
    std::string Name;      // the corpus file's name, or "<cut> of <shared file>"
    std::string Extension; // of the file the bytes come from (".fsa"); empty when none
    std::string Bytes;
};

// Throws std::runtime_error when a shared file of the list cannot be read or a
// line of the list is damaged.
std::vector<St_FuzzInput> FuzzTargetInputs(const std::string &target);
