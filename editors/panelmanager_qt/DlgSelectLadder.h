#pragma once
// "Select Ladder": the sample whose peaks the panel's bins are matched to.

#include <QDialog>

#include <vector>

class ClSample;
class QComboBox;
class QPushButton;

class TSelectLadderDlg : public QDialog {
public:
    TSelectLadderDlg(const std::vector<ClSample *> &samples, ClSample *preselected, QWidget *parent = nullptr);

    // The sample of the selected item, or none.
    ClSample *SelectedSample() const;

    QComboBox *cmbSamples;
    QPushButton *btnOk, *btnCancel;

private:
    std::vector<ClSample *> m_samples;
};

// The chosen ladder on OK; none on Cancel or without a selection. The default
// is preselected, the first sample when it is not listed.
ClSample *SelectLadderSample(const std::vector<ClSample *> &samples, ClSample *preselected, QWidget *parent = nullptr);
