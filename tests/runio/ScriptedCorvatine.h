#pragma once
// A scripted MegaBACE run reader: serves the headers and scans a test sets up,
// and fails the members a test names.

#include "platform/corvatine/Corvatine.h"

#include <map>
#include <set>

struct St_ScriptedRun {
    bool readFails = false;       // the reader is missing
    bool scanDataFails = false;   // ScanData raises
    std::set<std::string> failingProperties; // standard-header properties that raise
    std::map<std::wstring, corvatine::ClVariant> extended;
    bool lookupFails = false;
    int32_t length = 0;
    corvatine::ClVariant channels[4];
    int failingChannel = -1;

    // Standard-header values.
    int32_t numScanLines = 0, raw = 0, numColumns = 0, numRows = 0, saturated = 0, runStartTime = 0,
            runStopTime = 0, scanRate = 0, intervalTime = 0;
    float runTime = 0, version = 0;
    double runVoltage = 0;
    int16_t numCaps = 0;
    std::wstring instId, runId, buildNumber, plateId;

    std::wstring readPath; // what the import asked for
    int reads = 0;
};

// Installs a factory serving `run` while it lives.
class ClScriptedCorvatine {
public:
    explicit ClScriptedCorvatine(St_ScriptedRun &run);
    ~ClScriptedCorvatine();
    ClScriptedCorvatine(const ClScriptedCorvatine &) = delete;
    ClScriptedCorvatine &operator=(const ClScriptedCorvatine &) = delete;

private:
    corvatine::RunFileFactory m_previous;
};
