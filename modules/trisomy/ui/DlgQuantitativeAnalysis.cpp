/*
 * Implements the quantitative analysis window and the small dialog that edits its options. The
 * window's session holds the report, the current dye and the option, and the dye menu, sample
 * list, chart viewer and report table work on it. Changes go to the session first, then the charts
 * are refreshed and FillReport rebuilds the table. Selection runs both ways: a click in the report
 * shows the sample and its peak, and a peak located in the charts moves the current report cell.
 * The viewer keeps a plain pointer to the session, so it must be deleted first.
 */
#include "modules/trisomy/ui/DlgQuantitativeAnalysis.h"

#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "modules/trisomy/ui/QuantitativeViewFrame.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"
#include "reports/ui/ReportFrame.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

// Builds the controls and then fills them from the option, which is read at once and so must not
// be null. The entered values reach the option only through GetOption.
TDlgQuantitativeSettings::TDlgQuantitativeSettings(QWidget *owner, St_QuantitativeOption *option)
    : QDialog(owner), m_option(option)
{
    setWindowTitle("Quantitative Analysis Settings");
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    edPeakNumber = new QLineEdit(this);
    edPeakSpace = new QLineEdit(this);
    grid->addWidget(new QLabel("Number of Peaks:", this), 0, 0);
    grid->addWidget(edPeakNumber, 0, 1);
    grid->addWidget(new QLabel("Space Between Neighboring Peaks:", this), 1, 0);
    grid->addWidget(edPeakSpace, 1, 1);
    grid->addWidget(new QLabel("bases", this), 1, 2);
    layout->addLayout(grid);
    rbDoNormalize = new QCheckBox("Use Intra-Normalization", this);
    layout->addWidget(rbDoNormalize);
    auto *method = new QGroupBox("Analysis Method", this);
    auto *m = new QHBoxLayout(method);
    rbCurtain = new QRadioButton("Curtain", method);
    rbDeconvolute = new QRadioButton("Deconvolute", method);
    m->addWidget(rbCurtain);
    m->addWidget(rbDeconvolute);
    layout->addWidget(method);
    pnlDeconvolute = new QWidget(this);
    auto *d = new QHBoxLayout(pnlDeconvolute);
    cbIndividual = new QCheckBox("Show Individual", pnlDeconvolute);
    cbComplex = new QCheckBox("Show Complex", pnlDeconvolute);
    d->addWidget(cbIndividual);
    d->addWidget(cbComplex);
    layout->addWidget(pnlDeconvolute);
    pnlCurtain = new QWidget(this);
    auto *c = new QHBoxLayout(pnlCurtain);
    edPeakBoundary = new QLineEdit(pnlCurtain);
    c->addWidget(new QLabel("Peak boundary:", pnlCurtain));
    c->addWidget(edPeakBoundary);
    c->addWidget(new QLabel("%  peak intensity", pnlCurtain));
    layout->addWidget(pnlCurtain);
    const St_OkCancelRow row = MakeOkCancelRow("OK", "Cancel");
    layout->addLayout(row.Layout);
    btOk = row.Ok;
    Button1 = row.Cancel;
    connect(btOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    const St_QuantitativeSettingsTexts texts = QuantitativeSettingsTexts(*option);
    edPeakNumber->setText(QString::fromStdString(texts.PeakNumber));
    edPeakSpace->setText(QString::fromStdString(texts.PeakSpace));
    rbDoNormalize->setChecked(option->DoNormalize != 0);
    edPeakBoundary->setText(QString::fromStdString(texts.PeakBoundary));
    // This corrects the caller's option itself, so a method above 1 stays reset to 0 even when the
    // dialog is cancelled.
    if (option->AnalysisMethod > 1)
        option->AnalysisMethod = 0;
    cbIndividual->setChecked(option->ShowIndividual != 0);
    cbComplex->setChecked(option->ShowComplex != 0);
    (option->AnalysisMethod == 1 ? rbDeconvolute : rbCurtain)->setChecked(true);
    // Connected after the initial button is checked, so the call below sets the panels for the
    // first time. A switch toggles both buttons and runs the handler twice, with the same final
    // result.
    for (QRadioButton *rb : {rbCurtain, rbDeconvolute})
        connect(rb, &QRadioButton::toggled, this, [this] { rgAnalysisMethodClick(); });
    rgAnalysisMethodClick();
}

// The two buttons share a parent and exclude each other, so one of the two panels is shown and the
// other hidden.
void TDlgQuantitativeSettings::rgAnalysisMethodClick()
{
    pnlCurtain->setVisible(rbCurtain->isChecked());
    pnlDeconvolute->setVisible(rbDeconvolute->isChecked());
}

// The order number, space, boundary must match the array of fields in done, which is indexed by
// the position of the failing text.
St_QuantitativeSettingsTexts TDlgQuantitativeSettings::Texts() const
{
    return {edPeakNumber->text().toStdString(), edPeakSpace->text().toStdString(),
            edPeakBoundary->text().toStdString()};
}

// Accepting is refused while a text is invalid: returning without the base call keeps the dialog
// open. Cancelling skips the check.
void TDlgQuantitativeSettings::done(int result)
{
    if (result == Accepted) {
        // The result is the position of the first field to correct, or negative when the texts are
        // fine: 1 puts the focus on the peak space. The curtain flag is passed here and again when
        // storing, so both judge the texts for the same method.
        const int failed = CheckQuantitativeSettingsTexts(Texts(), rbCurtain->isChecked());
        if (failed >= 0) {
            ShowMessage("Invalid value!", "Error", En_MsgIcon::Warning);
            QLineEdit *fields[] = {edPeakNumber, edPeakSpace, edPeakBoundary};
            fields[failed]->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// Meant to be called after an accepted dialog, when done has already checked these texts.
void TDlgQuantitativeSettings::GetOption(St_QuantitativeOption *option) const
{
    StoreQuantitativeSettingsTexts(Texts(), rbCurtain->isChecked(), *option);
    option->DoNormalize = rbDoNormalize->isChecked();
    option->ShowIndividual = cbIndividual->isChecked();
    option->ShowComplex = cbComplex->isChecked();
    option->AnalysisMethod = rbDeconvolute->isChecked() ? 1 : 0;
}

// Returns true only after OK, so a caller can skip its recalculation on false.
bool EditQuantitativeOption(St_QuantitativeOption *option, QWidget *owner)
{
    TDlgQuantitativeSettings dlg(owner, option);
    if (dlg.exec() != QDialog::Accepted)
        return false;
    dlg.GetOption(option);
    return true;
}

TDlgQuantitativeAnalysis::TDlgQuantitativeAnalysis(QWidget *owner, ClSampleArray *samples)
    : QDialog(owner), m_session(std::make_unique<ClQuantitativeSession>(*samples)), m_samples(samples)
{
    setObjectName("DlgQuantitativeAnalysis");
    setWindowTitle("Quantitative Analysis");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    tbShowDye = new QToolButton(ToolBar1);
    popShowColor = new QMenu(tbShowDye);
    tbShowDye->setMenu(popShowColor);
    // This mode splits the button: the arrow opens the dye list, while a click on the button
    // itself steps to the next dye.
    tbShowDye->setPopupMode(QToolButton::MenuButtonPopup);
    ToolBar1->addWidget(tbShowDye);
    ToolBar1->addSeparator();
    tbFilterPeak = ToolBar1->addAction("Filter");
    tbFilterPeak->setToolTip("Select Peak Number and Space");
    ToolButton1 = ToolBar1->addAction("Save");
    ToolButton1->setToolTip("Save Report");
    ToolBar1->addSeparator();
    tbRefresh = ToolBar1->addAction("Refresh");
    tbRefresh->setToolTip("Refresh");
    layout->addWidget(ToolBar1);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    lvSamples = new QTreeWidget(Splitter1);
    lvSamples->setColumnCount(2);
    lvSamples->setHeaderLabels({"", "Sample"});
    lvSamples->setColumnWidth(0, 36);
    lvSamples->setRootIsDecorated(false);
    lvSamples->setUniformRowHeights(true);
    lvSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Splitter2 = new QSplitter(Qt::Vertical, Splitter1);
    pnlChart = new QWidget(Splitter2);
    auto *chartLayout = new QVBoxLayout(pnlChart);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    grdReport = new QTableWidget(Splitter2);
    grdReport->horizontalHeader()->hide();
    grdReport->verticalHeader()->hide();
    grdReport->verticalHeader()->setDefaultSectionSize(18);
    grdReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdReport->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without tracking, Qt reports moves only while a button is down, and the split cursor could
    // not appear on hovering. The filter sits on the viewport because that is the widget which
    // receives the table's mouse events.
    grdReport->setMouseTracking(true);
    grdReport->viewport()->setMouseTracking(true);
    grdReport->viewport()->installEventFilter(this);
    Splitter1->setStretchFactor(1, 1);
    Splitter2->setStretchFactor(0, 3);
    Splitter2->setStretchFactor(1, 2);
    layout->addWidget(Splitter1, 1);

    // Created without a parent; the destructor of this dialog deletes it. The session and the
    // callbacks are set before Initialize so that they are in place for whatever it triggers.
    m_viewer = new TQuantitativeViewerFrame(nullptr, samples);
    m_viewer->Session = m_session.get();
    m_viewer->OnReportRefresh = [this] { FillReport(); };
    m_viewer->OnLocatePeak = [this](ClSample *sample, St_AllelePeak *peak) { SelectReportCell(sample, peak); };
    m_viewer->OnReanalyze = [this] { Reanalyze(); };
    // Paired with RestoreCurrentReportFrame in the destructor, after the viewer is gone.
    SaveCurrentReportFrame();
    m_viewer->SetReportFrame(nullptr);
    m_viewer->Initialize({});
    m_viewer->AttachTo(pnlChart, nullptr, true);
    m_viewer->RefreshAll();
    // Needs the viewer, because it also sets the visible channel through the viewer's controller.
    BuildDyeMenu(m_session->GetDyeCount());
    ToolButton1->setEnabled(false);
    // Connected before FillSampleList, so the row made current there passes through this handler
    // and brings up the first charts. Disabled samples can be highlighted in the list but are not
    // shown.
    connect(lvSamples, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        auto *sample = item ? static_cast<ClSample *>(item->data(0, Qt::UserRole).value<void *>()) : nullptr;
        if (sample && !sample->Status.Disabled) {
            const QSignalBlocker block(lvSamples);
            SelectSample(sample);
        }
    });
    FillReport();
    FillSampleList();

    connect(tbShowDye, &QToolButton::clicked, this, [this] {
        const int count = m_session->GetDyeCount();
        // Wraps around at the end: with 4 dyes, dye 3 is followed by dye 0. Triggering the menu
        // action moves the check mark and runs SelectDye in one step.
        if (count > 0)
            DyeItems[size_t((m_session->CurrentDye + 1) % count)]->trigger();
    });
    connect(tbFilterPeak, &QAction::triggered, this, [this] { tbFilterPeakClick(); });
    connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { tbRefreshClick(); });
    connect(grdReport, &QTableWidget::cellClicked, this, [this](int row, int col) { grdReportClick(row, col); });
    // A replaceable function, so the path can be supplied without the file dialog. Cancelling the
    // dialog gives an empty string, which ToolButton1Click takes as no save.
    AskReportFile = [this] {
        return QFileDialog::getSaveFileName(this, "Save Report", QString(), "Text Report (*.TXT)").toStdString();
    };
    resize(1200, 800);
}

// The order matters: the charts are closed and the viewer detached and deleted while m_session
// still exists, since members are destroyed only after this body.
TDlgQuantitativeAnalysis::~TDlgQuantitativeAnalysis()
{
    m_viewer->CloseAllCharts();
    m_viewer->AttachTo(nullptr, nullptr, false);
    delete m_viewer;
    RestoreCurrentReportFrame();
}

void TDlgQuantitativeAnalysis::BuildDyeMenu(int count)
{
    popShowColor->clear();
    DyeItems.clear();
    // An action group is exclusive by default, so checking one dye unchecks the previous one.
    auto *group = new QActionGroup(popShowColor);
    for (int dye = 0; dye < count; ++dye) {
        QPixmap swatch(12, 12);
        swatch.fill(ToQColor(DyeColorTable[dye]));
        QAction *item = popShowColor->addAction(QIcon(swatch), DyeName(dye));
        item->setCheckable(true);
        group->addAction(item);
        connect(item, &QAction::triggered, this, [this, item, dye] {
            item->setChecked(true);
            SelectDye(dye);
        });
        DyeItems.push_back(item);
    }
    // setChecked does not emit triggered, so SelectDye does not run here; the icon and the visible
    // channel have to be set directly.
    if (!DyeItems.empty() && m_session->CurrentDye >= 0 && m_session->CurrentDye < count) {
        DyeItems[size_t(m_session->CurrentDye)]->setChecked(true);
        tbShowDye->setIcon(DyeItems[size_t(m_session->CurrentDye)]->icon());
        char flags[MaxViewChannels] = {};
        flags[m_session->CurrentDye] = 1;
        m_viewer->GetController()->SetChannelVisibility(flags, MaxViewChannels);
    }
}

void TDlgQuantitativeAnalysis::SelectDye(int dye)
{
    // The icon is updated before the early return, so choosing the current dye again costs no
    // report rebuild.
    if (dye >= 0 && size_t(dye) < DyeItems.size())
        tbShowDye->setIcon(DyeItems[size_t(dye)]->icon());
    if (dye == m_session->CurrentDye)
        return;
    // Stored before FillReport, which has the session build the report anew.
    m_session->CurrentDye = dye;
    char flags[MaxViewChannels] = {};
    flags[dye] = 1;
    m_viewer->GetController()->SetChannelVisibility(flags, MaxViewChannels);
    FillReport();
}

// Rebuilds the list with its signals blocked, then makes a row current with signals on. If that is
// the sample already selected, SelectSample returns early and the charts are left as they are.
void TDlgQuantitativeAnalysis::FillSampleList()
{
    {
        const QSignalBlocker block(lvSamples);
        lvSamples->clear();
        for (int i = 0; i < m_samples->GetCount(); ++i) {
            ClSample *sample = m_samples->GetItem(i);
            QString name = QString::fromStdString(sample->GetDisplayName(false));
            // Disabled samples are marked rather than left out, because SelectSample uses the
            // sample index as the row number.
            if (sample->Status.Disabled)
                name += "  (Disabled)";
            auto *item = new QTreeWidgetItem(lvSamples, {QString::number(i + 1), name});
            item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(sample)));
        }
    }
    if (m_selected >= 0 && m_selected < lvSamples->topLevelItemCount())
        lvSamples->setCurrentItem(lvSamples->topLevelItem(m_selected));
    else if (lvSamples->topLevelItemCount() > 0)
        lvSamples->setCurrentItem(lvSamples->topLevelItem(0));
}

