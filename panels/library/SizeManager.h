#pragma once
// The size-standard library: one XML file per standard in the folder "SizeStd"
// of the program folder. Name lookups are exact and case-sensitive.

#include "model/base/PointerArray.h"
#include "panels/model/SizeStandard.h"

#include <string>

class ClSizeManager {
public:
    ClPointerArray<ClSizeStandard> Standards;
    // Entry i: the file of standard i; empty while it has none yet.
    ClPointerArray<std::string> FilePaths;

    ClSizeManager() = default;
    ClSizeManager(const ClSizeManager &) = delete;
    ClSizeManager &operator=(const ClSizeManager &) = delete;
    ~ClSizeManager();

    // Reads every "BXSize_*.xml" of folder/SizeStd, creating the folder when it
    // is missing. Returns the number of standards, or -1 when the folder cannot
    // be made.
    int LoadAllSizeStandards(const std::string &programFolder);

    ClSizeStandard *FindSizeStandard(const std::string &name) const;
    int IndexOfSizeStandard(const std::string &name) const;

    // The library file a standard of that name gets; characters a file name
    // cannot hold are replaced.
    std::string GetSizeStandardFileName(const std::string &name) const;

    // A new empty standard with its own new file name; on a name clash the
    // user chooses to replace, rename (name then holds the new name) or cancel.
    ClSizeStandard *CreateSizeStandard(std::string &name);
    bool SaveSizeStandard(ClSizeStandard *standard);
    bool DeleteSizeStandard(ClSizeStandard *standard);
    bool ReloadSizeStandard(ClSizeStandard *standard);
    // A foreign size-standard file as a new library standard, saved in the
    // program's own format under a file name no other standard uses.
    bool ImportSizeStandard(ClSizeStandard *&standard, const std::string &path);
    // The foreign format for a ".xml" target in any case, else the program's own.
    bool ExportSizeStandard(ClSizeStandard *standard, const std::string &path);

    std::string Folder() const;

private:
    int IndexOfIdentity(const ClSizeStandard *standard);

    std::string m_folder;
};

ClSizeManager &GetSizeManager();
