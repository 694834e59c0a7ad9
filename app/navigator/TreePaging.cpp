/*
 * Turns paging, selection and search commands into lists of sample nodes for the navigator to open
 * or close. Each command first resolves the selection to its stage group, then picks children of
 * that group and passes them to OpenItems, CloseItems or OpenGroup. The paging commands also ask
 * the navigator for its fixed items, which take up room on a page but are not what the keys move
 * through. No state is kept between calls: the current page is read back from the Open flags.
 */
#include "app/navigator/TreePaging.h"

#include <algorithm>
#include <cstring>

ClTreeItem *StageGroupOf(ClTreeItem *selected)
{
    if (!selected)
        return nullptr;
    if (selected->Kind == ItemKind_Stage)
        return selected;
    if (selected->Kind == ItemKind_Sample)
        return selected->Parent;
    return nullptr;
}

int CountOpenItems(ClTreeItem *selected, std::vector<ClTreeItem *> *list)
{
    ClTreeItem *group = StageGroupOf(selected);
    if (!group)
        return 0;
    int count = 0;
    for (ClTreeItem *child : group->Children.GetVector())
        if (child->Open) {
            ++count;
            if (list)
                list->push_back(child);
        }
    return count;
}

void PageByKey(ClNavigatable &navigator, ClTreeItem *selected, En_PageKey key, bool ctrl)
{
    ClTreeItem *group = StageGroupOf(selected);
    if (!group || group->Children.GetCount() == 0)
        return;
    std::vector<ClTreeItem *> fixed;
    navigator.GetOpenItems(fixed);
    std::vector<ClTreeItem *> candidates;
    // Disabled and fixed samples are left out, so the indices below count only the samples that
    // paging can move through.
    for (ClTreeItem *child : group->Children.GetVector())
        if (child->State != ItemState_Disabled && std::find(fixed.begin(), fixed.end(), child) == fixed.end())
            candidates.push_back(child);
    const int n = static_cast<int>(candidates.size());
    int firstOpen = -1, lastOpen = -1, run = 0;
    for (int i = 0; i < n; ++i)
        if (candidates[i]->Open) {
            if (firstOpen < 0)
                firstOpen = i;
            lastOpen = i;
        }
    // run is the length of the first unbroken stretch of open candidates. With 2, 3 and 5 open,
    // firstOpen is 2, run is 2 and lastOpen is 5.
    if (firstOpen >= 0)
        while (firstOpen + run < n && candidates[firstOpen + run]->Open)
            ++run;

    if (ctrl && navigator.IsGrouped()) {
        // Without candidates, n - 1 would give the index -1 below.
        if (n == 0)
            return;
        int target = 0;
        switch (key) {
        case En_PageKey::PageUp: target = std::max(firstOpen - 1, 0); break;
        case En_PageKey::PageDown: target = std::min(lastOpen < 0 ? 0 : lastOpen + 1, n - 1); break;
        case En_PageKey::End: target = n - 1; break;
        case En_PageKey::Home: target = 0; break;
        }
        navigator.OpenGroup(candidates[target]);
        return;
    }

    // With Ctrl but no grouping, the page is as large as the number of charts now open. Fixed
    // items are taken off last, as they already fill part of the page; if nothing is left, the
    // list handed to OpenItems is empty.
    int page = ctrl ? CountOpenItems(selected) : navigator.GetChartsPerPage();
    page = std::max(page, 1);
    page = std::min(page, group->Children.GetCount());
    page -= static_cast<int>(fixed.size());
    int start = 0;
    // With 10 candidates, 3 to 5 open and a page of 3, Page Up opens 0 to 2, Page Down 6 to 8, and
    // End 7 to 9. Page Down goes on after the first run, not after lastOpen.
    switch (key) {
    case En_PageKey::PageUp:
        if (firstOpen == 0)
            return;
        start = std::max(firstOpen - page, 0);
        break;
    case En_PageKey::PageDown:
        if (firstOpen < 0) {
            start = 0;
        } else {
            if (firstOpen + run >= n)
                return;
            start = firstOpen + run;
            page = std::min(page, n - start);
        }
        break;
    case En_PageKey::End: start = std::max(n - page, 0); break;
    case En_PageKey::Home: start = 0; break;
    }
    std::vector<ClTreeItem *> items;
    for (int i = start; i < n && static_cast<int>(items.size()) < page; ++i)
        if (candidates[i]->State != ItemState_Disabled)
            items.push_back(candidates[i]);
    navigator.OpenItems(items);
}

void SelectPage(ClNavigatable &navigator, ClTreeItem *selected)
{
    const int page = navigator.GetChartsPerPage();
    if (page <= 0 || !selected || selected->Kind != ItemKind_Sample || !selected->Parent ||
        selected->Parent->Children.GetCount() == 0)
        return;
    std::vector<ClTreeItem *> fixed;
    navigator.GetOpenItems(fixed);
    // Starting from the fixed items makes them count towards the page: with a page of 5 and 2
    // fixed, 3 siblings are added from the selected one on. Siblings are taken whatever their
    // State.
    std::vector<ClTreeItem *> list = fixed;
    const std::vector<ClTreeItem *> &siblings = selected->Parent->Children.GetVector();
    auto it = std::find(siblings.begin(), siblings.end(), selected);
    for (; it != siblings.end() && static_cast<int>(list.size()) < page; ++it)
        list.push_back(*it);
    for (ClTreeItem *item : fixed) {
        auto found = std::find(list.begin(), list.end(), item);
        if (found != list.end())
            list.erase(found);
    }
    const int room = page - static_cast<int>(fixed.size());
    // The lower bound of 0 matters because a negative room would become a huge size in the cast.
    if (static_cast<int>(list.size()) + static_cast<int>(fixed.size()) > page)
        list.resize(static_cast<std::size_t>(std::max(room, 0)));
    if (!list.empty())
        navigator.OpenItems(list);
}

// Unlike PageByKey, this passes on the whole group, disabled samples included.
void SelectAll(ClNavigatable &navigator, ClTreeItem *selected)
{
    if (ClTreeItem *group = StageGroupOf(selected))
        if (group->Children.GetCount())
            navigator.OpenItems(group->Children.GetVector());
}

void UnselectAll(ClNavigatable &navigator, ClTreeItem *selected)
{
    if (ClTreeItem *group = StageGroupOf(selected))
        if (group->Children.GetCount())
            navigator.CloseItems(group->Children.GetVector());
}

void SearchFile(ClNavigatable &navigator, ClTreeItem *selected, const TFileSearch &search)
{
    ClTreeItem *group = StageGroupOf(selected);
    if (!group || !search)
        return;
    std::vector<std::string> names;
    // Names are listed in child order, so a chosen index leads straight back to its child; indices
    // out of range are ignored.
    for (const ClTreeItem *child : group->Children.GetVector())
        names.push_back(child->Text);
    std::vector<int> chosen;
    if (!search(std::string(), names, chosen))
        return;
    std::vector<ClTreeItem *> items;
    for (int index : chosen)
        if (index >= 0 && index < group->Children.GetCount())
            items.push_back(group->Children.GetItem(index));
    if (!items.empty())
        navigator.OpenItems(items);
}

bool NodeTextLess(const std::string &a, const std::string &b, bool ascending)
{
    const int order = std::strcoll(a.c_str(), b.c_str());
    // Descending order tests for greater instead of negating less, since negation would make equal
    // texts "less" than each other and break sorting.
    return ascending ? order < 0 : order > 0;
}
