/*
 * Shows the facts of one allele peak in a modal window. ShowAllelePeakInfo has GetAllelePeakInfo
 * turn the sample and peak into display values, and the dialog's constructor copies those into
 * read-only fields, so the dialog holds no pointer to the peak.
 */
#include "reports/ui/AlleleInfoDlg.h"

#include "reports/ui/AlleleReportFrame.h"
#include "reports/ui/ReportGridModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TAlleleInfoDlg::TAlleleInfoDlg(QWidget *parent, const St_AllelePeakInfo &info) : QDialog(parent)
{
    setWindowTitle("Alelle Peak Info");
    auto *layout = new QVBoxLayout(this);
    auto *bevel = new QFrame(this);
    bevel->setFrameShape(QFrame::StyledPanel);
    auto *form = new QFormLayout(bevel);
    const auto field = [&](const char *label, const std::string &text) {
        auto *edit = new QLineEdit(QString::fromStdString(text), bevel);
        edit->setReadOnly(true);
        edit->setStyleSheet("QLineEdit { background: #c0dcc0; }");
        edit->setMinimumWidth(220);
        // setText leaves the cursor behind the last character; moving it to 0 makes a text wider
        // than the field show its beginning.
        edit->setCursorPosition(0);
        form->addRow(label, edit);
        return edit;
    };
    edSample = field("Sample:", info.Sample);
    edSample->setToolTip(QString::fromStdString(info.Sample));
    edDye = field("Dye:", info.Dye);
    QPalette palette = edDye->palette();
    palette.setColor(QPalette::Text, DyePrintColor(info.DyeIndex));
    edDye->setPalette(palette);
    // This replaces the style sheet set by field, so the background is repeated here to keep the
    // dye row matching the others.
    edDye->setStyleSheet(QString("QLineEdit { background: #c0dcc0; color: %1; }").arg(DyePrintColor(info.DyeIndex).name()));
    edMarker = field("Marker:", info.Marker);
    edAllele = field("Allele:", info.Allele);
    edSize = field("Size:", info.Size);
    edScore = field("Score:", info.Score);
    edComments = field("Comments:", info.Comments);
    edComments->setToolTip(QString::fromStdString(info.Comments));
    layout->addWidget(bevel);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

void ShowAllelePeakInfo(QWidget *parent, const ClSample &sample, const St_AllelePeak *peak)
{
    // Without a peak no window opens; the test has to come before the peak is dereferenced below.
    if (!peak)
        return;
    TAlleleInfoDlg dialog(parent, GetAllelePeakInfo(sample, *peak));
    dialog.exec();
}
