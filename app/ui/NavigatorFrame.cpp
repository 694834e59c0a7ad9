/*
 * Shows the navigator's project tree in a QTreeView and turns clicks, paging keys and menu
 * commands into calls on that navigator. RebuildTree makes one node per tree item and stores a
 * pointer to the item in it, which later lookups read back through ItemOf. Control runs both ways:
 * a new current node goes out through TreeViewChange to SelectItem, and a changed item comes in
 * through OnItemChanged to ItemChanged, which refreshes the node and may select it. Since nodes
 * hold plain pointers, the tree has to be rebuilt when the navigator replaces its items.
 */
#include "app/ui/NavigatorFrame.h"

#include "model/sample/Sample.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

constexpr int ItemRole = Qt::UserRole + 1;

// Reads back the pointer that UpdateNode stored under ItemRole. An invalid index or a node without
// that data, such as the "Untitled" placeholder, gives null, so callers test the result.
ClTreeItem *ItemOf(const QModelIndex &index)
{
    return static_cast<ClTreeItem *>(index.data(ItemRole).value<void *>());
}

// The 16 x 16 pictures of the tree, by image index.
QIcon MakeIcon(int index)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // Draws a sheet with a cut corner in the given colour, plus a blue tick when check is set.
    // ImageIndexOf picks the ticked pictures for open samples.
    const auto page = [&p](QColor fill, bool check) {
        QPainterPath path;
        path.moveTo(3.5, 1.5);
        path.lineTo(10.5, 1.5);
        path.lineTo(13.5, 4.5);
        path.lineTo(13.5, 14.5);
        path.lineTo(3.5, 14.5);
        path.closeSubpath();
        p.setPen(QPen(QColor(90, 90, 90), 1));
        p.setBrush(fill);
        p.drawPath(path);
        if (check) {
            p.setPen(QPen(QColor(0, 0, 200), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPolyline(QPolygonF({QPointF(5, 8.5), QPointF(7.5, 11.5), QPointF(12, 5)}));
        }
    };
    switch (index) {
    case 0:
        p.setPen(QPen(QColor(20, 80, 160), 1));
        p.setBrush(QColor(110, 170, 230));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(5, 1.5, 6, 13));
        p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
        break;
    case 1:
    case 2:
        p.setPen(QPen(QColor(150, 110, 20), 1));
        p.setBrush(QColor(240, 200, 90));
        p.drawRect(QRectF(1.5, 4.5, 13, 9));
        p.drawRect(QRectF(1.5, 2.5, 5, 2));
        // The open folder is the closed one with a lighter slanted front drawn over it, so both
        // share the first two rectangles.
        if (index == 2) {
            p.setBrush(QColor(252, 228, 150));
            p.drawPolygon(QPolygonF({QPointF(3.5, 7.5), QPointF(15.5, 7.5), QPointF(13.5, 13.5), QPointF(1.5, 13.5)}));
        }
        break;
    case 3: page(Qt::white, false); break;
    case 11: page(Qt::white, true); break;
    case 5: page(QColor(120, 200, 120), false); break;
    case 6: page(QColor(120, 200, 120), true); break;
    case 7: page(QColor(245, 220, 80), false); break;
    case 8: page(QColor(245, 220, 80), true); break;
    case 9: page(QColor(230, 110, 100), false); break;
    case 10: page(QColor(230, 110, 100), true); break;
    case 12:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(210, 30, 30));
        p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
        p.setBrush(Qt::white);
        p.drawRect(QRectF(4, 6.5, 8, 3));
        break;
    // An index without a case, such as 4, leaves the pixmap fully transparent.
    default: break;
    }
    return QIcon(pixmap);
}

// Builds the whole set on the first call and keeps it for the rest of the run. QPixmap needs a
// running QApplication, so this must not be called during static initialisation. The index has to
// lie in 0 to 12; ImageIndexOf and the literal indexes used here stay in that range.
const QIcon &Icon(int index)
{
    static std::vector<QIcon> icons = [] {
        std::vector<QIcon> list;
        for (int i = 0; i <= 12; ++i)
            list.push_back(MakeIcon(i));
        return list;
    }();
    return icons[static_cast<std::size_t>(index)];
}

// Bold for the reference ladder, colours by sample type, the group number in
// front of the row when samples are grouped.
class ClTreeDelegate : public QStyledItemDelegate {
public:
    ClTreeDelegate(QObject *parent, std::function<bool()> grouped)
        : QStyledItemDelegate(parent), m_grouped(std::move(grouped))
    {
    }

