/*
 * Declares a dialog built around one ClPedigreeSession, held by value, so the current family and
 * both modified states are read from the session, with no second copy to keep in step. The
 * handlers and widgets are public and can be reached from outside the class; the sample array, the
 * change callback and the search state stay private.
 */
#pragma once
// "Pedigree Edit": the families of one pedigree file, the current family in
// the editing frame, the project's samples to bind to persons, the conflict
// check per marker, and opening and saving the pedigree files.

#include "modules/pedigree/core/PedSession.h"
#include "modules/pedigree/core/PedWindow.h"

#include <QDialog>

#include <functional>
#include <string>

class ClPanel;
class ClSampleArray;
class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTabWidget;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TPedEditFrame;
class TPedigreeViewerFrame;
struct St_DragData;
struct St_GraphNode;

class TPedigreeEditDlg : public QDialog {
public:
    TPedigreeEditDlg(QWidget *owner, std::function<void()> dataChanged, ClSampleArray *samples);
    ~TPedigreeEditDlg() override;

    void FillSampleList();
    void UpdateSampleListPersons();
    void FillFamilyCombo();
    void FillMarkerCombo();
    void SetCurrentFamily(ClPedigree *family);
    // Hands out the session's own pointer, so it follows each change of session.current.
    ClPedigree *GetCurrentFamily() const { return session.current; }
    void SelectMarker(int index);
    void CheckMarker(int marker);
    void CheckAllMarkers();
    // Two separate questions: this one asks the session's method, IsFileModified reads a single
    // flag. Don't swap one for the other.
    bool IsModified() const { return session.IsModified(); }
    bool IsFileModified() const { return session.fileModified; }

    void cdPedMarkerChange();
    void cbPedigreesChange();
    void tbOpenPedigreeClick();
    // True when the files were written.
    bool tbSavePedigreeClick();
    void tbNewPedigreeClick();
    void miNewFamilyClick();
    void tbSwitchNodeShowClick();
    void tbConflictModeClick();
    void tbRefreshClick();
    void tbLociDescriptionClick();
    void btnSearchClick();
    void btnSearchNextClick();
    void SearchPerson(const std::string &text);

    void ShowPersonInfo(St_GraphNode *node);
    void ShowNodeChart(St_GraphNode *node, bool scroll);
    // Takes the arguments the editing frame passes to OnDragQuery: data is null while a drag
    // hovers, and on a drop it brings the person in and takes the sample out.
    void QuerySampleDrag(QObject *source, bool &accept, St_DragData *data);
    // The editing frame reports a deletion with a null node, so code receiving that notice must
    // accept null.
    void NodeChanged(St_GraphNode *node);
    void PanelChanged(const ClPanel *panel);
    // Kind 2 the charts' alleles changed, 1 a chart opened, 0 one closed.
    void OnViewerChartsChanged(ClSample *sample, int kind);

    ClPedigreeSession session;
    // An alias into session, not a second manager. Keep it declared after session, which is
    // constructed first.
    ClPedManager &manager = session.manager;
    int conflictMode = 0;

    // The widget pointers from here to viewer have no initialisers, so they are indeterminate
    // until the constructor sets them.
    QToolBar *ToolBar1;
    QAction *tbNewPedigree;
    QAction *tbOpenPedigree;
    QAction *tbSavePedigree;
    QAction *tbSwitchNodeShow;
    QAction *tbRefresh;
    QAction *tbLociDescription;
    QAction *tbConflictMode;
    QAction *miNewPedigreeFile;
    QAction *miNewFamily;
    QLabel *pnlPedigrees;
    QComboBox *cbPedigrees;
    QComboBox *cdPedMarker;
    QLineEdit *edSearch;
    QToolButton *btnSearch;
    QToolButton *btnSearchNext;
    QWidget *pnlPedEditor;
    TPedEditFrame *editor;
    QPlainTextEdit *memoPersonInfo;
    QSplitter *Splitter2;
    QTabWidget *pageEdit;
    QTreeWidget *lstSamples;
    QWidget *tabCharts;
    QWidget *pnlPedChartToolbar;
    TPedigreeViewerFrame *viewer;

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const ClSample *FirstSample() const;
    const ClPanel *FirstPanel() const;
    void AddNewFamily(ClPedigree *family, bool newFile);
    QTreeWidgetItem *RowOfSample(const ClSample *sample) const;
    void SetRowImage(QTreeWidgetItem *row, int image);

    ClSampleArray *m_samples;
    // Calling an empty std::function throws, so test it before the call wherever the owner may
    // pass none.
    std::function<void()> m_dataChanged;
    float m_pageWidthRatio = 0.4f;
    ClPersonSearch m_search;
    bool m_closing = false;
};
