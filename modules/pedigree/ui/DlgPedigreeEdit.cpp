/*
 * Builds and runs the pedigree window: toolbar, family drawing and person info on the left, sample
 * list and charts on the right. Choosing a family leads through cbPedigreesChange to
 * SetCurrentFamily, which links persons to samples, hands the family to the drawing and reruns the
 * conflict check. Drawing and chart viewer work together through callbacks: selecting a node opens
 * or closes a chart, and the viewer reports back so that the list row and the node follow.
 * Loading, saving and the modified state go through the session object. Before a new file replaces
 * the families, the charts are closed and the drawing is emptied.
 */
#include "modules/pedigree/ui/DlgPedigreeEdit.h"

#include "app/events/PXEvents.h"
#include "app/project/SampleArray.h"
#include "model/sample/Sample.h"
#include "modules/pedigree/core/ConflictCheck.h"
#include "modules/pedigree/core/PedDrawing.h"
#include "modules/pedigree/ui/PedEditFrame.h"
#include "modules/pedigree/ui/PedigreeDialogs.h"
#include "modules/pedigree/ui/PedigreeViewerFrame.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "views/allele_qt/AlleleToolBarFrame.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char *const ParentsHint = "Show Conflict With Parents";
const char *const SiblingHint = "Show Conflict With Sibling";
// Qt::UserRole of column 0 already holds the sample pointer, so the image index needs a role of
// its own.
constexpr int ImageRole = Qt::UserRole + 1;

// The conflict mode's images: 6 parents, 7 siblings.
QStyle::StandardPixmap ConflictModeImage(int mode)
{
    return mode == 1 ? QStyle::SP_ArrowRight : QStyle::SP_ArrowUp;
}

// The sample list's images: 2 unsized, 3 good, 5 fair, 7 poor, 9 disabled;
// the next index marks a sample whose chart is open.
QIcon SampleImage(int index)
{
    static const QColor colours[] = {Qt::gray,   Qt::gray, Qt::lightGray, QColor(0, 160, 0), QColor(0, 220, 0),
                                     QColor(230, 160, 0), QColor(255, 200, 0), Qt::red, QColor(255, 120, 120),
                                     Qt::darkGray, Qt::darkGray};
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    // The table has 11 entries, so the index is clamped to 0..10 and an unexpected value still
    // gets a colour instead of reading past the end.
    painter.setBrush(colours[std::clamp(index, 0, 10)]);
    painter.setPen(Qt::black);
    // Even indices are the open-chart variants and become circles, odd ones become squares. Index
    // 2 is even but stands for an unsized sample, so it is kept out of the circles.
    if (index % 2 == 0 && index != 2)
        painter.drawEllipse(1, 1, 9, 9); // an open chart
    else
        painter.drawRect(1, 1, 9, 9);
    return QIcon(pixmap);
}

// Enter in the search box runs the search.
class ClSearchKeys : public QObject {
public:
    // The window is the QObject parent, so it frees the filter and m_window stays valid while the
    // filter is in use.
    explicit ClSearchKeys(TPedigreeEditDlg &window) : QObject(&window), m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_window.btnSearchClick();
                // Returning true consumes the key press, so neither the line edit nor the dialog's
                // own Enter handling sees it.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TPedigreeEditDlg &m_window;
};

// The sample list: a left press on a row with a sample starts dragging it
// after 3 pixels of movement.
class TPedSampleList : public QTreeWidget {
public:
    explicit TPedSampleList(QWidget *parent) : QTreeWidget(parent) {}

protected:
    void mousePressEvent(QMouseEvent *event) override
    {
        // The base class goes first because it makes the pressed row the current one, and
        // QuerySampleDrag later reads currentItem() to find out which sample is being dragged.
        QTreeWidget::mousePressEvent(event);
        const QTreeWidgetItem *row = itemAt(event->position().toPoint());
        // Rows carry their sample as a void pointer in column 0; a press on empty space or with
        // another button leaves the drag unarmed.
        m_armed = event->button() == Qt::LeftButton && row && row->data(0, Qt::UserRole).value<void *>();
        m_pressed = event->position().toPoint();
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        // The distance is the sum of the horizontal and vertical movement: 2 pixels right and 1
        // down make 3 and start the drag. The button test covers a release that happened since the
        // press, as m_armed is not cleared there.
        if (m_armed && (event->buttons() & Qt::LeftButton) &&
            (event->position().toPoint() - m_pressed).manhattanLength() >= 3) {
            // Disarmed before startDrag, which blocks until the drop is over, so that one press
            // cannot start a second drag.
            m_armed = false;
            startDrag(Qt::CopyAction);
            return;
        }
        QTreeWidget::mouseMoveEvent(event);
    }

private:
    bool m_armed = false;
    QPoint m_pressed;
};

} // namespace

