/*
 * Keeps the panels in memory together with the paths of their XML files. LoadAllPanels sets the
 * folder and fills the list at start; later calls work on one panel, whose path stands in
 * FileNames at the panel's own index. SavePanel, ReloadPanel and DeletePanel get that index from
 * IndexOfIdentity. ImportPanelFile goes through CreatePanel, which settles name clashes with the
 * user, and then through SavePanel.
 */
#include "panels/library/PanelManager.h"

#include "analysis/text/TextCase.h"
#include "analysis/text/TextConvert.h"
#include "panels/library/LibraryFiles.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

namespace {

const char *const PanelFilePrefix = "BXPanel_";

} // namespace

ClPanelManager &GetPanelManager()
{
    static ClPanelManager manager;
    return manager;
}

std::string ClPanelManager::Folder() const
{
    return m_folder.empty() ? ProgramFolder() + "/Panel" : m_folder;
}

int ClPanelManager::LoadAllPanels(const std::string &programFolder)
{
    m_folder = programFolder + "/Panel";
    if (!EnsureFolder(m_folder))
        return -1;
    std::vector<std::string> failed;
    for (const std::string &name : ListLibraryFiles(m_folder, PanelFilePrefix)) {
        const std::string path = m_folder + "/" + name;
        ClPanel *panel = New();
        if (panel->LoadFromFile(path)) {
            FileNames.Add(new std::string(path));
        } else {
            // Only panels that were read get a path, so a failed one must leave the list again;
            // otherwise the paths after it would stand at the wrong index.
            Delete(panel);
            failed.push_back(name);
        }
    }
    if (!failed.empty()) {
        std::string text = "These panel files could not be read and were skipped:";
        for (const std::string &name : failed)
            text += "\n" + name;
        ShowWarning(text);
    }
    return GetCount();
}

ClPanel *ClPanelManager::FindPanel(const std::string &name) const
{
    const int index = IndexOfPanel(name);
    return index < 0 ? nullptr : GetItem(index);
}

// Loading does not compare names, so two files may hold the same one; the first match wins.
int ClPanelManager::IndexOfPanel(const std::string &name) const
{
    const std::string upper = AsciiUpper(name);
    for (int i = 0; i < GetCount(); ++i)
        if (AsciiUpper(GetItem(i)->GetPanelName()) == upper)
            return i;
    return -1;
}

std::string ClPanelManager::GetPanelFileName(const std::string &name) const
{
    return LibraryFilePath(Folder(), PanelFilePrefix, name);
}

// Gives the index that serves both lists, or -1 for null or a panel outside the library. Not
// const, because it may add to FileNames.
int ClPanelManager::IndexOfIdentity(const ClPanel *panel)
{
    // Panels added through the list operations alone get an empty path.
    while (FileNames.GetCount() < GetCount())
        FileNames.Add(new std::string());
    return panel ? IndexOf(panel) : -1;
}

bool ClPanelManager::SavePanel(const ClPanel *panel)
{
    const int index = IndexOfIdentity(panel);
    if (index < 0)
        return false;
    // A reference, so a path chosen here stays with the panel for later saves, even after its name
    // changes.
    std::string &path = *FileNames.GetItem(index);
    if (path.empty())
        path = GetPanelFileName(panel->GetPanelName());
    if (!IsInsideFolder(path, Folder()))
        return false;
    return panel->SaveToFile(path);
}

bool ClPanelManager::ReloadPanel(ClPanel *panel)
{
    const int index = IndexOfIdentity(panel);
    if (index < 0)
        return false;
    const std::string &path = *FileNames.GetItem(index);
    // An empty path belongs to a panel without a file, so there is nothing to read back.
    if (path.size() < 2)
        return false;
    return panel->LoadFromFile(path);
}

bool ClPanelManager::DeletePanel(ClPanel *panel)
{
    const int index = IndexOfIdentity(panel);
    if (index < 0)
        return false;
    const std::string path = *FileNames.GetItem(index);
    // The file goes first: if it cannot be deleted, the panel stays listed with its path. An empty
    // path means there is no file to delete.
    if (!path.empty() && !DeleteLibraryFile(path, Folder()))
        return false;
    DeleteAt(index);
    FileNames.DeleteAt(index);
    return true;
}

ClPanel *ClPanelManager::CreatePanel(const std::string &name)
{
    std::string current = name;
    // A typed name is checked like the first one, so the loop ends only with a free name, a
    // replacement or a cancel.
    while (IndexOfPanel(current) >= 0) {
        const En_MsgResult answer =
            ShowMessage("Panel '" + current + "' already exists!\nDo you want to replace it?\nClick 'No' to input a new name",
                        "Panel Name", En_MsgIcon::Warning, En_MsgButtons::YesNoCancel);
        // Hands back the existing panel with its contents and file path untouched; overwriting
        // them is left to the caller, as ImportPanelFile does.
        if (answer == En_MsgResult::Yes)
            return FindPanel(current);
        if (answer != En_MsgResult::No)
            return nullptr;
        if (!InputQuery("Input Dialog", "New panel name", current) || current.empty())
            return nullptr;
    }
    // Different names can give one file name, as "A/B" and "A:B" both become "BXPanel_A_B.xml",
    // hence the unique path.
    const std::string path = MakeUniqueFileName(GetPanelFileName(current));
    const std::string problem = NewLibraryFileProblem(path, Folder());
    if (!problem.empty()) {
        ShowMessage("Panel '" + current + "' cannot be created: " + problem + "!", "Error", En_MsgIcon::Warning);
        return nullptr;
    }
    ClPanel *panel = New();
    panel->PanelName = current;
    FileNames.Add(new std::string(path));
    return panel;
}

ClPanel *ClPanelManager::ImportPanelFile(const std::string &path)
{
    // Reading into a scratch panel first leaves the library as it was when the file is unreadable,
    // and the user is not asked about a name in vain.
    ClPanel scratch;
    if (!scratch.LoadFromFile(path))
        return nullptr;
    std::string name = scratch.PanelName;
    ReplaceNonWordChars(name.data(), '_');
    ClPanel *panel = CreatePanel(name);
    if (!panel)
        return nullptr;
    // The copy brings the file's own name along, while CreatePanel may have settled on another, so
    // the settled one is put back.
    const std::string settled = panel->PanelName;
    *panel = scratch;
    panel->PanelName = settled;
    SavePanel(panel);
    return panel;
}
