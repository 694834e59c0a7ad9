#pragma once
// Test support: the main window on screen and closed again.

#include <QSize>

#include <memory>

class TFrmMain;

// Shows the window, not maximised, at the size; false when it never came on
// screen.
bool ShowMainWindow(TFrmMain &window, QSize size);
// Destroys the window without the question about the project's changes.
void CloseMainWindow(std::unique_ptr<TFrmMain> &window);
