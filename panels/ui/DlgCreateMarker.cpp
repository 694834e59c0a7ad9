/*
 * Builds the marker dialog and keeps it in step with a ClCreateMarkerForm, which holds the values,
 * the enabled states and the rules. Each click that matters runs the same circle: ReadControls
 * copies the widgets into the form, one form handler changes it, and ShowState copies the form
 * back. The two Show functions run the dialog through RunDialog, which sets the options, switches
 * to update mode if wanted, executes the dialog and fetches the result only after OK. Widgets
 * should therefore be changed through the form, as the next ShowState overwrites what was set on
 * them directly.
 */
#include "panels/ui/DlgCreateMarker.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Sets the object name and returns the same pointer with its own type, so a widget can be created,
// named and stored in one expression.
template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

QSpinBox *UpDown(const char *name)
{
    auto *spin = Named(new QSpinBox, name);
    // The limits come from the form class, so the arrows and typed input cannot leave the range it
    // defines. Qt also clamps to this range when ShowState sets a value.
    spin->setRange(ClCreateMarkerForm::MinUpDown, ClCreateMarkerForm::MaxUpDown);
    spin->setValue(1);
    return spin;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }

} // namespace

// The texts and ticks given here are only starting values; SetOptions replaces them with the
// form's through ShowState. It has to be called before the dialog is shown, since the constructor
// does not call ShowState itself.
TCreateMarkerDlg::TCreateMarkerDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Create Marker");
    setModal(true);

    Label3 = Named(new QLabel("Marker Name:"), "Label3");
    edMarkerName = Named(new QLineEdit, "edMarkerName");
    Label5 = Named(new QLabel("Boundary (bps):"), "Label5");
    edLowerBoundary = Named(new QLineEdit, "edLowerBoundary");
    // The boundaries are for display: they are disabled here, ShowState fills them and
    // ReadControls does not read them back.
    edLowerBoundary->setEnabled(false);
    Label6 = Named(new QLabel("To"), "Label6");
    edUpperBoundary = Named(new QLineEdit, "edUpperBoundary");
    edUpperBoundary->setEnabled(false);

    GroupBox1 = Named(new QGroupBox(" Nucleotide Repeat "), "GroupBox1");
    rdAutoDetectNP = Named(new QRadioButton("Auto Detect"), "rdAutoDetectNP");
    rdAutoDetectNP->setChecked(true);
    rdManualSetNP = Named(new QRadioButton("Set by Manual"), "rdManualSetNP");
    edNucleotideRepeat = UpDown("edNucleotideRepeat");
    auto *repeatLayout = new QGridLayout(GroupBox1);
    repeatLayout->addWidget(rdAutoDetectNP, 0, 0);
    repeatLayout->addWidget(rdManualSetNP, 1, 0);
    repeatLayout->addWidget(edNucleotideRepeat, 1, 1);

    chkAutoBin = Named(new QCheckBox("Auto Bining"), "chkAutoBin");
    chkAutoBin->setChecked(true);
    // ShowState sets the tick of this box but not its enabled state, so it stays disabled and
    // shows the form's choice only.
    chkAutoBin->setEnabled(false);
    groupAutoBin = Named(new QGroupBox, "groupAutoBin");
    chkFixBinWidth = Named(new QCheckBox("Fixed Bin Width:"), "chkFixBinWidth");
    edFixBinWidth = Named(new QLineEdit("0.5"), "edFixBinWidth");
    chkAutoLabel = Named(new QCheckBox("Auto Label:"), "chkAutoLabel");
    chkAutoLabel->setChecked(true);
    lbStartRepeatNum = Named(new QLabel("Start Repeat Number"), "lbStartRepeatNum");
    // The label and its spin box stay hidden, yet the number still travels between form and
    // widget, so a value set through SetOptions is not lost.
    lbStartRepeatNum->setVisible(false);
    edStartRepeatNum = UpDown("edStartRepeatNum");
    edStartRepeatNum->setVisible(false);
    auto *binLayout = new QGridLayout(groupAutoBin);
    binLayout->addWidget(chkFixBinWidth, 0, 0);
    binLayout->addWidget(edFixBinWidth, 0, 1);
    binLayout->addWidget(chkAutoLabel, 1, 0);
    binLayout->addWidget(lbStartRepeatNum, 2, 0);
    binLayout->addWidget(edStartRepeatNum, 2, 1);

    btnOk = Named(new QPushButton("OK"), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton("Cancel"), "btnCancel");

    auto *grid = new QGridLayout;
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(edMarkerName, 0, 1, 1, 3);
    grid->addWidget(Label5, 1, 0);
    grid->addWidget(edLowerBoundary, 1, 1);
    grid->addWidget(Label6, 1, 2);
    grid->addWidget(edUpperBoundary, 1, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(GroupBox1);
    layout->addWidget(chkAutoBin);
    layout->addWidget(groupAutoBin);
    layout->addLayout(buttons);
    // Ties the dialog to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TCreateMarkerDlg::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TCreateMarkerDlg::reject);
    // Makes a slot from a member function of the form. Reading the controls first is essential:
    // the handler must see the new tick and any text typed since the last click, otherwise
    // ShowState would put the old values back over them.
    auto onClick = [this](void (ClCreateMarkerForm::*handler)()) {
        return [this, handler] {
            ReadControls();
            (m_form.*handler)();
            ShowState();
        };
    };
    // The clicked signal is used because it comes from the user's action and not from setChecked.
    // With toggled, the setChecked calls in ShowState would start the handlers again. Both radio
    // buttons share one handler, which can tell them apart by the ticks just read.
    connect(rdAutoDetectNP, &QRadioButton::clicked, this, onClick(&ClCreateMarkerForm::AutoDetectNPClick));
    connect(rdManualSetNP, &QRadioButton::clicked, this, onClick(&ClCreateMarkerForm::AutoDetectNPClick));
    connect(chkAutoBin, &QCheckBox::clicked, this, onClick(&ClCreateMarkerForm::AutoBinClick));
    connect(chkAutoLabel, &QCheckBox::clicked, this, onClick(&ClCreateMarkerForm::AutoLabelClick));
    connect(chkFixBinWidth, &QCheckBox::clicked, this, onClick(&ClCreateMarkerForm::FixBinWidthClick));
}

