/*
 * Asks for an X range and an optional Y range in a modal dialog. ShowSetAxisDialog loads the
 * caller's values through SetValues, runs the dialog and writes back what Values reads, but only
 * after OK. Both buttons end in done, which tests the ranges on OK before it lets the dialog
 * close. The check box decides whether the Y fields can be edited.
 */
#include "views/ui/DlgSetAxis.h"

#include "platform/messages/Messages.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <climits>

namespace {
QSpinBox *NewSpin(QWidget *parent)
{
    auto *spin = new QSpinBox(parent);
    // A new spin box covers only 0 to 99 and clamps setValue to that, so the full int range has to
    // be set before any value arrives.
    spin->setRange(INT_MIN, INT_MAX);
    return spin;
}
} // namespace

TSetAxisDlg::TSetAxisDlg()
{
    setWindowTitle("Set Axis Range");
    auto *grid = new QGridLayout;
    cseMinX = NewSpin(this);
    cseMaxX = NewSpin(this);
    chkIsSetY = new QCheckBox("Y:", this);
    lbMinY = new QLabel("From", this);
    lbMaxY = new QLabel("To", this);
    cseMinY = NewSpin(this);
    cseMaxY = NewSpin(this);
    grid->addWidget(new QLabel("X:", this), 0, 0);
    grid->addWidget(new QLabel("From", this), 0, 1);
    grid->addWidget(cseMinX, 0, 2);
    grid->addWidget(new QLabel("To", this), 0, 3);
    grid->addWidget(cseMaxX, 0, 4);
    grid->addWidget(chkIsSetY, 1, 0);
    grid->addWidget(lbMinY, 1, 1);
    grid->addWidget(cseMinY, 1, 2);
    grid->addWidget(lbMaxY, 1, 3);
    grid->addWidget(cseMaxY, 1, 4);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    buttons->button(QDialogButtonBox::Cancel)->setText("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    connect(chkIsSetY, &QCheckBox::toggled, this, [this] { chkIsSetYClick(); });
    // A box that starts unchecked sends no toggled signal, so the Y fields are greyed here once by
    // a direct call.
    chkIsSetYClick();
}

void TSetAxisDlg::chkIsSetYClick()
{
    const bool on = chkIsSetY->isChecked();
    for (QWidget *w : {static_cast<QWidget *>(lbMinY), static_cast<QWidget *>(lbMaxY),
                       static_cast<QWidget *>(cseMinY), static_cast<QWidget *>(cseMaxY)})
        w->setEnabled(on);
}

void TSetAxisDlg::SetValues(const St_AxisRanges &r)
{
    cseMinX->setValue(r.XFrom);
    cseMaxX->setValue(r.XTo);
    cseMinY->setValue(r.YFrom);
    cseMaxY->setValue(r.YTo);
    chkIsSetY->setChecked(r.SetY);
    // setChecked signals only a change; this call covers the case where the box already had the
    // wanted state.
    chkIsSetYClick();
}

St_AxisRanges TSetAxisDlg::Values() const
{
    return {cseMinX->value(), cseMaxX->value(), cseMinY->value(), cseMaxY->value(), chkIsSetY->isChecked()};
}

void TSetAxisDlg::done(int result)
{
    // Cancel skips the test, so the dialog can be left even while a range is bad.
    if (result == QDialog::Accepted) {
        const int refused = CheckAxisRanges(Values());
        // Code 1 sends the focus to the "To" field of X, other non-zero codes to that of Y.
        // Returning without QDialog::done leaves exec running.
        if (refused != 0) {
            ShowMessage("Input Data Error", "Brindlecorex Plexotrace");
            (refused == 1 ? cseMaxX : cseMaxY)->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

bool ShowSetAxisDialog(int &xFrom, int &xTo, int &yFrom, int &yTo, bool &setY)
{
    TSetAxisDlg dialog;
    dialog.SetValues({xFrom, xTo, yFrom, yTo, setY});
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const St_AxisRanges r = dialog.Values();
    xFrom = r.XFrom;
    xTo = r.XTo;
    yFrom = r.YFrom;
    yTo = r.YTo;
    setY = r.SetY;
    return true;
}
