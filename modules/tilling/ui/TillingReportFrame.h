#pragma once
// The report grid of the TILLING window over ClTillingReport, with its
// settings menu.

#include "modules/tilling/report/TillingReport.h"
#include "reports/ui/ReportFrame.h"

#include <functional>

class QMenu;
class QAction;

struct St_TillingReportCore {
    ClTillingReport Report;
};

class TTillingReportFrame : private St_TillingReportCore, public TReportFrame {
public:
    explicit TTillingReportFrame(QWidget *parent = nullptr);
    ~TTillingReportFrame() override;

    ClTillingReport &GetReport() { return Report; }
    void SetModel(ClTilling *model) { Report.SetModel(model); }

    void AttachProject(ClProject &project, IStageView *view) override;
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override {}
    void MoveCurrentCell(int) override {}
    int EditSettings() override { return -1; }
    // The first row of the peak becomes current, unless a double click is
    // being handled.
    void SelectPeakRow(const St_TillingPeak *peak);

    // A double click on a row: the window shows the unit's peak.
    std::function<void(ClTillingUnit *, St_TillingPeak *)> OnShowPeak;

    QMenu *popSettings;
    QAction *miShowLowQualitySamples;
    QAction *miShowNoPeakSamples;
    QAction *miHideRepeatedSampleNames;

protected:
    void CellDoubleClicked() override;

private:
    void miSettingMenuClick();
    bool m_doubleClicking = false;
};

// The report of the open TILLING window, null while none is open: the chart
// frame refreshes it after peak edits and selects its row of a chosen peak.
extern TTillingReportFrame *CurrentTillingReportFrame;
