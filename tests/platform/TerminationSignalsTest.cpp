/*
 * Raises real termination signals in the test's own process and checks how the Qt windows and
 * event loop answer. Each event-loop test installs the handling, shows a counting window and
 * queues the signal on a zero timer, so that it arrives once the loop runs. The window's counters
 * and the loop's exit code then tell whether the close was accepted or refused. The last test
 * needs no window, because there the process itself has to die.
 */
#include "platform/signals_qt/TerminationSignals.h"

#include "common/QtTestSupport.h"

#include <QCloseEvent>
#include <QTimer>

#include <csignal>

namespace {

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("signals_gui_tests"));

// A main window that counts close requests and refuses the first ones when told.
class ClCountingWindow : public QWidget {
public:
    int Requests = 0;
    int Refusals = 0;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // Refused requests count too: the refusal test expects 2, one refused and one accepted.
        ++Requests;
        if (Refusals > 0) {
            --Refusals;
            event->ignore();
        }
    }
};

// Runs the event loop until it quits or the time runs out; the exit code, or -1 on time-out.
int RunEventLoop(int milliseconds)
{
    bool timedOut = false;
    // The timer is local, so it is gone on return and cannot end a later loop.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QCoreApplication::exit(-1);
    });
    guard.start(milliseconds);
    const int code = QCoreApplication::exec();
    return timedOut ? -1 : code;
}

} // namespace

TEST(TerminationSignals, EachSignalClosesTheWindowAndEndsTheEventLoopWithZero)
{
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // Runs again for each signal, so repeated calls must also return true.
        ASSERT_TRUE(CloseWindowsOnTerminationSignals());
        ClCountingWindow window;
        window.show();
        QTimer::singleShot(0, [signal] { std::raise(signal); });
        EXPECT_EQ(RunEventLoop(5000), 0) << signal;
        EXPECT_EQ(window.Requests, 1) << signal;
        EXPECT_FALSE(window.isVisible()) << signal;
    }
}

TEST(TerminationSignals, AWindowThatRefusesKeepsTheProgramRunning)
{
    ASSERT_TRUE(CloseWindowsOnTerminationSignals());
    ClCountingWindow window;
    window.Refusals = 1;
    window.show();
    QTimer::singleShot(0, [] { std::raise(SIGTERM); });
    // The signal's refusal has used up Refusals by now, so this close is accepted and ends the
    // loop well before the five-second guard.
    QTimer::singleShot(300, [&window] { EXPECT_TRUE(window.isVisible()); window.close(); });
    EXPECT_EQ(RunEventLoop(5000), 0);
    EXPECT_EQ(window.Requests, 2);
}

TEST(TerminationSignalsDeathTest, ASecondSignalEndsTheProgramAtOnce)
{
    // Exit code 0 is reached only if the second signal does not kill the child process, and then
    // the KilledBySignal check fails.
    EXPECT_EXIT(
        {
            CloseWindowsOnTerminationSignals();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        ::testing::KilledBySignal(SIGTERM), "");
}
