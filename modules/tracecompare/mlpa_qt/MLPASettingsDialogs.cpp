/*
 * Builds two modal dialogs, one for the MLPA analysis settings and one for the display settings of
 * the analysis window. Each is filled in its constructor, checks its input in done() and stays
 * open while a value is refused. The Show functions run a dialog and write results back only after
 * OK, partly to the caller's variables and partly to the shared MLPAConfig(). In the analysis
 * dialog, values travel as text in a field record between the options and the edits, while the
 * chosen method and the advanced switch decide which groups are visible.
 */
#include "modules/tracecompare/mlpa_qt/MLPASettingsDialogs.h"

#include "modules/tracecompare/engine/MLPASettings.h"
#include "modules/tracecompare/engine/TraceCompareRecords.h"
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
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>

namespace {

// No validator is attached, so any text can be typed; the number is checked only when the dialog
// is accepted.
QLineEdit *NumberEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setFixedWidth(60);
    return edit;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QLineEdit *edit) { return edit->text().toStdString(); }

// The least widths of the two panels; a panel whose captions need more in the
// dialog's font is as wide as they need.
constexpr int NormalWidth = 344;
constexpr int AdvancedWidth = 260;

} // namespace

// Creates the controls of both methods at once, measures the panels, connects the signals and then
// fills in the values. Later switching only hides or shows groups, so text typed for one method
// survives a change to the other.
TMLPAAnalysisSettingsDlg::TMLPAAnalysisSettingsDlg(QWidget *owner, const St_TraceCompareOption &options)
    : QDialog(owner)
{
    setObjectName("MLPAAnalysisSettingsDlg");
    setWindowTitle("MLPA Analysis Settings");
    auto *outer = new QVBoxLayout(this);
    auto *panels = new QHBoxLayout;
    outer->addLayout(panels);

    m_normal = new QWidget(this);
    m_normal->setObjectName("pnlNormal");
    auto *normal = new QVBoxLayout(m_normal);
    auto *methodBox = new QGroupBox(" Analysis Method ", m_normal);
    methodBox->setObjectName("rdgMLPACompareMethod");
    auto *methodRow = new QHBoxLayout(methodBox);
    m_method[0] = new QRadioButton("MLPA Ratio", methodBox);
    m_method[1] = new QRadioButton("MLPA Regression T-Dist", methodBox);
    for (QRadioButton *b : m_method) {
        methodRow->addWidget(b);
        // The clicked signal comes from user clicks and not from setChecked, which is why the
        // constructor calls MethodClick itself after filling.
        connect(b, &QRadioButton::clicked, this, [this] { MethodClick(); });
    }
    normal->addWidget(methodBox);

    m_ratioGroup = new QGroupBox("Settings - MLPA Ratio", m_normal);
    m_ratioGroup->setObjectName("gbRatioSettings");
    auto *ratioRow = new QHBoxLayout(m_ratioGroup);
    m_minRatio = NumberEdit(m_ratioGroup, "edMinRatio");
    m_maxRatio = NumberEdit(m_ratioGroup, "edMaxRatio");
    ratioRow->addWidget(new QLabel("Deletion <", m_ratioGroup));
    ratioRow->addWidget(m_minRatio);
    ratioRow->addWidget(new QLabel("<= Normal <=", m_ratioGroup));
    ratioRow->addWidget(m_maxRatio);
    ratioRow->addWidget(new QLabel("< Duplication", m_ratioGroup));
    normal->addWidget(m_ratioGroup);
    // Kept apart from the ratio group but shown and hidden together with it in MethodClick.
    m_controlGroup = new QGroupBox(m_normal);
    m_controlGroup->setObjectName("gbUseControl");
    auto *controlRow = new QHBoxLayout(m_controlGroup);
    m_useControl = new QCheckBox("Adjust by Control Probes", m_controlGroup);
    m_useControl->setObjectName("cbUseControl");
    controlRow->addWidget(m_useControl);
    normal->addWidget(m_controlGroup);

    m_regressionGroup = new QGroupBox("Settings - Regression", m_normal);
    m_regressionGroup->setObjectName("gbRegressionSettings");
    auto *regression = new QGridLayout(m_regressionGroup);
    // Radio buttons with the same parent exclude each other. These two sit in the regression
    // group, while the method and quantification pairs have boxes of their own, so the three
    // choices do not disturb one another.
    m_byControl = new QRadioButton("Use Control Probes", m_regressionGroup);
    m_byControl->setObjectName("rdByControl");
    m_byPopulation = new QRadioButton("Use Population", m_regressionGroup);
    m_byPopulation->setObjectName("rdByPopulation");
    regression->addWidget(m_byControl, 0, 0);
    regression->addWidget(m_byPopulation, 0, 1);
    m_confidence = NumberEdit(m_regressionGroup, "edConfidenceLimit");
    regression->addWidget(new QLabel("Confidence Limit:", m_regressionGroup), 1, 0);
    auto *confidenceRow = new QHBoxLayout;
    confidenceRow->addWidget(m_confidence);
    confidenceRow->addWidget(new QLabel("%", m_regressionGroup));
    confidenceRow->addStretch();
    regression->addLayout(confidenceRow, 1, 1);
    normal->addWidget(m_regressionGroup);

    auto *scoreRow = new QHBoxLayout;
    m_minScore = NumberEdit(m_normal, "edMinPeakScore");
    scoreRow->addWidget(new QLabel("Minimum Lane Score Threshold:", m_normal));
    scoreRow->addWidget(m_minScore);
    scoreRow->addStretch();
    normal->addLayout(scoreRow);
    normal->addStretch();
    panels->addWidget(m_normal);

    m_advancedPanel = new QGroupBox(" Advanced Settings:", this);
    m_advancedPanel->setObjectName("pnlAdvance");
    auto *advanced = new QVBoxLayout(m_advancedPanel);
    auto *quantifyBox = new QGroupBox("Quantification by", m_advancedPanel);
    quantifyBox->setObjectName("rdgQuantifyBy");
    auto *quantifyRow = new QHBoxLayout(quantifyBox);
    m_quantify[0] = new QRadioButton("Peak Height", quantifyBox);
    m_quantify[1] = new QRadioButton("Peak Area", quantifyBox);
    for (QRadioButton *b : m_quantify)
        quantifyRow->addWidget(b);
    advanced->addWidget(quantifyBox);
    // Holds all advanced settings that apply to regression only, so one call can hide them while
    // the quantification choice stays available for both methods.
    m_advancedRegression = new QWidget(m_advancedPanel);
    auto *advReg = new QVBoxLayout(m_advancedRegression);
    advReg->setContentsMargins(0, 0, 0, 0);
    auto *distanceRow = new QHBoxLayout;
    m_minDistanceOn = new QCheckBox("Min T-Distance", m_advancedRegression);
    m_minDistanceOn->setObjectName("cbMinDistance");
    m_minDistance = NumberEdit(m_advancedRegression, "edMinDistance");
    distanceRow->addWidget(m_minDistanceOn);
    distanceRow->addWidget(m_minDistance);
    distanceRow->addStretch();
    advReg->addLayout(distanceRow);
    m_outlier = new QCheckBox("Outlier Filter", m_advancedRegression);
    m_outlier->setObjectName("chkDecRegression");
    advReg->addWidget(m_outlier);
    m_outlierGroup = new QGroupBox(m_advancedRegression);
    m_outlierGroup->setObjectName("GroupBox2");
    auto *outlier = new QFormLayout(m_outlierGroup);
    m_outlierConfidence = NumberEdit(m_outlierGroup, "edDecConfidence");
    m_outlierProbes = NumberEdit(m_outlierGroup, "edDecGoodRatio");
    outlier->addRow("Confidence Limit: (%)", m_outlierConfidence);
    outlier->addRow("Number of used probes: (%)", m_outlierProbes);
    advReg->addWidget(m_outlierGroup);
    m_dosage = new QCheckBox("Min Dosage Range", m_advancedRegression);
    m_dosage->setObjectName("cbRegRatio");
    advReg->addWidget(m_dosage);
    m_dosageGroup = new QGroupBox(m_advancedRegression);
    m_dosageGroup->setObjectName("GroupBox3");
    auto *dosageRow = new QHBoxLayout(m_dosageGroup);
    m_minRegRatio = NumberEdit(m_dosageGroup, "edMinRegRatio");
    m_maxRegRatio = NumberEdit(m_dosageGroup, "edMaxRegRatio");
    dosageRow->addWidget(m_minRegRatio);
    dosageRow->addWidget(new QLabel("< Ratio < ", m_dosageGroup));
    dosageRow->addWidget(m_maxRegRatio);
    advReg->addWidget(m_dosageGroup);
    advanced->addWidget(m_advancedRegression);
    advanced->addStretch();
    panels->addWidget(m_advancedPanel);
    // Measured while the groups of both methods are in the layouts, so that
    // switching the method keeps the width.
    m_normalWidth = std::max(NormalWidth, m_normal->sizeHint().width());
    m_advancedWidth = std::max(AdvancedWidth, m_advancedPanel->sizeHint().width());
    // The widths are fixed so that ApplyMethodLayout can work out the dialog's width from them.
    m_normal->setFixedWidth(m_normalWidth);
    m_advancedPanel->setFixedWidth(m_advancedWidth);

    St_OkCancelRow buttons = MakeOkCancelRow("&OK", "&Cancel");
    m_advance = new QPushButton(this);
    m_advance->setObjectName("btnAdvance");
    // Inserted in front of the other items of the button row. Its caption is missing until
    // ApplyMethodLayout sets it.
    buttons.Layout->insertWidget(0, m_advance);
    outer->addLayout(buttons.Layout);
    // Both accept and reject end in the done() override, where the input is checked before the
    // dialog may close.
    connect(buttons.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_advance, &QPushButton::clicked, this, [this] {
        ShowAdvanced = !ShowAdvanced;
        ApplyMethodLayout();
    });
    // Keeps the edits of an optional setting disabled while its box is off. The signal fires only
    // on a change: a box starts unchecked, so filling it with false sends nothing, and the enabled
    // states are therefore also set directly below.
    connect(m_outlier, &QCheckBox::toggled, m_outlierGroup, &QWidget::setEnabled);
    connect(m_dosage, &QCheckBox::toggled, m_dosageGroup, &QWidget::setEnabled);
    connect(m_minDistanceOn, &QCheckBox::toggled, m_minDistance, &QWidget::setEnabled);

    // Filling.
    const St_MLPAAnalysisFields f = MLPAAnalysisFieldsOf(options);
    m_method[f.Method]->setChecked(true);
    // The clamp keeps the index inside the two buttons: a stored 3 selects Peak Area and a stored
    // -1 selects Peak Height.
    m_quantify[std::clamp(f.QuantifyBy, 0, 1)]->setChecked(true);
    m_minRatio->setText(Q(f.MinRatio));
    m_maxRatio->setText(Q(f.MaxRatio));
    m_useControl->setChecked(f.UseControl);
    (f.UsePopulation ? m_byPopulation : m_byControl)->setChecked(true);
    m_confidence->setText(Q(f.ConfidenceLimit));
    m_minScore->setText(Q(f.MinPeakScore));
    m_minDistanceOn->setChecked(f.MinDistanceOn);
    m_minDistance->setText(Q(f.MinDistance));
    // Needed for the case where the box is off from the start, as no toggled signal would then
    // disable the edit.
    m_minDistance->setEnabled(f.MinDistanceOn);
    m_outlier->setChecked(f.OutlierFilter);
    m_outlierGroup->setEnabled(f.OutlierFilter);
    m_outlierConfidence->setText(Q(f.OutlierConfidence));
    m_outlierProbes->setText(Q(f.OutlierProbes));
    m_dosage->setChecked(f.DosageRange);
    m_dosageGroup->setEnabled(f.DosageRange);
    m_minRegRatio->setText(Q(f.MinRegRatio));
    m_maxRegRatio->setText(Q(f.MaxRegRatio));
    // Must be set before MethodClick, which ends in ApplyMethodLayout and reads it there for the
    // panel, the width and the button caption.
    ShowAdvanced = MLPAConfig().IsAdvanceSetting;
    MethodClick();
}

