/*
 * Shows the comparison of the open project with a second one in a window of three parts: charts, a
 * report grid and a table of details. Opening a project, changing the settings or regrouping files
 * updates the comparison and then rebuilds the report, and selecting a peak cell drives the charts
 * and the details. The grid mirrors a report whose cells point into the comparison, so the order
 * in which report, charts, pairs and second project are let go matters. A flag suppresses
 * selection handling while the grid is being rebuilt. The options are taken from the program's
 * settings when the window opens and put back when it closes.
 */
#include "modules/forensic/prjcompare_qt/DlgProjectCompare.h"

#include "app/project/Project.h"
#include "model/sample/Sample.h"
#include "modules/forensic/prjcompare/ProjectCompareSettings.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "platform/widgets_qt/ScreenFit.h"
#include "reports/ui/ReportFrame.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"
#include "views/allele_qt/AlleleChartWidget.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>
#include <span>

namespace {

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Captions and object names are both indexed by En_CompareItem, the same index as the option bits,
// so the three must keep one order.
constexpr std::array<const char *, CompareItemCount> ItemCaptions = {
    "Marker Name", "Allele Name", "Dye", "Size", "Height", "Area", "Quality", "Score", "Deleted", "Confirmed", "Comments"};
constexpr std::array<const char *, CompareItemCount> ItemNames = {
    "chkCompareMarker", "chkCompareAllele", "chkCompareDye",     "chkCompareSize",    "chkCompareHeight",
    "chkCompareArea",   "chkCompareQuality", "chkCompareScore", "chkCompareDelete", "chkCompareConfirm",
    "chkCompareComments"};

std::string FileNameOf(const std::string &path) { return std::filesystem::path(path).filename().string(); }

std::string SampleFileName(const ClSample *sample) { return sample ? FileNameOf(sample->Path) : std::string(); }

// A negative dye, as GetDye gives for a pair without peaks, is drawn in black rather than looked
// up in the colour table.
QColor DyeTextColour(int dye) { return dye < 0 ? QColor(Qt::black) : ToQColor(DyeChartColor(dye)); }

// The widths of the report's fixed columns: number, sample pair, marker.
constexpr std::array<int, St_PCReport::FixedColumns> ReportColumnWidths = {30, 100, 65};
// The detail table's column of item names.
constexpr std::array<int, 1> DetailColumnWidths = {40};

void SetReportColumnWidths(QTableWidget &grid)
{
    for (int c = 0; c < St_PCReport::FixedColumns; ++c)
        grid.setColumnWidth(c, ReportColumnWidths[static_cast<std::size_t>(c)]);
}

// Every column as wide as its heading and texts; the first ones at least their widths.
void FitColumnsToTexts(QTableWidget &grid, std::span<const int> firstWidths)
{
    for (int c = 0; c < grid.columnCount(); ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        // Columns beyond the given widths fall back to the header's default section size as their
        // minimum. The detail table passes one width, so that covers its label column alone.
        const int least = i < firstWidths.size() ? firstWidths[i] : grid.horizontalHeader()->defaultSectionSize();
        FitColumnToContents(grid, c, least);
    }
}

// The option memory of the program run: the module's "PrjCompare" section.
void RecallOptions(St_ProjectCompareOption &options)
{
    const auto &memory = PrjCompareConfig();
    // A negative type means nothing has been remembered yet, so the options keep the defaults they
    // were built with.
    if (memory.PeakIdenticalType < 0)
        return;
    options.MatchMode = static_cast<int8_t>(memory.PeakIdenticalType);
    options.SizeTolerance = memory.MaxSizeDiff;
    options.HeightTolerance = memory.MaxHeightDiffThreshold;
    options.AreaTolerance = memory.MaxAreaDiffThreshold;
    options.ScoreTolerance = memory.MaxScoreDiffThreshold;
    // Bit n of the number stands for compare item n, so Size, Quality and Deleted are 8 + 64 + 256
    // = 328. The set keeps the lowest 11 bits and drops any higher ones found in the stored
    // number.
    options.CompareItems = TCompareItems(static_cast<unsigned long>(static_cast<unsigned>(memory.PeakCompareParaData)));
}

void RememberOptions(const St_ProjectCompareOption &options)
{
    auto &memory = PrjCompareConfig();
    memory.PeakIdenticalType = options.MatchMode;
    memory.MaxSizeDiff = options.SizeTolerance;
    memory.MaxHeightDiffThreshold = options.HeightTolerance;
    memory.MaxAreaDiffThreshold = options.AreaTolerance;
    memory.MaxScoreDiffThreshold = options.ScoreTolerance;
    memory.PeakCompareParaData = static_cast<int>(options.CompareItems.to_ulong());
}

} // namespace

