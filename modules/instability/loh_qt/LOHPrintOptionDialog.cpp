/*
 * Lets the user choose what the LOH printout contains and whether to preview or print it. The
 * constructor loads the caller's record into State and sets the controls from it; the two select
 * buttons edit the lists in State directly, and ReadState() collects the other controls. Preview
 * and Ok record their result, read the controls and accept, after which ShowLOHPrintOptions stores
 * State and the result in the caller's record. A cancel skips that store, so the record stays as
 * it was.
 */
#include "modules/instability/loh_qt/LOHPrintOptionDialog.h"

#include "app/dialogs_qt/SmallDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TdlgLOHPrintOption::TdlgLOHPrintOption(const St_LOHPrintOption &option, QWidget *parent) : QDialog(parent)
{
    setObjectName("dlgLOHPrintOption");
    setWindowTitle("LOH Print Settings");
    auto *layout = new QVBoxLayout(this);
    // Builds one "all or selected" box and hands its three widgets back through the pointer
    // references. The radio buttons have their own box as parent, so the Groups choice and the
    // Markers choice are exclusive within themselves and independent of each other.
    const auto choice = [&](const char *title, const char *all, const char *selected, const char *hint,
                            QRadioButton *&allButton, QRadioButton *&selectedButton, QPushButton *&select) {
        auto *box = new QGroupBox(title, this);
        auto *row = new QHBoxLayout(box);
        allButton = new QRadioButton(all, box);
        selectedButton = new QRadioButton(selected, box);
        select = new QPushButton("...", box);
        select->setToolTip(hint);
        select->setFixedWidth(30);
        row->addWidget(allButton);
        row->addWidget(selectedButton);
        row->addWidget(select);
        layout->addWidget(box);
    };
    choice("Groups", "All Groups", "Selected Groups", "Select Samples", rgAllGroups, rgSelectedGroups,
           btnSelectSamples);
    btnSelectSamples->setObjectName("btnSelectSamples");
    chkShowRef = new QCheckBox("Print Reference Sample", this);
    chkShowRef->setObjectName("chkShowRef");
    layout->addWidget(chkShowRef);
    choice("Markers", "All Markers", "Selected Markers", "Select Markers", rdAllMarkers, rdSelectedMarkers,
           btnSelectMarker);
    btnSelectMarker->setObjectName("btnSelectMarker");
    auto *table = new QGroupBox("Report Table", this);
    auto *rows = new QVBoxLayout(table);
    // Parent and layout are passed separately because the table options sit in the group box,
    // while the size range option goes straight into the dialog's layout.
    const auto check = [&](const char *name, const char *caption, QWidget *owner, QVBoxLayout *to) {
        auto *c = new QCheckBox(caption, owner);
        c->setObjectName(name);
        to->addWidget(c);
        return c;
    };
    chkShowName = check("chkShowName", "Show Allele Name", table, rows);
    chkShowHeight = check("chkShowHeight", "Show Allele Height", table, rows);
    chkShowArea = check("chkShowArea", "Show Allele Area", table, rows);
    chkShowScore = check("chkShowScore", "Show LOH Score", table, rows);
    layout->addWidget(table);
    chkUseCurrentSizeRange = check("chkUseCurrentSizeRange", "Show Electropherograms in Current Size Range", this, layout);
    btnPreview = new QPushButton("&Preview", this);
    btnPreview->setObjectName("btnPreview");
    btnPreview->setDefault(true);
    btnPrint = new QPushButton("&Ok      ", this);
    btnPrint->setObjectName("btnPrint");
    BitBtn1 = new QPushButton("&Cancel", this);
    BitBtn1->setObjectName("BitBtn1");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnPreview);
    buttons->addWidget(btnPrint);
    buttons->addWidget(BitBtn1);
    layout->addLayout(buttons);

    // State is the dialog's working copy, and the controls below are set from it. A Groups or
    // Markers value other than 1 selects the "all" button.
    State.Load(option);
    (State.Groups == 1 ? rgSelectedGroups : rgAllGroups)->setChecked(true);
    (State.Markers == 1 ? rdSelectedMarkers : rdAllMarkers)->setChecked(true);
    chkShowRef->setChecked(State.PrintReference);
    chkShowName->setChecked(State.ShowName);
    chkShowHeight->setChecked(State.ShowHeight);
    chkShowArea->setChecked(State.ShowArea);
    chkShowScore->setChecked(State.ShowScore);
    chkUseCurrentSizeRange->setChecked(State.CurrentSizeRange);

    connect(btnSelectSamples, &QPushButton::clicked, this, [this] { btnSelectSamplesClick(); });
    connect(btnSelectMarker, &QPushButton::clicked, this, [this] { btnSelectMarkerClick(); });
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        // The result and State must be complete before accept(), because ShowLOHPrintOptions reads
        // both as soon as exec() returns.
        m_result = 0;
        ReadState();
        accept();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        m_result = 1;
        ReadState();
        accept();
    });
    // Cancel bypasses ReadState() and leaves the result at -1. Changes already made to the lists
    // in State are dropped with the dialog.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

void TdlgLOHPrintOption::ReadState()
{
    // Each pair is exclusive, so one button tells the choice: "Selected Groups" checked gives 1,
    // otherwise 0. The name and flag lists aren't read here, since the select dialogs work on
    // State itself.
    State.Groups = rgSelectedGroups->isChecked() ? 1 : 0;
    State.Markers = rdSelectedMarkers->isChecked() ? 1 : 0;
    State.PrintReference = chkShowRef->isChecked();
    State.ShowName = chkShowName->isChecked();
    State.ShowHeight = chkShowHeight->isChecked();
    State.ShowArea = chkShowArea->isChecked();
    State.ShowScore = chkShowScore->isChecked();
    State.CurrentSizeRange = chkUseCurrentSizeRange->isChecked();
}

void TdlgLOHPrintOption::btnSelectSamplesClick()
{
    // The choice switches to "Selected Groups" before the list opens and stays there even if the
    // list is cancelled, as the list's result isn't looked at.
    rgSelectedGroups->setChecked(true);
    ShowMultiSelectDialog(State.GroupNames, State.GroupFlags, this);
}

void TdlgLOHPrintOption::btnSelectMarkerClick()
{
    // As with the groups, opening the list is enough to switch the choice to "Selected Markers".
    rdSelectedMarkers->setChecked(true);
    ShowMultiSelectDialog(State.MarkerNames, State.MarkerFlags, this);
}

bool ShowLOHPrintOptions(St_LOHPrintOption &option, QWidget *parent)
{
    TdlgLOHPrintOption dialog(option, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Both accepting buttons set the result first, so the output passed here is 0 for a preview or
    // 1 for printing.
    dialog.State.Store(option, dialog.Result());
    return true;
}
