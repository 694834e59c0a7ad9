#pragma once
// The option record of a TILLING analysis and its keys in section "Tilling"
// of the program's settings file.

#include <string>
#include <vector>

class ClIniFile;

struct St_TillingOption {
    float MutDataCut_Ratio = 1.3f; // weight of the reference subtracted from a sample
    int SizeStdDye = 3;            // dye of the internal size standard, 0-based
    int RefIndex = -1;             // negative: the synthetic reference
    std::vector<bool> RefMembers;  // per unit: its sample joins the synthetic reference
    std::string SizeStdFile;
    int ChannelCount = 2;
    int Channels[2] = {0, 1};      // analysed channels, in search order
    int AutoDetect_MinPeakSpaceFrame = 50; // columns between two peaks of one channel
    int MinPeakHeight = 100;
    float MinPeakScore = 20;       // stored only
    float MinPeakSNRatio = 4;
    int MinSampleScore = 16;
    int StartSize = 100;           // bp
    int EndSize = 940;             // bp
    int WholeLength = 1049;        // bp

    St_TillingOption() = default;
    St_TillingOption(const St_TillingOption &) = default;
    St_TillingOption &operator=(const St_TillingOption &) = default;
    virtual ~St_TillingOption() = default;

    // The stored fields from the section; missing keys keep the defaults.
    void ReadFromIni(const ClIniFile &ini);
    // The eleven stored fields, in their key order.
    void WriteToIni(ClIniFile &ini) const;
};

inline constexpr const char *TillingSection = "Tilling";
