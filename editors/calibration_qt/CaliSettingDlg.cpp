/*
 * Edits the chart grid's row and column limits and the fit flag in a small modal dialog.
 * ShowCaliSettingDialog loads the caller's settings into the widgets, runs the dialog and reads
 * the widgets back only on OK, so a cancel leaves the settings untouched.
 */
#include "editors/calibration_qt/CaliSettingDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TCaliSettingDlg::TCaliSettingDlg(QWidget *parent)
    : QDialog(parent), speMaxRow(new QSpinBox), speMaxCol(new QSpinBox), chkAutoSizeFit(new QCheckBox("Auto Size Fit"))
{
    setWindowTitle("Options");
    auto *group = new QGroupBox("Chart Layout:");
    auto *form = new QFormLayout(group);
    for (QSpinBox *spin : {speMaxRow, speMaxCol}) {
        // The box clamps to 1..5: a setting of 7 passed to Load would show as 5, and Read would
        // return 5.
        spin->setRange(St_ChartGridSettings::Lowest, St_ChartGridSettings::Highest);
        spin->setValue(3);
    }
    // The spin boxes and the check box are created without a parent; joining the form hands them
    // to the group box.
    form->addRow("Max Row:", speMaxRow);
    form->addRow("Max Column:", speMaxCol);
    form->addRow(chkAutoSizeFit);
    chkAutoSizeFit->setChecked(true);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
    // Ties the window to its layout's size hint, so it cannot be resized by hand.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TCaliSettingDlg::Load(const St_ChartGridSettings &settings)
{
    speMaxRow->setValue(settings.MaxRows);
    speMaxCol->setValue(settings.MaxColumns);
    chkAutoSizeFit->setChecked(settings.AutoSizeFit);
}

void TCaliSettingDlg::Read(St_ChartGridSettings &settings) const
{
    settings.MaxRows = speMaxRow->value();
    settings.MaxColumns = speMaxCol->value();
    settings.AutoSizeFit = chkAutoSizeFit->isChecked();
}

bool ShowCaliSettingDialog(St_ChartGridSettings &settings, QWidget *parent)
{
    TCaliSettingDlg dialog(parent);
    dialog.Load(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Read(settings);
    return true;
}
