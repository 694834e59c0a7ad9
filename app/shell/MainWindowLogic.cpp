/*
 * Holds the decisions behind the main window's menus, title and closing question, working on plain
 * strings and lists. The recent list is stored oldest first and turned round only when menu items
 * are made, so an item's tag, not its caption number, leads back to the entry. Missing program
 * files and unsaved changes are the two cases that put up a message box.
 */
#include "app/shell/MainWindowLogic.h"

#include "app/project/Project.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"
#include "settings/FragConfig.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

// An empty text counts as blank too, since all_of is true for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values, which plain char can give for
// accented letters.
bool IsBlank(const std::string &text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string ExistingProgramFile(const std::string &name, const std::string &message)
{
    const std::string path = ProgramFile(name);
    // With an error code these calls report failure without throwing; an unreadable path ends in
    // the message like a missing one.
    std::error_code error;
    if (std::filesystem::is_regular_file(path, error))
        return std::filesystem::absolute(path, error).string();
    ShowMessage(message, "Error", En_MsgIcon::Warning);
    return std::string();
}

} // namespace

void PushRecentProject(std::vector<std::string> &list, const std::string &path)
{
    if (IsBlank(path))
        return;
    // With a, b, c, d stored, pushing b gives a, c, d, b, and pushing e gives b, c, d, e. The
    // comparison is exact, so paths differing in letter case are separate entries.
    auto same = std::find(list.begin(), list.end(), path);
    if (same != list.end())
        list.erase(same);
    else if (list.size() >= ClFragConfig::MaxRecentEntries)
        list.erase(list.begin());
    list.push_back(path);
}

void CleanRecentList(std::vector<std::string> &list)
{
    list.erase(std::remove_if(list.begin(), list.end(), IsBlank), list.end());
}

std::vector<St_RecentMenuItem> RecentMenuItems(const std::vector<std::string> &list)
{
    std::vector<St_RecentMenuItem> items;
    const int n = static_cast<int>(std::min(list.size(), ClFragConfig::MaxRecentEntries));
    for (int k = 0; k < n; ++k) {
        // For three entries, k = 0 takes index 2 and gets caption number 1, while k = 2 takes
        // index 0 and gets number 3.
        const int i = n - 1 - k;
        items.push_back({std::to_string(k + 1) + " " + list[static_cast<std::size_t>(i)], i});
    }
    return items;
}

std::string MainWindowCaption(bool projectOpen, const std::string &fileName)
{
    if (!projectOpen)
        return "Plexotrace";
    return "Plexotrace - " + (fileName.empty() ? std::string("Untitled") : fileName);
}

bool IsProjectFileArgument(const std::string &argument)
{
    // Only the name is judged, not whether the file exists: "run.bxf" yields ".bxf", then ".BXF",
    // and matches.
    std::string extension = std::filesystem::path(argument).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return extension == ".BXF" || extension == ".BFP";
}

std::string HelpFilePath()
{
    return ExistingProgramFile("PlexotraceHelp.chm", "Help file cannot be found!\nPlease make sure the file "
                                                     "'PlexotraceHelp.chm' is placed in the program directory.");
}

std::string LoomcheckPath()
{
    return ExistingProgramFile("Loomcheck.exe", "Tool cannot be found!\nPlease make sure the file "
                                                "'Loomcheck.exe' is placed in the program directory.");
}

En_CloseAnswer AskSaveModified(ClProject &project, bool (*save)(void *context), void *context)
{
    if (!project.Modified)
        return En_CloseAnswer::Discarded;
    const std::string name = project.IsUntitled() ? "Untitled" : project.GetFileName(nullptr, false);
    switch (ShowMessage("Save changes to " + name + "?", "Plexotrace", En_MsgIcon::Question,
                        En_MsgButtons::YesNoCancel)) {
    // Both the callback's result and a cleared Modified flag are required, so a save that returns
    // true but leaves the project modified still stops the closing.
    case En_MsgResult::Yes: return save(context) && !project.Modified ? En_CloseAnswer::Saved : En_CloseAnswer::Cancelled;
    case En_MsgResult::No: return En_CloseAnswer::Discarded;
    // Anything other than Yes or No keeps the project open.
    default: return En_CloseAnswer::Cancelled;
    }
}
