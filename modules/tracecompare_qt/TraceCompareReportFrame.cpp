/*
 * Runs the trace-compare report grid and the two settings dialogs that go with it. Commands change
 * the shared Report and then call ShowGrid to bring the grid up to date; a double-clicked or newly
 * opened cell yields a cursor that OpenInViewer turns into calls on the viewer. The dialogs never
 * touch the settings themselves: a form is filled from the settings, shown in the controls, read
 * back from them, and stored only after OK.
 */
#include "modules/tracecompare_qt/TraceCompareReportFrame.h"

#include "app/project/Project.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "platform/widgets_qt/ButtonRow.h"
#include "platform/widgets_qt/DialogWidth.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QCheckBox *NamedCheck(const char *name, const char *caption, QWidget *parent)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    return box;
}

// The buttons go through accept and reject, which both end in the dialog's done. An override of
// done, as in TPoissonCompareReportDlg, can therefore refuse to close.
void AddOkCancel(QDialog &dialog, QVBoxLayout *layout)
{
    St_OkCancelRow row = MakeOkCancelRow("&Ok", "&Cancel");
    row.Ok->setObjectName("Button1");
    row.Cancel->setObjectName("Button2");
    QObject::connect(row.Ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(row.Cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    layout->addLayout(row.Layout);
}

// The "Output Status Peaks" group of both dialogs.
QGroupBox *StatusGroup(const char *title, QCheckBox *&loss, QCheckBox *&equal, QCheckBox *&gain, QWidget *parent)
{
    auto *group = new QGroupBox(title, parent);
    group->setObjectName("GroupBox1");
    auto *row = new QHBoxLayout(group);
    // The three pointers are references to the dialog's own members and get their values here, so
    // a dialog must not use those members before this call.
    loss = NamedCheck("chkShowLack", "Loss", group);
    equal = NamedCheck("chkShowEqual", "Equivalent", group);
    gain = NamedCheck("chkShowAdditional", "Gain", group);
    for (QCheckBox *box : {loss, equal, gain})
        row->addWidget(box);
    return group;
}

} // namespace

// Report lives in the private base St_TraceCompareReportCore, listed before TReportFrame, so it is
// already constructed when TReportFrame receives it. As an ordinary member it would be constructed
// too late, and swapping the bases would break this too.
TTraceCompareReportFrame::TTraceCompareReportFrame(QWidget *parent) : TReportFrame(Report, parent)
{
    QFont font = grdReport->font();
    font.setPixelSize(11);
    grdReport->setFont(font);
    m_panelLayout->addStretch(1);
    // Alt with an arrow key moves the cursor and opens the new cell.
    Report.OnOpenCell = [this](const St_ReportCursor &cursor) { OpenInViewer(cursor); };
    ShowGrid();
}

void TTraceCompareReportFrame::AttachProject(ClProject &project, IStageView *)
{
    Report.AttachCompareProject(&project);
    ShowGrid();
}

void TTraceCompareReportFrame::RefreshReport()
{
    Report.RefreshReport();
    ShowGrid();
}

// The selection is taken while the grid still shows the rows from before the update, and the grid
// is refreshed only after the report has changed. MoveCurrentCell keeps the same order.
void TTraceCompareReportFrame::UpdateReport(bool resort, bool keepPosition)
{
    TakeSelection();
    Report.UpdateReport(resort, keepPosition);
    ShowGrid();
}

void TTraceCompareReportFrame::MoveCurrentCell(int direction)
{
    TakeSelection();
    Report.MoveCurrentCell(direction);
    ShowGrid();
}

// Returns 1 when new settings were stored, and -1 without a project or compare set, for a compare
// type that has no dialog, or on Cancel. The report is not rebuilt here.
int TTraceCompareReportFrame::EditSettings()
{
    ClTraceCompareSet *set = Report.GetCompareSet();
    if (!Report.GetProject() || !set)
        return -1;
    bool accepted = false;
    switch (set->Option.CompareType) {
    // The Poisson dialog can also change the set's compare options, while the MLPA dialogs only
    // read them.
    case ctPoissonDifference: accepted = EditPoissonCompareReportSettings(this, Report.TCSettings, set->Option); break;
    case ctMLPARatio:
    case ctMLPARegression: accepted = EditMLPACompareReportSettings(this, Report.TCSettings, set->Option); break;
    default: return -1;
    }
    if (!accepted)
        return -1;
    if (m_viewer)
        m_viewer->ShowSelected(false);
    return 1;
}

void TTraceCompareReportFrame::CellDoubleClicked()
{
    // The state of the Ctrl key is passed on when the cell is turned into a cursor. The grid is
    // refreshed whether or not a cell was opened.
    St_ReportCursor cursor;
    if (Report.GetProject() &&
        Report.CurrentCellCursor(cursor, QApplication::keyboardModifiers() & Qt::ControlModifier))
        OpenInViewer(cursor);
    ShowGrid();
}

void TTraceCompareReportFrame::OpenInViewer(St_ReportCursor cursor)
{
    if (!m_viewer)
        return;
    // Stays set while the viewer is driven from the report and is cleared at the end, so an early
    // return added in between would leave it on.
    Report.Selecting = true;
    // The most exact target wins: a peak before a site, a site before a marker. Opening a peak or
    // site clears the marker, so the view is not then zoomed to the whole locus. The cursor is
    // passed by value, so the caller's copy keeps its marker.
    if (cursor.Sample) {
        m_viewer->ShowSample(cursor.Sample, cursor.OpenMode);
        if (cursor.Peak) {
            m_viewer->ShowPeak(cursor.Sample, cursor.Peak, cursor.OpenMode, false);
            if (OnPeakSelected)
                OnPeakSelected(cursor.Peak);
            cursor.Marker = nullptr;
        } else if (cursor.Site) {
            m_viewer->ShowAllele(cursor.Sample, cursor.Site, cursor.OpenMode);
            cursor.Marker = nullptr;
        }
    }
    if (cursor.Marker)
        m_viewer->ZoomToLocus(cursor.Marker, false);
    Report.Selecting = false;
}

TPoissonCompareReportDlg::TPoissonCompareReportDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("TPoissonCompareReportDlg");
    setWindowTitle(St_PoissonReportForm::Caption);
    auto *layout = new QVBoxLayout(this);
    gbClassification = new QGroupBox(St_PoissonReportForm::ClassificationTitle, this);
    gbClassification->setObjectName("gbClassification");
    auto *bounds = new QHBoxLayout(gbClassification);
    edMinEqual = new QLineEdit(gbClassification);
    edMinEqual->setObjectName("edMinEqual");
    edMaxEqual = new QLineEdit(gbClassification);
    edMaxEqual->setObjectName("edMaxEqual");
    for (QLineEdit *edit : {edMinEqual, edMaxEqual})
        edit->setFixedWidth(50);
    // The labels and edits read as one line, Loss < minimum <= Equivalent <= maximum < Gain, so a
    // value equal to either bound counts as equivalent.
    bounds->addWidget(new QLabel("Loss < ", gbClassification));
    bounds->addWidget(edMinEqual);
    bounds->addWidget(new QLabel("<= Equivalent <=", gbClassification));
    bounds->addWidget(edMaxEqual);
    bounds->addWidget(new QLabel("< Gain", gbClassification));
    bounds->addStretch(1);
    layout->addWidget(gbClassification);
    layout->addWidget(StatusGroup("Output Status Peaks", chkShowLack, chkShowEqual, chkShowAdditional, this));
    auto *contents = new QGroupBox(" Report Contents", this);
    contents->setObjectName("grpOptions");
    auto *column = new QVBoxLayout(contents);
    chkShowClassification = NamedCheck("chkShowClassification", "Status (-1; 0; 1)", contents);
    chkShowCompareValue = NamedCheck("chkShowCompareValue", "Poisson Differentiation", contents);
    column->addWidget(chkShowClassification);
    column->addWidget(chkShowCompareValue);
    layout->addWidget(contents);
    chkWinthinPanel = NamedCheck("chkWinthinPanel", "Abide By Panel", this);
    layout->addWidget(chkWinthinPanel);
    layout->addStretch(1);
    AddOkCancel(*this, layout);
    // At least 383 by 318, but larger where the layout needs it: a hint of 400 by 300 gives 400 by
    // 318.
    setFixedSize(sizeHint().expandedTo(QSize(383, 318)));
    FitWidthToTitle(*this);
}

