/*
 * Edits one person through a graph node, either alone or together with a new family's name. The
 * order is fixed: FillPersonDialog loads the widgets and remembers the node and the sample shown,
 * exec runs the dialog, and ApplyPersonDialog writes the widgets back after OK. The parent lists
 * and the exchange flag are shared between filling and applying, because the chosen indexes mean
 * something only against the lists that filled the boxes. EditPerson and EditNewFamily run this
 * sequence and change nothing themselves on Cancel.
 */
#include "modules/pedigree/ui/DlgPersonEdit.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/GeneticRecords.h"
#include "modules/pedigree/core/PedWindow.h"
#include "modules/pedigree/core/PersonEditing.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Black is set explicitly so that a label turns back from red when the parent lists are rebuilt.
void SetLabelColour(QLabel *label, bool red)
{
    label->setStyleSheet(red ? QStringLiteral("color: red;") : QStringLiteral("color: black;"));
}

} // namespace

TPersonEditDlg::TPersonEditDlg(const std::vector<ClSample *> *samples, ClPedGraph *graph, QWidget *parent)
    : QDialog(parent), m_samples(samples), m_graph(graph)
{
    setWindowTitle("Individual Editor");
    resize(402, 280);
    m_top = new QVBoxLayout(this);

    auto *info = new QGroupBox(" Person Info ", this);
    auto *grid = new QGridLayout(info);
    grid->addWidget(new QLabel("Name:", info), 0, 0);
    edName = new QLineEdit(info);
    edName->setMaxLength(63);
    grid->addWidget(edName, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Gender:", info), 1, 0);
    rbMale = new QRadioButton("Male", info);
    rbFemale = new QRadioButton("Female", info);
    rbUnknown = new QRadioButton("Unkown", info);
    rbMale->setChecked(true);
    grid->addWidget(rbMale, 1, 1);
    grid->addWidget(rbFemale, 1, 2);
    grid->addWidget(rbUnknown, 1, 3);
    lbFather = new QLabel("Father:", info);
    cbFather = new QComboBox(info);
    lbMother = new QLabel("Mother:", info);
    cbMother = new QComboBox(info);
    btnExchangeParent = new QPushButton(QStringLiteral("\u21C5"), info);
    btnExchangeParent->setToolTip("Exchange the parents");
    btnExchangeParent->setFixedWidth(28);
    btnExchangeParent->hide();
    grid->addWidget(lbFather, 2, 0);
    grid->addWidget(cbFather, 2, 1, 1, 2);
    grid->addWidget(btnExchangeParent, 2, 3, 2, 1);
    grid->addWidget(lbMother, 3, 0);
    grid->addWidget(cbMother, 3, 1, 1, 2);

    auto *middle = new QHBoxLayout;
    middle->addWidget(info, 1);
    auto *affect = new QGroupBox(" Affect Status ", this);
    auto *affectLayout = new QVBoxLayout(affect);
    rgAffect = new QButtonGroup(this);
    const char *const statuses[] = {"Unknown", "Unaffected", "Affected"};
    // The button id is the affection code itself: 0 unknown, 1 unaffected, 2 affected. Reordering
    // the captions would change what is stored.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QRadioButton(statuses[i], affect);
        rgAffect->addButton(button, i);
        affectLayout->addWidget(button);
    }
    middle->addWidget(affect);
    m_top->addLayout(middle);

    auto *pnlSample = new QHBoxLayout;
    pnlSample->addWidget(new QLabel("Sample File", this));
    cbFileName = new QComboBox(this);
    cbFileName->addItem("None");
    // Entry 0 is "None", so sample i sits at entry i + 1. A null sample still gets an empty entry,
    // which keeps the later ones aligned with the vector.
    if (m_samples)
        for (const ClSample *sample : *m_samples)
            cbFileName->addItem(QString::fromStdString(sample ? PedSampleName(*sample) : std::string()));
    cbFileName->setCurrentIndex(0);
    pnlSample->addWidget(cbFileName, 1);
    m_top->addLayout(pnlSample);
    cbDeceased = new QCheckBox("Deceased", this);
    m_top->addWidget(cbDeceased);

    const St_OkCancelRow row = MakeOkCancelRow("&Ok", "&Cancel");
    Button1 = row.Ok;
    Button2 = row.Cancel;
    m_top->addLayout(row.Layout);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from the user, so setting the index in FillPersonDialog does
    // not let the sample's sex call override the person's stored sex.
    connect(cbFileName, &QComboBox::activated, this, [this] { cbFileNameChange(); });
    connect(btnExchangeParent, &QPushButton::clicked, this, [this] { btnExchangeParentClick(); });
}

