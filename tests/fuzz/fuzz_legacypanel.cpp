// Fuzz target of the legacy text panel reader: a panel read is written and read back.

#include "FuzzInput.h"

#include "panels/model/PanelLegacyFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    ClFuzzFile file(data, size);
    ClPanel panel;
    if (!ReadLegacyPanel(panel, file.Path()))
        return 0;
    const std::string saved = FuzzScratchFolder() + "/saved.txt";
    if (!WriteLegacyPanel(panel, saved))
        FuzzFail("a legacy panel read is not written");
    ClPanel again;
    if (!ReadLegacyPanel(again, saved))
        FuzzFail("a written legacy panel is not read back:\n" + FuzzReadFile(saved));
    return 0;
}
