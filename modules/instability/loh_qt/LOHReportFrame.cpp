/*
 * Shows the LOH report in a grid and links it with the sample viewer and the report settings. The
 * frame owns the report; its commands change the report first and then call ShowGrid() to bring
 * the grid into line. Commands that depend on the user's position call TakeSelection() before
 * that, so that the report works from the cell selected in the grid. A double click goes the other
 * way, from a report cell to the sample and marker in the viewer.
 */
#include "modules/instability/loh_qt/LOHReportFrame.h"

#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/ui/SampleToolBarFrame.h"

#include <QAction>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// Header cells bold and black; data cells grey, or in their dye's colour at
// an LOH marker; inverted inside the selection; written 3 pixels from the left.
class ClLOHCellDelegate : public QStyledItemDelegate {
public:
    // The delegate refers to the frame's report instead of copying it, so the colours follow each
    // change of the report.
    ClLOHCellDelegate(const ClLOHReport &report, QObject *parent) : QStyledItemDelegate(parent), m_report(report) {}
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        painter->save();
        // The first two rows and the first two columns are headers: cells (1, 5) and (5, 1) are
        // drawn bold, and (2, 2) is the first data cell.
        const bool header = index.row() < 2 || index.column() < 2;
        painter->fillRect(option.rect, header && !selected ? option.palette.window() : QBrush(selected ? Qt::black : Qt::white));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (!text.isEmpty()) {
            // CellColor() takes the column first, the reverse of the row and column order of the
            // model index.
            const TColorValue c = m_report.CellColor(index.column(), index.row());
            QColor colour(RedOf(c), GreenOf(c), BlueOf(c));
            // A selected cell has a black background, so its text colour is inverted to stay
            // readable: black (0, 0, 0) becomes white (255, 255, 255), and (200, 0, 0) becomes
            // (55, 255, 255).
            if (selected)
                colour = QColor(255 - colour.red(), 255 - colour.green(), 255 - colour.blue());
            QFont font = option.font;
            font.setBold(header);
            painter->setFont(font);
            painter->setPen(colour);
            painter->drawText(option.rect.adjusted(3, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        }
        painter->restore();
    }

private:
    const ClLOHReport &m_report;
};

} // namespace

// ---- TdlgLOHReportSettings ----

TdlgLOHReportSettings::TdlgLOHReportSettings(QWidget *owner, St_LOHReportSettings *settings)
    : QDialog(owner), m_settings(settings)
{
    setObjectName("dlgLOHReportSettings");
    setWindowTitle("LOH Report Settings");
    auto *column = new QVBoxLayout(this);
    auto *box = new QGroupBox("Report  Content", this);
    auto *boxes = new QVBoxLayout(box);
    const auto check = [&](const char *name, const char *caption, bool value, QWidget *parent, QVBoxLayout *layout) {
        auto *c = new QCheckBox(caption, parent);
        c->setObjectName(name);
        c->setChecked(value);
        layout->addWidget(c);
        return c;
    };
    cbPeakSize = check("cbPeakSize", "Allele Name", settings->ShowAlleleName, box, boxes);
    cbPeakHeight = check("cbPeakHeight", "Peak Height", settings->ShowPeakHeight, box, boxes);
    cbPeakArea = check("cbPeakArea", "Peak Area", settings->ShowPeakArea, box, boxes);
    cbStartEnd = check("cbStartEnd", "Peak Start and End", settings->ShowPeakStartEnd, box, boxes);
    cbLOHRatio = check("cbLOHRatio", "LOH Ratio", settings->ShowLOHRatio, box, boxes);
    column->addWidget(box);
    chkShowOnlyLOH = check("chkShowOnlyLOH", "Show Only LOH", settings->ShowOnlyLOH, this, column);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *ok = buttons->addButton("&Ok", QDialogButtonBox::AcceptRole);
    ok->setObjectName("Button1");
    ok->setDefault(true);
    buttons->addButton("&Cancel", QDialogButtonBox::RejectRole)->setObjectName("Button2");
    // The caller's settings are written only on this path, before accept() ends exec(). Cancel
    // leaves them unchanged.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        StoreSettings();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    column->addWidget(buttons);
}

void TdlgLOHReportSettings::StoreSettings()
{
    m_settings->ShowAlleleName = cbPeakSize->isChecked();
    m_settings->ShowPeakHeight = cbPeakHeight->isChecked();
    m_settings->ShowPeakArea = cbPeakArea->isChecked();
    m_settings->ShowOnlyLOH = chkShowOnlyLOH->isChecked();
    m_settings->ShowLOHRatio = cbLOHRatio->isChecked();
    m_settings->ShowPeakStartEnd = cbStartEnd->isChecked();
}

bool EditLOHReportSettings(St_LOHReportSettings &settings, QWidget *parent)
{
    TdlgLOHReportSettings dialog(parent, &settings);
    return dialog.exec() == QDialog::Accepted;
}

