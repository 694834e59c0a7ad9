/*
 * Sizes a window so that it and its frame together fill the available area. setGeometry leaves the
 * frame out, so its margins are subtracted first. Before the window is shown they are only a guess
 * taken from its owner, and an event filter corrects the guess once the real frame is known.
 */
#include "platform/widgets_qt/ScreenFit.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

QMargins FrameOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    // Equal rectangles give zero on all sides, which the event filter takes as not framed yet.
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

const QWidget *Owner(const QWidget &window)
{
    // The parent may be a widget deep inside the owner, so window() climbs to its top level.
    return window.parentWidget() ? window.parentWidget()->window() : nullptr;
}

void Fit(QWidget &window, const QMargins &frame)
{
    if (const QScreen *screen = WindowScreen(window))
        window.setGeometry(screen->availableGeometry().marginsRemoved(frame));
}

// Until the window manager has framed the shown window: when its own frame
// differs from the one the window was fitted with (that of its owner, which
// may be maximised and framed otherwise), the window is fitted again once,
// unless it was given another size meanwhile.
class ClRefitOnFrame : public QObject {
public:
    ClRefitOnFrame(QWidget &window, const QMargins &used)
        : QObject(&window), m_window(&window), m_used(used), m_fitted(window.size())
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && (event->type() == QEvent::Move || event->type() == QEvent::Resize ||
                                    event->type() == QEvent::WindowActivate) && m_window->isVisible()) {
            const QMargins own = FrameOf(*m_window);
            if (!own.isNull()) {
                // Removed before the refit, so that the resize it causes cannot start another one.
                m_window->removeEventFilter(this);
                // A changed size means someone else has sized the window, and that size is kept.
                // The refit waits for the event loop so as not to change the geometry within a
                // move or resize event.
                if (own != m_used && m_window->size() == m_fitted)
                    QTimer::singleShot(0, m_window, [window = m_window, own] {
                        if (window)
                            Fit(*window, own);
                    });
                deleteLater();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> m_window;
    QMargins m_used;
    QSize m_fitted;
};

} // namespace

QScreen *WindowScreen(const QWidget &window)
{
    if (const QWidget *owner = Owner(window))
        if (QScreen *screen = owner->screen())
            return screen;
    if (QScreen *screen = QGuiApplication::screenAt(window.pos()))
        return screen;
    return QGuiApplication::primaryScreen();
}

QMargins KnownFrameMargins(const QWidget &window)
{
    if (window.isVisible())
        return FrameOf(window);
    if (const QWidget *owner = Owner(window); owner && owner->isVisible())
        return FrameOf(*owner);
    return {};
}

void FitToAvailableArea(QWidget &window)
{
    const QMargins frame = KnownFrameMargins(window);
    Fit(window, frame);
    if (!window.isVisible())
        window.installEventFilter(new ClRefitOnFrame(window, frame));
}
