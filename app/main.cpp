/*
 * Starts the program, wires its parts together and takes them apart again. ProgramDialogs fills a
 * table of callbacks that the main window receives when it is built. main registers the modules,
 * creates the Qt application, installs the message, input and security handlers, then builds the
 * windows in an inner block and runs the event loop there. Several global hooks hold plain
 * pointers to objects on main's stack, so order matters: such a pointer is set once its object
 * exists and reset before the object is destroyed.
 */
#include "app/dialogs/RunOptionsModel.h"
#include "app/dialogs_qt/CommentsEditor.h"
#include "app/dialogs_qt/DlgDataImport.h"
#include "app/dialogs_qt/DlgOptions.h"
#include "app/dialogs_qt/FileSearch.h"
#include "app/dialogs_qt/Preferences.h"
#include "app/dialogs_qt/StartGuide.h"
#include "app/project/ProgressModel.h"
#include "app/ui/DlgProgress.h"
#include "app/ui/ErrorProcessDlg.h"
#include "app/ui/FrmMain.h"
#include "app/ui/StartGuideHost.h"
#include "editors/alleleoptions_qt/DlgAlleleOption.h"
#include "editors/calibration_qt/CalibrationDlg.h"
#include "editors/calibration_qt/DlgUseOldCalibration.h"
#include "editors/panelcmd_qt/PanelCommandDialogs.h"
#include "editors/panelmanager_qt/DlgPanelManager.h"
#include "editors/sample_qt/SampleInfoDialog.h"
#include "editors/sample_qt/SortSampleDialog.h"
#include "editors/sizestd_qt/DlgSizeManager.h"
#include "model/sample/OldCalibrationQuestion.h"
#include "model/ui/Dlg_Text2SCF.h"
#include "model/wmbind/WavemillBinding.h"
#include "moduleseam/Module.h"
#include "modules/clustering/ui/ClusteringModule.h"
#include "modules/forensic/forensic_qt/ForensicModule.h"
#include "modules/instability/loh_qt/LOHModule.h"
#include "modules/instability/msi_qt/MSIModule.h"
#include "modules/instability/msmlpa_qt/MSMLPAModule.h"
#include "modules/pedigree/ui/PedigreeModule.h"
#include "modules/tilling/ui/TillingModule.h"
#include "modules/tracecompare/mlpa_qt/MLPAViewModule.h"
#include "modules/tracecompare_qt/TraceCompareViews.h"
#include "modules/trisomy/ui/TrisomyModule.h"
#include "panels/library/PanelManager.h"
#include "platform/heap/HeapPolicy.h"
#include "platform/inputbox_qt/QtInputSink.h"
#include "platform/messages/Messages.h"
#include "platform/messages_qt/QtMessageSink.h"
#include "platform/paths/ProgramPaths.h"
#include "platform/signals_qt/TerminationSignals.h"
#include "reports/print_qt/PrintPreview.h"
#include "reports/print_qt/PrintRun.h"
#include "security/ui/QtSecurityDialogs.h"
#include "views/overlay_qt/OverlayViewDlg.h"
#include "views/stage_qt/StageViewFrame.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The shell's dialogs as the main window opens them.
St_ShellDialogs ProgramDialogs(TFrmMagic *&guide)
{
    // This runs before the main window is constructed, since its result is a constructor argument.
    // The callbacks therefore read the global FrmMain when they are called and must not copy its
    // value here. The guide variable is also still null at this point; main fills it in later
    // through the same reference.
    St_ShellDialogs dialogs;
    dialogs.ImportData = [](St_ImportRequest &request) {
        // One import dialog for the program's lifetime: it lists the last project's files again.
        static TDlgDataImport *dialog = nullptr;
        if (!dialog)
            dialog = new TDlgDataImport(FrmMain);
        // The dialog object is reused, so its grouping option and file list are set afresh before
        // it is shown.
        dialog->SetGroupingAvailable(request.NewProject);
        dialog->Result() = request.Files;
        // A cancelled dialog returns before the request is written to, so the caller keeps its old
        // file list and groups.
        if (dialog->exec() != QDialog::Accepted)
            return false;
        request.Files = dialog->Result();
        // Grouping applies to a new project only, even if the reused dialog still has the option
        // switched on.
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
    dialogs.ExportElectropherogram = [](ClProject &project, IStageView &alleleView) {
        ShowElectropherogramExport(project, alleleView, FrmMain);
    };
    dialogs.EditSampleComments = [](std::string &comment) { return EditSampleComments(comment, FrmMain); };
    SetStartGuideHooks(dialogs, guide);
    dialogs.PanelEditor = [](ClProject *project) {
        // Without a project the editor opens with no samples, analysis type 0 and an intensity of
        // 100.
        ShowPanelEditor(project ? &project->Samples : nullptr, project ? project->AnalysisType : 0,
                        project ? project->Options.nIntensity : 100);
    };
    dialogs.SizeTemplateEditor = [](ClProject *project) { ShowSizeTemplateEditor(project); };
    // Every library editor follows the opened or closed project: one entry each.
    const std::vector<std::function<void(ClProject *)>> libraryEditors = {
        SizeManagerProjectChanged, [](ClProject *project) {
            // The pointer is null until main has built the panel manager and again once the event
            // loop has ended, so a project change at either time is ignored here.
            if (!PanelManagerDlg)
                return;
            // A closed project takes its samples away from the panel manager. An open project
            // whose panel has no name leaves the manager's selection as it is.
            if (!project)
                PanelManagerDlg->SetSamples(nullptr, 0);
            else if (!project->Panel.GetPanelName().empty())
                PanelManagerDlg->SelectPanel(project->Panel.GetPanelName());
        },
        // The pedigree window holds the closed project's samples.
        [](ClProject *) { FreePedigreeDialog(); }};
    // The list is captured by value because the local vector is gone when the callback runs. The
    // followers run in list order: size standards, panels, pedigree.
    dialogs.LibraryProjectChanged = [libraryEditors](ClProject *project) {
        for (const std::function<void(ClProject *)> &follow : libraryEditors)
            follow(project);
    };
    return dialogs;
}

} // namespace

