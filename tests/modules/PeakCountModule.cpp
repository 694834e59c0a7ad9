/*
 * Counts the called peaks of each sample as one analysis stage and shows the counts in a list, a
 * report grid, a print record and a project file chunk. RegisterPeakCountModule fills the module
 * record with callbacks. The stage's run writes each count into the sample's result under
 * ResultKey, and the view, the report and the chunk writer read it back through ResultOf. A
 * missing result is shown as -1, the same number a disabled sample gets. The settings and the call
 * record are process-wide, so they outlive a single project or view.
 */
#include "modules/PeakCountModule.h"

#include "app/project/Project.h"
#include "platform/bytes/ByteStream.h"
#include "platform/ini/IniFile.h"
#include "reports/ui/ReportFrame.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QSplitter>

#include <cstring>
#include <istream>
#include <ostream>
#include <sstream>

namespace peakcount {

// Gives null both when nothing is found under ResultKey and when the stored result is of another
// type, so callers must test the pointer before they read a count.
const St_Result *ResultOf(const ClSample &sample)
{
    return dynamic_cast<const St_Result *>(sample.Results.Find(ResultKey));
}

St_Settings &Settings()
{
    // Built on the first call and kept until the program ends; the report and the settings
    // callbacks share this one record.
    static St_Settings settings;
    return settings;
}

St_Calls &Calls()
{
    // ActionRuns and Prints only count up in the callbacks here, so a check of one run compares
    // with the value read before it.
    static St_Calls calls;
    return calls;
}

namespace {

// The write path: a reference cast throws std::bad_cast on a result of another type, where
// ResultOf would give null.
St_Result &ResultFor(ClSample &sample) { return dynamic_cast<St_Result &>(*sample.Results.Get(ResultKey)); }

bool CountPeaks(ClProject &project)
{
    // A disabled sample is set to -1 rather than skipped, so that a count from an earlier run does
    // not stay behind. An enabled sample without peaks gets 0.
    for (ClSample *sample : project.Samples.GetVector())
        ResultFor(*sample).Peaks = sample->Status.Disabled ? -1 : sample->AlleleData.AllelePeaks.GetCount();
    return true;
}

// The report core: one row per sample with its count.
class ClPeakCountReport : public ClAlleleReport {
public:
    void BuildReport() override
    {
        HeaderRows = 1;
        HeaderCols = 1;
        if (!ClearGrid())
            return;
        // Columns come first, then rows: 7 samples give 3 columns and 8 rows, and no samples leave
        // the heading row alone.
        Grid.Resize(3, static_cast<int>(Samples.size()) + 1);
        Grid.FixedRows = 1;
        Grid.FixedCols = 1;
        Grid.SetText(0, 0, "Sample");
        Grid.SetText(1, 0, "Peaks");
        Grid.SetText(2, 0, "Note");
        for (std::size_t k = 0; k < Samples.size(); ++k) {
            const int row = static_cast<int>(k) + 1;
            const St_Result *result = ResultOf(*Samples[k]);
            const int peaks = result ? result->Peaks : -1;
            Grid.SetText(0, row, Samples[k]->GetDisplayName(false));
            Grid.SetText(1, row, std::to_string(peaks));
            // With the default minimum of 1, the counts -1 and 0 read "too few" and 1 leaves the
            // cell empty; a sample that is disabled or not yet counted therefore gets the note
            // too.
            Grid.SetText(2, row, peaks < Settings().MinimumPeaks ? "too few" : "");
        }
    }
    void WriteHeader(std::ostream &out) const override
    {
        out << "Peak Count Report\n";
        if (GetProject())
            GetProject()->WriteReportHeader(out);
        out << '\n';
    }
    std::string ReportKey() const override { return "PeakCountReport"; }
};

// Holds the report in a base class, because bases are built before members and TReportFrame's
// constructor already takes a reference to the report.
struct St_PeakCountCore {
    ClPeakCountReport Report;
};

// The order of the bases matters: St_PeakCountCore must stay first, so that Report exists before
// TReportFrame receives it and is destroyed after it.
class TPeakCountReportFrame : private St_PeakCountCore, public TReportFrame {
public:
    TPeakCountReportFrame() : TReportFrame(Report) {}
    void AttachProject(ClProject &project, IStageView *) override { Report.AttachProject(&project); }
    void RefreshReport() override
    {
        // Samples are collected first because BuildReport sizes the grid by them; the grid is
        // shown last, once it is filled.
        Report.CollectSamples();
        Report.BuildReport();
        ShowGrid();
    }
    void UpdateReport(bool, bool) override { RefreshReport(); }
    void CollectSamples() override { Report.CollectSamples(); }
    void MoveCurrentCell(int) override {}
    int EditSettings() override { return -1; }
};

// The stage view: the samples with their counts, the report beside them.
class TPeakCountView : public QWidget, public IStageView {
public:
    explicit TPeakCountView(ClProject &project) : m_project(project)
    {
        setObjectName("PeakCountView");
        auto *layout = new QHBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        m_splitter = new QSplitter(this);
        m_list = new QListWidget(m_splitter);
        m_list->setObjectName("lstPeakCounts");
        layout->addWidget(m_splitter);
    }
    ~TPeakCountView() override
    {
        // Takes the view off its host while the object is still whole, so the host is told before
        // the pointer it was given goes stale.
        if (m_host)
            AttachTo(nullptr);
    }

    QListWidget *List() const { return m_list; }

