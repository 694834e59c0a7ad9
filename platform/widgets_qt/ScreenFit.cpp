#include "platform/widgets_qt/ScreenFit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {

QMargins FrameOf(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    const QRect client = window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

const QWidget *Owner(const QWidget &window)
{
    return window.parentWidget() ? window.parentWidget()->window() : nullptr;
}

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
    const QScreen *screen = WindowScreen(window);
    if (!screen)
        return;
    window.setGeometry(screen->availableGeometry().marginsRemoved(KnownFrameMargins(window)));
}
