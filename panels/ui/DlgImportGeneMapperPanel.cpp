/*
 * Builds the GeneMapper import dialog over a form object, m_form, that holds the paths, the panel
 * rows and their ticks. A path arrives through a browse button or is typed, goes to the form as a
 * chosen file, and the list is then rebuilt from the form's rows. Ticks go the other way:
 * ReadTicks copies them into the rows before an action that depends on them, because FillPanelList
 * discards all list items. List rows and form rows are matched by position, so the list must not
 * be sorted or filtered on its own. Closing in whatever way passes through done, which gives the
 * form the final ticks.
 */
#include "panels/ui/DlgImportGeneMapperPanel.h"

#include "platform/widgets_qt/ContentsFit.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

template <class T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(name);
    return widget;
}

QString Q(const std::string &text) { return QString::fromStdString(text); }

// Small images of the list: 0 a panel without bins, 1 a panel with bins.
QIcon PanelImage(int index)
{
    QPixmap pixmap(16, 16);
    // A new pixmap has undefined contents, so it is cleared before the square is drawn on it.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::darkGray);
    painter.setBrush(index == 1 ? QColor(40, 140, 60) : QColor(200, 200, 200));
    painter.drawRect(2, 2, 11, 11);
    return QIcon(pixmap);
}

// Item data role for the image index, next to Qt::UserRole, which carries the panel index.
constexpr int ImageRole = Qt::UserRole + 1;

constexpr int ListColumnWidth = 150;
constexpr int DialogWidth = 500;
constexpr int DialogHeight = 380;

} // namespace

TDlgImportGeneMapperPanel::TDlgImportGeneMapperPanel(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Import Panels from GeneMapper");
    setModal(true);

    Label1 = Named(new QLabel("Panel File:"), "Label1");
    edtPanel = Named(new QLineEdit, "edtPanel");
    btnBrowsePanel = Named(new QPushButton("..."), "btnBrowsePanel");
    grpBin = Named(new QGroupBox(" Bins "), "grpBin");
    rdAutoBin = Named(new QRadioButton("Auto Build"), "rdAutoBin");
    rdLoadBin = Named(new QRadioButton("Load From File:"), "rdLoadBin");
    // Set before the radio buttons are connected; ShowBinSource at the end of the constructor
    // brings the edit and its button in line with the form.
    rdLoadBin->setChecked(true);
    edtBin = Named(new QLineEdit, "edtBin");
    btnBrowseBin = Named(new QPushButton("..."), "btnBrowseBin");
    auto *binLayout = new QGridLayout(grpBin);
    binLayout->addWidget(rdAutoBin, 0, 0);
    binLayout->addWidget(rdLoadBin, 1, 0);
    binLayout->addWidget(edtBin, 1, 1);
    binLayout->addWidget(btnBrowseBin, 1, 2);

    lvPanels = Named(new QTreeWidget, "lvPanels");
    lvPanels->setColumnCount(3);
    lvPanels->setHeaderLabels({"Panel Name", "Markers Count", "Bins Count"});
    lvPanels->setRootIsDecorated(false);
    // Several rows can be selected at once, and Select and Deselect in the menu then tick or
    // untick all of them. Selection and tick are separate states.
    lvPanels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvPanels->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvPanels->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvPanels->setStyleSheet("QTreeWidget::item { border-bottom: 1px solid #d0d0d0; }");
    lvPanels->setContextMenuPolicy(Qt::CustomContextMenu);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    connect(PopupMenu1->addAction("&Select"), &QAction::triggered, this, [this] { miSelectClick(); });
    connect(PopupMenu1->addAction("&Deselect"), &QAction::triggered, this, [this] { miDeselectClick(); });
    PopupMenu1->addSeparator();
    connect(PopupMenu1->addAction("Select &All"), &QAction::triggered, this, [this] { miSelectAllClick(); });
    connect(PopupMenu1->addAction("D&eselect All"), &QAction::triggered, this, [this] { miDeselectAllClick(); });
    // The position arrives in viewport coordinates, so it is mapped from the viewport and not from
    // the tree widget, whose header would shift the menu.
    connect(lvPanels, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(lvPanels->viewport()->mapToGlobal(at)); });

    btnOK = Named(new QPushButton("OK"), "btnOK");
    btnOK->setDefault(true);
    btnCancel = Named(new QPushButton("Cancel"), "btnCancel");

    auto *top = new QHBoxLayout;
    top->addWidget(Label1);
    top->addWidget(edtPanel, 1);
    top->addWidget(btnBrowsePanel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(grpBin);
    layout->addWidget(lvPanels, 1);
    layout->addLayout(buttons);
    btnBrowsePanel->setFixedWidth(32);
    btnBrowseBin->setFixedWidth(32);
    FitToPanelList();

    // Both browse buttons ask for a path through this member. It gives an empty string when the
    // user cancels, which the callers take as no change.
    ChooseFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(), "Text File (*.txt)").toStdString();
    };
    connect(btnBrowsePanel, &QPushButton::clicked, this, [this] { btnBrowsePanelClick(); });
    connect(btnBrowseBin, &QPushButton::clicked, this, [this] { btnBrowseBinClick(); });
    // A typed panel path is read on leaving its edit; a typed bin path only on
    // Return, or with the panels when they are read.
    connect(edtPanel, &QLineEdit::editingFinished, this, [this] { edtPanelEntered(); });
    // Return in a path edit reads the path instead of closing the dialog.
    edtPanel->installEventFilter(this);
    edtBin->installEventFilter(this);
    connect(rdAutoBin, &QRadioButton::clicked, this, [this] { rdLoadBinClick(); });
    connect(rdLoadBin, &QRadioButton::clicked, this, [this] { rdLoadBinClick(); });
    // Runs when the user ticks a row. All ticks are copied first, then the form is told which row
    // changed and may adjust others, and the list is rebuilt to show the outcome.
    connect(lvPanels, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item) {
        // Filling the list sets texts, icons and ticks, which emit this signal too; without the
        // flag each of them would start another refill.
        if (m_filling)
            return;
        ReadTicks();
        m_form.RowChanged(lvPanels->indexOfTopLevelItem(item));
        FillPanelList();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    ShowBinSource();
}

