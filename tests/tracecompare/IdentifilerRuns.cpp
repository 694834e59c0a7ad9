/*
 * Builds the project of shared runs that other tests start from. The constructor settles the
 * panel, matches a ladder against it and then adds the runs, each loaded, analysed and linked to
 * the first sample. The ladder therefore has to be the first run added.
 */
#include "IdentifilerRuns.h"

#include <stdexcept>

namespace {

// Parallel to the first four entries of IdentifilerRuns.
const uint8_t RunTypes[] = {SampleType_Ladder, SampleType_PositiveControl, SampleType_NegativeControl,
                            SampleType_Normal};

} // namespace

St_IdentifilerProject::St_IdentifilerProject(int copies, int analysisType, std::unique_ptr<ClPanel> panel)
    : Panel(std::move(panel)), Standard(MakeIdentifilerStandard()), Options(IdentifilerOptions())
{
    // Has to be read before the panel is filled in; only with the own kit is a failed match an
    // error.
    const bool ownKit = !Panel;
    if (ownKit)
        Panel = LoadIdentifilerPanel();
    {
        auto ladder = LoadRun(IdentifilerRuns[0], SampleType_Ladder, Panel.get(), Standard.get());
        if (!MatchReferenceLadder(*ladder, Options) && ownKit)
            throw std::runtime_error("the Identifiler ladder does not match its panel");
    }
    for (int c = 0; c < copies; ++c)
        for (int r = 0; r < 4; ++r)
            AddRun(IdentifilerRuns[r], RunTypes[r], "", analysisType);
}

ClSample *St_IdentifilerProject::AddRun(const std::string &fileName, uint8_t sampleType, const std::string &name,
                                        int analysisType)
{
    auto sample = LoadRun(fileName, sampleType, Panel.get(), Standard.get());
    if (!name.empty())
        sample->Path = name;
    AnalyseSample(*sample, Options, analysisType);
    Samples.push_back(std::move(sample));
    ClSample *added = Samples.back().get();
    // Taken after the push, so the first sample refers to itself.
    added->ReferenceSample = Samples.front().get();
    added->Index = int(Samples.size()) - 1;
    return added;
}

std::vector<ClSample *> St_IdentifilerProject::GetSamples() const
{
    std::vector<ClSample *> list;
    for (const auto &s : Samples)
        list.push_back(s.get());
    return list;
}