    // Only sample rows get the special drawing; other rows, and nodes without an item, go to the
    // base class. The colours and the font go into a copy of the option, because the option passed
    // in is const.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const ClTreeItem *item = ItemOf(index);
        const ClSample *sample =
            item && item->Kind == ItemKind_Sample ? static_cast<const ClSample *>(item->Data) : nullptr;
        if (!sample) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem styled(option);
        // Has to come before the font and palette changes, since it fills the option from the
        // model and could replace a font set earlier.
        initStyleOption(&styled, index);
        // A sample that is its own reference is the reference ladder of its group of samples.
        if (sample->ReferenceSample == sample)
            styled.font.setBold(true);
        const bool selected = option.state & QStyle::State_Selected;
        QColor colour;
        switch (sample->Status.SampleType) {
        // A selected ladder turns yellow, while the control colours stay the same whether selected
        // or not.
        case SampleType_Ladder: colour = selected ? QColor(255, 255, 0) : QColor(0, 0, 255); break;
        case SampleType_PositiveControl: colour = QColor(0, 128, 0); break;
        case SampleType_NegativeControl: colour = QColor(255, 0, 0); break;
        default: break;
        }
        // Both roles are set because the style takes HighlightedText for a selected row and Text
        // for the others. An invalid colour means that the sample type keeps the normal palette.
        if (colour.isValid()) {
            styled.palette.setColor(QPalette::Text, colour);
            styled.palette.setColor(QPalette::HighlightedText, colour);
        }
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &styled, painter, widget);
        // GroupNumber counts from zero and a negative value means no number is drawn, so group 0
        // appears as 1. The text starts at x = 2 of the viewport and not at the row's indentation,
        // which puts the numbers in one column at the left edge.
        if (m_grouped && m_grouped() && sample->GroupInfo.GroupNumber >= 0) {
            painter->save();
            painter->setFont(styled.font);
            const QFontMetrics metrics(styled.font);
            painter->drawText(QPoint(2, option.rect.top() + 1 + metrics.ascent()),
                              QString::number(sample->GroupInfo.GroupNumber + 1));
            painter->restore();
        }
    }

private:
    std::function<bool()> m_grouped;
};

QLabel *MakeLink(const QString &caption, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    QFont font("MS Sans Serif");
    font.setPixelSize(12);
    font.setUnderline(true);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, Qt::blue);
    label->setPalette(palette);
    label->setCursor(Qt::PointingHandCursor);
    return label;
}

} // namespace

