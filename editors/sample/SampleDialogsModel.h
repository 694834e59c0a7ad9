#pragma once
// The logic of the sample dialogs: the rows of the sample information, the
// sort options and the channel set-up, read from and written to the settings
// store.

#include <string>
#include <utility>
#include <vector>

class ClFragConfig;
class ClSample;
struct St_SampleInfo;

// "Sample Information - " and the sample's display name.
std::string SampleInfoCaption(const ClSample &sample);
// Property and value rows; none when the dye number is 0 or less.
std::vector<std::pair<std::string, std::string>> SampleInfoRows(const St_SampleInfo &info);

// The sort key codes in the order the lists show them.
inline constexpr const char *SortKeyNames[5] = {"Sample Type", "File Name", "Lane Number", "Well ID", "Size Score"};

struct St_SortSampleOptions {
    int Order[3] = {1, 3, 4}; // -1 nothing selected
    bool Ascend = true, CaseSensitive = false, DisabledToBottom = true, OrderByGroup = true, IgnoreSeparators = true;
    std::string Separators = ".-_";
};
St_SortSampleOptions LoadSortOptions(const ClFragConfig &config);
// The separators text is stored only while separators are ignored.
void StoreSortOptions(const St_SortSampleOptions &options, ClFragConfig &config);

inline constexpr const char *ChannelColorNames[5] = {"Blue", "Green", "Yellow", "Red", "Orange"};

struct St_ChannelSetup {
    bool AutoSetChannels = true;
    int Map4[4] = {0, 1, 2, 3};      // colour position of each data channel, -1 none
    std::string Names4[4];
    int Map5[5] = {0, 1, 2, 3, 4};
    std::string Names5[5];
};
St_ChannelSetup LoadChannelSetup(const ClFragConfig &config);
void StoreChannelSetup(const St_ChannelSetup &setup, ClFragConfig &config);
// Fills the rows of the preset's table lines (ABI, MegaBACE, Beckman: 0, 1, 2).
void ApplyChannelPreset(St_ChannelSetup &setup, int preset);
inline constexpr const char *ChannelPresetCaptions[3] = {"&ABI Channels", "MegaBACE Channels", "Beckman Channels"};
// The page with two rows of the same colour (4-dye first): 0 "4 Colors",
// 1 "5 Colors"; -1 when every colour is used once.
int FindDuplicateColorPage(const St_ChannelSetup &setup);
inline constexpr const char *DuplicateChannelColorMessage = "Cannot assign a color to more than one channels!";
