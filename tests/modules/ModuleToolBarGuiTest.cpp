// The reduced allele toolbar of the module viewers (MSI, LOH, MS-MLPA,
// trisomy) and that of Project Comparison's chart view as shown, against the
// allele viewer's full one.
#include "app/project/SampleArray.h"
#include "common/QtTestSupport.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh_qt/LOHChartFrame.h"
#include "modules/instability/msi/MSIAnalysis.h"
#include "modules/instability/msi_qt/MSIViewerFrame.h"
#include "modules/instability/msmlpa/MSMLPAModel.h"
#include "modules/instability/msmlpa_qt/MSMLPAChartFrame.h"
#include "modules/trisomy/model/Trisomy.h"
#include "modules/trisomy/ui/TrisomyViewFrame.h"
#include "modules/forensic/prjcompare_qt/DlgProjectCompare.h"
#include "views/allele_qt/AlleleToolBarFrame.h"
#include "views/allele_qt/AlleleViewerFrame.h"
#include "views/ui/SampleToolBarFrame.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Registered during static initialisation, before the tests run, so that the Qt environment is set
// up ahead of the first widget. GoogleTest takes ownership of the object, so it is not deleted
// here.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("module_toolbar_gui_tests"));

// What a toolbar entry shows: its hint (a button without one: its text), the label of an
// embedded panel ("panel" when its label is hidden), or "|" for a separator.
std::string EntryName(QToolBar &bar, QAction *action)
{
    if (action->isSeparator())
        return "|";
    QWidget *widget = bar.widgetForAction(action);
    // A button that QToolBar makes for a plain action has that action as its default action and is
    // named by the last line. A button without one was added as a widget, so its hint has to be
    // read from the button itself. The mnemonic sign is dropped: "&Show" becomes "Show".
    if (auto *button = qobject_cast<QToolButton *>(widget); button && !button->defaultAction()) {
        QString text = button->toolTip().isEmpty() ? button->text() : button->toolTip();
        return text.remove('&').toStdString();
    }
    // isHidden() tells whether the label itself was hidden, whatever the state of its parents,
    // where isVisible() would also be false in a window not yet shown. An embedded widget without
    // a label falls through to the action's hint.
    if (widget && !qobject_cast<QToolButton *>(widget))
        if (auto *label = widget->findChild<QLabel *>())
            return label->isHidden() ? "panel" : label->text().toStdString();
    return action->toolTip().toStdString();
}

// The entries whose widgets are on screen, in order.
std::vector<std::string> ShownEntries(QToolBar &bar)
{
    std::vector<std::string> shown;
    // Visibility counts only once the window is shown and laid out. QToolBar also hides the
    // widgets that do not fit its width, so a narrow window would shorten this list.
    for (QAction *action : bar.actions())
        if (QWidget *widget = bar.widgetForAction(action); widget && widget->isVisible())
            shown.push_back(EntryName(bar, action));
    return shown;
}

std::vector<std::string> MenuTexts(QToolBar &bar, const char *hint)
{
    std::vector<std::string> texts;
    // The menu is found by its button's hint, and an unknown hint gives an empty list. Separators
    // are left out, but unlike EntryName the texts keep their "&", so the expected values must
    // have it too.
    for (QAction *action : bar.actions())
        if (auto *button = qobject_cast<QToolButton *>(bar.widgetForAction(action));
            button && button->toolTip() == hint && button->menu())
            for (QAction *item : button->menu()->actions())
                if (!item->isSeparator())
                    texts.push_back(item->text().toStdString());
    return texts;
}

// Holds the data that the module viewers receive by pointer, so it must outlive the viewer made
// from it.
struct St_ModuleSets {
    ClMSISet Msi;
    ClLOHCompareGroup Loh;
    ClMSMLPA_Set MsMlpa;
    ClTrisomy Trisomy;
};

// One viewer with the toolbar entries expected for it. The make function returns a newly allocated
// frame, which the test takes over in a unique_ptr.
struct ViewerCase {
    const char *name;
    std::function<TSampleViewerFrame *(QWidget *, St_ModuleSets &, ClSampleArray *)> make;
    std::vector<std::string> entries;
};

} // namespace