TNavigatorFrame::TNavigatorFrame(QWidget *parent) : QWidget(parent)
{
    resize(205, 403);
    TreeView = new QTreeView(this);
    Model = new QStandardItemModel(this);
    TreeView->setModel(Model);
    TreeView->setHeaderHidden(true);
    TreeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    TreeView->header()->setStretchLastSection(false);
    TreeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView->setIndentation(19);
    TreeView->setRootIsDecorated(true);
    // A double click is left to TreeViewDblClick, which passes it to the navigator, so it must not
    // fold the node as well.
    TreeView->setExpandsOnDoubleClick(false);
    TreeView->setFrameShape(QFrame::NoFrame);
    TreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    // The lambda asks the current navigator at each paint, so the delegate can stay in place when
    // SetNavigator changes or clears m_navigator.
    TreeView->setItemDelegate(new ClTreeDelegate(this, [this] { return m_navigator && m_navigator->IsGrouped(); }));
    TreeView->installEventFilter(this);

    auto *panel = new QWidget(this);
    panel->setFixedHeight(27);
    auto *links = new QHBoxLayout(panel);
    links->setContentsMargins(35, 0, 0, 0);
    links->setSpacing(20);
    lbPageUp = MakeLink("Page Up", panel);
    lbPageDown = MakeLink("Page Down", panel);
    links->addWidget(lbPageUp);
    links->addWidget(lbPageDown);
    links->addStretch();
    lbPageUp->installEventFilter(this);
    lbPageDown->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(TreeView);
    layout->addWidget(panel);

    PopupMenu1 = new QMenu(this);
    miSelectPage = PopupMenu1->addAction("Select &Page");
    miSelectNextGroup = PopupMenu1->addAction("Select Next Group");
    miSelectAll = PopupMenu1->addAction("Select &Max");
    miUnselectAll = PopupMenu1->addAction("&De-select All");
    // The sort submenu has no visible entry; its commands stay reachable.
    miSort = PopupMenu1->addMenu("Sort");
    miSort->menuAction()->setVisible(false);
    miSortAscend = miSort->addAction("Ascend");
    miSortDescend = miSort->addAction("Descend");
    connect(miSortAscend, &QAction::triggered, this, [this] { SortStageGroup(true); });
    connect(miSortDescend, &QAction::triggered, this, [this] { SortStageGroup(false); });
    miSearchFile = PopupMenu1->addAction("Search File");
    miSearchFile->setShortcut(QKeySequence("Ctrl+F"));
    miSearchFile->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the frame itself makes Ctrl+F work while the popup menu is closed, as
    // long as the focus is in the frame or one of its children.
    addAction(miSearchFile);

    connect(miSelectPage, &QAction::triggered, this, [this] {
        if (m_navigator)
            SelectPage(*m_navigator, GetSelectedItem());
    });
    // Runs the same path as Ctrl+Page Down, so the menu entry and the key cannot drift apart.
    connect(miSelectNextGroup, &QAction::triggered, this,
            [this] { TreeViewKeyDown(Qt::Key_PageDown, Qt::ControlModifier); });
    connect(miSelectAll, &QAction::triggered, this, [this] {
        if (m_navigator)
            SelectAll(*m_navigator, GetSelectedItem());
    });
    connect(miUnselectAll, &QAction::triggered, this, [this] {
        if (m_navigator)
            UnselectAll(*m_navigator, GetSelectedItem());
    });
    connect(miSearchFile, &QAction::triggered, this, [this] {
        if (m_navigator)
            SearchFile(*m_navigator, GetSelectedItem(), m_fileSearch);
    });
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
    connect(TreeView, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &at) { PopupMenu1->popup(TreeView->viewport()->mapToGlobal(at)); });
    // The selection model is created by setModel, so this connection has to follow that call.
    // Setting another model later would need a new connection.
    connect(TreeView->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { TreeViewChange(); });
    connect(TreeView, &QTreeView::doubleClicked, this, [this] { TreeViewDblClick(); });
    // Swaps the folder picture of a stage below a root to the open one; the collapsed handler
    // below swaps it back. UpdateNode makes the same choice from isExpanded, so a later refresh
    // keeps the picture.
    connect(TreeView, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (index.parent().isValid())
            if (const ClTreeItem *item = ItemOf(index); item && item->Kind == ItemKind_Stage)
                Model->itemFromIndex(index)->setIcon(Icon(2));
    });
    connect(TreeView, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (index.parent().isValid())
            if (const ClTreeItem *item = ItemOf(index); item && item->Kind == ItemKind_Stage)
                Model->itemFromIndex(index)->setIcon(Icon(1));
    });
    // No navigator is set yet, so this first call puts up the "Untitled" node.
    RebuildTree();
}

TNavigatorFrame::~TNavigatorFrame() = default;

// Takes a plain pointer and does not own the navigator. Null is allowed and brings the tree back
// to the "Untitled" node. The callback is set before the rebuild, so changes reported from then on
// arrive in ItemChanged.
void TNavigatorFrame::SetNavigator(ClNavigatable *navigator)
{
    m_navigator = navigator;
    if (navigator)
        navigator->OnItemChanged = [this](ClTreeItem *item) { ItemChanged(item); };
    RebuildTree();
}

// Throws away all nodes and builds them anew from a copy of the navigator's tree. The last child
// of the last root that has children becomes the current node and is expanded, so with roots
// holding 2 and 3 children the third child of the second root is chosen. Without a navigator, or
// when CopyTree returns false, one "Untitled" node without an item is shown.
void TNavigatorFrame::RebuildTree()
{
    // Clearing the model and setting the current index both can emit currentChanged. The flag
    // makes TreeViewChange ignore that, so a rebuild does not reach the navigator as a user's
    // selection.
    m_rebuilding = true;
    Model->clear();
    ClPointerArray<ClTreeItem> copy;
    QStandardItem *selected = nullptr;
    if (m_navigator && m_navigator->CopyTree(copy)) {
        for (const ClTreeItem *root : copy.GetVector()) {
            QStandardItem *node = AddNodeTree(nullptr, *root);
            TreeView->expand(node->index());
            if (node->rowCount())
                selected = node->child(node->rowCount() - 1);
        }
    } else {
        auto *node = new QStandardItem(Icon(0), "Untitled");
        node->setEditable(false);
        Model->appendRow(node);
    }
    if (selected) {
        TreeView->setCurrentIndex(selected->index());
        if (selected->parent())
            TreeView->expand(selected->parent()->index());
        TreeView->expand(selected->index());
    }
    m_rebuilding = false;
}

