/*
 * Stands in for the run reader behind the corvatine interfaces, serving values and raising errors
 * as a test's St_ScriptedRun dictates. ClScriptedCorvatine installs a factory; code that asks it
 * for a run file gets a ClRunFile, which hands out the scan data and the two headers. These
 * objects hold a reference to the one script and read it at the moment of each call, so a test may
 * change it between calls. The script must therefore outlive the installer and the objects served.
 */
#include "ScriptedCorvatine.h"

using namespace corvatine;

namespace {

// Properties without a field in the script return fixed values from 1.5 to 14.5. No two are equal,
// so an import that mixes up two properties shows a wrong number.
class ClStdHeader : public IStdHeader {
public:
    explicit ClStdHeader(St_ScriptedRun &run) : r(run) {}

    int32_t NumScanLines() override { return Get("NumScanLines", r.numScanLines); }
    int32_t Raw() override { return Get("Raw", r.raw); }
    float RunTime() override { return Get("RunTime", r.runTime); }
    float InjectionTime() override { return Get("InjectionTime", 1.5f); }
    float InjectionVoltage() override { return Get("InjectionVoltage", 2.5f); }
    float Temperature() override { return Get("Temperature", 3.5f); }
    float FillTime() override { return Get("FillTime", 4.5f); }
    float PrerunVoltage() override { return Get("PrerunVoltage", 5.5f); }
    float RelaxationTime() override { return Get("RelaxationTime", 6.5f); }
    float PrerunTime() override { return Get("PrerunTime", 7.5f); }
    std::wstring InstID() override { return Get("InstID", r.instId); }
    float PreinjectionTime() override { return Get("PreinjectionTime", 8.5f); }
    float PreinjectionVoltage() override { return Get("PreinjectionVoltage", 9.5f); }
    float LowPressureTime() override { return Get("LowPressureTime", 10.5f); }
    float UserInputTime() override { return Get("UserInputTime", 11.5f); }
    float SleepTime() override { return Get("SleepTime", 12.5f); }
    float SleepTemperature() override { return Get("SleepTemperature", 13.5f); }
    int32_t NumColumns() override { return Get("NumColumns", r.numColumns); }
    int32_t NumRows() override { return Get("NumRows", r.numRows); }
    std::wstring RunID() override { return Get("RunID", r.runId); }
    int32_t Saturated() override { return Get("Saturated", r.saturated); }
    float Version() override { return Get("Version", r.version); }
    int32_t RunStartTime() override { return Get("RunStartTime", r.runStartTime); }
    int32_t RunStopTime() override { return Get("RunStopTime", r.runStopTime); }
    int32_t ScanRate() override { return Get("ScanRate", r.scanRate); }
    double RunVoltage() override { return Get("RunVoltage", r.runVoltage); }
    int16_t NumCaps() override { return Get("NumCaps", r.numCaps); }
    float IntervalVoltage() override { return Get("IntervalVoltage", 14.5f); }
    int32_t IntervalTime() override { return Get("IntervalTime", r.intervalTime); }
    std::wstring BuildNumber() override { return Get("BuildNumber", r.buildNumber); }
    std::wstring PlateID() override { return Get("PlateID", r.plateId); }

private:
    // The name is looked up on every call, and it is the string a test puts into
    // failingProperties. T comes from the value passed, so that value should already have the
    // getter's return type.
    template <class T>
    T Get(const char *name, T value)
    {
        if (r.failingProperties.count(name))
            throw XComError(name);
        return value;
    }
    St_ScriptedRun &r;
};

class ClExtHeader : public IExtHeader {
public:
    explicit ClExtHeader(St_ScriptedRun &run) : r(run) {}
    ClVariant Lookup(const std::wstring &key) override
    {
        if (r.lookupFails)
            throw XComError("Lookup");
        // An unknown key gives an empty variant, which the caller can tell apart from a lookup
        // that raises.
        const auto it = r.extended.find(key);
        return it == r.extended.end() ? ClVariant() : it->second;
    }

private:
    St_ScriptedRun &r;
};

class ClScanData : public IScanData {
public:
    explicit ClScanData(St_ScriptedRun &run) : r(run) {}
    int32_t Length() override { return r.length; }
    ClVariant ChannelData(int32_t channel) override
    {
        // The index is used unchecked, so callers must stay within 0 to 3. The default
        // failingChannel of -1 matches none of these.
        if (channel == r.failingChannel)
            throw XComError("ChannelData");
        return r.channels[channel];
    }

private:
    St_ScriptedRun &r;
};

class ClRunFile : public IRunFile {
public:
    explicit ClRunFile(St_ScriptedRun &run) : r(run) {}
    void Read(const std::wstring &fileName) override
    {
        // The attempt is recorded before the failure is raised, so a test can check the path and
        // the count even when reading fails.
        ++r.reads;
        r.readPath = fileName;
        if (r.readFails)
            throw XComError("class not registered");
    }
    std::shared_ptr<IScanData> ScanData() override
    {
        if (r.scanDataFails)
            throw XComError("ScanData");
        return std::make_shared<ClScanData>(r);
    }
    std::shared_ptr<IStdHeader> StandardHeader() override { return std::make_shared<ClStdHeader>(r); }
    std::shared_ptr<IExtHeader> ExtendedHeader() override { return std::make_shared<ClExtHeader>(r); }

private:
    St_ScriptedRun &r;
};

} // namespace

// Keeps the factory that was in place, so that the destructor can put it back. The lambda captures
// the script by reference. Nested installers have to end in reverse order, or an outer one's
// factory would be replaced too early.
ClScriptedCorvatine::ClScriptedCorvatine(St_ScriptedRun &run)
{
    m_previous = SetRunFileFactory([&run] { return std::make_unique<ClRunFile>(run); });
}

ClScriptedCorvatine::~ClScriptedCorvatine() { SetRunFileFactory(std::move(m_previous)); }
