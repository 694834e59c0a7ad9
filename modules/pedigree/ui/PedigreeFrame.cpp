/*
 * Shows one family's graph in a scrollable paint box and turns mouse events into a hovered person,
 * selected persons and a floating list of marker names. The paint box forwards its events to the
 * frame, where NodeAt finds the symbol and SetHoverNode stores it, tells the owner and updates the
 * list. DrawTree builds a fresh drawing from the graph, the offsets and m_hover, and serves both
 * the screen and the saved image. UpdateSize has to run after the graph or the frame size changes,
 * because painting and hit testing share its offsets. m_hover points into the graph, so it must be
 * cleared before its node goes. The owner's callbacks may be unset and are tested before each
 * call.
 */
#include "modules/pedigree/ui/PedigreeFrame.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/PedigreeModel.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"
#include "views/chart/ChartPicture.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

constexpr int SymbolSize = 30;
constexpr int TitleHeight = 20;
// Used both for the row height in the lists' style sheet and for the panel height worked out in
// ShowMarkerList, so the two stay in step.
constexpr int ItemHeight = 13;

// Unpacks red from the high byte, then green, then blue: 0xFF8000 gives 255, 128, 0. Bits above
// the lower 24 are ignored.
QColor Colour(uint32_t rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Built from two corner points, so QRect counts both edges as inside: left 10 and right 40 give a
// width of 31, not 30.
QRect RectOf(const St_PedRect &r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

QLabel *MakeTitle(const char *text, QWidget *parent)
{
    auto *title = new QLabel(text, parent);
    title->setFixedHeight(TitleHeight);
    // Without the automatic fill the white set in the palette below would not be painted.
    title->setAutoFillBackground(true);
    QPalette palette = title->palette();
    palette.setColor(QPalette::Window, Qt::white);
    title->setPalette(palette);
    QFont font = title->font();
    font.setBold(true);
    title->setFont(font);
    title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return title;
}

QListWidget *MakeMarkerList(QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setFrameShape(QFrame::NoFrame);
    list->setUniformItemSizes(true);
    list->setStyleSheet(QStringLiteral("QListWidget::item { height: %1px; }").arg(ItemHeight));
    return list;
}

} // namespace

// Created without a parent; the frame hands it to its scroll area, which then owns it.
TPedPaintBox::TPedPaintBox(TPedigreeFrame &frame) : QWidget(nullptr), m_frame(frame)
{
    // Without tracking, Qt sends move events only while a button is held, and hovering would find
    // no one.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
}

void TPedPaintBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    m_frame.DrawTree(painter);
}

void TPedPaintBox::mousePressEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_frame.PaintBoxMouseDown(p.x(), p.y(), event->button(), event->modifiers(), false);
}

void TPedPaintBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_frame.PaintBoxMouseDown(p.x(), p.y(), event->button(), event->modifiers(), true);
}

void TPedPaintBox::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    m_frame.PaintBoxMouseMove(p.x(), p.y());
}

void TPedPaintBox::contextMenuEvent(QContextMenuEvent *event)
{
    // Moves the hover to the clicked point first, because the menu works on the hovered node.
    m_frame.PaintBoxMouseMove(event->pos().x(), event->pos().y());
    m_frame.PaintBoxContextMenu(event->globalPos());
}

void TPedPaintBox::dragEnterEvent(QDragEnterEvent *event)
{
    // Accepts whatever enters, since Qt sends move events only after an accepted enter. The real
    // decision is made for each position in dragMoveEvent.
    event->acceptProposedAction();
}

