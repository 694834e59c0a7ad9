/*
 * Builds the three option dialogs and runs them modally. Each dialog holds its own copy of the
 * option record, fills its widgets from the record passed in and writes them to the copy only in
 * accept(). RunDialog assigns the copy to the caller's record after OK, so Cancel leaves that
 * record untouched. The Show functions call through the table returned by SNPDialogs(), so a
 * replaced entry takes effect on the next call.
 */
#include "modules/clustering/ui/SNPDialogs.h"

#include "modules/clustering/snpview/SNPAnalysisForms.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The connection to QDialog::accept still dispatches virtually, so OK runs the accept() override
// of the dialog with its checks and field transfer.
void AddButtons(QDialog &dialog, QVBoxLayout &layout, const QString &ok)
{
    const St_OkCancelRow row = MakeOkCancelRow(ok);
    layout.addLayout(row.Layout);
    QObject::connect(row.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(row.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
}

// Dialog needs a constructor taking the option and the parent, and a public Option member holding
// the result.
template <class Dialog>
bool RunDialog(St_SNPAnalysisOption &option, QWidget *parent)
{
    Dialog dialog(option, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The whole record is assigned, so options the dialog doesn't show come back with the values
    // they had when it opened.
    option = dialog.Option;
    return true;
}

} // namespace

TdlgSNPSettings::TdlgSNPSettings(const St_SNPAnalysisOption &option, QWidget *parent) : QDialog(parent), Option(option)
{
    setObjectName("dlgSNPSettings");
    setWindowTitle("SNP Analysis Settings");
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox("Peak Options", this);
    auto *form = new QFormLayout(group);
    const St_SNPSettingsForm fields = St_SNPSettingsForm::FromOption(option);
    edMinIntensity = new QLineEdit(QString::fromStdString(fields.Texts[0]), group);
    edMinIntensity->setObjectName("edMinIntensity");
    edLimitIntensity = new QLineEdit(QString::fromStdString(fields.Texts[1]), group);
    edLimitIntensity->setObjectName("edLimitIntensity");
    form->addRow("Min Intensity:", edMinIntensity);
    form->addRow("Use Deviation when Intensity <", edLimitIntensity);
    layout->addWidget(group);
    AddButtons(*this, *layout, "OK");
}

void TdlgSNPSettings::accept()
{
    St_SNPSettingsForm fields;
    fields.Texts = {edMinIntensity->text().toStdString(), edLimitIntensity->text().toStdString()};
    // A negative index means that both texts are valid; 0 stands for the minimum intensity and 1
    // for the limit, in the order of Texts.
    const int invalid = fields.FirstInvalidField();
    if (invalid >= 0) {
        ShowError(SNPInvalidValueMessage);
        (invalid == 0 ? edMinIntensity : edLimitIntensity)->setFocus();
        // Returning without QDialog::accept() keeps the dialog open and Option unchanged, so the
        // user can correct the field that now has the focus.
        return;
    }
    fields.Apply(Option);
    QDialog::accept();
}

TdlgSNPReportSetting::TdlgSNPReportSetting(const St_SNPAnalysisOption &option, QWidget *parent)
    : QDialog(parent), Option(option)
{
    setObjectName("dlgSNPReportSetting");
    setWindowTitle("Report Settings");
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox("Report Content", this);
    auto *contents = new QVBoxLayout(group);
    const char *captions[] = {"Peak Ratio", "SNP Type", "Probability"};
    // The button index is the ReportContent value itself, so the captions must stay in that order:
    // a value of 1 checks "SNP Type".
    for (int c = 0; c < 3; ++c) {
        Contents[size_t(c)] = new QRadioButton(captions[c], group);
        Contents[size_t(c)]->setChecked(option.ReportContent == c);
        contents->addWidget(Contents[size_t(c)]);
    }
    layout->addWidget(group);
    AddButtons(*this, *layout, "Ok");
}

void TdlgSNPReportSetting::accept()
{
    // The buttons share one parent, so Qt lets at most one be checked. With none checked, Option
    // keeps the content it came with.
    for (int c = 0; c < 3; ++c)
        if (Contents[size_t(c)]->isChecked())
            Option.ReportContent = uint8_t(c);
    QDialog::accept();
}

TdlgSNPDisplaySettings::TdlgSNPDisplaySettings(const St_SNPAnalysisOption &option, QWidget *parent)
    : QDialog(parent), Option(option)
{
    setObjectName("dlgSNPDisplaySettings");
    setWindowTitle("Display Settings");
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox("Cluster Plot Layout", this);
    auto *inner = new QVBoxLayout(group);
    auto *coordinates = new QHBoxLayout;
    coordinates->addWidget(new QLabel("Coordinates:", group));
    rbCartesian = new QRadioButton("Cartesian", group);
    rbPolar = new QRadioButton("Polar", group);
    rbPolar->setChecked(option.PolarCoordinates);
    rbCartesian->setChecked(!option.PolarCoordinates);
    coordinates->addWidget(rbCartesian);
    coordinates->addWidget(rbPolar);
    inner->addLayout(coordinates);
    chkShowInfo = new QCheckBox("Show Clustering Information", group);
    chkShowInfo->setChecked(option.ShowClusteringInfo);
    inner->addWidget(chkShowInfo);
    layout->addWidget(group);
    AddButtons(*this, *layout, "Ok");
}

void TdlgSNPDisplaySettings::accept()
{
    // Both radio buttons have the same parent and exclude each other, so reading the polar one is
    // enough.
    Option.PolarCoordinates = rbPolar->isChecked();
    Option.ShowClusteringInfo = chkShowInfo->isChecked();
    QDialog::accept();
}

St_SNPDialogs &SNPDialogs()
{
    // Built on the first call and returned by reference, so every caller sees the same table.
    static St_SNPDialogs dialogs{RunDialog<TdlgSNPSettings>, RunDialog<TdlgSNPReportSetting>,
                                 RunDialog<TdlgSNPDisplaySettings>};
    return dialogs;
}

bool ShowSNPSettingsDialog(St_SNPAnalysisOption &option, QWidget *parent)
{
    return SNPDialogs().Settings(option, parent);
}

bool ShowSNPReportSettingDialog(St_SNPAnalysisOption &option, QWidget *parent)
{
    return SNPDialogs().ReportSetting(option, parent);
}

bool ShowSNPDisplaySettingsDialog(St_SNPAnalysisOption &option, QWidget *parent)
{
    return SNPDialogs().DisplaySettings(option, parent);
}
