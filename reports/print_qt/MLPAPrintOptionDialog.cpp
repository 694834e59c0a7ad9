/*
 * Builds the "MLPA Print" dialog, which edits a copy of the print record. The constructor loads
 * State from the record and shows it in the controls. Preview and Ok set the result, read the
 * controls back into State and accept, and only then does ShowMLPAPrintOptions store State in the
 * caller's record. Cancel skips both steps, so the record keeps its values. The dye choices have
 * no controls here and pass through State unchanged.
 */
#include "reports/print_qt/MLPAPrintOptionDialog.h"

#include "app/dialogs_qt/SmallDialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

TDlgMLPAPrintOption::TDlgMLPAPrintOption(const St_MLPAPrintOption &option, bool allowPrinting, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle("MLPA Print");
    auto *samples = new QGroupBox("Samples");
    // Radio buttons exclude each other within one parent, so the separate group boxes keep the
    // sample choice and the probe order independent.
    auto *samplesLayout = new QHBoxLayout(samples);
    m_allSamples = new QRadioButton("All Samples");
    m_selectedSamples = new QRadioButton("Selected Samples");
    m_selectSamples = new QPushButton("...");
    m_selectSamples->setToolTip("Select Samples");
    m_selectSamples->setFixedWidth(30);
    samplesLayout->addWidget(m_allSamples);
    samplesLayout->addWidget(m_selectedSamples);
    samplesLayout->addWidget(m_selectSamples);
    auto *sort = new QGroupBox("Sort Probe");
    auto *sortLayout = new QHBoxLayout(sort);
    m_bySize = new QRadioButton("By Size");
    m_byName = new QRadioButton("By Name");
    sortLayout->addWidget(m_bySize);
    sortLayout->addWidget(m_byName);
    m_lowQuality = new QCheckBox("Print Grayed Samples (Below Minimum Score)");
    m_synthetic = new QCheckBox("List Samples Used for Synthetic Control");
    m_lessThan = new QLabel("<=");
    QFont bold = m_lessThan->font();
    bold.setBold(true);
    m_lessThan->setFont(bold);
    m_syntheticCount = new QSpinBox;
    // The same limits as the clamps in Load and Store of the dialog state, so the box can show
    // each value that State holds after loading.
    m_syntheticCount->setRange(1, 50);
    auto *syntheticRow = new QHBoxLayout;
    syntheticRow->addWidget(m_synthetic);
    syntheticRow->addWidget(m_lessThan);
    syntheticRow->addWidget(m_syntheticCount);
    m_statistics = new QCheckBox("Print Statistics Information");
    m_summary = new QCheckBox("Print Summary");
    // Without printing, this button is the only way to accept. It still gives result 0, which
    // Store records as the preview output mode.
    m_preview = new QPushButton(allowPrinting ? "&Preview" : "&OK");
    m_preview->setDefault(true);
    m_print = new QPushButton("&Ok      ");
    m_print->setVisible(allowPrinting);
    auto *cancel = new QPushButton("&Cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_print);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(samples);
    layout->addWidget(sort);
    layout->addWidget(m_lowQuality);
    layout->addLayout(syntheticRow);
    layout->addWidget(m_statistics);
    layout->addWidget(m_summary);
    layout->addLayout(buttons);

    // The controls are set from State rather than from the record, so they show the clamped count
    // and the synthetic choice already switched off where it does not apply.
    State.Load(option);
    (State.SampleMode == 1 ? m_selectedSamples : m_allSamples)->setChecked(true);
    (State.ProbeOrder == 0 ? m_bySize : m_byName)->setChecked(true);
    m_lowQuality->setChecked(State.PrintLowQuality);
    m_statistics->setChecked(State.PrintStatistics);
    m_summary->setChecked(State.PrintSummary);
    m_synthetic->setChecked(State.ListSynthetic);
    for (QWidget *widget : std::initializer_list<QWidget *>{m_synthetic, m_lessThan, m_syntheticCount})
        widget->setEnabled(State.SyntheticEnabled);
    m_syntheticCount->setValue(State.MaxSynthetic);

    connect(m_selectSamples, &QPushButton::clicked, this, &TDlgMLPAPrintOption::SelectSamples);
    // ReadState must run before the dialog closes with success, because the caller stores State as
    // soon as exec returns.
    connect(m_preview, &QPushButton::clicked, this, [this] {
        m_result = 0;
        ReadState();
        accept();
    });
    connect(m_print, &QPushButton::clicked, this, [this] {
        m_result = 1;
        ReadState();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgMLPAPrintOption::SelectSamples()
{
    // Opening the list already switches to "Selected Samples", and that stays so when the list is
    // cancelled.
    m_selectedSamples->setChecked(true);
    // The list works on a copy, so cancelling it keeps the earlier flags.
    std::vector<bool> flags = State.SampleFlags;
    if (ShowMultiSelectDialog(State.SampleNames, flags, this))
        State.SampleFlags = flags;
}

// The sample flags are not read here, since SelectSamples has already put them into State.
void TDlgMLPAPrintOption::ReadState()
{
    State.SampleMode = m_selectedSamples->isChecked() ? 1 : 0;
    State.ProbeOrder = m_bySize->isChecked() ? 0 : 1;
    State.PrintLowQuality = m_lowQuality->isChecked();
    State.PrintStatistics = m_statistics->isChecked();
    State.PrintSummary = m_summary->isChecked();
    State.ListSynthetic = m_synthetic->isChecked();
    State.MaxSynthetic = m_syntheticCount->value();
}

bool ShowMLPAPrintOptions(St_MLPAPrintOption &option, bool allowPrinting, QWidget *parent)
{
    TDlgMLPAPrintOption dialog(option, allowPrinting, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.State.Store(option, dialog.Result());
    return true;
}
