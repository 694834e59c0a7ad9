/*
 * Puts the AFLP cluster window on screen, together with the settings dialog and the two report
 * dialogs it opens. The window owns a view that holds the option, the clusters, the leaf order and
 * the cut value, while the window keeps the column widths, the rendered gel and the drag state. A
 * user action changes the view first, then Relayout turns the view into sizes, and the paint boxes
 * redraw from it when Qt asks. The gel differs: RefreshGel renders it into an image that painting
 * merely copies, so a new layout must come before RefreshGel and a repaint alone shows old pixels.
 * Modal steps run through function members such as EditOption, ChoosePicture and ShowReport, which
 * can be replaced.
 */
#include "modules/clustering/ui/DlgAFLPCluster.h"

#include "analysis/text/TextConvert.h"
#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ButtonRow.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The bytes are read as UTF-8, so text in another encoding would show wrong characters.
QString Q(const std::string &text) { return QString::fromStdString(text); }

const QColor Cream(255, 251, 240);

// Draws the lines first and the labels over them. The painter's pen and font stay changed
// afterwards, and PaintDendrogram relies on that font for the text beside its cut line.
void PaintDrawing(QPainter &painter, const St_AFLPDrawing &drawing, const ClQtTextMetrics &metrics)
{
    painter.setPen(QPen(Qt::black, 1));
    for (const St_AFLPSegment &line : drawing.lines)
        painter.drawLine(line.x1, line.y1, line.x2, line.y2);
    QFont font = painter.font();
    // Must be the same point size as the one given to TextHeight below, or the measured height
    // would not fit the drawn text.
    font.setPointSize(ClAFLPClusterView::LabelPointSize);
    painter.setFont(font);
    for (const St_AFLPLabel &label : drawing.labels) {
        const int height = metrics.TextHeight(label.text, ClAFLPClusterView::LabelPointSize);
        // A label's x and y are its top left corner, not its baseline. The rectangle clips, so its
        // height comes from the metrics and its width of 2000 leaves room for long names without
        // wrapping.
        painter.drawText(QRect(label.x, label.y, 2000, height), Qt::AlignLeft | Qt::AlignTop, Q(label.text));
    }
}

// A widget painted by a function.
class ClPaintBox : public QWidget {
public:
    ClPaintBox(QWidget *parent, std::function<void(QPainter &)> paint) : QWidget(parent), m_paint(std::move(paint))
    {
        // Qt does not erase the background of such a widget, so paintEvent has to cover the whole
        // area itself before the function draws.
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // A new painter for each event means that a pen or font set by the function does not carry
        // over to the next painting.
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        m_paint(painter);
    }

private:
    // The functions passed in capture the window, so a box must not be painted once the window is
    // gone. Having the window as an ancestor ties their lifetimes together.
    std::function<void(QPainter &)> m_paint;
};

