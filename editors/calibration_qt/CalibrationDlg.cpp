/*
 * Runs the modal calibration review: score list and statistics on the left, the trace above a
 * scrolling grid of charts on the right. m_review holds the rows, their order and the current
 * sample, and the widgets are refilled from it; ShowCharts has to run before the dialog has
 * anything to show. A selected row or a double-clicked chart goes through ShowSample to the trace,
 * and an edit comes back through MarkSampleChanged. m_charts stays in sample list order while the
 * rows are sorted, so SampleIndex links a row to its chart.
 */
#include "editors/calibration_qt/CalibrationDlg.h"

#include "app/dialogs_qt/SmallDialogs.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "editors/calibration_qt/CaliSettingDlg.h"
#include "editors/calibration_qt/CalibrationChartFrame.h"
#include "editors/calibtrace_qt/CalibrationTraceFrame.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "views/allele_qt/SizeToolBarFrame.h"
#include "views/chart_qt/Chart.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

constexpr int StatisticsRowHeight = 17;
const QColor Cream(255, 251, 240);

// Grid lines between the cells of the score list.
class ClGridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The cell is painted first so that the lines lie on top of its background and selection.
        // Each cell draws just its right and bottom edge, as its neighbours supply the other two.
        QStyledItemDelegate::paint(painter, option, index);
        // The view uses the same painter for the cells that follow, so the pen must be put back.
        painter->save();
        painter->setPen(QColor(216, 216, 216));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

TCalibrationDlg::TCalibrationDlg(QWidget *owner, ClSampleArray *samples)
    : QDialog(owner), m_review(samples)
{
    setWindowTitle("Calibration Charts");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(1180, 800);

    // Must exist before BuildToolBar, which takes the menu of other dyes from it at once.
    Trace = new TCalibrationTraceFrame(samples);
    BuildToolBar();

    pnlScoreTable = new QWidget;
    auto *scoreLayout = new QVBoxLayout(pnlScoreTable);
    scoreLayout->setContentsMargins(0, 0, 0, 0);
    scoreLayout->setSpacing(0);
    lvScore = new QTreeWidget;
    lvScore->setRootIsDecorated(false);
    lvScore->setUniformRowHeights(true);
    lvScore->setSelectionMode(QAbstractItemView::SingleSelection);
    lvScore->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvScore->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvScore->setContextMenuPolicy(Qt::CustomContextMenu);
    lvScore->setItemDelegate(new ClGridLineDelegate(lvScore));
    lvScore->header()->setSectionsClickable(true);
    lvScore->header()->setStretchLastSection(false);
    scoreLayout->addWidget(lvScore, 1);
    grdStatDisabledSize = new QTableWidget;
    grdStatDisabledSize->horizontalHeader()->hide();
    grdStatDisabledSize->verticalHeader()->hide();
    grdStatDisabledSize->horizontalHeader()->setDefaultSectionSize(StatisticsColumnWidth);
    grdStatDisabledSize->verticalHeader()->setDefaultSectionSize(StatisticsRowHeight);
    grdStatDisabledSize->verticalHeader()->setMinimumSectionSize(StatisticsRowHeight);
    grdStatDisabledSize->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdStatDisabledSize->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette cream = grdStatDisabledSize->palette();
    cream.setColor(QPalette::Base, Cream);
    grdStatDisabledSize->setPalette(cream);
    scoreLayout->addWidget(grdStatDisabledSize);

    Panel2 = new QSplitter(Qt::Vertical);
    Panel2->setChildrenCollapsible(false);
    Trace->setMinimumHeight(60);
    ScrollBox1 = new QScrollArea;
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // LayoutCharts sizes m_chartBox itself; a resizable widget would be stretched by the scroll
    // area instead.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setMinimumHeight(60);
    m_chartBox = new QWidget;
    m_chartBox->setAutoFillBackground(true);
    ScrollBox1->setWidget(m_chartBox);
    Panel2->addWidget(Trace);
    Panel2->addWidget(ScrollBox1);

    auto *splitter1 = new QSplitter(Qt::Horizontal);
    splitter1->setChildrenCollapsible(false);
    pnlScoreTable->setMinimumWidth(60);
    splitter1->addWidget(pnlScoreTable);
    splitter1->addWidget(Panel2);
    // Extra width of the window goes to the trace and the charts, while the score list keeps its
    // own.
    splitter1->setStretchFactor(1, 1);

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 4, 0);
    top->addWidget(ToolBar1, 1);
    top->addWidget(btnHelp);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    layout->addLayout(top);
    layout->addWidget(splitter1, 1);

    PopupMenu2 = new QMenu(this);
    miMarkFailed = PopupMenu2->addAction("Mark As Failed");
    miUnmarkFailed = PopupMenu2->addAction("Unmark Failed");
    connect(miMarkFailed, &QAction::triggered, this, [this] { MarkAsFailedClick(); });
    connect(miUnmarkFailed, &QAction::triggered, this, [this] { UnmarkFailedClick(); });

    // The review decides first whether the click counts: for "No." it returns false and the list
    // stays as it is.
    connect(lvScore->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        if (m_review.ClickColumn(column))
            SortScoreList(column);
    });
    connect(lvScore, &QTreeWidget::itemSelectionChanged, this, [this] { ScoreSelectionChanged(); });
    connect(lvScore, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { ScoreContextMenu(position); });

    Trace->OnSampleChanged = [this](ClSample *sample) { MarkSampleChanged(sample); };
    // Installed last, when the widgets used by eventFilter exist. The viewport is watched rather
    // than the scroll area because its size is the room the charts really get.
    ScrollBox1->viewport()->installEventFilter(this);
    Panel2->installEventFilter(this);
}

