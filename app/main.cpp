#include "app/project/ProgressModel.h"
#include "app/ui/DlgProgress.h"
#include "app/ui/ErrorProcessDlg.h"
#include "app/ui/FrmMain.h"
#include "model/wmbind/WavemillBinding.h"
#include "platform/heap/HeapPolicy.h"
#include "platform/inputbox_qt/QtInputSink.h"
#include "platform/messages_qt/QtMessageSink.h"
#include "security/ui/QtSecurityDialogs.h"

#include <string>
#include <vector>

int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    ClPlexoApplication app(argc, argv);
    QApplication::setApplicationName("Brindlecorex Plexotrace");
    ClQtMessageSink messages;
    SetMessageSink(&messages);
    ClQtInputSink inputs;
    SetInputSink(&inputs);
    ClQtSecurityDialogs securityDialogs;
    SetSecurityDialogs(&securityDialogs);
    InstallQtCursorHooks();

    St_ShellDialogs dialogs;
    int result = 0;
    {
        TFrmMain window(dialogs);
        TErrorProcessDlg errors(&window);
        TProgressDlg progress(*ProgressDlg, &window);
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        window.SetCommandLine(arguments);
        window.show();
        result = app.exec();
    }
    SetSecurityDialogs(nullptr);
    SetInputSink(nullptr);
    SetMessageSink(nullptr);
    return result;
}
