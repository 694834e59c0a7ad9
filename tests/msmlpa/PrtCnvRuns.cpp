/*
 * Builds the inputs of the copy-number tests in code and loads run files against them. The size
 * standard and the panel are made first and passed as plain pointers into the load, which ties
 * them to the sample before the analysis. They stay with the caller, who must keep them alive
 * while a sample points to them. A run that cannot be loaded or analysed ends in an exception, so
 * no half-finished sample comes back.
 */
#include "PrtCnvRuns.h"

#include "tests/common/AbifTestTraces.h"
#include "tests/sample/SampleFixtures.h"

#include <stdexcept>
#include <vector>

namespace {

struct St_Bin {
    float size;
    bool control;
};
struct St_Assay {
    const char *name;
    std::vector<St_Bin> bins;
};

} // namespace

std::unique_ptr<ClSizeStandard> MakeGS600Standard()
{
    auto standard = std::make_unique<ClSizeStandard>();
    standard->Name = "GS600 LIZ v2";
    standard->DyeIndex = 4;
    standard->Sizes = {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300,
                       314, 320, 340, 360, 380, 400, 414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600};
    // The lists that run beside Sizes take their length from it, here 36 entries, so Sizes must be
    // filled first.
    standard->SIZESTDFLAG.assign(standard->Sizes.size(), 1);
    standard->SizeComments.assign(standard->Sizes.size(), "");
    standard->Heights.assign(standard->Sizes.size(), 0);
    standard->Widths.assign(standard->Sizes.size(), 0);
    standard->UpdateDisabledList();
    return standard;
}

std::unique_ptr<ClPanel> MakePrtCnvPanel()
{
    const St_Assay assays[] = {
        {"prt1", {{140.8f, false}, {151.0f, true}}},
        {"prt2", {{194.9f, true}, {198.0f, false}}},
        {"prt3", {{228.2f, true}, {232.7f, false}}},
        {"prt4", {{265.2f, true}, {268.4f, true}, {271.6f, true}, {277.4f, true}, {280.7f, false}}},
    };
    auto panel = std::make_unique<ClPanel>();
    for (const St_Assay &assay : assays) {
        ClLocus *locus = panel->Loci.Add(new ClLocus(assay.name, 0, true));
        int k = 0;
        for (const St_Bin &b : assay.bins) {
            auto *bin = new St_Allele;
            // Labels count from 1 within each assay: the five bins of prt4 become prt4_1 to
            // prt4_5.
            bin->SetLabel((std::string(assay.name) + "_" + std::to_string(++k)).c_str());
            bin->Size = bin->DefSize = b.size;
            bin->Control = b.control ? 1 : 0;
            locus->Add(bin);
        }
        // Comes after the loop, when the locus holds its bins and their sizes.
        locus->UpdateRange();
    }
    return panel;
}

St_DataProcOption PrtCnvOptions()
{
    St_DataProcOption options;
    SetDefaultsForAnalysisType(options, PrtCnvAnalysisType);
    return options;
}

std::unique_ptr<ClSample> LoadPrtCnvRun(const std::string &fileName, ClPanel *panel, ClSizeStandard *standard)
{
    auto sample = std::make_unique<ClSample>();
    if (!sample->LoadSampleFile(TestDataPath("runs/prt-cnv/" + fileName)))
        throw std::runtime_error("run not loaded: " + fileName);
    sample->Path = fileName;
    sample->Panel = panel;
    sample->SizeStandard = standard;
    // The analysis call has no parameter for panel or standard, so both must be set on the sample
    // before it.
    if (!AnalyseSample(*sample, PrtCnvOptions(), PrtCnvAnalysisType))
        throw std::runtime_error("run not sized: " + fileName);
    return sample;
}
