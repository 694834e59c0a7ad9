/*
 * Keeps the size standards in memory together with the paths of their files, as two lists that
 * share one index. LoadAllSizeStandards sets the folder and fills both; the methods that take a
 * standard find its index through IndexOfIdentity, which also evens out the lists.
 * CreateSizeStandard reserves a path at once, while ImportSizeStandard leaves it empty and lets
 * SaveSizeStandard choose one. Export writes to a path of the caller's choice and leaves the
 * library's own path alone.
 */
#include "panels/library/SizeManager.h"

#include "analysis/text/TextConvert.h"
#include "panels/library/LibraryFiles.h"
#include "panels/model/ForeignSizeStandard.h"
#include "panels/model/XmlSupport.h"
#include "platform/inputbox/InputBox.h"
#include "platform/messages/Messages.h"
#include "platform/paths/ProgramPaths.h"

#include <filesystem>

namespace {

const char *const SizeFilePrefix = "BXSize_";

} // namespace

ClSizeManager &GetSizeManager()
{
    static ClSizeManager manager;
    return manager;
}

ClSizeManager::~ClSizeManager()
{
    FilePaths.Clear();
    Standards.Clear();
}

// Until LoadAllSizeStandards has set a folder, the one beside the program is used.
std::string ClSizeManager::Folder() const
{
    return m_folder.empty() ? ProgramFolder() + "/SizeStd" : m_folder;
}

int ClSizeManager::LoadAllSizeStandards(const std::string &programFolder)
{
    m_folder = programFolder + "/SizeStd";
    if (!EnsureFolder(m_folder))
        return -1;
    for (const std::string &name : ListLibraryFiles(m_folder, SizeFilePrefix)) {
        const std::string path = m_folder + "/" + name;
        ClSizeStandard *standard = Standards.New();
        // A path is added only for a standard that was read, and a failed one is taken out again,
        // so both lists stay equally long. Skipped files are not reported, unlike in
        // ClPanelManager.
        if (standard->LoadFromFile(path) > 0)
            FilePaths.Add(new std::string(path));
        else
            Standards.Delete(standard);
    }
    return Standards.GetCount();
}

ClSizeStandard *ClSizeManager::FindSizeStandard(const std::string &name) const
{
    const int index = IndexOfSizeStandard(name);
    return index < 0 ? nullptr : Standards.GetItem(index);
}

// Letter case counts here, unlike in the panel library. When several standards have the name, the
// first one is found.
int ClSizeManager::IndexOfSizeStandard(const std::string &name) const
{
    for (int i = 0; i < Standards.GetCount(); ++i)
        if (GetSizeStandardName(*Standards.GetItem(i)) == name)
            return i;
    return -1;
}

std::string ClSizeManager::GetSizeStandardFileName(const std::string &name) const
{
    return LibraryFilePath(Folder(), SizeFilePrefix, name);
}

// Standards added to the list directly have no path yet, so empty ones are appended until the
// lengths match. With null it does only this and returns -1.
int ClSizeManager::IndexOfIdentity(const ClSizeStandard *standard)
{
    while (FilePaths.GetCount() < Standards.GetCount())
        FilePaths.Add(new std::string());
    return standard ? Standards.IndexOf(standard) : -1;
}