TCalibrationDlg::~TCalibrationDlg()
{
    // The children outlive the review: they must not call back into it.
    Trace->OnSampleChanged = nullptr;
    // Null for signal and slot drops every connection from the list to this dialog, among them
    // itemSelectionChanged, which could fire while the items are torn down.
    disconnect(lvScore, nullptr, this, nullptr);
    ScrollBox1->viewport()->removeEventFilter(this);
    Panel2->removeEventFilter(this);
}

void TCalibrationDlg::BuildToolBar()
{
    ToolBar1 = new QToolBar;
    ToolBar1->setToolButtonStyle(Qt::ToolButtonTextOnly);
    tbSetting = ToolBar1->addAction("View Mode");
    tbSetting->setToolTip("View Mode");
    connect(tbSetting, &QAction::triggered, this, [this] { SettingClick(); });
    ToolBar1->addSeparator();
    btSynchronize = ToolBar1->addAction("Synchronize");
    btSynchronize->setToolTip("Chart Synchronize");
    btSynchronize->setCheckable(true);
    connect(btSynchronize, &QAction::toggled, this, [this](bool on) { Trace->SetSynchronize(on); });
    btnPreprocessed = ToolBar1->addAction("Preprocess");
    btnPreprocessed->setToolTip("Preprocess Raw Data");
    btnPreprocessed->setCheckable(true);
    // Checked before the connection below is made, so this initial state does not call into the
    // trace.
    btnPreprocessed->setChecked(true);
    connect(btnPreprocessed, &QAction::toggled, this, [this](bool on) { Trace->SetPreprocessed(on); });

    PopupMenu3 = new QMenu(this);
    // An action group is exclusive by default, so checking one of the two fit modes unchecks the
    // other.
    auto *fitGroup = new QActionGroup(PopupMenu3);
    miFitYMatched = PopupMenu3->addAction("Auto Fit Y by Matched Peaks");
    miFitYMax = PopupMenu3->addAction("Auto Fit Y by Max Data");
    for (QAction *item : {miFitYMatched, miFitYMax}) {
        item->setCheckable(true);
        fitGroup->addAction(item);
    }
    miFitYMatched->setChecked(true);
    // Uses triggered, which setChecked does not emit, so the trace hears only of a choice made by
    // the user.
    connect(miFitYMatched, &QAction::triggered, this, [this] { Trace->SetFitYByMaxData(false); });
    connect(miFitYMax, &QAction::triggered, this, [this] { Trace->SetFitYByMaxData(true); });
    btnIsAutoY = new QToolButton;
    btnIsAutoY->setText("Auto Fit Y");
    btnIsAutoY->setToolTip("Auto Fit Y");
    btnIsAutoY->setAutoRaise(true);
    // The menu opens at the button's lower left corner: local point (0, height) turned into screen
    // coordinates.
    connect(btnIsAutoY, &QToolButton::clicked, this,
            [this] { PopupMenu3->popup(btnIsAutoY->mapToGlobal(QPoint(0, btnIsAutoY->height()))); });
    ToolBar1->addWidget(btnIsAutoY);
    ToolBar1->addSeparator();
    btnManualCali = ToolBar1->addAction("Manual Calibration");
    btnManualCali->setToolTip("Manual Calibration");
    connect(btnManualCali, &QAction::triggered, this, [this] { Trace->ShowManualCalibration(); });
    ToolBar1->addSeparator();
    tbOtherColors = new QToolButton;
    tbOtherColors->setText("Other Color");
    tbOtherColors->setToolTip("Show Other Color");
    tbOtherColors->setAutoRaise(true);
    // Splits the button: its face steps to the next other dye, its arrow opens the menu.
    tbOtherColors->setPopupMode(QToolButton::MenuButtonPopup);
    tbOtherColors->setMenu(Trace->OtherDyeMenu());
    connect(tbOtherColors, &QToolButton::clicked, this, [this] { Trace->ShowNextOtherDye(); });
    ToolBar1->addWidget(tbOtherColors);

    btnHelp = new QPushButton("Help");
    btnHelp->setFlat(true);
    btnHelp->setCursor(Qt::PointingHandCursor);
    btnHelp->setStyleSheet("QPushButton { color: blue; font-weight: bold; font-style: italic; "
                           "text-decoration: underline; border: none; padding: 2px 6px; }");
    PopActionHelp = new QMenu(this);
    connect(PopActionHelp->addAction("List All"), &QAction::triggered, this, [this] { ListAllActionsClick(); });
    PopActionHelp->addSeparator();
    const auto &entries = CalibrationHelpEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // Separators still count in i, so the number given to HelpClick is the position in the
        // full entry list. With a separator at 1, the item after it gets 2.
        if (!*entries[i].Title) {
            PopActionHelp->addSeparator();
            continue;
        }
        QAction *item = PopActionHelp->addAction(entries[i].Title);
        item->setData(int(i));
        connect(item, &QAction::triggered, this, [this, i] { HelpClick(int(i)); });
    }
    connect(btnHelp, &QPushButton::clicked, this,
            [this] { PopActionHelp->popup(btnHelp->mapToGlobal(QPoint(0, btnHelp->height()))); });
}

