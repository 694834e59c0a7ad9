/*
 * Lists the edit history in a table and, when recovery is enabled, shows the value grid of the
 * selected record above it. Selecting a row tells the logic, which supplies the grid that
 * ShowValues draws; the popup menu marks a record for recovery and the list is drawn again. The
 * logic keeps the rows, the selection and the chosen record, so the tables are just a picture of
 * it. SetCurrentItem and FillHistory are called before the dialog runs, and m_suppress separates
 * selection changes made by code from those of the user.
 */
#include "security/ui/DlgShowEditHist.h"

#include "platform/widgets_qt/ContentsFit.h"

#include "security/ui/QtText.h"

#include <algorithm>

#include <QAction>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The order is shared by the header labels, the cells array in ShowRows and its table of widths; a
// new column has to be put at the same place in all of them.
enum { ColNumber, ColTime, ColOrganization, ColUser, ColOperation, ColModule, ColRecover, ColCount };

// The small image that marks the record chosen for recovery.
QIcon RecoverMarker()
{
    QPixmap pixmap(16, 16);
    // A new pixmap holds undefined pixels, so it has to be cleared before drawing.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 128, 0), 2.5));
    painter.drawPolyline(QPolygonF({QPointF(3, 8), QPointF(7, 12), QPointF(13, 4)}));
    return QIcon(pixmap);
}

// The parent owns the label, so the caller need not delete it.
QLabel *TitleBand(const QString &text, QWidget *parent)
{
    auto *band = new QLabel(text, parent);
    band->setFrameShape(QFrame::StyledPanel);
    band->setMinimumHeight(22);
    return band;
}

} // namespace

TDlgShowEditHist::TDlgShowEditHist(QWidget *owner, bool recoveryEnabled, std::vector<St_OperationHistoryItem *> records)
    : QDialog(owner), m_logic(recoveryEnabled, std::move(records))
{
    setWindowTitle("Show Edit History");
    setModal(true);

    Panel1 = new QWidget(this);
    Panel2 = TitleBand("  Current / Old Values:", Panel1);
    grdValues = new QTableWidget(ClEditHistoryLogic::GridRowCount, 1, Panel1);
    grdValues->horizontalHeader()->hide();
    grdValues->verticalHeader()->hide();
    grdValues->horizontalHeader()->setDefaultSectionSize(60);
    grdValues->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grdValues->verticalHeader()->setDefaultSectionSize(18);
    grdValues->setShowGrid(true);
    grdValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Room for three rows of 18 pixels, the frame at top and bottom, and 20 pixels over. With a
    // frame of 1 pixel that is 54 + 2 + 20 = 76.
    grdValues->setFixedHeight(3 * 18 + 2 * grdValues->frameWidth() + 20);
    auto *valuesLayout = new QVBoxLayout(Panel1);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    valuesLayout->addWidget(Panel2);
    valuesLayout->addWidget(grdValues);

    Panel3 = new QWidget(this);
    Panel4 = TitleBand("  Edit History List:", Panel3);
    btnRecover = new QPushButton("Recover", Panel4);
    btnRecover->hide();
    lvHistory = new QTableWidget(0, ColCount, Panel3);
    lvHistory->setHorizontalHeaderLabels({"", "Edit Time", "Organization", "User", "Operation", "Module", "Recover"});
    lvHistory->verticalHeader()->hide();
    lvHistory->setShowGrid(true);
    lvHistory->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvHistory->setSelectionMode(QAbstractItemView::SingleSelection);
    lvHistory->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvHistory->setContextMenuPolicy(Qt::CustomContextMenu);
    lvHistory->setWordWrap(false);
    lvHistory->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    auto *listLayout = new QVBoxLayout(Panel3);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(Panel4);
    listLayout->addWidget(lvHistory);

    PopupMenu1 = new QMenu(this);
    miRecoverOldValue = PopupMenu1->addAction("Recover Old Value");

    btnOk = new QPushButton("OK", this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton("Cancel", this);
    auto *panel5 = new QHBoxLayout;
    panel5->addStretch();
    panel5->addWidget(btnOk);
    panel5->addWidget(btnCancel);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Panel1);
    layout->addWidget(Panel3, 1);
    layout->addLayout(panel5);

    // Without recovery the values panel disappears and the list takes the whole height;
    // lvHistorySelectItem then skips filling the grid as well.
    if (!m_logic.IsRecoveryEnabled()) {
        btnRecover->hide();
        Panel1->hide();
    }

    connect(lvHistory, &QTableWidget::itemSelectionChanged, this, [this] { lvHistorySelectItem(); });
    connect(lvHistory, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) { PopupMenu1Popup(at); });
    connect(miRecoverOldValue, &QAction::triggered, this, [this] { miRecoverOldValueClick(); });
    connect(btnOk, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    resize(720, 420);
}

// The logic builds its rows first, and ShowRows only copies them.
void TDlgShowEditHist::FillHistory()
{
    m_logic.FillHistory();
    ShowRows();
}