void TCreateMarkerDlg::SetOptions(const std::string &name, const St_CreateMarkerOptions &options, int analysisType)
{
    m_form.SetOptions(name, options, analysisType);
    // Needed after each change of the form made from outside, as the widgets do not follow it by
    // themselves.
    ShowState();
}

void TCreateMarkerDlg::SetUpdateMode()
{
    // Works on what SetOptions has put into the form, so it comes second; RunDialog keeps this
    // order.
    m_form.SetUpdateMode();
    ShowState();
}

void TCreateMarkerDlg::GetOptions(std::string &name, St_CreateMarkerOptions &options)
{
    // Picks up the current widget contents first, so the result does not depend on an earlier
    // click or on accept having read them.
    ReadControls();
    m_form.GetOptions(name, options);
}

void TCreateMarkerDlg::ReadControls()
{
    // Copies only what the user can change. Captions and enabled states belong to the form and go
    // the other way.
    m_form.MarkerName = edMarkerName->text().toStdString();
    m_form.AutoDetectNPChecked = rdAutoDetectNP->isChecked();
    m_form.ManualSetNPChecked = rdManualSetNP->isChecked();
    m_form.NucleotideRepeatPosition = edNucleotideRepeat->value();
    m_form.StartRepeatNumPosition = edStartRepeatNum->value();
    m_form.AutoBinChecked = chkAutoBin->isChecked();
    m_form.FixBinWidthChecked = chkFixBinWidth->isChecked();
    m_form.FixBinWidthText = edFixBinWidth->text().toStdString();
    m_form.AutoLabelChecked = chkAutoLabel->isChecked();
}

void TCreateMarkerDlg::ShowState()
{
    setWindowTitle(Q(m_form.Caption));
    edMarkerName->setText(Q(m_form.MarkerName));
    edMarkerName->setEnabled(m_form.MarkerNameEnabled);
    edLowerBoundary->setText(Q(m_form.LowerBoundaryText));
    edUpperBoundary->setText(Q(m_form.UpperBoundaryText));
    // Qt ignores unchecking the ticked button of an exclusive pair. Going from automatic to
    // manual, this call has no effect, and ticking the manual button in the next one releases this
    // button.
    rdAutoDetectNP->setChecked(m_form.AutoDetectNPChecked);
    rdManualSetNP->setChecked(m_form.ManualSetNPChecked);
    edNucleotideRepeat->setValue(m_form.NucleotideRepeatPosition);
    edStartRepeatNum->setValue(m_form.StartRepeatNumPosition);
    chkAutoBin->setChecked(m_form.AutoBinChecked);
    chkFixBinWidth->setChecked(m_form.FixBinWidthChecked);
    edFixBinWidth->setText(Q(m_form.FixBinWidthText));
    chkAutoLabel->setChecked(m_form.AutoLabelChecked);

    // Enabled states come last and from the form alone. Disabling a group box also disables its
    // children in Qt, so a child is usable only when both its own state and its group's allow it.
    GroupBox1->setEnabled(m_form.RepeatGroupEnabled);
    rdAutoDetectNP->setEnabled(m_form.RepeatGroupEnabled);
    rdManualSetNP->setEnabled(m_form.RepeatGroupEnabled);
    edNucleotideRepeat->setEnabled(m_form.NucleotideRepeatEnabled);
    chkAutoLabel->setEnabled(m_form.AutoLabelEnabled);
    lbStartRepeatNum->setEnabled(m_form.StartRepeatNumEnabled);
    edStartRepeatNum->setEnabled(m_form.StartRepeatNumEnabled);
    groupAutoBin->setEnabled(m_form.AutoBinGroupEnabled);
    edFixBinWidth->setEnabled(m_form.FixBinWidthEnabled);
}

// Reached by the OK button. The form decides on the values as they stand now, so they are read
// before the check.
void TCreateMarkerDlg::accept()
{
    ReadControls();
    ClCreateMarkerForm::En_Field focus = ClCreateMarkerForm::En_Field::None;
    if (!m_form.CloseQuery(focus)) {
        // CloseQuery names the field it objects to, and the cursor goes there. For any other field
        // the focus stays where it is; either way the dialog remains open.
        if (focus == ClCreateMarkerForm::En_Field::MarkerName)
            edMarkerName->setFocus();
        else if (focus == ClCreateMarkerForm::En_Field::FixBinWidth)
            edFixBinWidth->setFocus();
        return;
    }
    QDialog::accept();
}

namespace {

// Name and options are both input and output: they fill the dialog and are overwritten only after
// OK. On Cancel the caller's values stay untouched and the result is false.
bool RunDialog(std::string &name, St_CreateMarkerOptions &options, int analysisType, bool update)
{
    TCreateMarkerDlg dialog;
    dialog.SetOptions(name, options, analysisType);
    if (update)
        dialog.SetUpdateMode();
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetOptions(name, options);
    return true;
}

} // namespace

bool ShowCreateMarkerDialog(std::string &name, St_CreateMarkerOptions &options, int analysisType)
{
    return RunDialog(name, options, analysisType, false);
}

bool ShowUpdateMarkerAllelesDialog(std::string &name, St_CreateMarkerOptions &options, int analysisType)
{
    return RunDialog(name, options, analysisType, true);
}