// The samples array must exist, since the drawing takes the address of its vector here. Widgets
// are built first, then the viewer, the editor callbacks, the signals and the session callbacks;
// the sample list is filled after that.
TPedigreeEditDlg::TPedigreeEditDlg(QWidget *owner, std::function<void()> dataChanged, ClSampleArray *samples)
    : QDialog(owner), m_samples(samples), m_dataChanged(std::move(dataChanged))
{
    setWindowTitle("Pedigree Edit");
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    setModal(false);
    // The window is still hidden, so Qt holds the resize event back until it is shown. By then
    // Splitter2 and pageEdit, which resizeEvent relies on, have been created.
    resize(978, 609);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *pnlToolBar = new QWidget(this);
    pnlToolBar->setFixedHeight(32);
    auto *barLayout = new QHBoxLayout(pnlToolBar);
    barLayout->setContentsMargins(2, 2, 2, 2);
    ToolBar1 = new QToolBar(pnlToolBar);
    ToolBar1->setIconSize(QSize(16, 16));
    ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto add = [this](QStyle::StandardPixmap image, const char *text, const char *hint) {
        QAction *action = ToolBar1->addAction(style()->standardIcon(image), text);
        action->setToolTip(hint);
        return action;
    };
    tbNewPedigree = add(QStyle::SP_FileIcon, "New", "New Pedigree File");
    auto *popNewPedigree = new QMenu(this);
    miNewPedigreeFile = popNewPedigree->addAction("New Pedigree File");
    miNewFamily = popNewPedigree->addAction("New Family");
    tbNewPedigree->setMenu(popNewPedigree);
    // With MenuButtonPopup a click on the button itself triggers the action and starts a new file,
    // while the small arrow opens the menu with both choices.
    if (auto *button = qobject_cast<QToolButton *>(ToolBar1->widgetForAction(tbNewPedigree)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    tbOpenPedigree = add(QStyle::SP_DialogOpenButton, "Open", "Open Pedigree File");
    tbSavePedigree = add(QStyle::SP_DialogSaveButton, "Save", "Save Pedigree File");
    ToolBar1->addSeparator();
    tbSwitchNodeShow = add(QStyle::SP_FileDialogDetailedView, "Names", "Show Individual Name");
    tbSwitchNodeShow->setCheckable(true);
    tbRefresh = add(QStyle::SP_BrowserReload, "Update", "Update Sample Data");
    tbLociDescription = add(QStyle::SP_FileDialogInfoView, "Parameters", "Pedigree Parameters");
    tbConflictMode = add(ConflictModeImage(0), "Parents", ParentsHint);
    ToolBar1->setMinimumWidth(ToolBar1->sizeHint().width());
    barLayout->addWidget(ToolBar1);
    pnlPedigrees = new QLabel("Family:", pnlToolBar);
    barLayout->addWidget(pnlPedigrees);
    cbPedigrees = new QComboBox(pnlToolBar);
    cbPedigrees->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbPedigrees->setMinimumContentsLength(12);
    barLayout->addWidget(cbPedigrees);
    barLayout->addWidget(new QLabel("   Marker:", pnlToolBar));
    cdPedMarker = new QComboBox(pnlToolBar);
    cdPedMarker->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cdPedMarker->setMinimumContentsLength(9);
    barLayout->addWidget(cdPedMarker);
    barLayout->addWidget(new QLabel("  Search:", pnlToolBar));
    edSearch = new QLineEdit(pnlToolBar);
    edSearch->setMinimumWidth(60);
    edSearch->setMaximumWidth(120);
    edSearch->installEventFilter(new ClSearchKeys(*this));
    barLayout->addWidget(edSearch);
    btnSearch = new QToolButton(pnlToolBar);
    btnSearch->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnSearch->setToolTip("Search Individual");
    btnSearch->setAutoRaise(true);
    btnSearchNext = new QToolButton(pnlToolBar);
    btnSearchNext->setIcon(style()->standardIcon(QStyle::SP_ArrowForward));
    btnSearchNext->setToolTip("Search Next Individual");
    btnSearchNext->setAutoRaise(true);
    barLayout->addWidget(btnSearch);
    barLayout->addWidget(btnSearchNext);
    barLayout->addStretch(1);
    layout->addWidget(pnlToolBar);

    Splitter2 = new QSplitter(Qt::Horizontal, this);
    auto *pnlPedigree = new QWidget(Splitter2);
    auto *pedLayout = new QVBoxLayout(pnlPedigree);
    pedLayout->setContentsMargins(0, 0, 0, 0);
    pedLayout->setSpacing(0);
    pnlPedEditor = new QWidget(pnlPedigree);
    auto *editorLayout = new QVBoxLayout(pnlPedEditor);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editor = new TPedEditFrame(pnlPedEditor, &m_samples->GetVector());
    editorLayout->addWidget(editor);
    pedLayout->addWidget(pnlPedEditor, 1);
    memoPersonInfo = new QPlainTextEdit(pnlPedigree);
    memoPersonInfo->setReadOnly(true);
    memoPersonInfo->setFixedHeight(64);
    pedLayout->addWidget(memoPersonInfo);
    pageEdit = new QTabWidget(Splitter2);
    lstSamples = new TPedSampleList(pageEdit);
    lstSamples->setRootIsDecorated(false);
    lstSamples->setHeaderLabels({"No.", "Individual", "Sample"});
    lstSamples->setColumnWidth(1, 60);
    lstSamples->setColumnWidth(2, 185);
    lstSamples->setSelectionBehavior(QAbstractItemView::SelectRows);
    lstSamples->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstSamples->setDragDropMode(QAbstractItemView::DragOnly);
    lstSamples->setDefaultDropAction(Qt::CopyAction);
    lstSamples->setStyleSheet("QTreeView::item { border-right: 1px solid #d0d0d0; border-bottom: 1px solid #d0d0d0; }"
                              "QTreeView::item:selected { background: palette(highlight); "
                              "color: palette(highlighted-text); }");
    FitColumnToContents(*lstSamples, 1, lstSamples->columnWidth(1)); // widened, never narrowed
    pageEdit->addTab(lstSamples, "Samples");
    tabCharts = new QWidget(pageEdit);
    auto *chartsLayout = new QVBoxLayout(tabCharts);
    chartsLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->setSpacing(0);
    pnlPedChartToolbar = new QWidget(tabCharts);
    pnlPedChartToolbar->setFixedHeight(28);
    auto *toolbarLayout = new QHBoxLayout(pnlPedChartToolbar);
    toolbarLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(pnlPedChartToolbar);
    auto *chartsHost = new QWidget(tabCharts);
    auto *hostLayout = new QVBoxLayout(chartsHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    chartsLayout->addWidget(chartsHost, 1);
    pageEdit->addTab(tabCharts, "Charts");
    Splitter2->addWidget(pnlPedigree);
    Splitter2->addWidget(pageEdit);
    Splitter2->setStretchFactor(0, 1);
    layout->addWidget(Splitter2, 1);

    // Created without a parent; AttachTo places it in the charts page, and the destructor detaches
    // and deletes it by hand.
    viewer = new TPedigreeViewerFrame(nullptr, m_samples);
    viewer->NodeOf = [this](const ClSample *sample) { return editor->FindNodeBySample(sample); };
    // Edited alleles are reported as kind 2 with no sample. The change callback below passes on
    // just 0 (chart closed) and 1 (chart opened), so kind 2 reaches OnViewerChartsChanged from
    // here alone.
    viewer->OnAllelesChanged = [this] { OnViewerChartsChanged(nullptr, 2); };
    viewer->Initialize([this](TChartContainFrame *, ClSample *sample, int change) {
        if (change == 0 || change == 1)
            OnViewerChartsChanged(sample, change);
    });
    viewer->AttachTo(chartsHost, pnlPedChartToolbar, false);
    viewer->ShowGelImage(false);

    editor->OnHoverNode = [this](St_GraphNode *node) { ShowPersonInfo(node); };
    editor->OnSelectNode = [this](St_GraphNode *node, bool scroll) { ShowNodeChart(node, scroll); };
    editor->OnDragQuery = [this](QObject *source, bool &accept, St_DragData *data) {
        QuerySampleDrag(source, accept, data);
    };
    editor->OnNodeChanged = [this](St_GraphNode *node) { NodeChanged(node); };
    editor->OnMarkerClick = [this](int marker) { SelectMarker(marker); };
    editor->OnSelectParents = [this] { editor->miOpenParentClick(); };
    editor->OnSelectSiblings = [this] { editor->miSelectSiblingClick(); };

    connect(tbNewPedigree, &QAction::triggered, this, [this] { tbNewPedigreeClick(); });
    connect(miNewPedigreeFile, &QAction::triggered, this, [this] { tbNewPedigreeClick(); });
    connect(miNewFamily, &QAction::triggered, this, [this] { miNewFamilyClick(); });
    connect(tbOpenPedigree, &QAction::triggered, this, [this] { tbOpenPedigreeClick(); });
    connect(tbSavePedigree, &QAction::triggered, this, [this] { tbSavePedigreeClick(); });
    connect(tbSwitchNodeShow, &QAction::triggered, this, [this] { tbSwitchNodeShowClick(); });
    connect(tbRefresh, &QAction::triggered, this, [this] { tbRefreshClick(); });
    connect(tbLociDescription, &QAction::triggered, this, [this] { tbLociDescriptionClick(); });
    connect(tbConflictMode, &QAction::triggered, this, [this] { tbConflictModeClick(); });
    // QComboBox::activated fires for a choice by the user and not for setCurrentIndex. Code that
    // changes a combo itself therefore has to call the matching change method afterwards, as
    // SelectMarker and AddNewFamily do.
    connect(cbPedigrees, &QComboBox::activated, this, [this] { cbPedigreesChange(); });
    connect(cdPedMarker, &QComboBox::activated, this, [this] { cdPedMarkerChange(); });
    connect(btnSearch, &QToolButton::clicked, this, [this] { btnSearchClick(); });
    connect(btnSearchNext, &QToolButton::clicked, this, [this] { btnSearchNextClick(); });
    // Remembers the right page's share of the window after the user drags the splitter, so that
    // resizeEvent can keep the same proportion. The width test avoids a division by zero.
    connect(Splitter2, &QSplitter::splitterMoved, this, [this] {
        if (width() > 0)
            m_pageWidthRatio = static_cast<float>(pageEdit->width()) / static_cast<float>(width());
    });

    session.graph = &editor->graph;
    session.FirstSample = [this] { return FirstSample(); };
    // The session reaches the dialogs through these callbacks. A dialog that has not been
    // registered gives false, the same result as one the user cancelled.
    session.ChooseLoadFiles = [this](std::string &pedigreeFile, std::string &sampleMapFile) {
        const auto &load = PedigreeDialogs().LoadFiles;
        return load && load(pedigreeFile, sampleMapFile, this);
    };
    session.ChooseSaveFiles = [this](St_PedFileNames &names) {
        const auto &save = PedigreeDialogs().SaveFiles;
        return save && save(names, this);
    };
    session.OnSaved = [this](const std::string &pedigreeFile) {
        setWindowTitle(QString::fromStdString("Pedigree Edit - " + pedigreeFile));
    };

    FillSampleList();
    // Has to be paired with the RemoveHandler in the destructor, otherwise a later panel change
    // would call into a destroyed window.
    AppEvents.PanelChanged.AddHandler(PXEvents::PanelClosure::Bind<&TPedigreeEditDlg::PanelChanged>(this));
    // The member drives the checks made here and the global mirrors it. Both start at 0, matching
    // the parents image and hint given to the button above.
    conflictMode = 0;
    g_PedConflictMode = 0;
    manager.file.formatChooser = [this](St_PedigreeFileFormat &format, std::istream &file) {
        const auto &choose = PedigreeDialogs().ChooseFileFormat;
        return choose && choose(format, file, this);
    };
}

// Cuts the ties between the window, the drawing and the viewer before anything is freed. The order
// matters: callbacks are cleared and m_closing is set first, then the charts are closed, and the
// viewer is deleted last.
TPedigreeEditDlg::~TPedigreeEditDlg()
{
    AppEvents.PanelChanged.RemoveHandler(PXEvents::PanelClosure::Bind<&TPedigreeEditDlg::PanelChanged>(this));
    // The editor is a child widget, so Qt destroys it after this class's members are gone.
    // Callbacks fired that late would use a dead session and viewer.
    editor->OnHoverNode = nullptr;
    editor->OnSelectNode = nullptr;
    editor->OnNodeChanged = nullptr;
    // The samples may be gone already: the project is closed before its
    // pedigree window is freed.
    m_closing = true;
    // Closing charts can still report back to OnViewerChartsChanged. With m_closing set it returns
    // at once and does not read a sample that may already be freed.
    viewer->NodeOf = nullptr;
    viewer->CloseAllCharts();
    viewer->AttachTo(nullptr, nullptr, false);
    delete viewer;
}

const ClSample *TPedigreeEditDlg::FirstSample() const
{
    return m_samples && m_samples->GetCount() > 0 ? m_samples->GetItem(0) : nullptr;
}

// The first sample's panel stands for the whole project. The result is null when there are no
// samples or the first one has no panel, so callers test it before use.
const ClPanel *TPedigreeEditDlg::FirstPanel() const
{
    const ClSample *sample = FirstSample();
    return sample ? sample->Panel : nullptr;
}

// Rebuilds the rows in array order, numbered from 1. Each row keeps a raw pointer to its sample
// without owning it, so the list has to be refilled when samples are removed. The Individual
// column stays empty until UpdateSampleListPersons fills it.
void TPedigreeEditDlg::FillSampleList()
{
    lstSamples->clear();
    for (int i = 0; m_samples && i < m_samples->GetCount(); ++i) {
        ClSample *sample = m_samples->GetItem(i);
        auto *row = new QTreeWidgetItem(lstSamples);
        row->setText(0, QString::number(i + 1));
        row->setText(2, QString::fromStdString(PedSampleName(*sample)));
        row->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void *>(sample)));
        SetRowImage(row, PedSampleImageIndex(*sample));
    }
}

// Stores the index next to the icon, because the index cannot be read back from a QIcon.
void TPedigreeEditDlg::SetRowImage(QTreeWidgetItem *row, int image)
{
    row->setData(0, ImageRole, image);
    row->setIcon(0, SampleImage(image));
}

// Finds the row by comparing addresses, without reading the sample itself. A null sample or one
// that is not listed gives null.
QTreeWidgetItem *TPedigreeEditDlg::RowOfSample(const ClSample *sample) const
{
    for (int i = 0; sample && i < lstSamples->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lstSamples->topLevelItem(i);
        if (row->data(0, Qt::UserRole).value<void *>() == sample)
            return row;
    }
    return nullptr;
}

void TPedigreeEditDlg::UpdateSampleListPersons()
{
    for (int i = 0; i < lstSamples->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = lstSamples->topLevelItem(i);
        const auto *sample = static_cast<const ClSample *>(row->data(0, Qt::UserRole).value<void *>());
        const St_PedPerson *person = editor->FindPersonBySample(sample);
        // Starts empty and is written even when no person uses the sample, which wipes the label
        // left from the family shown before.
        QString label;
        if (person)
            label = g_ShowPersonName ? QString::fromStdString(person->base.name) : QString::number(person->number);
        row->setText(1, label);
    }
    FitColumnToContents(*lstSamples, 1, lstSamples->columnWidth(1)); // widened, never narrowed
}

void TPedigreeEditDlg::FillFamilyCombo()
{
    cbPedigrees->clear();
    for (const std::string &item : PedFamilyItems(manager))
        cbPedigrees->addItem(QString::fromStdString(item));
}

void TPedigreeEditDlg::FillMarkerCombo()
{
    cdPedMarker->clear();
    for (const std::string &item : PedMarkerItems(FirstPanel()))
        cdPedMarker->addItem(QString::fromStdString(item));
}

// Makes a family the current one; null empties the drawing. The steps build on each other: samples
// are linked before the drawing receives the family, and the list labels are read from the drawing
// afterwards.
void TPedigreeEditDlg::SetCurrentFamily(ClPedigree *family)
{
    session.current = family;
    // Charts go first, while the drawing still holds the old family, so that their close reports
    // can deselect the nodes they belong to.
    viewer->CloseAllCharts();
    if (family)
        AssignSamplesByName(*family, m_samples->GetVector());
    editor->SetPedigree(family);
    UpdateSampleListPersons();
    if (const ClPanel *panel = FirstPanel()) {
        // Conflict codes are reset to the panel's locus count before SelectMarker(0) runs the
        // check over all loci. Without a panel there is nothing to check, and the marker box keeps
        // its contents.
        ClConflictChecker(editor->graph.GetNodes()).ResetAllCodes(panel->Loci.GetCount());
        FillMarkerCombo();
        if (cdPedMarker->count() > 0)
            SelectMarker(0);
    }
}

// Takes a row of the combo box, where 0 means all markers. setCurrentIndex does not fire
// activated, hence the direct call.
void TPedigreeEditDlg::SelectMarker(int index)
{
    cdPedMarker->setCurrentIndex(index);
    cdPedMarkerChange();
}

void TPedigreeEditDlg::CheckMarker(int marker)
{
    ClConflictChecker checker(editor->graph.GetNodes());
    checker.mode = conflictMode;
    checker.CheckMarker(marker);
}

void TPedigreeEditDlg::CheckAllMarkers()
{
    ClConflictChecker checker(editor->graph.GetNodes());
    checker.mode = conflictMode;
    checker.CheckAllMarkers(FirstSample());
}

// Reruns the conflict check for the chosen row and zooms the charts to match. Row 0 checks every
// locus and clears the zoom; row n checks locus n - 1, so row 3 checks and zooms to locus 2. With
// no panel or an empty box nothing happens.
void TPedigreeEditDlg::cdPedMarkerChange()
{
    const int index = cdPedMarker->currentIndex();
    const ClPanel *panel = FirstPanel();
    if (!panel || index < 0)
        return;
    if (index == 0) {
        ClConflictChecker checker(editor->graph.GetNodes());
        checker.mode = conflictMode;
        for (int m = 0; m < panel->Loci.GetCount(); ++m)
            checker.CheckMarker(m);
        viewer->ZoomToLocus(nullptr, false);
        editor->RefreshView();
    } else {
        CheckMarker(index - 1);
        // Keeps GetItem within the panel when the row lies beyond its last locus.
        if (index - 1 < panel->Loci.GetCount())
            viewer->ZoomToLocus(panel->Loci.GetItem(index - 1), true);
    }
    editor->PedPaintBox->update();
}

void TPedigreeEditDlg::cbPedigreesChange()
{
    // Must come first: session.current is still the family being left, and SetCurrentFamily
    // replaces it below.
    session.AskCommitFamily();
    const int index = cbPedigrees->currentIndex();
    // Shown counting from 1: the second of five families reads "Family (2/5):". An empty box has
    // index -1 and gives "Family (0/0):".
    pnlPedigrees->setText(QString("Family (%1/%2):").arg(index + 1).arg(cbPedigrees->count()));
    // Rows of the box and families of the manager share their index. An index out of range shows
    // no family.
    SetCurrentFamily(index >= 0 && index < manager.GetFamilyCount() ? manager.GetFamily(index) : nullptr);
    UpdateSampleListPersons();
    pageEdit->setCurrentIndex(0);
}

// Loads a pedigree file and shows its first family. The result has three cases: stopped leaves
// everything alone, failed restores the previous view, and otherwise the new families are linked
// to the samples and listed.
void TPedigreeEditDlg::tbOpenPedigreeClick()
{
    std::string pedigreeFile;
    // The drawing and the charts let go of the families before they are replaced.
    const ClPedigreeSession::En_Open opened = session.Open(
        [this] {
            viewer->CloseAllCharts();
            editor->SetPedigree(nullptr);
        },
        &pedigreeFile);
    if (opened == ClPedigreeSession::En_Open::Stopped)
        return;
    if (opened == ClPedigreeSession::En_Open::Failed) {
        // The families stay; the one shown before is shown again.
        if (cbPedigrees->currentIndex() >= 0 && cbPedigrees->currentIndex() < manager.GetFamilyCount())
            SetCurrentFamily(manager.GetFamily(cbPedigrees->currentIndex()));
        return;
    }
    setWindowTitle(QString::fromStdString("Pedigree Edit - " + pedigreeFile));
    for (int i = 0; i < manager.GetFamilyCount(); ++i)
        AssignSamplesByName(*manager.GetFamily(i), m_samples->GetVector());
    FillFamilyCombo();
    if (cbPedigrees->count() > 0) {
        cbPedigrees->setCurrentIndex(0);
        cbPedigreesChange();
    }
    // Cleared last, so that nothing done while linking and showing the families leaves a freshly
    // opened file marked as modified.
    session.fileModified = false;
}

bool TPedigreeEditDlg::tbSavePedigreeClick()
{
    return session.Save();
}

// Takes ownership of the family: it is deleted when the edit dialog is not registered or is
// cancelled, and otherwise handed to the session. With newFile set, the charts and the drawing let
// go of the old families before AddFamily is called.
void TPedigreeEditDlg::AddNewFamily(ClPedigree *family, bool newFile)
{
    const auto &edit = PedigreeDialogs().EditNewFamily;
    if (!edit || !edit(&m_samples->GetVector(), *family, &editor->graph, this)) {
        delete family;
        return;
    }
    if (newFile) {
        setWindowTitle("Pedigree Edit - New File");
        viewer->CloseAllCharts();
        editor->SetPedigree(nullptr);
    }
    session.AddFamily(family, newFile);
    FillFamilyCombo();
    // The previous family needs no further question about its changes, so cbPedigreesChange must
    // find no current family when it calls AskCommitFamily.
    session.current = nullptr;
    // The new family is the last entry; selecting it and calling the change method brings it into
    // the drawing.
    cbPedigrees->setCurrentIndex(cbPedigrees->count() - 1);
    cbPedigreesChange();
    // Set after the switch, as the new family exists in memory only and still has to be saved.
    session.fileModified = true;
}

void TPedigreeEditDlg::tbNewPedigreeClick()
{
    // A false answer abandons the command before a family is created, so nothing has to be cleaned
    // up.
    if (!session.AskSaveBeforeReplacing(false))
        return;
    AddNewFamily(ClPedigreeSession::MakeNewFamily(1), true);
}

void TPedigreeEditDlg::miNewFamilyClick()
{
    session.AskCommitFamily();
    // Numbers continue after the existing families: with three loaded, the new one gets 4.
    AddNewFamily(ClPedigreeSession::MakeNewFamily(manager.GetFamilyCount() + 1), false);
}

void TPedigreeEditDlg::closeEvent(QCloseEvent *event)
{
    session.AskSaveOnClose();
    QDialog::closeEvent(event);
}

void TPedigreeEditDlg::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Keeps the page's share of the width. With a ratio of 0.4, a window of 1200 pixels gives the
    // page 480; a handle of 5 pixels leaves 715 for the drawing. The lower limit of 0 keeps a very
    // narrow window from passing a negative size.
    const int page = static_cast<int>(static_cast<float>(width()) * m_pageWidthRatio);
    Splitter2->setSizes({std::max(width() - page - Splitter2->handleWidth(), 0), page});
}

