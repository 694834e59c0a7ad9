#pragma once
// The few display settings that the texts of the base model follow: the
// decimals of sizes, size or allele name as a peak's label, the "OL" mark and
// the date order of run dates. The settings store installs itself as their
// source; without one the defaults below hold.

#include <cstdint>

class IDisplaySettings {
public:
    virtual ~IDisplaySettings() = default;
    virtual int DecimalPrecision() const { return 1; }
    virtual bool UseSizeForAllele() const { return false; }
    virtual bool MarkOffAlleleOL() const { return true; }
    // 0 (and any unknown value) month/day/year, 1 day/month/year, 2 year/month/day.
    virtual uint8_t DateTimeStyle() const { return 0; }
};

// Installs the source (null: the defaults) and returns the previous one.
const IDisplaySettings *SetDisplaySettings(const IDisplaySettings *source);
const IDisplaySettings &GetDisplaySettings();
