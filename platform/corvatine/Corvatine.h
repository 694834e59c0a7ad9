#pragma once
// The outside MegaBACE run reader, as the import sees it: a run file with its
// scan data, standard header and extended header. Members that fail raise
// XComError. The program never loads a reader from its own folder; a reader
// is installed by setting the factory (tests install a scripted double).

#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace corvatine {

class XComError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The variant values the component hands out.
struct ClVariant {
    enum class En_Type { Empty, String, Int32, FloatArray, UInt32Array };
    En_Type type = En_Type::Empty;
    std::wstring text;
    int32_t integer = 0;
    std::vector<float> floats;
    std::vector<uint32_t> unsigneds;

    static ClVariant String(std::wstring value);
    static ClVariant Int32(int32_t value);
    static ClVariant Floats(std::vector<float> values);
    static ClVariant UInt32s(std::vector<uint32_t> values);
};

class IStdHeader {
public:
    virtual ~IStdHeader() = default;
    virtual int32_t NumScanLines() = 0;
    virtual int32_t Raw() = 0;
    virtual float RunTime() = 0;
    virtual float InjectionTime() = 0;
    virtual float InjectionVoltage() = 0;
    virtual float Temperature() = 0;
    virtual float FillTime() = 0;
    virtual float PrerunVoltage() = 0;
    virtual float RelaxationTime() = 0;
    virtual float PrerunTime() = 0;
    virtual std::wstring InstID() = 0;
    virtual float PreinjectionTime() = 0;
    virtual float PreinjectionVoltage() = 0;
    virtual float LowPressureTime() = 0;
    virtual float UserInputTime() = 0;
    virtual float SleepTime() = 0;
    virtual float SleepTemperature() = 0;
    virtual int32_t NumColumns() = 0;
    virtual int32_t NumRows() = 0;
    virtual std::wstring RunID() = 0;
    virtual int32_t Saturated() = 0;
    virtual float Version() = 0;
    virtual int32_t RunStartTime() = 0;
    virtual int32_t RunStopTime() = 0;
    virtual int32_t ScanRate() = 0;
    virtual double RunVoltage() = 0;
    virtual int16_t NumCaps() = 0;
    virtual float IntervalVoltage() = 0;
    virtual int32_t IntervalTime() = 0;
    virtual std::wstring BuildNumber() = 0;
    virtual std::wstring PlateID() = 0;
};

class IExtHeader {
public:
    virtual ~IExtHeader() = default;
    // A string variant when the key is present.
    virtual ClVariant Lookup(const std::wstring &key) = 0;
};

class IScanData {
public:
    virtual ~IScanData() = default;
    virtual int32_t Length() = 0;
    // Channel 0 to 3: an array of floats or of unsigned 32-bit integers.
    virtual ClVariant ChannelData(int32_t channel) = 0;
};

class IRunFile {
public:
    virtual ~IRunFile() = default;
    virtual void Read(const std::wstring &fileName) = 0;
    virtual std::shared_ptr<IScanData> ScanData() = 0;
    virtual std::shared_ptr<IStdHeader> StandardHeader() = 0;
    virtual std::shared_ptr<IExtHeader> ExtendedHeader() = 0;
};

using RunFileFactory = std::function<std::unique_ptr<IRunFile>()>;

// Installs the factory of run-file objects (an empty one restores the
// default, whose Read reports the component as missing). Returns the previous.
RunFileFactory SetRunFileFactory(RunFileFactory factory);

// A new run-file object from the installed factory.
std::unique_ptr<IRunFile> CreateRunFile();

// The component's wide strings as the program's 8-bit text: characters
// above 255 become '?'.
std::string WideToAnsi(const std::wstring &text);
// The program's 8-bit text as a wide string, byte by byte.
std::wstring AnsiToWide(const std::string &text);

} // namespace corvatine
