/*
 * The constructor copies three fields of the global FragConfig and the destructor writes them
 * back, so a test may change them while a guard lives. Copying is deleted because a second guard
 * would write the old values back again.
 */
#pragma once
// Saves the "Chart" settings a test changes and puts them back afterwards.

#include "settings/FragConfig.h"

class ChartSettingsGuard {
public:
    ChartSettingsGuard()
        : m_decimalPrecision(FragConfig.DecimalPrecision), m_useSizeForAllele(FragConfig.UseSizeForAllele),
          m_markOffAlleleOL(FragConfig.MarkOffAlleleOL)
    {
    }
    ~ChartSettingsGuard()
    {
        FragConfig.DecimalPrecision = m_decimalPrecision;
        FragConfig.UseSizeForAllele = m_useSizeForAllele;
        FragConfig.MarkOffAlleleOL = m_markOffAlleleOL;
    }
    ChartSettingsGuard(const ChartSettingsGuard &) = delete;
    ChartSettingsGuard &operator=(const ChartSettingsGuard &) = delete;

private:
    int m_decimalPrecision;
    bool m_useSizeForAllele;
    bool m_markOffAlleleOL;
};
