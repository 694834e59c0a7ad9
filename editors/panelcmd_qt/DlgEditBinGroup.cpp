/*
 * Shows a ClEditBinGroupForm in a modal dialog with three outcomes: accept, delete the alleles, or
 * cancel. Clicks on the radio buttons and the check box go through Handle, which reads the widgets
 * into the form, runs one form method and shows the form again. The buttons all end in done, where
 * the form's CloseQuery can refuse any outcome but cancel. RunEditBinGroupDialog then turns the Qt
 * result into the form's own result codes.
 */
#include "editors/panelcmd_qt/DlgEditBinGroup.h"

#include "editors/panelcmd_qt/FormWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using namespace panelcmd_qt;

TEditBinGroupDlg::TEditBinGroupDlg(ClEditBinGroupForm &form, QWidget *parent) : QDialog(parent), m_form(form)
{
    setWindowTitle("Edit Group Allele");
    setModal(true);

    pnlInfo = Named(new QLabel, "pnlInfo");
    // A label normally leaves its background unpainted; without this the white Window colour set
    // below would not show.
    pnlInfo->setAutoFillBackground(true);
    QPalette palette = pnlInfo->palette();
    palette.setColor(QPalette::Window, Qt::white);
    pnlInfo->setPalette(palette);
    pnlInfo->setMinimumHeight(24);
    pnlInfo->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    GroupBox1 = Named(new QGroupBox(" Change Marker "), "GroupBox1");
    rdUseExist = Named(new QRadioButton("Use Existing:"), "rdUseExist");
    cmbExist = Named(new QComboBox, "cmbExist");
    rdNewMarker = Named(new QRadioButton("New Marker:"), "rdNewMarker");
    edNewMarker = Named(new QLineEdit, "edNewMarker");
    auto *group = new QGridLayout(GroupBox1);
    group->addWidget(rdUseExist, 0, 0);
    group->addWidget(cmbExist, 0, 1);
    group->addWidget(rdNewMarker, 1, 0);
    group->addWidget(edNewMarker, 1, 1);

    chkChangeMarker = Named(new QCheckBox("Change Marker"), "chkChangeMarker");
    // Hidden widgets take no room in the layout but still exist, so ReadControls and ShowState
    // keep passing their values to and from the form.
    chkChangeMarker->setVisible(false);
    Label1 = Named(new QLabel("Comments:"), "Label1");
    Label1->setVisible(false);
    Edit2 = Named(new QLineEdit, "Edit2");
    Edit2->setVisible(false);

    btnDelete = Named(new QPushButton("&Delete Alleles"), "btnDelete");
    btnDelete->setVisible(false);
    Button1 = Named(new QPushButton("&Ok"), "Button1");
    Button1->setDefault(true);
    Button2 = Named(new QPushButton("&Cancel"), "Button2");

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(pnlInfo);
    layout->addWidget(GroupBox1);
    layout->addWidget(chkChangeMarker);
    layout->addWidget(Label1);
    layout->addWidget(Edit2);
    layout->addLayout(ButtonRow({btnDelete, Button1, Button2}));
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Calls done directly with its own code. accept and reject of QDialog also lead to done, so
    // the override sees all three buttons.
    connect(btnDelete, &QPushButton::clicked, this, [this] { done(ResultNo); });
    connect(Button1, &QPushButton::clicked, this, &TEditBinGroupDlg::accept);
    connect(Button2, &QPushButton::clicked, this, &TEditBinGroupDlg::reject);
    connect(chkChangeMarker, &QCheckBox::clicked, this, [this] { Handle(&ClEditBinGroupForm::ChangeMarkerClick); });
    connect(rdUseExist, &QRadioButton::clicked, this, [this] { Handle(&ClEditBinGroupForm::UseExistClick); });
    // Both radio buttons can share one form method because Handle has already copied their check
    // states into the form.
    connect(rdNewMarker, &QRadioButton::clicked, this, [this] { Handle(&ClEditBinGroupForm::UseExistClick); });
    ShowState();
}

// Takes a pointer to a form method so that the read, react, show order is written once. Leaving
// out the read would make ShowState overwrite what the user has just entered.
void TEditBinGroupDlg::Handle(void (ClEditBinGroupForm::*handler)())
{
    ReadControls();
    (m_form.*handler)();
    ShowState();
}

void TEditBinGroupDlg::ReadControls()
{
    m_form.UseExistChecked = rdUseExist->isChecked();
    m_form.NewMarkerChecked = rdNewMarker->isChecked();
    // The index is -1 when no item is selected.
    m_form.ExistIndex = cmbExist->currentIndex();
    m_form.NewMarkerText = edNewMarker->text().toStdString();
    m_form.ChangeMarkerChecked = chkChangeMarker->isChecked();
    m_form.CommentText = Edit2->text().toStdString();
}

void TEditBinGroupDlg::ShowState()
{
    pnlInfo->setVisible(m_form.InfoVisible);
    pnlInfo->setText(Q(m_form.InfoText));
    // The list is rebuilt on every call. Clearing drops the selection and the first added item
    // becomes current, so the index can be set only after the loop.
    cmbExist->clear();
    for (const std::string &item : m_form.ExistItems)
        cmbExist->addItem(Q(item));
    cmbExist->setCurrentIndex(m_form.ExistIndex);
    rdUseExist->setChecked(m_form.UseExistChecked);
    rdNewMarker->setChecked(m_form.NewMarkerChecked);
    rdUseExist->setEnabled(m_form.UseExistEnabled);
    rdNewMarker->setEnabled(m_form.NewMarkerEnabled);
    cmbExist->setEnabled(m_form.ExistEnabled);
    edNewMarker->setText(Q(m_form.NewMarkerText));
    edNewMarker->setEnabled(m_form.NewMarkerTextEnabled);
    chkChangeMarker->setChecked(m_form.ChangeMarkerChecked);
    chkChangeMarker->setEnabled(m_form.ChangeMarkerEnabled);
    Edit2->setText(Q(m_form.CommentText));
    if (m_form.FocusNewMarker)
        edNewMarker->setFocus();
}

// Closing by Escape or the window frame arrives here as Rejected and skips both the read and the
// check. For other results a refused check returns before QDialog::done, which keeps the dialog
// open.
void TEditBinGroupDlg::done(int result)
{
    if (result != QDialog::Rejected) {
        ReadControls();
        ClEditBinGroupForm::En_Field focus = ClEditBinGroupForm::En_Field::None;
        if (!m_form.CloseQuery(result == ResultNo ? ClEditBinGroupForm::DeleteAlleles : ClEditBinGroupForm::Accepted,
                               focus)) {
            if (focus == ClEditBinGroupForm::En_Field::NewMarker)
                edNewMarker->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// Qt's codes are translated rather than returned: Accepted (1) gives the form's Accepted, ResultNo
// (2) gives DeleteAlleles, and anything else, such as Rejected (0), gives Cancelled.
int RunEditBinGroupDialog(ClEditBinGroupForm &form)
{
    TEditBinGroupDlg dialog(form);
    const int result = dialog.exec();
    if (result == QDialog::Accepted)
        return ClEditBinGroupForm::Accepted;
    return result == TEditBinGroupDlg::ResultNo ? ClEditBinGroupForm::DeleteAlleles : ClEditBinGroupForm::Cancelled;
}
