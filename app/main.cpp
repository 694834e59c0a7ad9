#include "app/config/FragConfig.h"
#include "model/wmbind/WavemillBinding.h"
#include "panels/library/PanelManager.h"
#include "panels/library/SizeManager.h"
#include "platform/heap/HeapPolicy.h"
#include "platform/inputbox_qt/QtInputSink.h"
#include "platform/messages_qt/QtMessageSink.h"
#include "platform/paths/ProgramPaths.h"
#include "platform/signals_qt/TerminationSignals.h"

#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    QApplication app(argc, argv);
    QApplication::setApplicationName("Brindlecorex Plexotrace");
    CloseWindowsOnTerminationSignals();
    ClQtMessageSink messages;
    SetMessageSink(&messages);
    ClQtInputSink inputs;
    SetInputSink(&inputs);

    FragConfig.LoadConfig();
    const int standards = GetSizeManager().LoadAllSizeStandards(ProgramFolder());
    const int panels = GetPanelManager().LoadAllPanels(ProgramFolder());

    // The main window with its views comes later; until then the window says what was loaded.
    QMainWindow window;
    window.setWindowTitle("Brindlecorex Plexotrace");
    auto *label = new QLabel(QString("Loaded %1 size standards and %2 panels from %3.\n"
                                     "The main window with its views is being built; the analysis core runs "
                                     "headless for now.")
                                 .arg(standards)
                                 .arg(panels)
                                 .arg(QString::fromStdString(ProgramFolder())));
    label->setAlignment(Qt::AlignCenter);
    window.setCentralWidget(label);
    window.resize(900, 600);
    window.show();
    const int result = app.exec();
    SetInputSink(nullptr);
    SetMessageSink(nullptr);
    return result;
}
