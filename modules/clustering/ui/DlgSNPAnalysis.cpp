/*
 * Keeps a sample list, a marker combo, a trace viewer, a cluster plot and a report on one current
 * sample and one current SNP. The constructor makes the widgets, and PrepareAnalysis must follow
 * to build the model and fill them. Selections made in the parts end in SelectSample or
 * SelectMarker, which return early when nothing changes; together with m_filling this stops the
 * parts from answering each other endlessly. Peak edits and new settings go to the model first,
 * then to plot and report. Menu, button icon and charts share the dye flags through ApplyDyeFlags.
 */
#include "modules/clustering/ui/DlgSNPAnalysis.h"

#include "app/project/Project.h"
#include "model/base/PeakRecords.h"
#include "model/sample/Sample.h"
#include "modules/clustering/ui/SNPClusterChartFrame.h"
#include "modules/clustering/ui/SNPClusterReportFrame.h"
#include "modules/clustering/ui/SNPDialogs.h"
#include "modules/clustering/ui/SNPViewerFrame.h"
#include "panels/model/Panel.h"
#include "views/core/DyeTables.h"
#include "views/ui/SampleToolBarFrame.h"
#include "views/ui/ModelChartSurface.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Starting sizes in pixels, from which the splitter sizes follow: the right side gets 913 - 249 =
// 664, and the sample list 643 - 31 - 202 = 410, where 31 is the toolbar height.
constexpr int DesignWidth = 913;
constexpr int DesignHeight = 643;
constexpr int LeftColumnWidth = 249;
constexpr int PlotHeight = 202;

// Image 0 shows every dye colour, image i the colour of dye i - 1.
QIcon DyeIcon(int image, int dyeCount)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    if (image > 0) {
        painter.fillRect(2, 2, 12, 12, ToQColor(DyeChartColor(image - 1)));
    } else {
        // At least one dye, so that the divisions below never divide by zero, even for a project
        // without dyes.
        const int dyes = std::max(1, std::min(dyeCount, ViewDyeCount));
        // Five dyes start at x = 2, 4, 6, 9 and 11, each 12 / 5 + 1 = 3 wide. The extra pixel
        // closes the gaps that integer division leaves, here at x = 8.
        for (int d = 0; d < dyes; ++d)
            painter.fillRect(2 + d * 12 / dyes, 2, 12 / dyes + 1, 12, ToQColor(DyeChartColor(d)));
    }
    painter.setPen(Qt::black);
    // A one pixel pen covers width plus one pixels, so 11 frames the 12 pixel fill exactly.
    painter.drawRect(2, 2, 11, 11);
    return QIcon(pixmap);
}

} // namespace