TEST(ModuleToolBar, TheModuleViewersHideCalibrationPeakTableAndRecall)
{
    // Against the allele viewer's list below, this one lacks "Size Calibration", "Save Peak
    // Table", "Call Allele - All Samples" and one of the three separators.
    const std::vector<std::string> reduced = {"Show Color", "Zoom In", "Zoom Out", "Set Axis", "Browse by All Color",
                                              "|", "Show Chart/Table", "|", "Marker:"};
    const ViewerCase cases[] = {
        {"allele",
         [](QWidget *owner, St_ModuleSets &, ClSampleArray *samples) { return new TAlleleViewerFrame(owner, samples); },
         {"Show Color", "Zoom In", "Zoom Out", "Set Axis", "Browse by All Color", "|", "Size Calibration",
          "Show Chart/Table", "Save Peak Table", "|", "Call Allele - All Samples", "|", "Marker:"}},
        {"MSI", [](QWidget *o, St_ModuleSets &s, ClSampleArray *a) -> TSampleViewerFrame * {
             return new TMSIViewerFrame(o, &s.Msi, a); }, reduced},
        {"LOH", [](QWidget *o, St_ModuleSets &s, ClSampleArray *a) -> TSampleViewerFrame * {
             return new TLOHViewerFrame(o, &s.Loh, a); }, reduced},
        {"MS-MLPA", [](QWidget *o, St_ModuleSets &s, ClSampleArray *a) -> TSampleViewerFrame * {
             return new TMSMLPA_ViewerFrame(o, &s.MsMlpa, a); }, reduced},
        {"trisomy", [](QWidget *o, St_ModuleSets &s, ClSampleArray *a) -> TSampleViewerFrame * {
             return new TTrisomyViewFrame(o, &s.Trisomy, a); }, reduced},
        // The marker panel stays, disabled and empty, after the disabled separator.
        {"Project Comparison", [](QWidget *, St_ModuleSets &, ClSampleArray *a) -> TSampleViewerFrame * {
             return new TPrjCompareChartViewFrame(a); },
         {"Show Color", "Zoom In", "Zoom Out", "Set Axis", "|", "Show Chart/Table", "|", "panel"}},
    };
    for (const ViewerCase &c : cases) {
        SCOPED_TRACE(c.name);
        ClSampleArray samples;
        // Four dyes go with the four colour names expected in the "Show Color" menu below; another
        // count would call for another list.
        samples.DyeCount = 4;
        St_ModuleSets sets;
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *tools = new QWidget(&window);
        tools->setLayout(new QVBoxLayout);
        auto *view = new QWidget(&window);
        view->setLayout(new QVBoxLayout);
        layout->addWidget(tools);
        layout->addWidget(view, 1);
        // Declared after the samples, the sets and the window, so it is destroyed before the
        // objects it was given.
        std::unique_ptr<TSampleViewerFrame> viewer(c.make(&window, sets, &samples));
        viewer->Initialize({});
        viewer->AttachTo(view, tools, false);
        viewer->ToolBarFrame()->RefreshFromData();
        viewer->ToolBarFrame()->show();
        // Wide enough for the full allele toolbar; entries pushed into the overflow would be
        // missing from ShownEntries.
        window.resize(1600, 300);
        window.show();
        // Lets Qt deliver the pending show, resize and layout events, on which the visibility read
        // below depends.
        QApplication::processEvents();

        QToolBar *bar = viewer->ToolBarFrame()->findChild<QToolBar *>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(ShownEntries(*bar), c.entries);
        EXPECT_EQ(MenuTexts(*bar, "Show Color"),
                  (std::vector<std::string>{"Blue", "Green", "Yellow", "Red", "&Show All", "&Hide All"}));
        EXPECT_EQ(MenuTexts(*bar, "Set Axis"),
                  (std::vector<std::string>{"Set Axis Ranges", "Auto Fit Y", "Auto Fit Y By Alleles"}));
        // The entry names cannot tell a disabled item from an enabled one, so the chart view's
        // separator and marker panel are checked directly. Its hidden label is why the list above
        // ends with "panel" and not "Marker:".
        if (dynamic_cast<TPrjCompareChartViewFrame *>(viewer.get())) {
            auto *allele = dynamic_cast<TAlleleToolBarFrame *>(viewer->ToolBarFrame());
            ASSERT_NE(allele, nullptr);
            EXPECT_FALSE(allele->SeparatorAfterCall()->isEnabled());
            EXPECT_FALSE(bar->widgetForAction(allele->MarkerPanelItem())->isEnabled());
            EXPECT_TRUE(allele->MarkerCombo()->isHidden());
            EXPECT_TRUE(allele->MarkerLabel()->isHidden());
        }
        SaveScreenshot(*viewer->ToolBarFrame(), (std::string("toolbar_") + c.name).c_str());
        // Detaches the viewer while both host widgets still exist, before the end of the loop body
        // destroys viewer and window.
        viewer->AttachTo(nullptr, nullptr, false);
    }
}
