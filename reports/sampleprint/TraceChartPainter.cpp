#include "reports/sampleprint/TraceChartPainter.h"

#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "views/chart/ChartModel.h"
#include "views/chart/ChartRenderer.h"
#include "views/chart/ChartSeries.h"

#include <QPicture>
#include <QPaintDevice>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Allele-stage traces hold ten points per base pair.
constexpr double PointsPerBp = 10.0;

void Draw(const St_ReportChartRequest &request, QPainter &painter, const QRectF &rect)
{
    const ClSample &sample = *request.Sample;
    const ClMatrixData &layer = sample.GetData(StageAllele);
    const auto &traces = layer.Traces;
    const int points = traces.GetColCount();
    ClChartModel model;
    model.SetBackColor(Qt::white);
    model.SetBackWallColor(Qt::white);
    // Room above the plot for the marker bars and labels, below for the alleles.
    const double deviceDpi = painter.device() ? painter.device()->logicalDpiX() : 96;
    const double height = std::max(1.0, rect.height() * 96.0 / (deviceDpi > 0 ? deviceDpi : 96.0));
    // One row of marker bars per dye shown.
    const int markerRows = request.ShowMarkers ? static_cast<int>(request.Dyes.size()) : 0;
    model.SetMarginTop(std::min(45.0, (request.LabelSpace + markerRows * 11 + 3) * 100.0 / height));
    model.SetMarginBottom(std::min(40.0, (request.AlleleLabels ? 16 : 4) * 100.0 / height));
    ClChartAxis &x = model.BottomAxis();
    ClChartAxis &y = model.LeftAxis();
    x.SetLabelsVisible(request.ShowXLabels);
    double maxY = 0;
    // The data from their start to just past the largest standard fragment.
    double first = std::max(0, layer.DataStart) / PointsPerBp, last = std::max(0, points - 1) / PointsPerBp;
    if (sample.SizeStandard && !sample.SizeStandard->Sizes.empty())
        last = std::min(last, static_cast<double>(*std::max_element(sample.SizeStandard->Sizes.begin(),
                                                                    sample.SizeStandard->Sizes.end())) + 20);
    if (request.XMax - request.XMin > 0.01f) {
        first = request.XMin;
        last = request.XMax;
    }
    const int from = std::clamp(static_cast<int>(std::floor(first * PointsPerBp)), 0, std::max(0, points - 1));
    const int to = std::clamp(static_cast<int>(std::ceil(last * PointsPerBp)), from, std::max(0, points - 1));
    for (int dye : request.Dyes) {
        if (dye < 0 || dye >= traces.GetRowCount() || points == 0)
            continue;
        auto *series = model.AddSeries<ClFastLineSeries>();
        series->SetColor(PrintDyeColor(dye));
        const float *row = traces.GetRow(dye);
        series->SetPointsEvenlySpaced(from / PointsPerBp, 1 / PointsPerBp, row + from,
                                      static_cast<std::size_t>(to - from + 1));
        for (int i = from; i <= to; ++i)
            maxY = std::max(maxY, static_cast<double>(row[i]));
    }
    x.SetMinMax(first, last);
    if (request.AutoY)
        y.SetMinMax(0, maxY > 0 ? maxY * 1.1 : 100);
    else
        y.SetMinMax(request.YMin, request.YMax);

    model.OnAfterDraw = [&](QPainter &p) {
        const St_PlotRect plot = model.GetPlotRect();
        QFont font = p.font();
        font.setPixelSize(8);
        p.setFont(font);
        if (request.ShowMarkers && sample.Panel) {
            for (const ClLocus *locus : sample.Panel->Loci.GetVector()) {
                if (std::find(request.Dyes.begin(), request.Dyes.end(), locus->DyeIndex) == request.Dyes.end())
                    continue;
                float low, high;
                sample.Panel->GetLocusLimits(locus, low, high);
                if (high < first || low > last)
                    continue;
                const int left = x.CalcPosValue(std::max<double>(low, first));
                const int right = x.CalcPosValue(std::min<double>(high, last));
                const int row = static_cast<int>(
                    std::find(request.Dyes.begin(), request.Dyes.end(), locus->DyeIndex) - request.Dyes.begin());
                const QRect bar(left, plot.Top - 3 - (markerRows - row) * 11, std::max(1, right - left), 10);
                p.fillRect(bar, QColor(235, 235, 235));
                p.setPen(PrintDyeColor(locus->DyeIndex));
                p.drawRect(bar);
                p.drawText(bar, Qt::AlignCenter | Qt::TextDontClip, QString::fromStdString(locus->GetMarkerTitle()));
            }
        }
        if (request.ShowAlleles && request.AlleleLabels) {
            for (const St_AllelePeak *peak : sample.AlleleData.AllelePeaks.GetVector()) {
                if (peak->Deleted || !peak->AlleleName[0] ||
                    std::find(request.Dyes.begin(), request.Dyes.end(), peak->Dye) == request.Dyes.end())
                    continue;
                if (request.AbideByPanel && !peak->IsAssigned())
                    continue;
                if (peak->Size < first || peak->Size > last)
                    continue;
                const int px = x.CalcPosValue(peak->Size);
                p.setPen(PrintDyeColor(peak->Dye));
                p.drawLine(px, plot.Bottom + 1, px, plot.Bottom + 3);
                p.drawText(QRect(px - 20, plot.Bottom + 3, 40, 12), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                           QString::fromUtf8(peak->AlleleName));
            }
        }
    };
    // Recorded at screen scale (96 pixels per inch); a picture plays back at the
    // device's resolution, so fonts and marks keep their size on paper and the
    // chart stays vector graphics.
    const double dpi = painter.device() ? painter.device()->logicalDpiX() : 96;
    const double scale = dpi > 0 ? dpi / 96.0 : 1.0;
    const QSize logical(std::max(1, static_cast<int>(rect.width() / scale)),
                        std::max(1, static_cast<int>(rect.height() / scale)));
    QPicture picture;
    {
        QPainter recorder(&picture);
        RenderChart(model, recorder, QRect(QPoint(0, 0), logical));
    }
    painter.drawPicture(rect.topLeft(), picture);
}

} // namespace

PrintPaintFn ClTraceChartPainter::Snapshot(const St_ReportChartRequest &request) const
{
    if (!request.Sample)
        return {};
    return [request](QPainter &painter, const QRectF &rect) { Draw(request, painter, rect); };
}
