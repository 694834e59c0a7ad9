// Fuzz target of the GeneMapper panel and bin import: the input up to its
// first NUL byte is the panel file, the rest the bin file (the whole input
// again when it has no NUL); every panel imported becomes a ClPanel.

#include "FuzzInput.h"

#include "panels/model/GeneMapperImport.h"

#include <algorithm>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const size_t nul = input.find('\0');
    const std::string_view bins = nul == std::string_view::npos ? input : input.substr(nul + 1);
    ClFuzzFile panelFile(data, std::min(nul, size));
    ClFuzzFile binFile(reinterpret_cast<const uint8_t *>(bins.data()), bins.size());
    ClGeneMapperImport import;
    if (!import.ImportForeignPanelFile(panelFile.Path()))
        return 0;
    if (!import.ImportForeignBinFile(binFile.Path()))
        import.AutoBuildBins();
    for (const GMPanel &record : import.Panels) {
        ClPanel panel;
        GMPanelToPanel(record, panel);
    }
    return 0;
}
