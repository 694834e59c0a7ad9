#pragma once
// The file list of the data import dialog: the paths in list order, the
// result of the last confirmation, the groups of the last grouping, the
// recent folders and the folder scan.

#include "model/sample/GroupInfo.h"

#include <functional>
#include <string>
#include <vector>

// One listed file after a grouping: its group keys and its file name.
struct St_FileGroup {
    St_GroupInfo Group;
    std::string Name;
};

// The run-file extensions of "Add Folder...".
inline constexpr const char *RunFolderExtensions[6] = {".FSA", ".ABI", ".RSD", ".ESD", ".SCF", ".SMD"};

class ClImportList {
public:
    std::vector<std::string> Paths;  // full paths, in list order
    std::vector<std::string> Result; // the paths confirmed by the last OK
    std::vector<St_FileGroup> Groups;
    std::string StartFolder;

    // Adds each path the list does not hold yet (compared without letter
    // case), sorted first when asked. Returns how many were added.
    int AddFiles(std::vector<std::string> paths, bool sort);
    bool Contains(const std::string &path) const;
    // Removes the positions (any order, out-of-range ones ignored) and returns
    // the position to select afterwards, -1 when the list is empty.
    int RemoveAt(std::vector<int> positions);
    // Paths and groups emptied.
    void Clear();
    // The paths again from the result list; the groups stay while they
    // still cover the list.
    void RestoreFromResult();
    // OK: the result becomes the paths and the folder of the last file is
    // made the newest recent folder. False, nothing changed, for an empty list
    // ("Please select a file first!" is the caller's message).
    bool Confirm(std::vector<std::string> &recentFolders);

    // Groups the list by file name through the grouping library: on success
    // the paths are put in group order and the groups stored. A library that
    // cannot be bound is reported; a result below 1 changes nothing.
    bool GroupByFileName();
};

// The text of a path that fits width (with 15 pixels to spare): the path
// itself, or its drive part, "\..." (with the path's separator) and as many
// trailing folders as fit before the file name.
std::string ShortenPath(const std::string &path, int width, const std::function<int(const std::string &)> &textWidth);

// Appends the full path of every file directly in the folder whose upper-cased
// extension is one of the extensions (with the dot); subfolders are not entered.
void FindFilesByExtension(const std::string &folder, const std::vector<std::string> &extensions,
                          std::vector<std::string> &files);

// The folder part of a path (without its trailing separator).
std::string FolderOf(const std::string &path);

// Makes the path the newest of at most four recent folders (oldest first); an
// equal entry (exact) moves, else with four the oldest is dropped. Blank paths
// are ignored.
void AddRecentFolder(std::vector<std::string> &recent, const std::string &path);

struct St_RecentFolderItem {
    std::string Caption; // "1 c:\runs"
    std::string Folder;
    int Tag = 0; // the folder's place in the list
};
// The menu items, newest first; blank entries are dropped from the list.
std::vector<St_RecentFolderItem> BuildRecentFolderMenu(std::vector<std::string> &recent);

// The question asked after a new default folder was chosen.
std::string DefaultFolderQuestion(const std::string &folder);

// The stable Shell sort of the grouping: the positions of the items in group
// order (an item moves behind the one a gap before it while it follows it).
std::vector<int> GroupOrder(const std::vector<St_GroupInfo> &groups);
// Whether a comes after b in group order; a negative key of b never precedes.
bool GroupFollows(const St_GroupInfo &a, const St_GroupInfo &b);

// The colour-count conflict texts.
std::string ColorCountConflictLine(int currentCount, int newCount);
