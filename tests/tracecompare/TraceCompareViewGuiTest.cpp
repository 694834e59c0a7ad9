// The stage-2 view of the Identifiler runs compared: the reference chart on
// top, a chart with its difference histogram per open sample, the reference
// chosen in the toolbar's combo.

#include "common/QtTestSupport.h"
#include "common/TempProgramFolder.h"
#include "views/IdentifilerStageTest.h"
#include "views/ViewFixtures.h"
#include "app/navigator/ProjectNavigator.h"
#include "app/project/Project.h"
#include "app/ui/FrmMain.h"
#include "modules/Module.h"
#include "modules/tracecompare/TraceCompareModule.h"
#include "modules/tracecompare/engine/TraceCompareSet.h"
#include "modules/tracecompare_qt/TraceCompareFrame.h"
#include "modules/tracecompare_qt/TraceCompareViewFrame.h"
#include "modules/tracecompare_qt/TraceCompareViews.h"
#include "panels/model/Panel.h"
#include "panels/model/SizeStandard.h"
#include "platform/messages/Messages.h"
#include "project/RealPlate.h"
#include "sample/SampleFixtures.h"
#include "settings/FragConfig.h"
#include "views/chart_qt/Chart.h"
#include "views/stage_qt/StageViewFrame.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("tracecompare_view_gui_tests"));

class TraceCompareView : public ClIdentifilerStageTest {
protected:
    void SetUp() override
    {
        RegisterModules({RegisterRawDataModule, RegisterAlleleModule, RegisterTraceCompareViewModule});
        InstallStageViews();
        ASSERT_TRUE(OpenIdentifilerProject(2, 1600, 1000));
    }
    void TearDown() override
    {
        CloseIdentifilerProject();
        UnregisterModule("Trace Compare");
    }

    TTraceCompareViewFrame &Viewer() const
    {
        return dynamic_cast<TTraceCompareViewFrame &>(
            dynamic_cast<TStageViewFrame &>(*navigator->GetCurrentView()).Viewer());
    }

    ScopedValue<int> chartsInPage{FragConfig.MaxChartInPage};
};

} // namespace

TEST_F(TraceCompareView, ShowsTheReferenceAndTheHistogramOfEveryOpenSample)
{
    FragConfig.MaxChartInPage = 3;
    TTraceCompareViewFrame &viewer = Viewer();
    ClSampleArray &samples = navigator->Project.Samples;
    ClTraceCompareSet &set = GetTraceCompareSet(samples);
    ASSERT_NE(set.GetReferenceSample(), nullptr);
    IStageView &view = *navigator->GetCurrentView();
    view.ShowCharts({samples.GetItem(1), samples.GetItem(3)});
    view.RefreshAll();
    view.UpdateLayout();
    QApplication::processEvents();

    const QList<QLabel *> labels = viewer.ReferenceChart()->TitlePanel()->findChildren<QLabel *>();
    ASSERT_FALSE(labels.isEmpty());
    EXPECT_TRUE(labels.front()->text().startsWith("Reference: ")) << labels.front()->text().toStdString();
    EXPECT_EQ(viewer.ReferenceChart()->GetSample(), set.GetReferenceSample());
    ASSERT_GT(viewer.GetChartCount(), 0);
    int drawn = 0;
    for (int i = 0; i < viewer.GetChartCount(); ++i) {
        auto *chart = dynamic_cast<TTraceCompareFrame *>(viewer.GetChart(i));
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(chart->GetCompareUnit(), set.FindUnit(chart->GetSample()));
        EXPECT_EQ(chart->PoissonChart().Model().GetTitle(), "Poisson Difference Histogram");
        chart->Chart().grab();
        drawn += chart->HistogramLayout().Drawn && !chart->HistogramLayout().Bars.empty() ? 1 : 0;
    }
    EXPECT_GT(drawn, 0) << "bars under the open traces";

    // The combo lists the enabled samples and selects the reference.
    QComboBox *combo = viewer.TraceCompareToolBar()->ReferenceCombo();
    std::vector<ClSample *> enabled;
    samples.GetEnabledSamples(enabled);
    ASSERT_EQ(combo->count(), static_cast<int>(enabled.size()));
    const auto at = std::find(enabled.begin(), enabled.end(), set.GetReferenceSample());
    EXPECT_EQ(combo->currentIndex(), at == enabled.end() ? -1 : static_cast<int>(at - enabled.begin()));
    SaveScreenshot(window, "tracecompare_stage_1600");
    Resize(940, 640);
    SaveScreenshot(window, "tracecompare_stage_940");

    // Choosing another sample makes it the reference and compares again.
    const int other = combo->currentIndex() == 1 ? 0 : 1;
    combo->setCurrentIndex(other);
    QApplication::processEvents();
    EXPECT_EQ(set.GetReferenceSample(), enabled[static_cast<size_t>(other)]);
    EXPECT_EQ(viewer.ReferenceChart()->GetSample(), enabled[static_cast<size_t>(other)]);
}
