/*
 * Turns a clustered hierarchy into dendrogram geometry. Build wraps each unit in a node and sorts
 * the nodes into levels, Layout places them from the leaves upward, and Draw turns the positions
 * into line segments. They must run in that order, with the scale and row settings filled in
 * before Layout. Node x grows to the left of the origin, so Draw subtracts it. The nodes refer to
 * the set's units, so the tree has to be built again whenever the set is.
 */
#include "modules/clustering/aflpview/AFLPClusterTree.h"

#include <algorithm>
#include <cmath>

bool ClsAFLPClusterTree::ScaleMode() const
{
    return root != nullptr && root->option != nullptr && root->option->bySimilarity != 0;
}

void ClsAFLPClusterTree::Build(ClsAFLPClusterSet *set)
{
    nodeOffset = 6;
    nodes.Clear();
    levels.clear();
    levelCount = 0;
    root = set;
    if (set == nullptr)
        return;
    std::vector<ClsAFLPClusterUnit *> units;
    set->CollectPostOrder(units);
    for (ClsAFLPClusterUnit *unit : units) {
        nodes.Add(new ClsAFLPClusterNode(unit));
        levelCount = std::max(levelCount, unit->level);
    }
    // Children are linked in a second pass, by comparing unit pointers, so the result does not
    // depend on the order in which the nodes were added.
    for (ClsAFLPClusterNode *node : nodes.GetVector())
        for (const ClsAFLPClusterUnit *child : node->unit->children)
            for (ClsAFLPClusterNode *candidate : nodes.GetVector())
                if (candidate->unit == child) {
                    node->children.push_back(candidate);
                    break;
                }
    // Unit levels count from 1, so level 1 lands in levels[0]. A unit with a level below 1 stays
    // in nodes but gets no coordinates.
    levels.assign(size_t(std::max(0, levelCount)), {});
    for (ClsAFLPClusterNode *node : nodes.GetVector())
        if (node->unit->level >= 1)
            levels[size_t(node->unit->level - 1)].push_back(node);
}

void ClsAFLPClusterTree::Layout()
{
    maxX = maxY = 0;
    const bool scale = ScaleMode();
    // The levels run upward because a cluster reads the x and y its children received earlier in
    // this loop.
    for (size_t k = 0; k < levels.size(); ++k)
        for (size_t j = 0; j < levels[k].size(); ++j) {
            ClsAFLPClusterNode &node = *levels[k][j];
            if (k == 0) {
                node.x = 0;
                node.y = int32_t(double(j) * rowHeight);
            } else {
                node.minChildX = node.minChildY = 99999999;
                node.maxChildX = node.maxChildY = -99999999;
                for (const ClsAFLPClusterNode *child : node.children) {
                    node.minChildX = std::min(node.minChildX, child->x);
                    node.maxChildX = std::max(node.maxChildX, child->x);
                    node.minChildY = std::min(node.minChildY, child->y);
                    node.maxChildY = std::max(node.maxChildY, child->y);
                }
                // The search finds no pair when every value equals its start (a
                // join at distance 0); the value it returns is still the pair's.
                int row = -1, column = -1;
                const int childCount = int(node.unit->children.size());
                const bool paired = childCount >= 2 && node.unit->values.GetRowCount() == childCount;
                const float v = scale && paired ? node.unit->FindExtremePair(false, row, column) : 0.0f;
                if (scale && paired && scaleStep != 0) {
                    // With origin 1, step -0.01 and 3 pixels per step, a pair value of 0.5 is 50
                    // steps or 150 pixels, and nodeOffset 6 makes x 156.
                    node.x = int32_t(std::abs(std::trunc(double(scaleOrigin - v) / scaleStep * pixelsPerStep))) +
                             nodeOffset;
                } else {
                    // Depth mode; in scale mode a cluster without a pair of
                    // children (the set over one sample) stands one step left.
                    node.x = int32_t(double(node.maxChildX) + pixelsPerStep);
                }
                node.y = (node.minChildY + node.maxChildY) / 2;
            }
            maxX = std::max(maxX, node.x);
            maxY = std::max(maxY, node.y);
        }
}

std::vector<St_AFLPSegment> ClsAFLPClusterTree::Draw(int dx, int dy) const
{
    std::vector<St_AFLPSegment> lines;
    // Leaves have nothing to join, so drawing starts at the second level: one vertical line over
    // the span of the children, then a horizontal line to each child.
    for (int k = 1; k < levelCount && size_t(k) < levels.size(); ++k)
        for (const ClsAFLPClusterNode *node : levels[size_t(k)]) {
            const int x = originX + dx - node->x;
            const int top = node->minChildY + originY + dy, bottom = node->maxChildY + originY + dy;
            lines.push_back({x, top, x, bottom});
            for (const ClsAFLPClusterNode *child : node->children) {
                const int y = child->y + originY + dy;
                lines.push_back({x, y, originX + dx - child->x, y});
            }
            // The top level also gets a stub of RootStub pixels to the left, at half height.
            if (k == levelCount - 1) {
                const int middle = (top + bottom) / 2;
                lines.push_back({x, middle, x - RootStub, middle});
            }
        }
    return lines;
}

ClSample *ClsAFLPClusterTree::LeafSample(const ClsAFLPClusterNode &leaf)
{
    return leaf.unit != nullptr && leaf.unit->members.size() == 1 ? leaf.unit->members.front()->sample : nullptr;
}
