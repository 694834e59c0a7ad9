// Fuzz target of both size-standard XML readers, the program's own (a
// standard read is saved and read back) and the foreign one.

#include "FuzzInput.h"

#include "panels/model/ForeignSizeStandard.h"
#include "panels/model/SizeStandard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    ClFuzzFile file(data, size);
    ClABISizeStandard foreign;
    ReadForeignSizeStandardXml(foreign, file.Path());
    ClSizeStandard standard;
    if (standard.LoadFromFile(file.Path()) != 1)
        return 0;
    const std::string saved = FuzzScratchFolder() + "/saved.xml";
    if (!standard.SaveToFile(saved))
        FuzzFail("a size standard read is not saved");
    ClSizeStandard again;
    if (again.LoadFromFile(saved) != 1)
        FuzzFail("a saved size standard is not read back");
    return 0;
}
