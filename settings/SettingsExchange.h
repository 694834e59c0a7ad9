#pragma once
// Moves typed settings between memory and a settings file in one direction,
// for the store and for the sections the modules keep themselves. Reading, each
// value takes the file's value or its default, then its range fix; writing,
// the range fix is applied before the value is written. The first failing
// write ends the writing.

#include "moduleseam/Module.h"
#include "platform/ini/IniFile.h"

#include <functional>
#include <string_view>
#include <type_traits>

// A value of the file as a float setting; one beyond the float range gives the fallback.
float SettingsFloat(double value, float fallback);

class ClSettingsExchange {
public:
    static ClSettingsExchange Reading(const ClIniFile &ini) { return ClSettingsExchange(ini, nullptr); }
    static ClSettingsExchange Writing(ClIniFile &ini) { return ClSettingsExchange(ini, &ini); }

    template <class T> void Value(std::string_view section, std::string_view key, T &member, const T &def)
    {
        if (Saving) {
            if (!Ok)
                return;
            if constexpr (std::is_same_v<T, bool>)
                Ok = Out->WriteInteger(section, key, member ? 1 : 0);
            else if constexpr (std::is_same_v<T, int>)
                Ok = Out->WriteInteger(section, key, member);
            else if constexpr (std::is_same_v<T, float>)
                Ok = Out->WriteFloat(section, key, member);
            else
                Ok = Out->WriteString(section, key, member);
        } else {
            if constexpr (std::is_same_v<T, bool>)
                member = Ini.ReadBool(section, key, def);
            else if constexpr (std::is_same_v<T, int>)
                member = Ini.ReadInteger(section, key, def);
            else if constexpr (std::is_same_v<T, float>)
                member = SettingsFloat(Ini.ReadFloat(section, key, def), def);
            else
                member = Ini.ReadString(section, key, def);
        }
    }

    // A value for which bad() holds becomes replacement.
    template <class T, class Bad>
    void Checked(std::string_view section, std::string_view key, T &member, const T &def, Bad bad,
                 const T &replacement)
    {
        if (!Saving) {
            Value(section, key, member, def);
            if (bad(member))
                member = replacement;
        } else {
            if (bad(member))
                member = replacement;
            Value(section, key, member, def);
        }
    }

    // A value outside low..high is moved to the nearer limit.
    void Clamped(std::string_view section, std::string_view key, int &member, int def, int low, int high);

    // Written as an integer, read as a float truncated toward zero (0 beyond
    // the 32-bit range).
    void Truncated(std::string_view section, std::string_view key, int &member, int def);

    const ClIniFile &Ini;
    ClIniFile *const Out; // null when reading
    const bool Saving;
    bool Ok = true;

protected:
    ClSettingsExchange(const ClIniFile &ini, ClIniFile *out) : Ini(ini), Out(out), Saving(out != nullptr) {}
};

// A module's settings section whose keys one exchange function moves both ways.
St_SettingsSectionDef ExchangedSettingsSection(const char *name, std::function<void()> setDefaults,
                                               void (*exchange)(ClSettingsExchange &x));
