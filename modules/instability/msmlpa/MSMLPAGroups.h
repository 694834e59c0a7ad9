#pragma once
// The groups of an MS-MLPA analysis from the rows of a sample group file.

#include "modules/instability/groups/SampleGroupFile.h"

#include <vector>

class ClMSMLPA_Set;
class ClPanel;
class ClSample;

// Replaces the set's groups. With rows: a group per row whose first name is
// a sample of the project (a disabled one too), with a unit for each further
// named sample that is not disabled. Without rows: the first enabled sample
// is the reference of one group holding every later sample. Each group takes
// the panel (when given) and builds its sites; nothing is compared. Returns
// the number of rows whose reference names no sample of the project.
int ApplyMSMLPAGroupRows(ClMSMLPA_Set &set, const std::vector<ClSample *> &samples, const TSampleGroupRows &rows,
                         ClPanel *panel);