void TCalibrationDlg::ShowCharts()
{
    // Comes first, because the statistics, the title colours and the rows used below are all read
    // from the built review.
    m_review.Build();
    FillStatistics();
    // Frees the charts of an earlier call; the pointers in m_charts are dangling until the clear
    // that follows.
    for (TCalibrationChart *chart : m_charts)
        delete chart;
    m_charts.clear();
    if (ClSampleArray *samples = m_review.Samples())
        for (ClSample *sample : samples->GetVector())
            AddSampleChart(sample);
    // Also works out m_listWidth, which the splitter sizes below depend on.
    FillScoreList();
    // Adding the panel to the splitter made the splitter its parent. The right side gets the
    // remaining width, but at least 60 pixels.
    if (auto *splitter = qobject_cast<QSplitter *>(pnlScoreTable->parentWidget()))
        splitter->setSizes({m_listWidth, std::max(60, width() - m_listWidth)});
    LayoutCharts();
    // The selection signal of this call shows the first sample in the trace, so it has to come
    // after the filling, when m_filling is false again.
    if (!m_review.Rows().empty())
        SelectRow(0);
    Trace->SetSynchronize(btSynchronize->isChecked());
}

void TCalibrationDlg::FillScoreList()
{
    // Clearing the list and restoring the current row both change the selection. While this is
    // set, ScoreSelectionChanged ignores that, so a refill neither switches the sample nor scrolls
    // the charts.
    m_filling = true;
    lvScore->clear();
    const auto &columns = m_review.Columns();
    QStringList captions;
    for (const St_ScoreColumn &column : columns)
        captions << QString::fromStdString(column.Caption);
    lvScore->setColumnCount(int(columns.size()));
    lvScore->setHeaderLabels(captions);
    for (const St_ScoreRow &row : m_review.Rows()) {
        auto *item = new QTreeWidgetItem(lvScore);
        FillRowItem(*item, row);
    }
    // At least as wide as the caption and the texts need in this font.
    int width = ClCalibrationReview::ListMargin;
    for (size_t i = 0; i < columns.size(); ++i)
        width += FitColumnToContents(*lvScore, int(i), columns[i].Width);
    // The frame takes room on both sides. Columns fitted at 40, 150 and 60 with a frame of 1 give
    // 5 + 250 + 2 = 257.
    m_listWidth = width + 2 * lvScore->frameWidth();
    RecolorRows();
    // Clearing the list lost the selection; the current sample is found again at whatever row the
    // sort has moved it to.
    const int current = m_review.RowOfSample(m_review.Current());
    if (current >= 0)
        lvScore->setCurrentItem(lvScore->topLevelItem(current));
    m_filling = false;
}

