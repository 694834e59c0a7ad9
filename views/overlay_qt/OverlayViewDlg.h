#pragma once
// The overlay view dialog: the tool bar (dyes, zoom, options, picture file,
// 2D offset or 3D percent, marker), the sample and line lists and the chart
// frame, over the logic of ClOverlayView (views/overlay/OverlayView.h).

#include "moduleseam/Module.h"
#include "platform/widgets_qt/ContentsFit.h"
#include "views/overlay/OverlayView.h"

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

class ClSampleArray;
class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QSlider;
class QSplitter;
class QTabWidget;
class QToolButton;
class TSample3DOverlayChartFrame;

class TOverlayViewDlg : public QDialog {
public:
    explicit TOverlayViewDlg(QWidget *parent = nullptr);
    ~TOverlayViewDlg() override;

    void LoadSamples(const std::vector<ClSample *> &samples);
    ClOverlayView &View() { return *m_view; }

    // The chart as a BMP file; false, after an error box, when it cannot be written.
    bool SaveChartPicture(const std::string &path);

    QToolButton *tbShowDye;
    QToolButton *tbZoomIn;
    QToolButton *tbZoomOut;
    QToolButton *tbConfig;
    QToolButton *tbSave;
    QCheckBox *cbShow3D;
    QLabel *Label2;
    QSlider *tbOverlay3DPercent;
    QLineEdit *edOverlay3DPercent;
    QComboBox *cbMarker;
    TSample3DOverlayChartFrame *overlayChartFrame;
    QTabWidget *pcList;
    QListWidget *lstSampleList;
    QPushButton *btnOK;
    QPushButton *btnCancel;
    QListWidget *lstLineList;
    QMenu *popListEdit;
    QMenu *popShowColor;
    QMenu *popConfig;
    QAction *miTool;
    QAction *miAutoY;
    QAction *miMouseZoom;
    QAction *miShowGrid;
    QAction *miUseDyeColor;
    QAction *miShowPanel;
    QAction *miShowFileNamesin2D;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SyncControls(unsigned what);
    void FitListPane();
    void BuildDyeItems();
    void tbSaveClick();
    std::vector<int> SelectedSampleRows() const;

    QSplitter *m_splitter = nullptr;
    ClPaneFit m_listFit;
    std::unique_ptr<ClOverlayView> m_view;
    std::vector<QAction *> m_dyeActions;
    bool m_syncing = false;
};

// The overlay view over the project's enabled samples, shown modally.
void ShowOverlayView(const ClSampleArray &samples, QWidget *parent);

// The overlay module: "Overlay View" in the "Applications" menu.
void RegisterOverlayModule(St_Module &module);