// The bounds are passed as text, not as numbers, so what the user types reaches the form unchanged
// and is checked only in done.
void TPoissonCompareReportDlg::Fill(const St_PoissonReportForm &form)
{
    edMinEqual->setText(QString::fromStdString(form.MinEqualText));
    edMaxEqual->setText(QString::fromStdString(form.MaxEqualText));
    chkShowLack->setChecked(form.ShowLoss);
    chkShowEqual->setChecked(form.ShowEquivalent);
    chkShowAdditional->setChecked(form.ShowGain);
    chkShowClassification->setChecked(form.ShowStatus);
    chkShowCompareValue->setChecked(form.ShowValue);
    chkWinthinPanel->setChecked(form.AbideByPanel);
}

St_PoissonReportForm TPoissonCompareReportDlg::FormOfControls() const
{
    St_PoissonReportForm form;
    form.MinEqualText = edMinEqual->text().toStdString();
    form.MaxEqualText = edMaxEqual->text().toStdString();
    form.ShowLoss = chkShowLack->isChecked();
    form.ShowEquivalent = chkShowEqual->isChecked();
    form.ShowGain = chkShowAdditional->isChecked();
    form.ShowStatus = chkShowClassification->isChecked();
    form.ShowValue = chkShowCompareValue->isChecked();
    form.AbideByPanel = chkWinthinPanel->isChecked();
    return form;
}