void TPersonEditDlg::FillPersonDialog(St_IndNode *node)
{
    // Stored even when null, so FillParents and CheckName never work on a node from an earlier
    // fill.
    m_node = node;
    if (!node || !node->person)
        return;
    // Sex code 0 checks "Unknown", 2 "Female" and anything else "Male". An affection code without
    // a button leaves the group as it is.
    const St_PedPerson &person = *node->person;
    edName->setText(QString::fromStdString(person.base.name));
    (person.base.sex == 0 ? rbUnknown : person.base.sex == 2 ? rbFemale : rbMale)->setChecked(true);
    if (QAbstractButton *button = rgAffect->button(person.affection))
        button->setChecked(true);
    // The third sample has offset 2 and so gives index 3. No sample, or one missing from the list,
    // gives 0, the "None" entry.
    int index = 0;
    if (person.sample && m_samples) {
        const auto it = std::find(m_samples->begin(), m_samples->end(), person.sample);
        if (it != m_samples->end())
            index = static_cast<int>(it - m_samples->begin()) + 1;
    }
    cbFileName->setCurrentIndex(index);
    // The baseline for ApplyPersonDialog, which rebinds the sample only if the index has moved
    // away from it.
    m_filledSample = index;
    FillParents();
    cbDeceased->setChecked(person.base.livingStatus == 2);
}

// Rebuilds both boxes from the node and the exchange flag, dropping whatever was chosen in them.
// Without a node they stay empty.
void TPersonEditDlg::FillParents()
{
    cbFather->clear();
    cbMother->clear();
    if (!m_node)
        return;
    // Kept as a member because ApplyPersonDialog needs the very lists the box indexes refer to.
    m_parents = BuildParentLists(*m_node, m_exchange);
    for (const std::string &item : m_parents.fatherItems)
        cbFather->addItem(QString::fromStdString(item));
    for (const std::string &item : m_parents.motherItems)
        cbMother->addItem(QString::fromStdString(item));
    cbFather->setCurrentIndex(m_parents.fatherIndex);
    cbMother->setCurrentIndex(m_parents.motherIndex);
    cbFather->setEnabled(m_parents.fatherEnabled);
    cbMother->setEnabled(m_parents.motherEnabled);
    SetLabelColour(lbFather, m_parents.fatherRed);
    SetLabelColour(lbMother, m_parents.motherRed);
    btnExchangeParent->setVisible(m_parents.exchangeShown);
}

void TPersonEditDlg::ApplyPersonDialog(St_IndNode *node)
{
    if (!node || !node->person)
        return;
    St_PedPerson &person = *node->person;
    person.base.name = edName->text().toStdString();
    const uint8_t sex = rbMale->isChecked() ? 1 : rbFemale->isChecked() ? 2 : 0;
    person.base.sex = sex;
    // checkedId is -1 when no button is checked, and the max turns that into 0, unknown.
    person.affection = static_cast<uint8_t>(std::max(rgAffect->checkedId(), 0));
    const int chosen = cbFileName->currentIndex();
    // An unchanged choice keeps the binding, and with it a file name whose
    // sample is not in the project.
    if (chosen != m_filledSample) {
        // Undoes the shift by one: index 3 takes element 2. "None", a missing list or an index
        // past its end gives null, which is then passed to BindSample.
        ClSample *sample = chosen > 0 && m_samples && static_cast<std::size_t>(chosen) <= m_samples->size()
                               ? (*m_samples)[static_cast<std::size_t>(chosen - 1)]
                               : nullptr;
        person.BindSample(sample, 0);
        // The buttons already show the sample's sex call; the user may have changed it.
        person.base.sex = sex;
    }
    // A disabled box passes -1 instead of the index it shows, so its entry is not taken for a
    // user's choice. The lists and the exchange flag are those of the last FillParents.
    ApplyParentChoice(*node, m_parents, cbFather->isEnabled() ? cbFather->currentIndex() : -1,
                      cbMother->isEnabled() ? cbMother->currentIndex() : -1, m_exchange);
    // Only 1 and 2 are written, so any other earlier status becomes 1 when the box is clear.
    person.base.livingStatus = cbDeceased->isChecked() ? 2 : 1;
}