void TCalibrationDlg::FillRowItem(QTreeWidgetItem &item, const St_ScoreRow &row) const
{
    for (size_t k = 0; k < row.Cells.size(); ++k)
        item.setText(int(k), QString::fromStdString(row.Cells[k]));
    item.setData(0, Qt::UserRole, row.SampleIndex);
}

void TCalibrationDlg::FillStatistics()
{
    const auto &grid = m_review.StatisticsGrid();
    grdStatDisabledSize->setVisible(!grid.empty());
    if (grid.empty())
        return;
    // The first row sets the column count, and the loop below relies on every row having as many
    // cells.
    const int columns = int(grid[0].size());
    grdStatDisabledSize->setRowCount(int(grid.size()));
    grdStatDisabledSize->setColumnCount(columns);
    for (int r = 0; r < int(grid.size()); ++r)
        for (int c = 0; c < columns; ++c) {
            auto *cell = new QTableWidgetItem(QString::fromStdString(grid[size_t(r)][size_t(c)]));
            cell->setBackground(Cream);
            // The table owns its cells and deletes the one replaced here, so filling again after
            // an edit does not pile them up.
            grdStatDisabledSize->setItem(r, c, cell);
        }
    grdStatDisabledSize->setColumnWidth(0, StatisticsCaptionWidth);
    for (int c = 1; c < columns; ++c)
        grdStatDisabledSize->setColumnWidth(c, StatisticsColumnWidth);
    const int frame = 2 * grdStatDisabledSize->frameWidth();
    const int scrollBar = grdStatDisabledSize->horizontalScrollBar()->sizeHint().height();
    // The vertical scroll bar is off, so the height must hold every row. Room for the horizontal
    // bar is always included, or it would cover the last row. Five rows with a frame of 2 and a
    // bar of 16 need 5 * 17 + 18 = 103 pixels.
    grdStatDisabledSize->setFixedHeight(int(grid.size()) * StatisticsRowHeight + frame + scrollBar);
}

void TCalibrationDlg::AddSampleChart(ClSample *sample)
{
    auto *chart = new TCalibrationChart(sample, m_chartBox);
    chart->SetTitleColor(m_review.TitleColor(sample));
    chart->PlotSample();
    chart->OnDoubleClick = [this](TCalibrationChart &frame) { ChartFrameDblClick(frame); };
    // A child added to a parent that is already visible stays hidden until it is shown.
    chart->show();
    m_charts.push_back(chart);
}

// Searches by sample rather than by row, so the result does not depend on the sort. Null when no
// chart belongs to the sample; callers test for that.
TCalibrationChart *TCalibrationDlg::ChartOf(const ClSample *sample) const
{
    for (TCalibrationChart *chart : m_charts)
        if (chart->Sample() == sample)
            return chart;
    return nullptr;
}

void TCalibrationDlg::RecolorRows()
{
    // Takes the colour by row number, so the list must already be in the review's row order; after
    // a sort, FillScoreList has to run first.
    for (int row = 0; row < lvScore->topLevelItemCount(); ++row) {
        QTreeWidgetItem *item = lvScore->topLevelItem(row);
        const QColor color = ReviewColor(m_review.RowColor(row));
        for (int column = 0; column < item->columnCount(); ++column)
            item->setForeground(column, color);
    }
}

// Places each chart at the position of its sample's row, so the grid follows the order of the
// score list. Runs again after a sort, a change of the layout settings and a resize of the
// viewport.
void TCalibrationDlg::LayoutCharts()
{
    if (m_charts.empty())
        return;
    ClRunCursorSetup wait;
    // Returns the grid to the top; a caller that wants a certain row in view must scroll after
    // this call, as SortScoreList does.
    ScrollBox1->verticalScrollBar()->setValue(0);
    const QSize client = ScrollBox1->viewport()->size();
    const St_ChartGridLayout layout = LayoutChartGrid(int(m_charts.size()), m_review.Layout.MaxColumns,
                                                      m_review.Layout.MaxRows, client.width(), client.height());
    if (!layout.Valid)
        return;
    // Holds back repainting until all charts are placed. The early returns lie above this line, so
    // updates cannot stay switched off.
    m_chartBox->setUpdatesEnabled(false);
    // Covers all rows, not just the visible ones: 4 rows of 200 pixels make the box 800 high, and
    // a viewport of 600 then scrolls.
    m_chartBox->resize(client.width(), layout.Rows * layout.ChartHeight);
    // i is the place in the grid, index the chart put there: if the first row has SampleIndex 4,
    // m_charts[4] goes to position 0. Rows without a matching chart are skipped.
    for (size_t i = 0; i < m_review.Rows().size(); ++i) {
        const int index = m_review.Rows()[i].SampleIndex;
        if (index < 0 || size_t(index) >= m_charts.size())
            continue;
        const St_ChartPlace place = ChartPlaceAt(layout, client.width(), int(i));
        m_charts[size_t(index)]->setGeometry(place.Left, place.Top, place.Width, place.Height);
    }
    m_chartBox->setUpdatesEnabled(true);
}

