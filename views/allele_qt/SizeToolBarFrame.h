#pragma once
// The toolbar of the sized stages' views: the raw-data toolbar without the
// raw-data corrections, with "Size Calibration", which opens the calibration
// review of the samples.

#include "views/ui/SampleToolBarFrame.h"

class TSampleViewerFrame;

// The calibration review of the samples (owner, samples); true when it
// changed any sample. Installed by the review's library.
using TCalibrationReview = std::function<bool(QWidget *owner, ClSampleArray *samples)>;
TCalibrationReview SetCalibrationReview(TCalibrationReview review);

class TSizeToolBarFrame : public TSampleToolBarFrame {
public:
    TSizeToolBarFrame(TSampleViewerFrame *owner, uint8_t stage, ClSampleArray *samples, ClChartController *controller);

    void CalibrationClick();
    QAction *CalibrationItem() const { return m_calibration; }

protected:
    // Hides the toolbar's action of the hint.
    void HideItem(const char *hint);
    TSampleViewerFrame *Viewer() const { return m_viewer; }
    ClSampleArray *Samples() const { return m_sampleList; }

private:
    TSampleViewerFrame *m_viewer;
    ClSampleArray *m_sampleList;
    QAction *m_calibration;
};
