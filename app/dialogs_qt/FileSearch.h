#pragma once
// "File Search": names matched by a wildcard pattern, the picked ones returned.

#include <string>
#include <vector>

class QWidget;

// Shows the dialog over the names; on OK result holds the positions of the
// picked names, top to bottom, and true is returned. Cancel leaves result empty.
bool ShowFileSearchDialog(const std::string &initialMatch, const std::vector<std::string> &names,
                          std::vector<int> &result, QWidget *parent = nullptr);
