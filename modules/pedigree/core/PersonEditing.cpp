/*
 * Turns a node's parent links into what two lists show, and turns the chosen entries back into
 * links. BuildParentLists and ApplyParentChoice need the same node state and the same exchange
 * flag, because an index counts only against the mates collected for that state. CheckPersonName
 * stands apart and compares a name with the graph.
 */
#include "modules/pedigree/core/PersonEditing.h"

#include "modules/pedigree/core/PedDrawing.h"

#include <algorithm>

std::string PedParentLabel(const St_IndNode &node)
{
    if (g_ShowPersonName)
        return node.person ? node.person->base.name : std::string();
    return std::to_string(node.GetNumber());
}

namespace {

int PositionOf(const std::vector<St_IndNode *> &list, const St_IndNode *node)
{
    // A node that is null or not in the list gives 0, so the first mate is preselected while the
    // other parent is unknown.
    const auto it = std::find(list.begin(), list.end(), node);
    return it != list.end() ? static_cast<int>(it - list.begin()) : 0;
}

} // namespace

St_ParentLists BuildParentLists(const St_IndNode &node, bool exchange)
{
    St_ParentLists lists;
    St_IndNode *a = exchange ? node.mother : node.father;
    St_IndNode *b = exchange ? node.father : node.mother;
    if (a) {
        if (!b) {
            lists.fatherItems.push_back(PedParentLabel(*a));
            lists.fatherIndex = 0;
        }
        lists.motherChoices = a->mates;
        for (const St_IndNode *mate : a->mates)
            lists.motherItems.push_back(PedParentLabel(*mate));
        lists.motherIndex = lists.motherItems.empty() ? -1 : PositionOf(a->mates, b);
        lists.motherEnabled = !lists.motherItems.empty();
        lists.fatherEnabled = false;
        // Any sex value but 1 turns the entry red, not just 2.
        lists.fatherRed = a->GetSex() != 1;
    }
    if (b) {
        if (!a) {
            lists.motherItems.push_back(PedParentLabel(*b));
            lists.motherIndex = 0;
        }
        lists.fatherChoices = b->mates;
        for (const St_IndNode *mate : b->mates)
            lists.fatherItems.push_back(PedParentLabel(*mate));
        lists.fatherIndex = lists.fatherItems.empty() ? -1 : PositionOf(b->mates, a);
        lists.fatherEnabled = !lists.fatherItems.empty();
        lists.motherEnabled = false;
        lists.motherRed = b->GetSex() != 2;
    }
    // With both known, the second block may just have enabled the father list again, so both are
    // switched off here.
    if (a && b)
        lists.fatherEnabled = lists.motherEnabled = false;
    lists.exchangeShown = lists.fatherRed || lists.motherRed;
    if (!a && !b)
        lists.fatherEnabled = lists.motherEnabled = false;
    // A list that only shows the known parent offers nothing to choose.
    if (!lists.fatherEnabled)
        lists.fatherChoices.clear();
    // An empty choice list fails the bounds test in ApplyParentChoice, so an index from a fixed
    // list changes no link.
    if (!lists.motherEnabled)
        lists.motherChoices.clear();
    return lists;
}

void ApplyParentChoice(St_IndNode &node, const St_ParentLists &lists, int fatherIndex, int motherIndex, bool exchange)
{
    // The list under "Father:" holds the mates of the parent shown as mother.
    St_IndNode *&shownFather = exchange ? node.mother : node.father;
    // Both names are references to the node's own links, so the assignments below write
    // node.father or node.mother directly.
    St_IndNode *&shownMother = exchange ? node.father : node.mother;
    if (fatherIndex >= 0 && static_cast<std::size_t>(fatherIndex) < lists.fatherChoices.size() &&
        lists.fatherChoices[static_cast<std::size_t>(fatherIndex)] != shownFather) {
        shownFather = lists.fatherChoices[static_cast<std::size_t>(fatherIndex)];
        AddChildLink(shownFather, &node);
    }
    if (motherIndex >= 0 && static_cast<std::size_t>(motherIndex) < lists.motherChoices.size() &&
        lists.motherChoices[static_cast<std::size_t>(motherIndex)] != shownMother) {
        shownMother = lists.motherChoices[static_cast<std::size_t>(motherIndex)];
        AddChildLink(shownMother, &node);
    }
    // Say F is stored as father but has sex 2, and the mother is unknown. With exchange F is shown
    // as mother, the mate M picked as father goes into node.mother, and the swap leaves M as
    // father and F as mother.
    if (exchange)
        std::swap(node.father, node.mother);
    if (node.person) {
        node.person->father = node.father ? node.father->GetNumber() : 0;
        node.person->mother = node.mother ? node.mother->GetNumber() : 0;
    }
}

En_PersonNameCheck CheckPersonName(const std::string &name, const St_IndNode *node, const ClPedTree *graph)
{
    if (name.empty())
        return En_PersonNameCheck::Empty;
    if (graph)
        for (int i = 0; i < graph->GetCount(); ++i) {
            const St_IndNode *other = graph->GetItem(i);
            // The node itself is skipped, so keeping its own name is Ok.
            if (other != node && other->person && other->person->base.name == name)
                return En_PersonNameCheck::Used;
        }
    return En_PersonNameCheck::Ok;
}
