#pragma once
// The Qt frame of an allele chart: a title bar, the chart with its overlays
// painted from the frame's display list, and the peak table under a splitter;
// the edit menu of chart and table.

#include "views/allele/AlleleChartFrame.h"
#include "views/ui/ModelChartSurface.h"

#include <QFontMetrics>
#include <QImage>
#include <QWidget>

#include <map>

class QLabel;
class QMenu;
class QPainter;
class QSplitter;
class QTableWidget;

// Text sizes from Qt's font metrics, kept per point size.
class ClQtTextMetrics : public ITextMetrics {
public:
    int TextWidth(const std::string &text, int pointSize) const override;
    int TextHeight(const std::string &text, int pointSize) const override;

private:
    const QFontMetrics &MetricsOf(int pointSize) const;
    mutable std::map<int, QFontMetrics> m_metrics;
    // Widths already measured, by point size and text: labels repeat from paint to paint.
    mutable std::map<std::pair<int, std::string>, int> m_widths;
};

// Paints a display list of the overlays.
void PaintOverlay(QPainter &painter, const TOverlayList &items);

class TAlleleChartWidget : public QWidget, private ClChartHolder, public TAlleleChartFrame {
public:
    explicit TAlleleChartWidget(QWidget *parent);

    ClChart &Chart() const { return *ChartWidget; }
    QWidget *TitlePanel() const { return m_title; }
    QTableWidget *PeakTable() const { return m_table; }
    QSplitter *Splitter() const { return m_splitter; }
    QWidget *ReservedPanel() const { return m_reserved; }
    QString TitleText() const;
    // The edit menu with its items enabled for the current selection.
    QMenu *EditMenu();
    // Whether the chart opens the edit menu; the table always does.
    void EnableEditMenu(bool enable);
    void ApplyColumnVisibility() override;
    // Delete, Shift+Delete and Ctrl+M on the chart area; true when taken.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    // The current allele report moves to this chart's sample when it becomes active.
    void SetActive(bool active) override;
    // Called with the chart's new height after the splitter moved.
    std::function<void(TAlleleChartWidget *)> OnSplitterMoved;
    void SetChartHeight(int height) override;
    // The bottom margin the allele label rows need at the chart's height.
    void UpdateLabelMargin();
    // The chart alone drawn at size: its bounds and label margin are settled
    // for that size first, so that every label row is inside the picture.
    QImage RenderChartImage(QSize size);
    int GetChartHeight() const override;

protected:
    void TitleChanged() override;
    int ChartPixelHeight() const override;
    void PeakTableChanged() override;
    void TableSelectionChanged(int row) override;
    void ApplyTableLayout(int mode) override;
    void LocateInReport(St_AllelePeak *peak) override;
    void LocateSiteInReport(St_PeakSite *site) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BindEvents();
    ClQtTextMetrics m_metrics;
    void FillTable();

    QWidget *m_title;
    QLabel *m_file;
    QLabel *m_mouse;
    QWidget *m_reserved;
    QSplitter *m_splitter;
    QTableWidget *m_table;
    QMenu *m_menu;
    bool m_fillingTable = false;
    bool m_editMenuEnabled = true;
    // Set by a press in the plot: the right button's release may open the menu.
    bool m_popupAllowed = false;
    bool m_ranging = false;
    int m_pressX = 0;
    int m_pressY = 0;
    int m_lastPressX = 0;
};
