// Fuzz target of the project file reader with the sample model's own steps:
// a project read is saved, and the saved file is read back.

#include "FuzzInput.h"

#include "app/project/Project.h"
#include "platform/paths/ProgramPaths.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    SetProgramFolder(FuzzScratchFolder());
    SetProgramBaseName("Plexotrace");
    ClFuzzFile file(data, size);
    ClProject project;
    if (!ReadProjectFile(project, file.Path()))
        return 0;
    const std::string saved = FuzzScratchFolder() + "/saved.BXF";
    if (!project.WriteProjectFile(saved))
        FuzzFail("a project read is not saved");
    ClProject again;
    if (!ReadProjectFile(again, saved))
        FuzzFail("a saved project is not read back");
    return 0;
}
