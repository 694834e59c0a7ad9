#pragma once
// "Clustering Analysis": the dendrogram of the enabled samples beside a
// gel-like picture of their traces and their names, the scale strip above,
// the cut picked on the dendrogram; the settings dialog, the pairwise and
// subcluster reports, and the whole picture saved as BMP or PNG.

#include "modules/clustering/aflpview/AFLPClusterView.h"
#include "modules/clustering/aflpview/AFLPSettingsForm.h"
#include "views/allele_qt/AlleleChartWidget.h"

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <utility>

class ClProject;
class ClSampleArray;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QRadioButton;
class QScrollArea;
class QSlider;
class QSplitter;
class QTableWidget;
class QTabWidget;
class QToolButton;
class QTreeWidget;

class TdlgAFLPClusterSettings : public QDialog {
public:
    TdlgAFLPClusterSettings(St_AFLPClusterOption &option, QWidget *parent = nullptr);
    // Refuses to close on an invalid field with "Invalid value!".
    void accept() override;
    St_AFLPSettingsForm Form() const;
    void rbBlockNumberClick();
    void rbMeasureDissimilarityClick();

    St_AFLPClusterOption &Option;
    QTabWidget *PageControl1;
    QRadioButton *rbBlockNumber, *rbSimilarity;
    QLineEdit *edtBlock, *edtSimilarity;
    QRadioButton *rbSingle, *rbComplete, *rbAverage;
    QRadioButton *rbMeasureSimilarity, *rbMeasureDissimilarity;
    QRadioButton *rbPearson, *rbSameGenotype, *rbEuclidean;
    QTreeWidget *lvDyeMarker;
    QCheckBox *cbIsSimilarity;
    std::array<QRadioButton *, 3> ReportButtons{};

private:
    std::vector<St_AFLPMarkerRow> m_rows;
};

// Runs the settings dialog on the option; true, with the option changed, on OK.
bool EditAFLPClusterOption(St_AFLPClusterOption &option, QWidget *parent = nullptr);

class TdlgClusterReport : public QDialog {
public:
    TdlgClusterReport(ClsAFLPClusterSet *set, const std::vector<int> &leafOrder, const std::vector<ClSample *> &samples,
                      QWidget *parent = nullptr);
    // Measure 0..2 from the menu; -1 shows the option's report measure.
    void miSameGenotypeClick(int measure);
    void tbSaveClick();

    ClAFLPPairwiseReport Report;
    QToolButton *tbOption;
    QToolButton *tbSave;
    std::array<QAction *, 3> MeasureItems{};
    QTreeWidget *lvSamples;
    QTableWidget *sgReport;
    // The save dialog's answer; empty cancels.
    std::function<std::string()> ChooseFile;

private:
    ClsAFLPClusterSet *m_set;
};

class TdlgGroupReport : public QDialog {
public:
    TdlgGroupReport(const ClsAFLPClusterSet &set, const std::vector<TAFLPProfile> &profiles,
                    const std::vector<St_AFLPBin> &bins, const std::vector<int> &leafOrder,
                    const std::vector<ClSample *> &samples, QWidget *parent = nullptr);
    void Save1Click();

    ClAFLPGroupReport Report;
    QTableWidget *SnapshotGrid;
    QAction *Save1;
    std::function<std::string()> ChooseFile;
};

class TdlgAFLPCluster : public QDialog {
public:
    explicit TdlgAFLPCluster(ClSampleArray &samples, QWidget *parent = nullptr);
    ~TdlgAFLPCluster() override;

    ClAFLPClusterView &View() { return *m_view; }
    void UpdateLayout();
    void RefreshGel();
    void RefreshNames();
    // The whole picture as saved: scale, dendrogram, gel and names.
    QImage RenderPicture();
    void tbOptionClick();
    void tbSaveClick();
    void tbReportClick();
    void miClusterClick();
    void miSnapshotClick();
    void trkGrayScaleChange();
    // Mouse on the dendrogram, in its pixels.
    void DendrogramPress(int x, int y, Qt::MouseButton button, Qt::KeyboardModifiers modifiers);
    void DendrogramMove(int x, int y, Qt::KeyboardModifiers modifiers);
    void DendrogramRelease();

    QToolButton *tbOption, *tbSave, *tbReport;
    QSlider *trkGrayScale;
    QWidget *pnlScaleLabel;
    QWidget *pbLabelTop;
    QLabel *pbCurSimilarity;
    QScrollArea *ScrollBox1;
    QWidget *pnlShownResult;
    QSplitter *Splitter1;
    QWidget *pbClusteringResult;
    QWidget *imgGelImage;
    QWidget *imgFileName;
    QMenu *PopupMenu1;
    QAction *miCluster, *miSnapshot;

    // The settings dialog, the save dialog's file and filter (1 BMP, 2 PNG;
    // empty cancels) and the report windows; replaceable by tests.
    std::function<bool(St_AFLPClusterOption &)> EditOption;
    std::function<std::pair<std::string, int>()> ChoosePicture;
    std::function<void(QDialog &)> ShowReport;

    QImage GelImage;
    ClQtTextMetrics Metrics;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void PaintDendrogram(QPainter &painter);
    void PaintScale(QPainter &painter);
    void PaintNames(QPainter &painter);
    void Relayout();

    std::unique_ptr<ClAFLPClusterView> m_view;
    ClAFLPClusterView::St_Layout m_layout;
    bool m_dragging = false;
    int m_lastX = 0, m_lastY = 0;
    bool m_layingOut = false;
    bool m_shown = false;
};
