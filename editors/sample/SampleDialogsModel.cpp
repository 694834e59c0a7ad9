/*
 * Holds the logic of three sample dialogs without any widgets: it turns a sample's information
 * into text rows and moves the sort options and the channel set-up between plain structures and
 * the settings store. The dialogs load a structure, let the user edit it and hand it back to the
 * matching store function. Channel maps are made to fit their range on loading, while sort codes
 * pass through unchecked. Duplicate colours are looked for separately, so a caller has to run that
 * check before storing.
 */
#include "editors/sample/SampleDialogsModel.h"

#include "model/base/RunDateTime.h"
#include "model/sample/Sample.h"
#include "settings/FragConfig.h"

#include <cstring>

std::string SampleInfoCaption(const ClSample &sample)
{
    return "Sample Information - " + sample.GetDisplayName(false);
}

std::vector<std::pair<std::string, std::string>> SampleInfoRows(const St_SampleInfo &info)
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (info.DyeCount <= 0)
        return rows;
    rows.emplace_back("Sample Name", info.Name);
    rows.emplace_back("Well Name", info.Well);
    // A negative lane shows as NA; lane 0 is a real value and shows as 0.
    rows.emplace_back("Lane Number", info.Lane < 0 ? std::string("NA") : std::to_string(info.Lane));
    rows.emplace_back("Machine", info.Machine);
    rows.emplace_back("Dye Number", std::to_string(info.DyeCount));
    std::string chemistry;
    // The separator follows every name, the last included: dyes A and B give "A;   B;   ".
    for (const std::string &name : info.DyeNames)
        chemistry += name + ";   ";
    rows.emplace_back("Chemistry", chemistry);
    // StandardDye is an index into DyeNames. With four names 0 to 3 are valid; -1 or 4 leaves the
    // value empty, but the row is still added.
    const bool hasSizeDye = info.StandardDye >= 0 && static_cast<std::size_t>(info.StandardDye) < info.DyeNames.size();
    rows.emplace_back("Size Dye", hasSizeDye ? info.DyeNames[static_cast<std::size_t>(info.StandardDye)] : "");
    // Year 0 stands for no run date. The start date alone decides, so both rows appear or neither
    // does.
    if (info.StartDate.Year != 0) {
        rows.emplace_back("Run Start", FormatRunDate(info.StartDate) + " - " + FormatRunTime(info.StartTime));
        rows.emplace_back("Run End", FormatRunDate(info.EndDate) + " - " + FormatRunTime(info.EndTime));
    }
    for (const St_KeyContent &entry : info.RunInformation)
        rows.emplace_back(entry.Key, entry.Content);
    return rows;
}

// The order codes are copied without a range check, so whoever uses them as a list index must test
// them first.
St_SortSampleOptions LoadSortOptions(const ClFragConfig &c)
{
    St_SortSampleOptions o;
    o.Order[0] = c.Order1;
    o.Order[1] = c.Order2;
    o.Order[2] = c.Order3;
    o.Ascend = c.IsAcsend;
    o.CaseSensitive = c.IsCaseSensitive;
    o.DisabledToBottom = c.IsDisabledToBottom;
    o.OrderByGroup = c.IsOrderByGroup;
    o.IgnoreSeparators = c.IsIgnorSeparators;
    o.Separators = c.Separators;
    return o;
}

void StoreSortOptions(const St_SortSampleOptions &o, ClFragConfig &c)
{
    c.Order1 = o.Order[0];
    c.Order2 = o.Order[1];
    c.Order3 = o.Order[2];
    c.IsAcsend = o.Ascend;
    c.IsCaseSensitive = o.CaseSensitive;
    c.IsDisabledToBottom = o.DisabledToBottom;
    c.IsOrderByGroup = o.OrderByGroup;
    c.IsIgnorSeparators = o.IgnoreSeparators;
    // While separators are not ignored, the stored text survives, whatever the options carry.
    if (o.IgnoreSeparators)
        c.Separators = o.Separators;
}

namespace {

// Fills N rows from lists of any length. A missing map entry takes its own row number, a value
// outside 0 to N-1 becomes -1, and a missing name becomes empty. With N = 4 the list {2, 7} loads
// as {2, -1, 2, 3}, so the result can hold duplicates.
template <std::size_t N>
void LoadRows(const std::vector<int> &map, const std::vector<std::string> &names, int (&outMap)[N],
              std::string (&outNames)[N])
{
    for (std::size_t i = 0; i < N; ++i) {
        const int value = i < map.size() ? map[i] : static_cast<int>(i);
        outMap[i] = value >= 0 && value < static_cast<int>(N) ? value : -1;
        outNames[i] = i < names.size() ? names[i] : std::string();
    }
}

// Compares each pair of rows once. The value -1 counts like any other, so two rows without a
// colour are a duplicate too, while a single one is not.
template <std::size_t N>
bool HasDuplicate(const int (&map)[N])
{
    for (std::size_t i = 0; i < N; ++i)
        for (std::size_t j = i + 1; j < N; ++j)
            if (map[i] == map[j])
                return true;
    return false;
}

} // namespace

St_ChannelSetup LoadChannelSetup(const ClFragConfig &c)
{
    St_ChannelSetup s;
    s.AutoSetChannels = c.IsAutoAdjustChannel;
    LoadRows(c.ChannelColor_4, c.ChannelColorName_4, s.Map4, s.Names4);
    LoadRows(c.ChannelColor_5, c.ChannelColorName_5, s.Map5, s.Names5);
    return s;
}

void StoreChannelSetup(const St_ChannelSetup &s, ClFragConfig &c)
{
    c.IsAutoAdjustChannel = s.AutoSetChannels;
    // assign replaces the whole list, so the stored lists end up with exactly 4 and 5 entries,
    // whatever their length was before.
    c.ChannelColor_4.assign(std::begin(s.Map4), std::end(s.Map4));
    c.ChannelColorName_4.assign(std::begin(s.Names4), std::end(s.Names4));
    c.ChannelColor_5.assign(std::begin(s.Map5), std::end(s.Map5));
    c.ChannelColorName_5.assign(std::begin(s.Names5), std::end(s.Names5));
}

void ApplyChannelPreset(St_ChannelSetup &setup, int preset)
{
    if (preset < 0 || preset > 2)
        return;
    const char *caption = ChannelPresetCaptions[preset];
    for (const St_ChannelPreset &line : ChannelPresets) {
        // Compares the text, not the pointers, because equal string literals need not share an
        // address.
        if (std::strcmp(line.Caption, caption) != 0)
            continue;
        for (int i = 0; i < line.DyeCount; ++i) {
            // A line for 4 dyes fills the 4-dye rows and any other count goes to the 5-dye rows,
            // so a table line must not have more than 5 dyes. Rows that no line covers keep their
            // values.
            if (line.DyeCount == 4) {
                setup.Map4[i] = line.Order[i];
                setup.Names4[i] = line.Names[i];
            } else {
                setup.Map5[i] = line.Order[i];
                setup.Names5[i] = line.Names[i];
            }
        }
    }
}

int FindDuplicateColorPage(const St_ChannelSetup &setup)
{
    if (HasDuplicate(setup.Map4))
        return 0;
    if (HasDuplicate(setup.Map5))
        return 1;
    return -1;
}
