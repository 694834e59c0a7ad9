// Fuzz target of the Luminex CSV reader: a read export keeps its values within
// the probe columns and is turned into MLPA samples whose peaks lie on their
// traces; a failed read leaves the reader empty.

#include "FuzzInput.h"

#include "model/sample/Sample.h"
#include "modules/tracecompare/mlpa/Luminex.h"
#include "modules/tracecompare/mlpa/LuminexMLPA.h"
#include "panels/model/Panel.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    ClFuzzFile file(data, size);
    ClLuminex luminex;
    if (!luminex.LoadFile(file.Path())) {
        if (luminex.Samples.GetCount() != 0 || !luminex.Probes.empty() || luminex.GetLoadError().empty())
            FuzzFail("a failed read leaves data or gives no reason");
        return 0;
    }
    if (luminex.Samples.GetCount() > 4096 || luminex.Probes.size() > 1024)
        return 0;
    for (const St_Luminex_SampleData *s : luminex.Samples.GetVector())
        if (s->RawMedians.size() > luminex.Probes.size() || s->Counts.size() > luminex.Probes.size())
            FuzzFail("more values than probe columns in " + s->Location);
    if (!luminex.Probes.empty())
        luminex.Probes[size % luminex.Probes.size()].IsControl = (size & 1) != 0;
    PrepareLuminexValues(luminex);
    ClPanel panel;
    BuildLuminexPanel(luminex, panel);
    for (const auto &sample : BuildLuminexSamples(luminex, &panel, int(size % 50))) {
        const int length = sample->AlleleData.Traces.GetColCount();
        for (const St_AllelePeak *p : sample->AlleleData.AllelePeaks.GetVector())
            if (p->Start < 0 || p->End >= length)
                FuzzFail("a peak off its trace in " + sample->SampleName);
    }
    return 0;
}
