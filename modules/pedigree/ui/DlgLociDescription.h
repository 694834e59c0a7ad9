#pragma once
// "Loci Description": the affection locus, the markers taking part with
// their allele frequencies, and the recombination values of the LINKAGE
// parameters.

#include "modules/pedigree/core/LociDescriptionEditor.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;
class QTableWidget;

class TDlgLociDescription : public QDialog {
public:
    TDlgLociDescription(QWidget *owner, St_PedParameter &parameters, const ClPanel &panel);

    void LoadFromParameters();
    void UpdateAlleleCount();
    void UpdateLiabilityClasses();
    void ShowGrids();
    void FillRecombinationGrid();
    void ShowMarkerFrequencies(int marker);
    void vleAlleleFreqEdited(int row);
    void SetAllChecked(bool checked);
    int StoreToParameters();

    ClLociDescriptionEditor editor;
    QSpinBox *UpDown1;
    QSpinBox *UpDown2;
    QTableWidget *strGeneFreq;
    QTableWidget *strPenetrance;
    QListWidget *clbMarkerList;
    QTableWidget *vleAlleleFreq;
    QLabel *lbTotalFrequency;
    QTableWidget *strRecombination;
    QLabel *lbRecombinationMessage;

protected:
    void done(int result) override;

private:
    void ReadGrids();
    void ShowSum(int marker);
    bool m_filling = false;
};

// True when the user pressed OK and the parameters were stored.
bool ShowLociDescriptionDialog(St_PedParameter &parameters, const ClPanel &panel, QWidget *parent = nullptr);
