/*
 * Builds, searches and copies the node trees of a ClNavigatable. Nodes are added through AddItem,
 * and two copiers make separate trees from them: CopyTree keeps each node's Data, while
 * CopyItemTree points Data at the source node, so that a copied node leads back to its original.
 */
#include "app/navigator/TreeItem.h"

ClTreeItem *ClTreeItem::FindByData(const void *data)
{
    // Null gets no special treatment: it finds the first node whose own Data is null.
    if (Data == data)
        return this;
    for (ClTreeItem *child : Children.GetVector())
        if (ClTreeItem *found = child->FindByData(data))
            return found;
    return nullptr;
}

void CopyItemTree(const ClTreeItem *source, ClTreeItem *destination)
{
    if (!source || !destination)
        return;
    destination->Text = source->Text;
    destination->Kind = source->Kind;
    destination->Open = source->Open;
    destination->Data = const_cast<ClTreeItem *>(source);
    // Clearing first lets the same destination be filled again without doubling its children.
    // Prefix and State are not carried over.
    destination->Children.Clear();
    for (const ClTreeItem *child : source->Children.GetVector()) {
        ClTreeItem *copy = destination->Children.New();
        copy->Parent = destination;
        CopyItemTree(child, copy);
    }
}

namespace {

// Appends children without clearing, so destination must be a fresh node, as it is in CopyTree and
// in the recursion.
void CopyWhole(const ClTreeItem &source, ClTreeItem &destination)
{
    destination.Text = source.Text;
    destination.Prefix = source.Prefix;
    destination.Data = source.Data;
    destination.Kind = source.Kind;
    destination.Open = source.Open;
    destination.State = source.State;
    for (const ClTreeItem *child : source.Children.GetVector()) {
        ClTreeItem *copy = destination.Children.New();
        copy->Parent = &destination;
        CopyWhole(*child, *copy);
    }
}

} // namespace

bool ClNavigatable::CopyTree(ClPointerArray<ClTreeItem> &output)
{
    output.Clear();
    for (const ClTreeItem *root : Roots.GetVector())
        CopyWhole(*root, *output.New());
    return true;
}

ClTreeItem *ClNavigatable::AddItem(ClTreeItem *parent, uint8_t kind, const std::string &text, void *data)
{
    ClTreeItem *item = parent ? parent->Children.New() : Roots.New();
    item->Parent = parent;
    item->Kind = kind;
    item->Text = text;
    item->Data = data;
    return item;
}

void ClNavigatable::NotifyItemChanged(ClTreeItem *item)
{
    if (OnItemChanged && NotifyEnabled)
        OnItemChanged(item);
}
