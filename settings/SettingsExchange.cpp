/*
 * Holds the range fixes for float and integer settings and wraps one exchange function as a
 * section's reader and writer. Both lambdas build a fresh exchange object, so Ok starts true on
 * each pass and a failed write reaches the caller.
 */
#include "settings/SettingsExchange.h"

#include <cmath>
#include <limits>
#include <utility>

float SettingsFloat(double value, float fallback)
{
    // NaN fails the comparison and so gives the fallback too.
    return std::fabs(value) <= std::numeric_limits<float>::max() ? static_cast<float>(value) : fallback;
}

void ClSettingsExchange::Clamped(std::string_view section, std::string_view key, int &member, int def, int low,
                                 int high)
{
    const auto clamp = [&] { member = member < low ? low : member > high ? high : member; };
    if (Saving)
        clamp();
    Value(section, key, member, def);
    if (!Saving)
        clamp();
}

void ClSettingsExchange::Truncated(std::string_view section, std::string_view key, int &member, int def)
{
    if (Saving) {
        Value(section, key, member, def);
        return;
    }
    const double t = std::trunc(Ini.ReadFloat(section, key, def));
    // The range is tested before the cast, which is undefined for values an int cannot hold. NaN
    // gives 0 as well, and -2.9 becomes -2.
    member = t > -2147483648.0 && t < 2147483648.0 ? static_cast<int>(t) : 0;
}

St_SettingsSectionDef ExchangedSettingsSection(const char *name, std::function<void()> setDefaults,
                                               void (*exchange)(ClSettingsExchange &x))
{
    return {name, std::move(setDefaults),
            [exchange](const ClIniFile &ini) {
                ClSettingsExchange x = ClSettingsExchange::Reading(ini);
                exchange(x);
            },
            [exchange](ClIniFile &ini) {
                ClSettingsExchange x = ClSettingsExchange::Writing(ini);
                exchange(x);
                return x.Ok;
            }};
}
