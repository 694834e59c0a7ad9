/*
 * Builds and runs the modal question whether old calibrations are kept or the sizes called again.
 * The answer lives in State, which the check box, the buttons and the countdown all work on, while
 * the widgets only show it. Showing the dialog starts a one-second timer whose ticks go to State
 * until it asks to close, and a key or a click on the passive areas stops it. The installed
 * callback runs the dialog and reads the answer out of State afterwards.
 */
#include "editors/calibration_qt/DlgUseOldCalibration.h"

#include "app/project/ProgressModel.h"
#include "model/sample/OldCalibrationQuestion.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The timer is only created and connected here; it starts in showEvent, so no second is lost
// before the dialog is visible.
TDlgUseOldCalibration::TDlgUseOldCalibration(bool keepOld, QWidget *parent) : QDialog(parent), State(keepOld)
{
    auto *top = new QWidget;
    top->setAutoFillBackground(true);
    QPalette palette = top->palette();
    palette.setColor(QPalette::Window, Qt::white);
    top->setPalette(palette);
    auto *title = new QLabel("Size Calibration");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto *text = new QLabel("The internal lane sizes have been calibrated in the samples. You may check Call Size "
                            "Again to recall the sizes.");
    text->setWordWrap(true);
    QPalette maroon = text->palette();
    maroon.setColor(QPalette::WindowText, QColor(128, 0, 0));
    text->setPalette(maroon);
    auto *topLayout = new QVBoxLayout(top);
    topLayout->addWidget(title);
    topLayout->addWidget(text);
    auto *what = new QLabel("What to do:");
    m_callAgain = new QCheckBox("Call size again");
    m_callAgain->setChecked(State.CallAgain);
    m_current = new QPushButton("Apply to &Current");
    m_all = new QPushButton("Apply to &All");
    m_all->setDefault(true);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_current);
    buttons->addWidget(m_all);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(top);
    layout->addWidget(what);
    layout->addWidget(m_callAgain);
    layout->addLayout(buttons);
    setFixedWidth(420);

    m_timer = new QTimer(this);
    m_timer->setInterval(1000);
    connect(m_timer, &QTimer::timeout, this, &TDlgUseOldCalibration::Tick);
    connect(m_callAgain, &QCheckBox::toggled, this, [this](bool on) { State.CallAgain = on; });
    connect(m_current, &QPushButton::clicked, this, [this] {
        State.ApplyToCurrent();
        accept();
    });
    connect(m_all, &QPushButton::clicked, this, &QDialog::accept);
    // These areas do nothing with a click themselves, so the filter is what lets a press on them
    // stop the countdown.
    for (QWidget *clickable : std::initializer_list<QWidget *>{this, top, title, text, what})
        clickable->installEventFilter(this);
    setWindowTitle(QString::fromStdString(State.Caption()));
}

// Start comes before the caption is set, because the caption text is taken from State.
void TDlgUseOldCalibration::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    State.Start();
    m_timer->start();
    setWindowTitle(QString::fromStdString(State.Caption()));
}

// The timer must stop before accept, or a further tick could arrive for a dialog that has already
// answered.
void TDlgUseOldCalibration::Tick()
{
    const bool close = State.Tick();
    setWindowTitle(QString::fromStdString(State.Caption()));
    if (close) {
        m_timer->stop();
        accept();
    }
}

void TDlgUseOldCalibration::Interact()
{
    m_timer->stop();
    State.Interact();
    setWindowTitle(QString::fromStdString(State.Caption()));
}

// The event is only observed: it goes on to QDialog, so clicks keep their normal effect.
bool TDlgUseOldCalibration::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        Interact();
    return QDialog::eventFilter(watched, event);
}

// Escape returns before QDialog, which would otherwise reject the dialog. Other keys pass on, so
// Enter still presses the default button.
void TDlgUseOldCalibration::keyPressEvent(QKeyEvent *event)
{
    Interact();
    // No button answers Escape.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void InstallUseOldCalibrationDialog()
{
    // The asker takes keep as both the preset and the answer, and returns 1 when the answer holds
    // for all samples. The result of exec is not needed because State carries both values.
    SetUseOldCalibrationAsker([](uint8_t &keep) -> uint8_t {
        // Time spent waiting for the user is kept out of the progress timing; the pointer is
        // tested again afterwards because exec runs an event loop.
        if (ProgressDlg)
            ProgressDlg->PauseTiming();
        TDlgUseOldCalibration dialog(keep != 0);
        dialog.exec();
        keep = dialog.State.KeepOld() ? 1 : 0;
        if (ProgressDlg)
            ProgressDlg->ResumeTiming();
        return dialog.State.ApplyToAll ? 1 : 0;
    });
}
