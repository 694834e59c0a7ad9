/*
 * Keeps generic settings as text in one pending list and answers typed reads from it, else with
 * the caller's default. Typed writers format their value and end in WriteString; typed readers
 * look up through FindItem and convert the text on each read. These calls neither consult nor
 * update the named members, of which only the channel tables are used here, by GetChannelOrder.
 */
#include "app/config/FragConfig.h"

#include "analysis/text/TextConvert.h"

#include <charconv>

ClFragConfig FragConfig;
uint8_t DateTimeStyle = 0;

std::vector<int> ClFragConfig::GetChannelOrder(int channelCount) const
{
    const std::vector<int> *stored = channelCount == 4 ? &ChannelColor_4 : channelCount == 5 ? &ChannelColor_5 : nullptr;
    if (!stored)
        return {};
    // Each entry is checked alone, so the result is in range but need not be a permutation: a
    // stored {2, 7, 1} for 4 channels gives {2, 1, 1, 3}, the 7 and the absent entry falling back
    // to their own index.
    std::vector<int> order(static_cast<size_t>(channelCount));
    for (int i = 0; i < channelCount; ++i) {
        const auto at = static_cast<size_t>(i);
        const int d = at < stored->size() ? (*stored)[at] : i;
        order[at] = d >= 0 && d < channelCount ? d : i;
    }
    return order;
}

// The pointer goes into m_pending, so a later WriteString that appends an item can invalidate it.
ClFragConfig::St_ConfigItem *ClFragConfig::FindItem(const std::string &section, const std::string &key)
{
    for (St_ConfigItem &item : m_pending)
        if (item.Section == section && item.Key == key)
            return &item;
    return nullptr;
}

const ClFragConfig::St_ConfigItem *ClFragConfig::FindItem(const std::string &section, const std::string &key) const
{
    return const_cast<ClFragConfig *>(this)->FindItem(section, key);
}

int ClFragConfig::ReadInteger(const std::string &section, const std::string &key, int defaultValue) const
{
    const St_ConfigItem *item = FindItem(section, key);
    return item ? TextToInt(item->Value) : defaultValue;
}

bool ClFragConfig::ReadBool(const std::string &section, const std::string &key, bool defaultValue) const
{
    // Going through ReadInteger makes "2" true, while a text such as "true" raises the integer
    // conversion error.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

float ClFragConfig::ReadFloat(const std::string &section, const std::string &key, float defaultValue) const
{
    const St_ConfigItem *item = FindItem(section, key);
    return item ? static_cast<float>(TextToFloat(item->Value)) : defaultValue;
}

std::string ClFragConfig::ReadString(const std::string &section, const std::string &key,
                                     const std::string &defaultValue) const
{
    const St_ConfigItem *item = FindItem(section, key);
    return item ? item->Value : defaultValue;
}

void ClFragConfig::WriteInteger(const std::string &section, const std::string &key, int value)
{
    WriteString(section, key, std::to_string(value));
}

void ClFragConfig::WriteBool(const std::string &section, const std::string &key, bool value)
{
    WriteString(section, key, value ? "1" : "0");
}

void ClFragConfig::WriteFloat(const std::string &section, const std::string &key, float value)
{
    // General format with up to 15 significant digits.
    char buffer[64];
    // to_chars ignores the C locale, so the point stays a point. The float is widened first: 0.1f
    // is stored as 0.100000001490116, which narrows back to the same float.
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                         std::chars_format::general, 15);
    WriteString(section, key, ec == std::errc() ? std::string(buffer, end) : std::string("0"));
}

void ClFragConfig::WriteString(const std::string &section, const std::string &key, const std::string &value)
{
    // Replacing in place keeps one item per section and key, at the position of its first write.
    if (St_ConfigItem *item = FindItem(section, key))
        item->Value = value;
    else
        m_pending.push_back(St_ConfigItem{section, key, value});
}