// Works out the same layout as LayoutCharts from the same inputs, so the offset fits the charts as
// placed. A list row and a chart position are the same number. The scroll bar limits an offset
// past its end.
void TCalibrationDlg::ScrollChartsToRow(int row)
{
    const QSize client = ScrollBox1->viewport()->size();
    const St_ChartGridLayout layout = LayoutChartGrid(int(m_charts.size()), m_review.Layout.MaxColumns,
                                                      m_review.Layout.MaxRows, client.width(), client.height());
    if (layout.Valid)
        ScrollBox1->verticalScrollBar()->setValue(ChartRowTop(layout, row));
}

void TCalibrationDlg::SortScoreList(int column)
{
    // A column that is already the review's sort column is not sorted again here; the list and the
    // charts are rebuilt in either case.
    if (column != m_review.SortColumn())
        m_review.SortBy(column);
    FillScoreList();
    LayoutCharts();
    // The current sample may have moved, so its row is looked up after the sort, and the scrolling
    // follows LayoutCharts, which went back to the top.
    const int row = m_review.RowOfSample(m_review.Current());
    if (row >= 0)
        ScrollChartsToRow(row);
}

void TCalibrationDlg::SelectRow(int row)
{
    // topLevelItem gives null for a row out of range, and the call then does nothing. Otherwise
    // the selection signal runs ScoreSelectionChanged before this method returns.
    if (QTreeWidgetItem *item = lvScore->topLevelItem(row)) {
        lvScore->setCurrentItem(item);
        item->setSelected(true);
    }
}

void TCalibrationDlg::ScoreSelectionChanged()
{
    if (m_filling)
        return;
    const QList<QTreeWidgetItem *> selected = lvScore->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = lvScore->indexOfTopLevelItem(selected.front());
    ClSample *sample = m_review.SampleOfRow(row);
    if (!sample)
        return;
    // A sample that is already current is not sent to the trace again; the charts may still scroll
    // to it.
    if (sample != m_review.Current())
        ShowSample(sample);
    if (m_scrollOnSelection)
        ScrollChartsToRow(row);
}

// Makes the sample current for the whole dialog: chart titles, list colours and trace. It does not
// touch the list's selection, which callers handle themselves.
void TCalibrationDlg::ShowSample(ClSample *sample)
{
    if (!sample)
        return;
    ClSample *previous = m_review.Current();
    // The current sample is switched before any colour is asked for, so the old chart's title gets
    // its colour as a sample no longer current. At the first call there is no previous sample and
    // that step is skipped.
    m_review.SetCurrent(sample);
    if (TCalibrationChart *chart = ChartOf(previous))
        chart->SetTitleColor(m_review.TitleColor(previous));
    if (TCalibrationChart *chart = ChartOf(sample))
        chart->SetTitleColor(m_review.TitleColor(sample));
    RecolorRows();
    Trace->ShowSample(sample);
}

void TCalibrationDlg::ChartFrameDblClick(TCalibrationChart &chart)
{
    // Done before the row is selected: the selection handler then finds the sample already current
    // and does not show it a second time.
    ShowSample(chart.Sample());
    const int row = m_review.RowOfSample(chart.Sample());
    if (row < 0)
        return;
    // Keeps the chart grid still, so the chart just double-clicked does not jump away from under
    // the mouse. Only the list scrolls to the row.
    m_scrollOnSelection = false;
    SelectRow(row);
    m_scrollOnSelection = true;
    lvScore->scrollToItem(lvScore->topLevelItem(row));
}

