/*
 * Builds the overlay dialog in code and keeps its widgets in step with a ClOverlayView, which
 * holds the state behind them. User actions run one way: a widget signal calls a method of m_view,
 * and the dialog changes no view state itself. The answer comes back through OnControlsChanged,
 * whose flags tell SyncControls which groups of widgets to read anew from the view. Because those
 * updates fire the same signals, m_syncing and signal blockers keep them from returning to the
 * view as user input. ShowOverlayView runs the dialog modally over a project's enabled samples,
 * and RegisterOverlayModule offers it as an action.
 */
#include "views/overlay_qt/OverlayViewDlg.h"

#include "app/project/Project.h"
#include "app/project/SampleArray.h"
#include "app/shell/ErrorReport.h"
#include "platform/messages/Messages.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "views/chart/ChartPicture.h"
#include "views/chart_qt/Chart.h"
#include "views/overlay_qt/Sample3DOverlayChartFrame.h"
#include "views/overlay_qt/SampleOverlayChartFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A magnifier with a plus or a minus.
QIcon ZoomIcon(bool in)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::darkGray, 1.5));
    painter.setBrush(QColor(230, 240, 255));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    painter.setPen(QPen(Qt::darkGray, 2.5));
    painter.drawLine(QPointF(9.5, 9.5), QPointF(14.5, 14.5));
    painter.setPen(QPen(Qt::black, 1.5));
    // The horizontal stroke serves both icons as the minus; the vertical one added for zooming in
    // turns it into a plus.
    painter.drawLine(QPointF(3.5, 6), QPointF(8.5, 6));
    if (in)
        painter.drawLine(QPointF(6, 3.5), QPointF(6, 8.5));
    // Painting has to end before the pixmap is handed to the icon, since the painter still holds
    // it as its device.
    painter.end();
    return QIcon(pixmap);
}

// Three slider tracks with knobs, drawn with plain rectangles. Each row lies 4 pixels lower and
// its knob 3 pixels further right: row 0 has its track at y 3 and its knob at x 4, row 2 has them
// at y 11 and x 10.
QIcon OptionIcon()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    for (int row = 0; row < 3; ++row) {
        painter.fillRect(2, 3 + row * 4, 12, 2, Qt::darkGray);
        painter.fillRect(4 + row * 3, 2 + row * 4, 3, 4, QColor(0, 90, 200));
    }
    painter.end();
    return QIcon(pixmap);
}

// Enter in the percent edit goes to the view; other keys to the edit.
class ClEnterFilter : public QObject {
public:
    // The filter belongs to its parent, so installing it on that same edit gives both one lifetime
    // and nobody has to delete it.
    ClEnterFilter(QObject *parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                m_onEnter();
                // Returning true consumes the key, so neither the edit nor the dialog behind it
                // reacts to Enter as well.
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onEnter;
};

// The bar owns the button. The caller still has to connect it or give it a menu.
QToolButton *AddToolButton(QToolBar *bar, const char *name, const QString &hint, const QIcon &icon)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setIcon(icon);
    button->setAutoRaise(true);
    bar->addWidget(button);
    return button;
}

} // namespace

