#pragma once
// The panel library: one XML file per panel in the folder "Panel" of the
// program folder, read once at start and written back panel by panel.

#include "model/base/PointerArray.h"
#include "panels/model/Panel.h"

#include <string>

class ClPanelManager : public ClPointerArray<ClPanel> {
public:
    // The full path of each panel's file, at the same index as the panel.
    ClPointerArray<std::string> FileNames;

    // Reads every "BXPanel_*.xml" of folder/Panel, creating the folder when it
    // is missing. Returns the number of panels, or -1 when the folder cannot be
    // made. Files that cannot be read are skipped and named in one warning.
    int LoadAllPanels(const std::string &programFolder);

    // Name lookups ignore letter case.
    ClPanel *FindPanel(const std::string &name) const;
    int IndexOfPanel(const std::string &name) const;

    // The library file a panel of that name gets; characters a file name
    // cannot hold are replaced.
    std::string GetPanelFileName(const std::string &name) const;

    // Library panels are identified by identity.
    bool SavePanel(const ClPanel *panel);
    bool ReloadPanel(ClPanel *panel);
    bool DeletePanel(ClPanel *panel);

    // A new empty panel with its own new file (written on the first save); on
    // a name clash the user chooses to replace, rename or cancel.
    ClPanel *CreatePanel(const std::string &name);

    // Reads a panel file (XML or legacy text) and adds it to the library.
    ClPanel *ImportPanelFile(const std::string &path);

    // The library folder.
    std::string Folder() const;

private:
    int IndexOfIdentity(const ClPanel *panel);

    std::string m_folder;
};

ClPanelManager &GetPanelManager();
