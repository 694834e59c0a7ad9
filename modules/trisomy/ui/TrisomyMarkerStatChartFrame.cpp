/*
 * Draws the ratio points, fit line and limits of one marker statistic and offers a dialog that
 * edits its coefficient and display mode. SetMarkerStat and SelectSample change what is shown and
 * then call DrawStat, which rebuilds the series from scratch. A click on a point is turned into a
 * unit index, selected, and passed on through OnSampleSelected. The settings button lets the
 * dialog write into the statistic and the analysis settings, then either notifies OnStatChanged or
 * redraws. The frame holds plain pointers to both and owns neither.
 */
#include "modules/trisomy/ui/TrisomyMarkerStatChartFrame.h"

#include "modules/trisomy/forms/TrisomyForms.h"
#include "modules/trisomy/model/Trisomy.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"
#include "views/chart_qt/Chart.h"

#include <QAction>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7, and ignores the top byte:
// 0xFF8000 gives 255, 128, 0. The shifts bind tighter than the masks, so no inner brackets are
// needed.
QColor ColourOf(uint32_t rgb) { return QColor(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)); }

// True while SelectSample runs.
bool SelectingSample = false;

} // namespace

// Without a statistic or settings the fields stay empty and no button is checked; done() then
// closes on OK without writing anything.
TTrisomyMarkerStatSettingsDlg::TTrisomyMarkerStatSettingsDlg(QWidget *owner, St_TrisomyMarkerStat *stat,
                                                             St_TrisomyAnalysisSettings *settings)
    : QDialog(owner), m_stat(stat), m_settings(settings)
{
    setWindowTitle("Trisomy Marker Statistics Settings");
    auto *layout = new QVBoxLayout(this);
    auto *group2 = new QGroupBox("Coordinate Y", this);
    auto *g2 = new QHBoxLayout(group2);
    rbRatio = new QRadioButton("Peak Ratio", group2);
    rbAngle = new QRadioButton("Angle", group2);
    g2->addWidget(rbRatio);
    g2->addWidget(rbAngle);
    auto *group1 = new QGroupBox("Fit Line", this);
    auto *g1 = new QGridLayout(group1);
    lblFitLine = new QLabel(group1);
    lblCoef = new QLabel(group1);
    edtCoef = new QLineEdit(group1);
    g1->addWidget(lblFitLine, 0, 0, 1, 2);
    g1->addWidget(lblCoef, 1, 0, 1, 2);
    g1->addWidget(new QLabel("Input the Coefficient:", group1), 2, 0, 1, 2);
    g1->addWidget(new QLabel("a =     ", group1), 3, 0);
    g1->addWidget(edtCoef, 3, 1);
    auto *group3 = new QGroupBox("Ratio", this);
    auto *g3 = new QHBoxLayout(group3);
    rbInitial = new QRadioButton("Raw", group3);
    rbAdjusted = new QRadioButton("Corrected", group3);
    g3->addWidget(rbInitial);
    g3->addWidget(rbAdjusted);
    layout->addWidget(group2);
    layout->addWidget(group1);
    layout->addWidget(group3);
    const St_OkCancelRow row = MakeOkCancelRow("Ok", "Cancel");
    layout->addLayout(row.Layout);
    btnOk = row.Ok;
    btnCancel = row.Cancel;
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    if (stat && settings) {
        // Any layout value but 0 counts as the angle, the same reading as in the analysis settings
        // dialog.
        const bool angle = settings->LayoutType != 0;
        (angle ? rbAngle : rbRatio)->setChecked(true);
        lblFitLine->setText(QString::fromStdString(TrisomyFitLineText(*stat)));
        const QString coef = QString::fromStdString(TrisomyCoefText(*stat));
        lblCoef->setText("a = " + coef);
        edtCoef->setText(coef);
        (settings->IsShowInitData ? rbInitial : rbAdjusted)->setChecked(true);
    }
}

