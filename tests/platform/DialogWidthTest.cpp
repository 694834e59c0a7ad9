// A dialog's width for its title: never narrower than its title in the bold
// title font with its frame's buttons, never narrower than its contents.
#include "platform/widgets_qt/DialogWidth.h"

#include "common/QtTestSupport.h"

#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

[[maybe_unused]] ::testing::Environment *const g_qt =
    ::testing::AddGlobalTestEnvironment(new ClQtTestEnvironment("widgets_gui_tests"));

} // namespace

TEST(DialogWidth, TheDialogIsAsWideAsItsTitleAndItsContentsNeed)
{
    const struct {
        const char *title, *contents;
        int fixedWidth; // 0: none
    } cases[] = {
        {"A Report Option Dialog With A Long Title (Some Method)", "x", 0},
        {"Short", "A label far wider than the short title of its dialog", 0},
        {"A Fixed Dialog Narrower Than Its Long Window Title", "x", 100},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title);
        QDialog dialog;
        dialog.setWindowTitle(c.title);
        auto *layout = new QVBoxLayout(&dialog);
        auto *label = new QLabel(c.contents, &dialog);
        layout->addWidget(label);
        if (c.fixedWidth)
            dialog.setFixedWidth(c.fixedWidth);
        // The fixed width is set before this call, so the third case shows that a dialog pinned at
        // 100 pixels still has to widen for its title.
        FitWidthToTitle(dialog);
        dialog.show();
        // Qt holds a resize to the dialog's minimum width, so asking for one pixel leaves the
        // narrowest width it accepts. Without this step a generous first size could hide a minimum
        // that is too small.
        dialog.resize(1, dialog.height());
        // Pending resize and layout events are handled here, before the widths of the dialog and
        // its label are read.
        QApplication::processEvents();
        QFont bold = dialog.font();
        bold.setBold(true);
        // Each of the three buttons is counted as a square as wide as the title bar is high.
        const int buttons = 3 * dialog.style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, &dialog);
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(c.title) + buttons)
            << "the title and the minimise, maximise and close buttons";
        EXPECT_GE(label->width(), QFontMetrics(label->font()).horizontalAdvance(c.contents));
    }
}