// Makes widgets and connections only; both lists stay empty until PrepareAnalysis. Model, plot and
// report get the address of m_option, so a dialog that edits it in place needs no copying
// afterwards, only a rebuild or redraw.
TDlgSNPAnalysis::TDlgSNPAnalysis(ClProject &project, QWidget *parent, ClSNPPeakMarks::TRightCheck rightCheck)
    : QDialog(parent), m_project(project)
{
    setObjectName("DlgSNPAnalysis");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(DesignWidth, DesignHeight);
    // The enabled samples are collected once, before the model is constructed from them; nothing
    // later in this class collects them again.
    project.Samples.GetEnabledSamples(m_samples);
    m_option = St_SNPAnalysisOption();
    m_model = std::make_unique<ClSNPlexClusterArray>(m_samples, &m_option, project.AnalysisType, std::move(rightCheck));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    auto *top = new QHBoxLayout;
    auto *toolBar = new QToolBar(this);
    toolBar->setFixedHeight(31);
    tbShowDye = new QToolButton(toolBar);
    tbShowDye->setObjectName("tbShowDye");
    tbShowDye->setToolTip("dye");
    tbShowDye->setPopupMode(QToolButton::MenuButtonPopup);
    popShowColor = new QMenu(tbShowDye);
    popShowColor->setObjectName("popShowColor");
    // The separator also marks a position: BuildDyeMenu inserts the dye items before it, which
    // keeps them above "Show all" and "Hide all".
    miTool = popShowColor->addSeparator();
    miShowAll = popShowColor->addAction("Show all");
    miShowAll->setObjectName("miShowAll");
    miHideAll = popShowColor->addAction("Hide all");
    miHideAll->setObjectName("miHideAll");
    for (QAction *item : {miShowAll, miHideAll})
        item->setCheckable(true);
    tbShowDye->setMenu(popShowColor);
    tbSettings = new QToolButton(toolBar);
    tbSettings->setObjectName("tbSettings");
    tbSettings->setText("Settings");
    tbSettings->setToolTip("SNP Analysis Settings");
    tbDisplay = new QToolButton(toolBar);
    tbDisplay->setObjectName("tbDisplay");
    tbDisplay->setText("Layout");
    tbDisplay->setToolTip("Layout Settings");
    for (QToolButton *button : {tbShowDye, tbSettings, tbDisplay})
        toolBar->addWidget(button);
    top->addWidget(toolBar);
    top->addWidget(new QLabel("Marker", this));
    cbMarkerList = new QComboBox(this);
    cbMarkerList->setObjectName("cbMarkerList");
    top->addWidget(cbMarkerList);
    top->addStretch();
    layout->addLayout(top);

    Splitter1 = new QSplitter(Qt::Horizontal, this);
    Panel2 = new QWidget(Splitter1);
    Panel2->setObjectName("Panel2");
    auto *leftLayout = new QVBoxLayout(Panel2);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Vertical, Panel2);
    lvSamples = new QTreeWidget(Splitter2);
    lvSamples->setObjectName("lvSamples");
    lvSamples->setRootIsDecorated(false);
    lvSamples->setColumnCount(2);
    lvSamples->setHeaderLabels({"", "Sample"});
    lvSamples->setColumnWidth(0, 25);
    lvSamples->setColumnWidth(1, 150);
    lvSamples->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSamples->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The inactive colours are set to the active ones, so the selected sample stays as visible
    // when the focus moves to the plot or the report.
    QPalette selection = lvSamples->palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText})
        selection.setColor(QPalette::Inactive, role, selection.color(QPalette::Active, role));
    lvSamples->setPalette(selection);
    pnlSNPChart = new QWidget(Splitter2);
    pnlSNPChart->setObjectName("pnlSNPChart");
    auto *plotLayout = new QVBoxLayout(pnlSNPChart);
    plotLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(Splitter2);
    pnlSample = new QWidget(Splitter1);
    pnlSample->setObjectName("pnlSample");
    auto *sampleLayout = new QVBoxLayout(pnlSample);
    sampleLayout->setContentsMargins(0, 0, 0, 0);
    // Extra window width goes to the trace and report side, while the left column keeps its own.
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({LeftColumnWidth, DesignWidth - LeftColumnWidth});
    Splitter2->setStretchFactor(0, 1);
    Splitter2->setSizes({DesignHeight - 31 - PlotHeight, PlotHeight});
    layout->addWidget(Splitter1, 1);

    Viewer = new TSNPViewerFrame(nullptr, &project.Samples);
    Plot = new TFrmSNPClusterChart(&m_option, pnlSNPChart);
    plotLayout->addWidget(Plot);
    Plot->Plot().OnPointSelected = [this](int sample, ClCluster *cluster) { OnPlotPointSelected(sample, cluster); };
    // Paired with RestoreCurrentReportFrame at the end of the destructor. The two calls enclose
    // the whole life of Report, so this one must stay before its construction.
    SaveCurrentReportFrame();
    Report = new TSNPClusterReportFrame(m_model.get(), &m_option);
    // Plot and report refresh each other: a genotype changed in the report redraws the plot, one
    // changed in the plot updates the report without sorting it again.
    Report->GetReport().OnGenotypeChanged = [this] { Plot->Redraw(); };
    Plot->Plot().OnGenotypeChanged = [this] { Report->UpdateReport(false, true); };
    // The member initializer leaves the flags false, which would start the window with all dyes
    // off.
    m_dyeFlags.fill(true);
    setWindowTitle(QString::fromStdString(SNPWindowCaption(project.AnalysisType)));

    connect(tbShowDye, &QToolButton::clicked, this, [this] { tbShowDyeClick(); });
    connect(tbSettings, &QToolButton::clicked, this, [this] { tbSettingsClick(); });
    connect(tbDisplay, &QToolButton::clicked, this, [this] { tbDisplayClick(); });
    connect(miShowAll, &QAction::triggered, this, [this] { miShowAllClick(); });
    connect(miHideAll, &QAction::triggered, this, [this] { miHideAllClick(); });
    // m_filling marks index changes made by the code itself, and an emptied combo reports -1;
    // neither is a choice of the user.
    connect(cbMarkerList, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (m_filling || index < 0)
            return;
        SelectMarker(static_cast<ClClusterDescription *>(cbMarkerList->itemData(index).value<void *>()), true);
    });
    connect(lvSamples, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item, QTreeWidgetItem *) {
        if (m_filling || item == nullptr)
            return;
        // The model index that FillSampleList stored with the row, counted from 0, unlike the
        // number shown in the first column.
        const int index = item->data(0, Qt::UserRole).toInt();
        if (index >= 0 && index < m_model->GetCount())
            SelectSample(m_model->GetItem(index));
    });
}

