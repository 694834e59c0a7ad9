/*
 * Draws one sample's calibration points as a small line chart under a title label. Both public
 * plot methods turn their input into points and axis bounds with PlanCalibrationPlot, and Plot
 * puts these on the chart's single series. The title colour is set from outside, since it depends
 * on the state of the review and not on the chart.
 */
#include "editors/calibration_qt/CalibrationChartFrame.h"

#include "model/sample/Sample.h"
#include "views/chart_qt/Chart.h"

#include <QLabel>
#include <QVBoxLayout>

QColor ReviewColor(En_ReviewColor color)
{
    switch (color) {
    case En_ReviewColor::Red: return Qt::red;
    case En_ReviewColor::Grey: return Qt::gray;
    case En_ReviewColor::Blue: return Qt::blue;
    case En_ReviewColor::Black: break;
    }
    // Reached by Black and by a value outside the enum.
    return Qt::black;
}

TCalibrationChart::TCalibrationChart(ClSample *sample, QWidget *parent)
    : QFrame(parent), m_sample(sample), m_title(new QLabel(this)), m_chart(new ClChart(this))
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title->setContentsMargins(4, 1, 4, 0);
    // A label normally lets its parent show through; without this the white set in the palette
    // would not be painted.
    m_title->setAutoFillBackground(true);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::Window, Qt::white);
    m_title->setPalette(palette);
    layout->addWidget(m_title);
    layout->addWidget(m_chart, 1);
    if (sample)
        m_title->setText(QString::fromStdString(sample->GetDisplayName(false)));

    ClChartModel &model = m_chart->Model();
    model.SetBackColor(Qt::white);
    model.SetMargins(2, 2, 6, 2); // room for the last scan label
    model.TopAxis().SetVisible(false);
    model.RightAxis().SetVisible(false);
    model.BottomAxis().SetTitle("Frame");
    model.LeftAxis().SetTitle("Size (bps)");
    m_series = model.AddSeries<ClLineSeries>();
    m_series->SetColor(Qt::red);
    m_series->Pointer().Style = En_PointerStyle::Circle;
    m_series->Pointer().HorizSize = 2;
    m_series->Pointer().VertSize = 2;
    m_series->Pointer().Visible = true;
    m_series->PointerChanged();
    // The callback is looked up at the time of the click, so it can be assigned after construction
    // and may stay empty.
    model.OnDoubleClick = [this](St_ChartMouseEvent &) {
        if (OnDoubleClick)
            OnDoubleClick(*this);
    };
    SetTitleColor(En_ReviewColor::Blue);
}

void TCalibrationChart::PlotCalibration(const float *scans, const float *sizes, int count)
{
    Plot(PlanCalibrationPlot(scans, sizes, count));
}

void TCalibrationChart::PlotSample()
{
    if (m_sample)
        Plot(PlanCalibrationPlot(*m_sample));
}

void TCalibrationChart::Plot(const St_CalibrationPlot &plot)
{
    m_series->Clear();
    if (plot.Scans.empty())
        return;
    m_series->SetPoints(plot.Scans, plot.Sizes);
    ClChartModel &model = m_chart->Model();
    model.BottomAxis().SetMinMax(plot.ScanMinimum, plot.ScanMaximum);
    model.LeftAxis().SetMinMax(plot.SizeMinimum, plot.SizeMaximum);
    m_chart->RepaintChart();
}

void TCalibrationChart::SetTitleColor(En_ReviewColor color)
{
    // Starts from the label's present palette, so the white background survives the change of text
    // colour.
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, ReviewColor(color));
    m_title->setPalette(palette);
}
