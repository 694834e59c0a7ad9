#pragma once
// The MS-MLPA report grid of the analysis window: one line (or column) per
// sample of each group, one cell per listed probe site.

#include "modules/instability/msmlpa/MSMLPAReportCore.h"
#include "reports/ui/ReportFrame.h"

#include <functional>

class TAlleleViewerFrame;

struct St_MSMLPAReportCore {
    ClMSMLPAReport Report;
};

class TMSMLPA_ReportFrame : private St_MSMLPAReportCore, public TReportFrame {
public:
    TMSMLPA_ReportFrame(QWidget *parent, ClMSMLPA_Set *set);
    ~TMSMLPA_ReportFrame() override;

    ClMSMLPAReport &GetReport() { return Report; }
    const ClMSMLPAReport &GetReport() const { return Report; }
    // The viewer's dyes decide the listed sites; an opened cell is shown there.
    void SetViewer(TAlleleViewerFrame *viewer);

    void AttachProject(ClProject &project, IStageView *view) override;
    void RefreshReport() override;
    void UpdateReport(bool resort, bool keepPosition) override;
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int direction) override;
    // 1 confirmed (the orientation and the percentage flag are kept in the
    // settings), -1 cancelled.
    int EditSettings() override;

    // The colours a cell is drawn with; false for the grid's default drawing.
    struct St_CellLook {
        QColor Text, Back;
        bool Bold = false;
    };
    bool CellLook(int col, int row, St_CellLook &look) const;

    // A peak of the report was located (a cell of a sample's peak opened).
    std::function<void(St_AllelePeak *)> OnPeakLocated;

private:
    void TakeDyeVisibility();
    TAlleleViewerFrame *m_viewer = nullptr;
};
