/*
 * Keeps a plain pointer in each node as an integer under Qt::UserRole of column 0; the node does
 * not own the object.
 */
#include "platform/widgets_qt/TreeNodes.h"

#include <QTreeWidgetItem>

void SetTreeNodeData(QTreeWidgetItem *node, const void *data)
{
    node->setData(0, Qt::UserRole, QVariant::fromValue(reinterpret_cast<quintptr>(data)));
}

void *TreeNodeData(const QTreeWidgetItem *node)
{
    return node ? reinterpret_cast<void *>(node->data(0, Qt::UserRole).value<quintptr>()) : nullptr;
}

QTreeWidgetItem *FindTreeNode(QTreeWidgetItem *node, const void *data)
{
    if (!node)
        return nullptr;
    // A null data matches the first node that carries no pointer.
    if (TreeNodeData(node) == data)
        return node;
    for (int k = 0; k < node->childCount(); ++k)
        if (QTreeWidgetItem *found = FindTreeNode(node->child(k), data))
            return found;
    return nullptr;
}
