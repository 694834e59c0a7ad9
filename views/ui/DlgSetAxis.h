#pragma once
// "Set Axis Range": the X range of a trace view and, optionally, a fixed Y range.

#include "views/core/RawDataCommands.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QSpinBox;

class TSetAxisDlg : public QDialog {
public:
    TSetAxisDlg();

    void SetValues(const St_AxisRanges &ranges);
    St_AxisRanges Values() const;
    // OK keeps the dialog open with "Input Data Error" while a range is empty.
    void done(int result) override;

    QSpinBox *cseMinX;
    QSpinBox *cseMaxX;
    QCheckBox *chkIsSetY;
    QLabel *lbMinY;
    QLabel *lbMaxY;
    QSpinBox *cseMinY;
    QSpinBox *cseMaxY;

private:
    void chkIsSetYClick();
};

// True exactly on OK; on Cancel the values stay as they were.
bool ShowSetAxisDialog(int &xFrom, int &xTo, int &yFrom, int &yTo, bool &setY);