void TTrisomyMarkerStatSettingsDlg::done(int result)
{
    if (result == Accepted && m_stat && m_settings) {
        // The angle flag is passed as "not ratio". A false result means the coefficient was
        // refused, so the dialog stays open with the focus on that field.
        if (!ApplyTrisomyStatDialog(*m_stat, *m_settings, edtCoef->text().toStdString(), !rbRatio->isChecked(),
                                    rbInitial->isChecked())) {
            ShowMessage("Invalid value.", "Error", En_MsgIcon::Warning);
            edtCoef->setFocus();
            return;
        }
    }
    QDialog::done(result);
}

// Returns a reference to one function object, set up at the first call. Assigning through it
// replaces the dialog for each later call in the process, until it is assigned again.
TTrisomyStatDialog &TrisomyStatDialog()
{
    static TTrisomyStatDialog dialog = [](QWidget *owner, St_TrisomyMarkerStat *stat,
                                          St_TrisomyAnalysisSettings *settings) {
        TTrisomyMarkerStatSettingsDlg dlg(owner, stat, settings);
        return dlg.exec() == QDialog::Accepted;
    };
    return dialog;
}

TTrisomyMarkerStatChartFrame::TTrisomyMarkerStatChartFrame(QWidget *parent) : QWidget(parent)
{
    setObjectName("TrisomyMarkerStatChart");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setStyleSheet("background: white");
    ToolBar1->addSeparator();
    tbSettings = ToolBar1->addAction("\u2699");
    tbSettings->setToolTip("Settings");
    layout->addWidget(ToolBar1);
    Chart1 = new ClChart(this);
    layout->addWidget(Chart1, 1);
    ClChartModel &m = Chart1->Model();
    m.SetBackColor(Qt::white);
    m.SetView3D(false);
    m.SetTitleVisible(false);
    m.LeftAxis().SetGridVisible(false);
    m.BottomAxis().SetGridVisible(false);
    m.BottomAxis().SetTitle("Peak Distance (bps)");
    m.LeftAxis().SetTitle("Peak Ratio");
    serFitLine = m.AddSeries<ClFastLineSeries>();
    serFitLine->SetColor(Qt::red);
    serPoints = m.AddSeries<ClPointSeries>();
    serSelPoint = m.AddSeries<ClPointSeries>();
    // The pointer's fields are edited in place through a reference, so PointerChanged follows the
    // last edit to let the series take them up.
    for (ClChartSeries *points : {serPoints, serSelPoint}) {
        points->Pointer().Style = En_PointerStyle::Triangle;
        points->Pointer().HorizSize = 3;
        points->Pointer().VertSize = 3;
        points->PointerChanged();
    }
    serSelPoint->SetColor(Qt::magenta);
    serSelPoint->SetMarksVisible(true);
    serSelPoint->SetMarksBackColor(Qt::yellow);
    serLowerRatio = m.AddSeries<ClLineSeries>();
    serUpperRatio = m.AddSeries<ClLineSeries>();
    for (ClChartSeries *limit : {serLowerRatio, serUpperRatio}) {
        limit->SetColor(Qt::black);
        limit->Pointer().Visible = false;
        limit->PointerChanged();
    }
    // The model reports clicks for any of its series; Chart1ClickSeries filters out those that are
    // not on a ratio point. The captured frame is the parent of the chart, so it is there as long
    // as the chart is.
    m.OnClickSeries = [this](ClChartSeries *series, int index, St_ChartMouseEvent &) {
        Chart1ClickSeries(series, index);
    };
    connect(tbSettings, &QAction::triggered, this, [this] { tbSettingsClick(); });
}

// Keeps the pointer, so the statistic must stay alive until another one or null is set. Null
// empties the plot. The selected unit is kept, so the same sample stays marked when the marker
// changes.
void TTrisomyMarkerStatChartFrame::SetMarkerStat(St_TrisomyMarkerStat *stat)
{
    m_stat = stat;
    DrawStat();
}

void TTrisomyMarkerStatChartFrame::SelectSample(int unitIndex)
{
    // The flag is shared by the frames of this type, so a nested call from any of them returns at
    // once. It covers the redraw alone and is already false again when OnSampleSelected runs.
    if (SelectingSample)
        return;
    SelectingSample = true;
    m_selectedUnit = unitIndex;
    DrawStat();
    SelectingSample = false;
}