// Shows either the regression group or the two ratio groups, then updates the advanced panel,
// whose content also depends on the method.
void TMLPAAnalysisSettingsDlg::MethodClick()
{
    const bool regression = m_method[1]->isChecked();
    m_regressionGroup->setVisible(regression);
    m_ratioGroup->setVisible(!regression);
    m_controlGroup->setVisible(!regression);
    ApplyMethodLayout();
}

// Brings the dialog in line with ShowAdvanced and the chosen method. Code that changes
// ShowAdvanced from outside has to call this afterwards, since the flag alone changes nothing on
// screen.
void TMLPAAnalysisSettingsDlg::ApplyMethodLayout()
{
    // Set even while the advanced panel is hidden, so the right content is there when the panel
    // opens.
    m_advancedRegression->setVisible(m_method[1]->isChecked());
    m_advancedPanel->setVisible(ShowAdvanced);
    // The added constants leave room around the panels. With both at their least widths this gives
    // 344 + 260 + 6 + 24 = 634 with the advanced panel and 344 + 2 + 18 = 364 without it.
    setFixedWidth(ShowAdvanced ? m_normalWidth + m_advancedWidth + 6 + 24 : m_normalWidth + 2 + 18);
    m_advance->setText(ShowAdvanced ? " << " : " >> ");
    m_advance->setToolTip(ShowAdvanced ? "Hide Advanced Settings" : "Show Advanced Settings");
}