// Runs a modal save dialog and returns the chosen path. Cancelling gives an empty string, which
// the callers take as "do not save". The suffix is added when the user types a name without one.
std::string AskSaveFile(QWidget *parent, const QString &filter, const QString &suffix)
{
    QFileDialog dialog(parent, "Save", QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(suffix);
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? dialog.selectedFiles().front().toStdString()
               : std::string();
}

// Rows may differ in length, so the grid is as wide as the longest one. Rows of 3 and 5 cells give
// 5 columns, and the last two cells of the first row get no item and read as empty text.
void FillTable(QTableWidget &grid, const TAFLPTable &table)
{
    size_t columns = 0;
    for (const auto &row : table)
        columns = std::max(columns, row.size());
    // Drops the old items before resizing, so that a shorter row in the new table leaves no stale
    // cells behind.
    grid.clear();
    grid.setRowCount(int(table.size()));
    grid.setColumnCount(int(columns));
    // The grid takes ownership of each item it is given.
    for (size_t r = 0; r < table.size(); ++r)
        for (size_t c = 0; c < table[r].size(); ++c)
            grid.setItem(int(r), int(c), new QTableWidgetItem(Q(table[r][c])));
}

// The subcluster grid's cells in their group colours, summary headers bold.
class ClGroupCellDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference to the report instead of a copy, so the report must stay alive and in
    // place while the grid can be painted.
    ClGroupCellDelegate(const ClAFLPGroupReport &report, QObject *parent) : QStyledItemDelegate(parent), m_report(report)
    {
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QString text = index.data().toString();
        // Cells without text take the normal painting and so get no group colour.
        if (text.isEmpty()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The view shares this painter between cells. Without save and restore, the font and clip
        // set here would leak into the next cell.
        painter->save();
        // CellColour takes the column before the row. A negative result means no group colour and
        // gives the palette's base colour. Other values are read as 0xRRGGBB, so 0x00FF00 fills
        // green; an opaque alpha byte would make the number negative and count as no colour.
        const int32_t colour = m_report.CellColour(index.column(), index.row());
        painter->fillRect(option.rect, colour >= 0 ? QColor(QRgb(uint32_t(colour))) : option.palette.base().color());
        QFont font = option.font;
        const size_t row = size_t(index.row());
        // A summary row has text in its first cell and is not one of the top two rows. The size
        // tests come first because rows can be missing or empty. Row 1 with a filled first cell
        // stays plain, while row 2 with one is bold in columns 0 and 1.
        const bool summary = row < m_report.table.size() && !m_report.table[row].empty() &&
                             !m_report.table[row][0].empty() && index.row() >= 2;
        font.setBold(summary && index.column() < 2);
        painter->setFont(font);
        painter->setClipRect(option.rect);
        const QFontMetrics metrics(font);
        const QRect cell = option.rect.adjusted(0, 1, 0, 0);
        // Text that fits is centred; longer text starts at the left edge so that its beginning
        // survives the clipping. In a cell 40 pixels wide, a text of 38 is centred and one of 39
        // is set to the left.
        if (metrics.horizontalAdvance(text) < option.rect.width() - 1)
            painter->drawText(cell, Qt::AlignHCenter | Qt::AlignTop, text);
        else
            painter->drawText(cell.adjusted(1, 0, 0, 0), Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }

private:
    const ClAFLPGroupReport &m_report;
};

} // namespace

// ---------------------------------------------------------------- settings

TdlgAFLPClusterSettings::TdlgAFLPClusterSettings(St_AFLPClusterOption &option, QWidget *parent)
    : QDialog(parent), Option(option)
{
    setObjectName("dlgAFLPClusterSettings");
    setWindowTitle("Clustering Analysis Settings");
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(483, 556);
    // The widgets are filled from a form made from the option, not from the option itself; Form
    // and accept go the same way back.
    const St_AFLPSettingsForm form = St_AFLPSettingsForm::FromOption(option);
    // Kept because the tree shows just the dye, the marker and the tick. Form returns these rows
    // with the ticks read back by position, so the tree must keep their order and must not be
    // sorted.
    m_rows = form.markers;
    auto *layout = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    auto *analysis = new QWidget;
    auto *analysisLayout = new QVBoxLayout(analysis);
    auto *rule = new QGroupBox("Clustering Rule", analysis);
    auto *ruleLayout = new QGridLayout(rule);
    // Radio buttons exclude one another among children of the same parent. The parent passed here
    // therefore defines the choice, and moving a button to another box would change which buttons
    // it switches off.
    rbBlockNumber = new QRadioButton("Block Number", rule);
    rbSimilarity = new QRadioButton("Min Similarity", rule);
    edtBlock = new QLineEdit(Q(form.blockText), rule);
    edtBlock->setObjectName("edtBlock");
    edtSimilarity = new QLineEdit(Q(form.similarityText), rule);
    edtSimilarity->setObjectName("edtSimilarity");
    ruleLayout->addWidget(rbBlockNumber, 0, 0);
    ruleLayout->addWidget(edtBlock, 0, 1);
    ruleLayout->addWidget(rbSimilarity, 1, 0);
    ruleLayout->addWidget(edtSimilarity, 1, 1);
    (form.blockRule ? rbBlockNumber : rbSimilarity)->setChecked(true);
    analysisLayout->addWidget(rule);
    auto *linkage = new QGroupBox("Linkage", analysis);
    auto *linkageLayout = new QHBoxLayout(linkage);
    rbSingle = new QRadioButton("Single", linkage);
    rbComplete = new QRadioButton("Complete", linkage);
    rbAverage = new QRadioButton("Average", linkage);
    // The position in this array is the linkage number: 0 single, 1 complete, 2 average. Form uses
    // the same numbers, so both must change together.
    QRadioButton *linkages[] = {rbSingle, rbComplete, rbAverage};
    for (int l = 0; l < 3; ++l) {
        linkageLayout->addWidget(linkages[l]);
        linkages[l]->setChecked(form.linkage == l);
    }
    analysisLayout->addWidget(linkage);
    auto *measure = new QGroupBox("Distance Measure", analysis);
    auto *measureLayout = new QGridLayout(measure);
    rbMeasureSimilarity = new QRadioButton("Similarity", measure);
    rbMeasureDissimilarity = new QRadioButton("Dissimilarity", measure);
    // The inner boxes separate the kind of measure from the measure itself. With one common
    // parent, choosing "Correlation Coefficient" would switch off "Similarity".
    auto *similarities = new QGroupBox(measure);
    auto *similaritiesLayout = new QVBoxLayout(similarities);
    rbPearson = new QRadioButton("Correlation Coefficient", similarities);
    rbSameGenotype = new QRadioButton("Percentage of Same Genotypes", similarities);
    similaritiesLayout->addWidget(rbPearson);
    similaritiesLayout->addWidget(rbSameGenotype);
    auto *distances = new QGroupBox(measure);
    auto *distancesLayout = new QVBoxLayout(distances);
    rbEuclidean = new QRadioButton("Euclidean Distance", distances);
    // Taken out of the automatic exclusion, since rbMeasureDissimilarityClick sets this button
    // both on and off from the form.
    rbEuclidean->setAutoExclusive(false);
    distancesLayout->addWidget(rbEuclidean);
    measureLayout->addWidget(rbMeasureSimilarity, 0, 0);
    measureLayout->addWidget(similarities, 0, 1);
    measureLayout->addWidget(rbMeasureDissimilarity, 1, 0);
    measureLayout->addWidget(distances, 1, 1);
    (form.dissimilarity ? rbMeasureDissimilarity : rbMeasureSimilarity)->setChecked(true);
    rbPearson->setChecked(form.pearson);
    rbSameGenotype->setChecked(form.sameGenotype);
    rbEuclidean->setChecked(form.euclidean);
    analysisLayout->addWidget(measure);
    analysisLayout->addWidget(new QLabel("Marker Selection", analysis));
    lvDyeMarker = new QTreeWidget(analysis);
    lvDyeMarker->setObjectName("lvDyeMarker");
    lvDyeMarker->setRootIsDecorated(false);
    lvDyeMarker->setHeaderLabels({"Dye", "Marker"});
    lvDyeMarker->setColumnWidth(0, 80);
    lvDyeMarker->setColumnWidth(1, 250);
    for (const St_AFLPMarkerRow &row : m_rows) {
        auto *item = new QTreeWidgetItem(lvDyeMarker, {Q(row.dyeName), Q(row.marker)});
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Qt draws a check box for an item only once a check state is set, so unticked rows need
        // this call too.
        item->setCheckState(0, row.checked ? Qt::Checked : Qt::Unchecked);
    }
    analysisLayout->addWidget(lvDyeMarker, 1);
    PageControl1->addTab(analysis, "Analysis");
    auto *page = new QWidget;
    auto *pageLayout = new QVBoxLayout(page);
    cbIsSimilarity = new QCheckBox("Build Dendrogram According to Similarity", page);
    cbIsSimilarity->setChecked(form.bySimilarity);
    pageLayout->addWidget(cbIsSimilarity);
    auto *report = new QGroupBox("Report Content", page);
    auto *reportLayout = new QVBoxLayout(report);
    // The order gives the report measure's number, which Form reads back as the index of the
    // checked button.
    const char *reports[] = {"Percentage of Same Genotypes", "Correlation Coefficient", "Euclidean Distance"};
    for (int r = 0; r < 3; ++r) {
        ReportButtons[size_t(r)] = new QRadioButton(reports[r], report);
        ReportButtons[size_t(r)]->setChecked(form.reportMeasure == r);
        reportLayout->addWidget(ReportButtons[size_t(r)]);
    }
    // The box is hidden, but its buttons still hold the option's report measure. Form reads them,
    // so the value passes through the dialog unchanged.
    report->hide();
    pageLayout->addWidget(report);
    pageLayout->addStretch();
    PageControl1->addTab(page, "Layout");
    layout->addWidget(PageControl1, 1);
    const St_OkCancelRow buttons = MakeOkCancelRow("Ok");
    layout->addLayout(buttons.Layout);
    connect(buttons.Ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(buttons.Cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The clicked signal comes from the user and not from setChecked, so the handlers may set
    // buttons without calling themselves again. For the same reason, both are run once by hand
    // below to bring the enabled states in line with the loaded option.
    for (QRadioButton *button : {rbBlockNumber, rbSimilarity, rbSingle, rbComplete, rbAverage})
        connect(button, &QRadioButton::clicked, this, [this] { rbBlockNumberClick(); });
    for (QRadioButton *button : {rbPearson, rbSameGenotype, rbMeasureSimilarity, rbMeasureDissimilarity})
        connect(button, &QRadioButton::clicked, this, [this] { rbMeasureDissimilarityClick(); });
    rbBlockNumberClick();
    rbMeasureDissimilarityClick();
}

// Collects the state of all the widgets into a new form without checking it; the texts are passed
// on as typed. Both the measure handler and accept start from this.
St_AFLPSettingsForm TdlgAFLPClusterSettings::Form() const
{
    St_AFLPSettingsForm form;
    form.blockRule = rbBlockNumber->isChecked();
    form.blockText = edtBlock->text().toStdString();
    form.similarityText = edtSimilarity->text().toStdString();
    // Average is what remains when neither of the others is checked, so having no button checked
    // also reads as 2.
    form.linkage = rbSingle->isChecked() ? 0 : rbComplete->isChecked() ? 1 : 2;
    form.dissimilarity = !rbMeasureSimilarity->isChecked();
    form.sameGenotype = rbSameGenotype->isChecked();
    form.pearson = rbPearson->isChecked();
    form.euclidean = rbEuclidean->isChecked();
    form.bySimilarity = cbIsSimilarity->isChecked();
    // With no button checked, the form keeps its own default measure.
    for (int r = 0; r < 3; ++r)
        if (ReportButtons[size_t(r)]->isChecked())
            form.reportMeasure = r;
    form.markers = m_rows;
    // Bounded by both lists, so a tree with fewer items than rows leaves the remaining ticks as
    // they were loaded.
    for (size_t i = 0; i < form.markers.size() && int(i) < lvDyeMarker->topLevelItemCount(); ++i)
        form.markers[i].checked = lvDyeMarker->topLevelItem(int(i))->checkState(0) == Qt::Checked;
    return form;
}

// Leaves just the field of the chosen rule open for typing. The disabled field keeps its text, and
// Form still reads it.
void TdlgAFLPClusterSettings::rbBlockNumberClick()
{
    edtBlock->setEnabled(rbBlockNumber->isChecked());
    edtSimilarity->setEnabled(rbSimilarity->isChecked());
}

// Lets the form settle which measures fit the chosen kind, then copies the answer to the buttons.
// rbSameGenotype is not set here; checking rbPearson switches it off through their common box.
void TdlgAFLPClusterSettings::rbMeasureDissimilarityClick()
{
    St_AFLPSettingsForm form = Form();
    // Has to run before the buttons and the caption are set, since they show the form as it stands
    // after this call.
    form.MeasureClicked();
    const bool similarity = rbMeasureSimilarity->isChecked();
    rbPearson->setEnabled(similarity);
    rbSameGenotype->setEnabled(similarity);
    rbPearson->setChecked(form.pearson);
    rbEuclidean->setEnabled(!similarity);
    rbEuclidean->setChecked(form.euclidean);
    rbSimilarity->setText(Q(form.ThresholdCaption()));
}

// Closes the dialog only with valid fields. On a bad value it shows the message and returns
// without calling the base method, so the dialog stays open and the option is untouched.
void TdlgAFLPClusterSettings::accept()
{
    const St_AFLPSettingsForm form = Form();
    const int invalid = form.FirstInvalidField();
    // A negative index means that no field is invalid. 0 stands for the block field and any other
    // index for the similarity field.
    if (invalid >= 0) {
        ShowError(AFLPInvalidValueMessage);
        QLineEdit *field = invalid == 0 ? edtBlock : edtSimilarity;
        // A disabled field cannot take the focus, so the focus stays where it was.
        if (field->isEnabled())
            field->setFocus();
        return;
    }
    // Must come before the base call, which ends exec(); EditAFLPClusterOption reads the values
    // right after that.
    form.CopyTo(Option);
    QDialog::accept();
}

bool EditAFLPClusterOption(St_AFLPClusterOption &option, QWidget *parent)
{
    // The dialog edits a copy, so cancelling leaves the caller's option exactly as it was. The
    // result tells the caller whether anything has to be applied.
    St_AFLPClusterOption edited = option;
    TdlgAFLPClusterSettings dialog(edited, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    option = edited;
    return true;
}

// ---------------------------------------------------------------- reports

TdlgClusterReport::TdlgClusterReport(ClsAFLPClusterSet *set, const std::vector<int> &leafOrder,
                                     const std::vector<ClSample *> &samples, QWidget *parent)
    : QDialog(parent), Report(set, leafOrder, samples), m_set(set)
{
    setObjectName("dlgClusterReport");
    resize(877, 630);
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    tbOption = new QToolButton(bar);
    tbOption->setText("Measure");
    tbOption->setToolTip("Measure");
    tbOption->setPopupMode(QToolButton::InstantPopup);
    auto *menu = new QMenu(tbOption);
    // An action group is exclusive by default, so checking one measure clears the other two.
    auto *group = new QActionGroup(menu);
    const char *captions[] = {"Percentage of Same Genotypes", "Correlation Coefficient", "Euclidean Distance"};
    for (int m = 0; m < 3; ++m) {
        MeasureItems[size_t(m)] = menu->addAction(captions[m]);
        MeasureItems[size_t(m)]->setCheckable(true);
        group->addAction(MeasureItems[size_t(m)]);
        // The triggered signal is not sent by setChecked, so the handler can update the check
        // marks without being called again. The index m must be captured by value because the loop
        // changes it.
        connect(MeasureItems[size_t(m)], &QAction::triggered, this, [this, m] { miSameGenotypeClick(m); });
    }
    tbOption->setMenu(menu);
    tbSave = new QToolButton(bar);
    tbSave->setText("Save");
    bar->addWidget(tbOption);
    bar->addWidget(tbSave);
    layout->addWidget(bar);
    auto *split = new QSplitter(Qt::Horizontal, this);
    lvSamples = new QTreeWidget(split);
    lvSamples->setRootIsDecorated(false);
    lvSamples->setHeaderLabels({"", "Sample Name"});
    lvSamples->setColumnWidth(0, 25);
    lvSamples->setColumnWidth(1, 140);
    sgReport = new QTableWidget(split);
    sgReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    sgReport->horizontalHeader()->hide();
    sgReport->verticalHeader()->hide();
    sgReport->horizontalHeader()->setDefaultSectionSize(40);
    sgReport->setWordWrap(false);
    split->setSizes({169, 700});
    layout->addWidget(split, 1);
    for (size_t i = 0; i < leafOrder.size(); ++i) {
        const int entry = leafOrder[i];
        // The leaf order holds indexes into the samples. An index out of range, or a null sample,
        // still gets its numbered row but no name, so the list stays level with the leaves. With
        // the order 2, 0, 1, row 1 shows the sample at index 2.
        const ClSample *sample = entry >= 0 && size_t(entry) < samples.size() ? samples[size_t(entry)] : nullptr;
        new QTreeWidgetItem(lvSamples, {QString::number(i + 1), sample ? Q(sample->GetDisplayName(false)) : QString()});
    }
    // Can be replaced after construction; an empty path from it means that nothing is saved.
    ChooseFile = [this] { return AskSaveFile(this, "Text File (*.TXT)", "TXT"); };
    connect(tbSave, &QToolButton::clicked, this, [this] { tbSaveClick(); });
    // Fills the table for the first time. -1 is none of the menu's measures, and the handler then
    // takes the measure to mark from the cluster set's option.
    miSameGenotypeClick(-1);
}

void TdlgClusterReport::miSameGenotypeClick(int measure)
{
    // Comes first, because both the caption and the table below are read from the report after the
    // measure is selected.
    Report.SelectMeasure(measure);
    setWindowTitle(Q(Report.GetCaption()));
    FillTable(*sgReport, Report.table);
    // Columns of 40 pixels at least, wider where a value needs it.
    sgReport->resizeColumnsToContents();
    for (int c = 0; c < sgReport->columnCount(); ++c)
        sgReport->setColumnWidth(c, std::max(sgReport->columnWidth(c), 40));
    // Read back from the set instead of using the argument, which may be -1. Without a set or an
    // option, the measure counts as unknown.
    const int current = m_set != nullptr && m_set->option != nullptr ? m_set->option->reportMeasure : -1;
    // The clamp keeps one entry marked in every case: -1 marks the first and 5 would mark the
    // last. The button text below is stricter and keeps "Measure" when the value is negative.
    for (size_t m = 0; m < MeasureItems.size(); ++m)
        MeasureItems[m]->setChecked(int(m) == std::clamp(current, 0, 2));
    // The measure shown stands whole on its button, not only in the caption.
    if (current >= 0)
        tbOption->setText(Q(AFLPReportTitle(current)));
}

// Saves a table made for the file by the report, not the one shown in the grid.
void TdlgClusterReport::tbSaveClick()
{
    const std::string path = ChooseFile ? ChooseFile() : std::string();
    if (!path.empty())
        SaveAFLPTable(path, Report.GetSaveTable());
}

// The report is built in the initialiser list, so its table is complete before the grid, the
// colour delegate and the menu in the body use it.
TdlgGroupReport::TdlgGroupReport(const ClsAFLPClusterSet &set, const std::vector<TAFLPProfile> &profiles,
                                 const std::vector<St_AFLPBin> &bins, const std::vector<int> &leafOrder,
                                 const std::vector<ClSample *> &samples, QWidget *parent)
    : QDialog(parent), Report(set, profiles, bins, leafOrder, samples)
{
    setObjectName("dlgGroupReport");
    setWindowTitle("Subcluster Report");
    resize(979, 563);
    auto *layout = new QVBoxLayout(this);
    SnapshotGrid = new QTableWidget(this);
    SnapshotGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SnapshotGrid->horizontalHeader()->hide();
    SnapshotGrid->verticalHeader()->hide();
    SnapshotGrid->verticalHeader()->setDefaultSectionSize(20);
    SnapshotGrid->setItemDelegate(new ClGroupCellDelegate(Report, SnapshotGrid));
    SnapshotGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(SnapshotGrid);
    FillTable(*SnapshotGrid, Report.table);
    // An empty report gives a grid without columns, where there is no first column to narrow.
    if (SnapshotGrid->columnCount() > 0)
        SnapshotGrid->setColumnWidth(0, 20);
    auto *menu = new QMenu(this);
    Save1 = menu->addAction("Save");
    connect(Save1, &QAction::triggered, this, [this] { Save1Click(); });
    // A scroll area reports the menu position relative to its viewport, so it is the viewport that
    // maps it to the screen.
    connect(SnapshotGrid, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint &at) { menu->popup(SnapshotGrid->viewport()->mapToGlobal(at)); });
    ChooseFile = [this] { return AskSaveFile(this, "*.txt (*.txt)", "txt"); };
}

// Writes the same table that the grid shows, without the group colours.
void TdlgGroupReport::Save1Click()
{
    const std::string path = ChooseFile ? ChooseFile() : std::string();
    if (!path.empty())
        SaveAFLPTable(path, Report.table);
}

// ---------------------------------------------------------------- window

TdlgAFLPCluster::TdlgAFLPCluster(ClSampleArray &samples, QWidget *parent) : QDialog(parent)
{
    setObjectName("dlgAFLPCluster");
    setWindowTitle("Clustering Analysis");
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(870, 621);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *bar = new QToolBar(this);
    tbOption = new QToolButton(bar);
    tbOption->setText("Settings");
    tbOption->setToolTip("Clustering Analysis Settings");
    tbSave = new QToolButton(bar);
    tbSave->setText("Save");
    tbSave->setToolTip("Save Dendrogram");
    tbReport = new QToolButton(bar);
    tbReport->setText("Report");
    tbReport->setToolTip("Clustering Report");
    trkGrayScale = new QSlider(Qt::Horizontal, bar);
    trkGrayScale->setObjectName("trkGrayScale");
    trkGrayScale->setRange(0, 99);
    // Set before the slider is connected further down. A change signal now would reach RefreshGel
    // while the view does not exist yet.
    trkGrayScale->setValue(ClAFLPClusterView::DefaultGrayScale);
    trkGrayScale->setFixedWidth(150);
    trkGrayScale->setToolTip("Gray Scale ");
    bar->addWidget(tbOption);
    bar->addWidget(tbSave);
    bar->addWidget(tbReport);
    bar->addWidget(new QLabel("Gray Scale:  ", bar));
    bar->addWidget(trkGrayScale);
    layout->addWidget(bar);

    // The scale stands outside the scroll area, so it stays in sight while the user scrolls down.
    // PaintScale makes up for the sideways scrolling.
    pnlScaleLabel = new QWidget(this);
    pnlScaleLabel->setObjectName("pnlScaleLabel");
    pnlScaleLabel->setFixedHeight(30);
    pnlScaleLabel->setAutoFillBackground(true);
    QPalette cream = pnlScaleLabel->palette();
    cream.setColor(QPalette::Window, Cream);
    pnlScaleLabel->setPalette(cream);
    auto *scaleLayout = new QHBoxLayout(pnlScaleLabel);
    scaleLayout->setContentsMargins(5, 0, 5, 0);
    pbLabelTop = new ClPaintBox(pnlScaleLabel, [this](QPainter &painter) { PaintScale(painter); });
    pbLabelTop->setObjectName("pbLabelTop");
    pbCurSimilarity = new QLabel(pnlScaleLabel);
    pbCurSimilarity->setObjectName("pbCurSimilarity");
    pbCurSimilarity->setFixedWidth(52);
    pbCurSimilarity->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    scaleLayout->addWidget(pbLabelTop, 1);
    scaleLayout->addWidget(pbCurSimilarity);
    layout->addWidget(pnlScaleLabel);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName("ScrollBox1");
    ScrollBox1->setBackgroundRole(QPalette::Base);
    // Relayout sets the panel's size; a resizable area would override it and the content could not
    // grow beyond the viewport.
    ScrollBox1->setWidgetResizable(false);
    pnlShownResult = new QWidget;
    pnlShownResult->setObjectName("pnlShownResult");
    auto *resultLayout = new QHBoxLayout(pnlShownResult);
    resultLayout->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Horizontal, pnlShownResult);
    Splitter1->setChildrenCollapsible(false);
    pbClusteringResult = new ClPaintBox(Splitter1, [this](QPainter &painter) { PaintDendrogram(painter); });
    pbClusteringResult->setObjectName("pbClusteringResult");
    // Without tracking, Qt reports moves only while a button is held, and the value under the
    // cursor would not follow a free mouse.
    pbClusteringResult->setMouseTracking(true);
    pbClusteringResult->installEventFilter(this);
    // The image is scaled to the box. After the splitter or the window changes, the old gel is
    // stretched until RefreshGel renders it at the new size.
    imgGelImage = new ClPaintBox(Splitter1, [this](QPainter &painter) {
        painter.drawImage(imgGelImage->rect(), GelImage);
    });
    imgGelImage->setObjectName("imgGelImage");
    imgFileName = new ClPaintBox(Splitter1, [this](QPainter &painter) { PaintNames(painter); });
    imgFileName->setObjectName("imgFileName");
    resultLayout->addWidget(Splitter1);
    ScrollBox1->setWidget(pnlShownResult);
    layout->addWidget(ScrollBox1, 1);

    PopupMenu1 = new QMenu(this);
    miCluster = PopupMenu1->addAction("Cluster");
    miSnapshot = PopupMenu1->addAction("SubCluster Report");

    EditOption = [this](St_AFLPClusterOption &option) { return EditAFLPClusterOption(option, this); };
    // Returns the path and the format number, 1 for BMP and 2 for PNG. An empty path means that
    // the user cancelled.
    ChoosePicture = [this]() -> std::pair<std::string, int> {
        QFileDialog dialog(this, "Save Dendrogram", QString(), "BMP File (*.BMP);;PNG File (*.PNG)");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix("BMP");
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        return {dialog.selectedFiles().front().toStdString(), dialog.selectedNameFilter().startsWith("PNG") ? 2 : 1};
    };
    ShowReport = [](QDialog &report) { report.exec(); };

    // Must stand before the widths below, which use the view's name width, and before the
    // connections, whose handlers use the view without a null check.
    m_view = std::make_unique<ClAFLPClusterView>(samples.GetVector(), Metrics);
    m_layout.dendrogramBoxWidth = ClAFLPClusterView::LeftMargin + 300;
    m_layout.nameBoxWidth = m_view->nameWidth + ClAFLPClusterView::RightMargin;
    m_layout.gelWidth = 300;
    Splitter1->setSizes({m_layout.dendrogramBoxWidth, m_layout.gelWidth, m_layout.nameBoxWidth});

    connect(tbOption, &QToolButton::clicked, this, [this] { tbOptionClick(); });
    connect(tbSave, &QToolButton::clicked, this, [this] { tbSaveClick(); });
    connect(tbReport, &QToolButton::clicked, this, [this] { tbReportClick(); });
    connect(miCluster, &QAction::triggered, this, [this] { miClusterClick(); });
    connect(miSnapshot, &QAction::triggered, this, [this] { miSnapshotClick(); });
    connect(trkGrayScale, &QSlider::valueChanged, this, [this] { trkGrayScaleChange(); });
    // The scale does not scroll with the panel, so it has to be redrawn to stay above the
    // dendrogram.
    connect(ScrollBox1->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { pbLabelTop->update(); });
    // The sizes come in the order in which the boxes were added: dendrogram, gel, names. Dragging
    // moves the layout but does not render the gel again, which keeps the drag light.
    connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
        const QList<int> sizes = Splitter1->sizes();
        m_layout.dendrogramBoxWidth = sizes[0];
        m_layout.gelWidth = sizes[1];
        m_layout.nameBoxWidth = sizes[2];
        Relayout();
    });
    ScrollBox1->viewport()->installEventFilter(this);
}

