#pragma once
// The four shared Identifiler runs at stage 1 (sized and allele-called) with
// the kit's panel and bins, the ladder matched first as the project does, and
// every sample linked to the ladder (the ladder to itself).

#include "tests/sample/SampleFixtures.h"

#include <memory>
#include <string>
#include <vector>

struct St_IdentifilerProject {
    std::unique_ptr<ClPanel> Panel;
    std::unique_ptr<ClSizeStandard> Standard;
    St_DataProcOption Options;
    std::vector<std::unique_ptr<ClSample>> Samples; // ladder, positive, negative, mixture, then copies

    // copies: how many times the four runs are loaded; analysisType of the allele call.
    // Another kit's panel in place of the Identifiler one: the ladder is matched
    // against it where it can be.
    explicit St_IdentifilerProject(int copies = 1, int analysisType = IdentifilerAnalysisType,
                                   std::unique_ptr<ClPanel> panel = nullptr);
    // One more run of the folder, loaded and analysed under the given name.
    ClSample *AddRun(const std::string &fileName, uint8_t sampleType, const std::string &name, int analysisType);
    std::vector<ClSample *> GetSamples() const;
    ClSample *Ladder() const { return Samples[0].get(); }
    ClSample *PositiveControl() const { return Samples[1].get(); }
};
