#pragma once
// The report on the right of the MSI window: the grid of ClMSIReport with
// its settings dialog; it cannot be sorted.

#include "modules/instability/msi/MSIReport.h"
#include "reports/ui/ReportFrame.h"

#include <functional>

class ClChartController;
class ClLocus;

struct St_MSIReportCore {
    ClMSIReport Report;
};

class TMSIReportFrame : private St_MSIReportCore, public TReportFrame {
public:
    TMSIReportFrame(QWidget *owner, ClMSISet *set);

    ClMSIReport &GetReport() { return Report; }
    void AttachProject(ClProject *project);
    void AttachProject(ClProject &project, IStageView *view) override;
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int direction) override;
    int EditSettings() override;

    // Where each rebuild takes the shown dyes and the marker the report is restricted to.
    ClChartController *DyeSource = nullptr;
    std::function<ClLocus *()> MarkerSource;

protected:
    void PreparePopup() override;
    void MoveCell(int direction) override { MoveCurrentCell(direction); }
};
