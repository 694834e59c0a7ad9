// A unit switch in the TILLING chart frame: the three charts, their peak
// columns and labels and the peak table re-targeted to another unit of the
// nine shared AFLP runs, and painted at 1600 pixels.

#include "modules/tilling/core/Tilling.h"
#include "modules/tilling/ui/TillingChartFrame.h"

#include "common/TempFolder.h"
#include "model/sample/Sample.h"
#include "panels/model/SizeStandardXml.h"
#include "sample/SampleFixtures.h"
#include "tilling/AflpTilling.h"

#include <QApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <memory>

namespace {

void BM_TillingUnitSwitch(benchmark::State &state)
{
    TempFolder folder;
    const std::string standard = folder.File("LIZ500.xml");
    SaveSizeStandardXml(*MakeIdentifilerStandard(), standard);
    std::vector<std::string> files;
    for (const auto &entry : std::filesystem::directory_iterator(std::string(PLEXO_TEST_DATA_DIR) + "/runs/aflp"))
        if (entry.path().extension() == ".fsa")
            files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    std::vector<std::unique_ptr<ClSample>> samples;
    ClTilling model;
    for (const std::string &file : files) {
        samples.push_back(std::make_unique<ClSample>());
        if (!samples.back()->LoadSampleFile(file)) {
            state.SkipWithError("run not loaded");
            return;
        }
        model.AddSample(samples.back().get());
    }
    if (AnalyseAflpTilling(model, standard) != En_TillingRun::Done) {
        state.SkipWithError("analysis failed");
        return;
    }
    TTillingChartFrame frame;
    frame.resize(1600, 900);
    frame.show();
    QApplication::processEvents();
    int next = 0;
    for (auto _ : state) {
        frame.SetData(model.GetUnit(next));
        frame.repaint();
        next = (next + 1) % model.GetCount();
    }
}
BENCHMARK(BM_TillingUnitSwitch)->Unit(benchmark::kMillisecond);

} // namespace
