#include "views/allele_qt/MSIToolBarFrame.h"

#include <QAction>
#include <QToolBar>
#include <QToolButton>

TMSIToolBarFrame::TMSIToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples,
                                   ClChartController *controller)
    : TAlleleToolBarFrame(owner, stage, samples, controller)
{
    setObjectName("MSIToolBarFrame");
    CalibrationItem()->setVisible(false);
    const QList<QAction *> actions = ToolBar()->actions();
    for (int i = 0; i < int(actions.size()); ++i) {
        QAction *action = actions[i];
        if (action->toolTip() == "Save Peak Table") {
            action->setVisible(false);
            // The separator after it.
            if (i + 1 < int(actions.size()) && actions[i + 1]->isSeparator())
                actions[i + 1]->setVisible(false);
        } else if (ToolBar()->widgetForAction(action) == CallAlleleButton())
            action->setVisible(false);
    }
}