void TDlgImportGeneMapperPanel::btnBrowsePanelClick()
{
    const std::string path = ChooseFile();
    if (!path.empty())
        ReadPanelFile(path);
}

void TDlgImportGeneMapperPanel::btnBrowseBinClick()
{
    const std::string path = ChooseFile();
    if (!path.empty())
        ReadBinFile(path);
}

void TDlgImportGeneMapperPanel::edtPanelEntered()
{
    const std::string path = edtPanel->text().trimmed().toStdString();
    // Leaving the edit without a change would otherwise read the file again, so a path the form
    // already holds is skipped, as is an empty one.
    if (!path.empty() && path != m_form.PanelPath)
        ReadPanelFile(path);
}

void TDlgImportGeneMapperPanel::edtBinEntered()
{
    const std::string path = edtBin->text().trimmed().toStdString();
    // Nothing is read while the bin path is read-only, even if Return is pressed in the edit.
    if (!m_form.BinPathReadOnly && !path.empty() && path != m_form.BinPath)
        ReadBinFile(path);
}

void TDlgImportGeneMapperPanel::ReadPanelFile(const std::string &path)
{
    edtPanel->setText(Q(path));
    // Hands over a bin path that was typed but not confirmed, so the form knows it when the panel
    // file is chosen.
    m_form.BinPath = edtBin->text().toStdString();
    m_form.PanelFileChosen(path);
    FillPanelList();
}

void TDlgImportGeneMapperPanel::ReadBinFile(const std::string &path)
{
    edtBin->setText(Q(path));
    // Unlike ReadPanelFile this touches only the bin side; the rows are shown again afterwards
    // because their bin counts and images may differ.
    m_form.BinFileChosen(path);
    FillPanelList();
}

// Sees the keys of both path edits before they do. Return and the keypad's Enter start the
// reading; other events go on to the base class.
bool TDlgImportGeneMapperPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && (watched == edtPanel || watched == edtBin)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == edtPanel)
                edtPanelEntered();
            else
                edtBinEntered();
            // Reporting the key as handled keeps it from the edit and from the default OK button,
            // which would close the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TDlgImportGeneMapperPanel::rdLoadBinClick()
{
    // The typed path is saved before the switch, so the form decides with the current text. Both
    // radio buttons come here, and the state of rdLoadBin alone says which one was chosen.
    m_form.BinPath = edtBin->text().toStdString();
    m_form.BinSourceClicked(rdLoadBin->isChecked());
    ShowBinSource();
    FillPanelList();
}

