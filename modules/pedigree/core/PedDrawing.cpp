/*
 * Turns a pedigree graph whose nodes already have positions into symbols and line segments to
 * paint, and answers questions about the result. PlacePedDrawing works out the offsets,
 * BuildPedDrawing applies them to every node, and PedNodeAt subtracts them again to find the node
 * under a point, so both must get the same offsets. The graph's own coordinates are not changed.
 * Symbols keep pointers to their nodes, so a drawing must not be used after its graph is gone. Two
 * globals choose the label text and the kind of conflict listed.
 */
#include "modules/pedigree/core/PedDrawing.h"

#include "panels/model/Panel.h"

#include <algorithm>

bool g_ShowPersonName = false;
// 1 lists the conflicts with siblings; any other value lists those with parents.
int32_t g_PedConflictMode = 0;

namespace {

St_PedRect Moved(const St_GraphNode &node, int32_t dx, int32_t dy)
{
    return {node.left + dx, node.top + dy, node.right + dx, node.bottom + dy};
}

const St_GraphNode *AsGraphNode(const St_IndNode *node)
{
    return dynamic_cast<const St_GraphNode *>(node);
}

} // namespace

std::string PedNodeLabel(const St_IndNode &node)
{
    if (g_ShowPersonName)
        return node.person ? node.person->base.name.substr(0, 4) : std::string();
    return std::to_string(node.GetNumber());
}

// With symbolOnly set, the pen, fill, label colour and suspect mark keep their defaults, and only
// shape, deceased mark and label depend on the node.
St_PedSymbol MakePedSymbol(const St_GraphNode &node, int32_t offsetX, int32_t offsetY, bool hover, bool symbolOnly)
{
    St_PedSymbol symbol;
    symbol.node = &node;
    symbol.rect = Moved(node, offsetX, offsetY);
    if (!symbolOnly) {
        if (hover || node.selected) {
            symbol.penColour = PedBlue;
            symbol.penWidth = 2;
        }
        // Tested after hover and selection, so a conflict keeps its red colour there and takes
        // only the wider pen from them.
        if (node.conflict)
            symbol.penColour = PedRed;
        symbol.labelColour = node.person && node.person->sample ? PedBlack : PedGrey;
        const uint8_t affection = node.person ? node.person->affection : 0;
        symbol.fill = affection == 1 ? En_PedFill::White : affection == 2 ? En_PedFill::Hatched : En_PedFill::None;
        symbol.suspectMark = node.suspect != 0;
    }
    const uint8_t sex = node.GetSex();
    symbol.shape = sex == 1 ? En_PedShape::Square : sex == 2 ? En_PedShape::Circle : En_PedShape::SquareAndCircle;
    symbol.deceased = node.person && node.person->base.livingStatus == 2;
    symbol.label = PedNodeLabel(node);
    return symbol;
}

// Draws the lines from one node to its mates and down to their children. A node with no mates
// stands in as its own mate, so the children of a lone parent are still connected.
void AppendPedLines(const St_GraphNode &node, int32_t offsetX, int32_t offsetY, std::vector<St_PedSegment> &out)
{
    const std::size_t spouseMates = node.spouse ? node.spouse->mates.size() : 0;
    std::vector<St_IndNode *> mates = node.mates;
    const bool single = mates.empty();
    if (single)
        mates.push_back(const_cast<St_GraphNode *>(&node));
    // When the spouse has more mates, the lines are left to the spouse's own call, which covers
    // all of those mates.
    if (mates.size() < spouseMates)
        return;
    const St_PedRect n = Moved(node, offsetX, offsetY);
    const int32_t midY = n.CentreY();
    for (std::size_t i = 0; i < mates.size(); ++i) {
        const St_GraphNode *mate = AsGraphNode(mates[i]);
        if (!mate)
            continue;
        const St_PedRect m = Moved(*mate, offsetX, offsetY);
        int32_t descentX = n.CentreX();
        if (!single) {
            // The larger left edge and the smaller right edge bound the gap between two symbols
            // whichever side the mate is on. Symbols at 0-20 and 40-60 give a line between 40 and
            // 20, with its middle at 30.
            int32_t from = std::max(n.left, m.left), to = std::min(n.right, m.right);
            bool dotted = false;
            if (i > 0) {
                const St_GraphNode *previous = AsGraphNode(mates[i - 1]);
                // A later mate is joined by a dotted line to the mate before it, not to the node
                // itself. The previous node is still in graph coordinates, so the offset is added
                // here, while m has it already.
                from = previous ? previous->right + offsetX : from;
                to = m.left;
                dotted = true;
            }
            out.push_back({from, midY, to, midY, mate->GetSex() == node.GetSex() ? PedRed : PedBlack, dotted});
            descentX = (from + to) / 2;
        }
        if (mate->children.empty())
            continue;
        const St_GraphNode *first = AsGraphNode(mate->children.front());
        if (!first)
            continue;
        const int32_t childTop = first->top + offsetY;
        // The sibling bar runs halfway between the parent's bottom and the first child's top: 40
        // and 80 put it at 60. That top serves all the children, which assumes they stand in one
        // row.
        const int32_t sibY = (childTop + n.bottom) / 2;
        int32_t leftmost = 0, rightmost = 0;
        bool any = false;
        int32_t leftEdge = 0, rightEdge = 0;
        for (const St_IndNode *child : mate->children) {
            const St_GraphNode *c = AsGraphNode(child);
            if (!c)
                continue;
            const St_PedRect r = Moved(*c, offsetX, offsetY);
            out.push_back({r.CentreX(), sibY, r.CentreX(), childTop, c->parentSexMismatch ? PedRed : PedBlack, false});
            // The outermost children are found by their edges, but the bar ends at their centres,
            // where the vertical lines meet it. The first child sets both ends.
            if (!any || r.left < leftEdge) {
                leftEdge = r.left;
                leftmost = r.CentreX();
            }
            if (!any || r.right > rightEdge) {
                rightEdge = r.right;
                rightmost = r.CentreX();
            }
            any = true;
        }
        out.push_back({leftmost, sibY, rightmost, sibY, PedBlack, false});
        descentX = std::max(descentX, (leftmost + rightmost) / 2);
        // The descent starts on the mate line for a couple and at the symbol's bottom edge for a
        // lone parent.
        out.push_back({descentX, single ? n.bottom : midY, descentX, sibY, PedBlack, false});
    }
}

