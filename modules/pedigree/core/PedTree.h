#pragma once
// The pedigree graph: one family's persons as linked nodes in generation
// layers, ordered left to right and laid out in pixels, with the edit
// operations and the write-back into person records.

#include "model/base/PointerArray.h"
#include "modules/pedigree/core/GeneticRecords.h"
#include "modules/pedigree/core/PedigreeModel.h"

#include <cstdint>
#include <functional>
#include <vector>

class ClPedigree;

class St_IndNode {
public:
    struct St_ConflictInformation {
        std::vector<int32_t> parents;  // per marker: 0 none, 1 conflict, 2 suspect
        std::vector<int32_t> siblings; // per marker: 0 none, 1 conflict
    };

    St_PedPerson *person = nullptr;  // the graph's own copy
    ClSampleFreq *record = nullptr;  // in the graph's family group
    St_IndNode *father = nullptr;
    St_IndNode *mother = nullptr;
    St_IndNode *spouse = nullptr;
    std::vector<St_IndNode *> mates;
    St_ConflictInformation conflicts;
    uint8_t conflict = 0;
    uint8_t suspect = 0;
    uint8_t parentSexMismatch = 0;
    int32_t layer = -1;
    int32_t x = 0;
    std::vector<St_IndNode *> children;
    // The ancestor chain, kept as links: the chains of chainHead, in order,
    // then the chain of chainLink, then this node. chainHead is empty but
    // for a married-in founder whose mates bring several lines.
    St_IndNode *chainLink = nullptr;
    std::vector<St_IndNode *> chainHead;
    St_IndNode *chainRoot = nullptr; // the chain's first node
    int32_t chainDepth = 0;          // the chain's length - 1
    uint8_t chainValid = 0;
    uint8_t chainBusy = 0; // while its chain is being built: breaks ancestor cycles of bad files

    St_IndNode() = default;
    explicit St_IndNode(St_PedPerson *nodePerson) : person(nodePerson) {}
    St_IndNode(const St_IndNode &) = default;
    St_IndNode &operator=(const St_IndNode &) = default;
    virtual ~St_IndNode() = default;

    uint8_t GetSex() const { return person ? person->base.sex : 0; }
    int32_t GetNumber() const { return person ? person->number : 0; }
};

struct St_GraphNode : St_IndNode {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    uint8_t selected = 0;
    using St_IndNode::St_IndNode;
};

void SetMate(St_IndNode *a, St_IndNode *b);
void SetFather(St_IndNode *child, St_IndNode *father);
void SetMother(St_IndNode *child, St_IndNode *mother);
void AddChildOf(St_IndNode *parent, St_IndNode *child);
void AddChildLink(St_IndNode *parent, St_IndNode *child);
void RemoveChildLink(St_IndNode *parent, St_IndNode *child);
void SetSample(St_IndNode *node, ClSample *sample);
bool HasParent(const St_IndNode *node);
// Validates the chain of the node (and of those it builds on); false for a null node.
bool UpdateAncestorChain(St_IndNode *node);
// The chain's length (0 for a null node) and first node.
int32_t GetChainLength(St_IndNode *node);
St_IndNode *GetChainRoot(St_IndNode *node);
// The chain from its root down to the node, walked out of the links.
std::vector<St_IndNode *> GetAncestorChain(St_IndNode *node);

class ClPedTree : public ClPointerArray<St_IndNode> {
public:
    ClPedigree *pedigree = nullptr; // not owned
    std::vector<std::vector<St_IndNode *>> layers;
    std::function<void(St_IndNode *)> OnNodeDeleting;
    int32_t symbolSize;
    int32_t gap;
    ClPointerArray<St_PedPerson> persons;
    ClFamilyGroupFreq familyGroup;
    St_KinshipOption *settings = nullptr; // not owned

    ClPedTree(int32_t nodeSymbolSize, int32_t nodeGap);
    ~ClPedTree() override;
    ClPedTree(const ClPedTree &) = delete;
    ClPedTree &operator=(const ClPedTree &) = delete;

    void SetPedigree(ClPedigree *family);
    void Build();
    void ClearNodes();
    void AddNode(St_IndNode *node);
    St_IndNode *AddNewNode(St_IndNode *node);
    virtual St_IndNode *CreateNode(St_PedPerson *person);

    // Layout.
    virtual void Arrange();
    virtual void PlaceNode(St_IndNode *node);
    int ArrangeLayers();
    void SortLayers();
    void InsertIntoLayers(St_IndNode *node);
    void SetSpacing(int32_t nodeSymbolSize, int32_t nodeGap);
    int32_t GetWidth() const;
    int32_t GetHeight() const;

    // Editing.
    St_IndNode *CreateMateNode(St_IndNode *node, St_PedPerson *person);
    St_IndNode *AddMate(St_IndNode *node, St_IndNode *mate);
    St_IndNode *CreateChildNode(St_IndNode *parent, St_PedPerson *person);
    St_IndNode *AddChild(St_IndNode *parent, St_IndNode *child);
    void UnlinkNode(St_IndNode *node);
    void RemoveNode(St_IndNode *node);
    void DeleteNodeWithBranch(St_IndNode *node);
    void WriteBackLinks();
    void InvalidateChains();
    void CommitToPedigree();

    // The nodes in node order.
    std::vector<St_IndNode *> GetNodes() const;
    // Negative puts a left of b; 0 for a null node.
    int CompareNodes(St_IndNode *a, St_IndNode *b);
    void ComputeLayer(St_IndNode *node);
    void RelaxLayers();

protected:
    void OnAdd(St_IndNode *node) override;
    void OnRemove(int index, St_IndNode *node) override;
    void OnClear() override;

private:
    ClPointerArray<St_PedPerson> m_pendingPersons; // persons of created nodes not yet added
    int m_compareDepth = 0;

    void SortBucket(std::vector<St_IndNode *> &bucket);
    int CompareLineRoots(St_IndNode *x, St_IndNode *y);
    int CompareCouple(St_IndNode *a, St_IndNode *b);
    int CompareFounders(St_IndNode *a, St_IndNode *b);
    int CompareThroughMateSiblings(St_IndNode *a, St_IndNode *b);
    int CompareSiblings(St_IndNode *x, St_IndNode *y);
    int CompareFullSiblings(St_IndNode *x, St_IndNode *y);
    int CompareChainAncestors(St_IndNode *a, St_IndNode *b);
    bool CentreChildren(St_IndNode *node);
    bool SpreadLayer(std::vector<St_IndNode *> &layer);
    void CentreParents(std::vector<St_IndNode *> &layer);
    bool PullLeft();
    int32_t Spacing() const { return symbolSize + gap; }
};

class ClPedGraph : public ClPedTree {
public:
    ClPedGraph(int32_t nodeSymbolSize, int32_t nodeGap) : ClPedTree(nodeSymbolSize, nodeGap) {}
    ~ClPedGraph() override;

    void Arrange() override;
    void PlaceNode(St_IndNode *node) override;
    St_IndNode *CreateNode(St_PedPerson *person) override;
    void UpdateRects();
};
