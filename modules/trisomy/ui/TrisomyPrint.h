#pragma once
// "Trisomy Print Settings" and the entries of the two trisomy printouts: the
// option dialog, the form prepared from the choice, then the preview, or with
// "&Ok" the preview's print command.

#include <QDialog>

#include <functional>
#include <vector>

struct St_TrisomyPrintOption;
struct St_TrisomyMarkerStat;
class ClChartController;
class ClProject;
class ClTrisomy;
class ClTrisomyUnit;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGroupBox;

class TDlgTrisomyPrintOption : public QDialog {
public:
    // The result of "&Preview".
    static constexpr int PreviewResult = 2;

    TDlgTrisomyPrintOption(QWidget *owner, bool offerRatioPlot);
    void SetOptions(const St_TrisomyPrintOption &option);
    void GetOptions(St_TrisomyPrintOption &option) const;
    void done(int result) override;
    void btnSelectSamplesClick();
    void btnSelectMarkerClick();
    void RadioButtonSizeRangeClick();
    void chkRatioPlotClick();

    QPushButton *btnPreview, *btnOk, *btnCancel, *btnSelectSamples, *btnSelectMarker;
    QRadioButton *rbAllSamples, *rbSelectedSamples, *rbAllMarkers, *rbSelectedMarkers, *rbPopulation, *rbSampleOnly;
    QGroupBox *rdRatioPlot;
    QCheckBox *chkRatioPlot, *chkShowSize, *chkShowHeights, *chkShowRatio, *chkShowScore, *chkScaleMarker;
    QRadioButton *RadioButton1, *RadioButton2, *RadioButton3;
    QLabel *lbStartSize, *lbEndSize;
    QLineEdit *edStartSize, *edEndSize;

    // The selection dialog, replaceable by tests: true on OK, flags rewritten then.
    std::function<bool(const std::vector<std::string> &, std::vector<bool> &)> SelectNames;

private:
    std::vector<std::string> m_sampleNames, m_markerNames;
    std::vector<bool> m_sampleFlags, m_markerFlags;
    bool m_offerRatioPlot;
};

// The dialog on the record; false, changing nothing, on Cancel.
bool ShowTrisomyPrintOptions(St_TrisomyPrintOption &option, bool offerRatioPlot, QWidget *owner = nullptr);

// The two printouts; the controller (may be null) gives the current size range and bins.
bool PrintTrisomyReport(ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit, St_TrisomyMarkerStat *stat,
                        ClChartController *controller);
bool PrintQSTRTrisomyReport(ClProject *project, ClTrisomy *trisomy, ClTrisomyUnit *unit, St_TrisomyMarkerStat *stat,
                            ClChartController *controller);
