#pragma once
// The report grid window: a title panel with the save and settings buttons
// over a table view of the report's grid. It selects whole rows and columns
// from their header cells, resizes columns by dragging a cell edge, copies
// the selection as tab-separated text, sorts by the current column and
// saves the report as text. What the table holds is the report core's.

#include "app/navigator/StageView.h"
#include "reports/allele/AlleleReport.h"
#include "reports/allele/GridColumnResize.h"
#include "reports/ui/FrozenCells.h"

#include <QModelIndex>
#include <QWidget>

#include <array>
#include <vector>

class ClReportCellDelegate;
class ClReportGridModel;
class QAction;
class QLabel;
class QMenu;
class QTableView;
class QToolButton;
class QHBoxLayout;
class QResizeEvent;

class TReportFrame : public QWidget, public IReportFrame {
public:
    TReportFrame(ClAlleleReport &core, QWidget *parent = nullptr);
    ~TReportFrame() override;

    // Shows the core's grid after a build: texts, widths, fixed cells, the
    // selection and the scroll position.
    void ShowGrid();
    // The view's selection and current cell into the core.
    void TakeSelection();
    void CopyToClipboard();
    // Asks for a file (".xls" or ".txt", both tab-separated text) and saves.
    void SaveReportClick();
    // Runs the settings dialog; -1 cancelled, 0 options changed, 1 style or orientation changed.
    virtual int EditSettings() = 0;
    void SettingsClick();
    void SortClick(bool ascending);
    // The views of the fixed cells: 0 the header rows, 1 the header columns, 2 their corner.
    QTableView *FrozenView(int k) const { return m_frozen[size_t(k)]; }

    ClAlleleReport &Core;
    QLabel *Panel1;
    QToolButton *sbSaveReport;
    QToolButton *spbReportSetting;
    TFrozenCellsTable *grdReport;
    QMenu *pmnGrid;
    QAction *Copy1;
    QMenu *Sort1;
    QAction *Ascend1;
    QAction *Decend1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Refines the popup before it shows (the base names the sort entry).
    virtual void PreparePopup();
    virtual void CellDoubleClicked();
    virtual void CellMouseUp(Qt::KeyboardModifiers modifiers);
    // Alt with an arrow key: 1 left, 2 right, 3 up, 4 down.
    virtual void MoveCell(int direction) {}

    // Lays the views of the fixed rows, the fixed columns and their corner over the grid.
    void UpdateFrozen();
    // Widens the header columns to their texts within the window, sets every
    // column's width when all, and tells the core the window's extent.
    void FitHeaderColumns(bool all);
    void SetColumnWidth(int col, int width);
    QTableView *ViewOf(QObject *viewport) const;

    QHBoxLayout *m_panelLayout;
    FrozenViews m_frozen{}; // top rows, left columns, corner
    QModelIndex m_mouseIndex;               // the cell last under the mouse
    ClReportGridModel *m_model;
    ClReportCellDelegate *m_delegate;
    bool m_showing = false;
    std::vector<int> m_baseWidths, m_fittedWidths; // per column: as built or dragged, and as fitted
    ClGridColumnResize m_columnResize;
    QTableView *m_resizeView = nullptr; // the view whose column edge is hovered over or dragged
};

// The left edges and widths (0 when hidden) of a view's first count columns,
// as ClGridColumnResize takes them.
St_GridColumns ViewColumns(const QTableView &view, int count);

// The report that edits, recalls and chart selections refresh, with one backup slot.
void SaveCurrentReportFrame();
void RestoreCurrentReportFrame();
