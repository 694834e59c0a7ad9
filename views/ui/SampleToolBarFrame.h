#pragma once
// The toolbar of the raw-data view: the dyes shown in every chart, zoom, the
// axis ranges, the all-colour browser and the raw-data corrections, which
// change the stage data of every sample in place.

#include "views/core/RawDataCommands.h"

#include <QWidget>

#include <functional>
#include <vector>

class ClChartController;
class ClSample;
class ClSampleArray;
class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class QIcon;

// The all-colour browser (stage, the enabled samples, the sample to start
// with); installed by the browser's library.
using TAllColorBrowser = std::function<void(int stage, const std::vector<ClSample *> &samples, ClSample *start)>;
TAllColorBrowser SetAllColorBrowser(TAllColorBrowser browser);
// The pull-up correction dialog; installed by the dialog's library.
TPullUpAsker SetPullUpCorrectionDialog(TPullUpAsker dialog);
// The set-axis dialog (the values in and out; true on OK).
using TSetAxisAsker = std::function<bool(St_AxisRanges &ranges)>;

class TToolBarFrame : public QWidget {
public:
    TToolBarFrame(QWidget *owner, ClChartController *controller);
    virtual void RefreshFromData() {}
    virtual void UpdateMarkerList() {}
    QToolBar *ToolBar() const { return m_toolBar; }
    ClChartController *Controller() const { return m_controller; }

protected:
    QToolBar *m_toolBar;
    ClChartController *m_controller;
};

class TSampleToolBarFrame : public TToolBarFrame {
public:
    TSampleToolBarFrame(QWidget *owner, uint8_t stage, ClSampleArray *samples, ClChartController *controller);

    void RefreshFromData() override;
    virtual void DyeMenuItemClick(QAction *item);

    void SelectChannel(int dye, bool exclusive);
    int SetChannelFlags(const char *flags, int count);
    void GetChannelFlags(char *out, int count) const;
    int ApplyDyeMenu();

    // The toolbar commands, as their buttons run them.
    void ShowColorClick();
    void ShowAll(bool show);
    void SetAutoY(bool on);
    void SetAxisClick();
    void RunCommand(En_RawDataCommand command);
    void RevPullUpClick();
    void BrowseAllColorClick();

    QToolButton *ShowColorButton() const { return m_showColor; }
    QAction *DyeItem(int dye) const { return dye >= 0 && dye < MaxDyeItems ? m_dyeItems[dye] : nullptr; }
    QAction *AutoYItem() const { return m_autoY; }
    QAction *BrowseAllColorItem() const { return m_browseAllColor; }
    // The dye whose image the "Show Color" button carries (-1: the general one).
    int ShownButtonDye() const { return m_buttonDye; }
    // Tests and other forms may replace the set-axis dialog.
    TSetAxisAsker AskAxis;
    // Hides the all-colour browser and the buttons that change the traces
    // (for views of data that are not the samples' own).
    void HideProcessingButtons();

private:
    static constexpr int MaxDyeItems = 11;
    int DyeCount() const;
    void RefreshCharts();

    uint8_t m_stage;
    ClSampleArray *m_samples;
    QToolButton *m_showColor;
    QMenu *m_colorMenu;
    QAction *m_tool;
    QAction *m_autoY;
    QAction *m_browseAllColor;
    QAction *m_dyeItems[MaxDyeItems] = {};
    std::vector<QAction *> m_processing; // the browser, the trace commands and their separators
    int m_buttonDye = -1;
};

// A small square of the dye's chart colour (the dye menu's images).
QIcon DyeIcon(int dye);
