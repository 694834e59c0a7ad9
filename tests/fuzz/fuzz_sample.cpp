// Fuzz target of loading and processing a sample: a run file (ABIF when it
// starts with "ABIF", else SCF) is processed, sized against the 16-fragment
// standard in its standard dye, called against a small four-dye panel and
// matched as a ladder.

#include "FuzzInput.h"

#include "model/sample/Sample.h"
#include "panels/model/GeneMapperImport.h"
#include "panels/model/SizeStandard.h"
#include "settings/DataProcOption.h"

#include <string_view>

namespace {

// The analysis type of the standard fifth-dye kits.
constexpr int AnalysisType = 6;

// Two markers a dye over 100-350 bp, a bin every four base pairs.
GMPanel MakePanelRecord()
{
    GMPanel record;
    record.Name = "Fuzz";
    for (int dye = 0; dye < 4; ++dye) {
        for (int m = 0; m < 2; ++m) {
            GMMarker marker;
            marker.Name = "M" + std::to_string(dye) + std::to_string(m);
            marker.DyeIndex = dye;
            marker.Repeat = 4;
            marker.MinSize = 100.0f + 130.0f * float(m) + 5.0f * float(dye);
            marker.MaxSize = marker.MinSize + 110.0f;
            for (float size = marker.MinSize + 2.0f; size < marker.MaxSize; size += 4.0f) {
                GMBin bin;
                bin.Name = std::to_string(int(size));
                bin.Size = bin.Size2 = size;
                bin.LeftWidth = bin.RightWidth = 0.5f;
                bin.Virtual = int(size) % 3 == 0;
                marker.Bins.push_back(bin);
            }
            record.Markers.push_back(marker);
        }
    }
    return record;
}

ClSizeStandard MakeStandard()
{
    ClSizeStandard standard;
    standard.Name = "LIZ 35-500";
    standard.Sizes = {35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, 490, 500};
    standard.SIZESTDFLAG.assign(standard.Sizes.size(), 1);
    standard.SizeComments.assign(standard.Sizes.size(), "");
    standard.Heights.assign(standard.Sizes.size(), 0);
    standard.Widths.assign(standard.Sizes.size(), 0);
    standard.UpdateDisabledList();
    return standard;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    static const GMPanel record = MakePanelRecord();
    static const St_DataProcOption options = [] {
        St_DataProcOption o;
        SetDefaultsForAnalysisType(o, AnalysisType);
        return o;
    }();
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    ClFuzzFile file(bytes, bytes.substr(0, 4) == "ABIF" ? ".fsa" : ".scf");
    // A fresh panel and standard for each input: ladder matching moves the bins.
    ClPanel panel;
    GMPanelToPanel(record, panel);
    ClSizeStandard standard = MakeStandard();
    ClSample sample;
    if (!sample.LoadSampleFile(file.Path()))
        return 0;
    sample.Panel = &panel;
    standard.DyeIndex = sample.Status.StandardDye;
    sample.SizeStandard = &standard;
    sample.ProcessRawData(options, StageSized);
    if (!sample.CallSizes(options))
        return 0;
    if (options.DoBaselineSubtract)
        sample.AlleleData.SubtractBaseline();
    sample.CallAlleles(options, AnalysisType, nullptr, nullptr);
    sample.Status.SampleType = SampleType_Ladder;
    sample.CallAlleles(options, AnalysisType, nullptr, nullptr);
    sample.MatchLadder();
    return 0;
}