// The flag is global and decides between names and numbers, so the charts, the drawing and the
// list labels are all refreshed here. The hint then names the opposite choice, the one the next
// click would make.
void TPedigreeEditDlg::tbSwitchNodeShowClick()
{
    g_ShowPersonName = tbSwitchNodeShow->isChecked();
    viewer->RepaintCharts();
    editor->PedPaintBox->update();
    UpdateSampleListPersons();
    tbSwitchNodeShow->setToolTip(g_ShowPersonName ? "Show Individual ID" : "Show Individual Name");
}

void TPedigreeEditDlg::tbConflictModeClick()
{
    // Flips between 0 (parents) and 1 (sibling). The results on display belong to the old mode, so
    // the current marker choice is checked again below.
    conflictMode = (conflictMode + 1) % 2;
    g_PedConflictMode = conflictMode;
    tbConflictMode->setText(conflictMode == 1 ? "Sibling" : "Parents");
    tbConflictMode->setIcon(style()->standardIcon(ConflictModeImage(conflictMode)));
    tbConflictMode->setToolTip(conflictMode == 1 ? SiblingHint : ParentsHint);
    cdPedMarkerChange();
    editor->RefreshView();
}

void TPedigreeEditDlg::tbRefreshClick()
{
    CheckAllMarkers();
    editor->PedPaintBox->update();
    viewer->ShowSelected(false);
}

