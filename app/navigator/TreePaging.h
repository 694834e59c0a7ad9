#pragma once
// The paging and selection commands of the navigator tree: Page Up, Page
// Down, Home and End over the samples of a stage, a page from the selected
// sample, all or none, and the file search. They act on the navigator's items
// and call only its virtual operations.

#include "app/navigator/TreeItem.h"

#include <functional>
#include <string>
#include <vector>

enum class En_PageKey { PageUp, PageDown, Home, End };

// The stage group of a selection: the stage item itself, or the parent of a
// sample item; null otherwise.
ClTreeItem *StageGroupOf(ClTreeItem *selected);

// The children of the selection's group whose charts are open (appended to
// the list when given).
int CountOpenItems(ClTreeItem *selected, std::vector<ClTreeItem *> *list = nullptr);

// Paging by key; Ctrl with grouping on shows a whole group.
void PageByKey(ClNavigatable &navigator, ClTreeItem *selected, En_PageKey key, bool ctrl);

void SelectPage(ClNavigatable &navigator, ClTreeItem *selected);
void SelectAll(ClNavigatable &navigator, ClTreeItem *selected);
void UnselectAll(ClNavigatable &navigator, ClTreeItem *selected);

// (initial match, names, output indices) -> whether the user opened a choice.
using TFileSearch = std::function<bool(const std::string &match, const std::vector<std::string> &names,
                                       std::vector<int> &chosen)>;
void SearchFile(ClNavigatable &navigator, ClTreeItem *selected, const TFileSearch &search);

// The locale's order of node texts, reversed when not ascending: a strict
// order (never "less" both ways, never "less" than itself).
bool NodeTextLess(const std::string &a, const std::string &b, bool ascending);