St_PedDrawing BuildPedDrawing(const ClPedGraph &graph, int32_t offsetX, int32_t offsetY, const St_IndNode *hover)
{
    St_PedDrawing drawing;
    for (int i = 0; i < graph.GetCount(); ++i)
        if (const St_GraphNode *node = AsGraphNode(graph.GetItem(i)))
            drawing.symbols.push_back(MakePedSymbol(*node, offsetX, offsetY, node == hover, false));
    // Symbols come from the graph's item list but lines from its layers, so a node in no layer
    // gets a symbol without lines of its own.
    for (const std::vector<St_IndNode *> &layer : graph.layers)
        for (const St_IndNode *item : layer)
            if (const St_GraphNode *node = AsGraphNode(item))
                AppendPedLines(*node, offsetX, offsetY, drawing.segments);
    return drawing;
}

// A graph narrower than the frame is centred: 300 in 500 gives offset 100. The top margin is
// normally 50 and shrinks when that does not fit, so height 480 in a frame of 500 gets 10, and
// never less than 5. A graph as high as the frame or higher gets a margin of 20, and the drawing
// grows by the same amount.
St_PedPlacement PlacePedDrawing(int32_t graphWidth, int32_t graphHeight, int32_t frameWidth, int32_t frameHeight)
{
    St_PedPlacement placement;
    if (graphWidth < frameWidth) {
        placement.width = frameWidth;
        placement.offsetX = (frameWidth - graphWidth) / 2;
    } else {
        placement.width = graphWidth;
        placement.offsetX = 0;
    }
    placement.offsetY = 50;
    if (graphHeight >= frameHeight) {
        placement.offsetY = 20;
        placement.height = graphHeight + 20;
    } else {
        placement.height = frameHeight;
        if (frameHeight < 50 + graphHeight)
            placement.offsetY = std::max((frameHeight - graphHeight) / 2, 5);
    }
    return placement;
}

// All four edges count as inside, and where symbols overlap the first in graph order is returned.
St_GraphNode *PedNodeAt(const ClPedGraph &graph, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY)
{
    const int32_t gx = x - offsetX, gy = y - offsetY;
    for (int i = 0; i < graph.GetCount(); ++i) {
        auto *node = dynamic_cast<St_GraphNode *>(graph.GetItem(i));
        if (node && gx >= node->left && gx <= node->right && gy >= node->top && gy <= node->bottom)
            return node;
    }
    return nullptr;
}

St_GraphNode *FindPedNodeBySample(const ClPedGraph &graph, const ClSample *sample)
{
    // Without this test a null sample would match the first person who has none.
    if (!sample)
        return nullptr;
    for (int i = 0; i < graph.GetCount(); ++i) {
        auto *node = dynamic_cast<St_GraphNode *>(graph.GetItem(i));
        if (!node)
            continue;
        if (node->person && node->person->sample == sample)
            return node;
        // A sample may also belong to one of the record's alternates, in which case the node that
        // carries the record is returned.
        if (node->record)
            for (int a = 0; a < node->record->alternates.GetCount(); ++a)
                if (node->record->alternates.GetItem(a)->sample == sample)
                    return node;
    }
    return nullptr;
}

St_PedMarkerLists CollectPedMarkerLists(const St_IndNode &node, const ClPanel *panel)
{
    St_PedMarkerLists lists;
    if (!panel)
        return lists;
    const std::vector<int32_t> &codes = g_PedConflictMode == 1 ? node.conflicts.siblings : node.conflicts.parents;
    // Codes are indexed by panel locus, and the shorter length limits the loop, so codes computed
    // for a different number of loci cannot index past either list.
    const std::size_t count = std::min(codes.size(), static_cast<std::size_t>(panel->Loci.GetCount()));
    for (std::size_t m = 0; m < count; ++m) {
        if (codes[m] == 1)
            lists.conflicts.push_back(panel->Loci.GetItem(static_cast<int>(m))->GetMarkerTitle());
        else if (codes[m] == 2)
            lists.suspects.push_back(panel->Loci.GetItem(static_cast<int>(m))->GetMarkerTitle());
    }
    return lists;
}

// Numbers start at 1. A missing panel or an unknown title also gives 1, so the result alone does
// not show that the title was found.
int PedMarkerNumber(const ClPanel *panel, const std::string &title)
{
    if (!panel)
        return 1;
    for (int m = 0; m < panel->Loci.GetCount(); ++m)
        if (panel->Loci.GetItem(m)->GetMarkerTitle() == title)
            return m + 1;
    return 1;
}
