#pragma once
// The folder picker.

#include <QString>

#include <string>

class QWidget;

// Where a file or folder dialog starts: the folder when it exists here, else
// the user's home (a stored default such as "c:\\" names no folder here).
QString StartFolderHere(const std::string &folder);

// Shows a folder browser starting at path (see StartFolderHere). True with
// the chosen folder in path; false, path unchanged, when cancelled.
bool BrowseForFolder(QWidget *owner, const std::string &title, std::string &path);