void TPedigreeEditDlg::tbLociDescriptionClick()
{
    const ClPanel *panel = FirstPanel();
    if (!panel) {
        ShowError("There is no panel in current project!");
        return;
    }
    // The dialog receives the manager's parameters by reference and edits them in place.
    if (const auto &edit = PedigreeDialogs().LociDescription)
        edit(manager.parameters, *panel, this);
}

void TPedigreeEditDlg::btnSearchClick()
{
    // Starts over from the beginning, whereas btnSearchNextClick continues behind the last hit.
    // Both read the text box anew.
    m_search.Restart();
    SearchPerson(edSearch->text().toStdString());
}

void TPedigreeEditDlg::btnSearchNextClick()
{
    SearchPerson(edSearch->text().toStdString());
}

void TPedigreeEditDlg::SearchPerson(const std::string &text)
{
    if (!session.current || text.empty())
        return;
    // A negative result means that no person matches; any other value is the person's index in the
    // current family.
    const int hit = m_search.Next(*session.current, text);
    if (hit < 0) {
        ShowMessage("No individule is matched to the string!", "Inform", En_MsgIcon::Warning);
        return;
    }
    editor->SelectPersonBySample(session.current->GetPerson(hit));
}

// Fills the info box for the node under the mouse and marks its sample in the list and among the
// charts. A null node leaves the last text standing, while a node without a person clears both the
// text and the list selection.
void TPedigreeEditDlg::ShowPersonInfo(St_GraphNode *node)
{
    if (!node)
        return;
    memoPersonInfo->clear();
    if (!node->person) {
        lstSamples->clearSelection();
        return;
    }
    const St_PedPerson &person = *node->person;
    QStringList lines{QString("Person ID  : %1").arg(person.number),
                      QString::fromStdString("Person Name: " + person.base.name)};
    if (person.sample) {
        lines << QString::fromStdString("Sample File: " + person.base.sampleFileName);
        if (QTreeWidgetItem *row = RowOfSample(person.sample))
            lstSamples->setCurrentItem(row);
        viewer->GetController()->SetActiveChartByData(person.sample);
    }
    memoPersonInfo->setPlainText(lines.join('\n'));
}

