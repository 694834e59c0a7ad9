#pragma once
// The allele report window beside the allele viewer: the report grid with
// the Bin and Help buttons, the popup's sort-by-marker, peak and bin-column
// commands, opening cells in the viewer and the peak info on Alt+click.
// The viewer follows the report through OnCursorMoved and OnOpenCell and
// is followed back through FollowViewer and FollowViewerSite.

#include "reports/ui/ReportFrame.h"

#include <array>
#include <functional>

class QMenu;

struct St_AlleleReportCore {
    ClAlleleReport Report;
};

class TAlleleReportFrame : private St_AlleleReportCore, public TReportFrame {
public:
    explicit TAlleleReportFrame(QWidget *parent = nullptr);

    ClAlleleReport &GetReport() { return Report; }
    void AttachProject(ClProject *project, ClLocus *viewerMarker = nullptr);
    void RefreshReport();
    void UpdateReport(bool resort, bool keepPosition);
    void UpdateDyeVisibility(const std::array<bool, ClAlleleReport::DyeFlagCount> &flags);
    void SetMarkerFilter(ClLocus *marker);
    int EditSettings() override;

    // The viewer selected a sample or peak / a called allele at a bin site.
    void FollowViewer(ClSample *sample, St_AllelePeak *peak);
    void FollowViewerSite(ClSample *sample, St_PeakSite *site);
    // Alt with an arrow key: 1 left, 2 right, 3 up, 4 down.
    void MoveCurrentCell(int direction);

    // The report's cursor moved to the sample, marker and dye of an opened cell.
    std::function<void(ClSample *, ClLocus *, int)> OnCursorMoved;
    // The viewer shows the opened cell (peak, bin site, sample or marker).
    std::function<void(const St_ReportCursor &)> OnOpenCell;
    // Peaks changed through a report command: the viewer redisplays its samples.
    std::function<void()> OnPeaksChanged;

    void DeletePeaksClick();
    void ConfirmPeaksClick();
    void InsertPeakClick();
    void DeleteBinSiteClick();
    void BinColumnClick();
    void SortByMarkerClick(bool ascending);

    QToolButton *spbBinColumn;
    QToolButton *btnHelp;
    QMenu *miSortbyMarker;
    QAction *miMarkerAscend;
    QAction *miMarkerDescend;
    QAction *miInsertPeak;
    QAction *miDeletePeak;
    QAction *miConfirmPeak;
    QAction *miDeleteBinSite;
    QAction *N3;
    QMenu *PopActionHelp;

protected:
    void PreparePopup() override;
    void CellDoubleClicked() override;
    void CellMouseUp(Qt::KeyboardModifiers modifiers) override;
    void MoveCell(int direction) override { MoveCurrentCell(direction); }

private:
    void AfterBuild();
    // Takes the view's selection, runs the command on the report and shows the result.
    template <typename F>
    void Command(F command)
    {
        TakeSelection();
        command();
        AfterBuild();
    }
};

// Modal dialogs of the report.
bool EditAlleleReportSettings(QWidget *parent, St_AlleleReportSettings &settings);
bool EditReportBinColumns(QWidget *parent, bool &customize, ClPointerArray<St_BinSite> &sites, int dyeCount);
void ShowAllelePeakInfo(QWidget *parent, const ClSample &sample, const St_AllelePeak *peak);
// A modal help window with the HTML text.
void ShowReportHelp(QWidget *parent, const QString &caption, const std::string &html);