void TCalibrationDlg::ScoreContextMenu(const QPoint &position)
{
    // Marking works on the selected row and needs one. Unmarking recalibrates through the trace
    // and does not use the selection.
    miMarkFailed->setEnabled(!lvScore->selectedItems().isEmpty());
    // The position arrives in the coordinates of the list's viewport, not of the list with its
    // header.
    PopupMenu2->popup(lvScore->viewport()->mapToGlobal(position));
}

void TCalibrationDlg::MarkAsFailedClick()
{
    const QList<QTreeWidgetItem *> selected = lvScore->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = lvScore->indexOfTopLevelItem(selected.front());
    ClSample *sample = m_review.SampleOfRow(row);
    // False when the rights check refuses or the row is missing; the display is then left alone.
    // On success the rest of the dialog is updated as for an edit made in the trace.
    if (m_review.MarkFailed(row))
        MarkSampleChanged(sample);
}

void TCalibrationDlg::UnmarkFailedClick()
{
    // The rights are checked before the trace starts to recalibrate.
    if (ClCalibrationReview::MayEditCalibration())
        Trace->UpdateCalibration();
}

// The common end of every edit, from the trace or from "Mark As Failed": records the sample as
// changed, then brings its row, the statistics, its chart and the trace up to date.
void TCalibrationDlg::MarkSampleChanged(ClSample *sample)
{
    if (!sample)
        return;
    m_review.MarkSampleChanged(sample);
    // Recomputes the row's cells and the statistics in the review, so it must precede FillRowItem
    // and FillStatistics, which only copy them to the widgets.
    m_review.RefreshSample(sample);
    const int row = m_review.RowOfSample(sample);
    // The item is rewritten in place without sorting, so the row does not move away while the user
    // works on it, even if its score changed. A row of -1 yields no item, which also guards the
    // index below.
    if (QTreeWidgetItem *item = lvScore->topLevelItem(row))
        FillRowItem(*item, m_review.Rows()[size_t(row)]);
    RecolorRows();
    FillStatistics();
    if (TCalibrationChart *chart = ChartOf(sample)) {
        chart->SetTitleColor(m_review.TitleColor(sample));
        chart->PlotSample();
    }
    Trace->RepaintCharts();
}

void TCalibrationDlg::SettingClick()
{
    // The dialog writes straight into the review's settings and returns true only on OK, so a
    // cancel needs no new layout.
    if (ShowCaliSettingDialog(m_review.Layout, this))
        LayoutCharts();
}

void TCalibrationDlg::HelpClick(int index)
{
    const auto &entries = CalibrationHelpEntries();
    // The index counts separators too, matching the numbers given out in BuildToolBar.
    if (index >= 0 && size_t(index) < entries.size())
        ShowHelpText(CalibrationHelpCaption, entries[size_t(index)].Title, entries[size_t(index)].Text, this);
}

void TCalibrationDlg::ListAllActionsClick()
{
    std::vector<std::string> titles, texts;
    // Separators go along with their empty titles, so titles[i] and texts[i] belong to the same
    // entry.
    for (const St_CalibrationHelpEntry &entry : CalibrationHelpEntries()) {
        titles.emplace_back(entry.Title);
        texts.emplace_back(entry.Text);
    }
    ShowHelpTopics(CalibrationHelpCaption, titles, texts, this);
}

// Gives the trace 40% of the height and the charts the rest less the handle: at 700 with a handle
// of 5, 280 and 415. It runs at every resize of the panel, so a handle moved by the user returns
// to this share at the next one.
void TCalibrationDlg::SplitPanel2()
{
    const int traceHeight = int(Panel2->height() * 0.4);
    Panel2->setSizes({traceHeight, std::max(60, Panel2->height() - traceHeight - Panel2->handleWidth())});
}

bool TCalibrationDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize) {
        // Setting the splitter sizes can resize the viewport in turn, which then comes back here
        // and lays out the charts.
        if (watched == Panel2)
            SplitPanel2();
        else if (watched == ScrollBox1->viewport())
            LayoutCharts();
    }
    // The event is only observed: the base class's result lets it go on to the widget.
    return QDialog::eventFilter(watched, event);
}

// Blocks until the dialog closes. True means at least one sample was changed, however the dialog
// was closed.
bool ShowCalibrationReview(QWidget *owner, ClSampleArray *samples)
{
    TCalibrationDlg dialog(owner, samples);
    dialog.ShowCharts();
    dialog.exec();
    return !dialog.ChangedSamples().empty();
}

void InstallCalibrationReview() { SetCalibrationReview(&ShowCalibrationReview); }
