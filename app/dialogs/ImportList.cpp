/*
 * Manages the list of files to import and the path helpers around it. Files enter Paths through
 * AddFiles, which drops duplicates; GroupByFileName has a library function compute group keys from
 * the file names, then reorders Paths and fills Groups in the same order. Confirm copies Paths to
 * Result and records the folder, and RestoreFromResult goes the other way. The recent-folder list
 * belongs to the caller and is kept oldest first.
 */
#include "app/dialogs/ImportList.h"

#include "analysis/text/TextCase.h"
#include "app/project/DynamicDLL.h"
#include "platform/batchwise/Batchwise.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

int ClImportList::AddFiles(std::vector<std::string> paths, bool sort)
{
    if (paths.empty())
        return 0;
    if (sort)
        std::sort(paths.begin(), paths.end());
    int added = 0;
    for (std::string &path : paths) {
        // Checked against the growing list, so duplicates within the same batch are dropped too.
        // ASCII case is ignored: of "a.dat" and "A.DAT" only the first is kept.
        if (Contains(path))
            continue;
        Paths.push_back(std::move(path));
        ++added;
    }
    return added;
}

bool ClImportList::Contains(const std::string &path) const
{
    return std::any_of(Paths.begin(), Paths.end(),
                       [&](const std::string &listed) { return EqualsIgnoreAsciiCase(listed, path); });
}

// Returns the position to select next, or -1 when the list is empty.
int ClImportList::RemoveAt(std::vector<int> positions)
{
    const int count = static_cast<int>(Paths.size());
    positions.erase(std::remove_if(positions.begin(), positions.end(), [&](int p) { return p < 0 || p >= count; }),
                    positions.end());
    if (positions.empty())
        return Paths.empty() ? -1 : 0;
    std::sort(positions.begin(), positions.end());
    // A position given twice would otherwise erase a second, unrelated path.
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    const int lowest = positions.front();
    // Erasing from the highest position down keeps the lower ones valid.
    for (auto it = positions.rbegin(); it != positions.rend(); ++it)
        Paths.erase(Paths.begin() + *it);
    if (Paths.empty())
        return -1;
    // The path that moved up into the lowest gap is chosen, or the last one if nothing did:
    // removing 3 and 4 from five paths returns 2.
    return std::min(lowest, static_cast<int>(Paths.size()) - 1);
}

void ClImportList::Clear()
{
    Paths.clear();
    Groups.clear();
}

void ClImportList::RestoreFromResult()
{
    Paths.clear();
    AddFiles(Result, false);
    // Groups belong to paths by position, so they are dropped when the counts differ.
    if (Groups.size() != Paths.size())
        Groups.clear();
}

bool ClImportList::Confirm(std::vector<std::string> &recentFolders)
{
    if (Paths.empty())
        return false;
    Result = Paths;
    // The folder of the last path is the one remembered. A bare file name has an empty folder,
    // which AddRecentFolder ignores.
    AddRecentFolder(recentFolders, FolderOf(Result.back()));
    return true;
}

// True when a must come after b, by the three keys in turn. A negative key in b does not put a
// behind it; the next key decides instead. Such keys make this no strict weak ordering, so it must
// not be passed to std::sort.
bool GroupFollows(const St_GroupInfo &a, const St_GroupInfo &b)
{
    if (a.GroupNumber < b.GroupNumber)
        return false;
    if (a.GroupNumber > b.GroupNumber && b.GroupNumber >= 0)
        return true;
    if (a.SecondKey < b.SecondKey)
        return false;
    if (a.SecondKey > b.SecondKey && b.SecondKey >= 0)
        return true;
    return a.ThirdKey > b.ThirdKey && b.ThirdKey >= 0;
}

std::vector<int> GroupOrder(const std::vector<St_GroupInfo> &groups)
{
    const int n = static_cast<int>(groups.size());
    std::vector<int> order(groups.size());
    for (int i = 0; i < n; ++i)
        order[i] = i;
    // A Shell sort that moves only the indices: for n = 5 the gaps are 2 and 1, and the last pass
    // is a plain insertion sort. Entries with equal keys may change their relative order.
    for (int gap = n / 2; gap > 0; gap /= 2)
        for (int i = gap; i < n; ++i)
            for (int j = i; j >= gap && GroupFollows(groups[order[j - gap]], groups[order[j]]); j -= gap)
                std::swap(order[j], order[j - gap]);
    return order;
}

