/*
 * Lets the user edit the trisomy analysis options of two styles in a working record, m_edit, and
 * hands them to the caller's record on OK alone. LoadControls copies the current record into the
 * controls and StoreControls reads them back. A style switch runs store, switch, load, so each
 * style keeps its own values while the dialog is open. done() guards the OK path: it checks the
 * number fields, stores, then commits. The controls start from m_edit, not from the target, which
 * is never read here.
 */
#include "modules/trisomy/ui/TrisomyAnalysisSettingsDlg.h"

#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Both buttons are children of the new box, and Qt makes radio buttons with the same parent
// exclusive, so each pair switches on its own. The caller still has to add the returned box to a
// layout.
QGroupBox *RadioGroup(const char *title, QWidget *parent, QRadioButton *&first, const char *firstText,
                      QRadioButton *&second, const char *secondText)
{
    auto *group = new QGroupBox(title, parent);
    auto *layout = new QHBoxLayout(group);
    first = new QRadioButton(firstText, group);
    second = new QRadioButton(secondText, group);
    layout->addWidget(first);
    layout->addWidget(second);
    return group;
}

} // namespace

TTrisomyAnalysisSettingsDlg::TTrisomyAnalysisSettingsDlg(QWidget *owner, St_TrisomyAnalysisSettings *target)
    : QDialog(owner), m_target(target)
{
    setWindowTitle("Trisomy Analysis Settings");
    auto *layout = new QVBoxLayout(this);
    Pages = new QTabWidget(this);
    layout->addWidget(Pages);

    auto *analysis = new QWidget(Pages);
    auto *a = new QVBoxLayout(analysis);
    auto *numbers = new QGridLayout;
    edtMinPeakHeight = new QLineEdit(analysis);
    edtMinHeightRatio = new QLineEdit(analysis);
    numbers->addWidget(new QLabel("Peak Height >", analysis), 0, 0);
    numbers->addWidget(edtMinPeakHeight, 0, 1);
    numbers->addWidget(new QLabel("Height Ratio >", analysis), 1, 0);
    numbers->addWidget(edtMinHeightRatio, 1, 1);
    numbers->addWidget(new QLabel("% Max", analysis), 1, 2);
    a->addLayout(numbers);
    GroupBox1 = RadioGroup("Analysis Method", analysis, rbT_Test, "T-Distribution", rbHeightRatio, "Height Ratio");
    // The hidden box keeps its buttons working: LoadControls and StoreControls still carry
    // AnalysisMethod through them, so the stored method survives an OK without being shown.
    GroupBox1->setVisible(false);
    a->addWidget(GroupBox1);
    auto *ratio = new QGroupBox("Trisomy Ratio", analysis);
    auto *r = new QHBoxLayout(ratio);
    edtLower = new QLineEdit(ratio);
    edtUpper = new QLineEdit(ratio);
    r->addWidget(new QLabel("Trisomy   <", ratio));
    r->addWidget(edtLower);
    r->addWidget(new QLabel("or >", ratio));
    r->addWidget(edtUpper);
    a->addWidget(ratio);
    chkCorrection = new QCheckBox("Apply Linear Correction", analysis);
    chkShorterDevidedByLonger = new QCheckBox("Shorter Length / Longer Length", analysis);
    a->addWidget(chkCorrection);
    a->addWidget(chkShorterDevidedByLonger);
    a->addWidget(RadioGroup("Quantification by", analysis, rbPeakHeight, "Peak Height", rbPeakArea, "Peak Area"));
    a->addWidget(RadioGroup("Analysis by", analysis, rbClassic, "Classic", rbQSTR, "QST*R"));
    a->addStretch(1);
    Pages->addTab(analysis, "Analysis");

    auto *plot = new QWidget(Pages);
    auto *p = new QVBoxLayout(plot);
    p->addWidget(RadioGroup("Coordinate Y", plot, rbRatio, "Peak Ratio", rbAngle, "Angle"));
    cbShowFitLine = new QCheckBox("Show Fit Line", plot);
    p->addWidget(cbShowFitLine);
    p->addWidget(RadioGroup("Show Ratio", plot, rbInitial, "Raw", rbAdjusted, "Corrected"));
    p->addStretch(1);
    Pages->addTab(plot, "Statistics Plot");

    const St_OkCancelRow row = MakeOkCancelRow("Ok", "Cancel");
    layout->addLayout(row.Layout);
    btnOk = row.Ok;
    btnCancel = row.Cancel;
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // A switch makes both buttons emit toggled, one with false and one with true. Testing for on
    // runs the style change once per switch, and m_loading holds it back while LoadControls sets
    // the buttons.
    for (QRadioButton *rb : {rbClassic, rbQSTR})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !m_loading)
                rdgAnalysisStyleClick();
        });
    for (QRadioButton *rb : {rbInitial, rbAdjusted})
        connect(rb, &QRadioButton::toggled, this, [this] { rbInitialClick(); });
    LoadControls();
}

