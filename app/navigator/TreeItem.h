#pragma once
// The project tree: its node, the display copy the tree frame shows, and the
// abstract owner of a tree whose operations the tree frame calls.

#include "model/base/PointerArray.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum : uint8_t { ItemKind_Root = 0, ItemKind_Stage = 1, ItemKind_Sample = 2 };

// Sample node states.
enum : int16_t { ItemState_NotSized = -1, ItemState_Raw = 0, ItemState_Passed = 1, ItemState_Check = 2,
                 ItemState_Disabled = 3 };

class ClTreeItem {
public:
    std::string Text;
    std::string Prefix;      // "", "LD: ", "PC: " or "NC: "
    void *Data = nullptr;    // the sample of a sample node; the source item in a display copy
    uint8_t Kind = ItemKind_Root;
    bool Open = false;       // sample: chart open; stage: its view is shown
    int16_t State = ItemState_Raw;
    ClTreeItem *Parent = nullptr;
    ClPointerArray<ClTreeItem> Children;

    // Depth first, pre-order from this item; pointers are compared only.
    ClTreeItem *FindByData(const void *data);
};

// Fills destination with a display copy of source's subtree: texts, kinds and
// open flags, each copied node's Data leading to its source node.
void CopyItemTree(const ClTreeItem *source, ClTreeItem *destination);

// Fired with the changed item, or null when every item is to be refreshed.
using TItemChangedEvent = std::function<void(ClTreeItem *item)>;

class ClNavigatable {
public:
    ClNavigatable() = default;
    ClNavigatable(const ClNavigatable &) = delete;
    ClNavigatable &operator=(const ClNavigatable &) = delete;

    virtual void BuildTree() = 0;
    virtual void UpdateItemStates() = 0;
    virtual ~ClNavigatable() = default;
    // Deep copies of all roots; Data unchanged.
    virtual bool CopyTree(ClPointerArray<ClTreeItem> &output);
    // Mode 0: the item became the selected node; mode 1: open or close it.
    // Returns the item's Open flag.
    virtual bool SelectItem(ClTreeItem *item, int mode) = 0;
    virtual int OpenItems(const std::vector<ClTreeItem *> &items) = 0;
    virtual int CloseItems(const std::vector<ClTreeItem *> &items) = 0;
    virtual bool IsGrouped() { return false; }
    virtual int OpenGroup(ClTreeItem *item) { return 0; }
    virtual int GetChartsPerPage() = 0;
    // The items whose charts the current view keeps open in any case.
    virtual void GetOpenItems(std::vector<ClTreeItem *> &items) = 0;

    ClTreeItem *AddItem(ClTreeItem *parent, uint8_t kind, const std::string &text, void *data);
    void NotifyItemChanged(ClTreeItem *item);

    ClPointerArray<ClTreeItem> Roots;
    ClTreeItem *CurrentItem = nullptr;
    bool NotifyEnabled = true;
    TItemChangedEvent OnItemChanged;
};