// The order matters. The layout is measured while the widgets still exist, the charts are closed
// and the viewer detached before it is deleted, and plot and report go before the model because
// they hold pointers to it or its clusters. Deleting Plot also takes it out of its Qt parent, so
// it is not deleted twice.
TDlgSNPAnalysis::~TDlgSNPAnalysis()
{
    KeepLayoutMemory();
    Viewer->CloseAllCharts();
    Viewer->AttachTo(nullptr, nullptr, false);
    delete Viewer;
    delete Plot;
    delete Report;
    m_model.reset();
    RestoreCurrentReportFrame();
}

// The model is built first because all later steps read it. Without samples the current sample and
// m_panel stay null, and FillMarkerList then lists nothing. The dye menu comes before the first
// SelectMarker, which may change the flags and must find the items to tick.
void TDlgSNPAnalysis::PrepareAnalysis()
{
    m_model->Build();
    if (m_model->GetCount() > 0) {
        m_currentSample = m_model->GetItem(0);
        m_panel = m_currentSample->Sample->Panel;
    }
    Viewer->Initialize({});
    Viewer->SetReportFrame(Report);
    Viewer->AttachWithReport(pnlSample, nullptr, true);
    Viewer->BuildGelImage();
    Viewer->OnMarkerClicked = [this](ClLocus *marker, bool zoom) { OnMarkerClicked(marker, zoom); };
    Viewer->OnPeaksEdited = [this](TAlleleChartFrame *chart, St_AllelePeak **peaks, int count) {
        OnPeaksEdited(chart, peaks, count);
    };
    ShowCurrentSample();
    Viewer->UpdateLayout();

    Report->AttachProject(m_project, nullptr);
    Report->RefreshReport();
    Report->GetReport().OnSNPSelected = [this](ClClusterDescription *snp, bool zoom) { SelectMarker(snp, zoom); };
    Report->GetReport().OnSampleSelected = [this](ClSNPlexCluster *sample) { SelectSample(sample); };

    BuildDyeMenu(m_project.Samples.DyeCount);
    FillSampleList();
    FillMarkerList();
    // Follows FillMarkerList, so that SelectMarker finds the entry to show in the combo. Without
    // zoom the traces keep their range at the start.
    if (m_model->Descriptions.GetCount() > 0)
        SelectMarker(m_model->Descriptions.GetItem(0), false);
    ApplyLayoutMemory();
}

// Compares pointers one by one. A sample that is not in the model gives -1, which some callers
// pass on to the plot as it is.
int TDlgSNPAnalysis::SampleIndex(const ClSNPlexCluster *sample) const
{
    for (int i = 0; i < m_model->GetCount(); ++i)
        if (m_model->GetItem(i) == sample)
            return i;
    return -1;
}

void TDlgSNPAnalysis::ShowCurrentSample()
{
    // Holds one sample at most; without a current sample the viewer is given an empty list.
    std::vector<ClSample *> shown;
    if (m_currentSample != nullptr && m_currentSample->Sample != nullptr)
        shown.push_back(m_currentSample->Sample);
    Viewer->ShowCharts(shown);
    Viewer->SetSNP(m_currentSNP != nullptr ? m_currentSNP->description : nullptr);
    update();
}

