#pragma once
// The progress and event-log window over the program-wide progress model.

#include "app/project/ProgressModel.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

class TProgressDlg : public QDialog, public IProgressView {
public:
    // Attaches itself to the model for its lifetime.
    explicit TProgressDlg(ClProgressModel &model, QWidget *parent = nullptr);
    ~TProgressDlg() override;

    void Refresh() override;
    void ProcessMessages(int rounds) override;
    void ShowWindow() override;
    void HideWindow() override;
    bool IsWindowVisible() const override;
    void ShowModal() override;
    void ScrollLogToEnd() override;
    void DisableForeground() override;
    void EnableForeground() override;

    QLabel *Title;
    QTextEdit *reEvents;
    QProgressBar *ProgressBar;
    QPushButton *btnCancel;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    ClProgressModel &m_model;
    QPointer<QWidget> m_disabledWindow;
    bool m_modal = false;
};

// The hourglass cursor of ClRunCursorSetup as Qt's override cursor.
void InstallQtCursorHooks();
