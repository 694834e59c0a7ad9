// "Match All" of the size-standard manager over a 96-sample plate (the four
// real runs 24 times) and a library of five standards.
#include "common/TempFolder.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"

#include "app/project/Project.h"
#include "editors/sizestd/SizeManagerModel.h"
#include "editors/sizestd/SizeStdEditor.h"
#include "panels/library/SizeManager.h"
#include "platform/messages/Messages.h"

#include <benchmark/benchmark.h>

namespace {

// Flags need one entry per size, and saving gives the standard its file in the library folder, as
// the manager expects.
void AddStandard(ClSizeManager &library, std::string name, const std::vector<float> &sizes)
{
    ClSizeStandard *standard = library.CreateSizeStandard(name);
    standard->Sizes = sizes;
    standard->SIZESTDFLAG.assign(sizes.size(), 1);
    library.SaveSizeStandard(standard);
}

void BM_MatchAll96Samples5Standards(benchmark::State &state)
{
    TempFolder folder;
    ClRecordingMessageSink messages;
    ClSizeManager library;
    // The folder has to be set before the first standard is saved.
    library.LoadAllSizeStandards(folder.Path().string());
    AddStandard(library, "Kit 16", MakeIdentifilerStandard()->Sizes);
    AddStandard(library, "Ladder 14", {60, 80, 100, 120, 140, 160, 180, 200, 225, 250, 275, 300, 325, 350});
    AddStandard(library, "LIZ 20", {20, 40, 60, 80, 100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260,
                                    280, 300, 314, 320});
    AddStandard(library, "GS600 36", {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214,
                                      220, 240, 250, 260, 280, 300, 314, 320, 340, 360, 380, 400,
                                      414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600});
    AddStandard(library, "Steps 12", {50, 100, 150, 200, 250, 300, 350, 400, 450, 500, 550, 600});
    ClProject project;
    std::vector<int16_t> flags;
    // Each repetition of the plate brings four runs, so 24 of them give 96 samples.
    project.LoadSampleFiles(IdentifilerPlatePaths(24), flags);
    project.SetStandardColor(4);
    // SkipWithError does not return: the setup below still runs, but the timed loop is then passed
    // over.
    if (project.Samples.GetCount() != 96)
        state.SkipWithError("the plate did not load");
    ClSizeStdEditor editor;
    ClSizeManagerModel model(library, editor);
    model.SetProject(&project);
    // Each round first selects index 1, "Ladder 14", so that the match has to switch to the kit's
    // standard and cannot succeed by leaving the previous choice alone. The switch and the name
    // check are part of the measured time.
    for (auto _ : state) {
        model.StandardSelected(1);
        model.MatchAll();
        if (!model.GetCurrentSizeStandard() || model.GetCurrentSizeStandard()->Name != "Kit 16")
            state.SkipWithError("the kit's standard was not chosen");
    }
}
// The number of rounds is fixed at three, instead of being raised by the library until the timing
// settles.
BENCHMARK(BM_MatchAll96Samples5Standards)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
