/*
 * Declares the dialog and a function that runs it modally. Load values with LoadPageSetup rather
 * than by writing State, since the controls are refreshed only through ShowState.
 */
#pragma once
// "Page Setup": paper, orientation and margins with a drawing of the page.

#include "reports/print/PageSetup.h"

#include <QDialog>

#include <array>

class QComboBox;
class QLineEdit;
class QRadioButton;

class TDlgPageSetup : public QDialog {
public:
    explicit TDlgPageSetup(QWidget *parent = nullptr);

    // The values being edited; read them after the dialog was accepted.
    ClPageSetupState State;
    void LoadPageSetup(int paperIndex, int paperWidth, int paperHeight, const St_PageMargins &margins,
                       bool portrait);
    QComboBox *PaperSize() const { return m_paper; }
    QLineEdit *Edit(ClPageSetupState::En_Field field) const { return m_edits[static_cast<size_t>(field)]; }
    QRadioButton *Landscape() const { return m_landscape; }

    void accept() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void PaperChanged(int index);
    void ShowState();
    QRect PreviewArea() const;

    QComboBox *m_paper;
    // Indexed by En_Field, one edit for each field.
    std::array<QLineEdit *, ClPageSetupState::FieldCount> m_edits{};
    QRadioButton *m_portrait;
    QRadioButton *m_landscape;
    QWidget *m_previewArea;
    // True while ShowState fills the controls, so that their change signals are ignored.
    bool m_loading = false;
};

// True on OK, with the five values changed; Cancel changes nothing.
bool ShowPageSetupDialog(int &paperIndex, int &paperWidth, int &paperHeight, St_PageMargins &margins,
                         bool &portrait, QWidget *parent = nullptr);
