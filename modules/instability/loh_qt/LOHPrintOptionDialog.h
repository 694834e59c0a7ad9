#pragma once
// "LOH Print Settings": the groups and markers printed, the reference pages,
// the marker table's rows, the size range, and preview or print.

#include "modules/instability/loh/LOHPrintOptions.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TdlgLOHPrintOption : public QDialog {
public:
    explicit TdlgLOHPrintOption(const St_LOHPrintOption &option, QWidget *parent = nullptr);

    St_LOHPrintDialogState State;
    // 0 closed with "&Preview", 1 with "&Ok      ", -1 cancelled.
    int Result() const { return m_result; }
    // The controls into State.
    void ReadState();
    void btnSelectSamplesClick();
    void btnSelectMarkerClick();

    QRadioButton *rgAllGroups, *rgSelectedGroups;
    QPushButton *btnSelectSamples;
    QCheckBox *chkShowRef;
    QRadioButton *rdAllMarkers, *rdSelectedMarkers;
    QPushButton *btnSelectMarker;
    QCheckBox *chkShowName, *chkShowHeight, *chkShowArea, *chkShowScore, *chkUseCurrentSizeRange;
    QPushButton *btnPreview, *btnPrint, *BitBtn1;

private:
    int m_result = -1;
};

// True unless cancelled; the record then holds the choices and the output.
bool ShowLOHPrintOptions(St_LOHPrintOption &option, QWidget *parent = nullptr);