// Widgets come first, the chart frame next and m_view last, because the view needs the finished
// frame. The lambdas connected on the way read m_view only when they fire, so no connected signal
// may be emitted before the view exists.
TOverlayViewDlg::TOverlayViewDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Overlay View");
    setObjectName("TOverlayViewDlg");
    resize(1000, 640);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *bar = new QToolBar(this);
    bar->setIconSize(QSize(16, 16));
    layout->addWidget(bar);

    popShowColor = new QMenu(this);
    // Marks the place for the dye actions: BuildDyeItems inserts them before this separator, which
    // keeps them above Show All and Hide All.
    miTool = popShowColor->addSeparator();
    connect(popShowColor->addAction("&Show All"), &QAction::triggered, this, [this] { m_view->miShowAllClick(); });
    connect(popShowColor->addAction("&Hide All"), &QAction::triggered, this, [this] { m_view->miHideAllClick(); });
    tbShowDye = AddToolButton(bar, "tbShowDye", "Color", OverlayImage(0));
    tbShowDye->setMenu(popShowColor);
    // A click on the button itself goes to the view, and only the arrow beside it opens the menu.
    // The option button below uses InstantPopup instead, as it has no action of its own.
    tbShowDye->setPopupMode(QToolButton::MenuButtonPopup);
    connect(tbShowDye, &QToolButton::clicked, this, [this] { m_view->tbShowDyeClick(); });

    tbZoomIn = AddToolButton(bar, "tbZoomIn", "Zoom In", ZoomIcon(true));
    connect(tbZoomIn, &QToolButton::clicked, this, [this] { m_view->tbZoomInClick(); });
    tbZoomOut = AddToolButton(bar, "tbZoomOut", "Zoom Out", ZoomIcon(false));
    connect(tbZoomOut, &QToolButton::clicked, this, [this] { m_view->tbZoomOutClick(); });

    popConfig = new QMenu(this);
    // Adds a checkable option that calls the given view method. The handler is not told the new
    // check state, and the initial check mark is only a start value that SyncControls replaces
    // with the view's flag. triggered is not emitted by setChecked, so that update cannot call the
    // handler.
    auto addOption = [this](const char *caption, void (ClOverlayView::*handler)()) {
        QAction *action = popConfig->addAction(caption);
        action->setCheckable(true);
        action->setChecked(true);
        connect(action, &QAction::triggered, this, [this, handler] { ((*m_view).*handler)(); });
        return action;
    };
    miAutoY = addOption("Auto Y", &ClOverlayView::miAutoYClick);
    miMouseZoom = addOption("Mouse Zoom", &ClOverlayView::miMouseZoomClick);
    miShowGrid = addOption("Show Grid", &ClOverlayView::miShowGridClick);
    miUseDyeColor = addOption("Use Dye Color", &ClOverlayView::miUseDyeColorClick);
    miShowPanel = addOption("Show Panel", &ClOverlayView::miShowPanelClick);
    miShowFileNamesin2D = addOption("Show File Names in 2D", &ClOverlayView::miShowFileNamesin2DClick);
    tbConfig = AddToolButton(bar, "tbConfig", "Option", OptionIcon());
    tbConfig->setMenu(popConfig);
    tbConfig->setPopupMode(QToolButton::InstantPopup);

    tbSave = AddToolButton(bar, "tbSave", "Save", style()->standardIcon(QStyle::SP_DialogSaveButton));
    connect(tbSave, &QToolButton::clicked, this, [this] { tbSaveClick(); });
    bar->addSeparator();

    cbShow3D = new QCheckBox("Show 3D", bar);
    cbShow3D->setObjectName("cbShow3D");
    bar->addWidget(cbShow3D);
    // clicked comes only from the user and not from setChecked, so unlike the slider and the lists
    // this needs no m_syncing test.
    connect(cbShow3D, &QCheckBox::clicked, this, [this](bool checked) { m_view->cbShow3DClick(checked); });
    Label2 = new QLabel(" 2D Offset     ", bar);
    bar->addWidget(Label2);
    tbOverlay3DPercent = new QSlider(Qt::Horizontal, bar);
    tbOverlay3DPercent->setObjectName("tbOverlay3DPercent");
    tbOverlay3DPercent->setRange(0, 100);
    tbOverlay3DPercent->setPageStep(1);
    tbOverlay3DPercent->setFixedWidth(160);
    bar->addWidget(tbOverlay3DPercent);
    // valueChanged also fires when SyncControls moves the slider; without the test the view would
    // get its own position back as a new input.
    connect(tbOverlay3DPercent, &QSlider::valueChanged, this, [this](int position) {
        if (!m_syncing)
            m_view->tbOverlay3DPercentChange(position);
    });
    edOverlay3DPercent = new QLineEdit("0", bar);
    edOverlay3DPercent->setObjectName("edOverlay3DPercent");
    edOverlay3DPercent->setFixedWidth(40);
    // Enter passes the text as typed to the view. When the view returns false, the focus is put
    // back into the edit so that the entry can be corrected.
    edOverlay3DPercent->installEventFilter(new ClEnterFilter(edOverlay3DPercent, [this] {
        if (!m_view->edOverlay3DPercentKeyPress(edOverlay3DPercent->text().toStdString()))
            edOverlay3DPercent->setFocus();
    }));
    bar->addWidget(edOverlay3DPercent);
    bar->addWidget(new QLabel("%", bar));
    bar->addSeparator();
    bar->addWidget(new QLabel(" Marker: ", bar));
    cbMarker = new QComboBox(bar);
    cbMarker->setObjectName("cbMarker");
    cbMarker->setToolTip("Marker");
    cbMarker->setMinimumWidth(110);
    bar->addWidget(cbMarker);
    connect(cbMarker, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_syncing)
            m_view->cbMarkerChange(index);
    });

    m_splitter = new QSplitter(Qt::Horizontal, this);
    layout->addWidget(m_splitter, 1);
    pcList = new QTabWidget(m_splitter);
    pcList->setObjectName("pcList");
    pcList->setDocumentMode(true);
    auto *samplePage = new QWidget(pcList);
    auto *sampleLayout = new QVBoxLayout(samplePage);
    sampleLayout->setContentsMargins(0, 2, 0, 0);
    lstSampleList = new QListWidget(samplePage);
    lstSampleList->setObjectName("lstSampleList");
    // Selection and check marks are separate here: several rows can be selected, and the context
    // menu then sets or clears the checks of just those rows.
    lstSampleList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstSampleList->setContextMenuPolicy(Qt::CustomContextMenu);
    sampleLayout->addWidget(lstSampleList, 1);
    auto *buttons = new QHBoxLayout;
    btnOK = new QPushButton("OK", samplePage);
    btnOK->setObjectName("btnOK");
    btnCancel = new QPushButton("Cancel", samplePage);
    btnCancel->setObjectName("btnCancel");
    // Push buttons in a dialog are auto-default otherwise, and Enter pressed elsewhere in the
    // dialog could then click one of them.
    btnOK->setAutoDefault(false);
    btnCancel->setAutoDefault(false);
    btnOK->setEnabled(false);
    btnCancel->setEnabled(false);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    sampleLayout->addLayout(buttons);
    pcList->addTab(samplePage, "Sample List");
    lstLineList = new QListWidget(pcList);
    lstLineList->setObjectName("lstLineList");
    pcList->addTab(lstLineList, "Line List");
    connect(btnOK, &QPushButton::clicked, this, [this] { m_view->btnOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { m_view->btnCancelClick(); });
    // itemChanged reports any change of an item, so the check state is read from the item and
    // passed on together with its row number.
    connect(lstSampleList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (!m_syncing)
            m_view->SetRowChecked(lstSampleList->row(item), item->checkState() == Qt::Checked);
    });
    connect(lstLineList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_syncing)
            m_view->lstLineListClick(row);
    });
    // Connected after both pages are added: the first addTab already changes the current page, and
    // m_view does not exist yet at this point.
    connect(pcList, &QTabWidget::currentChanged, this, [this](int page) {
        if (!m_syncing)
            m_view->SetActivePage(page);
    });

    popListEdit = new QMenu(this);
    connect(popListEdit->addAction("Select"), &QAction::triggered, this,
            [this] { m_view->CheckRows(SelectedSampleRows(), true); });
    connect(popListEdit->addAction("Deselect"), &QAction::triggered, this,
            [this] { m_view->CheckRows(SelectedSampleRows(), false); });
    connect(popListEdit->addAction("Select all"), &QAction::triggered, this, [this] { m_view->CheckAllRows(true); });
    connect(popListEdit->addAction("Deselect all"), &QAction::triggered, this, [this] { m_view->CheckAllRows(false); });
    // The requested position is relative to the list's viewport, not to the list or the dialog,
    // hence the mapping through the viewport.
    connect(lstSampleList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { popListEdit->popup(lstSampleList->viewport()->mapToGlobal(at)); });

    overlayChartFrame = new TSample3DOverlayChartFrame(m_splitter);
    overlayChartFrame->setObjectName("overlayChartFrame");
    // With factors 0 and 1 the list pane keeps its width when the dialog is resized and the chart
    // takes the difference.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({220, 780});

    // The view works on the frame by reference. As a member it is destroyed before the QDialog
    // base deletes the child widgets, so the frame outlives it.
    m_view = std::make_unique<ClOverlayView>(*overlayChartFrame);
    // Set only after m_view is assigned, because SyncControls dereferences m_view.
    m_view->OnControlsChanged = [this](unsigned what) { SyncControls(what); };
}

