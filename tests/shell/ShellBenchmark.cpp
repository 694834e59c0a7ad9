// Start-up to a shown main window, and opening a 96-sample project with its tree.
#include "app/dialogs_qt/StartGuide.h"
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "app/ui/ErrorProcessDlg.h"
#include "app/ui/FrmMain.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/heap/HeapPolicy.h"
#include "platform/messages/Messages.h"
#include "sample/SampleFixtures.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTest>

#include <cstdlib>
#include <filesystem>

namespace {

// A program folder with the user database schema and the Identifiler panel and standard in the libraries.
void FillProgramFolder(const TempProgramFolder &folder)
{
    namespace fs = std::filesystem;
    fs::copy_file(fs::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql", folder.File("UserDatabase.sql"));
    fs::create_directories(folder.File("Panel"));
    fs::create_directories(folder.File("SizeStd"));
    LoadIdentifilerPanel()->SaveToFile(folder.File("Panel/BXPanel_Identifiler.xml"));
    MakeIdentifilerStandard()->SaveToFile(folder.File("SizeStd/BXSize_LIZ.xml"));
}

// Each pass builds, shows and destroys a main window, and all three are timed because the window
// lives inside the loop body. The folder, library files and dialog factories are made before the
// loop and stay out of the result.
void BM_StartUpToShownMainWindow(benchmark::State &state)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    FillProgramFolder(folder);
    St_ShellDialogs dialogs;
    dialogs.MakeCover = [](QWidget *parent) -> QWidget * { return new TProgramCover(parent); };
    for (auto _ : state) {
        TFrmMain window{dialogs};
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("the window was not shown");
    }
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

void BM_Open96SampleProjectAndFillTree(benchmark::State &state)
{
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    FillProgramFolder(folder);
    const std::string path = folder.File("plate96.BXF");
    {
        // The inner block destroys the writing project before the window opens the file, so the
        // loop works from what was saved to disk.
        ClProject project;
        std::vector<std::string> runs;
        // 96 run files: copies of the four real runs under names of their own.
        for (int k = 0; k < 24; ++k)
            for (const std::string &run : IdentifilerRunPaths()) {
                // Each of the four runs is copied 24 times, which gives 96 files. The prefix keeps
                // the copies apart, from W0_ to W23_, and copy_file would throw on a name that
                // already exists.
                const std::string copy = folder.File("W" + std::to_string(k) + "_" +
                                                     std::filesystem::path(run).filename().string());
                std::filesystem::copy_file(run, copy);
                runs.push_back(copy);
            }
        std::vector<int16_t> flags;
        project.LoadSampleFiles(runs, flags);
        project.WriteProjectFile(path);
    }
    ProgressDlg->Close();
    TFrmMain window{St_ShellDialogs{}};
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        state.SkipWithError("the window was not shown");
    for (auto _ : state) {
        if (!window.OpenProjectFile(path) || window.GetNavigator()->Project.Samples.GetCount() != 96) {
            state.SkipWithError("the project was not opened with its 96 samples");
            break;
        }
        // Work that the window has queued for the event loop counts as part of opening, so it runs
        // here while the clock is on.
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.NavigatorFrame1->Model->rowCount());
        // Closing is left out of the time, yet it is needed so that the next pass opens the file
        // with no project loaded.
        state.PauseTiming();
        window.CloseProject(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open96SampleProjectAndFillTree)->Unit(benchmark::kMillisecond);

} // namespace

// The program's own application object, made and destroyed in main(): one
// destroyed by the exit handlers would outlive the objects Qt frees first.
int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    // The last argument 0 keeps a platform already set in the environment. This comes before the
    // application object because Qt picks its platform plugin while constructing it.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ClPlexoApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Initialize takes its own flags out of argv, so whatever is left is unknown and ends the
    // program with code 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