// OK closes the dialog only if the form accepts the values; otherwise the focus moves to the
// refused bound and exec keeps running. Cancel is not checked. The focus variable is read only
// after CloseQuery has returned false.
void TPoissonCompareReportDlg::done(int result)
{
    St_PoissonReportForm::En_Field focus;
    if (result == QDialog::Accepted && !FormOfControls().CloseQuery(focus)) {
        (focus == St_PoissonReportForm::En_Field::MaxEqual ? edMaxEqual : edMinEqual)->setFocus();
        return;
    }
    QDialog::done(result);
}

// The window title is left to Fill, because it comes from the form. Fill must therefore run before
// the dialog is shown.
TMLPACompareReportDlg::TMLPACompareReportDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("TMLPACompareReportDlg");
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(StatusGroup(" Output Status Peaks", chkShowLack, chkShowEqual, chkShowAdditional, this));
    auto *contents = new QGroupBox(" Report Contents", this);
    contents->setObjectName("grpOptions");
    auto *column = new QVBoxLayout(contents);
    column->setSpacing(2);
    auto *switches = new QHBoxLayout;
    chkShowClassification = NamedCheck("chkShowClassification", "Status (-1; 0; 1)", contents);
    chkRatioPercent = NamedCheck("chkRatioPercent", "Show Ratio in Percentage", contents);
    switches->addWidget(chkShowClassification);
    switches->addWidget(chkRatioPercent);
    column->addLayout(switches);
    // The check box titles the radio group.
    chkShowCompareValue = NamedCheck("chkShowCompareValue", "Peak Differentiation", contents);
    column->addWidget(chkShowCompareValue);
    rdgCompareValue = new QGroupBox(contents);
    rdgCompareValue->setObjectName("rdgCompareValue");
    auto *grid = new QGridLayout(rdgCompareValue);
    grid->setContentsMargins(8, 2, 8, 2);
    grid->setVerticalSpacing(0);
    for (int k = 0; k < 4; ++k) {
        // Radio buttons with the same parent exclude each other in Qt, so no button group is
        // needed. They fill two columns: items 0 and 1 in the first row, 2 and 3 in the second.
        rdoValue[k] = new QRadioButton(St_MLPAReportForm::ValueItems[k], rdgCompareValue);
        grid->addWidget(rdoValue[k], k / 2, k % 2);
    }
    column->addWidget(rdgCompareValue);
    layout->addWidget(contents);
    auto *row = new QHBoxLayout;
    chkWinthinPanel = NamedCheck("chkWinthinPanel", "Abide By Panel", this);
    chkVertical = NamedCheck("chkVertical", "Vertical Format", this);
    row->addWidget(chkWinthinPanel);
    row->addWidget(chkVertical);
    layout->addLayout(row);
    layout->addStretch(1);
    AddOkCancel(*this, layout);
    connect(chkShowCompareValue, &QCheckBox::toggled, this, [this](bool on) { rdgCompareValue->setEnabled(on); });
    setFixedSize(sizeHint().expandedTo(QSize(391, 252)));
}

