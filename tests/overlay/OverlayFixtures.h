#pragma once
// Test support of the overlay charts: samples with hand-made traces in one
// data layer, and plates of many samples cut from the called Identifiler runs.

#include "model/sample/Sample.h"

#include <memory>
#include <string>
#include <vector>

// A sample named by its run file whose layer of the stage holds the rows.
std::unique_ptr<ClSample> MakeTraceSample(const std::string &fileName, const std::vector<std::vector<float>> &rows,
                                          uint8_t stage = StageAllele);

// count samples whose allele layers are those of the four called Identifiler
// runs in turn, named "<run>-<n>.fsa", pointing to the plate's panel.
std::vector<std::unique_ptr<ClSample>> CalledPlateCopies(int count);

// Plain pointers of a list of samples.
std::vector<ClSample *> PointersOf(const std::vector<std::unique_ptr<ClSample>> &samples);
