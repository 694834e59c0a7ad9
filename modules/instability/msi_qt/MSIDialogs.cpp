/*
 * Builds four modal dialogs in code and moves their values between widgets and plain records. Free
 * functions construct a dialog, load it, run it and report whether it was accepted. The analysis
 * and display dialogs check their input in done(), before closing, so a bad value can keep them
 * open. The display dialog also stores its values there, while the other three are stored by their
 * free function after exec() returns. ChooseFile and SelectItems hold the nested dialogs as
 * replaceable functions.
 */
#include "modules/instability/msi_qt/MSIDialogs.h"

#include "app/dialogs_qt/SmallDialogs.h"
#include "modules/instability/msi/MSIReport.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }
std::string S(const QString &text) { return text.toStdString(); }

QLineEdit *NewEdit(QWidget *parent, const char *name)
{
    // The object name lets the widget be looked up with findChild; callers pass the name of the
    // member that holds it.
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    return edit;
}

QCheckBox *NewCheck(QWidget *parent, const char *name, const char *caption)
{
    auto *check = new QCheckBox(caption, parent);
    check->setObjectName(name);
    return check;
}

// "&Ok"/"&Cancel" style rows keep the dialogs' own captions.
St_OkCancelRow AddButtons(QDialog *dialog, QVBoxLayout *layout, const char *ok, const char *cancel)
{
    St_OkCancelRow row = MakeOkCancelRow(ok, cancel);
    layout->addLayout(row.Layout);
    // accept() and reject() both go through the virtual done(), so a dialog that overrides it can
    // still refuse this OK.
    QObject::connect(row.Ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(row.Cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

std::string ChooseGroupFile(QWidget *owner)
{
    QFileDialog dialog(owner, "Open MSI Group File", QString(), "TXT File (*.txt)");
    dialog.setDefaultSuffix("txt");
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Accepting without a selected file is treated like a cancel: both return an empty string,
    // which btnOpenFileClick takes as "leave the edit alone".
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? S(dialog.selectedFiles().front())
               : std::string();
}

} // namespace

// ---- analysis settings ----

TMSIAnalysisSettingsDlg::TMSIAnalysisSettingsDlg(QWidget *parent) : QDialog(parent), ChooseFile(ChooseGroupFile)
{
    setWindowTitle("MSI Analysis Settings");
    setObjectName("MSIAnalysisSettingsDlg");
    auto *layout = new QVBoxLayout(this);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel("Group File:", this));
    edtFileName = NewEdit(this, "edtFileName");
    fileRow->addWidget(edtFileName, 1);
    btnOpenFile = new QToolButton(this);
    btnOpenFile->setObjectName("btnOpenFile");
    btnOpenFile->setText("...");
    fileRow->addWidget(btnOpenFile);
    layout->addLayout(fileRow);

    auto *scoreRow = new QHBoxLayout;
    scoreRow->addWidget(new QLabel("MSI Score (Log2)   <", this));
    edtMinRatio = NewEdit(this, "edtMinRatio");
    scoreRow->addWidget(edtMinRatio);
    scoreRow->addWidget(new QLabel("or   >", this));
    edtMaxRatio = NewEdit(this, "edtMaxRatio");
    scoreRow->addWidget(edtMaxRatio);
    layout->addLayout(scoreRow);

    // The doubled ampersand shows as a single one; a lone ampersand would be taken as a shortcut
    // marker.
    auto *quantify = new QGroupBox("Quantification && Normalization", this);
    auto *quantifyRow = new QHBoxLayout(quantify);
    rdgQuantifyBy = new QButtonGroup(this);
    // The button ids follow the order of the captions: Peak Height is 0 and Peak Area is 1. Load
    // and Form exchange these ids as QuantifyBy, so reordering the captions would change the
    // meaning of that value.
    int index = 0;
    for (const char *caption : {"Peak Height", "Peak Area"}) {
        auto *button = new QRadioButton(caption, quantify);
        rdgQuantifyBy->addButton(button, index++);
        quantifyRow->addWidget(button);
    }
    layout->addWidget(quantify);

    auto *call = new QGroupBox("Allele Call", this);
    auto *callForm = new QVBoxLayout(call);
    callForm->addWidget(new QLabel("Peak Detection Threshold", call));
    auto *intensityRow = new QHBoxLayout;
    intensityRow->addWidget(new QLabel("Intensity >", call));
    edtMinIntensity = NewEdit(call, "edtMinIntensity");
    intensityRow->addWidget(edtMinIntensity);
    callForm->addLayout(intensityRow);
    auto *percentRow = new QHBoxLayout;
    percentRow->addWidget(new QLabel("Local Region > ", call));
    edtMinPercent = NewEdit(call, "edtMinPercent");
    percentRow->addWidget(edtMinPercent);
    percentRow->addWidget(new QLabel("%  Local Max", call));
    callForm->addLayout(percentRow);
    cbFilterStutter = NewCheck(call, "cbFilterStutter", "Stutter Peak Filter (%)");
    callForm->addWidget(cbFilterStutter);
    auto *stutterRow = new QHBoxLayout;
    stutterRow->addWidget(new QLabel("Left:", call));
    edtLeftStutterRatio = NewEdit(call, "edtLeftStutterRatio");
    stutterRow->addWidget(edtLeftStutterRatio);
    stutterRow->addWidget(new QLabel("Right:", call));
    edtRightStutterRatio = NewEdit(call, "edtRightStutterRatio");
    stutterRow->addWidget(edtRightStutterRatio);
    callForm->addLayout(stutterRow);
    layout->addWidget(call);
    chkShowLoss = NewCheck(this, "chkShowLoss", "Show Loss in Histogram");
    layout->addWidget(chkShowLoss);

    const St_OkCancelRow row = AddButtons(this, layout, "Ok", "Cancel");
    btnOk = row.Ok;
    btnCancel = row.Cancel;
    // toggled also fires when code changes the state, so the stutter edits follow setChecked as
    // well as the mouse.
    connect(cbFilterStutter, &QCheckBox::toggled, this, [this] { cbFilterStutterClick(); });
    connect(btnOpenFile, &QToolButton::clicked, this, [this] { btnOpenFileClick(); });
}

void TMSIAnalysisSettingsDlg::Load(const St_MSIOptions &options)
{
    // The form turns the options into the texts the edits show; this dialog does no number
    // formatting of its own.
    St_MSIAnalysisSettingsForm form;
    form.Load(options);
    edtFileName->setText(Q(form.GroupFile));
    edtMinRatio->setText(Q(form.MinRatio));
    edtMaxRatio->setText(Q(form.MaxRatio));
    // button() returns null for an id other than 0 or 1, and the radio buttons are then left as
    // they were.
    if (QAbstractButton *button = rdgQuantifyBy->button(form.QuantifyBy))
        button->setChecked(true);
    edtMinIntensity->setText(Q(form.MinIntensity));
    edtMinPercent->setText(Q(form.MinPercent));
    cbFilterStutter->setChecked(form.FilterStutter);
    edtLeftStutterRatio->setText(Q(form.LeftStutter));
    edtRightStutterRatio->setText(Q(form.RightStutter));
    chkShowLoss->setChecked(form.ShowLoss);
    // Needed although toggled is connected: the box starts unchecked, so loading a false
    // FilterStutter changes nothing, sends no signal and would leave both ratio edits enabled.
    cbFilterStutterClick();
}

St_MSIAnalysisSettingsForm TMSIAnalysisSettingsDlg::Form() const
{
    // Builds a new form from the widgets on each call. The numbers stay as typed text here, so a
    // form can hold invalid input until FirstInvalidField has passed it.
    St_MSIAnalysisSettingsForm form;
    form.GroupFile = S(edtFileName->text());
    form.MinRatio = S(edtMinRatio->text());
    form.MaxRatio = S(edtMaxRatio->text());
    // checkedId() is -1 while neither button is checked; std::max turns that into 0, Peak Height.
    form.QuantifyBy = std::max(0, rdgQuantifyBy->checkedId());
    form.MinIntensity = S(edtMinIntensity->text());
    form.MinPercent = S(edtMinPercent->text());
    form.FilterStutter = cbFilterStutter->isChecked();
    form.LeftStutter = S(edtLeftStutterRatio->text());
    form.RightStutter = S(edtRightStutterRatio->text());
    form.ShowLoss = chkShowLoss->isChecked();
    return form;
}

// Leads from a failed check back to the edit to correct, for example from MinPercent to
// edtMinPercent. The result is null for None, so a caller must rule that out before using the
// pointer, as done() does.
QLineEdit *TMSIAnalysisSettingsDlg::EditOf(En_MSISettingsField field) const
{
    switch (field) {
    case En_MSISettingsField::MinIntensity: return edtMinIntensity;
    case En_MSISettingsField::MinPercent: return edtMinPercent;
    case En_MSISettingsField::MinRatio: return edtMinRatio;
    case En_MSISettingsField::MaxRatio: return edtMaxRatio;
    case En_MSISettingsField::LeftStutter: return edtLeftStutterRatio;
    case En_MSISettingsField::RightStutter: return edtRightStutterRatio;
    case En_MSISettingsField::None: break;
    }
    return nullptr;
}

void TMSIAnalysisSettingsDlg::done(int result)
{
    // Only an accepted result is checked, so Cancel works whatever the edits contain.
    if (result == QDialog::Accepted) {
        const En_MSISettingsField failed = Form().FirstInvalidField();
        if (failed != En_MSISettingsField::None) {
            ShowError(MSIInvalidValueMessage);
            EditOf(failed)->setFocus();
            // Returning without calling QDialog::done leaves the dialog visible and its exec()
            // loop running, with the cursor in the first edit that failed.
            return;
        }
    }
    QDialog::done(result);
}

void TMSIAnalysisSettingsDlg::cbFilterStutterClick()
{
    // Disabling an edit keeps its text, and Form() still reads it, so the ratios survive switching
    // the filter off and on.
    edtLeftStutterRatio->setEnabled(cbFilterStutter->isChecked());
    edtRightStutterRatio->setEnabled(cbFilterStutter->isChecked());
}

void TMSIAnalysisSettingsDlg::btnOpenFileClick()
{
    // An empty ChooseFile acts like a cancelled choice, because calling an empty std::function
    // would throw.
    const std::string path = ChooseFile ? ChooseFile(this) : std::string();
    if (!path.empty())
        edtFileName->setText(Q(path));
}

bool ShowMSIAnalysisSettings(St_MSIOptions &options, QWidget *parent)
{
    TMSIAnalysisSettingsDlg dialog(parent);
    dialog.Load(options);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The dialog is closed but still exists, so its widgets can be read. On cancel this is not
    // reached and options keeps its old values.
    dialog.Form().Store(options);
    return true;
}

// ---- display settings ----

TDlgMSIDisplaySettings::TDlgMSIDisplaySettings(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("MSI Display Settings");
    setObjectName("DlgMSIDisplaySettings");
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox("Chart Layout:", this);
    auto *column = new QVBoxLayout(group);
    auto *shiftRow = new QHBoxLayout;
    shiftRow->addWidget(new QLabel("Ctrl/Sample Shift:", group));
    edRefSizeShift = NewEdit(group, "edRefSizeShift");
    shiftRow->addWidget(edRefSizeShift);
    shiftRow->addWidget(new QLabel("bps (0 ~ 5bps)", group));
    column->addLayout(shiftRow);
    cbAdjustReference = NewCheck(group, "cbAdjustReference", "Peak Normalization");
    column->addWidget(cbAdjustReference);
    layout->addWidget(group);
    const St_OkCancelRow row = AddButtons(this, layout, "OK", "Cancel");
    btnOk = row.Ok;
    btnCancel = row.Cancel;
}

void TDlgMSIDisplaySettings::Load()
{
    // Takes no record from the caller: the form fetches the current display settings itself, and
    // its Store in done() is the counterpart.
    St_MSIDisplayForm form;
    form.Load();
    edRefSizeShift->setText(Q(form.Shift));
    cbAdjustReference->setChecked(form.AdjustReference);
}

void TDlgMSIDisplaySettings::done(int result)
{
    if (result == QDialog::Accepted) {
        St_MSIDisplayForm form;
        form.Shift = S(edRefSizeShift->text());
        form.AdjustReference = cbAdjustReference->isChecked();
        // Check() returns the text to show, or an empty string when the input is acceptable. The
        // form must pass it before Store() runs.
        const std::string message = form.Check();
        if (!message.empty()) {
            ShowError(message);
            edRefSizeShift->setFocus();
            return;
        }
        // Stored before the dialog closes, so ShowMSIDisplaySettings has nothing left to copy and
        // only reports the result.
        form.Store();
    }
    QDialog::done(result);
}

bool ShowMSIDisplaySettings(QWidget *parent)
{
    TDlgMSIDisplaySettings dialog(parent);
    dialog.Load();
    // True means that done() has already stored the new settings; the caller need only refresh
    // what depends on them.
    return dialog.exec() == QDialog::Accepted;
}

// ---- report options ----

TDlgMSIReportOption::TDlgMSIReportOption(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("MSI Report Option");
    setObjectName("DlgMSIReportOption");
    auto *layout = new QVBoxLayout(this);
    chkByPanel = NewCheck(this, "chkByPanel", "Abide By Panel");
    layout->addWidget(chkByPanel);
    auto *peaks = new QGroupBox("Output Status Peaks", this);
    auto *peakColumn = new QVBoxLayout(peaks);
    // The member names differ from the record's fields: Lack stands for ShowLoss, Equal for
    // ShowEquivalent and Additional for ShowGain.
    chkShowLack = NewCheck(peaks, "chkShowLack", "Loss");
    chkShowEqual = NewCheck(peaks, "chkShowEqual", "Equivalent");
    chkShowAdditional = NewCheck(peaks, "chkShowAdditional", "Gain");
    for (QCheckBox *check : {chkShowLack, chkShowEqual, chkShowAdditional})
        peakColumn->addWidget(check);
    layout->addWidget(peaks);
    auto *contents = new QGroupBox(" Report Contents", this);
    auto *contentColumn = new QVBoxLayout(contents);
    chkShowClassification = NewCheck(contents, "chkShowClassification", "Status (-1; 0; 1)");
    // Checked and disabled, so the user sees it as a fixed part of the report. Neither Load nor
    // Store touches it.
    chkShowClassification->setChecked(true);
    chkShowClassification->setEnabled(false);
    contentColumn->addWidget(chkShowClassification);
    layout->addWidget(contents);
    const St_OkCancelRow row = AddButtons(this, layout, "&Ok", "&Cancel");
    btnOk = row.Ok;
    btnCancel = row.Cancel;
}

void TDlgMSIReportOption::Load(const St_MSIReportSettings &s)
{
    chkByPanel->setChecked(s.AbideByPanel);
    chkShowLack->setChecked(s.ShowLoss);
    chkShowEqual->setChecked(s.ShowEquivalent);
    chkShowAdditional->setChecked(s.ShowGain);
}

// Writes just these four fields; whatever else the record holds stays as the caller passed it.
void TDlgMSIReportOption::Store(St_MSIReportSettings &s) const
{
    s.AbideByPanel = chkByPanel->isChecked();
    s.ShowLoss = chkShowLack->isChecked();
    s.ShowEquivalent = chkShowEqual->isChecked();
    s.ShowGain = chkShowAdditional->isChecked();
}

bool ShowMSIReportOptions(St_MSIReportSettings &settings, QWidget *parent)
{
    TDlgMSIReportOption dialog(parent);
    dialog.Load(settings);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Reached only after OK, so a cancelled dialog leaves settings unchanged.
    dialog.Store(settings);
    return true;
}

// ---- print options ----

TdlgMSIPrintOption::TdlgMSIPrintOption(QWidget *parent)
    : QDialog(parent), SelectItems([](const std::vector<std::string> &names, std::vector<bool> &flags,
                                      QWidget *owner) { return ShowMultiSelectDialog(names, flags, owner); })
{
    setWindowTitle("MSI Print Settings");
    setObjectName("dlgMSIPrintOption");
    auto *layout = new QVBoxLayout(this);
    // Builds one "all or selected" box. The pointers a, s and button are passed by reference and
    // are filled in here, which is how the dialog's members get their widgets.
    const auto choice = [this, layout](const char *title, const char *all, const char *selected, QRadioButton *&a,
                                       QRadioButton *&s, QToolButton *&button, const char *hint) {
        auto *group = new QGroupBox(title, this);
        auto *row = new QHBoxLayout(group);
        // Each box has its own button group, so choosing between all and selected markers does not
        // disturb the choice of groups.
        auto *buttons = new QButtonGroup(group);
        a = new QRadioButton(all, group);
        s = new QRadioButton(selected, group);
        buttons->addButton(a);
        buttons->addButton(s);
        button = new QToolButton(group);
        button->setText("...");
        button->setToolTip(hint);
        row->addWidget(a);
        row->addWidget(s);
        row->addWidget(button);
        layout->addWidget(group);
    };
    choice("Groups", "All Groups", "Selected Groups", rbAllGroups, rbSelectedGroups, btnSelectSamples,
           "Select Samples");
    choice("Markers", "All Markers", "Selected Markers", rbAllMarkers, rbSelectedMarkers, btnSelectMarker,
           "Select Markers");
    // The lambda gives its widgets no object names, so the two list buttons are named afterwards.
    btnSelectSamples->setObjectName("btnSelectSamples");
    btnSelectMarker->setObjectName("btnSelectMarker");
    chkShowRef = NewCheck(this, "chkShowRef", "Print Reference Sample");
    chkShowHistogram = NewCheck(this, "chkShowHistogram", "Show Difference Histogram");
    chkUseCurrentSizeRange =
        NewCheck(this, "chkUseCurrentSizeRange", "Show Electropherograms in Current Size Range");
    for (QCheckBox *check : {chkShowRef, chkShowHistogram, chkUseCurrentSizeRange})
        layout->addWidget(check);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPreview = new QPushButton("&Preview", this);
    btnPreview->setObjectName("btnPreview");
    // Pressing Enter therefore previews rather than prints.
    btnPreview->setDefault(true);
    btnPrint = new QPushButton("&Ok      ", this);
    btnPrint->setObjectName("btnPrint");
    BitBtn1 = new QPushButton("&Cancel", this);
    BitBtn1->setObjectName("BitBtn1");
    for (QPushButton *b : {btnPreview, btnPrint, BitBtn1})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // The output kind is set before accept(), because accept() ends exec() and ShowMSIPrintOptions
    // then reads it through Output().
    connect(btnPreview, &QPushButton::clicked, this, [this] {
        m_output = St_MSIPrintOption::OutputPreview;
        accept();
    });
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        m_output = St_MSIPrintOption::OutputPrint;
        accept();
    });
    // Cancel leaves m_output at the OutputNone set by Load.
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectSamples, &QToolButton::clicked, this, [this] { btnSelectSamplesClick(); });
    connect(btnSelectMarker, &QToolButton::clicked, this, [this] { btnSelectMarkerClick(); });
}

