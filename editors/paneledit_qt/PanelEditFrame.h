#pragma once
// The panel editor: one panel over the traces of the samples the panel
// manager hands it. The markers of the shown dye are boxes above the plot,
// their bins boxes inside it, the bin labels run under it and the bins are
// listed in the table below the chart. The chart logic is ClPanelEditChart
// (editors/paneledit/PanelEditChart.h); the commands, dialogs and bin table
// come from editors/panelcmd(_qt).

#include "editors/paneledit/PanelEditChart.h"
#include "editors/paneledit/PanelEditState.h"
#include "views/allele_qt/AlleleChartWidget.h"
#include "views/overlay_qt/SampleOverlayChartFrame.h"

#include <functional>
#include <memory>
#include <string>

struct St_AppMsgClosure;
struct St_PanelCommandContext;
class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTextEdit;
class QToolButton;
class TPanelBinTable;

class TPanelEditFrame : public TSampleOverlayChartFrame {
public:
    explicit TPanelEditFrame(QWidget *parent = nullptr);
    ~TPanelEditFrame() override;

    ClPanelEditState State;
    ClPanelEditChart &Logic() { return *m_logic; }

    // ---- for the panel manager ----
    void SetDyeCount(int count) override;
    void RebuildSeries() override;
    void RepaintChart() override;
    void SetPanel(ClPanel *panel);
    ClPanel *GetPanel() const { return State.GetPanel(); }
    void SelectMarker(const std::string &name);
    void SetModified(bool modified, bool refresh);
    bool IsModified() const { return State.IsModified(); }
    void ShowInfo(bool panelInfo);
    void SelectBin(St_Allele *bin);
    void BuildPanelFromSamples(ClPanel *panel, int analysisType, int minPeakHeight);
    void UpdateBinHeights();
    void tbAdjustPanelClick();
    void miCreateMarkerClick();
    // The application's messages while the panel manager is shown: Shift and
    // Ctrl switch the editing modes. Never marks a message handled.
    void AppMessage(QEvent *event);
    // The closure to register with the application message hub.
    St_AppMsgClosure AppMessageClosure();

    // After a marker was added, changed, renamed or removed (State's).
    std::function<void(ClLocus *marker)> &OnMarkerChanged = State.OnMarkerChanged;
    // A double-click on an inactive marker's box.
    std::function<void(ClLocus *marker)> &OnMarkerClicked = State.OnMarkerClicked;

    // The context menu, set up for the element under the pointer.
    void pmnEditBinPopup();

    QToolButton *tbRangeCheck;
    QToolButton *tbMatchPanel;
    QToolButton *tbAdjustPanel;
    QLabel *pnlTitle;
    QSplitter *Splitter;
    QWidget *Panel3;
    TPanelBinTable *lvLocusTable;
    QSplitter *Splitter1;
    QWidget *Panel2;
    QTextEdit *rtfInfo;
    QMenu *pmnEditBin;
    QAction *miEditBin, *miInsertBin, *miCreateMarker, *miEditMarker, *miAdjustMarker, *miChgMarker,
        *miUpdateAlleles, *miSetAsControl, *miDeleteBin, *miDelMarker, *miDeleteAlleles, *miSetValuetoColumn;

protected:
    void ChartMouseDown(St_ChartMouseEvent &event) override;
    void ChartMouseMove(St_ChartMouseEvent &event) override;
    void ChartMouseUp(St_ChartMouseEvent &event) override;
    void ChartDoubleClick(St_ChartMouseEvent &event) override;
    void ChartUndoZoom() override;
    bool ChartKeyDown(int key, Qt::KeyboardModifiers modifiers) override;
    void ChartBeforeDrawSeries(QPainter &painter) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class ClHost;
    friend class ClHost;

    void BuildToolBar();
    void BuildMenu();
    void BindState();
    void UpdateTitle();
    void RunCommand(En_PanelEditCommand command);
    St_PanelCommandContext CommandContext();
    void FrameResize();
    void SplitterMoved();
    void Panel4Resize();
    void ShowRangeBand();
    void UpdateBottomMargin(int percent);
    void UpdateTopMargin();

    std::unique_ptr<ClHost> m_host;
    std::unique_ptr<ClPanelEditChart> m_logic;
    ClQtTextMetrics m_metrics;
    double m_splitRatio = -1;
    bool m_cancelMouse = false;
    int m_pendingDye = -1;
    int m_bottomMargin = -1;
    struct St_KeyStroke {
        int Type = 0;
        int Key = 0;
        quint64 Time = 0;
    } m_lastKey;
};