// Clears the series first, so without a statistic or its settings an empty plot remains and the
// axes keep their former limits. With them, the axis limits are set anew, which drops any zoom.
void TTrisomyMarkerStatChartFrame::DrawStat()
{
    for (ClChartSeries *series : {serFitLine, serPoints, serSelPoint, serLowerRatio, serUpperRatio})
        series->Clear();
    // This runs before the null test below, so BuildTrisomyStatPlot has to accept a null
    // statistic.
    const St_TrisomyStatPlot plot = BuildTrisomyStatPlot(m_stat, m_selectedUnit);
    ClChartModel &m = Chart1->Model();
    if (m_stat && m_stat->settings) {
        m.LeftAxis().SetTitle(QString::fromStdString(plot.LeftTitle));
        for (const St_TrisomyPlotPoint &p : plot.Points)
            serPoints->AddXY(p.X, p.Y, QString::fromStdString(p.Label), ColourOf(p.Colour));
        for (const St_TrisomyPlotPoint &p : plot.Selected)
            serSelPoint->AddXY(p.X, p.Y, QString::fromStdString(p.Label));
        // CurveX sets the number of steps, so Lower and Upper must be at least as long. Fit may be
        // empty, which leaves out the fit line; otherwise it needs the same length too.
        for (size_t j = 0; j < plot.CurveX.size(); ++j) {
            if (!plot.Fit.empty())
                serFitLine->AddXY(plot.CurveX[j], plot.Fit[j]);
            serLowerRatio->AddXY(plot.CurveX[j], plot.Lower[j]);
            serUpperRatio->AddXY(plot.CurveX[j], plot.Upper[j]);
        }
        m.LeftAxis().SetMinMax(0, plot.YMax);
        // An XMax of 0 would give an axis of no width, so the range falls back to 0 to 1; an XMax
        // of 12 gives 0 to 12.
        m.BottomAxis().SetMinMax(0, plot.XMax > 0 ? plot.XMax : 1);
    }
    Chart1->RepaintChart();
}

void TTrisomyMarkerStatChartFrame::Chart1ClickSeries(ClChartSeries *series, int index)
{
    if (series != serPoints || index < 0 || index >= serPoints->Count())
        return;
    ClChartModel &m = Chart1->Model();
    // Selecting redraws the plot and resets both axes, so the visible range is saved here and put
    // back at the end. That keeps a zoomed view in place when a point is clicked.
    const double l0 = m.LeftAxis().GetMinimum(), l1 = m.LeftAxis().GetMaximum();
    const double b0 = m.BottomAxis().GetMinimum(), b1 = m.BottomAxis().GetMaximum();
    // The label holds the one-based unit number: "7" selects unit 6. It must be read before
    // SelectSample, which clears and refills serPoints. A label that is no number converts to 0
    // and so gives -1, the value for no selection.
    const int unit = serPoints->GetLabel(index).toInt() - 1;
    SelectSample(unit);
    if (OnSampleSelected)
        OnSampleSelected(unit);
    // Restoring comes after the callback, so a redraw that the listener triggers in this frame is
    // covered as well.
    m.LeftAxis().SetMinMax(l0, l1);
    m.BottomAxis().SetMinMax(b0, b1);
    Chart1->RepaintChart();
}

void TTrisomyMarkerStatChartFrame::tbSettingsClick()
{
    if (!m_stat || !m_trisomy)
        return;
    // The dialog writes straight into the statistic, so its state is copied beforehand to tell a
    // real change from a mere change of display. After a change with a listener set, the frame
    // leaves the redraw to that listener; otherwise it draws itself.
    const St_TrisomyStatState before(*m_stat);
    if (!TrisomyStatDialog()(this, m_stat, &m_trisomy->GetSettings()))
        return;
    if (before.ChangedIn(*m_stat) && OnStatChanged)
        OnStatChanged(m_stat);
    else
        DrawStat(); // a new coordinate alone shows at once

}