TOverlayViewDlg::~TOverlayViewDlg()
{
    // Cuts the way back first, so that nothing the view reports while it is being destroyed can
    // reach SyncControls in a dialog that is already going away.
    m_view->OnControlsChanged = nullptr;
}

void TOverlayViewDlg::LoadSamples(const std::vector<ClSample *> &samples)
{
    m_view->LoadSamples(samples);
}

// Row numbers in the order in which Qt returns the selected items, which need not be ascending;
// empty without a selection.
std::vector<int> TOverlayViewDlg::SelectedSampleRows() const
{
    std::vector<int> rows;
    for (const QListWidgetItem *item : lstSampleList->selectedItems())
        rows.push_back(lstSampleList->row(item));
    return rows;
}

// Replaces the dye actions by one per dye item of the view. Deleting a QAction also takes it out
// of the menu, and the list is cleared at once because its pointers are dangling by then.
void TOverlayViewDlg::BuildDyeItems()
{
    for (QAction *action : m_dyeActions)
        delete action;
    m_dyeActions.clear();
    for (const St_OverlayDyeItem &item : m_view->GetDyeItems()) {
        auto *action = new QAction(OverlayImage(item.Image), QString::fromStdString(item.Caption), popShowColor);
        action->setCheckable(true);
        // Copied so that the lambda holds the tag by value and does not depend on the view's item,
        // which may be replaced later.
        const int dye = item.Tag;
        connect(action, &QAction::triggered, this, [this, dye] { m_view->OnColorClick(dye); });
        popShowColor->insertAction(miTool, action);
        m_dyeActions.push_back(action);
    }
}