void TdlgAFLPCluster::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (m_shown)
        return;
    // The first layout: the gel takes what the dendrogram and the names leave.
    m_shown = true;
    // Works only once the window is shown, as the viewport has its real width then. With a
    // viewport of 900, a dendrogram of 320, names of 150 and handles of 5, the gel gets 900 - 320
    // - 150 - 10 = 420. It never starts below 50.
    m_layout.gelWidth = std::max(50, ScrollBox1->viewport()->width() - m_layout.dendrogramBoxWidth -
                                         m_layout.nameBoxWidth - 2 * Splitter1->handleWidth());
    // The order matters: RefreshGel takes the panel height that this call computes.
    UpdateLayout();
    RefreshGel();
}

TdlgAFLPCluster::~TdlgAFLPCluster() = default;

void TdlgAFLPCluster::UpdateLayout()
{
    m_layout.scrollWidth = ScrollBox1->viewport()->width();
    Relayout();
}

// Brings the sizes of the panel and the splitter in line with the view and asks for repaints. The
// gel image is left alone, so callers that need new pixels call RefreshGel afterwards.
void TdlgAFLPCluster::Relayout()
{
    // Resizing the panel can show or hide a scroll bar, which resizes the viewport and leads back
    // here through the event filter. The flag stops that loop.
    if (m_layingOut)
        return;
    m_layingOut = true;
    m_layout.scrollWidth = ScrollBox1->viewport()->width();
    // Works out the panel's width and height, so the resize must follow it.
    m_view->UpdateLayout(m_layout);
    pnlShownResult->resize(m_layout.panelWidth, std::max(m_layout.panelHeight, 1));
    Splitter1->setSizes({m_layout.dendrogramBoxWidth, m_layout.gelWidth, m_layout.nameBoxWidth});
    m_layingOut = false;
    pbClusteringResult->update();
    imgFileName->update();
    pbLabelTop->update();
}

