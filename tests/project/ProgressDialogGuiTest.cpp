/*
 * Drives the Qt progress dialog through its model and checks what the widgets then show. One
 * QApplication is created for the whole program, and each test gets a fresh model with a dialog
 * bound to it. Calls on the model flow to the title, log, bar and button, while mouse clicks on
 * the button flow back as a cancel or, once the log is finished, as an Ok.
 */
#include "app/ui/DlgProgress.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class ClQtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication keeps references to argc and argv for as long as it lives, so they are
        // static and not locals of SetUp.
        static int argc = 1;
        static char name[] = "project_gui_tests";
        static char *argv[] = {name, nullptr};
        m_app = new QApplication(argc, argv);
    }
    void TearDown() override { delete m_app; }

private:
    QApplication *m_app = nullptr;
};

// Registration happens during static initialisation, before a test can run. GoogleTest takes
// ownership of the environment and deletes it.
[[maybe_unused]] ::testing::Environment *const g_qt = ::testing::AddGlobalTestEnvironment(new ClQtEnvironment);

class ProgressDialogTest : public ::testing::Test {
protected:
    // The model is declared first because the dialog is built on a reference to it. Destruction
    // runs in reverse, so the dialog goes while the model still exists.
    ClProgressModel model;
    TProgressDlg dialog{model};
};

TEST_F(ProgressDialogTest, ShowsTheTitleLogAndColouredStatus)
{
    model.Start("Loading Files...", true);
    model.Show();
    model.AddEvent("Identifiler LADDER.fsa", 25);
    model.EndEvent(true);
    model.AddEvent("PPF_1_FTA_A06_01.hid", 50);
    model.EndEvent(false, "Color excluded!");
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowTitle(), "Loading Files...");
    EXPECT_EQ(dialog.Title->text(), "Events:");
    EXPECT_EQ(dialog.ProgressBar->value(), 50);
    EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");
    EXPECT_EQ(dialog.reEvents->toPlainText().toStdString(),
              "Identifiler LADDER.fsa...Completed.\nPPF_1_FTA_A06_01.hid...Color excluded!\n");
    const QString html = dialog.reEvents->toHtml();
    // Blue is the colour of the completed line, red that of the failed one.
    EXPECT_TRUE(html.contains("#0000ff")) << html.toStdString();
    EXPECT_TRUE(html.contains("#ff0000"));
    dialog.grab().save("/tmp/project_progress.png");
    model.Close();
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDialogTest, OnlyTheMouseCancels)
{
    model.Start("Data processing...", true);
    model.Show();
    dialog.btnCancel->setFocus();
    QTest::keyClick(dialog.btnCancel, Qt::Key_Space);
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_FALSE(model.IsCancelled());
    EXPECT_TRUE(dialog.isVisible());
    // The release lands outside the button, at (-50, -50), and still counts: after a press, the
    // place of the release does not matter.
    QTest::mousePress(dialog.btnCancel, Qt::LeftButton);
    QTest::mouseRelease(dialog.btnCancel, Qt::LeftButton, {}, QPoint(-50, -50));
    EXPECT_TRUE(model.IsCancelled());
    model.Close();
}

TEST_F(ProgressDialogTest, AProjectLoadOffersNoCancel)
{
    model.Start("Load Project", false);
    EXPECT_FALSE(dialog.btnCancel->isEnabled());
}

TEST_F(ProgressDialogTest, TheFinishedLogIsShownModallyWithOk)
{
    model.Start("Data processing...", true);
    model.AddEvent("4 samples processed. ", 100);
    QString caption;
    // ShowEventLog blocks until the dialog is closed, so the click is queued beforehand and fires
    // inside the modal loop. Without it the test would hang.
    QTimer::singleShot(0, [&] {
        caption = dialog.btnCancel->text();
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
    });
    model.ShowEventLog();
    EXPECT_EQ(caption, "&Ok");
    EXPECT_FALSE(model.IsCancelled());
    EXPECT_FALSE(dialog.isVisible());
    model.Start("again", true);
    EXPECT_EQ(dialog.btnCancel->text(), "&Cancel");
}

TEST_F(ProgressDialogTest, TheForegroundWindowIsDisabledWhileRunning)
{
    QWidget main;
    main.show();
    QApplication::setActiveWindow(&main);
    model.Start("Data processing...", true);
    // Some platforms do not activate the window on request, so the disabled state is checked only
    // if activation took effect.
    if (QApplication::activeWindow() == &main) {
        EXPECT_FALSE(main.isEnabled());
    }
    model.Close();
    EXPECT_TRUE(main.isEnabled());
}

TEST_F(ProgressDialogTest, TheHourglassIsRestoredWhenTheGuardEnds)
{
    InstallQtCursorHooks();
    {
        ClRunCursorSetup guard;
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // Hooks are global to the class, so they are cleared for whatever runs next.
    ClRunCursorSetup::SetCursorHooks({}, {});
}

} // namespace