void TOverlayViewDlg::SyncControls(unsigned what)
{
    // The old value is restored at the end instead of false, so a nested call cannot lift the
    // guard while an outer one is still updating widgets.
    const bool wasSyncing = m_syncing;
    m_syncing = true;
    const ClOverlayView &view = *m_view;
    if (what & OverlayViewSampleList) {
        const QSignalBlocker block(lstSampleList);
        const std::vector<std::string> &rows = view.GetSampleRows();
        // Rows are recreated only when their number differs; otherwise just the check marks are
        // written, which keeps the selection and the scroll position.
        if (lstSampleList->count() != static_cast<int>(rows.size())) {
            lstSampleList->clear();
            for (const std::string &row : rows) {
                // Passing the list to the constructor appends the item, so a row number in the
                // widget equals the index in the view's rows. SetRowChecked and CheckRows depend
                // on that.
                auto *item = new QListWidgetItem(QString::fromStdString(row), lstSampleList);
                item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                item->setToolTip(item->text());
            }
        }
        // Needs one check entry in the view for each row of the widget.
        for (int row = 0; row < lstSampleList->count(); ++row)
            lstSampleList->item(row)->setCheckState(view.GetRowChecks()[static_cast<std::size_t>(row)] ? Qt::Checked
                                                                                                       : Qt::Unchecked);
    }
    if (what & OverlayViewButtons) {
        btnOK->setEnabled(view.IsEdited());
        btnCancel->setEnabled(view.IsEdited());
    }
    if (what & OverlayViewLineList) {
        const QSignalBlocker block(lstLineList);
        lstLineList->clear();
        for (const std::string &row : view.GetLineRows())
            lstLineList->addItem(QString::fromStdString(row));
        lstLineList->setCurrentRow(view.GetSelectedLine());
        // The page control has no signal blocker, so m_syncing alone keeps this from reaching the
        // view as SetActivePage.
        pcList->setCurrentIndex(view.GetActivePage());
    }
    if (what & OverlayViewDyes) {
        // Rebuilding on a different count makes both lists equally long, which the loop below
        // needs for its shared index.
        if (m_dyeActions.size() != view.GetDyeItems().size())
            BuildDyeItems();
        for (std::size_t d = 0; d < m_dyeActions.size(); ++d)
            m_dyeActions[d]->setChecked(view.GetDyeItems()[d].Checked);
        tbShowDye->setIcon(OverlayImage(view.GetDyeButtonImage()));
    }
    if (what & OverlayViewMarkers) {
        // Clearing the box, adding the first item and setting the index each can change the
        // current index; blocked, none of these steps looks like a marker choice.
        const QSignalBlocker block(cbMarker);
        if (cbMarker->count() != static_cast<int>(view.GetMarkerItems().size())) {
            cbMarker->clear();
            for (const std::string &item : view.GetMarkerItems())
                cbMarker->addItem(QString::fromStdString(item));
        }
        cbMarker->setCurrentIndex(view.GetMarkerIndex());
    }
    if (what & OverlayViewDepth) {
        const QSignalBlocker blockSlider(tbOverlay3DPercent);
        const QSignalBlocker blockCheck(cbShow3D);
        cbShow3D->setChecked(view.IsShow3D());
        // The slider limits the value to its range of 0 to 100.
        tbOverlay3DPercent->setValue(view.GetTrackPosition());
        tbOverlay3DPercent->setPageStep(view.GetTrackPageSize());
        edOverlay3DPercent->setText(QString::fromStdString(view.GetPercentText()));
        Label2->setText(QString::fromStdString(view.GetOffsetLabel()));
    }
    if (what & OverlayViewConfig) {
        miAutoY->setChecked(view.AutoY);
        miMouseZoom->setChecked(view.MouseZoom);
        miShowGrid->setChecked(view.ShowGrid);
        miUseDyeColor->setChecked(view.UseDyeColor);
        miShowPanel->setChecked(view.ShowPanel);
        miShowFileNamesin2D->setChecked(view.ShowFileNames);
    }
    if (what & (OverlayViewSampleList | OverlayViewLineList))
        FitListPane();
    m_syncing = wasSyncing;
}

