#pragma once
// MegaBACE run import (.ESD, .RSD) through the outside run reader.

#include "wavemill/Matrix.h"

#include <cstdint>
#include <string>

// The run information: standard-header values and the extended-header keys
// the program uses.
struct St_MBInfo {
    int32_t NumScanLines = 0;
    int32_t Raw = 0;
    float RunTime = 0;
    float InjectionTime = 0;
    float InjectionVoltage = 0;
    float Temperature = 0;
    float FillTime = 0;
    float PrerunVoltage = 0;
    float RelaxationTime = 0;
    float PrerunTime = 0;
    std::string InstID;
    float PreinjectionTime = 0;
    float PreinjectionVoltage = 0;
    float LowPressureTime = 0;
    float UserInputTime = 0;
    float SleepTime = 0;
    float SleepTemperature = 0;
    int32_t NumColumns = 0;
    int32_t NumRows = 0;
    std::string RunID;
    int32_t Saturated = 0;
    float Version = 0;
    int32_t RunStartTime = 0; // seconds since 1 January 1970
    int32_t RunStopTime = 0;
    int32_t ScanRate = 0;
    double RunVoltage = 0;
    int16_t NumCaps = 0;
    float IntervalVoltage = 0;
    int32_t IntervalTime = 0;
    std::string BuildNumber;
    std::string PlateID;
    std::string WellID;
    std::string SampleName;
    std::string BarCode;
    std::string MachineID;
    std::string Dye[4];
    std::string Base[4];
};

// Reads the run into the record and a 4-row matrix (one row per channel, one
// column per scan; cells no channel array reaches are 0). True when the run
// was read and has at least one scan. A missing reader shows "Cannot find
// ESD/RSD component!" and gives false. Failures of ScanData, StandardHeader
// and ExtendedHeader pass to the caller as corvatine::XComError.
bool EsdRunImport(const std::string &path, St_MBInfo &info, ClMatrix<float> &matrix);
