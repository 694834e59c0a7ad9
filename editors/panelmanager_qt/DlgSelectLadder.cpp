/*
 * Asks the user for one sample in a modal dialog and returns the caller's own pointer; the combo
 * box index is the only link between an entry and its sample.
 */
#include "editors/panelmanager_qt/DlgSelectLadder.h"

#include "model/sample/Sample.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

TSelectLadderDlg::TSelectLadderDlg(const std::vector<ClSample *> &samples, ClSample *preselected, QWidget *parent)
    : QDialog(parent), m_samples(samples)
{
    setObjectName("TSelectLadderDlg");
    setWindowTitle("Select Ladder");
    auto *layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(new QLabel("Select a Ladder to Match Panel:", this));
    cmbSamples = new QComboBox(this);
    cmbSamples->setObjectName("cmbSamples");
    cmbSamples->setMinimumWidth(260);
    // Entries follow the order of m_samples, one per sample, so sorting or filtering the combo box
    // alone would make SelectedSample return the wrong one.
    for (const ClSample *sample : m_samples)
        cmbSamples->addItem(QString::fromStdString(sample->GetDisplayName(true)));
    const auto at = std::find(m_samples.begin(), m_samples.end(), preselected);
    // With three samples, a preselected one in last place gives 2; a null or unlisted one gives 0;
    // an empty list gives -1, no selection.
    cmbSamples->setCurrentIndex(m_samples.empty() ? -1 : at == m_samples.end() ? 0 : int(at - m_samples.begin()));
    layout->addWidget(cmbSamples);
    auto *buttons = new QHBoxLayout;
    btnOk = new QPushButton("&Ok", this);
    btnOk->setObjectName("btnOk");
    btnOk->setDefault(true);
    btnCancel = new QPushButton("&Cancel", this);
    btnCancel->setObjectName("btnCancel");
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

ClSample *TSelectLadderDlg::SelectedSample() const
{
    const int item = cmbSamples->currentIndex();
    // The -1 of an empty list fails the range test and yields null even after Ok.
    return item >= 0 && item < int(m_samples.size()) ? m_samples[size_t(item)] : nullptr;
}

ClSample *SelectLadderSample(const std::vector<ClSample *> &samples, ClSample *preselected, QWidget *parent)
{
    TSelectLadderDlg dialog(samples, preselected, parent);
    // Only pointers are held, so the samples outlive the local dialog.
    return dialog.exec() == QDialog::Accepted ? dialog.SelectedSample() : nullptr;
}
