// Fuzz target of the project-stream records of panels and size standards:
// a panel record followed by a size-standard record, as in the run settings.

#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    try {
        ClPanel panel;
        ClPanel::ReadFromStream(in, panel);
        ClSizeStandard standard;
        standard.ReadFromStream(in);
    } catch (const ClPanel::XBadPanelRecord &) {
    } catch (const ClSizeStandard::XBadSizeStandardRecord &) {
    }
    return 0;
}