void TdlgAFLPCluster::RefreshGel()
{
    // Sizes of at least 1 keep the image valid when the layout has no rows or no width.
    GelImage = m_view->RenderGel(std::max(1, m_layout.gelWidth), std::max(1, m_layout.panelHeight),
                                 trkGrayScale->value());
    imgGelImage->update();
}

void TdlgAFLPCluster::RefreshNames()
{
    Relayout();
    imgFileName->update();
    pbClusteringResult->update();
}

void TdlgAFLPCluster::PaintDendrogram(QPainter &painter)
{
    St_AFLPDrawing drawing;
    drawing.lines = m_view->tree.Draw(0, 0);
    PaintDrawing(painter, drawing, Metrics);
    // A negative x means that there is no cut line to draw.
    const int x = m_view->CutLineX();
    if (x >= 0) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawLine(x, 0, x, pbClusteringResult->height());
        painter.setPen(QPen(Qt::black, 1));
        // Adding the scroll position keeps the value at the top of the visible part. Scrolled down
        // by 200 with an ascent of 12, the baseline lies at 212 in the box.
        painter.drawText(QPoint(x + 3, ScrollBox1->verticalScrollBar()->value() + painter.fontMetrics().ascent()),
                         Q(FloatToText(m_view->cutValue, 3)));
    }
}

