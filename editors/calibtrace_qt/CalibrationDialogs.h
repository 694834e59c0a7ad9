#pragma once
// The size editor of one calibration peak ("Calibration Editor") and the
// manual calibration grid ("Manual Calibration") over ClManualCalibration.

#include "editors/calibtrace/ManualCalibration.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class TdlgCaliSizeEditor : public QDialog {
public:
    TdlgCaliSizeEditor(int scan, float size, QWidget *parent = nullptr);

    QLineEdit *edPeak = nullptr;
    QLineEdit *edSize = nullptr;
    QCheckBox *cbConfirm = nullptr;
    QPushButton *OkButton = nullptr;

    void accept() override;
};

// Asks the size (bp; below 0 shows an empty text) and the "Fixed" flag of the
// peak at the scan; true on OK with the size read back.
bool ShowCaliSizeEditor(int scan, float &size, bool &fixed, QWidget *parent = nullptr);

class TdlgManualCalibration : public QDialog {
public:
    TdlgManualCalibration(ClManualCalibration &model, QWidget *parent = nullptr);

    // Fills the list and the grid from the model.
    void Fill();
    // "&Apply" and Enter: true when the grid passed and the callback ran.
    bool ApplyClick();
    void RestoreClick();
    void AutoClick();
    void ClearClick();

    // After every accepted change; and when a grid row is selected.
    std::function<void()> OnApply;
    std::function<void(int scan)> OnSelectPeak;

    QListWidget *lvSizeStd = nullptr;
    QTableWidget *sgCalibration = nullptr;
    QPushButton *bnClose = nullptr;
    QPushButton *bnRefresh = nullptr;
    QPushButton *bnRestore = nullptr;
    QPushButton *bnAuto = nullptr;
    QPushButton *bnClear = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool Validate();
    void Applied();

    ClManualCalibration &m_model;
    bool m_filling = false;
};
