#pragma once
// The help pages of the help dialog and the checks of the small dialogs.

#include <string>
#include <vector>

std::string HelpTextBody(const std::string &title, const std::string &text);
// Topics with an empty title are left out; every index adds "<br><br>".
std::string HelpTopicsBody(const std::vector<std::string> &titles, const std::vector<std::string> &texts);
// The whole page around the body.
std::string HelpPage(const std::string &body);

// The check states of the multiple selection: the flags when there are as
// many as names, else all unchecked.
std::vector<bool> InitialMultiSelectChecks(std::size_t nameCount, const std::vector<bool> &flags);

// The start point typed into "Get Start"; false ("Invalid integer number!"
// shown) when the text is not an integer.
bool ParseStartPoint(const std::string &text, int &start);