bool TPersonEditDlg::CheckName()
{
    // Tests the text in the box, not the stored name, because the person is unchanged until the
    // dialog has been accepted.
    switch (CheckPersonName(edName->text().toStdString(), m_node, m_graph)) {
    case En_PersonNameCheck::Empty:
        ShowMessage("Please enter the person's name.", "", En_MsgIcon::Warning);
        return false;
    case En_PersonNameCheck::Used:
        ShowMessage("The name has been used. Please change another one.", "", En_MsgIcon::Warning);
        return false;
    case En_PersonNameCheck::Ok:
        break;
    }
    return true;
}

// QDialog's accept and reject both end here, so the name is checked however the dialog is
// accepted. Returning without the base call keeps it open with its entries intact; Cancel skips
// the check.
void TPersonEditDlg::done(int result)
{
    if (result == QDialog::Accepted && !CheckName())
        return;
    QDialog::done(result);
}

void TPersonEditDlg::cbFileNameChange()
{
    const int index = cbFileName->currentIndex();
    // "None" has no sample to call, so the sex buttons keep their state.
    if (index <= 0 || !m_samples || static_cast<std::size_t>(index) > m_samples->size())
        return;
    // Shown at once, applied on OK.
    const uint8_t sex = CallAmelogenin((*m_samples)[static_cast<std::size_t>(index - 1)]);
    // A call other than 1 or 2 also leaves the buttons alone, so it never replaces a known sex by
    // "Unknown".
    if (sex == 1)
        rbMale->setChecked(true);
    else if (sex == 2)
        rbFemale->setChecked(true);
}

void TPersonEditDlg::btnExchangeParentClick()
{
    // The flag is flipped before the rebuild, which reads it; a second click restores the first
    // arrangement.
    m_exchange = !m_exchange;
    FillParents();
}

TFamilyEditDlg::TFamilyEditDlg(const std::vector<ClSample *> *samples, ClPedGraph *graph, QWidget *parent)
    : TPersonEditDlg(samples, graph, parent)
{
    setWindowTitle("New Family");
    resize(395, 355);
    auto *panel = new QHBoxLayout;
    panel->addWidget(new QLabel("Family Name:", this));
    edFamilyName = new QLineEdit(this);
    edFamilyName->setMaxLength(63);
    panel->addWidget(edFamilyName, 1);
    // Positions 0 and 1 put the family name and the caption above everything the base constructor
    // has laid out.
    m_top->insertLayout(0, panel);
    m_top->insertWidget(1, new QLabel("New Individual", this));
    lbFather->setEnabled(false);
    lbMother->setEnabled(false);
    // This holds until FillPersonDialog runs: FillParents sets the enabled state of both boxes
    // again from the parent lists.
    cbFather->setEnabled(false);
    cbMother->setEnabled(false);
}

bool EditPerson(const std::vector<ClSample *> *samples, St_IndNode *node, int mode, ClPedGraph *graph,
                QWidget *parent)
{
    // The caption doubles as the mode check: mode 1 or any other unlisted value gives null, and
    // the function returns false without a dialog.
    const char *caption = mode == 0 ? "Edit Individual" : mode == 2 ? "Add Child" : mode == 3 ? "Add Mate" : nullptr;
    if (!caption || !node)
        return false;
    TPersonEditDlg dialog(samples, graph, parent);
    dialog.FillPersonDialog(node);
    dialog.setWindowTitle(caption);
    // Runs after the fill, so it overrides the sex loaded from the node: a new child starts as
    // male and can be changed.
    if (mode == 2)
        dialog.rbMale->setChecked(true);
    // The sex buttons are locked against the user, and the fill has already checked the one
    // matching the mate's node.
    if (mode == 3) {
        dialog.rbMale->setEnabled(false);
        dialog.rbFemale->setEnabled(false);
        dialog.rbUnknown->setEnabled(false);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.ApplyPersonDialog(node);
    return true;
}

bool EditNewFamily(const std::vector<ClSample *> *samples, ClPedigree &family, ClPedGraph *graph, QWidget *parent)
{
    if (family.GetPersonCount() == 0)
        return false;
    TFamilyEditDlg dialog(samples, graph, parent);
    dialog.setWindowTitle("New Family (New Individual)");
    dialog.edFamilyName->setText(QString::fromStdString(family.GetName()));
    // Filling and applying work on nodes, so a temporary one wraps the first person. The dialog
    // keeps its address, so it has to live until ApplyPersonDialog is done.
    St_IndNode node(family.GetPerson(0));
    dialog.FillPersonDialog(&node);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    family.SetName(dialog.edFamilyName->text().toStdString());
    dialog.ApplyPersonDialog(&node);
    return true;
}
