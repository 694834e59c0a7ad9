/*
 * Builds the four option dialogs of an MS-MLPA run and the table of functions through which the
 * run opens them. A dialog's constructor copies the current settings into its widgets, and a
 * wrapper function runs it modally and writes the widgets back only after it was accepted, so
 * cancelling leaves the caller's settings alone. The analysis and display dialogs also check their
 * typed numbers in done(), before an accepted close goes through. MSMLPADialogs() hands out one
 * shared, changeable table, so a replaced entry affects every later caller.
 */
#include "modules/instability/msmlpa_qt/MSMLPADialogs.h"

#include "analysis/text/TextConvert.h"
#include "app/dialogs_qt/SmallDialogs.h"
#include "modules/instability/msmlpa/MSMLPADialogLogic.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa/MSMLPAReport.h"
#include "modules/instability/msmlpa/MSMLPASettings.h"
#include "modules/instability/msmlpa_print/MSMLPAPrintOption.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/DialogWidth.h"

#include <QButtonGroup>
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

// Builds a titled box of radio buttons and writes their pointers to out, which must have room for
// count entries. The box owns the buttons, the grid and the button group, and the group keeps the
// choice exclusive. Position k goes to row k / columns and column k % columns, so two items with
// columns = 2 land at (0,0) and (0,1), side by side, while the default of 1 stacks them.
QGroupBox *RadioGroup(const char *title, const char *const *items, int count, QRadioButton **out, QWidget *parent,
                      int columns = 1)
{
    auto *box = new QGroupBox(title, parent);
    auto *grid = new QGridLayout(box);
    auto *group = new QButtonGroup(box);
    for (int k = 0; k < count; ++k) {
        out[k] = new QRadioButton(items[k], box);
        group->addButton(out[k], k);
        grid->addWidget(out[k], k / columns, k % columns);
    }
    return box;
}

// Gives the index of the first checked button. When none is checked the result is 0, the same as
// for the first choice, so a caller cannot tell the two apart; the constructors here check one
// button in each group beforehand.
int Checked(QRadioButton *const *buttons, int count)
{
    for (int k = 0; k < count; ++k)
        if (buttons[k]->isChecked())
            return k;
    return 0;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }

// The stretch comes first and takes the spare width, which pushes the buttons to the right edge.
// The row belongs to the given layout afterwards, so the returned pointer must not be deleted.
QHBoxLayout *ButtonRow(QVBoxLayout *layout, std::initializer_list<QPushButton *> buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton *b : buttons)
        row->addWidget(b);
    layout->addLayout(row);
    return row;
}

} // namespace

// Analysis settings.