void TTrisomyAnalysisSettingsDlg::LoadControls()
{
    const St_TrisomyAnalysisSettings &s = m_edit.Current();
    const TTrisomySettingsTexts texts = TrisomySettingsTexts(s);
    edtMinPeakHeight->setText(QString::fromStdString(texts[0]));
    edtMinHeightRatio->setText(QString::fromStdString(texts[1]));
    edtLower->setText(QString::fromStdString(texts[2]));
    edtUpper->setText(QString::fromStdString(texts[3]));
    (s.AnalysisMethod == 1 ? rbHeightRatio : rbT_Test)->setChecked(true);
    chkCorrection->setChecked(s.IsUseCorrectedRatio);
    chkShorterDevidedByLonger->setChecked(s.IsDevidedByLargerSize);
    (s.QuantifyByMethod == 1 ? rbPeakArea : rbPeakHeight)->setChecked(true);
    // The flag covers just the style pair, as its handler writes the controls back. Without it,
    // checking rbQSTR here would run StoreControls halfway through a load: on the first load
    // rbRatio is still unchecked, so LayoutType 0 would be overwritten with 2.
    m_loading = true;
    (s.Style == 1 ? rbQSTR : rbClassic)->setChecked(true);
    m_loading = false;
    (s.LayoutType != 0 ? rbAngle : rbRatio)->setChecked(true);
    cbShowFitLine->setChecked(s.IsShowFitLine);
    (s.IsShowInitData ? rbInitial : rbAdjusted)->setChecked(true);
    // setChecked emits nothing when the state stays the same, so the fit line box is brought in
    // step by a direct call.
    rbInitialClick();
}

// The order is a contract: a failing index from CheckTrisomySettingsTexts picks the field at the
// same place in done(), and LoadControls fills the fields in this order too.
TTrisomySettingsTexts TTrisomyAnalysisSettingsDlg::Texts() const
{
    return {edtMinPeakHeight->text().toStdString(), edtMinHeightRatio->text().toStdString(),
            edtLower->text().toStdString(), edtUpper->text().toStdString()};
}

// Writes the controls into the current working record. The four numbers go in together or not at
// all: with one bad text the record keeps its earlier numbers, while the switches below are stored
// in either case.
void TTrisomyAnalysisSettingsDlg::StoreControls()
{
    St_TrisomyAnalysisSettings &s = m_edit.Current();
    const TTrisomySettingsTexts texts = Texts();
    // A style switch stores what converts; OK has checked every field.
    if (CheckTrisomySettingsTexts(texts) < 0)
        StoreTrisomySettingsTexts(texts, s);
    s.AnalysisMethod = rbHeightRatio->isChecked() ? 1 : 0;
    // Loading treats any value but 0 as the angle, so a record that held 1 comes back as 2 after a
    // store.
    s.LayoutType = rbRatio->isChecked() ? 0 : 2;
    s.IsShowInitData = rbInitial->isChecked();
    s.IsShowFitLine = cbShowFitLine->isChecked();
    s.QuantifyByMethod = rbPeakArea->isChecked() ? 1 : 0;
    s.IsDevidedByLargerSize = chkShorterDevidedByLonger->isChecked();
    s.IsUseCorrectedRatio = chkCorrection->isChecked();
}

// The button has already flipped, but the other controls still show the old style's values. They
// must be stored before SwitchStyle changes the current record, or they would land in the wrong
// style.
void TTrisomyAnalysisSettingsDlg::rdgAnalysisStyleClick()
{
    StoreControls();
    m_edit.SwitchStyle(rbQSTR->isChecked() ? 1 : 0);
    LoadControls();
}

void TTrisomyAnalysisSettingsDlg::rbInitialClick() { cbShowFitLine->setEnabled(rbInitial->isChecked()); }

// accept() ends here, so one check covers each way to OK. Returning without QDialog::done keeps
// the dialog open with the texts as typed.
void TTrisomyAnalysisSettingsDlg::done(int result)
{
    if (result == Accepted) {
        const int failed = CheckTrisomySettingsTexts(Texts());
        if (failed >= 0) {
            ShowMessage("Invalid value!", "Error", En_MsgIcon::Warning);
            QLineEdit *fields[] = {edtMinPeakHeight, edtMinHeightRatio, edtLower, edtUpper};
            // The four number fields sit on the first tab, which must be in front before one of
            // them can take the focus. A result of 2, for example, leads to edtLower.
            Pages->setCurrentIndex(0);
            fields[failed]->setFocus();
            return;
        }
        StoreControls();
        if (m_target)
            m_edit.Commit(*m_target);
    }
    QDialog::done(result);
}

bool ShowTrisomyAnalysisSettingsDlg(St_TrisomyAnalysisSettings &settings, QWidget *owner)
{
    TTrisomyAnalysisSettingsDlg dlg(owner, &settings);
    return dlg.exec() == QDialog::Accepted;
}
