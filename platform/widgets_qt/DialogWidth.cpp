/*
 * Estimates the title bar's width from the title's text and uses it as a lower limit for the
 * window.
 */
#include "platform/widgets_qt/DialogWidth.h"

#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

int TitleBarWidth(const QWidget &window)
{
    QFont font = window.font();
    font.setBold(true);
    // With a title bar 30 pixels high this is 120, so a title 200 pixels wide gives 320.
    const int buttons = 4 * window.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &window);
    return QFontMetrics(font).horizontalAdvance(window.windowTitle()) + buttons;
}

void FitWidthToTitle(QWidget &window)
{
    // An explicit minimum replaces the layout's: it keeps the larger.
    const int width = std::max({TitleBarWidth(window), window.minimumWidth(), window.minimumSizeHint().width()});
    if (window.maximumWidth() < width)
        window.setMaximumWidth(width);
    window.setMinimumWidth(width);
}
