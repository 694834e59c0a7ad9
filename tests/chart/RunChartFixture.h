#pragma once
// Test support: the raw traces of a real run and a trace chart built from them
// as the sample charts show it (X on the top axis, the dye colours).

#include "views/chart/ChartModel.h"

#include <string>
#include <vector>

struct St_RunTraces {
    std::vector<std::vector<float>> Dyes; // one row of scans per dye
    int ScanCount = 0;
};

// The path of a run of the shared test data's Identifiler folder.
std::string IdentifilerRun(const std::string &fileName);

// The raw channels of an ABIF run; false with the reason in error.
bool LoadRunTraces(const std::string &path, St_RunTraces &traces, std::string &error);

// The dye colours of the trace charts: blue, green, black, red, orange.
QColor TraceDyeColor(int dye);

// One fast line per dye on the top axis (scan index) and the left axis; the
// left axis fitted to the traces inside [xFrom, xTo].
void BuildTraceChart(ClChartModel &model, const St_RunTraces &traces);
void FitTraceChart(ClChartModel &model, double xFrom, double xTo);
