#pragma once
// The member choice of a synthetic control: the samples in a checkable list
// with a popup to check or uncheck the selected items or all of them.

#include "modules/tracecompare/mlpa/SynRefMembers.h"

#include <QDialog>

class ClSample;
class ClTraceCompareSet;
class QAction;
class QButtonGroup;
class QGroupBox;
class QListWidget;
class QMenu;

class TDlgSynRefSampleEdit : public QDialog {
public:
    explicit TDlgSynRefSampleEdit(QWidget *parent = nullptr);
    void Fill(const St_SynRefSampleForm &form);
    St_SynRefSampleForm FormOfControls() const;

    QListWidget *lstRefSample;
    QGroupBox *rgSynMethod;
    QButtonGroup *m_methods;
    QMenu *PopupMenu1;
    QAction *miSelect;
    QAction *miDeSelect;
    QAction *miSelectAll;
    QAction *miDeSelectAll;

private:
    void Check(bool selectedOnly, bool checked);
};

// Modal; true when OK was pressed: flags then holds one value per sample
// (1 checked) and mergeMode the mode.
bool ShowSynRefSampleEdit(QWidget *parent, const std::vector<ClSample *> &samples, std::vector<int> &flags,
                          int &mergeMode);
// The members of the set's synthetic control chosen in the dialog; on OK the
// control is rebuilt from them and becomes the reference of every unit.
bool EditSyntheticControlMembers(QWidget *parent, ClTraceCompareSet &set);
