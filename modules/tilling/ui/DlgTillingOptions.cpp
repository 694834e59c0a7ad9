/*
 * Puts the analysis options on screen for editing and lets them back out only when they are valid.
 * ShowTillingOptionsDialog gives the order of calls: the dye list is filled first, the options are
 * loaded, the dialog runs, and the options are stored only after OK. Text is converted by
 * St_TillingOptionsForm, which the dialog fills from its controls each time it checks or stores.
 * Closing goes through done, which can refuse and keep the dialog open.
 */
#include "modules/tilling/ui/DlgTillingOptions.h"

#include "modules/tilling/core/Tilling.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

} // namespace

TDlgTillingOptions::TDlgTillingOptions(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Tilling Analysis Options");
    auto *layout = new QVBoxLayout(this);

    auto *top = new QFormLayout;
    auto *fileRow = new QHBoxLayout;
    edSizeFile = new QLineEdit(this);
    edSizeFile->setObjectName("edSizeFile");
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName("SpeedButton1");
    SpeedButton1->setText("...");
    fileRow->addWidget(edSizeFile, 1);
    fileRow->addWidget(SpeedButton1);
    top->addRow("Size Standard File:", fileRow);
    cbStdColor = new QComboBox(this);
    cbStdColor->setObjectName("cbStdColor");
    top->addRow("Standard Color:", cbStdColor);
    layout->addLayout(top);

    // The object name matches the member's name, so a field can be found by name among the
    // dialog's children.
    const auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(name);
        return e;
    };
    auto *range = new QGroupBox("Data Range", this);
    auto *rangeForm = new QFormLayout(range);
    edStart = edit("edStart");
    edEnd = edit("edEnd");
    edWholeLength = edit("edWholeLength");
    rangeForm->addRow("Start Size (bps) :", edStart);
    rangeForm->addRow("End Size (bps):", edEnd);
    rangeForm->addRow("Whole Fragment Size (bps) :", edWholeLength);
    layout->addWidget(range);

    auto *process = new QGroupBox("Data Process", this);
    auto *processForm = new QFormLayout(process);
    edMutRatio = edit("edMutRatio");
    edMinIntensity = edit("edMinIntensity");
    edMinSNRatio = edit("edMinSNRatio");
    processForm->addRow("Ref. Trace Subtraction Ratio:", edMutRatio);
    processForm->addRow("Min Peak Intensity:", edMinIntensity);
    processForm->addRow("Min Peak S/N Ratio:", edMinSNRatio);
    layout->addWidget(process);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    Button1 = new QPushButton("&Ok", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("&Cancel", this);
    Button2->setObjectName("Button2");
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons);

    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    // Held as a function so that another way of choosing a file can be put in. A cancelled file
    // dialog yields a null string, which becomes the empty text SpeedButton1Click treats as no
    // choice.
    ChooseFile = [](QWidget *owner) { return S(QFileDialog::getOpenFileName(owner)); };
}

// Takes a snapshot of the raw texts without checking them; both done and StoreOptions work from
// it. StdColor is the combo box index, which is -1 when nothing is selected.
St_TillingOptionsForm TDlgTillingOptions::FormOfControls() const
{
    St_TillingOptionsForm form;
    form.SizeFile = S(edSizeFile->text());
    form.MutRatio = S(edMutRatio->text());
    form.Start = S(edStart->text());
    form.End = S(edEnd->text());
    form.WholeLength = S(edWholeLength->text());
    form.MinIntensity = S(edMinIntensity->text());
    form.MinSNRatio = S(edMinSNRatio->text());
    form.StdColor = cbStdColor->currentIndex();
    return form;
}

// Gives the control to focus for a rejected field. None has no control and yields null, so callers
// must rule it out first, as done does. A new field needs its own case here, or done would call
// setFocus on null.
QLineEdit *TDlgTillingOptions::EditOf(En_TillingOptionField field) const
{
    switch (field) {
    case En_TillingOptionField::MutRatio: return edMutRatio;
    case En_TillingOptionField::Start: return edStart;
    case En_TillingOptionField::End: return edEnd;
    case En_TillingOptionField::MinIntensity: return edMinIntensity;
    case En_TillingOptionField::MinSNRatio: return edMinSNRatio;
    case En_TillingOptionField::WholeLength: return edWholeLength;
    case En_TillingOptionField::None: break;
    }
    return nullptr;
}

// Has to run before LoadOptions, which selects the standard colour by its index in this list.
void TDlgTillingOptions::FillDyeList(int dyeCount)
{
    St_TillingOptionsForm form;
    form.FillDyeList(dyeCount);
    cbStdColor->clear();
    for (const std::string &name : form.DyeList)
        cbStdColor->addItem(Q(name));
}

void TDlgTillingOptions::LoadOptions(const St_TillingOption &options)
{
    St_TillingOptionsForm form;
    // The form gets the same names as the combo box before it loads, so that both refer to one
    // list when StdColor is carried over as an index.
    for (int i = 0; i < cbStdColor->count(); ++i)
        form.DyeList.push_back(S(cbStdColor->itemText(i)));
    form.LoadOptions(options);
    edSizeFile->setText(Q(form.SizeFile));
    edMutRatio->setText(Q(form.MutRatio));
    cbStdColor->setCurrentIndex(form.StdColor);
    edStart->setText(Q(form.Start));
    edEnd->setText(Q(form.End));
    edWholeLength->setText(Q(form.WholeLength));
    edMinIntensity->setText(Q(form.MinIntensity));
    edMinSNRatio->setText(Q(form.MinSNRatio));
}

void TDlgTillingOptions::StoreOptions(St_TillingOption &options) const { FormOfControls().StoreOptions(options); }

// Accept and reject both end here, so Cancel and Escape are held back by an invalid number too.
// Only the first invalid field is reported; the next one shows up at the next attempt.
void TDlgTillingOptions::done(int result)
{
    const En_TillingOptionField bad = FormOfControls().FirstInvalidField();
    if (bad != En_TillingOptionField::None) {
        ShowError(TillingInvalidNumberMessage);
        EditOf(bad)->setFocus();
        return;
    }
    // OK needs a size standard the run can load.
    ClSizeStandard standard;
    std::string message;
    // The file is loaded only as a test, and the loaded standard is dropped on return. The result
    // is compared first, so Cancel never reads the file.
    if (result == QDialog::Accepted && !LoadTillingSizeStandard(S(edSizeFile->text()), standard, message)) {
        ShowError(message);
        edSizeFile->setFocus();
        return;
    }
    QDialog::done(result);
}

// The chosen file is test-loaded before its name is taken over, so a file that fails leaves the
// previous name in the field.
void TDlgTillingOptions::SpeedButton1Click()
{
    const std::string file = ChooseFile ? ChooseFile(this) : std::string();
    if (file.empty())
        return;
    ClSizeStandard standard;
    std::string message;
    if (LoadTillingSizeStandard(file, standard, message))
        edSizeFile->setText(Q(file));
    else
        ShowError(message);
}

// The caller's options change only after OK, and by then done has accepted the numbers and the
// size standard. After Cancel they are as they were.
bool ShowTillingOptionsDialog(St_TillingOption &options, int dyeCount, QWidget *parent)
{
    TDlgTillingOptions dialog(parent);
    dialog.FillDyeList(dyeCount);
    dialog.LoadOptions(options);
    const bool ok = dialog.exec() == QDialog::Accepted;
    if (ok)
        dialog.StoreOptions(options);
    return ok;
}