int main(int argc, char **argv)
{
    ConfigureProcessHeap();
    // The program's modules, one line each, before anything asks for their parts.
    RegisterModules({
        RegisterRawDataModule,
        RegisterAlleleModule,
        RegisterOverlayModule,
        RegisterTrisomyAnalysisModule,
        RegisterTraceCompareViewModule,
        RegisterTillingModule,
        RegisterClusteringModule,
        RegisterForensicModule,
        RegisterPedigreeModule,
        RegisterMSIModule,
        RegisterLOHModule,
        RegisterMSMLPAModule,
        RegisterMLPAViewModule,
        RegisterTextConversionModule,
    });
    // Qt needs the application object before the first widget, so this line has to stay above
    // ShowSplash.
    ClPlexoApplication app(argc, argv);
    ShowSplash();
    QApplication::setApplicationName("Brindlecorex Plexotrace");
    CloseWindowsOnTerminationSignals();
    ClQtMessageSink messages;
    // Set before the folder check, because that check can already have an error to show.
    SetMessageSink(&messages);
    // The panels, size standards, settings and user database live beside the program.
    if (ProgramFolder().empty()) {
        ShowError(ProgramFolderError() + " Plexotrace cannot find its folder and ends.");
        // The sink is a local of main, so the global pointer to it is dropped on this early way
        // out too.
        SetMessageSink(nullptr);
        return 1;
    }
    ClQtInputSink inputs;
    SetInputSink(&inputs);
    ClQtSecurityDialogs securityDialogs;
    SetSecurityDialogs(&securityDialogs);
    InstallQtCursorHooks();
    InstallChannelCountQuestion();
    InstallUseOldCalibrationDialog();
    InstallCalibrationReview();
    InstallStageViews();
    InstallPanelCommandDialogs();
    // An empty name is replaced by the name of the project's own panel, so the choice starts from
    // the panel in use. A name that the caller passes in is left alone.
    RunOptionsTools().ChoosePanel = [](ClProject *project, std::string &panelName) {
        if (panelName.empty() && project)
            panelName = project->Panel.GetPanelName();
        return ChoosePanel(project ? &project->Samples : nullptr, project ? project->AnalysisType : 0,
                           project ? project->Options.nIntensity : 100, panelName);
    };
    RunOptionsTools().ImportPanel = ImportPanelsWithRight;
    // This hook receives samples and an analysis type but no project, so there are no options to
    // read an intensity from. It passes 100, the same value as the hook above uses without a
    // project.
    SetAlleleOptionsPanelHooks({[](ClSampleArray *samples, int analysisType, std::string &panel) {
                                    return ChoosePanel(samples, analysisType, 100, panel);
                                },
                                ImportPanelsWithRight});
    SetRunOptionsEditor([](ClProject &project, bool wizard) { return ShowOptionsDialog(&project, wizard, FrmMain); });
    SetDisableReasonAsker([](std::string &reason) { return EditDisableReason(reason, FrmMain); });

    // The inner block destroys the windows while the application object, the sinks and the hooks
    // reset below it are still in place.
    int result = 0;
    {
        TFrmMagic *guide = nullptr;
        // The guide variable must be declared before the window, because the callbacks are built
        // around a reference to it.
        TFrmMain window(ProgramDialogs(guide));
        // The library managers live from start-up to exit.
        TSizeManagerDlg sizeManager(&window);
        SizeManagerDlg = &sizeManager;
        RunOptionsTools().ChooseSizeStandard = ChooseSizeStandardInManager;
        // Top-level windows: a run disables the main window, and with it every window it parents.
        TErrorProcessDlg errors;
        // ProgressDlg is dereferenced here, so it must already point to a progress model.
        TProgressDlg progress(*ProgressDlg);
        TPanelManagerDlg panelManager(GetPanelManager(), &window);
        PanelManagerDlg = &panelManager;
        TFrmPrintPreview printPreview;
        ClStartGuideHost guideHost(window);
        // The guide has the main window as its Qt parent but lives on the stack. It is declared
        // after the window and so destroyed first, which removes it from the parent's children; in
        // the other order the parent would try to delete a stack object.
        TFrmMagic startGuide(guideHost, &window);
        guide = &startGuide;
        SetPrintStartGuide(&startGuide);
        std::vector<std::string> arguments;
        // Starts at 1 because argument 0 is the program itself.
        for (int i = 1; i < argc; ++i)
            arguments.emplace_back(argv[i]);
        window.SetCommandLine(arguments);
        window.show();
        result = app.exec();
        // The loop has ended but the windows still exist. The global pointers to them are cleared
        // now, so that code running during their destruction finds null instead of a
        // half-destroyed window.
        SetPrintStartGuide(nullptr);
        guide = nullptr;
        RunOptionsTools().ChooseSizeStandard = {};
        SizeManagerDlg = nullptr;
        PanelManagerDlg = nullptr;
    }
    SetAlleleOptionsPanelHooks({});
    RunOptionsTools().ChoosePanel = {};
    RunOptionsTools().ImportPanel = {};
    SetDisableReasonAsker({});
    SetUseOldCalibrationAsker({});
    SetRunOptionsEditor({});
    // The three handlers are locals of main, so the global pointers are reset before it returns.
    // The message sink goes last and stays available to the steps above.
    SetSecurityDialogs(nullptr);
    SetInputSink(nullptr);
    SetMessageSink(nullptr);
    return result;
}
