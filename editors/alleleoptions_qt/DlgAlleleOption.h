#pragma once
// "Recall Allele - ...": the allele-call options and the scope of a recall.

#include "editors/alleleoptions/AlleleCallOptions.h"

#include <QDialog>

#include <array>
#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QToolButton;
class QWidget;

// The panel manager's part in the dialog: showing the manager as a chooser
// (true on OK, with the chosen panel's name) and importing panel files (true
// unless cancelled, with the last imported panel's name). Installed by the
// panel manager; without them both buttons are disabled.
struct St_AlleleOptionsPanelHooks {
    std::function<bool(ClSampleArray *samples, int analysisType, std::string &panel)> ShowPanelManager;
    std::function<bool(std::string &panel)> ImportPanels;
};
void SetAlleleOptionsPanelHooks(St_AlleleOptionsPanelHooks hooks);

class TAlleleOptionDlg : public QDialog {
public:
    TAlleleOptionDlg(St_ProjectSettings *settings, ClSampleArray *samples, int mode,
                     const St_RecallAlleleOption &record, QWidget *parent = nullptr);

    ClAlleleCallOptionsState State;

    QComboBox *Panels() const { return m_panels; }
    QComboBox *Markers() const { return m_markers; }
    QCheckBox *CallAlleleBy() const { return m_callBy; }
    QRadioButton *ByMarker() const { return m_byMarker; }
    QRadioButton *ByDyes() const { return m_byDyes; }
    QToolButton *DyeButton(int dye) const { return m_dyeButtons[static_cast<size_t>(dye)]; }
    QLineEdit *RejectScore() const { return m_reject; }
    QLineEdit *PassScore() const { return m_confirm; }
    QComboBox *Reference() const { return m_reference; }
    QPushButton *AdditionalButton() const { return m_additional; }
    QWidget *AdditionalPanel() const { return m_additionalPanel; }

    void accept() override;

private:
    void ReadControls();
    void ShowEnabling();
    void ShowPanels();
    void ShowMarkers();
    void ApplyAdditional();

    St_ProjectSettings *m_settings;
    ClSampleArray *m_samples;
    QComboBox *m_panels, *m_markers, *m_reference;
    QPushButton *m_panelManager, *m_additional;
    QToolButton *m_importPanel;
    QCheckBox *m_callBy, *m_autoRange, *m_stutter, *m_plusA, *m_aflp;
    QRadioButton *m_byDyes, *m_byMarker;
    std::array<QToolButton *, 5> m_dyeButtons{};
    QSpinBox *m_intensity, *m_maxIntensity, *m_percentage, *m_neighbor, *m_start, *m_end, *m_left, *m_right;
    QLineEdit *m_reject, *m_confirm, *m_typical;
    QWidget *m_callByGroup, *m_dyePanel, *m_additionalPanel;
    bool m_loading = false;
};

// True on OK: the project's options changed and the record filled.
bool ShowAlleleCallOptions(St_ProjectSettings *settings, ClSampleArray *samples, int mode,
                           St_RecallAlleleOption *record, QWidget *parent = nullptr);
