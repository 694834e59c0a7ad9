#pragma once
// The editable pedigree drawing: selection commands, person editing, adding
// children and mates, deleting a branch, the image export, and samples
// dropped onto a symbol.

#include "modules/pedigree/ui/PedigreeFrame.h"

#include <functional>
#include <string>

class QAction;

// What a drop hands the owner: the target person, and the sample and its
// name the owner fills.
struct St_DragData {
    St_PedPerson *person = nullptr;
    ClSample *sample = nullptr;
    std::string sampleName;
};

class TPedEditFrame : public TPedigreeFrame {
public:
    TPedEditFrame(QWidget *parent, const std::vector<ClSample *> *samples);

    bool EditNode(const std::vector<ClSample *> *samples, St_GraphNode *node, int mode, ClPedGraph *graph) override;

    // Sets the enabled states of the menu for the hover node.
    void PopupMenu1Popup();
    void miSelectNodeClick();
    void miUnselectNodeClick();
    void miOpenParentClick();
    void miSelectSiblingClick();
    void miSelectFamilyClick();
    void miEditNodeClick();
    void miAddChildClick();
    void miAddMateClick();
    void miDeleteNodeClick();
    void miExportBmpClick();
    // Hovers the node of the person's sample and selects its parents or
    // siblings by the mode; null when the sample is not in the drawing.
    St_GraphNode *SelectPersonBySample(const St_PedPerson *person);

    void PaintBoxMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                           bool doubleClick) override;
    void PaintBoxContextMenu(const QPoint &globalPosition) override;
    bool PaintBoxDragOver(QObject *source, int x, int y) override;
    void PaintBoxDragDrop(QObject *source, int x, int y) override;

    std::function<void(QObject *source, bool &accept, St_DragData *data)> OnDragQuery;
    std::function<void(St_GraphNode *node)> OnNodeChanged;

    QAction *miSelectNode;
    QAction *miUnselectNode;
    QAction *miOpenParent;
    QAction *miSelectSibling;
    QAction *miSelectFamily;
    QAction *miEditNode;
    QAction *miAddChild;
    QAction *miAddMate;
    QAction *miDeleteNode;
    QAction *miExportBmp;

private:
    void DeselectAll();
    void AfterAdding(St_GraphNode *node);
    void NodeChanged(St_GraphNode *node);
};
