#pragma once
// The logic of the person dialog: the parent lists a node offers, the choice
// applied back to its links, and the name checks.

#include "modules/pedigree/core/PedTree.h"

#include <string>
#include <vector>

// Under "Father:" and "Mother:": with one parent known, the other list offers
// that parent's mates; with both known both lists are fixed. A parent of the
// wrong sex is shown red and offers the exchange of the two.
struct St_ParentLists {
    std::vector<std::string> fatherItems, motherItems;
    std::vector<St_IndNode *> fatherChoices, motherChoices; // what each entry stands for; empty: fixed
    int fatherIndex = -1, motherIndex = -1;
    bool fatherEnabled = false, motherEnabled = false;
    bool fatherRed = false, motherRed = false;
    bool exchangeShown = false;
};

// The label of a parent in the lists: its name when names are shown, else its number.
std::string PedParentLabel(const St_IndNode &node);
// With exchange, the mother is shown as father and the other way round.
St_ParentLists BuildParentLists(const St_IndNode &node, bool exchange);
// The entries chosen (-1 none) become the node's links where the list offered
// a choice; with exchange the two links are swapped afterwards. The person's
// parent numbers follow the links.
void ApplyParentChoice(St_IndNode &node, const St_ParentLists &lists, int fatherIndex, int motherIndex, bool exchange);

enum class En_PersonNameCheck { Ok, Empty, Used };
// Empty, or equal (case-sensitive) to the name of another node of the graph.
En_PersonNameCheck CheckPersonName(const std::string &name, const St_IndNode *node, const ClPedTree *graph);
