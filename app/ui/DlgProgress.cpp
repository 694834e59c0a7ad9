/*
 * Shows the progress model as a window with an event log, a bar and one button. The model holds
 * the state: Refresh copies all of it into the widgets, and the window passes cancel presses back
 * to the model. The button and Esc work in two modes told apart by m_modal: during a run the mouse
 * events on the button go to the model, and during ShowModal the same button closes the finished
 * log. While a run is shown, DisableForeground and EnableForeground block and release the window
 * that was active.
 */
#include "app/ui/DlgProgress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QString ColourName(En_LogColour colour)
{
    switch (colour) {
    case En_LogColour::Blue:
        return "blue";
    case En_LogColour::Red:
        return "red";
    default:
        return "black";
    }
}

} // namespace

TProgressDlg::TProgressDlg(ClProgressModel &model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setWindowTitle("Progress");
    // CustomizeWindowHint with just the title hint leaves out the system menu and the close
    // button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(440, 381);
    auto *layout = new QVBoxLayout(this);
    Title = new QLabel("Events:", this);
    reEvents = new QTextEdit(this);
    reEvents->setReadOnly(true);
    reEvents->setLineWrapMode(QTextEdit::NoWrap);
    reEvents->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    reEvents->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ProgressBar = new QProgressBar(this);
    ProgressBar->setRange(0, 100);
    ProgressBar->setTextVisible(false);
    btnCancel = new QPushButton("Cancel", this);
    btnCancel->setDefault(true);
    // The filter sees the button's events before the button does, which lets eventFilter report
    // press and release apart and swallow keys.
    btnCancel->installEventFilter(this);
    layout->addWidget(Title);
    layout->addWidget(reEvents, 1);
    layout->addWidget(ProgressBar);
    layout->addWidget(btnCancel, 0, Qt::AlignHCenter);
    // Outside ShowModal a click does nothing here, since eventFilter has already told the model.
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        if (m_modal)
            accept();
    });
    // Attached first, then filled, so that what the model gathered before the window existed is
    // shown at once.
    m_model.SetView(this);
    Refresh();
}

TProgressDlg::~TProgressDlg()
{
    // Another view may have taken this one's place in the model, and that one must stay attached.
    if (m_model.GetView() == this)
        m_model.SetView(nullptr);
}

void TProgressDlg::Refresh()
{
    setWindowTitle(QString::fromStdString(m_model.Caption()));
    ProgressBar->setValue(m_model.Position());
    btnCancel->setText(QString::fromStdString(m_model.ButtonCaption()));
    btnCancel->setEnabled(m_model.IsCancelEnabled());
    QString html;
    for (const St_LogLine &line : m_model.Lines()) {
        // Escaping comes before the line breaks are put in; the other way round the break tags
        // would be escaped too and appear as text.
        html += QString::fromStdString(line.Text).toHtmlEscaped().replace("\n", "<br>");
        // A line "Sizing" with the status "done" reads "Sizing...done", with just the status
        // coloured. The two-argument arg fills both places in one pass, so a percent sign in the
        // status is left alone.
        if (!line.Status.empty())
            html += "..." + QString("<span style=\"color:%1\">%2</span>")
                                 .arg(ColourName(line.StatusColour),
                                      QString::fromStdString(line.Status).toHtmlEscaped().replace("\n", "<br>"));
        html += "<br>";
    }
    reEvents->setHtml("<div style=\"white-space:pre\">" + html + "</div>");
    // setHtml resets the cursor to the start. It is moved to the end here because ScrollLogToEnd
    // scrolls to wherever the cursor stands.
    QTextCursor cursor = reEvents->textCursor();
    cursor.movePosition(QTextCursor::End);
    reEvents->setTextCursor(cursor);
}

void TProgressDlg::ProcessMessages(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents();
}

void TProgressDlg::ShowWindow()
{
    show();
}

void TProgressDlg::HideWindow()
{
    hide();
}

bool TProgressDlg::IsWindowVisible() const
{
    return isVisible();
}

void TProgressDlg::ShowModal()
{
    // The flag must be set before exec, or the button and Esc would be ignored and the loop could
    // not be left through them.
    m_modal = true;
    exec();
    m_modal = false;
}

void TProgressDlg::ScrollLogToEnd()
{
    reEvents->setFocus();
    reEvents->ensureCursorVisible();
}

void TProgressDlg::DisableForeground()
{
    // With no active window, or with this dialog active, nothing is disabled. The QPointer becomes
    // null if the disabled window is deleted meanwhile, so EnableForeground does not touch a dead
    // one.
    QWidget *active = QApplication::activeWindow();
    if (active && active != this) {
        m_disabledWindow = active;
        active->setEnabled(false);
    }
}

void TProgressDlg::EnableForeground()
{
    if (m_disabledWindow)
        m_disabledWindow->setEnabled(true);
    m_disabledWindow = nullptr;
}

bool TProgressDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Only the mouse cancels a running operation: a press, then a release
    // anywhere (the button holds the mouse in between).
    if (watched == btnCancel && !m_modal && btnCancel->isEnabled()) {
        if (event->type() == QEvent::MouseButtonPress)
            m_model.CancelMouseDown();
        else if (event->type() == QEvent::MouseButtonRelease)
            m_model.CancelMouseUp();
        else if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TProgressDlg::closeEvent(QCloseEvent *event)
{
    // Released before the base class decides about closing, so a close from outside, such as the
    // error handler's, does not leave the other window disabled.
    EnableForeground();
    QDialog::closeEvent(event);
}

void TProgressDlg::reject()
{
    // Esc does not end a running operation; it closes the finished log.
    if (m_modal)
        QDialog::reject();
}

void InstallQtCursorHooks()
{
    // Qt keeps override cursors on a stack, so each set needs its own restore before the normal
    // cursor returns.
    ClRunCursorSetup::SetCursorHooks([] { QApplication::setOverrideCursor(Qt::WaitCursor); },
                                     [] { QApplication::restoreOverrideCursor(); });
}
