#include "modules/pedigree/core/GeneticRecords.h"

#include "analysis/text/TextCase.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

namespace {

const std::vector<St_AllelePeak *> *MarkerPeaksOf(const ClSample &sample, int marker)
{
    const auto &lists = sample.AlleleData.ActiveMarkerPeaks;
    if (marker < 0 || static_cast<std::size_t>(marker) >= lists.size())
        return nullptr;
    return &lists[static_cast<std::size_t>(marker)];
}

} // namespace

uint8_t CallAmelogenin(const ClSample *sample)
{
    if (!sample || !sample->Panel)
        return 0;
    uint8_t result = 0;
    const ClPanel &panel = *sample->Panel;
    for (int m = 0; m < panel.Loci.GetCount(); ++m) {
        if (!EqualsIgnoreAsciiCase(panel.Loci.GetItem(m)->GetMarkerTitle(), "AMEL"))
            continue;
        const auto *peaks = MarkerPeaksOf(*sample, m);
        result = peaks && !peaks->empty() ? 2 : 0;
        if (peaks)
            for (const St_AllelePeak *peak : *peaks)
                if (EqualsIgnoreAsciiCase(peak->AlleleName, "Y"))
                    result = 1;
    }
    return result;
}
