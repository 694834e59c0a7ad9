#pragma once
// The grid list editor as a widget: a table whose header row shows the
// column captions and whose row header shows the item names, and a one-line
// edit placed over the cell being edited.

#include "editors/listedit/ListEdit.h"

#include <QWidget>

#include <functional>

class QAbstractButton;
class QPainter;
class QRect;
class QTableWidget;

class TListEditFrame : public QWidget, public ClListEdit, private IListEditGrid {
public:
    explicit TListEditFrame(QWidget *parent = nullptr);
    using ClListEdit::ApplyColumnWidth;
    ~TListEditFrame() override;

    // Paints a data cell (row >= 1, column >= 1); by default DrawDataCell.
    std::function<void(QPainter &painter, St_LEItem *item, int row, int column, const QRect &rect, bool selected)>
        OnDrawDataCell;

    // Paints the caption of a header cell over the header's own painting; by default DrawHeaderCell.
    std::function<void(QPainter &painter, St_LEColumn *column, const QRect &rect)> OnDrawHeaderCell;

    void DrawDataCell(QPainter &painter, St_LEItem *item, int row, int column, const QRect &rect, bool selected);
    void DrawHeaderCell(QPainter &painter, St_LEColumn *column, const QRect &rect);
    void m_StringGridDrawCell(QPainter &painter, int row, int column, const QRect &rect, bool selected);
    void m_StringGridDrawHeader(QPainter &painter, int column, const QRect &rect);

    QTableWidget *m_StringGrid = nullptr;
    QAbstractButton *m_corner = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ClEditControl;
    friend class ClEditControl;

    void SetGridSize(int rowCount, int columnCount) override;
    void SetCurrentCell(int row, int column) override;
    void ApplyColumnWidth(int column, int width) override;
    St_LERect CellRect(int row, int column) const override;
    int VisibleRowCount() const override;
    int TopRow() const override;
    void SetTopRow(int row) override;
    void RedrawRow(int row) override;
    void Repaint() override;
    void TakeFocus() override;
    void SetEnabled(bool enabled) override;
    void SetBusyCursor(bool busy) override;

    void RefreshHeaders();

    bool m_syncing = false;
};
