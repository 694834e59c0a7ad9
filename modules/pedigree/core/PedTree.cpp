#include "modules/pedigree/core/PedTree.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int MaxCompareDepth = 64;
constexpr int MaxRelaxRounds = 10;

int IndexIn(const std::vector<St_IndNode *> &list, const St_IndNode *node)
{
    const auto it = std::find(list.begin(), list.end(), node);
    return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

bool Contains(const std::vector<St_IndNode *> &list, const St_IndNode *node)
{
    return IndexIn(list, node) >= 0;
}

void Erase(std::vector<St_IndNode *> &list, const St_IndNode *node)
{
    list.erase(std::remove(list.begin(), list.end(), node), list.end());
}

int Sign(long long value)
{
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

void SetMate(St_IndNode *a, St_IndNode *b)
{
    if (!a)
        return;
    a->spouse = b;
    if (!b)
        return;
    b->spouse = a;
    if (!Contains(a->mates, b))
        a->mates.push_back(b);
    if (!Contains(b->mates, a))
        b->mates.push_back(a);
}

void AddChildLink(St_IndNode *parent, St_IndNode *child)
{
    if (!parent || !child)
        return;
    if (!Contains(parent->children, child))
        parent->children.push_back(child);
    if (parent->record)
        parent->record->AddChild(child->record);
}

void RemoveChildLink(St_IndNode *parent, St_IndNode *child)
{
    if (!parent || !child)
        return;
    if (parent->record)
        parent->record->RemoveChild(child->record);
    Erase(parent->children, child);
}

void SetFather(St_IndNode *child, St_IndNode *father)
{
    if (!child)
        return;
    child->father = father;
    if (!father)
        return;
    if (child->record)
        child->record->SetFather(father->record);
    AddChildLink(father, child);
}

void SetMother(St_IndNode *child, St_IndNode *mother)
{
    if (!child)
        return;
    child->mother = mother;
    if (!mother)
        return;
    if (child->record)
        child->record->SetMother(mother->record);
    AddChildLink(mother, child);
}

void AddChildOf(St_IndNode *parent, St_IndNode *child)
{
    if (!parent || !child)
        return;
    if (parent->GetSex() == 1)
        SetFather(child, parent);
    else if (parent->GetSex() == 2)
        SetMother(child, parent);
    else
        AddChildLink(parent, child);
}

void SetSample(St_IndNode *node, ClSample *sample)
{
    if (node && node->person)
        node->person->BindSample(sample, 0);
}

bool HasParent(const St_IndNode *node)
{
    return node && (node->father || node->mother);
}

namespace {

bool IsPending(const St_IndNode *node)
{
    return node && !node->chainValid && !node->chainBusy;
}

// The nodes whose chains a founder's chain is made of: its mates with a
// parent, and for a mate without parents that mate's other mates with one.
template <typename F> void ForEachMateLine(const St_IndNode *node, F &&visit)
{
    for (St_IndNode *mate : node->mates) {
        if (HasParent(mate)) {
            visit(mate);
            continue;
        }
        for (St_IndNode *other : mate->mates)
            if (other != node && HasParent(other))
                visit(other);
    }
}

// A chain still being built (an ancestor cycle) counts as empty.
int64_t LengthOf(const St_IndNode *node)
{
    return node && node->chainValid ? int64_t{node->chainDepth} + 1 : 0;
}

// The longer parent chain (the father's on a tie); null when both are empty.
St_IndNode *LongerParentLine(St_IndNode *node)
{
    const int64_t a = LengthOf(node->father), b = LengthOf(node->mother);
    if (b > a)
        return node->mother;
    return a > 0 ? node->father : nullptr;
}

St_IndNode *PendingDependency(St_IndNode *node)
{
    for (St_IndNode *parent : {node->father, node->mother})
        if (IsPending(parent))
            return parent;
    if (LongerParentLine(node) || !node->spouse)
        return nullptr;
    St_IndNode *pending = nullptr;
    ForEachMateLine(node, [&](St_IndNode *line) {
        if (!pending && IsPending(line))
            pending = line;
    });
    return pending;
}

void LinkChain(St_IndNode *node)
{
    node->chainLink = LongerParentLine(node);
    node->chainHead.clear();
    int64_t length = LengthOf(node->chainLink);
    if (!node->chainLink && node->spouse) {
        // The mates' lines one after the other, without the last line's own node.
        std::vector<St_IndNode *> lines;
        ForEachMateLine(node, [&](St_IndNode *line) {
            if (LengthOf(line) > 0)
                lines.push_back(line);
        });
        int64_t total = 0;
        for (const St_IndNode *line : lines)
            total += LengthOf(line);
        if (total > 1) {
            St_IndNode *last = lines.back();
            lines.pop_back();
            lines.insert(lines.end(), last->chainHead.begin(), last->chainHead.end());
            node->chainLink = last->chainLink;
            if (!node->chainLink && !lines.empty()) {
                node->chainLink = lines.back();
                lines.pop_back();
            }
            node->chainHead = std::move(lines);
            length = total - 1;
        }
    }
    St_IndNode *first = node->chainHead.empty() ? node->chainLink : node->chainHead.front();
    node->chainRoot = first ? first->chainRoot : node;
    node->chainDepth = static_cast<int32_t>(std::min<int64_t>(length, INT32_MAX - 1));
}

} // namespace

bool UpdateAncestorChain(St_IndNode *node)
{
    if (!node)
        return false;
    if (node->chainValid || node->chainBusy)
        return true;
    // Depth first without recursion: ancestor lines may be thousands long.
    std::vector<St_IndNode *> stack{node};
    node->chainBusy = 1;
    while (!stack.empty()) {
        St_IndNode *top = stack.back();
        if (St_IndNode *pending = PendingDependency(top)) {
            pending->chainBusy = 1;
            stack.push_back(pending);
            continue;
        }
        LinkChain(top);
        top->chainValid = 1;
        top->chainBusy = 0;
        stack.pop_back();
    }
    return true;
}

int32_t GetChainLength(St_IndNode *node)
{
    if (!UpdateAncestorChain(node) || !node->chainValid)
        return 0;
    return node->chainDepth + 1;
}

St_IndNode *GetChainRoot(St_IndNode *node)
{
    if (!UpdateAncestorChain(node) || !node->chainValid)
        return nullptr;
    return node->chainRoot;
}

namespace {

// Walks a chain from its node up to its root.
class ClChainWalk {
public:
    explicit ClChainWalk(St_IndNode *node)
    {
        if (node)
            m_pending.push_back(node);
    }
    // The next node up; null past the root.
    St_IndNode *Next()
    {
        if (m_pending.empty())
            return nullptr;
        St_IndNode *node = m_pending.back();
        m_pending.pop_back();
        m_restIsItsChain = m_pending.empty();
        // Head parts come after the link, read upwards.
        m_pending.insert(m_pending.end(), node->chainHead.begin(), node->chainHead.end());
        if (node->chainLink)
            m_pending.push_back(node->chainLink);
        return node;
    }
    // What remains is the chain of the node Next gave, nothing else.
    bool RestIsItsChain() const { return m_restIsItsChain; }

private:
    std::vector<St_IndNode *> m_pending;
    bool m_restIsItsChain = false;
};

} // namespace

std::vector<St_IndNode *> GetAncestorChain(St_IndNode *node)
{
    std::vector<St_IndNode *> chain;
    if (GetChainLength(node) == 0)
        return chain;
    ClChainWalk walk(node);
    while (St_IndNode *n = walk.Next())
        chain.push_back(n);
    std::reverse(chain.begin(), chain.end());
    return chain;
}

ClPedTree::ClPedTree(int32_t nodeSymbolSize, int32_t nodeGap) : symbolSize(nodeSymbolSize), gap(nodeGap) {}

ClPedTree::~ClPedTree()
{
    Clear();
}

std::vector<St_IndNode *> ClPedTree::GetNodes() const
{
    std::vector<St_IndNode *> nodes;
    nodes.reserve(static_cast<std::size_t>(GetCount()));
    for (int i = 0; i < GetCount(); ++i)
        nodes.push_back(GetItem(i));
    return nodes;
}

void ClPedTree::OnAdd(St_IndNode *node)
{
    St_PedPerson *copy = persons.New();
    if (node->person)
        *copy = *node->person;
    copy->number = persons.GetCount();
    node->person = copy;
    ClSampleFreq *record = familyGroup.AddSampleFreq();
    record->CopyFromPerson(copy, familyGroup);
    record->id = copy->number;
    node->record = record;
}

void ClPedTree::OnRemove(int index, St_IndNode *node)
{
    for (auto &bucket : layers)
        Erase(bucket, node);
    if (ClSampleFreq *record = node->record) {
        // No record keeps a pointer to the one that goes.
        for (int i = 0; i < familyGroup.persons.GetCount(); ++i) {
            ClSampleFreq *other = familyGroup.persons.GetItem(i);
            if (other->father == record)
                other->father = nullptr;
            if (other->mother == record)
                other->mother = nullptr;
            other->RemoveChild(record);
        }
        familyGroup.persons.Delete(record);
        node->record = nullptr;
    }
    persons.Delete(node->person);
    node->person = nullptr;
}

void ClPedTree::OnClear()
{
    layers.clear();
    persons.Clear();
    familyGroup.Clear();
}

St_IndNode *ClPedTree::CreateNode(St_PedPerson *person)
{
    return new St_IndNode(person);
}

void ClPedTree::AddNode(St_IndNode *node)
{
    if (node)
        Add(node);
}

St_IndNode *ClPedTree::AddNewNode(St_IndNode *node)
{
    if (!node)
        node = CreateNode(nullptr);
    AddNode(node);
    return node;
}

void ClPedTree::SetPedigree(ClPedigree *family)
{
    pedigree = family;
    settings = family ? family->kinshipSettings : nullptr;
    familyGroup.settings = settings;
    Build();
    WriteBackLinks();
    if (settings)
        familyGroup.ComputeKinship();
}

void ClPedTree::ClearNodes()
{
    Clear();
}

void ClPedTree::Build()
{
    ClearNodes();
    if (!pedigree)
        return;
    for (int i = 0; i < pedigree->GetPersonCount(); ++i)
        AddNode(CreateNode(pedigree->GetPerson(i)));
    const int count = GetCount();
    auto nodeOf = [&](int number) { return number > 0 && number <= count ? GetItem(number - 1) : nullptr; };
    for (int i = 0; i < count; ++i) {
        St_IndNode *node = GetItem(i);
        St_IndNode *f = nodeOf(node->person->father);
        St_IndNode *m = nodeOf(node->person->mother);
        St_IndNode *s = nodeOf(node->person->mate);
        if (f == node)
            f = nullptr;
        if (m == node)
            m = nullptr;
        if (f) {
            SetFather(node, f);
            if (m)
                SetMate(f, m);
        }
        if (m) {
            SetMother(node, m);
            if (f)
                SetMate(m, f);
        }
        if (s && s != node)
            SetMate(node, s);
    }
    for (int i = 0; i < count; ++i)
        ComputeLayer(GetItem(i));
    RelaxLayers();
    int highest = -1;
    for (int i = 0; i < count; ++i)
        highest = std::max(highest, GetItem(i)->layer);
    layers.assign(static_cast<std::size_t>(highest + 1), {});
    for (int i = 0; i < count; ++i) {
        St_IndNode *node = GetItem(i);
        if (node->layer >= 0)
            layers[static_cast<std::size_t>(node->layer)].push_back(node);
    }
    SortLayers();
}

void ClPedTree::ComputeLayer(St_IndNode *node)
{
    if (!node)
        return;
    node->layer = GetChainLength(node) - 1;
    if (node->spouse)
        for (St_IndNode *mate : node->mates) {
            const int32_t larger = std::max(node->layer, mate->layer);
            node->layer = larger;
            mate->layer = larger;
        }
}

void ClPedTree::RelaxLayers()
{
    for (int round = 0; round < MaxRelaxRounds; ++round) {
        bool changed = false;
        auto set = [&](int32_t &layer, int32_t value) {
            if (layer != value) {
                layer = value;
                changed = true;
            }
        };
        for (int i = 0; i < GetCount(); ++i) {
            St_IndNode *node = GetItem(i);
            for (St_IndNode *mate : node->mates) {
                const int32_t larger = std::max(node->layer, mate->layer);
                set(node->layer, larger);
                set(mate->layer, larger);
            }
            for (St_IndNode *parent : {node->father, node->mother}) {
                if (!parent)
                    continue;
                const int32_t d = node->layer - parent->layer - 1;
                if (d > 0)
                    set(parent->layer, node->layer - 1);
                else if (d < 0)
                    set(node->layer, parent->layer + 1);
            }
        }
        if (!changed)
            break;
    }
}

void ClPedTree::SortBucket(std::vector<St_IndNode *> &bucket)
{
    // Insertion sort: safe whatever the comparison answers.
    for (std::size_t i = 1; i < bucket.size(); ++i)
        for (std::size_t j = i; j > 0 && CompareNodes(bucket[j], bucket[j - 1]) < 0; --j)
            std::swap(bucket[j], bucket[j - 1]);
}

void ClPedTree::SortLayers()
{
    for (auto &bucket : layers)
        SortBucket(bucket);
}

int ClPedTree::CompareLineRoots(St_IndNode *x, St_IndNode *y)
{
    St_IndNode *lineX = x->spouse ? x->spouse : x;
    St_IndNode *lineY = y->spouse ? y->spouse : y;
    St_IndNode *rootX = GetChainRoot(lineX), *rootY = GetChainRoot(lineY);
    if (GetChainLength(lineX) >= 2 && rootY && rootX != rootY)
        return CompareNodes(rootX, rootY);
    return 0;
}

int ClPedTree::CompareCouple(St_IndNode *a, St_IndNode *b)
{
    const int roots = CompareLineRoots(b, a);
    if (roots != 0)
        return roots;
    if (a->mates.size() == b->mates.size())
        return a->GetSex() - b->GetSex();
    return static_cast<int>(b->mates.size()) - static_cast<int>(a->mates.size());
}

int ClPedTree::CompareFounders(St_IndNode *a, St_IndNode *b)
{
    auto smallest = [](const St_IndNode *n) {
        int32_t value = n->GetNumber();
        for (const St_IndNode *mate : n->mates)
            value = std::min(value, mate->GetNumber());
        return value;
    };
    const int32_t ma = smallest(a), mb = smallest(b);
    return ma != mb ? Sign(static_cast<long long>(ma) - mb) : Sign(static_cast<long long>(a->GetNumber()) - b->GetNumber());
}

int ClPedTree::CompareFullSiblings(St_IndNode *x, St_IndNode *y)
{
    int r = CompareLineRoots(x, y);
    if (r != 0)
        return r;
    for (St_IndNode *c : x->children)
        for (St_IndNode *d : y->children) {
            r = CompareLineRoots(c, d);
            if (r != 0)
                return r;
        }
    return Sign(static_cast<long long>(x->GetNumber()) - y->GetNumber());
}

int ClPedTree::CompareSiblings(St_IndNode *x, St_IndNode *y)
{
    const bool sameFather = x->father == y->father;
    const bool sameMother = x->mother == y->mother;
    if (sameFather && sameMother)
        return CompareFullSiblings(x, y);
    if (!sameFather && !sameMother)
        return 0;
    if (!sameFather)
        return x->father && y->father ? CompareNodes(x->father, y->father) : CompareFullSiblings(x, y);
    return x->mother && y->mother ? CompareNodes(x->mother, y->mother) : CompareFullSiblings(x, y);
}

int ClPedTree::CompareThroughMateSiblings(St_IndNode *a, St_IndNode *b)
{
    auto matesOfMates = [](St_IndNode *n) {
        std::vector<St_IndNode *> first{n};
        for (St_IndNode *mate : n->mates)
            if (!Contains(first, mate))
                first.push_back(mate);
        std::vector<St_IndNode *> second;
        for (St_IndNode *m : first) {
            if (!Contains(second, m))
                second.push_back(m);
            for (St_IndNode *mate : m->mates)
                if (!Contains(second, mate))
                    second.push_back(mate);
        }
        return second;
    };
    const std::vector<St_IndNode *> xs = matesOfMates(a);
    const std::vector<St_IndNode *> ys = matesOfMates(b);
    int result = 0;
    for (St_IndNode *x : xs)
        for (St_IndNode *y : ys) {
            if (x == y)
                continue;
            if ((x->father && x->father == y->father) || (x->mother && x->mother == y->mother))
                result = CompareSiblings(x, y);
        }
    return result;
}

int ClPedTree::CompareNodes(St_IndNode *a, St_IndNode *b)
{
    if (!a || !b || a == b)
        return 0;
    if (a->layer != b->layer)
        return Sign(static_cast<long long>(a->layer) - b->layer);
    if (m_compareDepth >= MaxCompareDepth)
        return 0;
    struct St_Depth {
        int &depth;
        explicit St_Depth(int &d) : depth(d) { ++depth; }
        ~St_Depth() { --depth; }
    } guard(m_compareDepth);

    if (Contains(a->mates, b))
        return CompareCouple(a, b);
    for (St_IndNode *shared : a->mates)
        if (Contains(b->mates, shared))
            return IndexIn(shared->mates, a) - IndexIn(shared->mates, b);
    const int32_t lengthA = GetChainLength(a), lengthB = GetChainLength(b);
    if (lengthA == 1 && lengthB == 1)
        return CompareFounders(a, b);
    if (lengthA != lengthB)
        return Sign(static_cast<long long>(lengthB) - lengthA);
    const int siblings = CompareThroughMateSiblings(a, b);
    if (siblings != 0)
        return siblings;
    return CompareChainAncestors(a, b);
}

int ClPedTree::CompareChainAncestors(St_IndNode *a, St_IndNode *b)
{
    // Both chains, of equal length, walked up together to where they join;
    // the differing ancestors are then compared from the top down.
    ClChainWalk walkA(a), walkB(b);
    walkA.Next();
    walkB.Next();
    std::vector<std::pair<St_IndNode *, St_IndNode *>> differing;
    for (;;) {
        St_IndNode *x = walkA.Next(), *y = walkB.Next();
        if (!x || !y)
            break;
        if (x != y)
            differing.emplace_back(x, y);
        else if (walkA.RestIsItsChain() && walkB.RestIsItsChain())
            break;
    }
    for (auto it = differing.rbegin(); it != differing.rend(); ++it) {
        const int r = CompareNodes(it->first, it->second);
        if (r != 0)
            return r;
    }
    return 0;
}

St_IndNode *ClPedTree::CreateMateNode(St_IndNode *node, St_PedPerson *person)
{
    if (!node || node->GetSex() == 0)
        return nullptr;
    if (!person)
        person = m_pendingPersons.New();
    St_IndNode *mate = CreateNode(person);
    mate->spouse = node;
    mate->mates.push_back(node);
    person->mate = node->GetNumber();
    person->base.sex = node->GetSex() == 1 ? 2 : 1;
    return mate;
}

St_IndNode *ClPedTree::AddMate(St_IndNode *node, St_IndNode *mate)
{
    if (!node || node->GetSex() == 0)
        return nullptr;
    St_IndNode *added = AddNewNode(mate);
    SetMate(node, added);
    node->person->mate = added->GetNumber();
    return added;
}

St_IndNode *ClPedTree::CreateChildNode(St_IndNode *parent, St_PedPerson *person)
{
    if (!parent || parent->GetSex() == 0)
        return nullptr;
    if (!person)
        person = m_pendingPersons.New();
    St_IndNode *child = CreateNode(person);
    if (parent->GetSex() == 1) {
        child->father = parent;
        person->father = parent->GetNumber();
    } else {
        child->mother = parent;
        person->mother = parent->GetNumber();
    }
    return child;
}

St_IndNode *ClPedTree::AddChild(St_IndNode *parent, St_IndNode *child)
{
    if (!parent || parent->GetSex() == 0)
        return nullptr;
    St_IndNode *added = AddNewNode(child);
    AddChildOf(parent, added);
    return added;
}

void ClPedTree::UnlinkNode(St_IndNode *node)
{
    if (!node)
        return;
    for (auto &bucket : layers)
        Erase(bucket, node);
    RemoveChildLink(node->father, node);
    RemoveChildLink(node->mother, node);
    for (St_IndNode *child : node->children) {
        if (child->father == node) {
            child->father = nullptr;
            child->person->father = 0;
            if (child->record)
                child->record->father = nullptr;
        }
        if (child->mother == node) {
            child->mother = nullptr;
            child->person->mother = 0;
            if (child->record)
                child->record->mother = nullptr;
        }
    }
    for (St_IndNode *mate : node->mates) {
        Erase(mate->mates, node);
        mate->person->mate = 0;
        mate->spouse = nullptr;
        if (!mate->mates.empty()) {
            mate->spouse = mate->mates.front();
            mate->person->mate = mate->spouse->GetNumber();
        }
    }
}

void ClPedTree::RemoveNode(St_IndNode *node)
{
    const int index = IndexOf(node);
    if (index >= 0)
        DeleteAt(index);
}

void ClPedTree::DeleteNodeWithBranch(St_IndNode *node)
{
    if (!node || GetCount() <= 1 || IndexOf(node) < 0)
        return;
    if (OnNodeDeleting)
        OnNodeDeleting(node);
    UnlinkNode(node);
    const std::vector<St_IndNode *> children = node->children;
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (IndexOf(*it) >= 0)
            DeleteNodeWithBranch(*it);
    if (node->spouse) {
        const std::vector<St_IndNode *> mates = node->mates;
        for (auto it = mates.rbegin(); it != mates.rend(); ++it)
            if (IndexOf(*it) >= 0 && !HasParent(*it) && (*it)->layer > 0)
                DeleteNodeWithBranch(*it);
    }
    RemoveNode(node);
}

void ClPedTree::InsertIntoLayers(St_IndNode *node)
{
    if (!node)
        return;
    ComputeLayer(node);
    if (node->layer > 0) {
        if (layers.size() <= static_cast<std::size_t>(node->layer))
            layers.resize(static_cast<std::size_t>(node->layer) + 1);
        auto &bucket = layers[static_cast<std::size_t>(node->layer)];
        if (!Contains(bucket, node))
            bucket.push_back(node);
    } else {
        for (auto &bucket : layers)
            Erase(bucket, node);
        layers.insert(layers.begin(), std::vector<St_IndNode *>{node});
        for (int i = 0; i < GetCount(); ++i)
            ComputeLayer(GetItem(i));
    }
    SortLayers();
}

void ClPedTree::WriteBackLinks()
{
    for (int i = 0; i < persons.GetCount(); ++i)
        persons.GetItem(i)->number = i + 1;
    for (int i = 0; i < GetCount(); ++i) {
        St_IndNode *node = GetItem(i);
        if (node->record)
            node->record->id = node->GetNumber();
        if (node->father) {
            if (node->record)
                node->record->SetFather(node->father->record);
            node->person->father = node->father->GetNumber();
        }
        if (node->mother) {
            if (node->record)
                node->record->SetMother(node->mother->record);
            node->person->mother = node->mother->GetNumber();
        }
        if (node->spouse)
            node->person->mate = node->spouse->GetNumber();
        node->parentSexMismatch =
            (node->father && node->father->GetSex() != 1) || (node->mother && node->mother->GetSex() != 2);
    }
    InvalidateChains();
}

void ClPedTree::InvalidateChains()
{
    for (int i = 0; i < GetCount(); ++i) {
        St_IndNode *node = GetItem(i);
        node->chainValid = 0;
        node->chainLink = nullptr;
        node->chainHead.clear();
        node->chainRoot = nullptr;
        node->chainDepth = 0;
    }
}

void ClPedTree::CommitToPedigree()
{
    WriteBackLinks();
    if (pedigree)
        pedigree->CopyPersons(persons);
}

void ClPedTree::SetSpacing(int32_t nodeSymbolSize, int32_t nodeGap)
{
    symbolSize = nodeSymbolSize;
    gap = nodeGap;
}

int32_t ClPedTree::GetWidth() const
{
    if (GetCount() == 0)
        return symbolSize;
    int32_t low = INT32_MAX, high = INT32_MIN;
    for (int i = 0; i < GetCount(); ++i) {
        low = std::min(low, GetItem(i)->x);
        high = std::max(high, GetItem(i)->x);
    }
    return high - low + symbolSize;
}

int32_t ClPedTree::GetHeight() const
{
    if (layers.empty())
        return 0;
    return (2 * static_cast<int32_t>(layers.size()) - 1) * symbolSize;
}
