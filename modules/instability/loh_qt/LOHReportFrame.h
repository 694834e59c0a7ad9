#pragma once
// The LOH report grid over ClLOHReport, its settings dialog, and the link to
// the LOH viewer: a double click opens the sample and zooms to the marker.

#include "modules/instability/loh/LOHReport.h"
#include "reports/ui/ReportFrame.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class TAlleleViewerFrame;

class TdlgLOHReportSettings : public QDialog {
public:
    TdlgLOHReportSettings(QWidget *owner, St_LOHReportSettings *settings);
    // The check boxes back into the record (only after OK).
    void StoreSettings();

    QCheckBox *cbPeakSize;
    QCheckBox *cbPeakHeight;
    QCheckBox *cbPeakArea;
    QCheckBox *cbStartEnd;
    QCheckBox *cbLOHRatio;
    QCheckBox *chkShowOnlyLOH;

private:
    St_LOHReportSettings *m_settings;
};

// Runs the dialog on the record; true on OK. Replaceable by tests.
using TLOHReportSettingsEditor = std::function<bool(St_LOHReportSettings &settings, QWidget *parent)>;
TLOHReportSettingsEditor &LOHReportSettingsEditor();
bool EditLOHReportSettings(St_LOHReportSettings &settings, QWidget *parent);

struct St_LOHReportCore {
    ClLOHReport Report;
};

class TLOHReportFrame : private St_LOHReportCore, public TReportFrame {
public:
    TLOHReportFrame(QWidget *owner, ClLOHCompareGroup *group);

    ClLOHReport &GetReport() { return Report; }
    void SetViewer(TAlleleViewerFrame *viewer) { m_viewer = viewer; }

    void AttachProject(ClProject &project, IStageView *view) override;
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int direction) override;
    // -1 no group or cancelled, 0 nothing changed, 1 a content changed.
    int EditSettings() override;
    // The viewer's dyes changed: the report takes them, then the window hears of it.
    void UpdateDyeVisibility(const std::array<bool, ClAlleleReport::DyeFlagCount> &flags);
    // A ratio-chart point was clicked: the marker's cell of the current row, the viewer zoomed to it.
    void SetMarkerFilter(ClLocus *marker);

    std::function<void()> OnViewChanged;

protected:
    void CellDoubleClicked() override;
    void MoveCell(int direction) override { MoveCurrentCell(direction); }

private:
    void ShowCurrentCell();
    TAlleleViewerFrame *m_viewer = nullptr;
};
