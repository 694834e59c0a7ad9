#pragma once
// The report grid of the trisomy window over ClTrisomyReport, and the dialog
// of its content switches and orientation.

#include "modules/trisomy/report/TrisomyReport.h"
#include "reports/ui/ReportFrame.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TTrisomyReportSettingsDlg : public QDialog {
public:
    TTrisomyReportSettingsDlg(QWidget *owner, St_TrisomyReportSettings *settings);
    void done(int result) override;
    void rdgOrientationClick();

    QCheckBox *cbPeakNum, *cbTrisomyType, *cbPeakSize, *cbHeight, *cbPeakArea, *chkPeakRatio, *cbStartEnd,
        *cbProbRatio;
    QCheckBox *chkShowOnlyTrisomy, *chkHideExtraFileNames;
    QRadioButton *rbHorizontal, *rbVertical;
    QPushButton *btnOk, *btnCancel;

private:
    St_TrisomyReportSettings *m_settings;
};

// The dialog, replaceable by tests; true on OK.
std::function<bool(St_TrisomyReportSettings &)> &TrisomyReportSettingsDialog();

struct St_TrisomyReportCore {
    ClTrisomyReport Report;
};

class TTrisomyReportFrame : private St_TrisomyReportCore, public TReportFrame {
public:
    TTrisomyReportFrame(QWidget *owner, ClTrisomy *trisomy);

    ClTrisomyReport &GetReport() { return Report; }
    void AttachProject(ClProject &project, IStageView *view) override;
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int direction) override;
    int EditSettings() override;
    void SetMarkerFilter(ClLocus *marker);
    void LocateCell(ClTrisomyUnit *unit);

    std::function<void(ClLocus *)> OnMarkerSelected;
    std::function<void(ClTrisomyUnit *)> OnUnitSelected;

protected:
    void CellDoubleClicked() override;
    void MoveCell(int direction) override { MoveCurrentCell(direction); }

private:
    // The current cell fires its unit, then its marker.
    void FireCell();
};
