/*
 * Adds a context menu, pedigree editing and sample drops to the pedigree frame. The menu commands
 * work on the hover node, so code that starts one for another node must set that first. Each
 * change to the graph is followed by the same chain: write back the links, update the layers,
 * arrange, refresh the view, then report through NodeChanged. New nodes stay outside the graph
 * until their dialog has been accepted.
 */
#include "modules/pedigree/ui/PedEditFrame.h"

#include "model/sample/Sample.h"
#include "modules/pedigree/core/ConflictCheck.h"
#include "modules/pedigree/ui/PedigreeDialogs.h"
#include "panels/model/Panel.h"
#include "platform/messages/Messages.h"

#include <QAction>
#include <QMenu>

namespace {

// Gives null for a null node as well as for one of another type, so one test by the caller covers
// both.
St_GraphNode *Graph(St_IndNode *node)
{
    return dynamic_cast<St_GraphNode *>(node);
}

void Warn(const char *text)
{
    ShowMessage(text, "Warning", En_MsgIcon::Warning, En_MsgButtons::Ok);
}

} // namespace

TPedEditFrame::TPedEditFrame(QWidget *parent, const std::vector<ClSample *> *frameSamples)
    : TPedigreeFrame(parent, frameSamples)
{
    // The handler is captured by value because the parameter is gone by the time the action fires.
    auto add = [this](const char *caption, void (TPedEditFrame::*handler)()) {
        QAction *action = PopupMenu1->addAction(caption);
        connect(action, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
        return action;
    };
    miSelectNode = add("&Select Node", &TPedEditFrame::miSelectNodeClick);
    miUnselectNode = add("D&eselect Node", &TPedEditFrame::miUnselectNodeClick);
    PopupMenu1->addSeparator();
    miOpenParent = add("Select &Parents", &TPedEditFrame::miOpenParentClick);
    miSelectSibling = add("Select Sibling", &TPedEditFrame::miSelectSiblingClick);
    miSelectFamily = add("Select &Family", &TPedEditFrame::miSelectFamilyClick);
    PopupMenu1->addSeparator();
    miEditNode = add("&Edit Node", &TPedEditFrame::miEditNodeClick);
    miAddChild = add("Add &Child", &TPedEditFrame::miAddChildClick);
    miAddMate = add("Add &Mate", &TPedEditFrame::miAddMateClick);
    PopupMenu1->addSeparator();
    miDeleteNode = add("&Delete Node", &TPedEditFrame::miDeleteNodeClick);
    PopupMenu1->addSeparator();
    miExportBmp = add("Export Image", &TPedEditFrame::miExportBmpClick);
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { PopupMenu1Popup(); });
}

bool TPedEditFrame::EditNode(const std::vector<ClSample *> *editSamples, St_GraphNode *node, int mode,
                             ClPedGraph *editGraph)
{
    const auto &edit = PedigreeDialogs().EditPerson;
    // With no dialog function registered this returns false, just like a Cancel, so callers
    // discard the node they have prepared.
    return edit && edit(editSamples, node, mode, editGraph, this);
}

void TPedEditFrame::PopupMenu1Popup()
{
    St_GraphNode *hover = GetHoverNode();
    const bool any = hover != nullptr;
    miSelectNode->setEnabled(any);
    miUnselectNode->setEnabled(any);
    miEditNode->setEnabled(any);
    miDeleteNode->setEnabled(any);
    miOpenParent->setEnabled(any && (hover->father || hover->mother));
    miAddChild->setEnabled(any && hover->spouse);
    // A mate can be added to anyone with a parent. Without one, the node must be in layer 0 or
    // below and none of its mates may have two or more mates. If H's only mate M is also joined to
    // K, M has two mates and the item is disabled; if M has only H, it is enabled.
    bool mate = false;
    if (any) {
        mate = HasParent(hover);
        if (!mate && hover->layer <= 0) {
            mate = true;
            for (const St_IndNode *m : hover->mates)
                if (m->mates.size() >= 2)
                    mate = false;
        }
    }
    miAddMate->setEnabled(mate);
    // These stay enabled without a hover node; the two selection handlers then return at once.
    miSelectSibling->setEnabled(true);
    miSelectFamily->setEnabled(true);
    miExportBmp->setEnabled(true);
}

