#pragma once
// The one-line edit of grid cells.

#include <QLineEdit>

class QWidget;

// A line edit for grid cells: the arrow keys and Tab (with Backtab) stay with
// the edit (its event filters see them) instead of moving the focus or
// triggering shortcuts.
class TMSGEdit : public QLineEdit {
public:
    explicit TMSGEdit(QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
};