// Adds one node for the copied item, then its children by recursion, and keeps their order. A null
// parent makes a top-level node.
QStandardItem *TNavigatorFrame::AddNodeTree(QStandardItem *parent, const ClTreeItem &copy)
{
    auto *node = new QStandardItem;
    node->setEditable(false);
    if (parent)
        parent->appendRow(node);
    else
        Model->appendRow(node);
    // The node must already be in the model here, because UpdateNode asks the view whether its
    // index is expanded. In the copied tree Data leads to the navigator's own item, and that
    // pointer is what the node keeps, not the address of the copy. In a sample's own item Data
    // leads to the ClSample instead.
    UpdateNode(node, static_cast<ClTreeItem *>(copy.Data));
    for (const ClTreeItem *child : copy.Children.GetVector())
        AddNodeTree(node, *child);
    return node;
}

// Roots and stages have a fixed picture; other kinds go by state and by whether they are open. A
// passed sample gives 5 when closed and 6 when open, and a disabled one gives 12 either way. A
// stage gives the closed folder 1, which UpdateNode changes to 2 for an expanded node.
int TNavigatorFrame::ImageIndexOf(const ClTreeItem &item)
{
    switch (item.Kind) {
    case ItemKind_Root: return 0;
    case ItemKind_Stage: return 1;
    default: break;
    }
    switch (item.State) {
    case ItemState_Raw: return item.Open ? 11 : 3;
    case ItemState_Passed: return item.Open ? 6 : 5;
    case ItemState_Check: return item.Open ? 8 : 7;
    case ItemState_Disabled: return 12;
    default: return item.Open ? 10 : 9;
    }
}

void TNavigatorFrame::UpdateNode(QStandardItem *node, ClTreeItem *item)
{
    if (!node || !item)
        return;
    node->setText(QString::fromStdString(item->Prefix + item->Text));
    node->setData(QVariant::fromValue(static_cast<void *>(item)), ItemRole);
    // Kinds valued above ItemKind_Sample show text without a picture, so this test depends on the
    // order of the enumerators.
    if (item->Kind <= ItemKind_Sample) {
        int image = ImageIndexOf(*item);
        if (item->Kind == ItemKind_Stage && TreeView->isExpanded(node->index()))
            image = 2;
        node->setIcon(Icon(image));
    }
}

// Searches depth first with its own stack. Rows are pushed from last to first, so nodes are
// visited in the order shown on screen and the first match wins. A null item equals what ItemOf
// returns for a node without data, which is why ItemChanged deals with null before it comes here.
QStandardItem *TNavigatorFrame::FindNode(const ClTreeItem *item) const
{
    std::vector<QStandardItem *> stack;
    for (int r = Model->rowCount() - 1; r >= 0; --r)
        stack.push_back(Model->item(r));
    while (!stack.empty()) {
        QStandardItem *node = stack.back();
        stack.pop_back();
        if (ItemOf(node->index()) == item)
            return node;
        for (int r = node->rowCount() - 1; r >= 0; --r)
            stack.push_back(node->child(r));
    }
    return nullptr;
}

// Making a node current emits currentChanged, so outside a rebuild a real change of node also
// reaches the navigator through TreeViewChange.
void TNavigatorFrame::SelectNode(QStandardItem *node)
{
    if (node)
        TreeView->setCurrentIndex(node->index());
}

// With an item, refreshes its node and usually selects it; a sample is selected only if the flag
// for its present state, SelectOnOpen or SelectOnClose, is set. An item without a node is ignored.
// A null item means that anything may have changed: all nodes are refreshed and the selection
// stays where it is.
void TNavigatorFrame::ItemChanged(ClTreeItem *item)
{
    if (item) {
        QStandardItem *node = FindNode(item);
        if (!node)
            return;
        UpdateNode(node, item);
        if (item->Kind != ItemKind_Sample || (item->Open ? SelectOnOpen : SelectOnClose))
            SelectNode(node);
        return;
    }
    std::vector<QStandardItem *> stack;
    for (int r = 0; r < Model->rowCount(); ++r)
        stack.push_back(Model->item(r));
    while (!stack.empty()) {
        QStandardItem *node = stack.back();
        stack.pop_back();
        if (ClTreeItem *held = ItemOf(node->index()))
            UpdateNode(node, held);
        for (int r = 0; r < node->rowCount(); ++r)
            stack.push_back(node->child(r));
    }
}

ClTreeItem *TNavigatorFrame::GetSelectedItem() const
{
    const QModelIndex current = TreeView->currentIndex();
    return current.isValid() ? ItemOf(current) : nullptr;
}

ClSample *TNavigatorFrame::GetSelectedSample() const
{
    const ClTreeItem *item = GetSelectedItem();
    return item && item->Kind == ItemKind_Sample ? static_cast<ClSample *>(item->Data) : nullptr;
}

