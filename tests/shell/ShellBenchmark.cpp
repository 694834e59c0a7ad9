// Start-up to a shown main window, and opening a 96-sample project with its tree.
#include "app/project/Project.h"
#include "app/project/ProgressModel.h"
#include "app/ui/ErrorProcessDlg.h"
#include "app/ui/FrmMain.h"
#include "common/AbifTestTraces.h"
#include "common/TempProgramFolder.h"
#include "platform/messages/Messages.h"

#include <benchmark/benchmark.h>

#include <QStandardItemModel>
#include <QTest>

#include <filesystem>

namespace {

QApplication &Application()
{
    static int argc = 1;
    static char name[] = "shell_benchmark";
    static char *argv[] = {name, nullptr};
    static ClPlexoApplication app(argc, argv);
    return app;
}

void BM_StartUpToShownMainWindow(benchmark::State &state)
{
    Application();
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    std::filesystem::copy_file(std::filesystem::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql",
                               folder.File("UserDatabase.sql"));
    for (auto _ : state) {
        TFrmMain window{St_ShellDialogs{}};
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            state.SkipWithError("the window was not shown");
    }
}
BENCHMARK(BM_StartUpToShownMainWindow)->Unit(benchmark::kMillisecond);

void BM_Open96SampleProjectAndFillTree(benchmark::State &state)
{
    Application();
    TempProgramFolder folder;
    ClRecordingMessageSink messages;
    std::filesystem::copy_file(std::filesystem::path(PLEXO_SOURCE_DIR) / "security" / "UserDatabase.sql",
                               folder.File("UserDatabase.sql"));
    const std::string path = folder.File("plate96.BXF");
    {
        ClProject project;
        std::vector<std::string> runs;
        for (int k = 0; k < 24; ++k)
            for (const std::string &run : IdentifilerRunPaths())
                runs.push_back(run);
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
        window.OpenProjectFile(path);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(window.NavigatorFrame1->Model->rowCount());
        state.PauseTiming();
        window.CloseProject(false);
        state.ResumeTiming();
    }
    state.counters["samples"] = 96;
}
BENCHMARK(BM_Open96SampleProjectAndFillTree)->Unit(benchmark::kMillisecond);

} // namespace
