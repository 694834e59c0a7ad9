/*
 * Builds the two settings dialogs and writes what they hold back to the settings once the typed
 * values pass their checks. In both, the overridden accept() checks the text and keeps the dialog
 * open on a bad value. The analysis dialog fills its controls from the caller's option in its
 * constructor and writes the option in accept(), so the option must outlive the dialog. The layout
 * dialog stores nothing itself: ShowLOHDisplaySettings fills its controls before exec() and
 * afterwards copies them to the caller's row and column counts and to the shared LOHConfig().
 */
#include "modules/instability/loh_qt/LOHDialogs.h"

#include "analysis/text/TextConvert.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHForms.h"
#include "modules/instability/loh/LOHSettings.h"
#include "platform/messages/Messages.h"

#include <QCheckBox>
#include <QFileDialog>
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

QString Text(double value, int decimals) { return QString::fromStdString(FloatToText(value, decimals)); }

QHBoxLayout *ButtonRow(QPushButton *ok, QPushButton *cancel)
{
    // The layout starts without a parent; addLayout() in the calling constructor hands it to the
    // dialog's column. The leading stretch keeps both buttons at the right edge.
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(ok);
    row->addWidget(cancel);
    return row;
}

} // namespace

// ---- TLOHAnalysisSettingsDlg ----

TLOHAnalysisSettingsDlg::TLOHAnalysisSettingsDlg(QWidget *owner, St_LOHOption *option)
    : QDialog(owner), m_option(option)
{
    setObjectName("LOHAnalysisSettingsDlg");
    setWindowTitle("LOH Analysis Settings");
    auto *column = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("Group File:", this));
    edtFileName = new QLineEdit(QString::fromStdString(option->GroupFileName), this);
    edtFileName->setObjectName("edtFileName");
    edtFileName->setMinimumWidth(280);
    fileRow->addWidget(edtFileName, 1);
    btnOpenFile = new QPushButton("...", this);
    btnOpenFile->setObjectName("btnOpenFile");
    btnOpenFile->setFixedWidth(28);
    fileRow->addWidget(btnOpenFile);
    column->addLayout(fileRow);

    auto *quantify = new QGroupBox("Quantification by", this);
    quantify->setObjectName("rdgQuantifyBy");
    auto *quantifyRow = new QHBoxLayout(quantify);
    // Qt makes radio buttons with the same parent exclusive, so accept() needs to read rdgPeakArea
    // alone. A QuantifyBy other than 1 shows as Peak Height and is stored as 0 on OK.
    rdgPeakHeight = new QRadioButton("Peak Height", quantify);
    rdgPeakArea = new QRadioButton("Peak Area", quantify);
    quantifyRow->addWidget(rdgPeakHeight);
    quantifyRow->addWidget(rdgPeakArea);
    (option->QuantifyBy == 1 ? rdgPeakArea : rdgPeakHeight)->setChecked(true);
    column->addWidget(quantify);

    auto *limits = new QGroupBox(this);
    auto *limitRow = new QHBoxLayout(limits);
    limitRow->addWidget(new QLabel("LOH   <", limits));
    edtMinRatio = new QLineEdit(Text(option->MinLOHRatio, 2), limits);
    edtMinRatio->setObjectName("edtMinRatio");
    limitRow->addWidget(edtMinRatio);
    limitRow->addWidget(new QLabel("or   >", limits));
    edtMaxRatio = new QLineEdit(Text(option->MaxLOHRatio, 2), limits);
    edtMaxRatio->setObjectName("edtMaxRatio");
    limitRow->addWidget(edtMaxRatio);
    column->addWidget(limits);

    // The user can't reach this box, but it carries UseSynControl through the dialog: it is loaded
    // here and accept() writes it back.
    cbUseSynControl = new QCheckBox("Use Synthetic Control", this);
    cbUseSynControl->setObjectName("cbUseSynControl");
    cbUseSynControl->setChecked(option->UseSynControl);
    cbUseSynControl->hide();

    Button1 = new QPushButton("Ok", this);
    Button1->setObjectName("Button1");
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    Button2->setObjectName("Button2");
    column->addLayout(ButtonRow(Button1, Button2));
    // accept is virtual, so the click runs this class's override with its checks, although the
    // connection names QDialog::accept.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The click handler looks at ChooseFile when it runs, so a function assigned after
    // construction takes effect. An unset function counts as a cancelled choice, and an empty path
    // leaves the name in the edit field as it was.
    ChooseFile = [this] { return QFileDialog::getOpenFileName(this, "Open", edtFileName->text()); };
    connect(btnOpenFile, &QPushButton::clicked, this, [this] {
        const QString path = ChooseFile ? ChooseFile() : QString();
        if (!path.isEmpty())
            edtFileName->setText(path);
    });
}