TDlgMSMLPA_AnalysisSettings::TDlgMSMLPA_AnalysisSettings(const St_MSMLPA_Options &options, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle("MSMLPA Analysis Settings");
    setObjectName("DlgMSMLPA_AnalysisSettings");
    auto *layout = new QVBoxLayout(this);
    auto *file = new QHBoxLayout;
    file->addWidget(new QLabel("Group File:", this));
    edtFileName = new QLineEdit(Q(options.GroupFileName), this);
    edtFileName->setObjectName("edtFileName");
    btnOpenFile = new QPushButton("...", this);
    file->addWidget(edtFileName, 1);
    file->addWidget(btnOpenFile);
    layout->addLayout(file);
    static const char *const quantities[2] = {"Peak Height", "Peak Area"};
    layout->addWidget(RadioGroup("Quantification", quantities, 2, rdgQuantifyBy, this, 2));
    layout->addWidget(RadioGroup("MS-MLPA Analysis Type", MethylationAnalysisTypeNames, 2, rdgMSMLPAType, this, 2));

    // Each analysis type has its own ratio box. Both are built and filled whatever the type is,
    // and rdgMSMLPATypeClick shows one of them at a time, so switching the type back and forth
    // keeps what was typed.
    grpPeakRatio_Prom = new QGroupBox("Peak Ratios", this);
    auto *prom = new QHBoxLayout(grpPeakRatio_Prom);
    edMetRatio_Prom = new QLineEdit(grpPeakRatio_Prom);
    edMetRatio_Prom->setObjectName("edMetRatio_Prom");
    prom->addWidget(new QLabel("Normal   <=", grpPeakRatio_Prom));
    prom->addWidget(edMetRatio_Prom);
    prom->addWidget(new QLabel("<   Methylated", grpPeakRatio_Prom));
    grpPeakRatio_Geno = new QGroupBox("Peak Ratios", this);
    auto *geno = new QHBoxLayout(grpPeakRatio_Geno);
    ed0Allele = new QLineEdit(grpPeakRatio_Geno);
    ed0Allele->setObjectName("ed0Allele");
    ed2Allele = new QLineEdit(grpPeakRatio_Geno);
    ed2Allele->setObjectName("ed2Allele");
    geno->addWidget(new QLabel("0 Alleles < ", grpPeakRatio_Geno));
    geno->addWidget(ed0Allele);
    geno->addWidget(new QLabel("<= Normal <=", grpPeakRatio_Geno));
    geno->addWidget(ed2Allele);
    geno->addWidget(new QLabel("< Other", grpPeakRatio_Geno));
    layout->addWidget(grpPeakRatio_Prom);
    layout->addWidget(grpPeakRatio_Geno);
    chkAdjustByControl = new QCheckBox("Adjust by Control", this);
    chkSlopeCorrect = new QCheckBox("Auto Slope Correction", this);
    layout->addWidget(chkAdjustByControl);
    layout->addWidget(chkSlopeCorrect);
    Button1 = new QPushButton("Ok", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("Cancel", this);
    ButtonRow(layout, {Button1, Button2});

    // Index 1 stands for genomic imprinting and index 0 for any other type. Store writes the index
    // itself back as the type, so the order of the buttons must agree with the values of the type.
    rdgMSMLPAType[options.AnalysisType == matGenomicImprinting ? 1 : 0]->setChecked(true);
    rdgQuantifyBy[options.QuantifyByMethod == 1 ? 1 : 0]->setChecked(true);
    edMetRatio_Prom->setText(Q(FloatToText(options.Prom_MinMetRatio, 2)));
    ed0Allele->setText(Q(FloatToText(options.Geno_Max0AlleleRatio, 2)));
    ed2Allele->setText(Q(FloatToText(options.Geno_Min2AlleleRatio, 2)));
    chkAdjustByControl->setChecked(options.IsAdjustByControl);
    chkSlopeCorrect->setChecked(options.DoSlopeCorrection);

    // The file dialog is reached through the shared table so that it can be replaced. An empty
    // name means it was cancelled, and the path already in the field then stays.
    connect(btnOpenFile, &QPushButton::clicked, this, [this] {
        const std::string name = MSMLPADialogs().OpenGroupFile(this);
        if (!name.empty())
            edtFileName->setText(Q(name));
    });
    // A change of type toggles two buttons, one off and one on, so the handler runs twice. That
    // does no harm because it reads the current state instead of relying on which button sent the
    // signal.
    for (QRadioButton *b : rdgMSMLPAType)
        connect(b, &QRadioButton::toggled, this, [this] { rdgMSMLPATypeClick(); });
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // The initial choice was made before the signals were connected, so the boxes have to be
    // brought in line with it once by hand; without this call both would be visible at first.
    rdgMSMLPATypeClick();
}

void TDlgMSMLPA_AnalysisSettings::rdgMSMLPATypeClick()
{
    const bool imprinting = rdgMSMLPAType[1]->isChecked();
    grpPeakRatio_Geno->setVisible(imprinting);
    grpPeakRatio_Prom->setVisible(!imprinting);
}

// Passes all three ratio texts to the check, whichever box is visible. On a failure it reports the
// error and moves the focus to the field at fault.
bool TDlgMSMLPA_AnalysisSettings::FormCloseQuery()
{
    const St_MSMLPARatioCheck check = CheckMSMLPARatios(edMetRatio_Prom->text().toStdString(),
                                                        ed0Allele->text().toStdString(),
                                                        ed2Allele->text().toStdString());
    if (check.IsValid())
        return true;
    ShowError(MSMLPAInvalidValueText);
    // Check.Failed is used as an index, so this array must keep the order of its values: promoter
    // ratio, zero-allele ratio, two-allele ratio.
    QLineEdit *const edits[3] = {edMetRatio_Prom, ed0Allele, ed2Allele};
    edits[int(check.Failed)]->setFocus();
    return false;
}

// QDialog sends both accept() and reject() through done(), so this is the one place that can hold
// back an OK. Returning without calling the base keeps the dialog open with its input; a cancel
// skips the check, so bad input never prevents leaving.
void TDlgMSMLPA_AnalysisSettings::done(int result)
{
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

// Reads the ratio texts again instead of keeping the numbers from the closing check. It therefore
// counts on having been accepted first, since check.IsValid() is not looked at here. All three
// ratios are stored, including the pair or the single one that belongs to the type not chosen.
void TDlgMSMLPA_AnalysisSettings::Store(St_MSMLPA_Options &options) const
{
    const St_MSMLPARatioCheck check = CheckMSMLPARatios(edMetRatio_Prom->text().toStdString(),
                                                        ed0Allele->text().toStdString(),
                                                        ed2Allele->text().toStdString());
    options.GroupFileName = edtFileName->text().toStdString();
    options.AnalysisType = uint8_t(Checked(rdgMSMLPAType, 2));
    options.QuantifyByMethod = Checked(rdgQuantifyBy, 2);
    // Both members receive the same index, 0 for peak height and 1 for peak area, and have to be
    // changed together.
    options.QuantifyBy = options.QuantifyByMethod;
    options.Prom_MinMetRatio = check.Promoter;
    options.Geno_Max0AlleleRatio = check.ZeroAllele;
    options.Geno_Min2AlleleRatio = check.TwoAllele;
    options.IsAdjustByControl = chkAdjustByControl->isChecked();
    options.DoSlopeCorrection = chkSlopeCorrect->isChecked();
}

// The options are written only after an accepted close, at which point done() has already passed
// the ratios.
bool ShowMSMLPAAnalysisSettings(St_MSMLPA_Options &options, QWidget *parent)
{
    TDlgMSMLPA_AnalysisSettings dialog(options, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(options);
    return true;
}

// Display settings.

TDlgMSMLPA_DisplaySettings::TDlgMSMLPA_DisplaySettings(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("MS-MLPA Display Settings");
    setObjectName("DlgMSMLPA_DisplaySettings");
    const St_MSMLPA_DisplaySettings s = LoadMSMLPADisplaySettings();
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    speMaxRow = new QSpinBox(this);
    speMaxCol = new QSpinBox(this);
    // The range is set before the values because a spin box forces setValue into the range in
    // force. A stored 0 thus appears as 1, and a value above MSMLPAPlotGridMaximum appears as that
    // maximum.
    for (QSpinBox *spin : {speMaxRow, speMaxCol})
        spin->setRange(1, MSMLPAPlotGridMaximum);
    speMaxRow->setValue(s.PlotMaxRow);
    speMaxCol->setValue(s.PlotMaxCol);
    grid->addWidget(new QLabel("Max Row:", this), 0, 0);
    grid->addWidget(speMaxRow, 0, 1);
    grid->addWidget(new QLabel("Max Column:", this), 1, 0);
    grid->addWidget(speMaxCol, 1, 1);
    layout->addLayout(grid);
    auto *box = new QGroupBox("Chart Layout:", this);
    auto *row = new QHBoxLayout(box);
    edRefSizeShift = new QLineEdit(Q(FloatToText(s.ReferenceSizeShift, 1)), box);
    edRefSizeShift->setObjectName("edRefSizeShift");
    row->addWidget(new QLabel("Ctrl/Sample Shift:", box));
    row->addWidget(edRefSizeShift);
    row->addWidget(new QLabel("bps (0 ~ 5bps)", box));
    layout->addWidget(box);
    OKBtn = new QPushButton("OK", this);
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton("Cancel", this);
    ButtonRow(layout, {OKBtn, CancelBtn});
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// An empty message from the check means the text is acceptable. Shift is handed to the check to
// receive the number, so it is meaningful only after this has returned true; until then it may
// still be its initial 0.
bool TDlgMSMLPA_DisplaySettings::FormCloseQuery()
{
    const std::string message = CheckMSMLPAShift(edRefSizeShift->text().toStdString(), Shift);
    if (message.empty())
        return true;
    ShowError(message);
    edRefSizeShift->setFocus();
    return false;
}

// Checks on OK only, as in the analysis settings. Since accepting passes through FormCloseQuery,
// Shift is filled by the time exec() reports Accepted.
void TDlgMSMLPA_DisplaySettings::done(int result)
{
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    QDialog::done(result);
}

bool ShowMSMLPADisplaySettings(QWidget *parent)
{
    TDlgMSMLPA_DisplaySettings dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Starts from the stored settings and replaces just the three values the dialog edits, so any
    // other member is written back unchanged.
    St_MSMLPA_DisplaySettings s = LoadMSMLPADisplaySettings();
    s.ReferenceSizeShift = dialog.Shift;
    s.PlotMaxRow = dialog.speMaxRow->value();
    s.PlotMaxCol = dialog.speMaxCol->value();
    StoreMSMLPADisplaySettings(s);
    return true;
}

// Report options.

TDlgMSMLPA_ReportOption::TDlgMSMLPA_ReportOption(const St_MSMLPA_ReportSettings &settings, uint8_t analysisType,
                                                 QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle(Q(MSMLPAReportOptionCaption(analysisType)));
    setObjectName("DlgMSMLPA_ReportOption");
    auto *layout = new QVBoxLayout(this);
    auto *contents = new QGroupBox(" Report Contents", this);
    auto *column = new QVBoxLayout(contents);
    chkShowClassification = new QCheckBox(Q(MSMLPAStatusCaption(analysisType)), contents);
    chkRatio = new QCheckBox("Peak Ratio", contents);
    chkShowNormal = new QCheckBox("Show Normal Peaks", contents);
    chkShowRatioInPercentage = new QCheckBox("Show Ratio in Percentage", contents);
    for (QCheckBox *c : {chkShowClassification, chkRatio, chkShowNormal, chkShowRatioInPercentage})
        column->addWidget(c);
    layout->addWidget(contents);
    static const char *const orientations[2] = {"Horizontal", "Vertical"};
    layout->addWidget(RadioGroup("Orientation", orientations, 2, rdgOrientation, this, 2));
    Button1 = new QPushButton("&Ok", this);
    Button1->setDefault(true);
    Button2 = new QPushButton("&Cancel", this);
    ButtonRow(layout, {Button1, Button2});
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    chkShowNormal->setChecked(settings.ShowNormal);
    chkShowClassification->setChecked(settings.ShowStatus);
    chkRatio->setChecked(settings.ShowRatio);
    chkShowRatioInPercentage->setChecked(settings.ShowRatioInPercentage);
    rdgOrientation[settings.Vertical ? 1 : 0]->setChecked(true);
    FitWidthToTitle(*this);
}

// The orientation is a single flag: button 1 is vertical, and anything else counts as horizontal.
void TDlgMSMLPA_ReportOption::Store(St_MSMLPA_ReportSettings &settings) const
{
    settings.ShowNormal = chkShowNormal->isChecked();
    settings.ShowStatus = chkShowClassification->isChecked();
    settings.ShowRatio = chkRatio->isChecked();
    settings.ShowRatioInPercentage = chkShowRatioInPercentage->isChecked();
    settings.Vertical = rdgOrientation[1]->isChecked();
}

// The settings serve as the starting values and, after OK, as the result; on cancel they are not
// touched.
bool EditMSMLPAReportSettings(St_MSMLPA_ReportSettings &settings, uint8_t analysisType, QWidget *parent)
{
    TDlgMSMLPA_ReportOption dialog(settings, analysisType, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.Store(settings);
    return true;
}

// Print options.

TDlgMSMLPAPrintOption::TDlgMSMLPAPrintOption(const St_MSMLPA_PrintOption &option, bool fullMode, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle("MS-MLPA Print");
    setObjectName("DlgMSMLPAPrintOption");
    St_MSMLPAPrintDialogState state;
    state.Load(option);
    m_names = state.SampleNames;
    m_flags = state.SampleFlags;
    auto *layout = new QVBoxLayout(this);
    auto *samplesRow = new QHBoxLayout;
    static const char *const samples[2] = {"All Samples", "Selected Samples"};
    samplesRow->addWidget(RadioGroup("Samples", samples, 2, rgSamples, this), 1);
    btnSelectSamples = new QPushButton("...", this);
    btnSelectSamples->setToolTip("Select Samples");
    btnSelectSamples->setObjectName("btnSelectSamples");
    btnSelectMarker = new QPushButton("...", this);
    btnSelectMarker->setToolTip("Select Markers");
    btnSelectMarker->hide();
    btnSelectMarker->setEnabled(false);
    samplesRow->addWidget(btnSelectSamples);
    layout->addLayout(samplesRow);
    layout->addWidget(RadioGroup("Sort Probe", MSMLPAProbeOrderNames, 2, rdgSortProbe, this, 2));
    btnPreview = new QPushButton(fullMode ? "&Preview" : "&OK", this);
    btnPreview->setDefault(true);
    // Printing goes through the preview's own print command.
    btnPrint = new QPushButton("&Ok      ", this);
    btnPrint->setEnabled(false);
    btnPrint->setVisible(fullMode);
    BitBtn1 = new QPushButton("&Cancel", this);
    ButtonRow(layout, {btnPreview, btnPrint, BitBtn1});
    // Values outside 0 and 1 still select a button, but not on the same side: a SamplesMode of 2
    // falls back to "All Samples", while a ProbeOrder of 2 selects the second order.
    rgSamples[state.SamplesMode == 1 ? 1 : 0]->setChecked(true);
    rdgSortProbe[state.ProbeOrder == 0 ? 0 : 1]->setChecked(true);
    connect(btnSelectSamples, &QPushButton::clicked, this, [this] { btnSelectSamplesClick(); });
    // The result is recorded before accept() ends the dialog, because Store uses it both as the
    // sign that a button was used and as the output to write.
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        m_result = 0;
        accept();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        m_result = 1;
        accept();
    });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
}

// Opening the sample list implies "Selected Samples", so that choice is made first and remains
// even if the list is closed without a change.
void TDlgMSMLPAPrintOption::btnSelectSamplesClick()
{
    rgSamples[1]->setChecked(true);
    ShowMultiSelectDialog(m_names, m_flags, this);
}

// Refuses to write while m_result is still -1, which is the state after a cancel. Otherwise it
// gathers the choices in a fresh dialog state, which writes them into the option together with the
// result, 0 for the preview or 1 for print.
bool TDlgMSMLPAPrintOption::Store(St_MSMLPA_PrintOption &option) const
{
    if (m_result < 0)
        return false;
    St_MSMLPAPrintDialogState state;
    state.SamplesMode = Checked(rgSamples, 2);
    state.ProbeOrder = Checked(rdgSortProbe, 2);
    state.SampleFlags = m_flags;
    state.Store(option, uint8_t(m_result));
    return true;
}

bool EditMSMLPAPrintOption(St_MSMLPA_PrintOption &option, bool fullMode, QWidget *parent)
{
    TDlgMSMLPAPrintOption dialog(option, fullMode, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return dialog.Store(option);
}

namespace {

// Qt returns a null string when the dialog is cancelled, which becomes the empty std::string that
// the caller takes as "no file chosen".
std::string OpenGroupFileDialog(QWidget *parent)
{
    return QFileDialog::getOpenFileName(parent, "Open MSI Group File", QString(), "TXT File (*.txt)").toStdString();
}

} // namespace

// The table is built on the first call and lives until the program ends. Its entries are given by
// position and must follow the member order of St_MSMLPADialogs. Window and Print start empty, and
// calling an empty std::function throws, so a caller has to test them or fill them first.
St_MSMLPADialogs &MSMLPADialogs()
{
    static St_MSMLPADialogs dialogs{ShowMSMLPAAnalysisSettings, ShowMSMLPADisplaySettings, EditMSMLPAReportSettings,
                                    EditMSMLPAPrintOption,      nullptr,                   OpenGroupFileDialog,
                                    nullptr};
    return dialogs;
}
