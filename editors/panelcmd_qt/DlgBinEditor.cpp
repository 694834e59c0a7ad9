/*
 * Shows a ClBinEditorForm in a modal Qt dialog and carries the user's edits back into it. The form
 * holds the values and the rules; the widgets are a view of it. ShowState copies form to widgets
 * and ReadControls copies widgets to form, so a handler reads first, lets the form react, then
 * shows the result. OK ends in accept, which closes the dialog only when the form's CloseQuery
 * agrees. The form is held by reference and must outlive the dialog.
 */
#include "editors/panelcmd_qt/DlgBinEditor.h"

#include "editors/panelcmd_qt/FormWidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace panelcmd_qt;

TDlgBinEditor::TDlgBinEditor(ClBinEditorForm &form, QWidget *parent) : QDialog(parent), m_form(form)
{
    setWindowTitle("Allele Editor");
    setModal(true);

    edAllele = Named(new QLineEdit, "edAllele");
    // The limit also cuts text set by ShowState, so a longer value in the form would come back
    // shortened from ReadControls.
    edAllele->setMaxLength(ClBinEditorForm::AlleleMaxLength);
    edSize = Named(new QLineEdit, "edSize");
    edLeft = Named(new QLineEdit, "edLeft");
    edRight = Named(new QLineEdit, "edRight");
    edComments = Named(new QLineEdit, "edComments");
    edComments->setMaxLength(ClBinEditorForm::CommentsMaxLength);

    grpMarker = Named(new QGroupBox(" Marker "), "grpMarker");
    rdMarker1 = Named(new QRadioButton("Marker1"), "rdMarker1");
    rdMarker2 = Named(new QRadioButton("Marker2"), "rdMarker2");
    rdNewMarker = Named(new QRadioButton("New"), "rdNewMarker");
    rdNewMarker->setChecked(true);
    edNewMarker = Named(new QLineEdit("NONAME"), "edNewMarker");
    // Installing the layout on grpMarker makes the three radio buttons its children, and Qt keeps
    // auto-exclusive radio buttons exclusive among siblings of one parent.
    auto *markers = new QGridLayout(grpMarker);
    markers->addWidget(rdMarker1, 0, 0);
    markers->addWidget(rdMarker2, 0, 1);
    markers->addWidget(rdNewMarker, 1, 0);
    markers->addWidget(edNewMarker, 1, 1);

    chkControl = Named(new QCheckBox("Control Gene"), "chkControl");
    btnOk = Named(new QPushButton("&OK"), "btnOk");
    btnOk->setDefault(true);
    btnCancel = Named(new QPushButton("&Cancel"), "btnCancel");

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel("Allele:"), 0, 0);
    grid->addWidget(edAllele, 0, 1, 1, 3);
    grid->addWidget(new QLabel("Size:"), 1, 0);
    grid->addWidget(edSize, 1, 1, 1, 3);
    grid->addWidget(new QLabel("Boundary:"), 2, 0);
    grid->addWidget(new QLabel("Left:"), 2, 1, Qt::AlignRight);
    grid->addWidget(edLeft, 2, 2, 1, 2);
    grid->addWidget(new QLabel("Right:"), 3, 1, Qt::AlignRight);
    grid->addWidget(edRight, 3, 2, 1, 2);
    grid->addWidget(grpMarker, 4, 0, 1, 4);
    grid->addWidget(new QLabel("Comments:"), 5, 0);
    grid->addWidget(edComments, 5, 1, 1, 3);
    grid->addWidget(chkControl, 6, 1, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(ButtonRow({btnOk, btnCancel}));
    // Ties the dialog to its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOk, &QPushButton::clicked, this, &TDlgBinEditor::accept);
    connect(btnCancel, &QPushButton::clicked, this, &TDlgBinEditor::reject);
    // clicked fires for user action but not for setChecked, so the setChecked calls in ShowState
    // do not run this handler again.
    for (QRadioButton *button : {rdMarker1, rdMarker2, rdNewMarker})
        connect(button, &QRadioButton::clicked, this, &TDlgBinEditor::rdNewMarkerClick);
    ShowState();
}

// Serves all three radio buttons. Reading the controls first matters: ShowState rewrites every
// field, and text typed since the last read would be lost without it.
void TDlgBinEditor::rdNewMarkerClick()
{
    ReadControls();
    m_form.MarkerRadioClick();
    ShowState();
}

// Copies the texts as typed, without parsing numbers, so an unreadable size or boundary reaches
// the form unchanged. Captions and enabled flags are not read back because the user cannot alter
// them.
void TDlgBinEditor::ReadControls()
{
    m_form.AlleleText = edAllele->text().toStdString();
    m_form.SizeText = edSize->text().toStdString();
    m_form.LeftText = edLeft->text().toStdString();
    m_form.RightText = edRight->text().toStdString();
    m_form.CommentsText = edComments->text().toStdString();
    m_form.ControlChecked = chkControl->isChecked();
    m_form.Marker1Checked = rdMarker1->isChecked();
    m_form.Marker2Checked = rdMarker2->isChecked();
    m_form.NewChecked = rdNewMarker->isChecked();
    m_form.NewMarkerText = edNewMarker->text().toStdString();
}

void TDlgBinEditor::ShowState()
{
    edAllele->setText(Q(m_form.AlleleText));
    edSize->setText(Q(m_form.SizeText));
    edLeft->setText(Q(m_form.LeftText));
    edRight->setText(Q(m_form.RightText));
    edComments->setText(Q(m_form.CommentsText));
    chkControl->setChecked(m_form.ControlChecked);
    rdMarker1->setText(Q(m_form.Marker1Caption));
    rdMarker2->setText(Q(m_form.Marker2Caption));
    // Qt ignores unchecking the checked button of an exclusive group, but checking another one
    // clears it. The order of these three calls therefore does not matter as long as the form has
    // one of them checked.
    rdMarker1->setChecked(m_form.Marker1Checked);
    rdMarker2->setChecked(m_form.Marker2Checked);
    rdNewMarker->setChecked(m_form.NewChecked);
    rdMarker1->setEnabled(m_form.Marker1Enabled);
    rdMarker2->setEnabled(m_form.Marker2Enabled);
    rdNewMarker->setEnabled(m_form.NewEnabled);
    edNewMarker->setText(Q(m_form.NewMarkerText));
    edNewMarker->setEnabled(m_form.NewMarkerEnabled);
}

// Cancel does not pass here, yet the form may still hold edits by then, because a click on a radio
// button has already read the controls into it.
void TDlgBinEditor::accept()
{
    ReadControls();
    ClBinEditorForm::En_Field focus = ClBinEditorForm::En_Field::None;
    if (!m_form.CloseQuery(focus)) {
        QLineEdit *field = nullptr;
        switch (focus) {
        case ClBinEditorForm::En_Field::Allele: field = edAllele; break;
        case ClBinEditorForm::En_Field::Size: field = edSize; break;
        case ClBinEditorForm::En_Field::Left: field = edLeft; break;
        case ClBinEditorForm::En_Field::Right: field = edRight; break;
        case ClBinEditorForm::En_Field::NewMarker: field = edNewMarker; break;
        case ClBinEditorForm::En_Field::None: break;
        }
        // With En_Field::None the check has named no field, and the focus stays where it was.
        if (field)
            field->setFocus();
        return;
    }
    QDialog::accept();
}

// Blocks until the dialog closes. On true the accepted values are in the form; the dialog itself
// lives on the stack and is gone on return.
bool RunBinEditorDialog(ClBinEditorForm &form)
{
    TDlgBinEditor dialog(form);
    return dialog.exec() == QDialog::Accepted;
}
