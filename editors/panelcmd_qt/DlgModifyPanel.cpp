/*
 * Shows a ClModifyPanelForm in one modal dialog that can present panel fields, marker fields or
 * both, as the form's visibility flags say. The constructor builds all widgets once, fills the
 * drop-down lists from the form and finishes with ShowState. After that ReadControls and ShowState
 * move values between widgets and form, around SnapShotClick when the check box is clicked. accept
 * reads the controls, asks CloseQuery, and calls the form's Closed before the dialog ends with
 * success.
 */
#include "editors/panelcmd_qt/DlgModifyPanel.h"

#include "editors/panelcmd_qt/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using namespace panelcmd_qt;

namespace {

// Adding the first item to an empty combo box selects it, so the index is put back to -1 to start
// with no choice. The box has no parent yet; the layout it is added to gives it one.
QComboBox *DropDown(const char *name, const std::vector<std::string> &items)
{
    auto *combo = Named(new QComboBox, name);
    for (const std::string &item : items)
        combo->addItem(Q(item));
    combo->setCurrentIndex(-1);
    return combo;
}

// Names, captions, spin boxes and the form's UpDown values share one index, so an entry must be
// moved or added in all of them together. A list shorter than UpDownCount would still compile and
// leave null pointers at its end.
constexpr const char *UpDownNames[ClModifyPanelForm::UpDownCount] = {
    "udHeteroImbalance", "udLocalPercent", "udStutter_NL4", "udStutter_NL8", "udStutter_NR4",
    "udMinHomoIntensity", "udMinHeteroIntensity"};
constexpr const char *UpDownCaptions[ClModifyPanelForm::UpDownCount] = {
    "Max Heterozygote Imbalance (%):", "Min Heterozygote Imbalance (%):", "Stutter Filter: N - x (%)",
    "N - 2x (%)", "N + x (%)", "Min Homozygote Intensity:", "Min Heterozygote Intensity:"};
constexpr Qt::GlobalColor DyeColours[4] = {Qt::blue, Qt::darkGreen, Qt::yellow, Qt::red};

} // namespace

TDlgModifyPanel::TDlgModifyPanel(ClModifyPanelForm &form, QWidget *parent) : QDialog(parent), m_form(form)
{
    setModal(true);
    // Holds both groups but not the buttons, so disabling it blocks all the fields at once while
    // Cancel stays usable.
    Panel1 = Named(new QWidget, "Panel1");

    grpPanel = Named(new QGroupBox("Panel  Parameters"), "grpPanel");
    edtPanelName = Named(new QLineEdit, "edtPanelName");
    cboPloidy = DropDown("cboPloidy", form.PloidyItems);
    chkSnapShot = Named(new QCheckBox("SnapShot:"), "chkSnapShot");
    auto *panelGrid = new QGridLayout(grpPanel);
    panelGrid->addWidget(new QLabel("Panel Name:"), 0, 0);
    panelGrid->addWidget(edtPanelName, 0, 1, 1, 3);
    panelGrid->addWidget(new QLabel("Ploidy:"), 1, 0);
    panelGrid->addWidget(cboPloidy, 1, 1, 1, 3);
    panelGrid->addWidget(chkSnapShot, 2, 0);
    // Places the four dyes two to a row as label and list pairs: i = 3 gives row 3 + 3 / 2 = 4,
    // label in column 2 and list in column 3.
    for (int i = 0; i < 4; ++i) {
        lblDye[i] = new QLabel(QString("Dye %1:").arg(i + 1));
        lblDye[i]->setObjectName(QString("lblDye%1").arg(i + 1));
        QPalette palette = lblDye[i]->palette();
        palette.setColor(QPalette::WindowText, DyeColours[i]);
        // setColor without a group sets the colour for the disabled state too, so this paler shade
        // has to come after it. Without it a disabled label would look like an enabled one.
        palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(DyeColours[i]).lighter(150));
        lblDye[i]->setPalette(palette);
        // The name is left empty here because DropDown takes a plain C string; the numbered name
        // is set on the next line.
        cboBase[i] = DropDown("", form.BaseItems);
        cboBase[i]->setObjectName(QString("cboBase%1").arg(i + 1));
        panelGrid->addWidget(lblDye[i], 3 + i / 2, (i % 2) * 2);
        panelGrid->addWidget(cboBase[i], 3 + i / 2, (i % 2) * 2 + 1);
    }

    grpMarker = Named(new QGroupBox("Marker Parameters"), "grpMarker");
    edtMarkerTitle = Named(new QLineEdit, "edtMarkerTitle");
    cboNucleotideRepeats = DropDown("cboNucleotideRepeats", form.RepeatItems);
    edtLowerBoundary = Named(new QLineEdit, "edtLowerBoundary");
    edtUpperBoundary = Named(new QLineEdit, "edtUpperBoundary");
    pnlHIDOptions = Named(new QWidget, "pnlHIDOptions");
    auto *filterGrid = new QGridLayout(pnlHIDOptions);
    for (int i = 0; i < ClModifyPanelForm::UpDownCount; ++i) {
        UpDown[i] = Named(new QSpinBox, UpDownNames[i]);
        // A spin box starts with the range 0 to 99 and clamps what it is given, so the range must
        // be set before ShowState fills in values.
        UpDown[i]->setRange(0, ClModifyPanelForm::UpDownMax(i));
        filterGrid->addWidget(new QLabel(UpDownCaptions[i]), i, 0);
        filterGrid->addWidget(UpDown[i], i, 1);
    }
    chkApplyToAll = Named(new QCheckBox("Apply Filter to All Markers"), "chkApplyToAll");
    // Rows 0 to UpDownCount - 1 hold the spin boxes, which makes UpDownCount the first free row.
    filterGrid->addWidget(chkApplyToAll, ClModifyPanelForm::UpDownCount, 0, 1, 2);
    auto *markerGrid = new QGridLayout(grpMarker);
    markerGrid->addWidget(new QLabel("Marker Name:"), 0, 0);
    markerGrid->addWidget(edtMarkerTitle, 0, 1, 1, 3);
    markerGrid->addWidget(new QLabel("Nucleotide Repeats:"), 1, 0);
    markerGrid->addWidget(cboNucleotideRepeats, 1, 1, 1, 3);
    markerGrid->addWidget(new QLabel("Boundary:"), 2, 0);
    markerGrid->addWidget(edtLowerBoundary, 2, 1);
    markerGrid->addWidget(new QLabel("To"), 2, 2);
    markerGrid->addWidget(edtUpperBoundary, 2, 3);
    markerGrid->addWidget(pnlHIDOptions, 3, 0, 1, 4);

    auto *groups = new QVBoxLayout(Panel1);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->addWidget(grpPanel);
    groups->addWidget(grpMarker);

    btnOk = Named(new QPushButton("OK"), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton("Cancel"), "btnCancel");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addLayout(ButtonRow({btnOk, btnCancel}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TDlgModifyPanel::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TDlgModifyPanel::reject);
    // clicked is not emitted by setChecked, so ShowState can set the box without starting
    // SnapShotClick again.
    connect(chkSnapShot, &QCheckBox::clicked, this, &TDlgModifyPanel::chkSnapShotClick);
    ShowState();
}