void TdlgAFLPCluster::PaintScale(QPainter &painter)
{
    // The distance between the two boxes on the screen, which already includes scrolling. After
    // scrolling right by 80, dx is 80 smaller and the scale moves along with the tree.
    const int dx = pbClusteringResult->mapToGlobal(QPoint(0, 0)).x() - pbLabelTop->mapToGlobal(QPoint(0, 0)).x();
    PaintDrawing(painter, m_view->DrawScale(dx, pbLabelTop->height() - 5), Metrics);
}

void TdlgAFLPCluster::PaintNames(QPainter &painter)
{
    PaintDrawing(painter, m_view->DrawSampleNames(0, m_view->tree.originY), Metrics);
}

// Draws the whole result into one image, whatever part of it is scrolled into view. The scale
// takes the top 35 pixels, so the gel, the tree and the names are all shifted down by 35 to stay
// on the same rows.
QImage TdlgAFLPCluster::RenderPicture()
{
    const QSize size = ClAFLPClusterView::PictureSize(m_layout);
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const ClsAFLPClusterTree &tree = m_view->tree;
    const float rows = m_view->rowHeight;
    // Reaches half a row above the first leaf and half a row below the last. With originY 20, rows
    // of 16 and maxY 160, it runs from 47 to 223. The corner points are inclusive, hence the -1 on
    // the right side.
    const QRect clip(QPoint(tree.originX, int(tree.originY - rows * 0.5 + 35)),
                     QPoint(tree.originX + m_view->gelWidth - 1, int(rows * 0.5 + tree.originY + tree.maxY + 35)));
    // From scan 1000 to 4000 over 300 pixels, this is 10 scans per pixel. A gel without width
    // gives 0 instead of a division by zero.
    const double scansPerPixel =
        m_view->gelWidth > 0 ? double(m_view->gelEnd - m_view->gelStart) / m_view->gelWidth : 0;
    // The gel goes in first, so that the tree lines and the names are drawn over it.
    m_view->DrawGel(picture, tree.originX, tree.originY + 35, scansPerPixel, rows, clip, trkGrayScale->value());
    QPainter painter(&picture);
    PaintDrawing(painter, m_view->DrawScale(0, 30), Metrics);
    St_AFLPDrawing lines;
    lines.lines = tree.Draw(0, 35);
    PaintDrawing(painter, lines, Metrics);
    PaintDrawing(painter, m_view->DrawSampleNames(tree.originX + m_view->gelWidth, tree.originY + 35), Metrics);
    return picture;
}

