#pragma once
// The allele editor dialog: marker, allele label from the marker's bins,
// size and confirmation of one allele peak.

#include "views/allele/AlleleEditor.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;

class TDlgAlleleEditor : public QDialog {
public:
    explicit TDlgAlleleEditor(QWidget *parent = nullptr);
    void Fill(const St_AllelePeak &peak, const ClPanel *panel, bool forceConfirm);
    void Read(St_AllelePeak &peak) const;
    void accept() override;

    QComboBox *Labels() const { return m_labels; }
    QLineEdit *SizeEdit() const { return m_size; }
    QCheckBox *ConfirmBox() const { return m_confirm; }
    // The list opened: the bin closest in size is highlighted.
    void LabelsDropDown();

private:
    QLineEdit *m_marker;
    QComboBox *m_labels;
    QLineEdit *m_size;
    QCheckBox *m_confirm;
    St_AlleleEditorState m_state;
};

// True on OK; the peak edited in place. A null peak gives false at once.
bool ShowAlleleEditor(St_AllelePeak *peak, ClPanel *panel, const char *caption, bool forceConfirm);
// Puts this dialog, the comment editor, the edit-history view and the
// warning box behind the allele charts' hooks, and makes the allele chart the
// stage chart of the dialogs above stage 0 (`CreateStageChart`).
void InstallAlleleChartDialogs();