// The controls are read before the form reacts, so edits made in other fields survive the
// ShowState that follows.
void TDlgModifyPanel::chkSnapShotClick()
{
    ReadControls();
    m_form.SnapShotClick();
    ShowState();
}

// Reads hidden and disabled widgets as well; they return what ShowState last put there. A list
// without a choice gives index -1, and boundary texts are passed on unparsed.
void TDlgModifyPanel::ReadControls()
{
    m_form.PanelNameText = edtPanelName->text().toStdString();
    m_form.PloidyIndex = cboPloidy->currentIndex();
    m_form.SnapShotChecked = chkSnapShot->isChecked();
    for (int i = 0; i < 4; ++i)
        m_form.BaseIndex[std::size_t(i)] = cboBase[i]->currentIndex();
    m_form.MarkerTitleText = edtMarkerTitle->text().toStdString();
    m_form.RepeatIndex = cboNucleotideRepeats->currentIndex();
    m_form.LowerBoundaryText = edtLowerBoundary->text().toStdString();
    m_form.UpperBoundaryText = edtUpperBoundary->text().toStdString();
    for (int i = 0; i < ClModifyPanelForm::UpDownCount; ++i)
        m_form.UpDown[std::size_t(i)] = UpDown[i]->value();
    m_form.ApplyToAllChecked = chkApplyToAll->isChecked();
}

void TDlgModifyPanel::ShowState()
{
    setWindowTitle(Q(m_form.Caption));
    // Without MayChange the dialog can only be viewed and cancelled.
    Panel1->setEnabled(m_form.MayChange);
    btnOk->setEnabled(m_form.MayChange);
    // With the fixed size constraint, hiding a group also shrinks the dialog to what remains.
    grpPanel->setVisible(m_form.PanelGroupVisible);
    grpMarker->setVisible(m_form.MarkerGroupVisible);
    pnlHIDOptions->setVisible(m_form.HIDOptionsVisible);
    edtPanelName->setText(Q(m_form.PanelNameText));
    cboPloidy->setCurrentIndex(m_form.PloidyIndex);
    chkSnapShot->setChecked(m_form.SnapShotChecked);
    for (int i = 0; i < 4; ++i) {
        cboBase[i]->setCurrentIndex(m_form.BaseIndex[std::size_t(i)]);
        // A widget is usable only if its parents are enabled too, so BasesEnabled has no visible
        // effect while Panel1 is disabled.
        cboBase[i]->setEnabled(m_form.BasesEnabled);
        lblDye[i]->setEnabled(m_form.BasesEnabled);
    }
    edtMarkerTitle->setText(Q(m_form.MarkerTitleText));
    cboNucleotideRepeats->setCurrentIndex(m_form.RepeatIndex);
    edtLowerBoundary->setText(Q(m_form.LowerBoundaryText));
    edtUpperBoundary->setText(Q(m_form.UpperBoundaryText));
    // setValue clamps to 0 and UpDownMax(i). A form value outside that range is shown at the
    // limit, and the next ReadControls stores the limit in the form.
    for (int i = 0; i < ClModifyPanelForm::UpDownCount; ++i)
        UpDown[i]->setValue(m_form.UpDown[std::size_t(i)]);
    chkApplyToAll->setChecked(m_form.ApplyToAllChecked);
}

// Closed runs only after a passed check and before QDialog::accept. A refusal over a field other
// than the two boundaries leaves the focus alone.
void TDlgModifyPanel::accept()
{
    ReadControls();
    ClModifyPanelForm::En_Field focus = ClModifyPanelForm::En_Field::None;
    if (!m_form.CloseQuery(focus)) {
        if (focus == ClModifyPanelForm::En_Field::LowerBoundary)
            edtLowerBoundary->setFocus();
        else if (focus == ClModifyPanelForm::En_Field::UpperBoundary)
            edtUpperBoundary->setFocus();
        return;
    }
    m_form.Closed();
    QDialog::accept();
}

// The form must stay alive during exec. It carries the result; false means the user cancelled and
// the edits are not confirmed.
bool RunModifyPanelDialog(ClModifyPanelForm &form)
{
    TDlgModifyPanel dialog(form);
    return dialog.exec() == QDialog::Accepted;
}
