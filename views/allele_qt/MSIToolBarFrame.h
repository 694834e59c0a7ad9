#pragma once
// The reduced allele toolbar of the module viewers (MSI, LOH, MS-MLPA,
// trisomy): dyes, zoom, axes, browsing, chart/table and the marker box stay;
// size calibration, saving the peak table and the allele recall go.

#include "views/allele_qt/AlleleToolBarFrame.h"

class TMSIToolBarFrame : public TAlleleToolBarFrame {
public:
    TMSIToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples, ClChartController *controller);
};
