#pragma once
// The navigator pane: the project tree of the open project's navigator, with
// paging keys, the Page Up / Page Down links and the popup menu. It holds no
// project data; every node leads to an item of the navigator's tree.

#include "app/navigator/TreePaging.h"

#include <QWidget>

class ClSample;
class QLabel;
class QMenu;
class QStandardItem;
class QStandardItemModel;
class QTreeView;

class TNavigatorFrame : public QWidget {
public:
    explicit TNavigatorFrame(QWidget *parent = nullptr);
    ~TNavigatorFrame() override;

    void SetNavigator(ClNavigatable *navigator);
    void RebuildTree();
    void ItemChanged(ClTreeItem *item);
    ClSample *GetSelectedSample() const;
    ClTreeItem *GetSelectedItem() const;
    void SetTreeUpdates(bool follow);
    int CountOpen(std::vector<ClTreeItem *> *list = nullptr) const;
    // Page Up, Page Down, Home and End page the samples; returns whether the key was consumed.
    bool TreeViewKeyDown(int key, Qt::KeyboardModifiers modifiers);
    void SetFileSearch(TFileSearch search) { m_fileSearch = std::move(search); }

    // The icon index a node shows (globe 0, folders 1 and 2, pages 3 to 12).
    static int ImageIndexOf(const ClTreeItem &item);

    QTreeView *TreeView;
    QStandardItemModel *Model;
    QLabel *lbPageUp;
    QLabel *lbPageDown;
    QMenu *PopupMenu1;
    QAction *miSelectPage;
    QAction *miSelectNextGroup;
    QAction *miSelectAll;
    QAction *miUnselectAll;
    QAction *miSearchFile;
    QMenu *miSort;
    QAction *miSortAscend;
    QAction *miSortDescend;

    bool SelectOnOpen = true;
    bool SelectOnClose = true;
    bool SortAscending = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStandardItem *AddNodeTree(QStandardItem *parent, const ClTreeItem &copy);
    void UpdateNode(QStandardItem *node, ClTreeItem *item);
    QStandardItem *FindNode(const ClTreeItem *item) const;
    void SelectNode(QStandardItem *node);
    void TreeViewChange();
    void TreeViewDblClick();
    void PopupMenu1Popup();
    // Sorts the nodes of the selection's stage group by their texts, one level.
    void SortStageGroup(bool ascending);

    ClNavigatable *m_navigator = nullptr;
    TFileSearch m_fileSearch;
    bool m_rebuilding = false;
};
