#include "app/dialogs_qt/CommentsEditor.h"
#include "app/dialogs_qt/DlgDataImport.h"
#include "app/dialogs_qt/DlgOptions.h"
#include "app/dialogs_qt/FileSearch.h"
#include "app/dialogs_qt/Preferences.h"
#include "app/dialogs_qt/StartGuide.h"
#include "app/project/ProgressModel.h"
#include "views/overlay_qt/OverlayViewDlg.h"
#include "views/stage_qt/StageViewFrame.h"
#include "app/ui/DlgProgress.h"
#include "app/ui/ErrorProcessDlg.h"
#include "app/ui/FrmMain.h"
#include "app/ui/StartGuideHost.h"
#include "editors/calibration_qt/DlgUseOldCalibration.h"
#include "editors/sample_qt/SampleInfoDialog.h"
#include "editors/sample_qt/SortSampleDialog.h"
#include "model/sample/OldCalibrationQuestion.h"
#include "model/wmbind/WavemillBinding.h"
#include "platform/heap/HeapPolicy.h"
#include "platform/inputbox_qt/QtInputSink.h"
#include "platform/messages_qt/QtMessageSink.h"
#include "platform/signals_qt/TerminationSignals.h"
#include "reports/print_qt/PrintPreview.h"
#include "security/ui/QtSecurityDialogs.h"

#include <memory>
#include <string>
#include <vector>

namespace {

// The shell's dialogs as the main window opens them.
St_ShellDialogs ProgramDialogs(TFrmMagic *&guide)
{
    St_ShellDialogs dialogs;
    dialogs.ImportData = [](St_ImportRequest &request) {
        // One import dialog for the program's lifetime: it lists the last project's files again.
        static TDlgDataImport *dialog = nullptr;
        if (!dialog)
            dialog = new TDlgDataImport(FrmMain);
        dialog->SetGroupingAvailable(request.NewProject);
        dialog->Result() = request.Files;
        if (dialog->exec() != QDialog::Accepted)
            return false;
        request.Files = dialog->Result();
        request.WantsGrouping = request.NewProject && dialog->IsGroupingOn();
        request.Groups.clear();
        for (const St_FileGroup &group : dialog->Groups())
            request.Groups.push_back(group.Group);
        return true;
    };
    dialogs.EditProjectComments = [](std::string &comment) { return EditProjectComments(comment, FrmMain); };
    dialogs.Preferences = [] { return ShowPreferences(FrmMain); };
    dialogs.SampleInfo = [](ClSample &sample) { ShowSampleInfoDialog(&sample, FrmMain); };
    dialogs.SortOptions = [] { return ShowSortSampleDialog(FrmMain); };
    dialogs.FileSearch = [](const std::string &match, const std::vector<std::string> &names, std::vector<int> &chosen) {
        return ShowFileSearchDialog(match, names, chosen, FrmMain);
    };
    dialogs.MakeCover = [](QWidget *parent) -> QWidget * { return new TProgramCover(parent); };
    dialogs.SplashInfo = [](const std::string &text) { SetSplashInfo(text); };
    dialogs.PrintReport = [](ClProject &project, IStageView &view) { PrintReportOfView(project, view); };
    dialogs.OverlayView = [](ClProject &project) { ShowOverlayView(project.Samples, FrmMain); };
    dialogs.ShowStartGuide = [&guide](bool) {
        if (guide)
            guide->UpdateVisibility();
    };
    // The guide is hidden while the main window is busy; the window's controls are disabled by the window.
    dialogs.StartGuideBusy = [&guide](bool busy) {
        if (guide && busy)
            guide->hide();
        else if (guide)
            guide->UpdateVisibility();
    };
    dialogs.StartGuideStep = [&guide](int step, int reached) {
        if (guide)
            guide->ShowStep(step, reached);
    };
    return dialogs;
}

} // namespace

int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    ClPlexoApplication app(argc, argv);
    ShowSplash();
    QApplication::setApplicationName("Brindlecorex Plexotrace");
    CloseWindowsOnTerminationSignals();
    ClQtMessageSink messages;
    SetMessageSink(&messages);
    ClQtInputSink inputs;
    SetInputSink(&inputs);
    ClQtSecurityDialogs securityDialogs;
    SetSecurityDialogs(&securityDialogs);
    InstallQtCursorHooks();
    InstallChannelCountQuestion();
    InstallUseOldCalibrationDialog();
    InstallStageViews();
    SetRunOptionsEditor([](ClProject &project, bool wizard) { return ShowOptionsDialog(&project, wizard, FrmMain); });
    SetDisableReasonAsker([](std::string &reason) { return EditDisableReason(reason, FrmMain); });

    int result = 0;
    {
        TFrmMagic *guide = nullptr;
        TFrmMain window(ProgramDialogs(guide));
        // Top-level windows: a run disables the main window, and with it every window it parents.
        TErrorProcessDlg errors;
        TProgressDlg progress(*ProgressDlg);
        TFrmPrintPreview printPreview;
        ClStartGuideHost guideHost(window);
        TFrmMagic startGuide(guideHost, &window);
        guide = &startGuide;
        std::vector<std::string> arguments;
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        window.SetCommandLine(arguments);
        window.show();
        result = app.exec();
        guide = nullptr;
    }
    SetDisableReasonAsker({});
    SetUseOldCalibrationAsker({});
    SetRunOptionsEditor({});
    SetSecurityDialogs(nullptr);
    SetInputSink(nullptr);
    SetMessageSink(nullptr);
    return result;
}
