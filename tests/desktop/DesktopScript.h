#pragma once
// Test support for the desktop tests (an X display with a window manager):
// real clicks and keys through xdotool, and a script of steps that goes on
// inside every modal loop the program opens.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <QToolButton>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>


// A real click (through the X server) at the middle of the widget. The point
// is taken relative to its window where the X server has it: Qt may not yet
// know where the window manager has just moved a window it maximised.
inline void Click(QWidget &widget)
{
    QWidget *window = widget.window();
    const QPoint at = widget.mapTo(window, widget.rect().center());
    QProcess::execute("xdotool", {"mousemove", "--sync", "--window", QString::number(window->winId()),
                                  QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

inline void Key(const QString &keys) { QProcess::execute("xdotool", {"key", keys}); }

template <typename T> T *FindButton(QWidget *window, const QString &text)
{
    if (!window)
        return nullptr;
    for (T *button : window->findChildren<T *>())
        if (button->text() == text && button->isVisible())
            return button;
    return nullptr;
}

// The shown top-level window of type T; null when there is none.
template <typename T> T *VisibleWindow()
{
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *window = dynamic_cast<T *>(top); window && window->isVisible())
            return window;
    return nullptr;
}

inline QAbstractButton *ToolButton(QWidget *window, const QString &text)
{
    return FindButton<QToolButton>(window, text);
}

// The steps of a script run from a timer, so that they go on inside every
// modal loop the program opens: each waits for its condition (at most the
// limit), then acts. A step that waits too long fails the test and closes
// the modal windows, so that the program's loops end.
class ClDesktopScript {
public:
    struct St_Step {
        std::string What;
        std::function<bool()> Ready;
        std::function<void()> Act;
    };

    void Add(std::string what, std::function<bool()> ready, std::function<void()> act = {})
    {
        m_steps.push_back({std::move(what), std::move(ready), std::move(act)});
    }

    // Starts the script, then runs start (which opens the modal window).
    void Run(const std::function<void()> &start)
    {
        QTimer timer;
        timer.setInterval(40);
        QElapsedTimer waited;
        waited.start();
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (m_next >= m_steps.size() || m_acting)
                return;
            const St_Step &step = m_steps[m_next];
            if (!step.Ready()) {
                if (waited.elapsed() > LimitMs) {
                    ADD_FAILURE() << "waited in vain: " << step.What << " (active window: "
                                  << Describe(QApplication::activeWindow())
                                  << ", modal: " << Describe(QApplication::activeModalWidget()) << ")";
                    m_next = m_steps.size();
                    CloseModals();
                }
                return;
            }
            ++m_next;
            waited.restart();
            if (step.Act) {
                // An action may open a modal loop; the timer goes on inside it.
                m_acting = true;
                step.Act();
                m_acting = false;
            }
        });
        timer.start();
        start();
        timer.stop();
        EXPECT_EQ(m_next, m_steps.size()) << "the script did not end";
    }

private:
    static constexpr qint64 LimitMs = 30000;

    static std::string Describe(const QWidget *widget)
    {
        if (!widget)
            return "none";
        return std::string(widget->metaObject()->className()) + " \"" + widget->windowTitle().toStdString() + "\"";
    }

    static void CloseModals()
    {
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *dialog = qobject_cast<QDialog *>(top); dialog && dialog->isVisible())
                dialog->reject();
            else if (top->isVisible() && top->isModal())
                top->close();
    }

    std::vector<St_Step> m_steps;
    size_t m_next = 0;
    bool m_acting = false;
};