// Calls SelectNode only for nodes now selected, so the others cause no needless deselection.
void TPedEditFrame::DeselectAll()
{
    for (int i = 0; i < graph.GetCount(); ++i)
        if (St_GraphNode *node = Graph(graph.GetItem(i)); node && node->selected)
            SelectNode(node, false, false);
}

void TPedEditFrame::miSelectNodeClick()
{
    SelectNode(GetHoverNode(), true, true);
}

void TPedEditFrame::miUnselectNodeClick()
{
    SelectNode(GetHoverNode(), false, true);
}

void TPedEditFrame::miOpenParentClick()
{
    St_GraphNode *hover = GetHoverNode();
    if (!hover)
        return;
    DeselectAll();
    // Graph gives null for a missing parent, so SelectNode has to accept null here.
    SelectNode(Graph(hover->father), true, false);
    SelectNode(Graph(hover->mother), true, false);
    SelectNode(hover, true, true);
    PedPaintBox->update();
}

void TPedEditFrame::miSelectSiblingClick()
{
    St_GraphNode *hover = GetHoverNode();
    if (!hover)
        return;
    DeselectAll();
    // Siblings are matched by father alone: children of the same father by another mother count,
    // those sharing only the mother do not. Without a father just the hover node is selected.
    if (hover->father)
        for (int i = 0; i < graph.GetCount(); ++i) {
            St_GraphNode *node = Graph(graph.GetItem(i));
            if (node && node != hover && node->father == hover->father)
                SelectNode(node, true, false);
        }
    SelectNode(hover, true, true);
    PedPaintBox->update();
}

void TPedEditFrame::miSelectFamilyClick()
{
    St_GraphNode *hover = GetHoverNode();
    if (!hover)
        return;
    DeselectAll();
    SelectNode(Graph(hover->father), true, true);
    SelectNode(Graph(hover->mother), true, true);
    // Children come from one parent's list, the father's unless he is missing or his list is
    // empty. The hover node is skipped in the loop because it is selected last.
    St_IndNode *parent = hover->father && !hover->father->children.empty() ? hover->father : hover->mother;
    if (parent)
        for (St_IndNode *child : parent->children)
            if (child != hover)
                SelectNode(Graph(child), true, false);
    SelectNode(hover, true, true);
    PedPaintBox->update();
}

void TPedEditFrame::NodeChanged(St_GraphNode *node)
{
    if (OnNodeChanged)
        OnNodeChanged(node);
}

void TPedEditFrame::miEditNodeClick()
{
    St_GraphNode *hover = GetHoverNode();
    if (!hover || !EditNode(samples, hover, 0, &graph))
        return;
    // All layers are sorted again because the dialog can change the parents. Arranging comes after
    // the layers are settled, and the notification after the view is refreshed.
    graph.WriteBackLinks();
    graph.SortLayers();
    graph.Arrange();
    RefreshView();
    NodeChanged(hover);
}

// The shared ending for a new child or mate. The node must already be joined to the graph; it is
// inserted into the layers on its own instead of sorting them all.
void TPedEditFrame::AfterAdding(St_GraphNode *node)
{
    // The conflict codes are sized by the first panel's locus count; without a panel there is no
    // count and the step is skipped.
    if (const ClPanel *panel = FirstPanel())
        ClConflictChecker::ResetNodeCodes(node, panel->Loci.GetCount());
    graph.WriteBackLinks();
    graph.InsertIntoLayers(node);
    graph.Arrange();
    RefreshView();
    NodeChanged(node);
}

void TPedEditFrame::miAddChildClick()
{
    St_GraphNode *hover = GetHoverNode();
    if (!hover)
        return;
    // The menu already disables the item without a spouse; this check covers calls made in other
    // ways.
    if (!hover->spouse) {
        Warn("Add a mate first please");
        return;
    }
    St_GraphNode *child = Graph(graph.CreateChildNode(hover, nullptr));
    if (!child)
        return;
    // Until AddChild the node belongs to this method, so Cancel has to delete it. After AddChild
    // it must not be deleted here.
    if (!EditNode(samples, child, 2, &graph)) {
        delete child;
        return;
    }
    graph.AddChild(hover, child);
    AfterAdding(child);
}