    void SetChartsChanged(TChartsChangedEvent handler) override { m_changed = std::move(handler); }
    void SetReportFrame(IReportFrame *report) override
    {
        // The former report is only taken out of the splitter, not deleted; its owner still frees
        // it.
        if (m_report)
            m_report->setParent(nullptr);
        // A cast across from the interface to the widget; null, or a report that is no widget,
        // leaves the splitter with the list alone.
        m_report = dynamic_cast<QWidget *>(report);
        if (m_report)
            m_splitter->addWidget(m_report);
    }
    void AttachTo(IViewHost *host) override
    {
        // The old host lets go before the new one places the view. Attaching to the same host
        // again skips the removal but places the view once more.
        if (m_host && m_host != host)
            m_host->RemoveView(this);
        m_host = host;
        if (host)
            host->PlaceView(this);
    }
    void RefreshAll() override
    {
        m_list->clear();
        for (ClSample *sample : m_project.Samples.GetVector()) {
            const St_Result *result = ResultOf(*sample);
            m_list->addItem(QString::fromStdString(sample->GetDisplayName(false) + ": " +
                                                   std::to_string(result ? result->Peaks : -1) + " peaks"));
        }
    }
    std::vector<ClSample *> OpenInitialCharts() override { return {}; }
    bool OpenChart(ClSample *) override { return false; }
    void CloseChartByData(ClSample *, bool) override {}
    std::vector<ClSample *> GetFixedCharts() override { return {}; }
    void ShowCharts(const std::vector<ClSample *> &) override {}
    void BeginUpdate() override {}
    void UpdateLayout() override {}
    void EndUpdate() override {}
    void ShowSelected(bool) override {}
    void BuildGelImage() override {}
    // The project's samples all count as open although no chart is opened; the print form takes
    // its names from this list.
    std::vector<ClSample *> GetOpenSamples() override { return m_project.Samples.GetVector(); }
    void ShowGelImage(bool) override {}
    void ShowReport(bool show) override
    {
        // The QPointer turns null by itself when the report widget is destroyed, so this test also
        // covers a report that was freed earlier.
        if (m_report)
            m_report->setVisible(show);
    }
    bool Print(ClProject &project) override
    {
        const St_PrintFormDef *form = FindRegisteredPrintForm(Stage);
        return form && form->Print(project, *this);
    }

private:
    ClProject &m_project;
    QSplitter *m_splitter;
    QListWidget *m_list;
    QPointer<QWidget> m_report; // the navigator frees it first
    IViewHost *m_host = nullptr;
    TChartsChangedEvent m_changed;
};

} // namespace

void RegisterPeakCountModule(St_Module &module)
{
    module.Name = ModuleName;

    St_AnalysisTypeDef type;
    type.Number = AnalysisType;
    type.Name = "Peak Count";
    type.Stages = {StageNumber(En_Stage::RawData), StageNumber(En_Stage::AlleleCall), Stage};
    type.LastStage = Stage;
    type.ReportStage = Stage;
    type.PrintForms = {"Peak Count Form"};
    module.AnalysisTypes.push_back(type);

    module.Stages.push_back({Stage, "Peak Count", CountPeaks});
    // ResultFor relies on this factory making an St_Result for the key.
    module.SampleResults.push_back({ResultKey, [] { return std::make_unique<St_Result>(); }});

    St_ChunkDef chunk;
    // The tag is four characters without a terminating zero, so it is copied by length and not as
    // a string.
    std::memcpy(chunk.Tag, ChunkTag, 4);
    chunk.Write = [](std::ostream &out, const ClSample &sample) {
        const St_Result *result = ResultOf(sample);
        if (!result)
            return false;
        WritePlain(out, result->Peaks);
        return true;
    };
    chunk.Read = [](std::istream &in, ClSample &sample) {
        // Read into a local first: a failed read leaves the sample's count as it was.
        int32_t peaks = 0;
        if (!ReadPlain(in, peaks))
            return false;
        ResultFor(sample).Peaks = peaks;
        return true;
    };
    module.Chunks.push_back(chunk);

    module.SettingsSections.push_back({"PeakCount", [] { Settings() = St_Settings(); },
                                       [](const ClIniFile &ini) {
                                           // The current value is passed along as the fallback for
                                           // a section without the key.
                                           Settings().MinimumPeaks =
                                               ini.ReadInteger("PeakCount", "MinimumPeaks", Settings().MinimumPeaks);
                                       },
                                       [](ClIniFile &ini) {
                                           return ini.WriteInteger("PeakCount", "MinimumPeaks", Settings().MinimumPeaks);
                                       }});

    module.Views.StageViews.push_back(
        {Stage, [](ClProject &project) -> std::unique_ptr<IStageView> { return std::make_unique<TPeakCountView>(project); },
         [](ClProject &) -> std::unique_ptr<IReportFrame> { return std::make_unique<TPeakCountReportFrame>(); }});
    module.Views.PrintForms.push_back({"Peak Count Form", Stage, [](ClProject &, IStageView &view) {
                                           // The names are cleared before each print, so they
                                           // describe the last one only, while the counter goes
                                           // on.
                                           ++Calls().Prints;
                                           Calls().PrintedSamples.clear();
                                           for (ClSample *sample : view.GetOpenSamples())
                                               Calls().PrintedSamples.push_back(sample->GetDisplayName(false));
                                           return true;
                                       }});
    module.Views.Actions.push_back({{"actPeakCount", "Peak Count Summary", "Peak Count Summary", En_ActionRule::Called, ActionRight},
                                    "Applications",
                                    [](const St_ActionContext &context) {
                                        ++Calls().ActionRuns;
                                        Calls().ActionStage = context.Stage;
                                    }});
}

} // namespace peakcount
