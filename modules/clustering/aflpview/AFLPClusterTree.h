#pragma once
// The dendrogram of a clustered AFLP hierarchy: one node per unit with pixel
// coordinates (leaves in rows, every joined cluster left of its children, by
// its value on the measure's scale or one step per level) and the lines that
// join them, recorded as segments for the painter.

#include "modules/clustering/aflp/AFLPClusterSet.h"
#include "model/base/PointerArray.h"

#include <cstdint>
#include <vector>

struct ClsAFLPClusterNode {
    explicit ClsAFLPClusterNode(ClsAFLPClusterUnit *clusterUnit) : unit(clusterUnit) {}

    ClsAFLPClusterUnit *unit = nullptr;         // not owned
    std::vector<ClsAFLPClusterNode *> children; // not owned
    int32_t x = 0; // pixels left of the tree's origin; 0 for leaves
    int32_t y = 0; // pixels below the origin
    int32_t minChildX = 0, maxChildX = 0, minChildY = 0, maxChildY = 0;
};

// A line of the drawing, end points included.
struct St_AFLPSegment {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool operator==(const St_AFLPSegment &) const = default;
};

class ClsAFLPClusterTree {
public:
    static constexpr int RootStub = 30;

    // The nodes and levels of a clustered set; empty for null.
    void Build(ClsAFLPClusterSet *set);
    // Coordinates of every node, maxX and maxY.
    void Layout();
    // The lines, shifted by (dx, dy) beside the origin.
    std::vector<St_AFLPSegment> Draw(int dx, int dy) const;
    // The sample of a leaf node, or null.
    static ClSample *LeafSample(const ClsAFLPClusterNode &leaf);

    ClsAFLPClusterSet *root = nullptr; // not owned
    ClPointerArray<ClsAFLPClusterNode> nodes;
    std::vector<std::vector<ClsAFLPClusterNode *>> levels;
    int32_t levelCount = 0;
    int32_t originX = 0;
    int32_t originY = 0;
    float pixelsPerStep = 3;
    float rowHeight = 20;
    int32_t maxX = 0;
    int32_t maxY = 0;
    int32_t nodeOffset = 6;
    float scaleStep = -0.01f;
    float scaleOrigin = 1;

private:
    bool ScaleMode() const;
};
