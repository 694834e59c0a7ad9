/*
 * Keeps a non-owning pointer to the display settings in force and falls back to built-in defaults
 * while it is null.
 */
#include "model/base/DisplaySettings.h"

namespace {

const IDisplaySettings g_defaults;
const IDisplaySettings *g_source = nullptr;

} // namespace

const IDisplaySettings *SetDisplaySettings(const IDisplaySettings *source)
{
    const IDisplaySettings *previous = g_source;
    g_source = source;
    return previous;
}

const IDisplaySettings &GetDisplaySettings() { return g_source ? *g_source : g_defaults; }
