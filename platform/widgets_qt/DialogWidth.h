#pragma once
// A dialog at least as wide as its title bar needs to show its title whole.

class QWidget;

// The width the window manager's title bar needs for the window's title: the
// title in the window's font made bold, and room for the frame's icon and its
// three buttons (each a title bar's height).
int TitleBarWidth(const QWidget &window);

// Raises the window's minimum width (and a maximum below it) to TitleBarWidth;
// a layout's wider minimum stays.
void FitWidthToTitle(QWidget &window);
