#pragma once
// A test over the main window's stage area: the area with its tool-bar panel in
// a window, and a navigator over a project made from the four Identifiler runs,
// run with the kit's panel and bins and the 16-fragment standard.

#include "tests/common/TempProgramFolder.h"
#include "app/navigator/ProjectNavigator.h"
#include "platform/messages/Messages.h"

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

class TStageArea;

class ClIdentifilerStageTest : public ::testing::Test {
protected:
    // Shows the window at the size, creates the project and runs it from the
    // raw data to the stage, which is then shown.
    ::testing::AssertionResult OpenIdentifilerProject(int lastStage, int width, int height);
    // The navigator goes; no project is current and no stage view is installed.
    void CloseIdentifilerProject();
    void Resize(int width, int height);

    TempProgramFolder programFolder;
    ClRecordingMessageSink messages;
    QWidget window;
    TStageArea *area = nullptr;
    std::unique_ptr<ClProjectNavigator> navigator;
};
