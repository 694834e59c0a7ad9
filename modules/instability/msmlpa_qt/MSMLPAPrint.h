#pragma once
// The MS-MLPA printout: the print entry of the analysis window and the
// pictures of its pages (the unit's chart for one dye and its ratio plot).

#include <QImage>

class ClChartController;
class ClMSMLPA_Set;
class ClMSMLPA_Unit;
class ClProject;
class QWidget;
struct St_MSMLPA_PrintOption;

// Fills the print options from the set and the viewer's controller (null:
// no dye visible, ranges kept), asks for them and shows the preview; always 1.
int PrintMSMLPAReport(ClProject &project, ClMSMLPA_Set &set, ClMSMLPA_Unit *current, ClChartController *controller,
                      QWidget *parent = nullptr);

// The unit's electropherogram of the dye in the option's ranges and Y mode.
QImage DrawMSMLPATrace(ClMSMLPA_Unit &unit, int dye, QSize size, const St_MSMLPA_PrintOption &option);
// The unit's ratio plot of the dye, without a title; the unit is left as it is.
QImage DrawMSMLPARatioPlot(ClMSMLPA_Unit &unit, int dye, QSize size);
