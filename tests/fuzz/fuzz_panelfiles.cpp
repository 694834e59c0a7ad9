// Fuzz target of the panel and size-standard file readers: the input is read
// as panel XML, legacy text panel, GeneMapper panel and bin file, and both
// size-standard XML forms.

#include "FuzzInput.h"

#include "panels/model/ForeignSizeStandard.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/PanelLegacyFile.h"
#include "panels/model/PanelXml.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"

namespace {

class ClSilentSink : public IMessageSink {
public:
    En_MsgResult Show(const St_ShownMessage &) override { return En_MsgResult::Ok; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static ClSilentSink sink;
    SetMessageSink(&sink);
    ClFuzzFile file(data, size);
    ClPanel panel;
    LoadPanelXml(panel, file.Path());
    ReadLegacyPanel(panel, file.Path());
    ClGeneMapperImport import;
    if (import.ImportForeignPanelFile(file.Path()))
        import.ImportForeignBinFile(file.Path());
    import.AutoBuildBins();
    ClSizeStandard standard;
    standard.LoadFromFile(file.Path());
    ClABISizeStandard record;
    ReadForeignSizeStandardXml(record, file.Path());
    return 0;
}
