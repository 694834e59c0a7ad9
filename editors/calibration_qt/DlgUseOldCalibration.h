#pragma once
// "Use Old Calibration": asked when a run reaches a sample that is already
// calibrated; answers by itself after 30 seconds.

#include "editors/calibration/UseOldCalibration.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTimer;

class TDlgUseOldCalibration : public QDialog {
public:
    explicit TDlgUseOldCalibration(bool keepOld, QWidget *parent = nullptr);

    ClUseOldCalibrationState State;
    QCheckBox *CallAgain() const { return m_callAgain; }
    QPushButton *CurrentButton() const { return m_current; }
    QPushButton *AllButton() const { return m_all; }
    // One second of the countdown (the timer calls it).
    void Tick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void Interact();

    QCheckBox *m_callAgain;
    QPushButton *m_current;
    QPushButton *m_all;
    QTimer *m_timer;
};

// Installs the dialog as the question the sample layer asks.
void InstallUseOldCalibrationDialog();
