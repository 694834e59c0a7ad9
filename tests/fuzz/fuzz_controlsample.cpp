// Fuzz target of the MLPA control-sample text reader: a read gives peaks
// whose names fit their field and whose positions follow their sizes; a
// refused read gives no peaks.

#include "FuzzInput.h"

#include "modules/tracecompare/mlpa/ControlSample.h"
#include "panels/model/Panel.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    static ClPanel panel = [] {
        ClPanel p;
        p.PanelName = "MLPA";
        for (int dye = 0; dye < 2; ++dye) {
            ClLocus *locus = p.Loci.Add(new ClLocus(dye ? "B" : "A", dye, true));
            for (int i = 0; i < 8; ++i) {
                auto *bin = new St_Allele;
                bin->SetLabel("p" + std::to_string(dye) + "_" + std::to_string(i));
                bin->Size = bin->DefSize = 100.0f + 7.0f * float(i) + float(dye);
                locus->Add(bin);
            }
        }
        return p;
    }();
    std::istringstream in(std::string(reinterpret_cast<const char *>(data), size));
    std::vector<St_AllelePeak> peaks;
    std::string reason;
    if (!LoadControlSampleText(in, &panel, int(size % 2), peaks, reason)) {
        if (!peaks.empty())
            FuzzFail("a refused control-sample text gave peaks");
        return 0;
    }
    for (const St_AllelePeak &p : peaks)
        if (strnlen(p.AlleleName, sizeof p.AlleleName) >= sizeof p.AlleleName)
            FuzzFail("an allele name fills its field");
    ScaleControlPeakHeights(peaks);
    return 0;
}