void TdlgAFLPCluster::tbOptionClick()
{
    St_AFLPClusterOption edited = m_view->option;
    if (!EditOption || !EditOption(edited))
        return;
    // Tells whether the gel needs new pixels. RefreshNames still runs in both cases, and before
    // RefreshGel, because the gel's size comes from the new layout.
    const bool gel = m_view->ApplyOption(edited);
    RefreshNames();
    if (gel)
        RefreshGel();
}

void TdlgAFLPCluster::tbSaveClick()
{
    const auto [path, filter] = ChoosePicture ? ChoosePicture() : std::pair<std::string, int>();
    if (path.empty())
        return;
    SaveAFLPPicture(RenderPicture(), path, filter);
}

void TdlgAFLPCluster::tbReportClick()
{
    // The report works on the view's own cluster set and lives on the stack, so ShowReport has to
    // finish with the dialog before it returns.
    TdlgClusterReport report(m_view->set.get(), m_view->leafOrder, m_view->samples, this);
    ShowReport(report);
}

// Groups the samples again at the dotted line's value, then lays out and repaints the result.
void TdlgAFLPCluster::miClusterClick()
{
    m_view->ClusterAtCut();
    RefreshNames();
}

void TdlgAFLPCluster::miSnapshotClick()
{
    // Set before the report is built, and not put back afterwards, so the settings dialog later
    // starts from the cut value as well.
    m_view->option.minSimilarity = m_view->cutValue;
    TdlgGroupReport report(*m_view->set, m_view->profiles, m_view->bins, m_view->leafOrder, m_view->samples, this);
    ShowReport(report);
}