void TOverlayViewDlg::showEvent(QShowEvent *event)
{
    // Samples are loaded before the dialog is shown, when the pane may not have its final layout,
    // so the fit is made again here.
    QDialog::showEvent(event);
    FitListPane();
}

// The lists' pane as wide as their widest row, up to half the dialog.
void TOverlayViewDlg::FitListPane()
{
    // Beside a list, the edges of the page control around the page it shows.
    const int edges = pcList->width() - pcList->currentWidget()->width();
    // Both lists are measured whichever page is showing, so changing the page does not call for
    // another width. With a page control 220 wide around a page of 214, the edges are 6; rows
    // needing 180 and 150 then ask for 186.
    m_listFit.Fit(*m_splitter, 0, edges + std::max(WidthForRows(*lstSampleList), WidthForRows(*lstLineList)));
}

bool TOverlayViewDlg::SaveChartPicture(const std::string &path)
{
    ClChart &chart = *overlayChartFrame->Chart;
    std::string error;
    // The picture is rendered at the chart's current size in the dialog, so enlarging the window
    // gives a larger image.
    if (SavePictureFile(chart.RenderImage(chart.size()), path, En_PictureFormat::Bmp, &error))
        return true;
    ShowError(error);
    return false;
}

void TOverlayViewDlg::tbSaveClick()
{
    QFileDialog dialog(this, "Save");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("BMP files(*.BMP)");
    // Added when the name is typed without an extension: "plot" becomes "plot.BMP".
    dialog.setDefaultSuffix("BMP");
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // The result can be ignored, as a failure has already been shown to the user.
    SaveChartPicture(dialog.selectedFiles().front().toStdString());
}

// Blocks until the dialog is closed. The dialog works on pointers to the array's samples, so these
// must stay alive until then.
void ShowOverlayView(const ClSampleArray &samples, QWidget *parent)
{
    g_ProgramPosition = 0;
    TOverlayViewDlg dialog(parent);
    g_ProgramPosition = 10;
    std::vector<ClSample *> enabled;
    samples.GetEnabledSamples(enabled);
    dialog.LoadSamples(enabled);
    g_ProgramPosition = 100;
    dialog.exec();
}

void RegisterOverlayModule(St_Module &module)
{
    module.Name = "Overlay View";
    module.Views.Actions.push_back({{"actOverlayView", "Overlay View", "", En_ActionRule::Called},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        // The project is taken from the context at the time of the
                                        // call, and without one the action does nothing.
                                        if (context.Project)
                                            ShowOverlayView(context.Project->Samples, context.Window);
                                    }});
}
