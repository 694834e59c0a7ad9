#pragma once
// File handling shared by the panel and size-standard libraries: one file per
// item, named prefix + item name + ".xml", inside the library folder.

#include <string>
#include <vector>

// Sorts byte-wise ascending (upper case before lower case), then reverses
// when ascending is false.
void SortStrings(std::string *strings, int count, bool ascending);
void SwapStrings(std::string &a, std::string &b);

// The item name as a part of a file name: path separators, drive colons,
// the other characters a file name cannot hold, control characters and ".."
// become "_". Together with the prefix the file name is never a reserved one.
std::string SafeFileNamePart(const std::string &name);

// folder + "/" + prefix + SafeFileNamePart(name) + ".xml".
std::string LibraryFilePath(const std::string &folder, const std::string &prefix, const std::string &name);

// True when the path names an entry directly inside the folder, after
// resolving "." and ".." parts and symbolic links of both.
bool IsInsideFolder(const std::string &path, const std::string &folder);

// Why no new library file can be made at path, the path MakeUniqueFileName
// chose in the folder (empty when every numbered name is taken): a file name
// too long for the file system to save it (WriteFileAtomically) or a path
// outside the folder. Empty when the file can be made.
std::string NewLibraryFileProblem(const std::string &path, const std::string &folder);

// Creates the folder (one level) when it is missing; false when it neither
// exists nor can be created.
bool EnsureFolder(const std::string &folder);

// Names of the folder's entries of the form prefix*.xml (letter case ignored,
// as the system's own file search does), sorted with SortStrings.
std::vector<std::string> ListLibraryFiles(const std::string &folder, const std::string &prefix);

// Deletes a library file after making it writable; true when it is gone.
// Refuses a path outside the folder.
bool DeleteLibraryFile(const std::string &path, const std::string &folder);
