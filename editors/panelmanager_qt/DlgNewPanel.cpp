/*
 * Lets the user enter a new panel's settings and carries them between an St_NewPanelRequest and
 * the controls. ShowNewPanelDialog resets the method fields, fills the controls with SetRequest,
 * runs the dialog modally and reads them back with GetRequest only after OK. Typed values are
 * checked in done, so a refused entry keeps the dialog open with the input intact. Small handlers
 * keep the dependent controls enabled or visible to match the radio button, the tick box and the
 * fold button.
 */
#include "editors/panelmanager_qt/DlgNewPanel.h"

#include "analysis/text/TextConvert.h"
#include "platform/messages/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

TNewPanelDlg::TNewPanelDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("TNewPanelDlg");
    setWindowTitle("Create New Panel");
    auto *outer = new QHBoxLayout(this);
    // With a fixed size constraint the dialog follows its layout's size hint, so it widens and
    // narrows by itself when the parameter pane is shown or hidden.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    pnlMain = new QWidget(this);
    auto *main = new QVBoxLayout(pnlMain);
    auto *form = new QFormLayout;
    edPanelName = new QLineEdit(pnlMain);
    edPanelName->setObjectName("edPanelName");
    form->addRow("Name:", edPanelName);
    cbAnalysisType = new QComboBox(pnlMain);
    cbAnalysisType->setObjectName("cbAnalysisType");
    // The rows go in table order, so a row's index is also its index in NewPanelAnalysisTypes;
    // GetRequest relies on that.
    for (const St_AnalysisTypeItem &item : NewPanelAnalysisTypes())
        cbAnalysisType->addItem(item.Text);
    form->addRow("Type:", cbAnalysisType);
    main->addLayout(form);

    auto *method = new QGroupBox("Method", pnlMain);
    auto *methodLayout = new QVBoxLayout(method);
    rdManualCreate = new QRadioButton("Manually Create", method);
    rdManualCreate->setObjectName("rdManualCreate");
    rdAutoCreate = new QRadioButton("Automatically Create", method);
    rdAutoCreate->setObjectName("rdAutoCreate");
    rdAutoCreate->setChecked(true);
    // Radio buttons exclude each other among the children of one parent. The inner group box keeps
    // the sample choice independent of the method choice.
    auto *samples = new QGroupBox(method);
    auto *samplesLayout = new QVBoxLayout(samples);
    rdAllSamples = new QRadioButton("Use All Samples", samples);
    rdAllSamples->setObjectName("rdAllSamples");
    rdAllSamples->setChecked(true);
    rdSelSamples = new QRadioButton("Use Selected Samples", samples);
    rdSelSamples->setObjectName("rdSelSamples");
    samplesLayout->addWidget(rdAllSamples);
    samplesLayout->addWidget(rdSelSamples);
    methodLayout->addWidget(rdManualCreate);
    methodLayout->addWidget(rdAutoCreate);
    methodLayout->addWidget(samples);
    main->addWidget(method);

    auto *buttons = new QHBoxLayout;
    sbParaForm = new QToolButton(pnlMain);
    sbParaForm->setObjectName("sbParaForm");
    sbParaForm->setText(">>");
    sbParaForm->setAutoRaise(true);
    OKBtn = new QPushButton("OK", pnlMain);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", pnlMain);
    CancelBtn->setObjectName("CancelBtn");
    buttons->addWidget(sbParaForm);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    main->addLayout(buttons);
    outer->addWidget(pnlMain);

    pnlParas = new QWidget(this);
    pnlParas->setObjectName("pnlParas");
    auto *paras = new QVBoxLayout(pnlParas);
    auto *header = new QLabel("  Parameters", pnlParas);
    header->setAutoFillBackground(true);
    header->setStyleSheet("background: white;");
    paras->addWidget(header);
    chkFixBinWidth = new QCheckBox("Fixed Bin Width:", pnlParas);
    chkFixBinWidth->setObjectName("chkFixBinWidth");
    edFixBinWidth = new QLineEdit("0.5", pnlParas);
    edFixBinWidth->setObjectName("edFixBinWidth");
    paras->addWidget(chkFixBinWidth);
    paras->addWidget(edFixBinWidth);
    paras->addStretch();
    pnlParas->hide();
    outer->addWidget(pnlParas);

    connect(rdAutoCreate, &QRadioButton::toggled, this, [this] { rdAutoCreateClick(); });
    connect(chkFixBinWidth, &QCheckBox::toggled, this, [this] { chkFixBinWidthClick(); });
    connect(sbParaForm, &QToolButton::clicked, this, [this] { sbParaFormClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // rdAutoCreate was ticked before its signal was connected, and the width box starts unticked
    // without a signal, so both handlers run once here to set the starting state.
    rdAutoCreateClick();
    chkFixBinWidthClick();
}

void TNewPanelDlg::SetRequest(const St_NewPanelRequest &request)
{
    cbAnalysisType->setCurrentIndex(AnalysisTypeItemOf(request.AnalysisType));
    chkFixBinWidth->setChecked(request.FixBinWidth);
    edFixBinWidth->setText(QString::fromStdString(FloatToText(request.BinWidth, 1)));
    chkFixBinWidthClick();
}

void TNewPanelDlg::GetRequest(St_NewPanelRequest &request) const
{
    request.Name = edPanelName->text().toStdString();
    const int item = cbAnalysisType->currentIndex();
    // The combo box reports -1 when no row is chosen; the request then keeps its type.
    if (item >= 0 && item < int(NewPanelAnalysisTypes().size()))
        request.AnalysisType = NewPanelAnalysisTypes()[size_t(item)].Code;
    // Manual creation writes neither field, so it shows up as the 0 and true that
    // ShowNewPanelDialog stored beforehand.
    if (rdAutoCreate->isChecked()) {
        request.Method = 1;
        request.UseAllSamples = rdAllSamples->isChecked();
    }
    request.FixBinWidth = chkFixBinWidth->isChecked();
    if (request.FixBinWidth)
        request.BinWidth = float(TextToFloat(edFixBinWidth->text().toStdString()));
}

void TNewPanelDlg::rdAutoCreateClick()
{
    rdAllSamples->setEnabled(rdAutoCreate->isChecked());
    rdSelSamples->setEnabled(rdAutoCreate->isChecked());
}

void TNewPanelDlg::chkFixBinWidthClick() { edFixBinWidth->setEnabled(chkFixBinWidth->isChecked()); }

void TNewPanelDlg::sbParaFormClick()
{
    // The button's caption is the only record of the fold state: ">>" means the pane is closed and
    // this click opens it.
    const bool unfold = sbParaForm->text() == ">>";
    sbParaForm->setText(unfold ? "<<" : ">>");
    pnlParas->setVisible(unfold);
}

void TNewPanelDlg::done(int result)
{
    // Accept and reject both end here. Only an accepted form is checked, so Cancel works with bad
    // input too, and returning without the base call leaves the dialog open.
    if (result == QDialog::Accepted) {
        const St_NewPanelCheck check = CheckNewPanelForm(edPanelName->text().toStdString(),
                                                         chkFixBinWidth->isChecked(), edFixBinWidth->text().toStdString());
        if (!check.Message.empty()) {
            ShowMessage(check.Message, "Error", En_MsgIcon::Warning);
            (check.Field == En_NewPanelField::Name ? edPanelName : edFixBinWidth)->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

bool ShowNewPanelDialog(St_NewPanelRequest &request, QWidget *parent)
{
    TNewPanelDlg dialog(parent);
    // These must be reset before the dialog runs, or a request used a second time would bring back
    // an earlier automatic choice as the answer to "Manually Create".
    request.Method = 0;
    request.UseAllSamples = true;
    dialog.SetRequest(request);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.GetRequest(request);
    return true;
}