// m_currentSample is set before the other parts are told. A part that calls back with the same
// sample then meets the early return, which ends the round trip.
void TDlgSNPAnalysis::SelectSample(ClSNPlexCluster *sample)
{
    if (sample == nullptr || sample == m_currentSample)
        return;
    m_currentSample = sample;
    ShowCurrentSample();
    Report->SelectCell(sample, m_currentSNP);
    const int index = SampleIndex(sample);
    if (index >= 0 && index < lvSamples->topLevelItemCount()) {
        m_filling = true;
        lvSamples->setCurrentItem(lvSamples->topLevelItem(index));
        m_filling = false;
        lvSamples->scrollToItem(lvSamples->topLevelItem(index));
    }
    Plot->SelectSamplePoint(index);
}

// Looks up the cluster of the description and does nothing if there is none or if it is already
// current, so asking for the current SNP again does not zoom again either.
void TDlgSNPAnalysis::SelectMarker(ClClusterDescription *snp, bool zoom)
{
    ClCluster *cluster = snp != nullptr ? m_model->FindCluster(snp) : nullptr;
    if (cluster == nullptr || cluster == m_currentSNP)
        return;
    // The dyes are settled before the zoom or repaint below, so that the traces are drawn with the
    // right channels.
    ShowSNPDyes(*snp);
    Viewer->SetSNP(snp);
    if (zoom)
        Viewer->ZoomToLoci(snp->firstLocus, snp->secondLocus, false);
    else
        Viewer->RepaintCharts();
    m_currentSNP = cluster;
    Plot->SetCluster(cluster);
    Report->SelectCell(m_currentSample, cluster);
    // The plot has just been given another cluster, so the point of the listed sample is selected
    // in it anew.
    if (lvSamples->currentItem() != nullptr)
        Plot->SelectSamplePoint(lvSamples->currentItem()->data(0, Qt::UserRole).toInt());
    m_filling = true;
    // Found by the stored pointer and not by the text, so markers with equal titles stay distinct.
    // A description that is not listed gives -1, which leaves the combo without a choice.
    cbMarkerList->setCurrentIndex(cbMarkerList->findData(QVariant::fromValue(static_cast<void *>(snp))));
    m_filling = false;
}

void TDlgSNPAnalysis::ShowSNPDyes(const ClClusterDescription &snp)
{
    if (SNPShowDyesOf(snp, m_dyeFlags))
        ApplyDyeFlags(false);
}

// Can be called again: deleting an old action also removes it from the menu. The count stops at
// SNPDyeFlagCount because the number stored in each item is its index into m_dyeFlags.
void TDlgSNPAnalysis::BuildDyeMenu(int dyeCount)
{
    for (QAction *item : m_dyeItems)
        delete item;
    m_dyeItems.clear();
    for (int d = 0; d < std::min(dyeCount, SNPDyeFlagCount); ++d) {
        // Dyes beyond the name table are labelled by their number counted from 1, so index d reads
        // d + 1.
        auto *item = new QAction(d < DyeNameCount ? DyeNames[d] : QString::number(d + 1), popShowColor);
        item->setIcon(DyeIcon(d + 1, dyeCount));
        item->setData(d);
        item->setCheckable(true);
        item->setChecked(m_dyeFlags[size_t(d)]);
        popShowColor->insertAction(miTool, item);
        // Qt emits triggered for a user's choice but not for setChecked, so ticking items from the
        // flags does not come back here.
        connect(item, &QAction::triggered, this, [this] { ApplyDyeFlags(true); });
        m_dyeItems.push_back(item);
    }
    ApplyDyeFlags(false);
}

void TDlgSNPAnalysis::ShowDyeImage() { tbShowDye->setIcon(DyeIcon(m_dyeImage, m_project.Samples.DyeCount)); }