// The name is also a result: a name the user types replaces it, so the caller sees the one finally
// used.
ClSizeStandard *ClSizeManager::CreateSizeStandard(std::string &name)
{
    while (IndexOfSizeStandard(name) >= 0) {
        const En_MsgResult answer = ShowMessage("Size standard '" + name +
                                                    "' already exists!\nDo you want to replace it?\nClick 'No' to "
                                                    "input a new name",
                                                "Size Name", En_MsgIcon::Warning, En_MsgButtons::YesNoCancel);
        // The existing standard is returned as it is, with its old file path; no new entry is
        // made.
        if (answer == En_MsgResult::Yes)
            return FindSizeStandard(name);
        if (answer != En_MsgResult::No)
            return nullptr;
        // Typing goes into a copy, so a cancelled or empty input leaves the caller's name
        // unchanged.
        std::string typed = name;
        if (!InputQuery("Input Dialog", "New size standard name", typed) || typed.empty())
            return nullptr;
        name = typed;
    }
    const std::string path = MakeUniqueFileName(GetSizeStandardFileName(name));
    const std::string problem = NewLibraryFileProblem(path, Folder());
    if (!problem.empty()) {
        ShowMessage("Size standard '" + name + "' cannot be created: " + problem + "!", "Error",
                    En_MsgIcon::Warning);
        return nullptr;
    }
    // Evens out the lists before both grow by one. With 3 standards and 2 paths, the new path
    // would otherwise land at index 2 while its standard stands at index 3.
    IndexOfIdentity(nullptr);
    ClSizeStandard *standard = Standards.New();
    standard->Name = name;
    FilePaths.Add(new std::string(path));
    return standard;
}

bool ClSizeManager::SaveSizeStandard(ClSizeStandard *standard)
{
    const int index = IndexOfIdentity(standard);
    if (index < 0)
        return false;
    // Taken by reference, so a path chosen below is remembered and the next save writes the same
    // file.
    std::string &path = *FilePaths.GetItem(index);
    // A standard without a file gets one that no other standard uses.
    if (path.empty())
        path = MakeUniqueFileName(GetSizeStandardFileName(GetSizeStandardName(*standard)));
    // The path is still empty when no numbered file name was free.
    if (path.empty() || !IsInsideFolder(path, Folder()))
        return false;
    return standard->SaveToFile(path);
}

bool ClSizeManager::DeleteSizeStandard(ClSizeStandard *standard)
{
    const int index = IndexOfIdentity(standard);
    if (index < 0)
        return false;
    const std::string path = *FilePaths.GetItem(index);
    // The file is deleted before the entries; on failure both lists stay as they are and the
    // standard can still be saved or deleted later.
    if (!path.empty() && !DeleteLibraryFile(path, Folder()))
        return false;
    Standards.DeleteAt(index);
    FilePaths.DeleteAt(index);
    return true;
}

bool ClSizeManager::ReloadSizeStandard(ClSizeStandard *standard)
{
    const int index = IndexOfIdentity(standard);
    if (index < 0)
        return false;
    const std::string &path = *FilePaths.GetItem(index);
    if (path.size() < 2)
        return false;
    return standard->LoadFromFile(path) != 0;
}

bool ClSizeManager::ImportSizeStandard(ClSizeStandard *&standard, const std::string &path)
{
    // Set first, so that the caller holds null after each failure.
    standard = nullptr;
    ClABISizeStandard record;
    // The record is read before the library is touched, so an unreadable file adds nothing.
    if (!ReadForeignSizeStandardXml(record, path))
        return false;
    IndexOfIdentity(nullptr);
    standard = Standards.New();
    // The new entry has no path yet, so on failure removing it from Standards alone brings the
    // lists back in step.
    if (!record.ToSizeStandard(*standard)) {
        Standards.Delete(standard);
        standard = nullptr;
        return false;
    }
    // A nameless standard takes the file name with its extension, for example "Ladder.xml".
    if (standard->Name.empty())
        standard->Name = std::filesystem::path(path).filename().string();
    // The empty path makes SaveSizeStandard pick an unused file name, so an import whose name is
    // already in the library gets a file of its own.
    FilePaths.Add(new std::string());
    SaveSizeStandard(standard);
    return true;
}

bool ClSizeManager::ExportSizeStandard(ClSizeStandard *standard, const std::string &path)
{
    if (!standard)
        return false;
    ClABISizeStandard record;
    record.FromSizeStandard(*standard);
    // The extension chooses the format: XML paths get the foreign layout, others the standard's
    // own. The path is not checked against the library folder, as an export may go elsewhere.
    if (HasXmlExtension(path))
        return WriteForeignSizeStandardXml(record, path);
    return standard->SaveToFile(path);
}
