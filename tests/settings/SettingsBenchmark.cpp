// Speed of the settings store: the whole settings file read and written as
// the program does at start and at exit.

#include "modules/trisomy/settings/TrisomySettings.h"
#include "platform/ini/IniFile.h"
#include "settings/FragConfig.h"

#include "common/TempProgramFolder.h"
#include "tests/settings/ModuleSettingsSections.h"

#include <benchmark/benchmark.h>

namespace {

// Writes the full settings file once so that every key is present.
void PrepareSettingsFile()
{
    // The program's store keeps the modules' sections too.
    RegisterModule(RegisterTrisomyModule);
    RegisterModule(RegisterModuleSections);
    ClFragConfig config;
    config.LoadConfig();
    config.SaveConfig();
}

void BM_LoadConfig(benchmark::State &state)
{
    TempProgramFolder folder;
    PrepareSettingsFile();
    for (auto _ : state) {
        ClFragConfig config;
        config.LoadConfig();
        benchmark::DoNotOptimize(config.MaxChartInPage);
    }
}
BENCHMARK(BM_LoadConfig)->Unit(benchmark::kMicrosecond);

void BM_SaveConfig(benchmark::State &state)
{
    TempProgramFolder folder;
    PrepareSettingsFile();
    ClFragConfig config;
    config.LoadConfig();
    for (auto _ : state)
        benchmark::DoNotOptimize(config.SaveConfig());
}
BENCHMARK(BM_SaveConfig)->Unit(benchmark::kMicrosecond);

void BM_ParseSettingsText(benchmark::State &state)
{
    TempProgramFolder folder;
    PrepareSettingsFile();
    for (auto _ : state) {
        const ClIniFile ini(ClFragConfig::GetIniFileName());
        benchmark::DoNotOptimize(ini.ReadInteger("ChannelColor_5", "Channel5", 0));
    }
}
BENCHMARK(BM_ParseSettingsText)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
