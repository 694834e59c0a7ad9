#pragma once
// The comment editors. Each takes the comment in and, when OK was pressed,
// gives it back changed and returns true; otherwise the comment stays.

#include <string>

class QWidget;

bool EditAlleleComments(std::string &comment, QWidget *parent = nullptr);
bool EditSampleComments(std::string &comment, QWidget *parent = nullptr);
bool EditDisableReason(std::string &comment, QWidget *parent = nullptr);
// The project's free text; OK also marks the open project modified.
bool EditProjectComments(std::string &comment, QWidget *parent = nullptr);
