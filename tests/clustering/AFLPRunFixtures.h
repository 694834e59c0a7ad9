#pragma once
// The nine real AFLP runs of the shared data, sized against the 16-fragment
// standard, with a panel built from their pooled peaks by marker creation and
// their alleles called against it.

#include "settings/DataProcOption.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"

#include <memory>
#include <vector>

constexpr int AFLPAnalysisType = 2;

struct St_AFLPRuns {
    St_AFLPRuns();
    std::vector<ClSample *> Samples() const;

    std::unique_ptr<ClPanel> panel = std::make_unique<ClPanel>();
    std::unique_ptr<ClSizeStandard> standard;
    std::vector<std::unique_ptr<ClSample>> samples;
};