void TDlgSNPAnalysis::ApplyDyeFlags(bool fromMenu)
{
    for (QAction *item : m_dyeItems) {
        const size_t d = size_t(item->data().toInt());
        if (fromMenu)
            m_dyeFlags[d] = item->isChecked();
        else
            item->setChecked(m_dyeFlags[d]);
    }
    // Both "all" items and the button image are derived from the flags on every call, so they
    // cannot drift apart from the single dye items.
    const St_SNPDyeMenuState state = SNPDyeMenuState(m_dyeFlags, m_project.Samples.DyeCount);
    miShowAll->setChecked(state.ShowAll);
    miHideAll->setChecked(state.HideAll);
    m_dyeImage = state.ButtonImage;
    ShowDyeImage();
    // The viewer takes an array of chars, so the flags are copied as 0 or 1, including those of
    // dyes without a menu item.
    char flags[SNPDyeFlagCount];
    for (int d = 0; d < SNPDyeFlagCount; ++d)
        flags[d] = m_dyeFlags[size_t(d)] ? 1 : 0;
    Viewer->SetChannelFlags(flags, SNPDyeFlagCount);
}

void TDlgSNPAnalysis::tbShowDyeClick()
{
    // Stepping the image passes the flags along too. ApplyDyeFlags then sets m_dyeImage again from
    // the flags, so they have the last word on the icon.
    m_dyeImage = SNPNextDyeImage(m_dyeImage, m_project.Samples.DyeCount, m_dyeFlags);
    ApplyDyeFlags(false);
}

void TDlgSNPAnalysis::miShowAllClick()
{
    m_dyeFlags.fill(true);
    ApplyDyeFlags(false);
}

void TDlgSNPAnalysis::miHideAllClick()
{
    m_dyeFlags.fill(false);
    ApplyDyeFlags(false);
}

void TDlgSNPAnalysis::FillMarkerList()
{
    // Qt makes the first item added to an empty combo current, which would count as a choice of
    // marker without this flag.
    m_filling = true;
    cbMarkerList->clear();
    int widest = 0;
    if (m_panel != nullptr)
        for (ClClusterDescription *snp : m_model->Descriptions.GetVector()) {
            const QString text = QString::fromStdString(snp->title);
            cbMarkerList->addItem(text, QVariant::fromValue(static_cast<void *>(snp)));
            widest = std::max(widest, cbMarkerList->fontMetrics().horizontalAdvance(text));
        }
    // The widest title plus 30 pixels, kept within 100 to 300: a title of 180 gives 210, one of 50
    // gives 100 and one of 400 gives 300.
    cbMarkerList->setFixedWidth(std::clamp(widest + 30, 100, 300));
    if (m_currentSNP != nullptr)
        cbMarkerList->setCurrentIndex(
            cbMarkerList->findData(QVariant::fromValue(static_cast<void *>(m_currentSNP->description))));
    m_filling = false;
}

// Each model item gets a row, with an empty name if it has no sample. Rows and model indices
// therefore agree, and SelectSample relies on this when it picks a row by index.
void TDlgSNPAnalysis::FillSampleList()
{
    m_filling = true;
    lvSamples->clear();
    for (int i = 0; i < m_model->GetCount(); ++i) {
        const ClSample *sample = m_model->GetItem(i)->Sample;
        auto *item = new QTreeWidgetItem(
            lvSamples, {QString::number(i + 1), QString::fromStdString(sample != nullptr ? sample->GetDisplayName(true)
                                                                                           : std::string())});
        item->setData(0, Qt::UserRole, i);
        if (m_model->GetItem(i) == m_currentSample)
            lvSamples->setCurrentItem(item);
    }
    m_filling = false;
}

// The two halves are independent: a sample index out of range or a null cluster skips its own half
// only.
void TDlgSNPAnalysis::OnPlotPointSelected(int sample, ClCluster *cluster)
{
    if (sample >= 0 && sample < m_model->GetCount())
        SelectSample(m_model->GetItem(sample));
    if (cluster != nullptr)
        SelectMarker(cluster->description, true);
}

// An SNP covers two loci, and a click on either selects it. The first description that matches
// wins; a locus of no SNP changes nothing.
void TDlgSNPAnalysis::OnMarkerClicked(ClLocus *marker, bool zoom)
{
    for (ClClusterDescription *snp : m_model->Descriptions.GetVector())
        if (snp->firstLocus == marker || snp->secondLocus == marker) {
            SelectMarker(snp, zoom);
            return;
        }
}

