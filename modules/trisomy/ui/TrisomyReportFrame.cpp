/*
 * Shows the trisomy report in a grid and edits its content settings. The frame keeps the report
 * object and passes rebuilding, cell moves and lookups to it, then calls ShowGrid to bring the
 * views up to date; the delegate reads the same report to choose each cell's font and colours.
 * Moves and double clicks end in FireCell, which tells the window about the unit and marker under
 * the current cell. The settings dialog works on a record given by its caller and writes to it
 * only when accepted.
 */
#include "modules/trisomy/ui/TrisomyReportFrame.h"

#include "modules/trisomy/model/Trisomy.h"
#include "platform/widgets_qt/ButtonRow.h"
#include "reports/allele/ReportDrawing.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Bold in the first row and the first two columns; black sample cells, the
// dye colour for trisomy types (and the marker column of the vertical
// layout), grey otherwise; inverted inside the selection.
class ClTrisomyCellDelegate : public QStyledItemDelegate {
public:
    ClTrisomyCellDelegate(const ClTrisomyReport &report, QObject *parent) : QStyledItemDelegate(parent), m_report(report)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Nothing is painted while drawing is suspended, so the report behind m_report is not read
        // either.
        if (ReportDrawingSuspended)
            return;
        const int col = index.column(), row = index.row();
        const bool selected = option.state & QStyle::State_Selected;
        // A fixed cell keeps the beige header background even when selected, and its text is not
        // inverted below.
        const bool fixed = row < m_report.Grid.FixedRows || col < m_report.Grid.FixedCols;
        // The view passes the same painter for one cell after another, so the font and pen set
        // here are undone by restore at the end.
        painter->save();
        painter->fillRect(option.rect, fixed ? QColor(236, 233, 216) : selected ? QColor(Qt::black) : QColor(Qt::white));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            QFont font = option.font;
            font.setBold(row == 0 || col < 2);
            painter->setFont(font);
            QColor colour = Qt::black;
            // Text without a cell record, such as a plain heading, stays black.
            if (const St_TrisomyCellData *cell = m_report.TrisomyCell(col, row)) {
                switch (m_report.CellColour(col, row)) {
                case En_TrisomyCellColour::Black: break;
                case En_TrisomyCellColour::Dye:
                    // The clamp keeps the table index valid: a Dye of -1 uses entry 0, and one
                    // past the end uses entry ViewDyeCount - 1.
                    colour = ToQColor(DyeColorTable[std::clamp(cell->Dye, 0, ViewDyeCount - 1)]);
                    break;
                case En_TrisomyCellColour::Grey: colour = Qt::gray; break;
                }
                // The selected background is black, so black text (0, 0, 0) becomes white (255,
                // 255, 255) and dye colours turn into their complements.
                if (selected && !fixed)
                    colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
            }
            painter->setPen(colour);
            painter->drawText(option.rect.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        // Only the right and bottom edges are drawn; the neighbours to the left and above supply
        // the other two, so lines are not doubled.
        painter->setPen(QColor(192, 192, 192));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

private:
    // Not owned. The frame holds the report in a base listed before TReportFrame, so it is
    // destroyed after the child delegate.
    const ClTrisomyReport &m_report;
};

} // namespace

