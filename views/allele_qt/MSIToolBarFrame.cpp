/*
 * Builds the complete allele toolbar and then hides actions instead of removing them, so the
 * inherited accessors and handlers still find their objects.
 */
#include "views/allele_qt/MSIToolBarFrame.h"

#include <QAction>

TMSIToolBarFrame::TMSIToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                                   ClChartController *controller)
    : TAlleleToolBarFrame(owner, stage, samples, controller)
{
    setObjectName("MSIToolBarFrame");
    CalibrationItem()->setVisible(false);
    SavePeakTableItem()->setVisible(false);
    SeparatorBeforeCall()->setVisible(false);
    CallAlleleItem()->setVisible(false);
}