void TdlgAFLPCluster::trkGrayScaleChange()
{
    // The tooltip counts the other way round from the slider: value 0 shows 100% and value 99
    // shows 1%.
    trkGrayScale->setToolTip("Gray Scale " + QString::number(100 - trkGrayScale->value()) + "%");
    RefreshGel();
}

// Ctrl with the left button puts the cut line under the mouse and starts dragging it; the right
// button opens the menu when the view allows a cut. Both need the scale mode. The position is
// stored in any case, as DendrogramMove compares with it.
void TdlgAFLPCluster::DendrogramPress(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    if (button == Qt::LeftButton && (modifiers & Qt::ControlModifier) && m_view->ScaleMode()) {
        m_dragging = true;
        m_view->cutValue = m_view->ValueAt(x);
        pbClusteringResult->update();
    } else if (button == Qt::RightButton && m_view->ScaleMode() && m_view->CutMenuAllowed()) {
        PopupMenu1->popup(pbClusteringResult->mapToGlobal(QPoint(x, y)));
    }
    m_lastX = x;
    m_lastY = y;
}

void TdlgAFLPCluster::DendrogramMove(int x, int y, Qt::KeyboardModifiers modifiers)
{
    // With whole pixels this holds when x has not changed. A purely vertical move is skipped
    // because the value depends on x alone.
    if (std::abs(x - m_lastX) < 1)
        return;
    m_view->cursorValue = m_view->ValueAt(x);
    pbCurSimilarity->setText(Q(FloatToText(m_view->cursorValue, 3)));
    // Ctrl must still be held. Letting it go pauses the drag, and pressing it again with the
    // button down resumes it, since m_dragging is cleared on release.
    if (m_dragging && (modifiers & Qt::ControlModifier)) {
        m_view->cutValue = m_view->cursorValue;
        pbClusteringResult->update();
    }
    m_lastX = x;
    m_lastY = y;
}