bool ClImportList::GroupByFileName()
{
    ClDynamicDLL<TBatchwiseFunction> binding(ProgramFile(BatchwiseLibraryName), BatchwiseEntryName);
    if (!binding.IsLoaded()) {
        ShowError(binding.GetErrorText());
        return false;
    }
    // Sized up front and not changed afterwards, because the items hold c_str() pointers into
    // these strings during the library call.
    std::vector<std::string> names(Paths.size());
    std::vector<St_StringGroupItem> items(Paths.size());
    for (std::size_t i = 0; i < Paths.size(); ++i) {
        names[i] = std::filesystem::path(Paths[i]).filename().string();
        items[i].Name = names[i].empty() ? nullptr : names[i].c_str();
    }
    static const char context[] = "IMPSAMPLE";
    St_CallGroupOption options;
    options.First = 0;
    options.ReturnGroups = 1;
    options.SecondFlag = 1;
    options.Context = context;
    const int32_t result = binding.GetFunction()(items.empty() ? nullptr : items.data(),
                                                 static_cast<int32_t>(items.size()), &options);
    // Nothing has been changed up to here, so a result below 1 leaves Paths and Groups as they
    // were.
    if (result < 1)
        return false;
    std::vector<St_GroupInfo> keys(items.size());
    // The keys are read back from the items that were passed to the call.
    for (std::size_t i = 0; i < items.size(); ++i)
        keys[i] = items[i].Group;
    const std::vector<int> order = GroupOrder(keys);
    std::vector<std::string> paths;
    std::vector<St_FileGroup> groups;
    for (int position : order) {
        paths.push_back(Paths[static_cast<std::size_t>(position)]);
        groups.push_back({keys[static_cast<std::size_t>(position)], names[static_cast<std::size_t>(position)]});
    }
    // Clear empties Groups as well, so the new groups are assigned only after it. The paths were
    // copied out beforehand.
    Clear();
    AddFiles(std::move(paths), false);
    Groups = std::move(groups);
    return true;
}

namespace {

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

// Cuts folders out after the first separator until the text fits the width, as measured by
// textWidth plus a spare margin. The file name is kept even if it alone is too wide.
std::string ShortenPath(const std::string &path, int width, const std::function<int(const std::string &)> &textWidth)
{
    constexpr int Spare = 15;
    if (textWidth(path) + Spare <= width)
        return path;
    std::vector<std::size_t> separators;
    for (std::size_t i = 0; i < path.size(); ++i)
        if (IsSeparator(path[i]))
            separators.push_back(i);
    if (separators.size() < 2)
        return path;
    const std::string drive = path.substr(0, separators.front());
    const std::string dots = std::string(1, path[separators.front()]) + "...";
    // The tail grows by one folder per round from the right; the first one too wide is given up
    // for the tail before it. With "C:\a\b\f.x", if "C:\...b\f.x" is too wide the result is
    // "C:\...\f.x". The last round holds everything after the first separator plus the dots, so it
    // normally exceeds the width as well.
    for (std::size_t k = separators.size() - 1; k-- > 0;) {
        const std::string tail = path.substr(separators[k] + 1);
        if (textWidth(drive + dots + tail) + Spare >= width)
            return drive + dots + path.substr(separators[k + 1]);
    }
    return path;
}

void FindFilesByExtension(const std::string &folder, const std::vector<std::string> &extensions,
                          std::vector<std::string> &files)
{
    std::error_code error;
    std::vector<std::string> found;
    // Errors end the loop quietly, so an unreadable folder adds nothing and files found before an
    // error are kept.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        // The extension includes its dot and is upper-cased, so the caller's list must hold
        // entries like ".TXT".
        const std::string extension = AsciiUpper(it->path().extension().string());
        if (std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            found.push_back(it->path().string());
    }
    // Only the new finds are sorted; entries already in files keep their place in front.
    std::sort(found.begin(), found.end());
    files.insert(files.end(), found.begin(), found.end());
}

std::string FolderOf(const std::string &path)
{
    const std::size_t last = path.find_last_of("/\\");
    if (last == std::string::npos)
        return std::string();
    // A separator at the very start is kept, so "/x" gives "/", while "C:\x" gives "C:".
    return last == 0 ? path.substr(0, 1) : path.substr(0, last);
}

namespace {

std::string Trimmed(const std::string &text)
{
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

} // namespace

void AddRecentFolder(std::vector<std::string> &recent, const std::string &path)
{
    constexpr std::size_t MaxRecent = 4;
    if (Trimmed(path).empty())
        return;
    // A known folder moves to the end without pushing another out: {A, B, C, D} plus B gives {A,
    // C, D, B}. A new one drops the oldest: plus E gives {B, C, D, E}. The comparison is exact,
    // case included.
    const auto equal = std::find(recent.begin(), recent.end(), path);
    if (equal != recent.end())
        recent.erase(equal);
    else
        while (recent.size() >= MaxRecent)
            recent.erase(recent.begin());
    recent.push_back(path);
}

std::vector<St_RecentFolderItem> BuildRecentFolderMenu(std::vector<std::string> &recent)
{
    // Blank entries are removed from the caller's own list first, so the positions stored in the
    // items refer to the cleaned list.
    recent.erase(std::remove_if(recent.begin(), recent.end(), [](const std::string &f) { return Trimmed(f).empty(); }),
                 recent.end());
    std::vector<St_RecentFolderItem> items;
    // Walks from the newest entry back: {A, B} gives "1 B" with position 1, then "2 A" with
    // position 0.
    for (std::size_t i = recent.size(); i-- > 0 && items.size() < 4;)
        items.push_back({std::to_string(items.size() + 1) + " " + recent[i], recent[i], static_cast<int>(i)});
    return items;
}

std::string DefaultFolderQuestion(const std::string &folder)
{
    return "Default folder has been set to \"" + folder + "\".\nWould you like to load the folder?";
}

std::string ColorCountConflictLine(int currentCount, int newCount)
{
    // The new count comes first in the sentence although it is the second argument.
    return "A " + std::to_string(newCount) + "-color sample has been found when loading " +
           std::to_string(currentCount) + "-color samples.";
}
