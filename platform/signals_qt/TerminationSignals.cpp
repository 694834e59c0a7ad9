/*
 * Turns signals into ordinary Qt events: the handler writes a byte to a pipe, and a notifier on
 * its read end runs CloseWindows in the event loop, where Qt calls are allowed.
 */
#include "TerminationSignals.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int TerminationSignals[] = {SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};

extern "C" void OnTerminationSignal(int signal)
{
    // write may change errno, which the interrupted code may be about to read.
    const int saved = errno;
    const char byte = char(signal);
    [[maybe_unused]] const ssize_t written = write(g_pipe[1], &byte, 1);
    errno = saved;
}

void CloseWindows()
{
    char bytes[16];
    // Empties the pipe so that the notifier does not fire again for the same bytes. The read end
    // is non-blocking, so the loop ends instead of waiting.
    while (read(g_pipe[0], bytes, sizeof bytes) > 0) {
    }
    QCoreApplication *app = QCoreApplication::instance();
    // closeAllWindows is a slot of QApplication; a program without widgets quits.
    if (!app || !QMetaObject::invokeMethod(app, "closeAllWindows", Qt::QueuedConnection))
        QCoreApplication::quit();
}

} // namespace

bool CloseWindowsOnTerminationSignals()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // A later call keeps the pipe and the notifier and only installs the handlers again.
    if (g_pipe[0] < 0) {
        if (pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
            return false;
        auto *notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, app);
        QObject::connect(notifier, &QSocketNotifier::activated, app, CloseWindows);
    }
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (const int signal : TerminationSignals)
        if (sigaction(signal, &action, nullptr) != 0)
            return false;
    return true;
}