void TMLPACompareReportDlg::Fill(const St_MLPAReportForm &form)
{
    // Kept so that FormOfControls can return the fields that have no control, such as the caption.
    m_form = form;
    setWindowTitle(QString::fromStdString(form.Caption));
    rdoValue[0]->setText(QString::fromStdString(form.RatioItem));
    chkShowLack->setChecked(form.ShowLoss);
    chkShowEqual->setChecked(form.ShowEquivalent);
    chkShowAdditional->setChecked(form.ShowGain);
    chkShowClassification->setChecked(form.ShowStatus);
    chkShowCompareValue->setChecked(form.ShowValue);
    // Comes after the check box is set, whose toggled signal may already have switched the group.
    // The form has the last word on the initial state.
    rdgCompareValue->setEnabled(form.ValueKindEnabled());
    // An item outside 0 to 3, such as -1 or 7, selects the first button.
    rdoValue[form.ValueItem >= 0 && form.ValueItem < 4 ? form.ValueItem : 0]->setChecked(true);
    chkRatioPercent->setChecked(form.RatioPercent);
    chkWinthinPanel->setChecked(form.AbideByPanel);
    chkVertical->setChecked(form.Vertical);
}

St_MLPAReportForm TMLPACompareReportDlg::FormOfControls() const
{
    // Starts from the form given to Fill and overwrites only what the controls hold. If no radio
    // button is checked, the earlier ValueItem remains.
    St_MLPAReportForm form = m_form;
    form.ShowLoss = chkShowLack->isChecked();
    form.ShowEquivalent = chkShowEqual->isChecked();
    form.ShowGain = chkShowAdditional->isChecked();
    form.ShowStatus = chkShowClassification->isChecked();
    form.ShowValue = chkShowCompareValue->isChecked();
    for (int k = 0; k < 4; ++k)
        if (rdoValue[k]->isChecked())
            form.ValueItem = k;
    form.RatioPercent = chkRatioPercent->isChecked();
    form.AbideByPanel = chkWinthinPanel->isChecked();
    form.Vertical = chkVertical->isChecked();
    return form;
}

// The settings and options are written only after OK, so Cancel leaves both as they were. The
// dialog's done has checked the bounds by the time they are stored.
bool EditPoissonCompareReportSettings(QWidget *parent, St_TCReportSettings &settings, St_TraceCompareOption &options)
{
    TPoissonCompareReportDlg dialog(parent);
    St_PoissonReportForm form;
    form.Fill(settings, options);
    dialog.Fill(form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.FormOfControls().Store(settings, options);
    return true;
}

// Works like the Poisson version, but the options serve only to fill the form and the result goes
// to the settings alone.
bool EditMLPACompareReportSettings(QWidget *parent, St_TCReportSettings &settings,
                                   const St_TraceCompareOption &options)
{
    TMLPACompareReportDlg dialog(parent);
    St_MLPAReportForm form;
    form.Fill(settings, options);
    dialog.Fill(form);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.FormOfControls().Store(settings);
    return true;
}