// The settings pointer must not be null and must stay valid until the dialog has closed: it is
// read here and written in done.
TTrisomyReportSettingsDlg::TTrisomyReportSettingsDlg(QWidget *owner, St_TrisomyReportSettings *settings)
    : QDialog(owner), m_settings(settings)
{
    setWindowTitle("Report Settings");
    auto *layout = new QVBoxLayout(this);
    auto *group = new QGroupBox("Report  Content", this);
    auto *grid = new QGridLayout(group);
    // Fills the group row by row in two columns: position 5 lands in row 5 / 2 = 2, column 5 % 2 =
    // 1.
    const auto box = [&](const char *caption, int at) {
        auto *b = new QCheckBox(caption, group);
        grid->addWidget(b, at / 2, at % 2);
        return b;
    };
    cbPeakNum = box("Allele Number", 0);
    cbTrisomyType = box("Trisomy Types", 1);
    cbPeakSize = box("Allele Name", 2);
    chkPeakRatio = box("Peak Ratio", 3);
    cbHeight = box("Peak Height", 4);
    cbPeakArea = box("Peak Area", 5);
    cbStartEnd = box("Peak Start and End", 6);
    cbProbRatio = box("Trisomy Score", 7);
    layout->addWidget(group);
    chkShowOnlyTrisomy = new QCheckBox("Show Only Trisomy", this);
    layout->addWidget(chkShowOnlyTrisomy);
    auto *orientation = new QGroupBox("Orientation", this);
    auto *o = new QHBoxLayout(orientation);
    rbHorizontal = new QRadioButton("Horizontal", orientation);
    rbVertical = new QRadioButton("Vertical", orientation);
    o->addWidget(rbHorizontal);
    o->addWidget(rbVertical);
    layout->addWidget(orientation);
    chkHideExtraFileNames = new QCheckBox("Hide Extra File Names", this);
    layout->addWidget(chkHideExtraFileNames);
    const St_OkCancelRow row = MakeOkCancelRow("&Ok", "&Cancel");
    layout->addLayout(row.Layout);
    btnOk = row.Ok;
    btnCancel = row.Cancel;
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    const St_TrisomyReportSettings &s = *settings;
    const std::pair<QCheckBox *, bool> boxes[] = {
        {cbPeakNum, s.REP_IsShowPeakNumber},   {cbTrisomyType, s.REP_IsShowTrisomyType},
        {cbPeakSize, s.REP_IsShowPeakSize},    {chkPeakRatio, s.REP_IsShowPeakRatio},
        {cbHeight, s.REP_IsShowPeakHeight},    {cbPeakArea, s.REP_IsShowPeakArea},
        {cbStartEnd, s.REP_IsShowPeakStartEnd}, {cbProbRatio, s.REP_IsShowOddScore},
        {chkShowOnlyTrisomy, s.REP_IsShowOnlyTrisomy}, {chkHideExtraFileNames, s.REP_IsHideExtraSampleNames}};
    for (const auto &[b, on] : boxes)
        b->setChecked(on);
    (s.Vertical ? rbVertical : rbHorizontal)->setChecked(true);
    // A change of orientation toggles both buttons, so the handler may run twice; it only reads
    // the current state, so the second run changes nothing.
    for (QRadioButton *rb : {rbHorizontal, rbVertical})
        connect(rb, &QRadioButton::toggled, this, [this] { rdgOrientationClick(); });
    // The buttons were set before the signals were connected, so the initial enabled state has to
    // be worked out by hand.
    rdgOrientationClick();
}

// Hiding extra file names applies to the vertical layout only. Disabling the box keeps its check
// mark, so the choice survives a switch to horizontal and back.
void TTrisomyReportSettingsDlg::rdgOrientationClick() { chkHideExtraFileNames->setEnabled(rbVertical->isChecked()); }

// accept and reject both end here, so this one override covers the buttons, Enter and Escape. Any
// result other than Accepted leaves the caller's record as it was.
void TTrisomyReportSettingsDlg::done(int result)
{
    if (result == Accepted) {
        St_TrisomyReportSettings &s = *m_settings;
        s.REP_IsShowPeakNumber = cbPeakNum->isChecked();
        s.REP_IsShowTrisomyType = cbTrisomyType->isChecked();
        s.REP_IsShowPeakSize = cbPeakSize->isChecked();
        s.REP_IsShowPeakRatio = chkPeakRatio->isChecked();
        s.REP_IsShowPeakHeight = cbHeight->isChecked();
        s.REP_IsShowPeakArea = cbPeakArea->isChecked();
        s.REP_IsShowPeakStartEnd = cbStartEnd->isChecked();
        s.REP_IsShowOddScore = cbProbRatio->isChecked();
        s.REP_IsShowOnlyTrisomy = chkShowOnlyTrisomy->isChecked();
        s.REP_IsHideExtraSampleNames = chkHideExtraFileNames->isChecked();
        s.Vertical = rbVertical->isChecked();
    }
    QDialog::done(result);
}

// Returns a reference to the one static function object, so assigning to the result replaces the
// dialog for later callers.
std::function<bool(St_TrisomyReportSettings &)> &TrisomyReportSettingsDialog()
{
    static std::function<bool(St_TrisomyReportSettings &)> dialog = [](St_TrisomyReportSettings &settings) {
        TTrisomyReportSettingsDlg dlg(nullptr, &settings);
        return dlg.exec() == QDialog::Accepted;
    };
    return dialog;
}

