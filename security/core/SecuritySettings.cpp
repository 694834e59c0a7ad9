/*
 * Holds the settings in a function-local static, built on first use.
 */
#include "security/core/SecuritySettings.h"

St_SecurityIniSettings &SecurityIni()
{
    static St_SecurityIniSettings settings;
    return settings;
}