void TPedEditFrame::miAddMateClick()
{
    St_GraphNode *hover = GetHoverNode();
    // Sex 0 is unknown, and such a person gets no mate: the method returns without a message.
    if (!hover || hover->GetSex() == 0)
        return;
    St_GraphNode *mate = Graph(graph.CreateMateNode(hover, nullptr));
    if (!mate)
        return;
    if (!EditNode(samples, mate, 3, &graph)) {
        delete mate;
        return;
    }
    graph.AddMate(hover, mate);
    AfterAdding(mate);
}

void TPedEditFrame::miDeleteNodeClick()
{
    St_GraphNode *hover = GetHoverNode();
    if (!hover)
        return;
    // The graph must keep at least one node, so deleting the last one is refused.
    if (graph.GetCount() == 1) {
        Warn("Only one node is left. You can't delete it!");
        return;
    }
    pnlMarkerList->hide();
    graph.DeleteNodeWithBranch(hover);
    // The hover node has just been deleted. Clearing the pointer before the refresh keeps later
    // code from using it, and for the same reason NodeChanged gets null.
    SetHoverNode(nullptr);
    graph.WriteBackLinks();
    graph.SortLayers();
    graph.Arrange();
    RefreshView();
    NodeChanged(nullptr);
}

void TPedEditFrame::miExportBmpClick()
{
    ExportImage();
}

St_GraphNode *TPedEditFrame::SelectPersonBySample(const St_PedPerson *person)
{
    // The search goes by the person's sample, not by the person, so the node found is the one
    // bound to that sample.
    St_GraphNode *node = person ? FindNodeBySample(person->sample) : nullptr;
    if (!node)
        return nullptr;
    // Has to come first, since both selection commands below read the hover node. Conflict mode 1
    // selects siblings, any other mode the parents.
    SetHoverNode(node);
    if (g_PedConflictMode == 1)
        miSelectSiblingClick();
    else
        miOpenParentClick();
    return node;
}

void TPedEditFrame::PaintBoxMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                      bool doubleClick)
{
    // The base handler runs first, and the hover node is read only afterwards. Only a left double
    // click without Ctrl goes on to change the selection.
    TPedigreeFrame::PaintBoxMouseDown(x, y, button, modifiers, doubleClick);
    if (!doubleClick || button != Qt::LeftButton || (modifiers & Qt::ControlModifier) || !GetHoverNode())
        return;
    if (g_PedConflictMode == 1)
        miSelectSiblingClick();
    else
        miOpenParentClick();
}

void TPedEditFrame::PaintBoxContextMenu(const QPoint &globalPosition)
{
    PopupMenu1->popup(globalPosition);
}

bool TPedEditFrame::PaintBoxDragOver(QObject *source, int x, int y)
{
    if (!NodeAt(x, y) || !OnDragQuery)
        return false;
    bool accept = false;
    // Null data marks this as a question only; the drop below passes a structure to be filled.
    OnDragQuery(source, accept, nullptr);
    return accept;
}

void TPedEditFrame::PaintBoxDragDrop(QObject *source, int x, int y)
{
    St_GraphNode *node = NodeAt(x, y);
    if (!node || !OnDragQuery)
        return;
    St_DragData data;
    data.person = node->person;
    bool accept = false;
    OnDragQuery(source, accept, &data);
    // Acceptance alone is not enough: without a sample in the answer there is nothing to bind.
    if (!accept || !data.sample)
        return;
    // Keeps a sample on one person at most. If it sits on A and is dropped on B, A is cleared
    // first and then B receives it.
    for (int i = 0; i < graph.GetCount(); ++i) {
        St_IndNode *other = graph.GetItem(i);
        if (other != node && other->person && other->person->sample == data.sample)
            SetSample(other, nullptr);
    }
    SetSample(node, data.sample);
    NodeChanged(node);
    // The selection itself has not changed, but the selected node's sample has, so the selection
    // is reported again.
    if (node->selected && OnSelectNode)
        OnSelectNode(node, true);
    PedPaintBox->update();
}