// Releasing any button ends the drag. The cut line stays where it was last moved, ready for the
// menu's commands.
void TdlgAFLPCluster::DendrogramRelease()
{
    pbClusteringResult->update();
    pbLabelTop->update();
    m_dragging = false;
}

bool TdlgAFLPCluster::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pbClusteringResult) {
        // Null for events other than mouse events; the three cases that use it get mouse events.
        auto *mouse = dynamic_cast<QMouseEvent *>(event);
        const QPoint at = mouse != nullptr ? mouse->position().toPoint() : QPoint();
        switch (event->type()) {
        case QEvent::MouseButtonPress: DendrogramPress(at.x(), at.y(), mouse->button(), mouse->modifiers()); break;
        case QEvent::MouseMove: DendrogramMove(at.x(), at.y(), mouse->modifiers()); break;
        case QEvent::MouseButtonRelease: DendrogramRelease(); break;
        default: break;
        }
    } else if (watched == ScrollBox1->viewport() && event->type() == QEvent::Resize && m_shown) {
        // Waits for the first showing, because until then showEvent has not yet chosen the gel's
        // width. A later resize keeps that width.
        UpdateLayout();
    }
    // Passed on to the base class after handling, so the watched widgets still get their events.
    return QDialog::eventFilter(watched, event);
}