// Returns a reference, so assigning to it replaces the dialog that EditSettings() opens.
TLOHReportSettingsEditor &LOHReportSettingsEditor()
{
    static TLOHReportSettingsEditor editor = EditLOHReportSettings;
    return editor;
}

// ---- TLOHReportFrame ----

TLOHReportFrame::TLOHReportFrame(QWidget *owner, ClLOHCompareGroup *group) : TReportFrame(Report, owner)
{
    setObjectName("LOHReportFrame");
    Report.SetGroup(group);
    QFont font("Courier New");
    // If Courier New isn't installed, the hint makes Qt look for another fixed-width font.
    font.setStyleHint(QFont::Monospace);
    grdReport->setFont(font);
    // A view doesn't take ownership of its delegate, so the frame is made the parent and one
    // delegate can serve all the views.
    auto *cells = new ClLOHCellDelegate(Report, this);
    grdReport->setItemDelegate(cells);
    // The frozen parts are table views of their own and would otherwise paint their cells in the
    // default style. A part that doesn't exist comes back as null and is skipped.
    for (int k = 0; k < 3; ++k)
        if (QTableView *view = FrozenView(k))
            view->setItemDelegate(cells);
}

void TLOHReportFrame::AttachProject(ClProject &project, IStageView *)
{
    Report.AttachProject(&project);
    ShowGrid();
}

void TLOHReportFrame::RefreshReport()
{
    Report.RefreshReport();
    ShowGrid();
}

void TLOHReportFrame::UpdateReport(bool resort, bool keepPosition)
{
    // The selection has to be taken before the update, since ShowGrid() afterwards shows the grid
    // from the report's state.
    TakeSelection();
    Report.UpdateReport(resort, keepPosition);
    ShowGrid();
}

void TLOHReportFrame::MoveCurrentCell(int direction)
{
    // The move is relative to the current cell, so the report must first learn which cell the user
    // has selected.
    TakeSelection();
    Report.MoveCurrentCell(direction);
    ShowGrid();
}

int TLOHReportFrame::EditSettings()
{
    // The result is -1 without a group or on cancel, 0 on OK with nothing changed and 1 when a
    // setting differs.
    if (!Report.GetGroup())
        return -1;
    // The flags are copied because the editor writes into Report.Settings itself. Switching one
    // option on and off again before OK therefore counts as unchanged.
    const std::array<bool, 6> before = Report.Settings.Flags();
    if (!LOHReportSettingsEditor()(Report.Settings, this))
        return -1;
    return Report.Settings.Flags() == before ? 0 : 1;
}

void TLOHReportFrame::UpdateDyeVisibility(const std::array<bool, ClAlleleReport::DyeFlagCount> &flags)
{
    Report.UpdateDyeVisibility(flags);
    ShowGrid();
    if (OnViewChanged)
        OnViewChanged();
}

void TLOHReportFrame::ShowCurrentCell()
{
    // A position outside the model gives an invalid index, and the grid then keeps its current
    // cell.
    const QModelIndex index = grdReport->model()->index(Report.Grid.Row, Report.Grid.Col);
    if (index.isValid())
        grdReport->setCurrentIndex(index);
}

void TLOHReportFrame::SetMarkerFilter(ClLocus *marker)
{
    // The report locates the marker first, and ShowCurrentCell() then moves the grid to the
    // report's position. With a null marker the viewer isn't zoomed, but OnViewChanged still runs.
    Report.LocateMarker(marker);
    ShowCurrentCell();
    if (m_viewer && marker)
        m_viewer->ZoomToLocus(marker, true);
    if (OnViewChanged)
        OnViewChanged();
}

void TLOHReportFrame::CellDoubleClicked()
{
    if (!Report.GetProject())
        return;
    // CurrentRow and CurrentCol are read just below, so the grid's selection must reach the report
    // first.
    TakeSelection();
    const int row = Report.CurrentRow, col = Report.CurrentCol;
    // A cell without data falls back to its sample's header cell. For a double click on (7, 4)
    // that is (0, 4) with samples in columns and (7, 0) with samples in rows. The current marker
    // is set only when the clicked cell itself has data.
    const St_AlleleCellData *cell = Report.GetCellObject(row, col);
    if (cell)
        Report.SetCurrentMarker(cell->Marker);
    else
        cell = Report.SamplesInColumns() ? Report.GetCellObject(0, col) : Report.GetCellObject(row, 0);
    if (!cell || !m_viewer)
        return;
    // Showing the sample can rebuild the report, and with it its cells.
    ClSample *sample = cell->Sample;
    ClLocus *marker = cell->Marker;
    // The flag stays up during both viewer calls and is lowered by hand at the end, so a return
    // added between them would leave it set.
    Report.Selecting = true;
    if (sample)
        m_viewer->ShowSample(sample, 0);
    if (marker)
        m_viewer->ZoomToLocus(marker, true);
    Report.Selecting = false;
}
