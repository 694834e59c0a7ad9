/*
 * Imports a run through the reader component, filling the run information and a matrix with four
 * channel rows. Headers are read first and scans last, and the scans alone decide the result once
 * the run is open. Each header group catches its own component errors, so a missing property costs
 * the rest of that group but not the other groups or the scans.
 */
#include "model/io/EsdRunImport.h"

#include "platform/corvatine/Corvatine.h"
#include "platform/messages/Messages.h"

#include <algorithm>
#include <new>

using namespace corvatine;

namespace {

// Row of each component channel, and element of Dye and Base of each CHEMISTRY key pair.
constexpr int ChannelOrder[4] = {0, 1, 2, 3};

// The properties are read in a fixed order: when one throws, the fields before it keep their new
// values and those after it keep what the caller passed in.
void ReadFirstGroup(IStdHeader &h, St_MBInfo &info)
{
    try {
        info.NumScanLines = h.NumScanLines();
        info.Raw = h.Raw();
        info.RunTime = h.RunTime();
        info.InjectionTime = h.InjectionTime();
        info.InjectionVoltage = h.InjectionVoltage();
        info.Temperature = h.Temperature();
        info.FillTime = h.FillTime();
        info.PrerunVoltage = h.PrerunVoltage();
        info.RelaxationTime = h.RelaxationTime();
        info.PrerunTime = h.PrerunTime();
        info.InstID = WideToAnsi(h.InstID());
        info.PreinjectionTime = h.PreinjectionTime();
        info.PreinjectionVoltage = h.PreinjectionVoltage();
        info.LowPressureTime = h.LowPressureTime();
        info.UserInputTime = h.UserInputTime();
        info.SleepTime = h.SleepTime();
        info.SleepTemperature = h.SleepTemperature();
        info.NumColumns = h.NumColumns();
        info.NumRows = h.NumRows();
    } catch (const XComError &) {
    }
}

// Runs even if the first group stopped early, because the two have separate handlers.
void ReadSecondGroup(IStdHeader &h, St_MBInfo &info)
{
    try {
        info.RunID = WideToAnsi(h.RunID());
        info.Saturated = h.Saturated();
        info.Version = h.Version();
        info.RunStartTime = h.RunStartTime();
        info.RunStopTime = h.RunStopTime();
        info.ScanRate = h.ScanRate();
        info.RunVoltage = h.RunVoltage();
        info.NumCaps = h.NumCaps();
        info.BuildNumber = WideToAnsi(h.BuildNumber());
        info.PlateID = WideToAnsi(h.PlateID());
        info.IntervalVoltage = h.IntervalVoltage();
        info.IntervalTime = h.IntervalTime();
    } catch (const XComError &) {
    }
}

// The value of a key when it is a string; otherwise the field keeps its value.
void LookupString(IExtHeader &h, const wchar_t *key, std::string &field)
{
    const ClVariant v = h.Lookup(key);
    if (v.type == ClVariant::En_Type::String)
        field = WideToAnsi(v.text);
}

void ReadIdentification(IExtHeader &h, St_MBInfo &info)
{
    try {
        LookupString(h, L"WELL ID", info.WellID);
        LookupString(h, L"SAMPLE NAME", info.SampleName);
        LookupString(h, L"BAR CODE", info.BarCode);
        LookupString(h, L"MACHINE ID", info.MachineID);
        // Replaces the PlateID taken from the standard header, but only when this key holds a
        // string, so this group must run after ReadSecondGroup.
        LookupString(h, L"PLATE ID", info.PlateID);
    } catch (const XComError &) {
    }
}

void ReadChemistry(IExtHeader &h, St_MBInfo &info)
{
    try {
        // Keys count from 1 while the arrays count from 0: CHEMISTRY.CHANNEL1.DYE goes to Dye[0].
        // The temporary key text lives until the call returns, so passing c_str() is valid. An
        // error here also skips the bases below.
        for (int n = 0; n < 4; ++n)
            LookupString(h, (L"CHEMISTRY.CHANNEL" + std::to_wstring(n + 1) + L".DYE").c_str(),
                         info.Dye[ChannelOrder[n]]);
        for (int n = 0; n < 4; ++n)
            LookupString(h, (L"CHEMISTRY.CHANNEL" + std::to_wstring(n + 1) + L".BASE").c_str(),
                         info.Base[ChannelOrder[n]]);
    } catch (const XComError &) {
    }
}

bool ReadScans(IScanData &scans, ClMatrix<float> &matrix)
{
    try {
        const int32_t length = scans.Length();
        // An empty run leaves a matrix of four rows and no columns, and counts as failure.
        if (length <= 0) {
            matrix.Resize(4, 0);
            return false;
        }
        // All channels are fetched before the matrix is resized, so a component error while
        // fetching leaves the caller's matrix as it was.
        ClVariant channels[4];
        for (int c = 0; c < 4; ++c)
            channels[c] = scans.ChannelData(c);
        matrix.Resize(4, length);
        for (int c = 0; c < 4; ++c) {
            float *row = matrix.GetRow(ChannelOrder[c]);
            // Zeroes cover a channel shorter than the scan length and one whose variant is neither
            // array type. With length 1000 and 800 values, the last 200 columns stay 0; values
            // beyond the length are dropped.
            std::fill(row, row + length, 0.0f);
            const ClVariant &v = channels[c];
            if (v.type == ClVariant::En_Type::FloatArray) {
                const size_t n = std::min(v.floats.size(), size_t(length));
                // Float samples are scaled, so 0.25 becomes 2000, while the unsigned samples below
                // are stored unscaled.
                for (size_t i = 0; i < n; ++i)
                    row[i] = v.floats[i] * 8000.0f;
            } else if (v.type == ClVariant::En_Type::UInt32Array) {
                const size_t n = std::min(v.unsigneds.size(), size_t(length));
                for (size_t i = 0; i < n; ++i)
                    row[i] = float(v.unsigneds[i]);
            }
        }
        return true;
    } catch (const XComError &) {
        return false;
    } catch (const std::bad_alloc &) {
        // Gives the matrix the same empty shape as a run without scans.
        matrix.Resize(4, 0);
        return false;
    }
}

} // namespace

// A failed Read shows a message and returns false, whereas a run lacking one of its three parts
// throws XComError to the caller. When false comes from the scans, info still holds the header
// fields that were read.
bool EsdRunImport(const std::string &path, St_MBInfo &info, ClMatrix<float> &matrix)
{
    std::unique_ptr<IRunFile> run = CreateRunFile();
    try {
        run->Read(AnsiToWide(path));
    } catch (const XComError &) {
        ShowError("Cannot find ESD/RSD component!");
        return false;
    }
    const std::shared_ptr<IScanData> scans = run->ScanData();
    const std::shared_ptr<IStdHeader> standard = run->StandardHeader();
    const std::shared_ptr<IExtHeader> extended = run->ExtendedHeader();
    if (!scans || !standard || !extended)
        throw XComError("the MegaBACE run reader returned no run data");
    ReadFirstGroup(*standard, info);
    ReadSecondGroup(*standard, info);
    ReadIdentification(*extended, info);
    ReadChemistry(*extended, info);
    return ReadScans(*scans, matrix);
}
