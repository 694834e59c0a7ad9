#pragma once
// The pedigree window's file and family flows without its form: the families
// of one pedigree file, the family shown and its edits in the drawing's
// graph, the questions before replacing unsaved work, opening and saving.

#include "modules/pedigree/core/PedManager.h"

#include <functional>
#include <string>

class ClPedTree;
class ClSample;

// The files of a save: pedigree, sample map and LINKAGE parameters (an empty
// name: not written).
struct St_PedFileNames {
    std::string pedigreeFile;
    std::string sampleMapFile;
    std::string parameterFile;
};

class ClPedigreeSession {
public:
    ClPedManager manager;
    ClPedigree *current = nullptr;
    bool fileModified = false;
    ClPedTree *graph = nullptr; // the drawing's graph of the current family; not owned

    // The file questions; true with the names.
    std::function<bool(std::string &pedigreeFile, std::string &sampleMapFile)> ChooseLoadFiles;
    std::function<bool(St_PedFileNames &names)> ChooseSaveFiles;
    // The project's first sample, whose panel names the markers; may be null.
    std::function<const ClSample *()> FirstSample;
    // After a successful save, with the pedigree file written.
    std::function<void(const std::string &pedigreeFile)> OnSaved;

    // The file or the current family was changed since the last load or save.
    bool IsModified() const;
    // "Family <name> changed,accept modification?": Yes commits the drawing
    // into the family; its mark is cleared either way.
    void AskCommitFamily();
    // "Data changed,do you want to save it?" before Open (with Cancel) and
    // New; false when the user stopped or the save asked for failed.
    bool AskSaveBeforeReplacing(bool withCancel);
    // "Data changed, do you want to save it?" on closing; the answer Yes saves.
    void AskSaveOnClose();
    St_PedFileNames SuggestedSaveNames() const;
    // Commits the drawing, fills every family's genotype columns from the
    // samples and writes the files; false after its message when nothing
    // was asked for or a write failed.
    bool Save();

    enum class En_Open { Stopped, Failed, Loaded };
    // Asks for the files and reads them; release runs before the families
    // are replaced. The chosen pedigree file goes to *path.
    En_Open Open(const std::function<void()> &release, std::string *path);

    // One warning listing the problems of the last load, when there were any.
    void ShowLoadProblems() const;

    // A family of one male person numbered 1, named after its number.
    static ClPedigree *MakeNewFamily(int number);
    // Adds the family (owned from now on); a new file empties the manager first.
    void AddFamily(ClPedigree *family, bool newFile);
};