// Report comes from the private base St_TrisomyReportCore, which is built before TReportFrame;
// that order lets the base constructor receive a report that already exists.
TTrisomyReportFrame::TTrisomyReportFrame(QWidget *owner, ClTrisomy *trisomy) : TReportFrame(Report, owner)
{
    setObjectName("TrisomyReportFrame");
    Report.SetTrisomy(trisomy);
    Report.Settings = GetTrisomySettings().Report;
    auto *cells = new ClTrisomyCellDelegate(Report, this);
    grdReport->setItemDelegate(cells);
    // The frozen views share the grid's delegate, so the header cells look the same there. Views
    // do not own a delegate; the frame does, as its parent.
    for (QTableView *view : m_frozen)
        view->setItemDelegate(cells);
    // Measured bold, as the header cells are drawn.
    QFont bold = grdReport->font();
    bold.setBold(true);
    const QFontMetrics metrics(bold);
    // The metrics are captured by value because the function outlives this constructor. The font
    // is read once, so a later font change does not alter the measured widths.
    Report.TextWidth = [metrics](const std::string &text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
}

void TTrisomyReportFrame::AttachProject(ClProject &project, IStageView *) { Report.AttachProject(&project); }

void TTrisomyReportFrame::RefreshReport()
{
    Report.RefreshReport();
    ShowGrid();
}

void TTrisomyReportFrame::UpdateReport(bool resort, bool keepPosition)
{
    // Taken before the report is rebuilt, while the grid and the views still describe the same
    // cells.
    TakeSelection();
    Report.UpdateReport(resort, keepPosition);
    ShowGrid();
}

// Directions are 1 left, 2 right, 3 up and 4 down. A move stops at the fixed cells and at the last
// column or row: with FixedCols 2, direction 1 leaves column 2 where it is. Even then the cell is
// fired again.
void TTrisomyReportFrame::MoveCurrentCell(int direction)
{
    TakeSelection();
    ClReportGrid &g = Report.Grid;
    int col = g.Col, row = g.Row;
    switch (direction) {
    case 1: col = col > g.FixedCols ? col - 1 : col; break;
    case 2: col = col < g.GetColCount() - 1 ? col + 1 : col; break;
    case 3: row = row > g.FixedRows ? row - 1 : row; break;
    case 4: row = row < g.GetRowCount() - 1 ? row + 1 : row; break;
    default: break;
    }
    Report.SetCurrentCell(col, row);
    // The selection shrinks to the new cell. Its order is column before row, while the model index
    // below takes row before column.
    g.Selection = {col, row, col, row};
    ShowGrid();
    grdReport->scrollTo(grdReport->model()->index(row, col));
    FireCell();
}

// The dialog is looked up at each call, so a replacement takes effect at once.
int TTrisomyReportFrame::EditSettings() { return Report.EditSettings(TrisomyReportSettingsDialog()); }

void TTrisomyReportFrame::SetMarkerFilter(ClLocus *marker)
{
    TakeSelection();
    if (Report.LocateMarker(marker))
        ShowGrid();
    // The callback runs whether or not the report found the marker, and a null marker is passed on
    // too.
    if (OnMarkerSelected)
        OnMarkerSelected(marker);
}

// Moves the grid to a unit chosen elsewhere. It does not call FireCell, so the choice is not
// reported back to the window from here.
void TTrisomyReportFrame::LocateCell(ClTrisomyUnit *unit)
{
    if (!unit)
        return;
    TakeSelection();
    if (Report.LocateUnit(unit)) {
        ShowGrid();
        grdReport->scrollTo(grdReport->model()->index(Report.Grid.Row, Report.Grid.Col));
    }
}

void TTrisomyReportFrame::CellDoubleClicked() { FireCell(); }

// Does nothing without a project or on a cell without a record, such as a heading. The unit is
// reported only for cells with a sample, the marker for every record. A handler of OnUnitSelected
// must not rebuild the report, because the cell is read again for the marker.
void TTrisomyReportFrame::FireCell()
{
    if (!Report.GetProject())
        return;
    const St_TrisomyCellData *cell = Report.TrisomyCell(Report.Grid.Col, Report.Grid.Row);
    if (!cell)
        return;
    if (cell->Sample && OnUnitSelected)
        OnUnitSelected(cell->Unit);
    if (OnMarkerSelected)
        OnMarkerSelected(cell->Marker);
}
