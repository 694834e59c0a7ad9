/*
 * Shows the report in a grid, paints its data cells by the peak or unit of their row, and offers
 * the display settings in a menu. A menu choice goes into the report's settings, after which the
 * report is rebuilt and shown again. The settings are copied from the program's record on
 * construction and written back on destruction. Selection runs both ways: a peak chosen elsewhere
 * moves the current row, and a double click hands the row's unit and peak to OnShowPeak.
 */
#include "modules/tilling/ui/TillingReportFrame.h"

#include "modules/tilling/core/Tilling.h"
#include "reports/ui/ReportCellDelegate.h"
#include "views/core/DyeTables.h"
#include "views/ui/ModelChartSurface.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>

#include <algorithm>

TTillingReportFrame *CurrentTillingReportFrame = nullptr;

namespace {

// The data cells: on a peak row the "Dye" cell in the dye colour, the cell
// holding OtherSize grey, the others black; on a unit row without a peak the
// grey note in its "Dye" cell. Inverted inside the selection.
class ClTillingCellDelegate : public QStyledItemDelegate {
public:
    // Neither the report nor the base delegate is owned here, so both must outlive this object.
    // The base paints the rows that this delegate leaves alone.
    ClTillingCellDelegate(const ClTillingReport &report, QAbstractItemDelegate *base, QObject *parent)
        : QStyledItemDelegate(parent), m_report(report), m_base(base)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const St_TillingCellData data = m_report.RowData(index.row());
        if (index.row() < 1 || !data.Unit) {
            m_base->paint(painter, option, index);
            return;
        }
        // The data cells start at grid column 2, so column 5 is cell 3. Columns 0 and 1 never get
        // this delegate.
        const int cell = index.column() - 2;
        QString text = index.data(Qt::DisplayRole).toString();
        QColor colour = Qt::black;
        bool note = false;
        if (!data.Peak) {
            text = cell == 0 ? QString::fromStdString(m_report.RowNote(index.row())) : QString();
            colour = Qt::gray;
            note = true;
        } else if (cell == 0) {
            // The clamp keeps the index inside 0 to 4: a channel of 7 takes entry 4, one of -1
            // takes entry 0. This test comes first, so the dye colour wins over the grey.
            colour = ToQColor(DyeColorTable[std::clamp(data.Peak->Channel, 0, 4)]);
        } else if (cell == TillingOtherSizeCell(*data.Peak, *data.Unit->GetOptions())) {
            colour = Qt::gray;
        }
        PaintReportCellText(*painter, option, text, colour, Qt::white, option.state & QStyle::State_Selected, !note);
    }

private:
    const ClTillingReport &m_report;
    QAbstractItemDelegate *m_base;
};

} // namespace

// Report can be passed to the base constructor because it sits in St_TillingReportCore, which the
// class lists before TReportFrame. As an ordinary member it would not yet exist at this point.
TTillingReportFrame::TTillingReportFrame(QWidget *parent) : TReportFrame(Report, parent)
{
    setObjectName("TillingReportFrame");
    Report.Settings = TillingSettings().Report;
    auto *cells = new ClTillingCellDelegate(Report, grdReport->itemDelegate(), this);
    for (int c = 2; c < ClTillingReport::ColumnCount; ++c)
        grdReport->setItemDelegateForColumn(c, cells);

    popSettings = new QMenu(this);
    miShowLowQualitySamples = popSettings->addAction("Show Low Quality Samples");
    miShowNoPeakSamples = popSettings->addAction("Show No Peak Samples");
    miHideRepeatedSampleNames = popSettings->addAction("Hide Repeated Sample Names");
    for (QAction *item : {miShowLowQualitySamples, miShowNoPeakSamples, miHideRepeatedSampleNames}) {
        item->setCheckable(true);
        // Connected to triggered, not toggled: setChecked does not emit triggered, so setting the
        // ticks when the menu opens does not rebuild the report.
        connect(item, &QAction::triggered, this, [this] { miSettingMenuClick(); });
    }
    connect(popSettings, &QMenu::aboutToShow, this, [this] {
        miShowLowQualitySamples->setChecked(Report.Settings.ShowLowQualitySample);
        miShowNoPeakSamples->setChecked(Report.Settings.ShowNoPeakSample);
        miHideRepeatedSampleNames->setChecked(Report.Settings.HideRepeatSampleName);
    });
    // Removes every connection from this button's click to this frame, so that a click opens only
    // the menu. It has to come before the connect below, which it would otherwise remove as well.
    disconnect(spbReportSetting, &QToolButton::clicked, this, nullptr);
    connect(spbReportSetting, &QToolButton::clicked, this, [this] {
        popSettings->popup(spbReportSetting->mapToGlobal(QPoint(1, spbReportSetting->height() - 1)));
    });
}

TTillingReportFrame::~TTillingReportFrame() { TillingSettings().Report = Report.Settings; }

void TTillingReportFrame::AttachProject(ClProject &project, IStageView *) { Report.AttachProject(&project); }

void TTillingReportFrame::RefreshReport()
{
    Report.BuildReport();
    ShowGrid();
}

// Both flags are ignored; each update is a full rebuild.
void TTillingReportFrame::UpdateReport(bool, bool) { RefreshReport(); }

void TTillingReportFrame::miSettingMenuClick()
{
    Report.Settings.ShowLowQualitySample = miShowLowQualitySamples->isChecked();
    Report.Settings.ShowNoPeakSample = miShowNoPeakSamples->isChecked();
    Report.Settings.HideRepeatSampleName = miHideRepeatedSampleNames->isChecked();
    RefreshReport();
}

void TTillingReportFrame::SelectPeakRow(const St_TillingPeak *peak)
{
    if (m_doubleClicking)
        return;
    // A peak without a row gives no positive number, and the current cell then stays where it is.
    const int row = Report.RowOfPeak(peak);
    if (row > 0)
        grdReport->setCurrentIndex(grdReport->model()->index(row, 2));
}

void TTillingReportFrame::CellDoubleClicked()
{
    const QModelIndex current = grdReport->currentIndex();
    const St_TillingCellData data = Report.RowData(current.row());
    // The unit alone is enough: on a row without a peak OnShowPeak receives null as its second
    // argument.
    if (!data.Unit || !OnShowPeak)
        return;
    // While the callback runs, SelectPeakRow does nothing. Otherwise a selection coming back from
    // it could move the current cell from the clicked row to the peak's first row.
    m_doubleClicking = true;
    OnShowPeak(data.Unit, data.Peak);
    m_doubleClicking = false;
}
