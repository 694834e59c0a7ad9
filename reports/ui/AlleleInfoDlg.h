#pragma once
// "Alelle Peak Info": the facts of one allele peak, read-only.

#include "reports/allele/AlleleReportDialogs.h"

#include <QDialog>

class QLineEdit;

class TAlleleInfoDlg : public QDialog {
public:
    TAlleleInfoDlg(QWidget *parent, const St_AllelePeakInfo &info);

    QLineEdit *edSample, *edDye, *edMarker, *edAllele, *edSize, *edScore, *edComments;
};
