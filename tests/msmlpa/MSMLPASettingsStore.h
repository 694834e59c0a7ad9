#pragma once
// Test fixture: each test starts from the default MS-MLPA settings; the
// MS-MLPA and MLPA settings and the decimal precision are put back after it.

#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/tracecompare/engine/MLPASettings.h"
#include "settings/FragConfig.h"

#include <gtest/gtest.h>

class MSMLPASettingsStore : public testing::Test {
protected:
    void SetUp() override
    {
        savedMSMLPA = MSMLPAConfig();
        savedMLPA = MLPAConfig();
        savedPrecision = FragConfig.DecimalPrecision;
        MSMLPAConfig() = St_MSMLPAConfig();
    }
    void TearDown() override
    {
        MSMLPAConfig() = savedMSMLPA;
        MLPAConfig() = savedMLPA;
        FragConfig.DecimalPrecision = savedPrecision;
    }

private:
    St_MSMLPAConfig savedMSMLPA;
    St_MLPAConfig savedMLPA;
    decltype(FragConfig.DecimalPrecision) savedPrecision{};
};
