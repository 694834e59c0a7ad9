#pragma once
// The pedigree frame: one family drawn from its graph, centred in the frame,
// the person under the mouse and the selected persons, the floating list of
// a person's conflicting and suspect markers, and the drawing's image export.

#include "modules/pedigree/core/PedDrawing.h"

#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class ClPedigree;
class ClSample;
class QLabel;
class QListWidget;
class QMenu;
class QPainter;
class QScrollArea;
class TPedigreeFrame;

// The drawing surface; its events go to the frame.
class TPedPaintBox : public QWidget {
public:
    explicit TPedPaintBox(TPedigreeFrame &frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    TPedigreeFrame &m_frame;
};

// Paints the symbols and segments of a drawing.
void PaintPedDrawing(QPainter &painter, const St_PedDrawing &drawing);
// Paints one symbol.
void PaintPedSymbol(QPainter &painter, const St_PedSymbol &symbol);

class TPedigreeFrame : public QWidget {
public:
    TPedigreeFrame(QWidget *parent, const std::vector<ClSample *> *samples);
    ~TPedigreeFrame() override;

    virtual bool EditNode(const std::vector<ClSample *> *samples, St_GraphNode *node, int mode, ClPedGraph *graph);

    void SetPedigree(ClPedigree *pedigree);
    void RefreshView();
    void UpdateSize();
    // The drawing at the current offset, hover node included.
    St_PedDrawing GetDrawing() const;
    void DrawTree(QPainter &painter) const;
    St_GraphNode *NodeAt(int x, int y) const;
    void SetHoverNode(St_GraphNode *node);
    St_GraphNode *GetHoverNode() const { return m_hover; }
    void SelectNode(St_GraphNode *node, bool value, bool repaint);
    St_GraphNode *FindNodeBySample(const ClSample *sample) const;
    St_PedPerson *FindPersonBySample(const ClSample *sample) const;
    void SelectNodeBySample(const ClSample *sample, bool value);
    void RefreshHoverFromMouse();
    void ShowMarkerList();
    // A click in one of the marker lists.
    void ListViewClick(QListWidget *list);
    // Asks for the file; false when the picture could not be saved (after
    // "Failed to save file!").
    bool ExportImage();
    // The drawing as a picture of the paint box's size.
    QImage RenderImage() const;
    // Saves the drawing: filter 1 BMP, 2 PNG; false with the reason on failure.
    bool SaveImage(const std::string &path, int filterIndex, std::string *error = nullptr) const;

    // Mouse handling of the paint box, in its pixels.
    virtual void PaintBoxMouseDown(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
                                   bool doubleClick);
    void PaintBoxMouseMove(int x, int y);
    virtual void PaintBoxContextMenu(const QPoint &globalPosition);
    virtual bool PaintBoxDragOver(QObject *source, int x, int y);
    virtual void PaintBoxDragDrop(QObject *source, int x, int y);

    ClPedGraph graph;
    int32_t offsetX = 0, offsetY = 50;
    const std::vector<ClSample *> *samples;

    std::function<void(St_GraphNode *node, bool repaint)> OnSelectNode;
    std::function<void(St_GraphNode *node)> OnHoverNode;
    std::function<void(int marker)> OnMarkerClick;
    std::function<void()> OnSelectParents;
    std::function<void()> OnSelectSiblings;

    TPedPaintBox *PedPaintBox;
    QScrollArea *Scroll;
    QWidget *pnlMarkerList;
    QWidget *pnlConflict;
    QWidget *pnlEmpty;
    QLabel *pnlTitle1;
    QLabel *pnlTitle2;
    QListWidget *lstConflictList;
    QListWidget *lstEmptyList;
    QMenu *PopupMenu1;

    // The save-file question of the image export: true with a path and the
    // 1-based filter index; replaceable by tests.
    static std::function<bool(QWidget *parent, std::string &path, int &filterIndex)> &ChooseImageFile();

protected:
    void resizeEvent(QResizeEvent *event) override;
    const ClPanel *FirstPanel() const;

private:
    St_GraphNode *m_hover = nullptr;
};
