#pragma once
// The program-wide settings store. Every setting is a typed member named as its
// ini key, with the key's default. A generic interface by section and key keeps
// the writes of other parts as pending items, which reads of the same key
// answer from until the whole store is saved.

#include <cstdint>
#include <string>
#include <vector>

class ClFragConfig {
public:
    // A write of the generic interface, kept as text.
    struct St_ConfigItem {
        std::string Section;
        std::string Key;
        std::string Value;
    };

    // "Channel"
    bool IsAutoAdjustChannel = true;
    // "ChannelColor_4" / "ChannelColor_5": keys Channel1..ChannelN, the place
    // each loaded channel of a 4- or 5-dye run goes to.
    std::vector<int> ChannelColor_4 = {0, 1, 2, 3};
    std::vector<int> ChannelColor_5 = {0, 1, 2, 3, 4};

    // "FileName": prefixes of a sample's displayed file name.
    bool IsShowSampleNameInFileName = false;
    bool IsShowWellIDInFileName = false;
    bool IsShowPlateIDInFileName = false;

    // "Forensic": sample-name identifiers, kept upper-cased.
    std::string LADDER_ID = "LADDER";
    std::string PC_ID = "-PC-";
    std::string NC_ID = "-NC-";

    // "Chart"
    int DecimalPrecision = 1;
    bool UseSizeForAllele = false;
    bool MarkOffAlleleOL = true;

    // "Security". The user database holds the protection switches and the
    // idle minutes; the login guard merges these values with it at start, so
    // the file can only make protection stricter.
    bool DoSecurityProtect = false;
    bool DoOverTimeProtect = false;
    bool DoDataEditHistoryRecord = false;
    int MaxWaitTime = 30;
    std::string LastUser;

    // Not stored: the use-old-calibration answer of the current processing run,
    // and whether it applies to the rest of the run.
    bool KeepOldCalibration = true;
    bool OldCalibrationAnswered = false;

    // The destination table of a 4- or 5-channel run with out-of-range entries
    // replaced by the channel's own index; empty for other channel counts.
    std::vector<int> GetChannelOrder(int channelCount) const;

    // Pending item of (section, key), compared exactly; null when none.
    St_ConfigItem *FindItem(const std::string &section, const std::string &key);
    const St_ConfigItem *FindItem(const std::string &section, const std::string &key) const;

    // A pending item wins; its text is converted by TextToInt / TextToFloat,
    // whose conversion error reaches the caller. Otherwise the default.
    int ReadInteger(const std::string &section, const std::string &key, int defaultValue) const;
    bool ReadBool(const std::string &section, const std::string &key, bool defaultValue) const;
    float ReadFloat(const std::string &section, const std::string &key, float defaultValue) const;
    std::string ReadString(const std::string &section, const std::string &key,
                           const std::string &defaultValue) const;

    void WriteInteger(const std::string &section, const std::string &key, int value);
    void WriteBool(const std::string &section, const std::string &key, bool value);
    void WriteFloat(const std::string &section, const std::string &key, float value);
    void WriteString(const std::string &section, const std::string &key, const std::string &value);

    // In the order they were first written.
    const std::vector<St_ConfigItem> &GetPendingItems() const { return m_pending; }

private:
    std::vector<St_ConfigItem> m_pending;
};

extern ClFragConfig FragConfig;

// "Display" / "DateTimeStyle": the date order of run dates, kept outside the
// store. 0 (and any unknown value) month/day/year, 1 day/month/year,
// 2 year/month/day.
extern uint8_t DateTimeStyle;