void TDlgShowEditHist::ShowRows()
{
    // Changing the row count can change the selection, which must not reach the logic while the
    // table is half filled.
    m_suppress = true;
    const auto &rows = m_logic.GetRows();
    lvHistory->setUpdatesEnabled(false);
    lvHistory->setRowCount(static_cast<int>(rows.size()));
    // Made on the first call instead of at program start, because a pixmap needs a running GUI
    // application. Later calls and other dialogs reuse it.
    static const QIcon marker = RecoverMarker();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const St_EditHistoryRow &row = rows[static_cast<std::size_t>(r)];
        const QString cells[ColCount] = {QString::number(row.number), ToQt(row.time),      ToQt(row.organization),
                                         ToQt(row.user),              ToQt(row.operation), ToQt(row.module),
                                         ToQt(row.recover)};
        for (int c = 0; c < ColCount; ++c) {
            auto *item = new QTableWidgetItem(cells[c]);
            if (c == ColRecover)
                item->setTextAlignment(Qt::AlignCenter);
            if (c == ColNumber && row.marked)
                item->setIcon(marker);
            // The table takes ownership of the new item and deletes the one it replaces, so
            // repeated calls do not pile up items.
            lvHistory->setItem(r, c, item);
        }
    }
    // Each column at least its default width, wider when its texts need it.
    static const int widths[ColCount] = {40, 130, 120, 90, 120, 110, 55};
    for (int c = 0; c < ColCount; ++c)
        FitColumnToContents(*lvHistory, c, widths[c]);
    lvHistory->setUpdatesEnabled(true);
    m_suppress = false;
}

// A selected row yields one item per cell, all with the same row number, so the first is enough.
// An empty selection is passed on as -1, and the grid then keeps the values it last showed.
void TDlgShowEditHist::lvHistorySelectItem()
{
    if (m_suppress)
        return;
    const QList<QTableWidgetItem *> selected = lvHistory->selectedItems();
    m_logic.SelectRow(selected.isEmpty() ? -1 : selected.front()->row());
    if (m_logic.IsRecoveryEnabled() && m_logic.GetSelectedRow() >= 0)
        ShowValues();
}

// Needs a selected row, as its caller checks. The column count comes from the logic and can differ
// from one record to the next, so the items and widths are made anew.
void TDlgShowEditHist::ShowValues()
{
    const auto &grid = m_logic.GetGrid();
    const int columns = m_logic.GetColumnCount();
    grdValues->clearContents();
    grdValues->setColumnCount(columns);
    const QFontMetrics metrics(grdValues->font());
    // The cell's own margins come on top of the text width.
    const int margins = 2 * grdValues->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grdValues) + 4;
    for (int c = 0; c < columns; ++c) {
        // The width starts at 60 and grows only when a text does not fit, with 5 pixels to spare.
        // Texts needing 75, 78 and 82 take it to 80, leave it at 80, then take it to 87.
        int width = 60;
        for (int r = 0; r < ClEditHistoryLogic::GridRowCount; ++r) {
            const QString text = ToQt(grid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
            auto *item = new QTableWidgetItem(text);
            // grdValuesDrawCell: differing value columns stand out in red.
            if (m_logic.IsCellMarked(r, c))
                item->setBackground(Qt::red);
            grdValues->setItem(r, c, item);
            const int textWidth = metrics.horizontalAdvance(text) + margins;
            if (width < textWidth)
                width = textWidth + 5;
        }
        grdValues->setColumnWidth(c, width);
    }
}

// The position arrives in viewport coordinates, hence the mapping through the viewport and not the
// table. The menu entry is updated each time the menu opens, as the answer depends on the logic's
// present state.
void TDlgShowEditHist::PopupMenu1Popup(const QPoint &at)
{
    miRecoverOldValue->setEnabled(m_logic.CanRecover());
    PopupMenu1->popup(lvHistory->viewport()->mapToGlobal(at));
}

void TDlgShowEditHist::miRecoverOldValueClick()
{
    // Taken before the click is handled, so that the highlight can return to the same row whatever
    // the logic does with its selection.
    const int selected = m_logic.GetSelectedRow();
    m_logic.RecoverOldValueClicked();
    ShowRows();
    if (selected >= 0) {
        // ShowRows has cleared the flag at its end, so it is set again here; otherwise selectRow
        // could report the row to the logic as a new selection.
        m_suppress = true;
        lvHistory->selectRow(selected);
        m_suppress = false;
    }
}

// TryOk is asked for Accepted alone. When it refuses, the dialog stays open with its marks
// unchanged by this method.
void TDlgShowEditHist::done(int result)
{
    if (result == QDialog::Accepted && !m_logic.TryOk())
        return;
    QDialog::done(result);
}

St_ABT_RecoverableOperationHistoryItem *ShowEditHistory(
    const std::vector<St_ABT_RecoverableOperationHistoryItem *> &records,
    const St_ABT_RecoverableOperationHistoryItem *current)
{
    // A vector of derived pointers does not convert to a vector of base pointers, so the pointers
    // are copied one by one. The records themselves are not copied.
    std::vector<St_OperationHistoryItem *> list(records.begin(), records.end());
    TDlgShowEditHist dialog(nullptr, true, std::move(list));
    dialog.SetCurrentItem(current);
    dialog.FillHistory();
    St_ABT_RecoverableOperationHistoryItem *chosen = nullptr;
    // The choice is read only after OK, so a record marked before a cancel still gives null. It is
    // read while the dialog, a local object, still exists.
    if (dialog.exec() == QDialog::Accepted)
        chosen = dialog.GetChosenItem();
    return chosen;
}