// Does nothing for a sample outside the array or the one already selected, so repeated clicks do
// not rebuild the charts.
void TDlgQuantitativeAnalysis::SelectSample(ClSample *sample)
{
    const int index = m_samples->IndexOf(sample);
    if (index < 0 || index == m_selected)
        return;
    m_selected = index;
    if (index < lvSamples->topLevelItemCount()) {
        // Keeps the list from calling back into this method when the selection comes from the
        // report.
        const QSignalBlocker block(lvSamples);
        lvSamples->setCurrentItem(lvSamples->topLevelItem(index));
    }
    ShowSelectedSamples();
}

void TDlgQuantitativeAnalysis::ShowSelectedSamples()
{
    // The result is not used; the call passes the viewer's edited state to the session before
    // ShowCharts is given another set of samples.
    m_session->IsDataChanged(m_viewer->IsEdited());
    std::vector<ClSample *> shown;
    if (m_selected >= 0)
        shown.push_back(m_samples->GetItem(m_selected));
    m_viewer->ShowCharts(shown);
    // The channel flags are sent again after ShowCharts, with one flag set for the current dye. An
    // index outside the array leaves them all 0.
    char flags[MaxViewChannels] = {};
    if (m_session->CurrentDye >= 0 && m_session->CurrentDye < MaxViewChannels)
        flags[m_session->CurrentDye] = 1;
    m_viewer->GetController()->SetChannelVisibility(flags, MaxViewChannels);
    m_viewer->RepaintCharts();
}

