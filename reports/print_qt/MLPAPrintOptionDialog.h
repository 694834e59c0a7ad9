#pragma once
// "MLPA Print": which samples and probes the MLPA printout shows.

#include "reports/print/PrintOptions.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TDlgMLPAPrintOption : public QDialog {
public:
    // allowPrinting false (from the preview's options): "&OK" only.
    TDlgMLPAPrintOption(const St_MLPAPrintOption &option, bool allowPrinting, QWidget *parent = nullptr);

    St_MLPAPrintDialogState State;
    // 0 closed with Preview, 1 with Ok.
    int Result() const { return m_result; }
    void ReadState();

    QRadioButton *SelectedSamples() const { return m_selectedSamples; }
    QPushButton *SelectSamplesButton() const { return m_selectSamples; }
    QCheckBox *SyntheticSamples() const { return m_synthetic; }
    QSpinBox *SyntheticCount() const { return m_syntheticCount; }
    QPushButton *PreviewButton() const { return m_preview; }
    QPushButton *PrintButton() const { return m_print; }

private:
    void SelectSamples();

    QRadioButton *m_allSamples, *m_selectedSamples, *m_bySize, *m_byName;
    QPushButton *m_selectSamples;
    QCheckBox *m_lowQuality, *m_synthetic, *m_statistics, *m_summary;
    QLabel *m_lessThan;
    QSpinBox *m_syntheticCount;
    QPushButton *m_preview, *m_print;
    int m_result = -1;
};

// True when accepted (Preview or Ok); the record then holds the choices.
bool ShowMLPAPrintOptions(St_MLPAPrintOption &option, bool allowPrinting, QWidget *parent = nullptr);