void TLOHAnalysisSettingsDlg::accept()
{
    // Both limits are checked before the first write, so a bad value leaves the whole option
    // untouched. The focus goes to the lower field for Lower and to the upper field for every
    // other failure.
    const En_LOHRatioField failed =
        CheckLOHRatioTexts(edtMinRatio->text().toStdString(), edtMaxRatio->text().toStdString());
    if (failed != En_LOHRatioField::None) {
        ShowError(LOHInvalidValueMessage);
        (failed == En_LOHRatioField::Lower ? edtMinRatio : edtMaxRatio)->setFocus();
        return;
    }
    m_option->MinLOHRatio = float(TextToFloat(edtMinRatio->text().toStdString()));
    m_option->MaxLOHRatio = float(TextToFloat(edtMaxRatio->text().toStdString()));
    m_option->UseSynControl = cbUseSynControl->isChecked();
    m_option->QuantifyBy = rdgPeakArea->isChecked() ? 1 : 0;
    m_option->GroupFileName = edtFileName->text().toStdString();
    // The base call closes the dialog with the Accepted result. It comes last so that the option
    // is complete when exec() returns.
    QDialog::accept();
}

bool ShowLOHAnalysisSettings(St_LOHOption *option, QWidget *parent)
{
    TLOHAnalysisSettingsDlg dialog(parent, option);
    return dialog.exec() == QDialog::Accepted;
}

// ---- TDlgLOHDisplaySetting ----

TDlgLOHDisplaySetting::TDlgLOHDisplaySetting(QWidget *owner) : QDialog(owner)
{
    setObjectName("DlgLOHDisplaySetting");
    setWindowTitle("LOH Display Settings");
    auto *column = new QVBoxLayout(this);
    auto *box = new QGroupBox("Chart Layout:", this);
    auto *grid = new QGridLayout(box);
    grid->addWidget(new QLabel("Ctrl/Sample Shift:", box), 0, 0);
    edRefSizeShift = new QLineEdit(box);
    edRefSizeShift->setObjectName("edRefSizeShift");
    grid->addWidget(edRefSizeShift, 0, 1);
    grid->addWidget(new QLabel("bps (0 ~ 5bps)", box), 0, 2);
    cbAdjustReference = new QCheckBox("Peak Normalization", box);
    cbAdjustReference->setObjectName("cbAdjustReference");
    grid->addWidget(cbAdjustReference, 1, 0, 1, 3);
    // setValue() clamps to the current range, so the range has to be set first. The 3 is just a
    // starting value, which ShowLOHDisplaySettings replaces with the caller's count.
    const auto spin = [&](const char *name, const char *caption, int row) {
        grid->addWidget(new QLabel(caption, box), row, 0);
        auto *s = new QSpinBox(box);
        s->setObjectName(name);
        s->setRange(MinLOHStatGridCount, MaxLOHStatGridCount);
        s->setValue(3);
        grid->addWidget(s, row, 1);
        return s;
    };
    speMaxRow = spin("speMaxRow", "Max Row:", 2);
    speMaxCol = spin("speMaxCol", "Max Column:", 3);
    column->addWidget(box);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setObjectName("OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    CancelBtn->setObjectName("CancelBtn");
    column->addLayout(ButtonRow(OKBtn, CancelBtn));
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

void TDlgLOHDisplaySetting::accept()
{
    // An empty message means that the shift text is valid. The row and column counts need no
    // check, as the spin boxes hold them within their range.
    const std::string message = CheckLOHShiftText(edRefSizeShift->text().toStdString());
    if (!message.empty()) {
        ShowError(message);
        edRefSizeShift->setFocus();
        return;
    }
    QDialog::accept();
}

bool ShowLOHDisplaySettings(int &rows, int &columns, QWidget *parent)
{
    TDlgLOHDisplaySetting dialog(parent);
    // A count outside the spin box range is clamped here, so OK hands back the clamped number even
    // if the user changed nothing.
    dialog.speMaxRow->setValue(rows);
    dialog.speMaxCol->setValue(columns);
    dialog.edRefSizeShift->setText(Text(LOHConfig().ReferenceSizeShift, 1));
    dialog.cbAdjustReference->setChecked(LOHConfig().AdjustReference);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Only an accepted dialog gets here, so the shift text has passed its check, and a cancel
    // leaves the counts and LOHConfig() as they were.
    rows = dialog.speMaxRow->value();
    columns = dialog.speMaxCol->value();
    LOHConfig().ReferenceSizeShift = float(TextToFloat(dialog.edRefSizeShift->text().toStdString()));
    LOHConfig().AdjustReference = dialog.cbAdjustReference->isChecked();
    return true;
}