// Reads every control, also those hidden by the method or disabled by their box, so the settings
// of the unused method are carried along. Numbers stay as typed text and may be invalid at this
// point.
St_MLPAAnalysisFields TMLPAAnalysisSettingsDlg::Fields() const
{
    St_MLPAAnalysisFields f;
    // One button of the pair is enough to decide: the second gives 1, anything else gives 0.
    f.Method = m_method[1]->isChecked() ? 1 : 0;
    f.QuantifyBy = m_quantify[1]->isChecked() ? 1 : 0;
    f.MinRatio = S(m_minRatio);
    f.MaxRatio = S(m_maxRatio);
    f.UseControl = m_useControl->isChecked();
    f.UsePopulation = m_byPopulation->isChecked();
    f.ConfidenceLimit = S(m_confidence);
    f.MinPeakScore = S(m_minScore);
    f.MinDistanceOn = m_minDistanceOn->isChecked();
    f.MinDistance = S(m_minDistance);
    f.OutlierFilter = m_outlier->isChecked();
    f.OutlierConfidence = S(m_outlierConfidence);
    f.OutlierProbes = S(m_outlierProbes);
    f.DosageRange = m_dosage->isChecked();
    f.MinRegRatio = S(m_minRegRatio);
    f.MaxRegRatio = S(m_maxRegRatio);
    return f;
}