void TDlgImportGeneMapperPanel::ShowBinSource()
{
    edtBin->setReadOnly(m_form.BinPathReadOnly);
    QPalette palette = edtBin->palette();
    // A read-only line edit keeps its normal background in Qt, so it is given the button colour to
    // look inactive; the usual base colour is restored when typing is allowed again.
    palette.setColor(QPalette::Base, m_form.BinPathReadOnly ? QApplication::palette().color(QPalette::Button)
                                                            : QApplication::palette().color(QPalette::Base));
    edtBin->setPalette(palette);
    btnBrowseBin->setEnabled(m_form.BrowseBinEnabled);
}

std::vector<int> TDlgImportGeneMapperPanel::SelectedRows() const
{
    std::vector<int> rows;
    // Gives top-level positions, which are also indexes into the form's rows. Their order is that
    // of Qt's selection and need not be ascending.
    for (QTreeWidgetItem *item : lvPanels->selectedItems())
        rows.push_back(lvPanels->indexOfTopLevelItem(item));
    return rows;
}

void TDlgImportGeneMapperPanel::ReadTicks()
{
    // Bounded by both the list and the rows, so a moment when their lengths differ, as when the
    // form has new rows that are not yet shown, cannot index past either.
    for (int row = 0; row < lvPanels->topLevelItemCount() && row < static_cast<int>(m_form.Rows.size()); ++row)
        m_form.Rows[size_t(row)].Checked = lvPanels->topLevelItem(row)->checkState(0) == Qt::Checked;
}

void TDlgImportGeneMapperPanel::miSelectClick()
{
    // Ticks are taken over first, since the refill below shows the form's rows and would drop any
    // tick the form does not know of.
    ReadTicks();
    m_form.SetChecked(SelectedRows(), true);
    FillPanelList();
}

void TDlgImportGeneMapperPanel::miDeselectClick()
{
    ReadTicks();
    m_form.SetChecked(SelectedRows(), false);
    FillPanelList();
}

void TDlgImportGeneMapperPanel::miSelectAllClick()
{
    // No ReadTicks is needed here: every tick is about to be replaced.
    m_form.SetAllChecked(true);
    FillPanelList();
}

void TDlgImportGeneMapperPanel::miDeselectAllClick()
{
    m_form.SetAllChecked(false);
    FillPanelList();
}

void TDlgImportGeneMapperPanel::FillPanelList()
{
    // Raised before the first change to the list and lowered after the last one, to keep the
    // itemChanged handler quiet.
    m_filling = true;
    // Must be taken before clear, which deletes the items and the selection with them.
    std::vector<int> selected = SelectedRows();
    lvPanels->clear();
    for (const St_GMPanelRow &row : m_form.Rows) {
        auto *item = new QTreeWidgetItem(lvPanels);
        item->setText(0, Q(row.Caption));
        item->setText(1, Q(row.MarkersCount));
        item->setText(2, Q(row.BinsCount));
        item->setIcon(0, PanelImage(row.ImageIndex));
        item->setData(0, Qt::UserRole, row.PanelIndex);
        item->setData(0, ImageRole, row.ImageIndex);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, row.Checked ? Qt::Checked : Qt::Unchecked);
    }
    for (int row : selected)
        if (QTreeWidgetItem *item = lvPanels->topLevelItem(row))
            item->setSelected(true);
    m_filling = false;
    FitToPanelList();
}

// Each column as wide as its heading and its texts, and the dialog wide enough
// to show all three.
void TDlgImportGeneMapperPanel::FitToPanelList()
{
    // Adds up the widths that FitColumnToContents returns for the columns; WidthForContents then
    // turns the sum into the width of the whole list.
    int columns = 0;
    for (int c = 0; c < lvPanels->columnCount(); ++c)
        columns += FitColumnToContents(*lvPanels, c, ListColumnWidth);
    const QMargins margins = layout()->contentsMargins();
    const int list = WidthForContents(*lvPanels, columns);
    // The width grows with the list but never drops below 500: a list of 560 with margins of 11 on
    // each side gives 582, one of 400 gives 500. The height stays at 380, and the fixed size keeps
    // the user from resizing.
    setFixedSize(std::max(DialogWidth, list + margins.left() + margins.right()), DialogHeight);
}

// QDialog calls this for accept as well as for reject, so both ends are covered in one place. The
// ticks are read before Close, so that the form finishes with what the user last saw, and the
// dialog itself ends last.
void TDlgImportGeneMapperPanel::done(int result)
{
    ReadTicks();
    m_form.Close(result == QDialog::Accepted);
    QDialog::done(result);
}
