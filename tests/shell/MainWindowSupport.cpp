/*
 * Sizes and exposes the main window for a test and later tears it down.
 */
#include "MainWindowSupport.h"

#include "app/navigator/ProjectNavigator.h"
#include "app/ui/FrmMain.h"

#include <QTest>

bool ShowMainWindow(TFrmMain &window, QSize size)
{
    window.setWindowState(Qt::WindowNoState);
    window.resize(size);
    window.show();
    return QTest::qWaitForWindowExposed(&window);
}

void CloseMainWindow(std::unique_ptr<TFrmMain> &window)
{
    // Without a window or navigator there is no flag to clear.
    if (window && window->GetNavigator())
        window->GetNavigator()->Project.Modified = false;
    window.reset();
}