// Rebuilds the whole table, so table items must not be kept across a call.
void TDlgQuantitativeAnalysis::FillReport()
{
    m_session->BuildReport();
    grdReport->clear();
    grdReport->setRowCount(m_session->GetRowCount());
    grdReport->setColumnCount(m_session->GetColCount());
    for (int row = 0; row < m_session->GetRowCount(); ++row)
        for (int col = 0; col < m_session->GetColCount(); ++col) {
            const std::string &text = m_session->Text(row, col);
            // Empty texts get no item, so asking the table for the item of such a cell gives null.
            if (text.empty())
                continue;
            auto *item = new QTableWidgetItem(QString::fromStdString(text));
            if (col == 0) {
                QFont bold = item->font();
                // Marks the first line of each sample: with 4 rows per sample, rows 0, 4 and 8 are
                // bold.
                bold.setBold(row % m_session->RowsPerSample == 0);
                item->setFont(bold);
                item->setBackground(QColor(236, 233, 216));
            }
            grdReport->setItem(row, col, item);
        }
    // Set on each fill, so a width the user dragged for column 0 lasts until the next rebuild;
    // other columns are not touched here.
    grdReport->setColumnWidth(0, 260);
    // Once the report holds results it can be saved.
    ToolButton1->setEnabled(m_session->HasResults());
}

