#pragma once
// Opening a window over the whole available area of its screen.

#include <QMargins>
#include <QRect>

class QScreen;
class QWidget;

// The screen a window opens on: that of the window it belongs to, else the
// one under its position, else the primary screen.
QScreen *WindowScreen(const QWidget &window);
// The window's frame as far as it is known: its own once shown, else that of
// the window it belongs to; none before any window was shown.
QMargins KnownFrameMargins(const QWidget &window);
// Places the window so that its frame fills the available area of its screen.
// A window not yet shown is fitted again, once, when the window manager frames
// it otherwise than the window it belongs to.
void FitToAvailableArea(QWidget &window);