void TDlgSNPAnalysis::OnPeaksEdited(TAlleleChartFrame *chart, St_AllelePeak **peaks, int count)
{
    if (chart != nullptr && chart->GetSample() != nullptr && peaks != nullptr) {
        // A negative count is taken as 0, so the range can never run backwards.
        const std::vector<const St_AllelePeak *> edited(peaks, peaks + std::max(0, count));
        m_model->ReclusterEditedPeaks(chart->GetSample(), edited);
    }
    // Set again although the cluster is the same one, because this also rewrites the statistics
    // text, which Redraw would not do.
    Plot->SetCluster(m_currentSNP);
    Plot->SelectSamplePoint(SampleIndex(m_currentSample));
    Report->UpdateReport(false, true);
}

void TDlgSNPAnalysis::tbSettingsClick()
{
    if (!ShowSNPSettingsDialog(m_option, this))
        return;
    // The position is noted before the rebuild, since the old cluster pointer cannot be used after
    // it. An empty choice, -1, counts as the first entry. This relies on clusters and combo
    // entries having the same order.
    const int index = std::max(0, cbMarkerList->currentIndex());
    // The peaks are brought to the new thresholds before the clusters are built from them.
    m_model->ApplyPeakThresholds();
    m_model->BuildClusters();
    m_currentSNP = index < m_model->Clusters.GetCount() ? m_model->Clusters.GetItem(index) : nullptr;
    // The descriptions were built anew: the charts take the current one.
    Viewer->SetSNP(m_currentSNP != nullptr ? m_currentSNP->description : nullptr);
    FillMarkerList();
    Plot->SetCluster(m_currentSNP);
    Plot->SelectSamplePoint(SampleIndex(m_currentSample));
    Report->UpdateReport(false, true);
}

// Layout options leave the model alone, so current SNP and sample stay valid and only plot and
// report are refreshed.
void TDlgSNPAnalysis::tbDisplayClick()
{
    if (!ShowSNPDisplaySettingsDialog(m_option, this))
        return;
    Plot->SetCluster(m_currentSNP);
    Plot->SelectSamplePoint(SampleIndex(m_currentSample));
    Report->UpdateReport(false, true);
}

void TDlgSNPAnalysis::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // PrepareAnalysis may have applied the widths before the window had its final size. They are
    // applied again at the first show only, so that later shows keep what the user has dragged.
    if (!m_shown) {
        m_shown = true;
        ApplyLayoutMemory();
    }
}

// Stored widths are fractions of the window: at width 1000 a left part of 0.25 gives 250 and 750.
// Without a stored value the left column starts at LeftColumnWidth.
void TDlgSNPAnalysis::ApplyLayoutMemory()
{
    const St_SNPLayoutMemory &memory = SNPLayoutMemory();
    const int width = this->width();
    const int left = memory.LeftPart ? int(width * *memory.LeftPart) : LeftColumnWidth;
    Splitter1->setSizes({left, std::max(0, width - left)});
    if (memory.ReportPart)
        if (auto *split = qobject_cast<QSplitter *>(Report->parentWidget())) {
            const int report = int(width * *memory.ReportPart);
            QList<int> sizes = split->sizes();
            const int index = split->indexOf(Report);
            int total = 0;
            for (int size : sizes)
                total += size;
            // Works only with exactly two panes, where 1 - index is the other one. With a total of
            // 750 and a report of 300 the neighbour gets 450.
            if (index >= 0 && sizes.size() == 2) {
                sizes[index] = report;
                sizes[1 - index] = std::max(0, total - report);
                split->setSizes(sizes);
            }
        }
}

// Fractions and not pixels are kept, so that a window of another size opens with the same
// proportions. A width of 0 is left out, as it would be the divisor.
void TDlgSNPAnalysis::KeepLayoutMemory()
{
    const int width = this->width();
    if (width <= 0)
        return;
    St_SNPLayoutMemory &memory = SNPLayoutMemory();
    memory.LeftPart = double(Panel2->width()) / width;
    if (Report != nullptr)
        memory.ReportPart = double(Report->width()) / width;
}
