/*
 * Writes the options straight into the model, applies them before the analysis starts, and returns
 * the result of Analyze unchanged to the caller.
 */
#include "tests/tilling/AflpTilling.h"

void SetAflpTillingOptions(St_TillingOption &options, const std::string &standardFile)
{
    options.SizeStdFile = standardFile;
    options.SizeStdDye = 4;
    options.StartSize = 60;
    options.EndSize = 480;
    options.WholeLength = 520;
}

En_TillingRun AnalyseAflpTilling(ClTilling &model, const std::string &standardFile)
{
    SetAflpTillingOptions(model.Options, standardFile);
    model.ApplyOptions();
    return model.Analyze();
}