void TPedigreeEditDlg::ShowNodeChart(St_GraphNode *node, bool scroll)
{
    if (!node || !node->person || !node->person->sample)
        return;
    // The node's selected flag is already up to date here and decides between opening and closing.
    // The Charts page comes to the front only if the chart really opened.
    if (node->selected) {
        if (viewer->OpenChart(node->person->sample, scroll))
            pageEdit->setCurrentWidget(tabCharts);
    } else {
        viewer->CloseChartByData(node->person->sample, scroll);
    }
}

// Handles the viewer's reports: 0 a chart closed, 1 a chart opened, 2 alleles changed. Kind 2
// comes without a sample, rechecks every marker and tells the owner that the data changed.
void TPedigreeEditDlg::OnViewerChartsChanged(ClSample *sample, int kind)
{
    if (m_closing)
        return;
    if (kind == 2) {
        CheckAllMarkers();
        editor->PedPaintBox->update();
        if (m_dataChanged)
            m_dataChanged();
        return;
    }
    QTreeWidgetItem *row = RowOfSample(sample);
    // A null sample has no row either, so this return also protects the dereference below.
    if (!row)
        return;
    const int base = PedSampleImageIndex(*sample);
    // An open chart uses the image after the sample's own: a good sample goes from 3 to 4 and
    // returns to 3 when its chart closes.
    SetRowImage(row, kind == 1 ? base + 1 : base);
    if (kind == 0) {
        // A chart may be closed from the viewer as well as from the drawing, so the node is
        // deselected here to keep both in step.
        editor->SelectNodeBySample(sample, false);
        editor->RefreshHoverFromMouse();
    }
}

