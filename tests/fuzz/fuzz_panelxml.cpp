// Fuzz target of the panel XML reader: a panel read is saved and read back.

#include "FuzzInput.h"

#include "panels/model/PanelXml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    ClFuzzFile file(data, size);
    ClPanel panel;
    if (!LoadPanelXml(panel, file.Path()))
        return 0;
    const std::string saved = FuzzScratchFolder() + "/saved.xml";
    if (!SavePanelXml(panel, saved))
        FuzzFail("a panel read from XML is not saved");
    ClPanel again;
    if (!LoadPanelXml(again, saved))
        FuzzFail("a saved panel XML is not read back");
    return 0;
}
