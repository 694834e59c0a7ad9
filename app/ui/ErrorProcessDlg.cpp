/*
 * Catches exceptions thrown while events are handled and shows them in a dialog, after which the
 * event loop goes on. ClPlexoApplication::notify offers each event to the message hub, then to Qt,
 * and passes a caught std::exception to the dialog that ErrorProcessDlg points to. The dialog must
 * therefore exist before errors can be shown. AppException fills in the texts, waits for the user
 * and then closes the window registered through SetFormToClose.
 */
#include "app/ui/ErrorProcessDlg.h"

#include "app/shell/AppMsgManager.h"
#include "app/shell/ErrorReport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

TErrorProcessDlg *ErrorProcessDlg = nullptr;

// Since std::exception is polymorphic, typeid gives the class actually thrown, so a
// std::runtime_error caught as its base is still shown as "std::runtime_error". If demangling
// fails, the raw name is used.
std::string ExceptionClassName(const std::exception &error)
{
    const char *mangled = typeid(error).name();
    int status = 0;
    // The demangler returns memory from malloc, hence free as the deleter.
    std::unique_ptr<char, void (*)(void *)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(mangled);
}

TErrorProcessDlg::TErrorProcessDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Plexotrace Error Handler");
    resize(420, 229);
    auto *band = new QWidget(this);
    band->setFixedHeight(57);
    band->setAutoFillBackground(true);
    QPalette palette = band->palette();
    palette.setColor(QPalette::Window, Qt::white);
    band->setPalette(palette);
    auto *bandLayout = new QHBoxLayout(band);
    auto *picture = new QLabel(band);
    picture->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    auto *notice = new QLabel("An unexpected error has been encountered, current process will be terminated.", band);
    notice->setWordWrap(true);
    bandLayout->addWidget(picture);
    bandLayout->addWidget(notice, 1);

    memErrorInfo = new QPlainTextEdit("Error Info", this);
    memErrorInfo->setReadOnly(true);
    memErrorInfo->setFrameShape(QFrame::NoFrame);
    memErrorInfo->document()->setDocumentMargin(8);
    lbProgramPosition = new QLabel(this);
    lbProgramPosition->setContentsMargins(12, 0, 12, 0);
    auto *ok = new QPushButton("&Ok", this);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 8);
    layout->addWidget(band);
    layout->addWidget(memErrorInfo, 1);
    layout->addWidget(lbProgramPosition);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);
    ErrorProcessDlg = this;
}

TErrorProcessDlg::~TErrorProcessDlg()
{
    // A handler created later may have taken the pointer over; it must not be cleared then.
    if (ErrorProcessDlg == this)
        ErrorProcessDlg = nullptr;
}

void TErrorProcessDlg::AppException(const std::string &className, const std::string &message)
{
    memErrorInfo->setPlainText(QString::fromStdString(ErrorHandlerText(className, message)));
    lbProgramPosition->setText(QString::fromStdString(TakeProgramPositionText()));
    // exec runs an event loop of its own, so another error can arrive while the dialog is up. That
    // one replaces the texts and skips the second exec.
    if (!isVisible())
        exec();
    // Closed after the user has read the message. The QPointer is null if the window has already
    // been deleted, and clearing it makes one registration good for one error.
    if (m_formToClose)
        m_formToClose->close();
    m_formToClose = nullptr;
}

ClPlexoApplication::ClPlexoApplication(int &argc, char **argv) : QApplication(argc, argv) {}

ClPlexoApplication::~ClPlexoApplication() = default;

bool ClPlexoApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        // The hub runs inside the try, so an exception from its handlers is caught too. If it sets
        // handled, the receiver does not get the event.
        bool handled = false;
        GetAppMsgManager().Dispatch(*event, handled);
        if (handled)
            return true;
        return QApplication::notify(receiver, event);
    } catch (const std::exception &error) {
        if (ErrorProcessDlg)
            ErrorProcessDlg->AppException(ExceptionClassName(error), error.what());
    }
    // Reached after a caught exception: the event counts as not handled. Exceptions not derived
    // from std::exception are not caught here.
    return false;
}
