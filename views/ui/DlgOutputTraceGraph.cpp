/*
 * Draws one picture for each checked pair of sample and dye and saves it as JPEG or PNG. The
 * constructor builds the controls, reads the stored names and size, and copies the axis settings
 * from the controller; every show event then refills the lists. ExportTraceImages turns the
 * controls into a job for the free function of the same name, whose callback draws with TraceImage
 * and saves the result. List rows are used as indexes into the sample array and the dyes, so their
 * order has to match. The sample array is not owned and must outlive the dialog.
 */
#include "views/ui/DlgOutputTraceGraph.h"

#include "settings/FragConfig.h"
#include "app/project/ProgressModel.h"
#include "app/project/SampleArray.h"
#include "views/chart/ChartModel.h"
#include "views/chart/ChartPicture.h"
#include "views/chart/ChartRenderer.h"
#include "views/core/ChartController.h"
#include "views/core/TraceExport.h"
#include "views/ui/SampleChartWidget.h"
#include "platform/pictures/Pictures.h"

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <filesystem>
#include <memory>

namespace {
const char *const Section = "OutputTraceGraph";
} // namespace

TDlgOutputTraceGraph::TDlgOutputTraceGraph(QWidget *owner, ClChartController *controller, ClSampleArray *samples,
                                           uint8_t stage)
    : QDialog(owner), m_samples(samples), m_stage(stage)
{
    setWindowTitle("Output Trace Graph");
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Select Samples", this), 0, 0);
    layout->addWidget(new QLabel("Select Dyes", this), 0, 1);
    clbSampleFiles = new QListWidget(this);
    clbSampleFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
    clbSampleFiles->setContextMenuPolicy(Qt::CustomContextMenu);
    // The first two actions change the check marks of the highlighted rows, the last two those of
    // all rows. Highlighting alone does not choose a sample for export.
    connect(clbSampleFiles, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu;
        menu.addAction("&Select", [this] { CheckSamples(true, true); });
        menu.addAction("&Deselect", [this] { CheckSamples(false, true); });
        menu.addSeparator();
        menu.addAction("Select &All", [this] { CheckSamples(true, false); });
        menu.addAction("D&eselect All", [this] { CheckSamples(false, false); });
        menu.exec(clbSampleFiles->mapToGlobal(at));
    });
    clbDyes = new QListWidget(this);
    // Spans rows 1 to 4, beside the dyes, the name fields, the image size and the format.
    layout->addWidget(clbSampleFiles, 1, 0, 4, 1);
    layout->addWidget(clbDyes, 1, 1);

    auto *folderRow = new QHBoxLayout;
    folderRow->addWidget(new QLabel("Output Folder:", this));
    edOutputFolder = new QLineEdit(this);
    folderRow->addWidget(edOutputFolder, 1);
    auto *browse = new QPushButton("...", this);
    browse->setFixedWidth(28);
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString folder = QFileDialog::getExistingDirectory(this, "Select a folder", edOutputFolder->text());
        if (!folder.isEmpty())
            edOutputFolder->setText(folder);
    });
    folderRow->addWidget(browse);
    layout->addLayout(folderRow, 5, 0, 1, 2);

    auto *names = new QGridLayout;
    // Prefix, suffix, width and height are read from the settings here and written back by the
    // destructor. The folder and the format are not stored: FillLists proposes the folder, and the
    // format starts at JPEG.
    edPrefix = new QLineEdit(QString::fromStdString(FragConfig.ReadString(Section, "FileNamePrefix", "")), this);
    edSuffix = new QLineEdit(QString::fromStdString(FragConfig.ReadString(Section, "FileNameSuffix", "")), this);
    names->addWidget(new QLabel("Prefix:", this), 0, 0);
    names->addWidget(edPrefix, 0, 1);
    names->addWidget(new QLabel("Suffix:", this), 1, 0);
    names->addWidget(edSuffix, 1, 1);
    layout->addLayout(names, 2, 1);
    auto *size = new QGroupBox("Image Size", this);
    auto *sizeGrid = new QGridLayout(size);
    edWidth = new QLineEdit(QString::fromStdString(FragConfig.ReadString(Section, "ImageWidth", "1024")), size);
    edHeight = new QLineEdit(QString::fromStdString(FragConfig.ReadString(Section, "ImageHeight", "768")), size);
    sizeGrid->addWidget(new QLabel("Width:", size), 0, 0);
    sizeGrid->addWidget(edWidth, 0, 1);
    sizeGrid->addWidget(new QLabel("pixels", size), 0, 2);
    sizeGrid->addWidget(new QLabel("Height:", size), 1, 0);
    sizeGrid->addWidget(edHeight, 1, 1);
    sizeGrid->addWidget(new QLabel("pixels", size), 1, 2);
    layout->addWidget(size, 3, 1);
    auto *formatRow = new QHBoxLayout;
    formatRow->addWidget(new QLabel("Export Format:", this));
    cbFormat = new QComboBox(this);
    // The order matters, as ExportTraceImages uses the index as the format: 0 is JPEG, 1 is PNG.
    cbFormat->addItems({"JPEG", "PNG"});
    cbFormat->setCurrentIndex(0);
    formatRow->addWidget(cbFormat, 1);
    layout->addLayout(formatRow, 4, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *exportButton = new QPushButton("&Export", this);
    exportButton->setDefault(true);
    auto *close = new QPushButton("&Close", this);
    buttons->addWidget(exportButton);
    buttons->addWidget(close);
    layout->addLayout(buttons, 6, 0, 1, 2);
    connect(exportButton, &QPushButton::clicked, this, [this] {
        if (!edOutputFolder->text().isEmpty())
            ExportTraceImages(edOutputFolder->text().toStdString());
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The ranges are copied once, so a later zoom in the view does not reach an open dialog.
    // Without a controller m_autoY stays true and the ranges stay 0 to 0, which makes TraceImage
    // leave both axes as the chart sets them.
    if (controller) {
        m_autoY = controller->GetAutoY();
        controller->GetXRange(m_xMin, m_xMax);
        controller->GetYRange(1, m_yMin, m_yMax);
    }
}

// Stores the texts as typed, whether or not anything was exported. The edit fields still exist
// here, because Qt deletes child widgets only in the base class destructor, after this body.
TDlgOutputTraceGraph::~TDlgOutputTraceGraph()
{
    FragConfig.WriteString(Section, "ImageWidth", edWidth->text().toStdString());
    FragConfig.WriteString(Section, "ImageHeight", edHeight->text().toStdString());
    FragConfig.WriteString(Section, "FileNamePrefix", edPrefix->text().toStdString());
    FragConfig.WriteString(Section, "FileNameSuffix", edSuffix->text().toStdString());
}

// Check marks and a folder set before the dialog is shown are replaced here. Code that exports
// without showing the dialog must call FillLists first, or the lists are empty and the job holds
// no samples.
void TDlgOutputTraceGraph::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FillLists();
}

void TDlgOutputTraceGraph::FillLists()
{
    clbSampleFiles->clear();
    clbDyes->clear();
    if (!m_samples)
        return;
    if (m_samples->GetCount() > 0) {
        const std::filesystem::path first(m_samples->GetItem(0)->Path);
        // Joining an empty name adds the trailing separator: a first sample at /data/run1/a.fsa
        // gives /data/run1/. Only the first sample decides the proposed folder.
        edOutputFolder->setText(QString::fromStdString((first.parent_path() / "").string()));
    }
    // Row i stands for GetItem(i); sorting or filtering the list would make the export pick other
    // samples.
    for (int i = 0; i < m_samples->GetCount(); ++i) {
        const ClSample &s = *m_samples->GetItem(i);
        auto *item = new QListWidgetItem(QString::fromStdString(s.GetDisplayName(false)), clbSampleFiles);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(s.Status.Disabled ? Qt::Unchecked : Qt::Checked);
    }
    // The row number is the dye index that goes into the job and later selects the channel in
    // TraceImage.
    for (int d = 0; d < m_samples->DyeCount; ++d) {
        auto *item = new QListWidgetItem(DyeName(d), clbDyes);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
}

void TDlgOutputTraceGraph::CheckSamples(bool check, bool selectedOnly)
{
    for (int i = 0; i < clbSampleFiles->count(); ++i) {
        QListWidgetItem *item = clbSampleFiles->item(i);
        if (!selectedOnly || item->isSelected())
            item->setCheckState(check ? Qt::Checked : Qt::Unchecked);
    }
}

// Builds a separate stage chart for each picture, so the charts on screen are not touched. The
// sample's name goes into a strip at the top and the plot fills the rest.
QImage TDlgOutputTraceGraph::TraceImage(ClSample &sample, int dye, int width, int height)
{
    const St_StageChart chart = CreateStageChart(nullptr, int8_t(m_stage));
    // Deletes the chart widget when the function returns.
    const std::unique_ptr<QWidget> owner(chart.Widget);
    TSampleChartFrame &frame = *chart.Frame;
    const int title = chart.Title ? chart.Title->minimumHeight() : 0;
    // The strip is taken off the height: with a title 24 high, a picture of 768 leaves 744 for the
    // plot. A height below the title's still yields a plot one pixel high.
    const QSize plot(width, std::max(1, height - title));
    // The widget is never shown, so no layout pass can be relied on to size it; the widget, the
    // chart and the model's bounds are set by hand.
    chart.Widget->resize(width, height);
    chart.Chart->resize(plot);
    chart.Chart->Model().SetBounds(QRect(QPoint(0, 0), plot));
    frame.SetData(&sample);
    frame.SetSeriesColors(DyeColorTable, 0);
    // A range of 0.01 or less, such as the 0 to 0 left without a controller, is not applied, and
    // the chart keeps its own X axis.
    if (m_xMax - m_xMin > 0.01f)
        frame.Surface().SetAxisRange(En_ChartAxis::Top, m_xMin, m_xMax);
    // The Y range is fixed only if the view had automatic scaling off. Otherwise each picture
    // scales to its own data, so heights cannot be compared between files.
    if (!m_autoY && m_yMax - m_yMin > 0.01f) {
        frame.SetAutoY(false);
        frame.Surface().SetAxisRange(En_ChartAxis::Left, m_yMin, m_yMax);
    }
    // Exactly one flag is set, so dye 2 shows channel 2 alone. An index outside the table sets
    // none.
    char flags[MaxViewChannels] = {};
    if (dye >= 0 && dye < MaxViewChannels)
        flags[dye] = 1;
    frame.ShowChannels(flags, m_samples ? m_samples->DyeCount : MaxViewChannels);
    // The first drawing may ask for room below the plot (the allele chart's
    // label rows); the second one has it.
    chart.Chart->RenderImage(plot);
    // Runs the calls queued for the widget now, since control does not return to the event loop
    // between the two drawings. Without this the room asked for by the first would not be there
    // for the second.
    QCoreApplication::sendPostedEvents(chart.Widget, QEvent::MetaCall);
    const QImage picture = chart.Chart->RenderImage(plot);
    QImage page(width, height, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    // The plot starts below the title strip, which the white fill has left blank for the name.
    painter.drawImage(0, title, picture);
    painter.setPen(Qt::black);
    // drawText places the baseline, so the ascent is added to keep the top of the text two pixels
    // below the edge.
    painter.drawText(QPoint(2, 2 + painter.fontMetrics().ascent()), QString::fromStdString(sample.GetDisplayName(false)));
    // The painter has to let go of the image before it is handed to the caller.
    painter.end();
    return page;
}

// Collects the checked rows into a job and returns the success reported for the whole batch. Three
// samples and two dyes ask for six pictures.
bool TDlgOutputTraceGraph::ExportTraceImages(const std::string &folder)
{
    St_TraceExportJob job;
    job.Folder = folder;
    job.Prefix = edPrefix->text().toStdString();
    job.Suffix = edSuffix->text().toStdString();
    job.Format = cbFormat->currentIndex();
    for (int i = 0; i < clbDyes->count(); ++i)
        if (clbDyes->item(i)->checkState() == Qt::Checked)
            job.Dyes.push_back(i);
    // Bounded by both the list and the array, in case the number of samples has changed since the
    // list was filled. Without a sample array no row is taken.
    for (int i = 0; m_samples && i < clbSampleFiles->count() && i < m_samples->GetCount(); ++i)
        if (clbSampleFiles->item(i)->checkState() == Qt::Checked)
            job.Samples.push_back(m_samples->GetItem(i));
    const int width = LeadingInt(edWidth->text().toStdString());
    const int height = LeadingInt(edHeight->text().toStdString());
    ClRunCursorSetup wait;
    // The leading :: selects the free function; the bare name would find this member instead.
    const St_TraceExportResult result = ::ExportTraceImages(job, [&](ClSample &sample, int dye, const std::string &path) {
        // The size is checked for each picture, not before the batch, so a side below 1 or above
        // MaxPictureSide is reported as a failed picture and nothing is drawn.
        if (width < 1 || height < 1 || width > MaxPictureSide || height > MaxPictureSide)
            return false;
        return SavePictureFile(TraceImage(sample, dye, width, height), path,
                               job.Format == 0 ? En_PictureFormat::Jpeg : En_PictureFormat::Png);
    });
    return result.Success;
}