void TDlgQuantitativeAnalysis::grdReportClick(int row, int col)
{
    if (m_locating)
        return;
    ClSample *sample = m_session->SampleOfRow(row);
    if (!sample || sample->Status.Disabled)
        return;
    // The sample is selected first so that its chart is the one shown when ShowPeak is asked for
    // the peak. A cell without a peak just selects the sample.
    SelectSample(sample);
    if (St_AllelePeak *peak = m_session->PeakAt(row, col))
        m_viewer->ShowPeak(sample, peak, 0, true);
}

void TDlgQuantitativeAnalysis::SelectReportCell(ClSample *sample, St_AllelePeak *peak)
{
    int row = 0, col = 0;
    if (!m_session->FindPeakCell(sample, peak, row, col))
        return;
    // While the flag is set grdReportClick returns at once, so moving the cell from the charts
    // cannot send the selection back to them.
    m_locating = true;
    grdReport->setCurrentCell(row, col);
    m_locating = false;
}

// The dialog edits the session's option in place. Charts and table are refreshed only when
// FilterPeaks returns true, so a confirmed dialog may leave the display unchanged.
void TDlgQuantitativeAnalysis::tbFilterPeakClick()
{
    if (!EditQuantitativeOption(&m_session->Option, this))
        return;
    if (m_session->FilterPeaks()) {
        m_viewer->GetController()->RefreshAll();
        FillReport();
    }
}

