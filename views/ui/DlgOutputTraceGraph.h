#pragma once
// "Output Trace Graph": electropherogram images in a batch, one file per
// chosen sample and dye, each showing that sample's chart with that dye alone.

#include <QDialog>

#include <cstdint>
#include <string>

class ClChartController;
class ClSample;
class ClSampleArray;
class QComboBox;
class QImage;
class QLineEdit;
class QListWidget;

class TDlgOutputTraceGraph : public QDialog {
public:
    // The view's controller gives the axis settings the images follow; the
    // charts show the samples' data of the stage (the allele stage by default),
    // above stage 0 on the stage chart the allele views install.
    TDlgOutputTraceGraph(QWidget *owner, ClChartController *controller, ClSampleArray *samples,
                         uint8_t stage = 2);
    ~TDlgOutputTraceGraph() override;

    // Shown modally only to a user with the "Export Trace" right; a refusal is
    // said and returns Rejected without showing the dialog.
    int exec() override;

    // Lists the samples (checked when enabled) and the dyes (all checked).
    void FillLists();
    bool ExportTraceImages(const std::string &folder);
    // The image of one sample with one dye, as the export writes it.
    QImage TraceImage(ClSample &sample, int dye, int width, int height);

    QListWidget *clbSampleFiles;
    QListWidget *clbDyes;
    QLineEdit *edOutputFolder;
    QLineEdit *edPrefix;
    QLineEdit *edSuffix;
    QLineEdit *edWidth;
    QLineEdit *edHeight;
    QComboBox *cbFormat;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void CheckSamples(bool check, bool selectedOnly);

    ClSampleArray *m_samples;
    uint8_t m_stage;
    bool m_autoY = true;
    float m_xMin = 0;
    float m_xMax = 0;
    float m_yMin = 0;
    float m_yMax = 0;
};