// Maps a field reported by the check to its edit, so that done() can put the cursor there. A new
// checked field needs a case here, or its error message will appear without moving the focus.
QLineEdit *TMLPAAnalysisSettingsDlg::Edit(En_MLPAAnalysisField field) const
{
    using F = En_MLPAAnalysisField;
    switch (field) {
    case F::MinPeakScore: return m_minScore;
    case F::MinRatio: return m_minRatio;
    case F::MaxRatio: return m_maxRatio;
    case F::ConfidenceLimit: return m_confidence;
    case F::OutlierConfidence: return m_outlierConfidence;
    case F::OutlierProbes: return m_outlierProbes;
    case F::MinDistance: return m_minDistance;
    case F::MinRegRatio: return m_minRegRatio;
    case F::MaxRegRatio: return m_maxRegRatio;
    case F::None: break;
    }
    // Reached for None and for a value without a case, so callers must test for null.
    return nullptr;
}

// Stores the fields without checking them here; call it after the dialog was accepted, when done()
// has already checked the same values.
void TMLPAAnalysisSettingsDlg::GetSettings(St_TraceCompareOption &options) const
{
    StoreMLPAAnalysisFields(Fields(), options);
}

// OK, Cancel and Escape all arrive here. Only acceptance is checked, so a user can always cancel
// with invalid text in the edits.
void TMLPAAnalysisSettingsDlg::done(int result)
{
    if (result == QDialog::Accepted) {
        // The check works on a fresh copy of the fields and gives back the one that failed, or
        // None when all may be stored.
        if (const En_MLPAAnalysisField failed = CheckMLPAAnalysisFields(Fields());
            failed != En_MLPAAnalysisField::None) {
            ShowMessage(MLPAInvalidValueMessage, "Error", En_MsgIcon::Warning);
            if (QLineEdit *edit = Edit(failed))
                edit->setFocus();
            // Leaving without calling the base class keeps the dialog open, and exec() in the
            // caller goes on running.
            return;
        }
    }
    QDialog::done(result);
}