// Runs when the viewer asks for a new analysis and, unlike the filter, refreshes charts and table
// unconditionally.
void TDlgQuantitativeAnalysis::Reanalyze()
{
    m_session->AnalyzeAll();
    m_viewer->GetController()->RefreshAll();
    FillReport();
}

void TDlgQuantitativeAnalysis::ToolButton1Click()
{
    const std::string path = AskReportFile ? AskReportFile() : std::string();
    if (path.empty())
        return;
    if (!m_session->SaveReport(path))
        ShowMessage(ClQuantitativeSession::SaveFailedMessage, "Error", En_MsgIcon::Warning);
}

bool TDlgQuantitativeAnalysis::IsDataChanged() { return m_session->IsDataChanged(m_viewer->IsEdited()); }

// Escape and the window's close button also end here, because QDialog routes both through reject.
// Cancel returns before the base call and keeps the window open, No puts the backups back, and Yes
// closes with the edits kept.
void TDlgQuantitativeAnalysis::done(int result)
{
    if (IsDataChanged()) {
        switch (ShowMessage(ClQuantitativeSession::ChangedQuestion, "Confirm", En_MsgIcon::Warning,
                            En_MsgButtons::YesNoCancel)) {
        case En_MsgResult::Cancel: return;
        case En_MsgResult::No:
            // The charts show the tables that are replaced.
            m_viewer->CloseAllCharts();
            m_session->RestoreBackups();
            break;
        default: break;
        }
    }
    QDialog::done(result);
}

// Lets the user resize columns by dragging inside the table, whose header is hidden. Returning
// true withholds an event from the table, so a drag does not also change the selected cell; events
// of other objects go to the base class.
bool TDlgQuantitativeAnalysis::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != grdReport->viewport())
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::MouseMove: {
        const int x = static_cast<QMouseEvent *>(event)->position().toPoint().x();
        const bool dragging = m_columnResize.Dragging();
        int width = 0;
        // The width is meaningful only when MouseMove returns true; otherwise it is still 0 and
        // must not be applied.
        if (m_columnResize.MouseMove(x, ViewColumns(*grdReport, grdReport->columnCount()), width))
            grdReport->setColumnWidth(m_columnResize.Column(), width);
        grdReport->viewport()->setCursor(m_columnResize.ShowsSplitCursor() ? Qt::SplitHCursor : Qt::ArrowCursor);
        return dragging;
    }
    case QEvent::MouseButtonPress:
        // Other buttons never reach MouseDown, and a left press is withheld from the table only
        // when MouseDown returns true.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && m_columnResize.MouseDown();
    case QEvent::MouseButtonRelease: {
        // Read before MouseUp ends the drag; afterwards the release that belongs to the drag could
        // not be told from an ordinary one.
        const bool dragging = m_columnResize.Dragging();
        m_columnResize.MouseUp();
        return dragging;
    }
    default: return QDialog::eventFilter(watched, event);
    }
}
