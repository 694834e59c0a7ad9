#pragma once
// "Individual Editor": one person's name, sex, affection, deceased mark,
// sample, and the missing parent among the mates of the known one; "New
// Family" adds the family name above it.

#include "modules/pedigree/core/PersonEditing.h"

#include <QDialog>

#include <vector>

class ClPedigree;
class ClSample;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;

class TPersonEditDlg : public QDialog {
public:
    TPersonEditDlg(const std::vector<ClSample *> *samples, ClPedGraph *graph, QWidget *parent = nullptr);

    void FillPersonDialog(St_IndNode *node);
    void FillParents();
    void ApplyPersonDialog(St_IndNode *node);
    // False, after the warning, while the name is empty or taken.
    bool CheckName();
    void cbFileNameChange();
    void btnExchangeParentClick();

    QPushButton *Button1;
    QPushButton *Button2;
    QLineEdit *edName;
    QRadioButton *rbMale;
    QRadioButton *rbFemale;
    QRadioButton *rbUnknown;
    QLabel *lbFather;
    QLabel *lbMother;
    QComboBox *cbFather;
    QComboBox *cbMother;
    QPushButton *btnExchangeParent;
    QButtonGroup *rgAffect;
    QComboBox *cbFileName;
    QCheckBox *cbDeceased;

protected:
    void done(int result) override;
    QVBoxLayout *m_top; // the family dialog adds its panel here

private:
    const std::vector<ClSample *> *m_samples;
    ClPedGraph *m_graph;
    St_IndNode *m_node = nullptr;
    bool m_exchange = false;
    int m_filledSample = 0;
    St_ParentLists m_parents;
};

class TFamilyEditDlg : public TPersonEditDlg {
public:
    TFamilyEditDlg(const std::vector<ClSample *> *samples, ClPedGraph *graph, QWidget *parent = nullptr);

    QLineEdit *edFamilyName;
};

// Modes: 0 "Edit Individual", 2 "Add Child", 3 "Add Mate"; true on OK.
bool EditPerson(const std::vector<ClSample *> *samples, St_IndNode *node, int mode, ClPedGraph *graph,
                QWidget *parent = nullptr);
// The family's name and its first person; true on OK.
bool EditNewFamily(const std::vector<ClSample *> *samples, ClPedigree &family, ClPedGraph *graph,
                   QWidget *parent = nullptr);