// Cancelling leaves the options untouched and also forgets a change of the advanced panel, since
// its state is written to the configuration only after OK.
bool ShowMLPAAnalysisSettings(St_TraceCompareOption &options, QWidget *parent)
{
    TMLPAAnalysisSettingsDlg dialog(parent, options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed by now but still exists as a local object, so its controls can be read.
    dialog.GetSettings(options);
    MLPAConfig().IsAdvanceSetting = dialog.ShowAdvanced;
    return true;
}

// Rows, columns and the statistics flag come from the caller, while the shift is read from the
// shared configuration.
TDlgMLPADisplaySetting::TDlgMLPADisplaySetting(QWidget *owner, int rows, int columns, bool statistics)
    : QDialog(owner)
{
    setObjectName("DlgMLPADisplaySetting");
    setWindowTitle("Display Options");
    auto *outer = new QVBoxLayout(this);
    auto *group = new QGroupBox("Chart Layout:", this);
    auto *form = new QGridLayout(group);
    m_shift = NumberEdit(group, "edRefSizeShift");
    form->addWidget(new QLabel("Ctrl/Sample Shift:", group), 0, 0);
    form->addWidget(m_shift, 0, 1);
    form->addWidget(new QLabel("bps (0.5 ~ 5bps)", group), 0, 2);
    m_rows = new QSpinBox(group);
    m_rows->setObjectName("speMaxRow");
    // The range is set before the value, which the spin box then limits: 8 rows become 5 and 0
    // becomes 1. The column box works the same way.
    m_rows->setRange(1, 5);
    m_rows->setValue(rows);
    m_columns = new QSpinBox(group);
    m_columns->setObjectName("speMaxCol");
    m_columns->setRange(1, 5);
    m_columns->setValue(columns);
    form->addWidget(new QLabel("Max Row:", group), 1, 0);
    form->addWidget(m_rows, 1, 1);
    form->addWidget(new QLabel("Max Column:", group), 2, 0);
    form->addWidget(m_columns, 2, 1);
    m_statistics = new QCheckBox("Show Statistics Information", group);
    m_statistics->setObjectName("cbIsShowStatisticsInfo");
    m_statistics->setChecked(statistics);
    form->addWidget(m_statistics, 3, 0, 1, 3);
    outer->addWidget(group);
    char shift[32];
    // The shift is shown with one decimal, so a stored 1.26 appears as 1.3. On OK the shown text
    // is checked, not the stored number, and finer digits are lost even if the user changes
    // nothing.
    std::snprintf(shift, sizeof shift, "%.1f", MLPAConfig().ReferenceSizeShift);
    m_shift->setText(shift);
    St_OkCancelRow buttons = MakeOkCancelRow();
    outer->addLayout(buttons.Layout);
    connect(buttons.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
}

// Works like the other dialog's done(): a refused shift shows its message, returns the focus to
// the edit and leaves the dialog open.
void TDlgMLPADisplaySetting::done(int result)
{
    if (result == QDialog::Accepted) {
        // An empty message means the text was accepted. This call is the only place where m_value
        // can change, so Shift() is meaningful only after a successful OK; before that it gives
        // the initial 2.0 and not the configured shift.
        const std::string message = CheckReferenceShift(m_shift->text().toStdString(), m_value);
        if (!message.empty()) {
            ShowMessage(message, "Error", En_MsgIcon::Warning);
            m_shift->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// The references serve as input and output: they fill the dialog and are overwritten only after
// OK, so cancelling keeps the caller's values and the configured shift.
bool ShowMLPADisplaySettings(int &rows, int &columns, bool &statistics, QWidget *parent)
{
    TDlgMLPADisplaySetting dialog(parent, rows, columns, statistics);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rows = dialog.RowsEdit()->value();
    columns = dialog.ColumnsEdit()->value();
    statistics = dialog.StatisticsBox()->isChecked();
    // Written to the shared configuration and not returned, so a caller that needs the new shift
    // has to read it there.
    MLPAConfig().ReferenceSizeShift = dialog.Shift();
    return true;
}