void TPedigreeEditDlg::QuerySampleDrag(QObject *source, bool &accept, St_DragData *data)
{
    accept = false;
    // A Qt item view can appear as drag source either as itself or through its viewport, so both
    // are accepted. Drags from elsewhere are refused.
    if (source != lstSamples && source != lstSamples->viewport())
        return;
    QTreeWidgetItem *row = lstSamples->currentItem();
    auto *sample = row ? static_cast<ClSample *>(row->data(0, Qt::UserRole).value<void *>()) : nullptr;
    if (!sample)
        return;
    accept = true;
    // Callers that just want to know whether a drop is possible pass null and get the answer in
    // accept.
    if (data) {
        data->sample = sample;
        data->sampleName = PedSampleName(*sample);
    }
}

// Runs after a node was edited. The labels, the node's chart and the conflict results all depend
// on which person and sample it holds, so each is renewed, and the family is marked as modified
// for the session.
void TPedigreeEditDlg::NodeChanged(St_GraphNode *node)
{
    UpdateSampleListPersons();
    if (node && node->person)
        viewer->UpdateNodeChart(node);
    if (session.current)
        session.current->modified = 1;
    tbRefreshClick();
}

// The panel passed in is ignored, as FirstPanel supplies the current one. Setting the combo to row
// 0 fires no activated signal, so the check over all markers is called directly.
void TPedigreeEditDlg::PanelChanged(const ClPanel *)
{
    FillMarkerCombo();
    CheckAllMarkers();
    cdPedMarker->setCurrentIndex(0);
}
