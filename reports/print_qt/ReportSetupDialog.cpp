/*
 * Lets the user choose what the sample report prints, working on State rather than on the caller's
 * record. ShowState copies State to the widgets and ReadState copies the widgets back; the print
 * type and comments handlers read first, let State react, then show the result. While ShowState
 * runs, m_showing keeps the signals it raises from starting that round again. Finish reads the
 * widgets a last time and accepts, after which ShowReportSetupDialog stores State into the record.
 */
#include "reports/print_qt/ReportSetupDialog.h"

#include "model/base/PeakRecords.h"
#include "reports/print/PrintLayer.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The advanced options stay shown or hidden between openings.
bool g_advanceShown = false;

} // namespace

// The signals are connected before State is loaded, so the first ShowState already relies on
// m_showing to keep the toggled handlers quiet. Widgets made without a parent get one when their
// layout is installed, and are then deleted with the dialog.
TReportSetupDialog::TReportSetupDialog(const St_SamplePrintOption &option, bool printRun, QWidget *parent)
    : QDialog(parent)
{
    setWindowTitle("Print Report");
    auto *typeBox = new QGroupBox(" Print Type ");
    auto *typeLayout = new QHBoxLayout(typeBox);
    m_printType = {new QRadioButton("Normal"), new QRadioButton("Chart Overlay")};
    for (QRadioButton *button : m_printType)
        typeLayout->addWidget(button);

    auto *rangeBox = new QGroupBox("Samples");
    auto *rangeLayout = new QVBoxLayout(rangeBox);
    m_range = {new QRadioButton("All Samples"), new QRadioButton("Selected Samples")};
    for (QRadioButton *button : m_range)
        rangeLayout->addWidget(button);
    auto *contents = new QGroupBox("Contents");
    auto *contentsLayout = new QVBoxLayout(contents);
    m_graph = new QCheckBox("Electropherogram");
    m_peakTable = new QCheckBox("PeakTable");
    contentsLayout->addWidget(m_graph);
    contentsLayout->addWidget(m_peakTable);
    auto *dyeBox = new QGroupBox("Dyes");
    auto *dyeLayout = new QVBoxLayout(dyeBox);
    for (int d = 0; d < PrintDyeCount; ++d) {
        m_dyes[static_cast<size_t>(d)] = new QCheckBox(QString("Dye%1").arg(d + 1));
        QPalette palette = m_dyes[static_cast<size_t>(d)]->palette();
        palette.setColor(QPalette::WindowText, PrintDyeColor(d));
        m_dyes[static_cast<size_t>(d)]->setPalette(palette);
        m_dyes[static_cast<size_t>(d)]->setToolTip(GetDyeName(d));
        dyeLayout->addWidget(m_dyes[static_cast<size_t>(d)]);
    }
    m_mixDye = new QCheckBox("Mix Dyes");
    m_advance = new QPushButton("&Advance");
    auto *normal = new QGridLayout;
    normal->addWidget(rangeBox, 0, 0);
    normal->addWidget(contents, 1, 0);
    // Spans two rows, to stand beside both the range and the contents box.
    normal->addWidget(dyeBox, 0, 1, 2, 1);
    normal->addWidget(m_mixDye, 2, 0);
    normal->addWidget(m_advance, 2, 1);

    m_advanceGroup = new QGroupBox(" Advance Options ");
    auto *advance = new QFormLayout(m_advanceGroup);
    m_chartHeight = new QSpinBox;
    m_chartHeight->setRange(10, 100);
    advance->addRow("Chart Height (mm):", m_chartHeight);
    m_useChartY = new QCheckBox("Implement  Y Axis Settings");
    m_comments = new QCheckBox("Print Project Comments");
    m_commentsEachPage = new QCheckBox("-- on Each Page");
    m_newPage = new QCheckBox("New Page for Each Sample");
    m_dyeAndNum = new QCheckBox("Label Dyes && Peak Numbers");
    m_markers = new QCheckBox("Print Markers");
    m_alleles = new QCheckBox("Print Alleles");
    m_abide = new QCheckBox("Abide By Panel");
    m_scaleMarkers = new QCheckBox("Auto Scale Markers");
    m_groupByDye = new QCheckBox("Grouped by Dye");
    for (QCheckBox *box : {m_useChartY, m_comments, m_commentsEachPage, m_newPage, m_dyeAndNum, m_markers,
                           m_alleles, m_abide, m_scaleMarkers, m_groupByDye})
        advance->addRow(box);

    // One button serves both openings, and under either caption it ends in Finish(0).
    m_preview = new QPushButton(printRun ? "&Preview" : "&OK");
    m_preview->setDefault(true);
    m_printButton = new QPushButton("&Ok      ");
    // Made in both cases and merely hidden, so that PrintButton() returns a button whatever
    // printRun is.
    m_printButton->setVisible(printRun);
    auto *cancel = new QPushButton("&Cancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_preview);
    buttons->addWidget(m_printButton);
    buttons->addWidget(cancel);

    auto *layout = new QVBoxLayout(this);
    // Ties the dialog to its size hint, so that it grows and shrinks when ToggleAdvance shows or
    // hides the group.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(typeBox);
    layout->addLayout(normal);
    layout->addWidget(m_advanceGroup);
    layout->addLayout(buttons);

    // Watching one button of the pair is enough, since it toggles on either choice. ReadState has
    // to come first: ShowState rewrites the widgets from State and would undo other edits made
    // since the last read.
    connect(m_printType[1], &QRadioButton::toggled, this, [this](bool overlay) {
        if (m_showing)
            return;
        ReadState();
        State.PrintTypeClicked(overlay ? 1 : 0);
        ShowState();
    });
    connect(m_comments, &QCheckBox::toggled, this, [this](bool on) {
        if (m_showing)
            return;
        ReadState();
        State.PrintCommentsClicked(on);
        ShowState();
    });
    connect(m_advance, &QPushButton::clicked, this, &TReportSetupDialog::ToggleAdvance);
    connect(m_preview, &QPushButton::clicked, this, [this] { Finish(0); });
    connect(m_printButton, &QPushButton::clicked, this, [this] { Finish(1); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    State.Load(option);
    ShowState();
    m_advanceGroup->setVisible(g_advanceShown);
    m_advance->setText(g_advanceShown ? "&Normal" : "&Advance");
}

// The button names the view a click leads to, so it reads "Normal" while the group is shown.
void TReportSetupDialog::ToggleAdvance()
{
    g_advanceShown = !g_advanceShown;
    m_advanceGroup->setVisible(g_advanceShown);
    m_advance->setText(g_advanceShown ? "&Normal" : "&Advance");
}

// Sets the widgets from State. Checking a button can raise toggled, and a handler running now
// would read widgets not yet set back into State, hence m_showing around the whole method.
void TReportSetupDialog::ShowState()
{
    m_showing = true;
    // A value other than 1 selects the first button, so a PrintType of 2 shows as "Normal".
    m_printType[static_cast<size_t>(State.Option.PrintType == 1 ? 1 : 0)]->setChecked(true);
    for (QRadioButton *button : m_printType)
        button->setEnabled(State.Option.PrintTypeChoice);
    m_range[static_cast<size_t>(State.Option.PrintRange == 1 ? 1 : 0)]->setChecked(true);
    for (QRadioButton *button : m_range)
        button->setEnabled(State.Option.SampleRangeChoice);
    m_graph->setChecked(State.Option.ShowGraph);
    m_peakTable->setChecked(State.Option.ShowPeakTable);
    m_peakTable->setEnabled(State.PeakTableEnabled);
    for (int d = 0; d < PrintDyeCount; ++d) {
        m_dyes[static_cast<size_t>(d)]->setChecked(State.Option.ShowDye[d]);
        m_dyes[static_cast<size_t>(d)]->setEnabled(State.DyeEnabled[d]);
    }
    m_mixDye->setChecked(State.Option.MixDyes);
    // The spin box limits the value to its range: a height of 5 shows as 10, and the next
    // ReadState writes 10 into State.
    m_chartHeight->setValue(State.Option.ChartHeight);
    m_useChartY->setChecked(State.Option.UseChartY);
    m_comments->setChecked(State.Option.PrintPrjComments);
    m_commentsEachPage->setChecked(State.Option.PrjCommentsOnEachPage);
    m_commentsEachPage->setEnabled(State.CommentsOnEachPageEnabled);
    m_newPage->setChecked(State.Option.NewPageForSample);
    m_dyeAndNum->setChecked(State.Option.LabelDyesAndPeakNums);
    m_dyeAndNum->setEnabled(State.DyeAndNumEnabled);
    m_markers->setChecked(State.Option.PrintMarkers);
    m_alleles->setChecked(State.Option.PrintAlleles);
    m_abide->setChecked(State.Option.AbideByPanel);
    m_scaleMarkers->setChecked(State.Option.AutoScaleMarkers);
    m_groupByDye->setChecked(State.Option.GroupedByDye);
    m_showing = false;
}

// Disabled widgets are read like the others, so an option that is greyed out keeps its check mark
// in State. The enabled flags and the two choice flags have no widget to come from and are left as
// they are.
void TReportSetupDialog::ReadState()
{
    State.Option.PrintType = m_printType[1]->isChecked() ? 1 : 0;
    State.Option.PrintRange = m_range[1]->isChecked() ? 1 : 0;
    State.Option.ShowGraph = m_graph->isChecked();
    State.Option.ShowPeakTable = m_peakTable->isChecked();
    for (int d = 0; d < PrintDyeCount; ++d)
        State.Option.ShowDye[d] = m_dyes[static_cast<size_t>(d)]->isChecked();
    State.Option.MixDyes = m_mixDye->isChecked();
    State.Option.ChartHeight = m_chartHeight->value();
    State.Option.UseChartY = m_useChartY->isChecked();
    State.Option.PrintPrjComments = m_comments->isChecked();
    State.Option.PrjCommentsOnEachPage = m_commentsEachPage->isChecked();
    State.Option.NewPageForSample = m_newPage->isChecked();
    State.Option.LabelDyesAndPeakNums = m_dyeAndNum->isChecked();
    State.Option.PrintMarkers = m_markers->isChecked();
    State.Option.PrintAlleles = m_alleles->isChecked();
    State.Option.AbideByPanel = m_abide->isChecked();
    State.Option.AutoScaleMarkers = m_scaleMarkers->isChecked();
    State.Option.GroupedByDye = m_groupByDye->isChecked();
}

// ReadState must run before the dialog closes, as edits in boxes without a handler may not have
// reached State yet. Cancel goes through reject and leaves m_action at 255.
void TReportSetupDialog::Finish(int action)
{
    ReadState();
    m_action = action;
    accept();
}

// The dialog takes the record as const and Store alone writes it, so cancelling leaves it
// unchanged. The action is 0 or 1 when stored, as acceptance comes from Finish.
bool ShowReportSetupDialog(St_SamplePrintOption &option, bool printRun, QWidget *parent)
{
    TReportSetupDialog dialog(option, printRun, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    dialog.State.Store(option, static_cast<uint8_t>(dialog.Action()));
    return true;
}
