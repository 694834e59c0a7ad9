#pragma once
// Tree-view nodes that carry a pointer to the object they show.

class QTreeWidgetItem;

void SetTreeNodeData(QTreeWidgetItem *node, const void *data);
// The node's object, or null (also for a null node).
void *TreeNodeData(const QTreeWidgetItem *node);
// The first node of the subtree, in pre-order, that shows the object; null when none.
QTreeWidgetItem *FindTreeNode(QTreeWidgetItem *node, const void *data);