void TdlgMSIPrintOption::Load(const St_MSIPrintOption &option)
{
    // The whole form is kept, because the group and marker names and flags have no widgets of
    // their own here. A Groups or Markers value of 1 checks "Selected"; every other value checks
    // "All".
    m_form.Load(option);
    (m_form.Groups == 1 ? rbSelectedGroups : rbAllGroups)->setChecked(true);
    (m_form.Markers == 1 ? rbSelectedMarkers : rbAllMarkers)->setChecked(true);
    chkShowRef->setChecked(m_form.PrintReference);
    chkShowHistogram->setChecked(m_form.ShowHistogram);
    chkUseCurrentSizeRange->setChecked(m_form.UseCurrentSizeRange);
    m_output = St_MSIPrintOption::OutputNone;
}

St_MSIPrintForm TdlgMSIPrintOption::Form() const
{
    // Starts from the kept form so that the names and the edited flags come along, then overwrites
    // the fields that widgets show. With "Selected Groups" checked, Groups becomes 1, otherwise 0.
    St_MSIPrintForm form = m_form;
    form.Groups = rbSelectedGroups->isChecked() ? 1 : 0;
    form.Markers = rbSelectedMarkers->isChecked() ? 1 : 0;
    form.PrintReference = chkShowRef->isChecked();
    form.ShowHistogram = chkShowHistogram->isChecked();
    form.UseCurrentSizeRange = chkUseCurrentSizeRange->isChecked();
    return form;
}

void TdlgMSIPrintOption::btnSelectSamplesClick()
{
    // Opening the list already implies a selection, so the radio button switches first and stays
    // switched even if the list is cancelled. The flags are handed over inside m_form, so changes
    // reach the caller's option only if the print dialog itself is accepted.
    rbSelectedGroups->setChecked(true);
    if (SelectItems)
        SelectItems(m_form.GroupNames, m_form.GroupFlags, this);
}

void TdlgMSIPrintOption::btnSelectMarkerClick()
{
    // Works like the group list, on the marker names and flags. An empty SelectItems still
    // switches the radio button.
    rbSelectedMarkers->setChecked(true);
    if (SelectItems)
        SelectItems(m_form.MarkerNames, m_form.MarkerFlags, this);
}

bool ShowMSIPrintOptions(St_MSIPrintOption &option, QWidget *parent)
{
    TdlgMSIPrintOption dialog(parent);
    dialog.Load(option);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The form does not include the button pressed, so Output() is passed beside it. The result is
    // that of Store().
    return dialog.Form().Store(option, dialog.Output());
}
