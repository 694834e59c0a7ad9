#include "modules/pedigree/core/PedSession.h"

#include "modules/pedigree/core/PedTree.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <filesystem>

bool ClPedigreeSession::IsModified() const
{
    return fileModified || (current && current->modified);
}

void ClPedigreeSession::AskCommitFamily()
{
    if (!current)
        return;
    if (current->modified &&
        ShowMessage("Family " + current->GetName() + " changed,accept modification?", "Confirm", En_MsgIcon::Question,
                    En_MsgButtons::YesNo) == En_MsgResult::Yes) {
        if (graph)
            graph->CommitToPedigree();
        fileModified = true;
    }
    current->modified = 0;
}

bool ClPedigreeSession::AskSaveBeforeReplacing(bool withCancel)
{
    if (!IsModified())
        return true;
    const En_MsgResult answer = ShowMessage("Data changed,do you want to save it?", "Confirm", En_MsgIcon::Question,
                                            withCancel ? En_MsgButtons::YesNoCancel : En_MsgButtons::YesNo);
    if (answer == En_MsgResult::Cancel)
        return false;
    // Unsaved families are replaced only once they are written.
    if (answer == En_MsgResult::Yes)
        return Save();
    return true;
}

void ClPedigreeSession::AskSaveOnClose()
{
    if (IsModified() &&
        ShowMessage("Data changed, do you want to save it?", "Confirm", En_MsgIcon::Question, En_MsgButtons::YesNo) ==
            En_MsgResult::Yes)
        Save();
}

St_PedFileNames ClPedigreeSession::SuggestedSaveNames() const
{
    St_PedFileNames names;
    names.pedigreeFile = manager.file.fileName;
    if (!names.pedigreeFile.empty() && !std::filesystem::path(names.pedigreeFile).has_extension())
        names.pedigreeFile += manager.file.fileType == 0 ? ".pre" : ".ped";
    names.sampleMapFile = manager.file.sampleMapName;
    return names;
}

bool ClPedigreeSession::Save()
{
    if (manager.GetFamilyCount() == 0) {
        ShowError("No family exists!");
        return false;
    }
    St_PedFileNames names = SuggestedSaveNames();
    if (!ChooseSaveFiles || !ChooseSaveFiles(names))
        return false;
    if (current && graph)
        graph->CommitToPedigree();
    for (int i = 0; i < manager.GetFamilyCount(); ++i)
        FillGenotypesFromSamples(*manager.GetFamily(i), manager.parameters, FirstSample ? FirstSample() : nullptr);
    std::string reason;
    if (!manager.SavePedigreeFiles(names.pedigreeFile, names.sampleMapFile, names.parameterFile, &reason)) {
        ShowError("Error happened when saving pedigree files!\n\n" + reason);
        return false;
    }
    fileModified = false;
    if (current)
        current->modified = 0;
    if (OnSaved)
        OnSaved(names.pedigreeFile);
    return true;
}

ClPedigreeSession::En_Open ClPedigreeSession::Open(const std::function<void()> &release, std::string *path)
{
    if (!AskSaveBeforeReplacing(true))
        return En_Open::Stopped;
    std::string pedigreeFile = manager.file.fileName, mapFile = manager.file.sampleMapName;
    if (!ChooseLoadFiles || !ChooseLoadFiles(pedigreeFile, mapFile))
        return En_Open::Stopped;
    if (release)
        release();
    current = nullptr;
    const int32_t read = manager.LoadPedigreeFiles(pedigreeFile, mapFile);
    if (read <= 0) {
        ShowError(read == 0 ? "No pedigree data has been read!"
                            : "Error encountered when loading pedigree file!\n" + manager.file.readError);
        return En_Open::Failed;
    }
    fileModified = false;
    if (path)
        *path = pedigreeFile;
    ShowLoadProblems();
    return En_Open::Loaded;
}

void ClPedigreeSession::ShowLoadProblems() const
{
    const std::vector<std::string> &problems = manager.loadProblems;
    if (problems.empty())
        return;
    constexpr std::size_t Listed = 20;
    std::string text = "The pedigree file was loaded with these problems:";
    for (std::size_t i = 0; i < std::min(problems.size(), Listed); ++i)
        text += "\n" + problems[i];
    if (problems.size() > Listed)
        text += "\n... and " + std::to_string(problems.size() - Listed) + " more.";
    ShowWarning(text);
}

ClPedigree *ClPedigreeSession::MakeNewFamily(int number)
{
    auto *family = new ClPedigree;
    family->number = number;
    family->SetName(std::to_string(number));
    St_PedPerson *person = family->AddPerson();
    person->number = 1;
    person->base.sex = 1;
    return family;
}

void ClPedigreeSession::AddFamily(ClPedigree *family, bool newFile)
{
    if (newFile) {
        current = nullptr;
        manager.NewFile();
    }
    manager.families.Add(family);
    fileModified = true;
}