// With false, changes to samples still refresh their nodes but no longer move the selection. Roots
// and stages are not affected by these flags.
void TNavigatorFrame::SetTreeUpdates(bool follow) { SelectOnOpen = SelectOnClose = follow; }

int TNavigatorFrame::CountOpen(std::vector<ClTreeItem *> *list) const
{
    return CountOpenItems(GetSelectedItem(), list);
}

// The second argument of SelectItem is 0 for a plain selection and 1 for a double click or the
// Enter key.
void TNavigatorFrame::TreeViewChange()
{
    if (m_rebuilding || !m_navigator)
        return;
    if (ClTreeItem *item = GetSelectedItem())
        m_navigator->SelectItem(item, 0);
}

void TNavigatorFrame::TreeViewDblClick()
{
    if (!m_navigator)
        return;
    if (ClTreeItem *item = GetSelectedItem()) {
        m_navigator->SelectItem(item, 1);
        // Refreshes the node after the call, so that text and icon show what SelectItem changed in
        // the item.
        UpdateNode(Model->itemFromIndex(TreeView->currentIndex()), item);
    }
}

bool TNavigatorFrame::TreeViewKeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    En_PageKey page;
    switch (key) {
    case Qt::Key_PageUp: page = En_PageKey::PageUp; break;
    case Qt::Key_PageDown: page = En_PageKey::PageDown; break;
    case Qt::Key_Home: page = En_PageKey::Home; break;
    case Qt::Key_End: page = En_PageKey::End; break;
    default: return false;
    }
    ClTreeItem *selected = GetSelectedItem();
    // A paging key counts as consumed even with nothing to page, which keeps the tree view from
    // applying its own meaning of that key.
    if (!m_navigator || !selected)
        return true;
    // Samples closed while paging report back through ItemChanged. With the flag off they do not
    // pull the selection to themselves, so it can follow the samples that are opened.
    SelectOnClose = false;
    PageByKey(*m_navigator, selected, page, modifiers & Qt::ControlModifier);
    SelectOnClose = true;
    return true;
}

// Reorders nodes in the view only; the navigator's own tree keeps its order, so the next
// RebuildTree brings that back. Nothing is moved when the selection has no stage group or the
// group has no node.
void TNavigatorFrame::SortStageGroup(bool ascending)
{
    SortAscending = ascending;
    const ClTreeItem *group = StageGroupOf(GetSelectedItem());
    QStandardItem *node = group ? FindNode(group) : nullptr;
    if (!node)
        return;
    // Read before the rows are taken out, since the current index moves when its row leaves the
    // model. The item pointer stays usable and finds the node again afterwards.
    const ClTreeItem *selected = GetSelectedItem();
    std::vector<QList<QStandardItem *>> rows;
    while (node->rowCount() > 0)
        rows.push_back(node->takeRow(0));
    // takeRow hands the nodes over without deleting them, and appendRow below gives them back to
    // the parent. The stable sort keeps nodes with equal texts in their former order.
    std::stable_sort(rows.begin(), rows.end(), [ascending](const QList<QStandardItem *> &a, const QList<QStandardItem *> &b) {
        return NodeTextLess(a.front()->text().toStdString(), b.front()->text().toStdString(), ascending);
    });
    for (QList<QStandardItem *> &row : rows)
        node->appendRow(row);
    SelectNode(FindNode(selected));
}

// Runs each time the menu is about to show, so the entries match the selection of that moment.
void TNavigatorFrame::PopupMenu1Popup()
{
    const ClTreeItem *item = GetSelectedItem();
    const bool onStageOrSample = item && (item->Kind == ItemKind_Stage || item->Kind == ItemKind_Sample);
    miSelectPage->setEnabled(onStageOrSample);
    miSelectAll->setEnabled(onStageOrSample);
    miUnselectAll->setEnabled(onStageOrSample);
    miSort->setEnabled(onStageOrSample);
}

bool TNavigatorFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == TreeView && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            TreeViewDblClick();
            // Returning false lets the tree view receive the Enter key too, after the item has
            // been handled.
            return false;
        }
        if (TreeViewKeyDown(key->key(), key->modifiers()))
            return true;
    }
    // A click on a link acts as its key and takes the held modifiers along, so Ctrl with "Page
    // Down" does what Ctrl+Page Down does.
    if ((watched == lbPageUp || watched == lbPageDown) && event->type() == QEvent::MouseButtonRelease) {
        TreeViewKeyDown(watched == lbPageUp ? Qt::Key_PageUp : Qt::Key_PageDown, QApplication::keyboardModifiers());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
