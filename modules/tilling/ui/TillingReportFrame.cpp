#include "modules/tilling/ui/TillingReportFrame.h"

#include "reports/ui/ReportCellDelegate.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QToolButton>

namespace {

// The grey note of a unit row without a peak, painted in its "Dye" cell only.
class ClTillingNoteDelegate : public ClReportCellDelegate {
public:
    ClTillingNoteDelegate(const ClTillingReport &report, QObject *parent)
        : ClReportCellDelegate(parent), m_report(report)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        ClReportCellDelegate::paint(painter, option, index);
        const std::string note = m_report.RowNote(index.row());
        if (note.empty())
            return;
        painter->save();
        painter->setPen(Qt::gray);
        painter->drawText(option.rect.adjusted(1, 1, 0, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextDontClip,
                          QString::fromStdString(note));
        painter->restore();
    }

private:
    const ClTillingReport &m_report;
};

} // namespace

TTillingReportFrame::TTillingReportFrame(QWidget *parent) : TReportFrame(Report, parent)
{
    setObjectName("TillingReportFrame");
    Report.Settings = TillingSettings().Report;
    auto *note = new ClTillingNoteDelegate(Report, this);
    note->HeaderRows = 1;
    note->HeaderCols = 2;
    grdReport->setItemDelegateForColumn(2, note);

    popSettings = new QMenu(this);
    miShowLowQualitySamples = popSettings->addAction("Show Low Quality Samples");
    miShowNoPeakSamples = popSettings->addAction("Show No Peak Samples");
    miHideRepeatedSampleNames = popSettings->addAction("Hide Repeated Sample Names");
    for (QAction *item : {miShowLowQualitySamples, miShowNoPeakSamples, miHideRepeatedSampleNames}) {
        item->setCheckable(true);
        connect(item, &QAction::triggered, this, [this] { miSettingMenuClick(); });
    }
    connect(popSettings, &QMenu::aboutToShow, this, [this] {
        miShowLowQualitySamples->setChecked(Report.Settings.ShowLowQualitySample);
        miShowNoPeakSamples->setChecked(Report.Settings.ShowNoPeakSample);
        miHideRepeatedSampleNames->setChecked(Report.Settings.HideRepeatSampleName);
    });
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
    const int row = Report.RowOfPeak(peak);
    if (row > 0)
        grdReport->setCurrentIndex(grdReport->model()->index(row, 2));
}

void TTillingReportFrame::CellDoubleClicked()
{
    const QModelIndex current = grdReport->currentIndex();
    const St_TillingCellData data = Report.RowData(current.row());
    if (!data.Unit || !OnShowPeak)
        return;
    m_doubleClicking = true;
    OnShowPeak(data.Unit, data.Peak);
    m_doubleClicking = false;
}
