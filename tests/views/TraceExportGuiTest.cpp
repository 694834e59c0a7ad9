// "Output Trace Graph" on the real Identifiler runs: PNG and JPEG images of
// every chosen sample and dye, names from the prefix and suffix, and the view's
// axis settings followed.

#include "common/QtTestSupport.h"
#include "ViewFixtures.h"
#include "settings/FragConfig.h"
#include "platform/messages/Messages.h"
#include "tests/common/TempFolder.h"
#include "views/core/ChartController.h"
#include "views/ui/DlgOutputTraceGraph.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>

#include <cstdlib>
#include <filesystem>

namespace {

// Creating the environment in a static initialiser registers it before the tests start, as gtest
// requires. gtest then owns and deletes the object, so the pointer is never read.
[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("trace_export_gui_tests"));

// Each test gets a newly loaded sample list, its own folder for the images and a sink that keeps
// the messages for checking.
class TraceExportDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        LoadIdentifilerSamples(samples);
        samples.GetItem(2)->Status.Disabled = 1;
    }
    ClSampleArray samples;
    TempFolder folder;
    ClRecordingMessageSink sink;
};

// Counts the darker pixels, those with a grey value below 200, so a blank light picture gives
// about 0. Only every second row and column is read: an 800 x 600 image has 120000 samples.
int Bright(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            n += qGray(image.pixel(x, y)) < 200;
    return n;
}

} // namespace

TEST_F(TraceExportDialog, PngAndJpegFilesOfTheCheckedSamplesAndDyes)
{
    ClChartController controller;
    controller.SetXRange(2000, 6500, nullptr);
    TDlgOutputTraceGraph dialog(nullptr, &controller, &samples, 0);
    dialog.FillLists();
    ASSERT_EQ(dialog.clbSampleFiles->count(), 4);
    EXPECT_EQ(dialog.clbSampleFiles->item(2)->checkState(), Qt::Unchecked); // disabled
    ASSERT_EQ(dialog.clbDyes->count(), 5);
    EXPECT_EQ(dialog.clbDyes->item(3)->text(), "Red");
    EXPECT_EQ(dialog.edWidth->text(), "1024");
    // Two samples, Blue and Red, prefix and suffix, PNG.
    dialog.clbSampleFiles->item(0)->setCheckState(Qt::Unchecked);
    // Item 1 is still checked from FillLists and item 2 is unchecked as disabled, so samples 1 and
    // 3 are exported.
    dialog.clbSampleFiles->item(3)->setCheckState(Qt::Checked);
    // Dyes 0 and 3 stay checked, which with two samples makes four images.
    for (int d : {1, 2, 4})
        dialog.clbDyes->item(d)->setCheckState(Qt::Unchecked);
    dialog.edPrefix->setText("P_");
    dialog.edSuffix->setText("_x");
    // Only the leading digits count: "800px" must give images 800 pixels wide.
    dialog.edWidth->setText("800px");
    dialog.edHeight->setText("600");
    dialog.cbFormat->setCurrentIndex(1);
    ASSERT_TRUE(dialog.ExportTraceImages(folder.Path().string()));
    EXPECT_EQ(sink.shown.back().text, "PNG Image files have been successfully exported");
    for (const char *name : {"P_Positive Control.fsa_Blue_x.png", "P_Positive Control.fsa_Red_x.png",
                             "P_MIX05case2_victim.fsa_Blue_x.png", "P_MIX05case2_victim.fsa_Red_x.png"}) {
        const QImage image(QString::fromStdString(folder.File(name)));
        ASSERT_FALSE(image.isNull()) << name;
        EXPECT_EQ(image.size(), QSize(800, 600));
        EXPECT_GT(Bright(image), 200) << name;
    }
    // Counted before the JPEG runs, so the folder must hold exactly the 2 x 2 PNG files and
    // nothing left over.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), {}), 4);
    // JPEG of the same again: new files; a second run names the replaced ones.
    dialog.cbFormat->setCurrentIndex(0);
    ASSERT_TRUE(dialog.ExportTraceImages(folder.Path().string()));
    // The exact text matters here: the PNG files have another extension, so no replaced files may
    // be mentioned yet.
    EXPECT_EQ(sink.shown.back().text, "JPEG Image files have been successfully exported");
    ASSERT_TRUE(dialog.ExportTraceImages(folder.Path().string()));
    EXPECT_NE(sink.shown.back().text.find("4 existing file(s) replaced"), std::string::npos);
    const QImage jpeg(QString::fromStdString(folder.File("P_MIX05case2_victim.fsa_Red_x.jpg")));
    ASSERT_FALSE(jpeg.isNull());
    // Copies two of the images out for viewing, only when the variable is set. Overwriting lets
    // the test run repeatedly with the same target folder.
    if (const char *dir = std::getenv("PLEXO_SCREENSHOT_DIR")) {
        std::filesystem::copy_file(folder.File("P_MIX05case2_victim.fsa_Blue_x.png"),
                                   std::string(dir) + "/export_mix05_blue.png",
                                   std::filesystem::copy_options::overwrite_existing);
        std::filesystem::copy_file(folder.File("P_Positive Control.fsa_Red_x.jpg"),
                                   std::string(dir) + "/export_positive_red.jpg",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    // A size without digits, or beyond any picture, draws nothing and fails.
    for (const char *width : {"px", "99999999"}) {
        dialog.edWidth->setText(width);
        EXPECT_FALSE(dialog.ExportTraceImages(folder.Path().string()));
        // rfind from position 0 matches only at the start of the text, so this is a prefix test.
        EXPECT_EQ(sink.shown.back().text.rfind("Export failed!", 0), 0u);
    }
    // With a valid width again, the next refusal can only come from the prefix.
    dialog.edWidth->setText("800");
    // A prefix that leaves the folder writes nothing.
    dialog.edPrefix->setText("../");
    EXPECT_FALSE(dialog.ExportTraceImages(folder.Path().string()));
    EXPECT_FALSE(std::filesystem::exists(folder.Path().parent_path() / "Positive Control.fsa_Blue_x.jpg"));
}

TEST_F(TraceExportDialog, FixedYOfTheViewAndSettingsKept)
{
    ClChartController controller;
    controller.SetAutoY(false);
    controller.SetXRange(3000, 4000, nullptr);
    {
        // The inner scope destroys this dialog before the next one is built, so the width must
        // survive outside the dialog.
        TDlgOutputTraceGraph dialog(nullptr, &controller, &samples, 0);
        dialog.FillLists();
        // Without a Y range of a sample chart the image fits Y itself.
        const QImage image = dialog.TraceImage(*samples.GetItem(1), 0, 640, 480);
        // TraceImage takes its size from the arguments, not from the width and height fields.
        EXPECT_EQ(image.size(), QSize(640, 480));
        EXPECT_GT(Bright(image), 100);
        dialog.edWidth->setText("700");
    }
    // FillLists is not called here: the constructor alone must bring back the stored width, even
    // without a controller.
    TDlgOutputTraceGraph again(nullptr, nullptr, &samples, 0);
    EXPECT_EQ(again.edWidth->text(), "700");
    // Puts back the 1024 that the other test expects in a new dialog, since the width outlives
    // this one.
    again.edWidth->setText("1024");
}
