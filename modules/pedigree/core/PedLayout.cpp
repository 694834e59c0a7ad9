// The x positions of a pedigree graph's nodes: couples side by side, children
// centred under their parents, parents over their children.

#include "modules/pedigree/core/PedTree.h"

#include <algorithm>
#include <climits>

namespace {

// Moving parents over their children can crowd a layer again, so the rounds in ArrangeLayers need
// a limit.
constexpr int MaxArrangeRounds = 50;
// PullLeft only moves nodes left; the cap ends a run that would not settle.
constexpr int MaxPullLeftPasses = 1000;

int IndexIn(const std::vector<St_IndNode *> &list, const St_IndNode *node)
{
    const auto it = std::find(list.begin(), list.end(), node);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

int32_t Midpoint(int32_t a, int32_t b)
{
    // The 64-bit sum cannot overflow. Halves are cut toward zero, so 0 and 5 give 2.
    return static_cast<int32_t>((static_cast<int64_t>(a) + b) / 2);
}

// Midpoint of the smallest and largest x of the children.
int32_t ChildrenCentre(const St_IndNode *node)
{
    // Needs at least one child, which the callers check first. Only the extremes count: children
    // at 0, 10 and 100 give 50.
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (const St_IndNode *child : node->children) {
        low = std::min(low, child->x);
        high = std::max(high, child->x);
    }
    return Midpoint(low, high);
}

// The partner that holds the children drawn under a couple.
St_IndNode *Holder(St_IndNode *node)
{
    // The partner with fewer mates is taken; on equal counts it is the node itself.
    if (node->spouse && node->spouse->mates.size() < node->mates.size())
        return node->spouse;
    return node;
}

} // namespace

bool ClPedTree::CentreChildren(St_IndNode *node)
{
    St_IndNode *h = Holder(node);
    if (h->children.empty())
        return false;
    int32_t reference = node->x;
    // Children of a first mate hang under the middle of the couple, those of a later mate between
    // that mate and the one before it. With the spouse at 0 and mates at 100 and 200, the second
    // mate's children centre on 150.
    if (St_IndNode *s = h->spouse) {
        const int i = IndexIn(s->mates, h);
        reference = i < 1 ? Midpoint(s->x, h->x) : Midpoint(s->mates[static_cast<std::size_t>(i) - 1]->x, h->x);
    }
    const int32_t delta = reference - ChildrenCentre(h);
    if (delta == 0)
        return false;
    // One delta for all children keeps the gaps between them, and a child's mates move along so
    // that couples stay together.
    for (St_IndNode *child : h->children) {
        child->x += delta;
        if (child->spouse)
            for (St_IndNode *mate : child->mates)
                mate->x += delta;
    }
    return true;
}

bool ClPedTree::SpreadLayer(std::vector<St_IndNode *> &layer)
{
    bool pushed = false;
    // Each node is compared with its already moved left neighbour, so one pass is enough: with a
    // spacing of 40, positions 0, 10, 20 become 0, 40, 80.
    for (std::size_t j = 1; j < layer.size(); ++j)
        if (layer[j]->x - layer[j - 1]->x < Spacing()) {
            layer[j]->x = layer[j - 1]->x + Spacing();
            pushed = true;
        }
    return pushed;
}

void ClPedTree::CentreParents(std::vector<St_IndNode *> &layer)
{
    for (St_IndNode *p : layer) {
        St_IndNode *q = Holder(p);
        if (q->children.empty())
            continue;
        St_IndNode *r = q->spouse;
        int i = 0;
        int32_t reference = q->x;
        if (r) {
            i = IndexIn(r->mates, q);
            reference = i < 1 ? Midpoint(q->x, r->x) : Midpoint(q->x, r->mates[static_cast<std::size_t>(i) - 1]->x);
        }
        const int32_t d = ChildrenCentre(q) - reference;
        if (d == 0)
            continue;
        // A later mate moves without its neighbour, so it must go twice the distance to shift the
        // middle by d. With the previous mate at 100 and q at 200 the middle is 150; children
        // centred on 170 give d = 20, and q at 240 brings the middle to 170.
        q->x += i > 0 ? 2 * d : d;
        if (r && i == 0)
            r->x += d;
    }
}

int ClPedTree::ArrangeLayers()
{
    int rounds = 0;
    bool moved = true;
    while (moved && rounds < MaxArrangeRounds) {
        ++rounds;
        moved = false;
        for (auto &layer : layers) {
            // Only a push here asks for another round; shifts made by the centring steps do not.
            if (SpreadLayer(layer))
                moved = true;
            for (St_IndNode *node : layer)
                CentreChildren(node);
        }
        for (auto it = layers.rbegin(); it != layers.rend(); ++it)
            CentreParents(*it);
    }
    // The whole graph is moved sideways so that its leftmost node stands at 0.
    int32_t low = INT32_MAX;
    for (int i = 0; i < GetCount(); ++i)
        low = std::min(low, GetItem(i)->x);
    if (GetCount() > 0 && low != 0)
        for (int i = 0; i < GetCount(); ++i)
            GetItem(i)->x -= low;
    return rounds;
}

bool ClPedTree::PullLeft()
{
    bool changed = false;
    for (auto &layer : layers) {
        for (std::size_t j = 0; j < layer.size(); ++j) {
            St_IndNode *node = layer[j];
            const bool last = j + 1 == layer.size();
            St_IndNode *t = nullptr;
            // Two kinds of node can be pulled: the last mate of a node with several mates, and the
            // last node of a layer.
            if (node->mates.size() >= 2)
                t = node->mates.back();
            else if (last)
                t = node;
            else
                continue;
            int32_t shift = 0;
            int32_t limit = 0;
            if (!t->children.empty()) {
                limit = ChildrenCentre(t);
                shift = t->x - limit - Spacing();
            }
            if (last && layer.size() > 1) {
                // The last node stays one spacing right of its neighbour, its parents and its
                // children's centre, whichever is furthest right. From 300, with the neighbour at
                // 100, the father at 140, no children and a spacing of 40, the limit is 140, the
                // shift 120 and the new x 180.
                limit = std::max(limit, layer[layer.size() - 2]->x);
                if (t->father)
                    limit = std::max(limit, t->father->x);
                if (t->mother)
                    limit = std::max(limit, t->mother->x);
                shift = t->x - limit - Spacing();
            }
            if (shift > 0) {
                t->x -= shift;
                changed = true;
            }
        }
    }
    return changed;
}

void ClPedTree::Arrange()
{
    if (layers.empty())
        return;
    // The starting positions only fix the left-to-right order of each layer; SpreadLayer opens the
    // full gaps later.
    for (auto &layer : layers)
        for (std::size_t j = 0; j < layer.size(); ++j)
            layer[j]->x = static_cast<int32_t>(j) * Spacing() / 2;
    // The centring steps take mates[i - 1] as the neighbour on the left, so mates are sorted by x
    // before they run.
    for (int i = 0; i < GetCount(); ++i) {
        auto &mates = GetItem(i)->mates;
        for (std::size_t a = 0; a < mates.size(); ++a)
            for (std::size_t b = a + 1; b < mates.size(); ++b)
                if (mates[b]->x < mates[a]->x)
                    std::swap(mates[a], mates[b]);
    }
    for (std::size_t l = 0; l + 1 < layers.size(); ++l)
        for (St_IndNode *node : layers[l])
            CentreChildren(node);
    ArrangeLayers();
    // PullLeft does its work in the loop condition, and the first pass that moves nothing ends the
    // loop.
    for (int pass = 0; pass < MaxPullLeftPasses && PullLeft(); ++pass) {
    }
}

void ClPedTree::PlaceNode(St_IndNode *node)
{
    if (!node)
        return;
    int k = -1;
    const std::vector<St_IndNode *> *bucket = nullptr;
    if (node->layer >= 0 && static_cast<std::size_t>(node->layer) < layers.size())
        bucket = &layers[static_cast<std::size_t>(node->layer)];
    if (node->layer == 0 && bucket)
        k = IndexIn(*bucket, node);
    else if (node->father)
        k = IndexIn(node->father->children, node);
    else if (node->mother)
        k = IndexIn(node->mother->children, node);
    if (k == 0) {
        if (node->father && node->mother)
            node->x = Midpoint(node->father->x, node->mother->x);
        else if (node->father)
            node->x = node->father->x;
        else if (node->mother)
            node->x = node->mother->x;
        else
            node->x = 0;
    } else if (k < 0 || !bucket || static_cast<std::size_t>(k) > bucket->size()) {
        node->x = 0;
    } else {
        // Here k lies between 1 and the bucket size, so k - 1 is a valid index even when k equals
        // the size.
        const St_IndNode *previous = (*bucket)[static_cast<std::size_t>(k) - 1];
        if (static_cast<std::size_t>(k) + 1 < bucket->size())
            node->x = Midpoint(previous->x, bucket->back()->x);
        else
            node->x = previous->x + Spacing();
    }
    ArrangeLayers();
}

ClPedGraph::~ClPedGraph()
{
    Clear();
}

St_IndNode *ClPedGraph::CreateNode(St_PedPerson *person)
{
    // The tree's nodes must be of this type to carry the rectangle that UpdateRects fills in.
    return new St_GraphNode(person);
}

void ClPedGraph::Arrange()
{
    ClPedTree::Arrange();
    UpdateRects();
}

void ClPedGraph::PlaceNode(St_IndNode *node)
{
    ClPedTree::PlaceNode(node);
    // Placing one node rearranges the layers and can move others, so every rectangle is renewed.
    UpdateRects();
}

void ClPedGraph::UpdateRects()
{
    for (int i = 0; i < GetCount(); ++i) {
        auto *node = dynamic_cast<St_GraphNode *>(GetItem(i));
        if (!node)
            continue;
        node->left = node->x;
        // A layer takes two symbol heights, the lower one left free between the rows. With
        // symbolSize 20, layer 3 runs from 120 to 140.
        node->top = node->layer * 2 * symbolSize;
        node->right = node->left + symbolSize;
        node->bottom = node->top + symbolSize;
    }
}