void TPedPaintBox::dragMoveEvent(QDragMoveEvent *event)
{
    const QPoint p = event->position().toPoint();
    if (m_frame.PaintBoxDragOver(event->source(), p.x(), p.y()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TPedPaintBox::dropEvent(QDropEvent *event)
{
    const QPoint p = event->position().toPoint();
    // Asks again at the drop point, so that PaintBoxDragDrop runs only for a source and position
    // the frame accepts.
    if (!m_frame.PaintBoxDragOver(event->source(), p.x(), p.y())) {
        event->ignore();
        return;
    }
    m_frame.PaintBoxDragDrop(event->source(), p.x(), p.y());
    event->acceptProposedAction();
}

// Paints in layers: outline and fill, the red cross of a deceased person, then the label on top.
// Shape decides by exclusion, so a value that is neither Circle nor Square gets both the rectangle
// and the ellipse.
void PaintPedSymbol(QPainter &painter, const St_PedSymbol &symbol)
{
    const QRect r = RectOf(symbol.rect);
    painter.setPen(QPen(Colour(symbol.penColour), symbol.penWidth, Qt::SolidLine));
    switch (symbol.fill) {
    case En_PedFill::White:
        painter.setBrush(Qt::white);
        break;
    case En_PedFill::Hatched:
        painter.setBrush(QBrush(Qt::black, Qt::FDiagPattern));
        break;
    case En_PedFill::None:
        painter.setBrush(Qt::NoBrush);
        break;
    }
    if (symbol.shape != En_PedShape::Circle)
        painter.drawRect(r);
    if (symbol.shape != En_PedShape::Square)
        painter.drawEllipse(r);
    if (symbol.deceased) {
        painter.setPen(QPen(Qt::red, 2));
        painter.drawLine(r.topLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomLeft());
    }
    painter.setPen(Colour(symbol.labelColour));
    painter.setBrush(Qt::NoBrush);
    const QString label = QString::fromStdString(symbol.label);
    const QFontMetrics metrics = painter.fontMetrics();
    const int width = metrics.horizontalAdvance(label);
    const int height = metrics.height();
    // Centres the label on the symbol by its measured size, so a label wider than the symbol
    // sticks out equally on both sides.
    painter.drawText(QRect(symbol.rect.CentreX() - width / 2, symbol.rect.CentreY() - height / 2, width, height),
                     Qt::AlignCenter, label);
    // drawText with a point takes the baseline, so the ascent is added to the wanted top of the
    // text. With top 100, height 14 and ascent 11 the baseline is 104 and the question mark spans
    // about 93 to 107, centred on the symbol's top right corner.
    if (symbol.suspectMark)
        painter.drawText(QPoint(symbol.rect.right, symbol.rect.top - height / 2 + metrics.ascent()), "?");
    painter.setPen(Qt::black);
}

void PaintPedDrawing(QPainter &painter, const St_PedDrawing &drawing)
{
    // Symbols go first, so the connecting lines are painted over them where they meet.
    for (const St_PedSymbol &symbol : drawing.symbols)
        PaintPedSymbol(painter, symbol);
    for (const St_PedSegment &segment : drawing.segments) {
        painter.setPen(QPen(Colour(segment.colour), 1, segment.dotted ? Qt::DotLine : Qt::SolidLine));
        painter.drawLine(segment.x1, segment.y1, segment.x2, segment.y2);
    }
}

TPedigreeFrame::TPedigreeFrame(QWidget *parent, const std::vector<ClSample *> *frameSamples)
    : QWidget(parent), graph(2, 2), samples(frameSamples)
{
    QFont font("Times New Roman");
    font.setPixelSize(11);
    setFont(font);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Scroll = new QScrollArea(this);
    Scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area must not stretch the box, because UpdateSize sets its size from the drawing.
    Scroll->setWidgetResizable(false);
    PedPaintBox = new TPedPaintBox(*this);
    Scroll->setWidget(PedPaintBox);
    layout->addWidget(Scroll);

    // A child of the paint box outside any layout: it scrolls with the drawing, and ShowMarkerList
    // can place it in the same pixels as the symbols.
    pnlMarkerList = new QWidget(PedPaintBox);
    pnlMarkerList->setAutoFillBackground(true);
    auto *markerLayout = new QVBoxLayout(pnlMarkerList);
    markerLayout->setContentsMargins(0, 0, 0, 0);
    markerLayout->setSpacing(0);
    pnlConflict = new QWidget(pnlMarkerList);
    auto *conflictLayout = new QVBoxLayout(pnlConflict);
    conflictLayout->setContentsMargins(0, 0, 0, 0);
    conflictLayout->setSpacing(0);
    pnlTitle1 = MakeTitle("Conflicts:", pnlConflict);
    lstConflictList = MakeMarkerList(pnlConflict);
    conflictLayout->addWidget(pnlTitle1);
    conflictLayout->addWidget(lstConflictList);
    pnlEmpty = new QWidget(pnlMarkerList);
    auto *emptyLayout = new QVBoxLayout(pnlEmpty);
    emptyLayout->setContentsMargins(0, 0, 0, 0);
    emptyLayout->setSpacing(0);
    pnlTitle2 = MakeTitle("Suspect:", pnlEmpty);
    lstEmptyList = MakeMarkerList(pnlEmpty);
    emptyLayout->addWidget(pnlTitle2);
    emptyLayout->addWidget(lstEmptyList);
    markerLayout->addWidget(pnlConflict);
    markerLayout->addWidget(pnlEmpty);
    pnlMarkerList->hide();
    connect(lstConflictList, &QListWidget::itemClicked, this, [this] { ListViewClick(lstConflictList); });
    connect(lstEmptyList, &QListWidget::itemClicked, this, [this] { ListViewClick(lstEmptyList); });

    PopupMenu1 = new QMenu(this);
}

TPedigreeFrame::~TPedigreeFrame()
{
    // The graph is destroyed after this body, and later than OnSelectNode, which is declared after
    // it. The handler captures this frame, so a node deleted at that stage would reach members
    // that are already gone.
    graph.OnNodeDeleting = nullptr;
}

// The plain frame edits nothing and reports no change; an editing frame overrides this.
bool TPedigreeFrame::EditNode(const std::vector<ClSample *> *, St_GraphNode *, int, ClPedGraph *)
{
    return false;
}

// The first sample's panel stands for the whole frame when marker names and numbers are matched.
// Null when there is no list, no sample in it or a null first entry, and also when that sample has
// no panel.
const ClPanel *TPedigreeFrame::FirstPanel() const
{
    if (!samples || samples->empty() || !samples->front())
        return nullptr;
    return samples->front()->Panel;
}

void TPedigreeFrame::SetPedigree(ClPedigree *pedigree)
{
    // Drops the hover before the graph is refilled, so that nothing here still points at a node of
    // the previous family.
    m_hover = nullptr;
    pnlMarkerList->hide();
    graph.SetSpacing(SymbolSize, SymbolSize);
    graph.SetPedigree(pedigree);
    graph.Arrange();
    // Runs while the node still exists: it is deselected, which tells the owner to let go of it,
    // and the hover is cleared if it was there. No repaint is asked for. A node of another type
    // becomes null in the cast, and SelectNode ignores null.
    graph.OnNodeDeleting = [this](St_IndNode *node) {
        SelectNode(dynamic_cast<St_GraphNode *>(node), false, false);
        if (node == m_hover)
            m_hover = nullptr;
    };
    RefreshView();
}

void TPedigreeFrame::RefreshView()
{
    UpdateSize();
    PedPaintBox->update();
}

// Takes the offsets and the box size from one placement, so a click is tested against the same
// positions that were painted.
void TPedigreeFrame::UpdateSize()
{
    const St_PedPlacement placement = PlacePedDrawing(graph.GetWidth(), graph.GetHeight(), width(), height());
    offsetX = placement.offsetX;
    offsetY = placement.offsetY;
    PedPaintBox->resize(placement.width, placement.height);
}

void TPedigreeFrame::resizeEvent(QResizeEvent *event)
{
    // The placement depends on the frame's width and height, so it is worked out anew after each
    // resize.
    QWidget::resizeEvent(event);
    RefreshView();
}

St_PedDrawing TPedigreeFrame::GetDrawing() const
{
    return BuildPedDrawing(graph, offsetX, offsetY, m_hover);
}

void TPedigreeFrame::DrawTree(QPainter &painter) const
{
    // Sets the font explicitly, because a painter on an image does not start with the paint box's
    // font and the exported labels would differ from the screen.
    painter.setFont(PedPaintBox->font());
    PaintPedDrawing(painter, GetDrawing());
}

St_GraphNode *TPedigreeFrame::NodeAt(int x, int y) const
{
    return PedNodeAt(graph, x, y, offsetX, offsetY);
}

void TPedigreeFrame::SetHoverNode(St_GraphNode *node)
{
    if (node == m_hover)
        return;
    // Repaints only if an unselected node gains or loses the hover; moving from a selected node to
    // empty ground paints nothing. The update is only queued here, so the paint already sees the
    // new m_hover.
    if ((m_hover && !m_hover->selected) || (node && !node->selected))
        PedPaintBox->update();
    // Stored before the callback and ShowMarkerList, which both may read the new hover node.
    m_hover = node;
    if (OnHoverNode)
        OnHoverNode(node);
    ShowMarkerList();
}

// Calls OnSelectNode even if the state does not change, and passes repaint on so that the owner
// can hold back its own redraw too. A null node is ignored.
void TPedigreeFrame::SelectNode(St_GraphNode *node, bool value, bool repaint)
{
    if (!node)
        return;
    node->selected = value ? 1 : 0;
    if (OnSelectNode)
        OnSelectNode(node, repaint);
    if (repaint)
        PedPaintBox->update();
}

St_GraphNode *TPedigreeFrame::FindNodeBySample(const ClSample *sample) const
{
    return FindPedNodeBySample(graph, sample);
}

St_PedPerson *TPedigreeFrame::FindPersonBySample(const ClSample *sample) const
{
    St_GraphNode *node = FindNodeBySample(sample);
    return node ? node->person : nullptr;
}

// Changes the mark without calling OnSelectNode, so an owner that answers a selection by calling
// this does not start a loop. Nothing happens if the sample has no node or the state already
// matches.
void TPedigreeFrame::SelectNodeBySample(const ClSample *sample, bool value)
{
    St_GraphNode *node = FindNodeBySample(sample);
    if (!node || (node->selected != 0) == value)
        return;
    node->selected = value ? 1 : 0;
    PedPaintBox->update();
}

void TPedigreeFrame::RefreshHoverFromMouse()
{
    const QPoint p = PedPaintBox->mapFromGlobal(QCursor::pos());
    if (!PedPaintBox->rect().contains(p))
        PaintBoxMouseMove(p.x(), p.y());
}

void TPedigreeFrame::ShowMarkerList()
{
    if (!m_hover) {
        pnlMarkerList->hide();
        return;
    }
    if (!m_hover->conflict && !m_hover->suspect)
        return;
    lstConflictList->clear();
    lstEmptyList->clear();
    const St_PedMarkerLists lists = CollectPedMarkerLists(*m_hover, FirstPanel());
    int width = 0;
    for (const std::string &title : lists.conflicts) {
        lstConflictList->addItem(QString::fromStdString(title));
        width = std::max(width, lstConflictList->fontMetrics().horizontalAdvance(QString::fromStdString(title)));
    }
    for (const std::string &title : lists.suspects) {
        lstEmptyList->addItem(QString::fromStdString(title));
        width = std::max(width, lstEmptyList->fontMetrics().horizontalAdvance(QString::fromStdString(title)));
    }
    // Keeps the panel at least 75 pixels wide: a widest name of 40 gives 75, one of 90 gives 100.
    width = std::max(width, 65) + 10;
    // Three conflicts give 3 * 13 + 20 + 8 = 67 pixels; an empty list gives 0, which also hides
    // its title below.
    const int conflictHeight =
        lists.conflicts.empty() ? 0 : static_cast<int>(lists.conflicts.size()) * ItemHeight + TitleHeight + 8;
    const int emptyHeight =
        lists.suspects.empty() ? 0 : static_cast<int>(lists.suspects.size()) * ItemHeight + TitleHeight + 8;
    pnlConflict->setVisible(conflictHeight > 0);
    pnlConflict->setFixedHeight(conflictHeight);
    pnlEmpty->setVisible(emptyHeight > 0);
    pnlEmpty->setFixedHeight(emptyHeight);
    // Graph coordinates become box pixels by adding the offset. The list's corner sits 5 pixels
    // right of and below the symbol's centre.
    const int x = (m_hover->left + m_hover->right) / 2 + offsetX + 5;
    const int y = (m_hover->top + m_hover->bottom) / 2 + offsetY + 5;
    pnlMarkerList->setGeometry(x, y, width, conflictHeight + emptyHeight);
    pnlMarkerList->show();
    pnlMarkerList->raise();
}

// Makes sure the relatives concerned are selected before the marker is reported, so that the
// owner's charts can be there when OnMarkerClick runs. The marker number is looked up from the
// row's text in the first sample's panel. Without a hover node the click ends after the other
// list's selection is cleared.
void TPedigreeFrame::ListViewClick(QListWidget *list)
{
    QListWidget *other = list == lstConflictList ? lstEmptyList : lstConflictList;
    other->clearSelection();
    const QListWidgetItem *item = list->currentItem();
    const int marker = item ? PedMarkerNumber(FirstPanel(), item->text().toStdString()) : 1;
    if (!m_hover)
        return;
    if (g_PedConflictMode == 0) {
        const auto *father = static_cast<St_GraphNode *>(m_hover->father);
        const auto *mother = static_cast<St_GraphNode *>(m_hover->mother);
        // A parent missing from the graph counts as selected, so a person with one known parent
        // needs only that one.
        const bool all = m_hover->selected && (!father || father->selected) && (!mother || mother->selected);
        if (!all && OnSelectParents)
            OnSelectParents();
    } else {
        // Siblings are the nodes sharing the hover node's father pointer; the loop stops at the
        // first unselected one.
        bool all = m_hover->selected != 0;
        for (int i = 0; i < graph.GetCount() && all; ++i) {
            auto *node = static_cast<St_GraphNode *>(graph.GetItem(i));
            if (node->father == m_hover->father && !node->selected)
                all = false;
        }
        if (!all && OnSelectSiblings)
            OnSelectSiblings();
    }
    if (OnMarkerClick)
        OnMarkerClick(marker);
}

QImage TPedigreeFrame::RenderImage() const
{
    QImage image(PedPaintBox->size(), QImage::Format_RGB32);
    // A new QImage has undefined content, so the background is filled before the tree is drawn.
    image.fill(PedPaintBox->palette().color(QPalette::Window));
    QPainter painter(&image);
    DrawTree(painter);
    return image;
}

bool TPedigreeFrame::SaveImage(const std::string &path, int filterIndex, std::string *error) const
{
    // Only filter 2 selects PNG; every other index saves a BMP.
    return SavePictureFile(RenderImage(), path, filterIndex == 2 ? En_PictureFormat::Png : En_PictureFormat::Bmp,
                           error);
}

// Returns a reference to one shared function, so a replacement stays in force for every frame
// until it is set back.
std::function<bool(QWidget *parent, std::string &path, int &filterIndex)> &TPedigreeFrame::ChooseImageFile()
{
    static std::function<bool(QWidget *, std::string &, int &)> choose = [](QWidget *parent, std::string &path,
                                                                            int &filterIndex) {
        QFileDialog dialog(parent);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        const QStringList filters{"BMP File(*.BMP)", "PNG File(*.PNG)"};
        dialog.setNameFilters(filters);
        dialog.setDefaultSuffix("BMP");
        // Keeps the suffix, which is added to names typed without one, in line with the chosen
        // filter.
        QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog, filters](const QString &chosen) {
            dialog.setDefaultSuffix(filters.indexOf(chosen) == 1 ? "PNG" : "BMP");
        });
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return false;
        path = dialog.selectedFiles().front().toStdString();
        // Turns the list position into a 1-based index: the PNG filter at position 1 gives 2. An
        // unknown filter gives -1 + 1 = 0 and falls back to BMP.
        filterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
        if (filterIndex <= 0)
            filterIndex = 1;
        return true;
    };
    return choose;
}

bool TPedigreeFrame::ExportImage()
{
    std::string path;
    int filterIndex = 1;
    // Cancelling the question counts as success, so false means that a save was tried and failed.
    if (!ChooseImageFile()(this, path, filterIndex))
        return true;
    if (SaveImage(path, filterIndex))
        return true;
    ShowError("Failed to save file!");
    return false;
}

void TPedigreeFrame::PaintBoxMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                       bool doubleClick)
{
    SetHoverNode(NodeAt(x, y));
    // Ctrl and a left click toggle the person. Qt sends a normal press before the double-click
    // event, so leaving double clicks out makes a fast pair toggle once instead of twice.
    if (button == Qt::LeftButton && !doubleClick && (modifiers & Qt::ControlModifier) && m_hover) {
        SelectNode(m_hover, !m_hover->selected, true);
    }
}

void TPedigreeFrame::PaintBoxMouseMove(int x, int y)
{
    SetHoverNode(NodeAt(x, y));
}

void TPedigreeFrame::PaintBoxContextMenu(const QPoint &globalPosition)
{
    // The menu starts empty in this class, and then nothing is popped up.
    if (!PopupMenu1->isEmpty())
        PopupMenu1->popup(globalPosition);
}

bool TPedigreeFrame::PaintBoxDragOver(QObject *, int, int)
{
    // Refuses each drag, so the paint box does not call PaintBoxDragDrop unless a derived frame
    // accepts.
    return false;
}

void TPedigreeFrame::PaintBoxDragDrop(QObject *, int, int) {}
