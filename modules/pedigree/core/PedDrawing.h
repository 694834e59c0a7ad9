#pragma once
// The pedigree drawing as lists of symbols and line segments in paint-box
// pixels, the placement of the drawing in its frame, the hit test and the
// marker lists of a person; painted by the forms, checked by the tests.

#include "modules/pedigree/core/PedTree.h"

#include <cstdint>
#include <string>
#include <vector>

class ClPanel;

// Program-wide drawing switches: person names instead of numbers on the
// labels, and the conflict mode shown (0 parents, 1 sibships).
extern bool g_ShowPersonName;
extern int32_t g_PedConflictMode;

constexpr uint32_t PedBlack = 0x000000;
constexpr uint32_t PedRed = 0xFF0000;
constexpr uint32_t PedBlue = 0x0000FF;
constexpr uint32_t PedGrey = 0x808080;

enum class En_PedShape { Square, Circle, SquareAndCircle };
enum class En_PedFill { None, White, Hatched };

struct St_PedRect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t CentreX() const { return (left + right) / 2; }
    int32_t CentreY() const { return (top + bottom) / 2; }
    bool operator==(const St_PedRect &) const = default;
};

struct St_PedSymbol {
    const St_GraphNode *node = nullptr;
    St_PedRect rect;
    En_PedShape shape = En_PedShape::Square;
    En_PedFill fill = En_PedFill::None;
    uint32_t penColour = PedBlack;
    int penWidth = 1;
    bool deceased = false; // both diagonals, red, width 2
    std::string label;
    uint32_t labelColour = PedBlack;
    bool suspectMark = false; // "?" at the right top corner
};

struct St_PedSegment {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint32_t colour = PedBlack;
    bool dotted = false;
    bool operator==(const St_PedSegment &) const = default;
};

struct St_PedDrawing {
    std::vector<St_PedSymbol> symbols;   // in node order
    std::vector<St_PedSegment> segments; // layer by layer, node by node
};

// The node's label: the first four characters of the name when names are
// shown, else the person number.
std::string PedNodeLabel(const St_IndNode &node);

// One symbol; symbolOnly draws the outline in black without hover,
// selection, conflict, fill and suspect marks.
St_PedSymbol MakePedSymbol(const St_GraphNode &node, int32_t offsetX, int32_t offsetY, bool hover, bool symbolOnly);
// The lines a node draws: mating lines, sibship lines and descents.
void AppendPedLines(const St_GraphNode &node, int32_t offsetX, int32_t offsetY, std::vector<St_PedSegment> &out);
// Every symbol in node order, then the lines layer by layer.
St_PedDrawing BuildPedDrawing(const ClPedGraph &graph, int32_t offsetX, int32_t offsetY, const St_IndNode *hover);

// Where the drawing goes in a frame of the given size.
struct St_PedPlacement {
    int32_t offsetX = 0, offsetY = 50;
    int32_t width = 0, height = 0; // of the paint box
};
St_PedPlacement PlacePedDrawing(int32_t graphWidth, int32_t graphHeight, int32_t frameWidth, int32_t frameHeight);

// The first node, in node order, whose rectangle holds the point (edges
// included); the point is in paint-box pixels.
St_GraphNode *PedNodeAt(const ClPedGraph &graph, int32_t x, int32_t y, int32_t offsetX, int32_t offsetY);
// The first node whose person holds the sample, or whose genetic record has
// an alternate bound to it; null for a null sample.
St_GraphNode *FindPedNodeBySample(const ClPedGraph &graph, const ClSample *sample);

// The marker titles of a node's codes in the current mode: code 1 the
// conflicts, code 2 the suspect markers, in panel order.
struct St_PedMarkerLists {
    std::vector<std::string> conflicts;
    std::vector<std::string> suspects;
};
St_PedMarkerLists CollectPedMarkerLists(const St_IndNode &node, const ClPanel *panel);
// The 1-based position in the panel of the marker of that title; 1 when none.
int PedMarkerNumber(const ClPanel *panel, const std::string &title);