// ---------------------------------------------------------------- settings

TDlgProjectCompareSettings::TDlgProjectCompareSettings(const St_ProjectCompareOption &options, QWidget *parent)
    : QDialog(parent), m_options(options)
{
    setObjectName("DlgProjectCompareSettings");
    setWindowTitle("Project Comparison Settings");
    const St_ProjectCompareSettingsForm form = St_ProjectCompareSettingsForm::FromOptions(options);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *itemsBox = new QGroupBox("Peak Compare Items", this);
    auto *itemsLayout = new QGridLayout(itemsBox);
    for (int i = 0; i < CompareItemCount; ++i) {
        auto *box = new QCheckBox(ItemCaptions[static_cast<std::size_t>(i)], itemsBox);
        box->setObjectName(ItemNames[static_cast<std::size_t>(i)]);
        box->setChecked(form.Items.test(static_cast<std::size_t>(i)));
        // Six items to a column: item 7, Score, lands in row 1 of the second column.
        itemsLayout->addWidget(box, i % 6, i / 6);
        // Connected after the initial setChecked. The handler reads all boxes, radio buttons and
        // edits, and these are not all in place until the end of the constructor, where
        // UpdateEnabling is called once by hand.
        connect(box, &QCheckBox::toggled, this, [this] { UpdateEnabling(); });
        Items[static_cast<std::size_t>(i)] = box;
    }
    top->addWidget(itemsBox);
    auto *modeBox = new QGroupBox("Peak Matched By", this);
    modeBox->setObjectName("grpPeakIdentBy");
    auto *modeLayout = new QVBoxLayout(modeBox);
    const char *modes[] = {"Marker Name + Allele Name", "Marker Name + Peak Size", "Dye + Peak Size"};
    for (int m = 0; m < 3; ++m) {
        auto *radio = new QRadioButton(modes[m], modeBox);
        radio->setChecked(form.MatchMode == m);
        modeLayout->addWidget(radio);
        connect(radio, &QRadioButton::toggled, this, [this] { UpdateEnabling(); });
        MatchModes[static_cast<std::size_t>(m)] = radio;
    }
    top->addWidget(modeBox);
    layout->addLayout(top);

    auto *edits = new QGroupBox("Peak Comparison Threshold", this);
    auto *editLayout = new QGridLayout(edits);
    // The three lists follow En_CompareEdit (size, height, area, score), because Form,
    // UpdateEnabling and accept index the edits by that enumeration.
    const char *names[] = {"edMaxSizeDiff", "edMaxHeightDiff", "edMaxAreaDiff", "edMaxScoreDiff"};
    const char *captions[] = {"Max Size Diff:", "Max Height Diff:", "Max Area Diff:", "Max Score Diff:"};
    const std::string *texts[] = {&form.SizeText, &form.HeightText, &form.AreaText, &form.ScoreText};
    for (int e = 0; e < 4; ++e) {
        Labels[static_cast<std::size_t>(e)] = new QLabel(captions[e], edits);
        auto *edit = new QLineEdit(Q(*texts[e]), edits);
        edit->setObjectName(names[e]);
        Edits[static_cast<std::size_t>(e)] = edit;
        editLayout->addWidget(Labels[static_cast<std::size_t>(e)], e, 0);
        editLayout->addWidget(edit, e, 1);
        if (e > 0) {
            // Size is in base pairs and has no percent sign, which shifts these labels by one:
            // height, edit 1, uses label 0.
            PercentLabels[static_cast<std::size_t>(e - 1)] = new QLabel("%", edits);
            editLayout->addWidget(PercentLabels[static_cast<std::size_t>(e - 1)], e, 2);
        }
    }
    layout->addWidget(edits);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton("&Ok", this);
    ok->setObjectName("btnOk");
    ok->setDefault(true);
    auto *cancel = new QPushButton("&Cancel", this);
    cancel->setObjectName("btnCancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    UpdateEnabling();
}

St_ProjectCompareSettingsForm TDlgProjectCompareSettings::Form() const
{
    // Reads the widgets into the same form that made them, so enabling and confirming judge the
    // current state by one set of rules. With no radio button checked, the form's default mode
    // stays.
    St_ProjectCompareSettingsForm form;
    for (int i = 0; i < CompareItemCount; ++i)
        form.Items.set(static_cast<std::size_t>(i), Items[static_cast<std::size_t>(i)]->isChecked());
    for (int m = 0; m < 3; ++m)
        if (MatchModes[static_cast<std::size_t>(m)]->isChecked())
            form.MatchMode = m;
    form.SizeText = Edits[ceSize]->text().toStdString();
    form.HeightText = Edits[ceHeight]->text().toStdString();
    form.AreaText = Edits[ceArea]->text().toStdString();
    form.ScoreText = Edits[ceScore]->text().toStdString();
    return form;
}

void TDlgProjectCompareSettings::UpdateEnabling()
{
    const St_ProjectCompareSettingsForm form = Form();
    for (int e = 0; e < 4; ++e) {
        const bool enabled = form.IsEditEnabled(static_cast<En_CompareEdit>(e));
        Edits[static_cast<std::size_t>(e)]->setEnabled(enabled);
        Labels[static_cast<std::size_t>(e)]->setEnabled(enabled);
        if (e > 0)
            PercentLabels[static_cast<std::size_t>(e - 1)]->setEnabled(enabled);
    }
}

void TDlgProjectCompareSettings::accept()
{
    std::string message;
    En_CompareEdit faulty = ceNone;
    // Works on the dialog's own copy of the options. A fault keeps the dialog open with the focus
    // on the edit concerned, and the base class is told to accept only after everything converted.
    if (!Form().Apply(m_options, message, faulty)) {
        ShowError(message);
        if (faulty != ceNone)
            Edits[static_cast<std::size_t>(faulty)]->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditProjectCompareSettings(St_ProjectCompareOption &options, QWidget *parent)
{
    TDlgProjectCompareSettings dialog(options, parent);
    // The caller's options are replaced only on confirmation; cancelling leaves them as they were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    options = dialog.Options();
    return true;
}

// ---------------------------------------------------------------- chart view

TPrjCompareChartViewFrame::TPrjCompareChartViewFrame(ClSampleArray *samples) : TAlleleViewerFrame(nullptr, samples)
{
    CloseButtonsShown = false;
}

TSampleToolBarFrame *TPrjCompareChartViewFrame::CreateToolBar()
{
    TSampleToolBarFrame *bar = TAlleleViewerFrame::CreateToolBar();
    // Strips the allele toolbar of commands that this view does not offer. If the base class
    // delivers another kind of bar, the cast gives null and the bar is returned unchanged.
    if (auto *allele = dynamic_cast<TAlleleToolBarFrame *>(bar)) {
        allele->MarkerPanelItem()->setEnabled(false);
        allele->SeparatorAfterCall()->setEnabled(false);
        allele->MarkerCombo()->hide();
        allele->MarkerLabel()->hide();
        for (QAction *item : {allele->CallAlleleItem(), allele->SeparatorBeforeCall(), allele->SavePeakTableItem(),
                              allele->CalibrationItem(), allele->BrowseAllColorItem()})
            item->setVisible(false);
    }
    return bar;
}

// The argument is ignored, so a request to show the gel image still turns it off.
void TPrjCompareChartViewFrame::ShowGelImage(bool) { TAlleleViewerFrame::ShowGelImage(false); }

void TPrjCompareChartViewFrame::GetFixedCharts(std::vector<ClSample *> &out) { out.clear(); }

void TPrjCompareChartViewFrame::CloseAllCharts()
{
    TAlleleViewerFrame::CloseAllCharts();
    // Forgetting the pair makes the next ShowSampleCompare load its charts again; otherwise its
    // test for an unchanged pair could skip them. It also drops pointers that may soon be invalid.
    m_compare = nullptr;
    m_pair = nullptr;
    m_reference = m_sample = nullptr;
}

void TPrjCompareChartViewFrame::ShowSampleCompare(const ClProjectCompare *compare, const St_SampleCompare *pair)
{
    if (!pair)
        return;
    // Moving between peaks of one sample pair keeps the charts that are already shown. The samples
    // are compared as well as the pair's address, since a new pair may be created at the address
    // of a deleted one.
    if (compare == m_compare && pair == m_pair && pair->ReferenceSample == m_reference && pair->Sample == m_sample)
        return;
    // A one-sided pair gives a single chart, with the reference first when both are present.
    std::vector<ClSample *> charts;
    if (pair->ReferenceSample)
        charts.push_back(pair->ReferenceSample);
    if (pair->Sample)
        charts.push_back(pair->Sample);
    ShowCharts(charts);
    // These fields are what ShowTitles and ShowPeakCompare work from, so they must be set before
    // the titles are written.
    m_compare = compare;
    m_pair = pair;
    m_reference = pair->ReferenceSample;
    m_sample = pair->Sample;
    ShowTitles();
}

void TPrjCompareChartViewFrame::ShowTitles()
{
    const auto title = [](ClSample *sample, const char *side, ClProject *project, Qt::GlobalColor colour,
                          TParentChartFrame *chart) {
        // A sample without a chart arrives with a null pointer; the cast then gives null too, and
        // that side gets no title.
        auto *widget = dynamic_cast<TAlleleChartWidget *>(chart);
        if (!widget || !sample)
            return;
        const std::string text = std::string(side) + SampleFileName(sample) + " - " +
                                 (project ? FileNameOf(project->GetFileName(nullptr, true)) : std::string());
        if (QLabel *label = widget->TitlePanel()->findChild<QLabel *>()) {
            label->setText(Q(text));
            label->setStyleSheet(QString("color: %1").arg(QColor(colour).name()));
        }
        widget->setContextMenuPolicy(Qt::NoContextMenu);
        widget->Chart().setContextMenuPolicy(Qt::NoContextMenu);
    };
    title(m_reference, "R==> ", m_compare ? m_compare->GetReferenceProject() : nullptr, Qt::blue,
          m_reference ? FindChart(m_reference) : nullptr);
    title(m_sample, "S==> ", m_compare ? m_compare->GetSecondProject() : nullptr, Qt::darkGreen,
          m_sample ? FindChart(m_sample) : nullptr);
}

void TPrjCompareChartViewFrame::ShowPeakCompare(const St_PeakCompare *pair)
{
    if (!pair)
        return;
    // The channel is chosen before the peaks are shown. Each side is then handled by itself, so a
    // pair with one peak missing still shows the other. ShowSampleCompare has to run first,
    // because the samples used here are the ones it stored.
    if (pair->GetDye() >= 0)
        SelectChannel(pair->GetDye(), true);
    if (pair->ReferencePeak && m_reference)
        ShowPeak(m_reference, pair->ReferencePeak, 2, false);
    if (pair->SamplePeak && m_sample)
        ShowPeak(m_sample, pair->SamplePeak, 2, false);
    // Showing a peak makes its chart the active one, which renames it.
    ShowTitles();
}

// ---------------------------------------------------------------- window

TDlgProjectCompare::TDlgProjectCompare(ClProject &reference, QWidget *parent) : QDialog(parent), m_reference(reference)
{
    setObjectName("DlgProjectCompare");
    setWindowTitle("Project Comparison");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // Recalled before any project can be opened, so the first pairing already uses the remembered
    // options.
    RecallOptions(m_compare.Options);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *toolBar = new QToolBar(this);
    tbOpenProject = new QToolButton(toolBar);
    tbOpenProject->setObjectName("tbOpenProject");
    tbOpenProject->setText("Open");
    tbOpenProject->setToolTip("Open Project to Compare");
    tbSettings = new QToolButton(toolBar);
    tbSettings->setObjectName("tbSettings");
    tbSettings->setText("Settings");
    tbGroup = new QToolButton(toolBar);
    tbGroup->setObjectName("tbGroup");
    tbGroup->setText("Groups");
    tbGroup->setToolTip("Edit File Groups");
    for (QToolButton *button : {tbOpenProject, tbSettings, tbGroup})
        toolBar->addWidget(button);
    top->addWidget(toolBar);
    pnlChartToolBar = new QWidget(this);
    pnlChartToolBar->setObjectName("pnlChartToolBar");
    auto *chartBarLayout = new QHBoxLayout(pnlChartToolBar);
    chartBarLayout->setContentsMargins(0, 0, 0, 0);
    top->addWidget(pnlChartToolBar, 1);
    layout->addLayout(top);

    m_split = new QSplitter(Qt::Horizontal, this);
    auto *left = new QSplitter(Qt::Vertical, m_split);
    pnlChart = new QWidget(left);
    pnlChart->setObjectName("pnlChart");
    auto *chartLayout = new QVBoxLayout(pnlChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    grdDiffDeltail = new QTableWidget(left);
    grdDiffDeltail->setObjectName("grdDiffDeltail");
    grdDiffDeltail->horizontalHeader()->hide();
    grdDiffDeltail->verticalHeader()->hide();
    grdDiffDeltail->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdDiffDeltail->setWordWrap(false);
    left->setStretchFactor(0, 4);
    left->setStretchFactor(1, 1);
    auto *pnlReport = new QWidget(m_split);
    pnlReport->setObjectName("pnlReport");
    auto *reportLayout = new QVBoxLayout(pnlReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    grdReport = new QTableWidget(pnlReport);
    grdReport->setObjectName("grdReport");
    grdReport->verticalHeader()->hide();
    grdReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReport->setWordWrap(false);
    grdReport->setSelectionMode(QAbstractItemView::SingleSelection);
    QPalette selection = grdReport->palette();
    selection.setColor(QPalette::Highlight, QColor(Qt::darkBlue));
    grdReport->setPalette(selection);
    reportLayout->addWidget(grdReport);
    m_split->setStretchFactor(0, 3);
    m_split->setStretchFactor(1, 2);
    layout->addWidget(m_split, 1);

    // Made without a parent widget; the destructor detaches it from the panels and deletes it.
    ChartView = new TPrjCompareChartViewFrame(&reference.Samples);
    ChartView->Initialize({});
    ChartView->AttachTo(pnlChart, pnlChartToolBar, false);
    ChartView->RefreshAll();

    // Kept as a replaceable function, which the button handler checks before calling. The file
    // dialog allows several files but the first one is used, and a cancelled dialog gives an empty
    // path, which opens nothing.
    ChooseProject = [this] {
        const QStringList files = QFileDialog::getOpenFileNames(
            this, "Open Project", QString(), "Brindlecorex Plexotrace Project (*.BXF *.BFP)");
        return files.isEmpty() ? std::string() : files.front().toStdString();
    };
    connect(tbOpenProject, &QToolButton::clicked, this, [this] {
        const std::string path = ChooseProject ? ChooseProject() : std::string();
        if (!path.empty())
            OpenProject(path);
    });
    connect(tbSettings, &QToolButton::clicked, this, [this] { EditSettings(); });
    connect(tbGroup, &QToolButton::clicked, this, [this] { GroupFiles(); });
    // Also fires when code moves the current cell or empties the grid, which is why SelectCell
    // checks m_updating first.
    connect(grdReport, &QTableWidget::currentCellChanged, this,
            [this](int row, int column, int, int) { SelectCell(row, column); });
    ClearReport();
    FitToAvailableArea(*this);
}

TDlgProjectCompare::~TDlgProjectCompare()
{
    // Runs however the window was closed, so options changed here are remembered without a
    // separate confirmation.
    RememberOptions(m_compare.Options);
    // The charts show samples of both projects, so they are closed while the second project still
    // exists; the members are destroyed only after this body has run.
    ChartView->CloseAllCharts();
    ChartView->AttachTo(nullptr, nullptr, false);
    delete ChartView;
    m_compare.ClearProjects();
}

void TDlgProjectCompare::ClearReport()
{
    // The former value is put back instead of false, so a caller that has already blocked
    // selection, such as BuildReport, stays blocked after this returns.
    const bool updating = m_updating;
    m_updating = true;
    grdReport->clear();
    grdReport->setRowCount(1);
    grdReport->setColumnCount(4);
    grdReport->setHorizontalHeaderLabels({"", "Sample", "Marker", ""});
    SetReportColumnWidths(*grdReport);
    // Drops the cells with their pointers into the comparison, so no later selection can follow
    // them.
    m_report = {};
    m_updating = updating;
}

void TDlgProjectCompare::Reset()
{
    m_updating = true;
    ClearReport();
    m_updating = false;
    grdDiffDeltail->clear();
    grdDiffDeltail->setRowCount(0);
    grdDiffDeltail->setColumnCount(0);
    // From user to owner: the charts and the pairs let go of the second project's samples before
    // the project itself is destroyed. The remembered selection is kept, as it points into the
    // reference project, and BuildReport can find it again in the next comparison.
    ChartView->CloseAllCharts();
    m_compare.ClearProjects();
    m_second.reset();
}

bool TDlgProjectCompare::OpenProject(const std::string &path)
{
    // The former comparison goes before the new file is read, so a file that cannot be read leaves
    // the window empty. The second Reset below discards whatever was loaded by then.
    Reset();
    m_second = std::make_unique<ClProject>();
    if (!ReadProjectFile(*m_second, path)) {
        Reset();
        return false;
    }
    // Each call needs the result of the one before: projects, sample pairs, peak pairs, flags, and
    // last the report that reads them all.
    m_compare.SetProjects(&m_reference, m_second.get());
    m_compare.PairSamples();
    m_compare.PairAllPeaks();
    m_compare.ComputeAllFlags();
    BuildReport();
    return true;
}

void TDlgProjectCompare::BuildReport()
{
    m_updating = true;
    ClearReport();
    m_report = BuildProjectCompareReport(m_compare);
    // Row 0 of the report becomes the grid's header, so grid row r shows report row r + 1.
    // SelectCell uses the same offset.
    const int rows = static_cast<int>(m_report.Rows.size()) - 1;
    grdReport->setColumnCount(m_report.ColumnCount);
    grdReport->setRowCount(std::max(rows, 1));
    QStringList headers;
    if (!m_report.Rows.empty())
        for (const St_PCReportCell &cell : m_report.Rows[0])
            headers << Q(cell.Text);
    grdReport->setHorizontalHeaderLabels(headers);
    for (int r = 0; r < rows; ++r) {
        const std::vector<St_PCReportCell> &cells = m_report.Rows[static_cast<std::size_t>(r + 1)];
        for (int c = 0; c < static_cast<int>(cells.size()); ++c) {
            const St_PCReportCell &cell = cells[static_cast<std::size_t>(c)];
            auto *item = new QTableWidgetItem(Q(cell.Text));
            int dye = -1;
            if (cell.HasData && cell.Data.PeakPair) {
                dye = cell.Data.PeakPair->GetDye();
                // Yellow marks both a difference in a chosen item (1) and a missing peak (-1).
                if (cell.Data.PeakPair->HasDifference() != 0)
                    item->setBackground(QColor(Qt::yellow));
            } else if (cell.HasData && cell.Data.Locus) {
                dye = cell.Data.Locus->DyeIndex;
            }
            item->setForeground(DyeTextColour(dye));
            grdReport->setItem(r, c, item);
        }
    }
    // Columns come before the pane, because FitReportPane adds up the widths set here.
    FitColumnsToTexts(*grdReport, ReportColumnWidths);
    FitReportPane();
    // Released before the selection is restored; with the flag still set, SelectCell would return
    // without showing anything.
    m_updating = false;
    // The last selection again, else the first cell of the peaks.
    int row = 0, column = St_PCReport::FixedColumns;
    if (m_lastPeak) {
        for (int c = St_PCReport::FixedColumns; c < m_report.ColumnCount; ++c)
            for (int r = 0; r < rows; ++r) {
                const St_PCReportCell &cell = m_report.Rows[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(c)];
                // The cell is found by the reference sample and peak, not by the pair, because
                // pairs are made anew while the reference project's objects stay. A last selection
                // without a reference peak is not searched for, and the first peak cell is taken.
                if (cell.HasData && cell.Data.PeakPair && cell.Data.SamplePair &&
                    cell.Data.SamplePair->ReferenceSample == m_lastSample && cell.Data.PeakPair->ReferencePeak == m_lastPeak) {
                    row = r;
                    column = c;
                    // Ends the outer loop as well, since the break leaves only the inner one.
                    c = m_report.ColumnCount;
                    break;
                }
            }
    }
    if (rows > 0) {
        grdReport->setCurrentCell(row, column);
        // Called directly too, because the grid sends no change signal when this cell is already
        // the current one.
        SelectCell(row, column);
    }
}

// The report's pane wide enough for the fixed columns and the first peak
// column, so that the samples and markers show beside the chosen peak.
void TDlgProjectCompare::FitReportPane()
{
    int columns = 0;
    // The limit is inclusive, so columns 0 to 3 are added up: the three fixed ones and "Allele 1".
    for (int c = 0; c <= St_PCReport::FixedColumns && c < grdReport->columnCount(); ++c)
        columns += grdReport->columnWidth(c);
    m_reportFit.Fit(*m_split, 1, WidthForContents(*grdReport, columns));
}

void TDlgProjectCompare::SelectCell(int row, int column)
{
    if (m_updating || row < 0 || column < 0 || row + 1 >= static_cast<int>(m_report.Rows.size()))
        return;
    const std::vector<St_PCReportCell> &cells = m_report.Rows[static_cast<std::size_t>(row + 1)];
    if (column >= static_cast<int>(cells.size()) || !cells[static_cast<std::size_t>(column)].HasData)
        return;
    const St_PCCellData &data = cells[static_cast<std::size_t>(column)].Data;
    // Marker cells carry data but no peak pair, so choosing one leaves the charts and details as
    // they are.
    if (!data.SamplePair || !data.PeakPair)
        return;
    // The sample pair comes first, because ShowPeakCompare looks for its peaks in the charts of
    // the samples set here.
    ChartView->ShowSampleCompare(&m_compare, data.SamplePair);
    ChartView->ShowPeakCompare(data.PeakPair);
    // Kept for BuildReport, which returns to this peak after the report has been rebuilt.
    m_lastSample = data.SamplePair->ReferenceSample;
    m_lastPeak = data.PeakPair->ReferencePeak;
    std::vector<std::string> names, referenceValues, sampleValues;
    std::vector<bool> differs;
    const int count = data.PeakPair->GetDetailTable(names, referenceValues, sampleValues, differs);
    grdDiffDeltail->clear();
    // Row 0 takes the item names, row 1 the reference and row 2 the sample; column 0 is left for
    // the row labels, so item c goes to column c + 1.
    grdDiffDeltail->setRowCount(3);
    grdDiffDeltail->setColumnCount(count + 1);
    grdDiffDeltail->setItem(1, 0, new QTableWidgetItem("Ref"));
    grdDiffDeltail->setItem(2, 0, new QTableWidgetItem("Sam"));
    const int dye = data.PeakPair->GetDye();
    for (int c = 0; c < count; ++c) {
        const std::size_t i = static_cast<std::size_t>(c);
        const std::string *texts[] = {&names[i], &referenceValues[i], &sampleValues[i]};
        for (int r = 0; r < 3; ++r) {
            auto *item = new QTableWidgetItem(Q(*texts[r]));
            item->setForeground(DyeTextColour(dye));
            // The name row is never marked. With a peak missing there are no flags, so the details
            // stay unmarked although the report cell is yellow.
            if (r > 0 && differs[i])
                item->setBackground(QColor(Qt::yellow));
            grdDiffDeltail->setItem(r, c + 1, item);
        }
    }
    FitColumnsToTexts(*grdDiffDeltail, DetailColumnWidths);
}

void TDlgProjectCompare::EditSettings()
{
    const int mode = m_compare.Options.MatchMode;
    if (!EditProjectCompareSettings(m_compare.Options, this))
        return;
    m_updating = true;
    // The report goes first, because pairing peaks again destroys the peak pairs its cells point
    // to.
    ClearReport();
    if (m_compare.Options.MatchMode != mode)
        m_compare.PairAllPeaks();
    // Done even when the mode is unchanged, since the tolerances that decide the flags may have
    // been edited.
    m_compare.ComputeAllFlags();
    BuildReport();
}

void TDlgProjectCompare::GroupFiles()
{
    // On failure the pairs are unchanged and the report on show still fits them. On success its
    // cells refer to replaced pairs, so the rebuild has to follow directly.
    if (!RegroupByFileNames(m_compare, GroupingLibrary))
        return;
    BuildReport();
}

void RunProjectCompare(ClProject *reference, QWidget *parent)
{
    if (!reference)
        return;
    SaveCurrentReportFrame();
    {
        // The inner block destroys the window, and with it the chart view, before the saved report
        // frame is restored.
        TDlgProjectCompare dialog(*reference, parent);
        dialog.exec();
    }
    RestoreCurrentReportFrame();
}
