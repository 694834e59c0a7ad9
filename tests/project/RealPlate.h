#pragma once
// Test support: projects of the real Identifiler runs with the kit's panel and
// bins and the 16-fragment standard, run to allele calling.

#include <string>
#include <vector>

class ClProject;

// The four runs, ladder first, the given number of times.
std::vector<std::string> IdentifilerPlatePaths(int copies);
// Loads the runs into the project and runs it to allele calling with the
// first sample as the reference ladder; true when every step succeeded.
bool LoadAndRunIdentifiler(ClProject &project, const std::vector<std::string> &paths);
// Runs a project of loaded Identifiler runs so, the given sample (the first by
// default) the ladder.
bool RunIdentifiler(ClProject &project, int ladder = 0);
