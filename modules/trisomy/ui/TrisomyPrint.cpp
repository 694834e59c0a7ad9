/*
 * Prints or previews the two trisomy reports and provides the dialog that chooses their content.
 * The public print functions pick the form and option record of a style and hand them to
 * RunTrisomyPrint, which fills the form and describes the run as a set of steps. The dialog works
 * on copies of the name lists and writes to the option record in GetOptions, after Preview or Ok
 * has closed it. The chosen button travels back as m_Action, which decides the kind of output.
 */
#include "modules/trisomy/ui/TrisomyPrint.h"

#include "app/dialogs_qt/SmallDialogs.h"
#include "modules/trisomy/print/TrisomyPrintForm.h"
#include "platform/messages/Messages.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "views/allele/AlleleChartFrame.h"
#include "views/core/ChartController.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

// Builds the controls and wires them; the values come later from SetOptions. Without the ratio
// plot offer, the check box is hidden and held checked.
TDlgTrisomyPrintOption::TDlgTrisomyPrintOption(QWidget *owner, bool offerRatioPlot)
    : QDialog(owner), m_offerRatioPlot(offerRatioPlot)
{
    setWindowTitle("Trisomy Print Settings");
    auto *layout = new QVBoxLayout(this);
    // Adds a titled box with two exclusive radio buttons to the dialog and returns them through
    // the references. A "..." button is made just when select is given, so the ratio plot pair
    // passes null. The lambda captures the constructor's locals by reference and must not outlive
    // it.
    const auto pair = [&](const char *title, const char *a, const char *b, QRadioButton *&ra, QRadioButton *&rb,
                          QPushButton **select, const char *hint) {
        auto *group = new QGroupBox(title, this);
        auto *row = new QHBoxLayout(group);
        ra = new QRadioButton(a, group);
        rb = new QRadioButton(b, group);
        row->addWidget(ra);
        row->addWidget(rb);
        if (select) {
            *select = new QPushButton("...", group);
            (*select)->setToolTip(hint);
            (*select)->setFixedWidth(28);
            row->addWidget(*select);
        }
        layout->addWidget(group);
        return group;
    };
    pair("Samples", "All Samples", "Selected Samples", rbAllSamples, rbSelectedSamples, &btnSelectSamples,
         "Select Samples");
    pair("Markers", "All Markers", "Selected Markers", rbAllMarkers, rbSelectedMarkers, &btnSelectMarker,
         "Select Markers");
    chkRatioPlot = new QCheckBox("Ratio Plot", this);
    layout->addWidget(chkRatioPlot);
    rdRatioPlot = pair("Ratio Plot", "Show Population", "Show Sample Only", rbPopulation, rbSampleOnly, nullptr, "");
    auto *table = new QGroupBox("Report Table", this);
    auto *t = new QGridLayout(table);
    chkShowSize = new QCheckBox("Show Allele Name", table);
    chkShowHeights = new QCheckBox("Show Peak Height/Area", table);
    chkShowRatio = new QCheckBox("Show Peak Ratio", table);
    chkShowScore = new QCheckBox("Show Trisomy Scores", table);
    t->addWidget(chkShowSize, 0, 0);
    t->addWidget(chkShowHeights, 0, 1);
    t->addWidget(chkShowRatio, 1, 0);
    t->addWidget(chkShowScore, 1, 1);
    layout->addWidget(table);
    auto *range = new QGroupBox("Electropherogram Size Range", this);
    auto *g = new QGridLayout(range);
    RadioButton1 = new QRadioButton("Show Current Size Range", range);
    RadioButton2 = new QRadioButton("Show All Markers' Size Range", range);
    RadioButton3 = new QRadioButton("Show Custom Size Range", range);
    lbStartSize = new QLabel("Start (bp)", range);
    lbEndSize = new QLabel("End (bp)", range);
    edStartSize = new QLineEdit(range);
    edEndSize = new QLineEdit(range);
    chkScaleMarker = new QCheckBox("Scale data to highest peaks within size range", range);
    g->addWidget(RadioButton1, 0, 0, 1, 4);
    g->addWidget(RadioButton2, 1, 0, 1, 4);
    g->addWidget(RadioButton3, 2, 0, 1, 4);
    g->addWidget(lbStartSize, 3, 0);
    g->addWidget(edStartSize, 3, 1);
    g->addWidget(lbEndSize, 3, 2);
    g->addWidget(edEndSize, 3, 3);
    g->addWidget(chkScaleMarker, 4, 0, 1, 4);
    layout->addWidget(range);
    // Checked before the signals are connected, so no handler runs yet; the call at the end of the
    // constructor sets the enabled state of the size fields.
    RadioButton1->setChecked(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnPreview = new QPushButton("&Preview", this);
    btnOk = new QPushButton("&Ok      ", this);
    btnCancel = new QPushButton("&Cancel", this);
    // Enter therefore opens the preview rather than printing.
    btnPreview->setDefault(true);
    for (QPushButton *b : {btnPreview, btnOk, btnCancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    // Preview closes with a result of its own beside Accepted and Rejected. It goes through
    // done(), so it meets the same size check as Ok.
    connect(btnPreview, &QPushButton::clicked, this, [this] { done(PreviewResult); });
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnSelectSamples, &QPushButton::clicked, this, [this] { btnSelectSamplesClick(); });
    connect(btnSelectMarker, &QPushButton::clicked, this, [this] { btnSelectMarkerClick(); });
    for (QRadioButton *rb : {RadioButton1, RadioButton2, RadioButton3})
        connect(rb, &QRadioButton::toggled, this, [this] { RadioButtonSizeRangeClick(); });
    connect(chkRatioPlot, &QCheckBox::toggled, this, [this] { chkRatioPlotClick(); });
    // The picker is held in a function member, so it can be exchanged. It gets the flags by
    // reference and changes them in place, one flag per name.
    SelectNames = [this](const std::vector<std::string> &names, std::vector<bool> &flags) {
        return ShowMultiSelectDialog(names, flags, this);
    };
    if (!offerRatioPlot) {
        // The hidden box must be checked: its state enables the Population and Sample Only pair,
        // and GetOptions stores it as PR_IsShowRatioPlot.
        chkRatioPlot->setChecked(true);
        chkRatioPlot->setVisible(false);
    }
    RadioButtonSizeRangeClick();
}

// Fills the controls from the option, whose m_Content must not be null. Names and flags are
// copied, so picking samples or markers and then cancelling leaves the option as it was.
void TDlgTrisomyPrintOption::SetOptions(const St_TrisomyPrintOption &option)
{
    const St_TrisomyPrintSettings &c = *option.m_Content;
    (option.m_SampleMode == 1 ? rbSelectedSamples : rbAllSamples)->setChecked(true);
    (option.m_MarkerMode == 1 ? rbSelectedMarkers : rbAllMarkers)->setChecked(true);
    (option.m_RatioPlotMode == 1 ? rbSampleOnly : rbPopulation)->setChecked(true);
    chkShowSize->setChecked(c.PR_IsShowAlleleSize);
    chkShowHeights->setChecked(c.PR_IsShowAlleleHeightArea);
    chkShowRatio->setChecked(c.PR_IsShowAlleleRatio);
    chkShowScore->setChecked(c.PR_IsShowOddScore);
    chkRatioPlot->setChecked(m_offerRatioPlot ? c.PR_IsShowRatioPlot : true);
    // The stored range is checked on reading; any other value shows the current range.
    QRadioButton *ranges[] = {RadioButton1, RadioButton2, RadioButton3};
    // The stored value is used as an index: 2 checks RadioButton3, while 7 falls back to
    // RadioButton1 and never reaches past the array.
    ranges[c.PR_ShowSizeRange < 3 ? c.PR_ShowSizeRange : 0]->setChecked(true);
    edStartSize->setText(QString::number(c.PR_CustomStartSize));
    edEndSize->setText(QString::number(c.PR_CustomEndSize));
    chkScaleMarker->setChecked(c.PR_IsAutoScaleMarker);
    m_sampleNames.clear();
    m_sampleFlags.clear();
    for (const St_StringSelection &s : option.m_Samples) {
        m_sampleNames.push_back(s.Text);
        m_sampleFlags.push_back(s.Selected);
    }
    m_markerNames.clear();
    m_markerFlags.clear();
    for (const St_StringSelection &s : option.m_Markers) {
        m_markerNames.push_back(s.Text);
        m_markerFlags.push_back(s.Selected);
    }
    // Both handlers are called directly, since setChecked emits no signal when a button already
    // has the wanted state.
    RadioButtonSizeRangeClick();
    chkRatioPlotClick();
}

// Reads the controls back into the option and the settings record behind m_Content. Call it after
// the dialog has closed, because the action is taken from result().
void TDlgTrisomyPrintOption::GetOptions(St_TrisomyPrintOption &option) const
{
    St_TrisomyPrintSettings &c = *option.m_Content;
    option.m_SampleMode = rbSelectedSamples->isChecked() ? 1 : 0;
    option.m_MarkerMode = rbSelectedMarkers->isChecked() ? 1 : 0;
    option.m_RatioPlotMode = rbSampleOnly->isChecked() ? 1 : 0;
    c.PR_IsShowAlleleSize = chkShowSize->isChecked();
    c.PR_IsShowAlleleHeightArea = chkShowHeights->isChecked();
    c.PR_IsShowAlleleRatio = chkShowRatio->isChecked();
    c.PR_IsShowOddScore = chkShowScore->isChecked();
    c.PR_IsShowRatioPlot = chkRatioPlot->isChecked();
    c.PR_IsAutoScaleMarker = chkScaleMarker->isChecked();
    const QRadioButton *ranges[] = {RadioButton1, RadioButton2, RadioButton3};
    // The index of the checked button is the stored value, the reverse of the lookup in
    // SetOptions. If none were checked, the earlier value would stay.
    for (uint8_t i = 0; i < 3; ++i)
        if (ranges[i]->isChecked()) {
            c.PR_ShowSizeRange = i;
            break;
        }
    // Both sizes are stored whichever range is chosen, so a custom range is kept while another one
    // is in use.
    c.PR_CustomStartSize = edStartSize->text().trimmed().toInt();
    c.PR_CustomEndSize = edEndSize->text().trimmed().toInt();
    // Preview gives 0, Ok gives 1 and any other result 255.
    option.m_Action = result() == PreviewResult ? 0 : result() == Accepted ? 1 : 255;
    // Flags go back by position, so the option's lists must keep their order while the dialog is
    // open. The double bound stops at the shorter list, and entries beyond it keep their
    // selection.
    for (size_t i = 0; i < option.m_Samples.size() && i < m_sampleFlags.size(); ++i)
        option.m_Samples[i].Selected = m_sampleFlags[i];
    for (size_t i = 0; i < option.m_Markers.size() && i < m_markerFlags.size(); ++i)
        option.m_Markers[i].Selected = m_markerFlags[i];
}

void TDlgTrisomyPrintOption::done(int result)
{
    // Anything but a cancel is checked, whichever size range is selected. Index 0 stands for the
    // start field and any higher one for the end field; the dialog stays open until both pass.
    if (result != Rejected) {
        const int failed =
            CheckTrisomyPrintSizes(edStartSize->text().toStdString(), edEndSize->text().toStdString());
        if (failed >= 0) {
            ShowMessage("Invalid value!", "Error", En_MsgIcon::Warning);
            (failed == 0 ? edStartSize : edEndSize)->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

void TDlgTrisomyPrintOption::btnSelectSamplesClick()
{
    // Opening the picker implies the selected mode, and the mode stays even if the picker is
    // cancelled. The picked flags remain in the dialog until GetOptions.
    rbSelectedSamples->setChecked(true);
    SelectNames(m_sampleNames, m_sampleFlags);
}

void TDlgTrisomyPrintOption::btnSelectMarkerClick()
{
    rbSelectedMarkers->setChecked(true);
    SelectNames(m_markerNames, m_markerFlags);
}

// The custom fields can be edited just while the third range is chosen. Their texts are kept when
// disabled.
void TDlgTrisomyPrintOption::RadioButtonSizeRangeClick()
{
    const bool custom = RadioButton3->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lbStartSize, edStartSize, lbEndSize, edEndSize})
        w->setEnabled(custom);
}

void TDlgTrisomyPrintOption::chkRatioPlotClick() { rdRatioPlot->setEnabled(chkRatioPlot->isChecked()); }

bool ShowTrisomyPrintOptions(St_TrisomyPrintOption &option, bool offerRatioPlot, QWidget *owner)
{
    TDlgTrisomyPrintOption dlg(owner, offerRatioPlot);
    dlg.SetOptions(option);
    // Preview and Ok both count as true; the caller tells them apart by m_Action. A cancel skips
    // GetOptions, so the option is left unchanged.
    const int result = dlg.exec();
    if (result == QDialog::Rejected)
        return false;
    dlg.GetOptions(option);
    return true;
}

namespace {

// Runs one print for either form. The steps capture the form, the option and the locals by
// reference, so RunAnalysisPrint has to be done with them before this function returns.
bool RunTrisomyPrint(ClTrisomyPrintFormBase &form, St_TrisomyPrintOption &option, bool offerRatioPlot,
                     ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit, St_TrisomyMarkerStat *stat,
                     ClChartController *controller)
{
    form.SetData(project, trisomy, unit, stat);
    // The option's own range and bin state are the fallback without a controller. With one, the
    // range comes from the screen, but the bin marks are taken over just when the active chart is
    // an allele chart; the cast gives null for another type.
    float from = option.m_CurrentStart, to = option.m_CurrentEnd;
    bool bins = option.m_ShowBins;
    if (controller) {
        controller->GetXRange(from, to);
        if (auto *chart = dynamic_cast<TAlleleChartFrame *>(controller->GetActiveChart()))
            bins = chart->ShowBinMarks;
    }
    form.FillOptionLists(from, to, bins);
    St_AnalysisPrintSteps steps;
    steps.ShowOptions = [&] { return ShowTrisomyPrintOptions(option, offerRatioPlot); };
    // Reads the action when it is called, not when the step is set up, so it sees what the options
    // dialog has just stored.
    steps.Output = [&] { return int(option.m_Action); };
    steps.Prepare = [&](TFrmPrintPreview &preview) {
        preview.SetPortrait(false);
        form.PrepareReport();
    };
    steps.Preview = [&](TFrmPrintPreview &preview) {
        // Lets the user change the options from within the preview. On a confirmed change the
        // report must be prepared again before Generate, or the pages would show the old content;
        // a cancel leaves the preview as it is.
        std::function<void()> options = [&] {
            if (ShowTrisomyPrintOptions(option, offerRatioPlot, &preview)) {
                form.PrepareReport();
                preview.Generate();
            }
        };
        ShowAnalysisPreview(preview, form.Report, options, [&] { form.PrepareReport(); });
    };
    // "&Ok" prints on the chosen printer.
    steps.Printed = [&] { return &form.Report; };
    steps.Reset = [&] { form.Reset(); };
    RunAnalysisPrint(steps);
    // The result is true even when the user cancelled the options, so it does not tell whether
    // anything was printed.
    return true;
}

} // namespace

// The classic report does not offer the ratio plot choice. The option is bound by reference, so
// the user's choices go into the record that TrisomyPrintOption() hands out, not into a copy.
bool PrintTrisomyReport(ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit, St_TrisomyMarkerStat *stat,
                        ClChartController *controller)
{
    ClTrisomyPrintForm form;
    return RunTrisomyPrint(form, TrisomyPrintOption(), false, project, trisomy, unit, stat, controller);
}

// Same run with the QST*R form and its separate option record, so the choices of the two styles do
// not mix; here the ratio plot can be switched off.
bool PrintQSTRTrisomyReport(ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit, St_TrisomyMarkerStat *stat,
                            ClChartController *controller)
{
    ClQSTRTrisomyPrintForm form;
    return RunTrisomyPrint(form, QSTRTrisomyPrintOption(), true, project, trisomy, unit, stat, controller);
}
