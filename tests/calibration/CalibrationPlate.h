#pragma once
// Test support: the four real Identifiler runs sized against the kit's
// standard with 250 and 340 bp disabled, and called, held for a whole test
// program.

#include "app/project/Project.h"
#include "platform/messages/Messages.h"
#include "tests/common/TempProgramFolder.h"

#include <memory>

struct St_CalibrationPlate {
    St_CalibrationPlate();
    ~St_CalibrationPlate();

    TempProgramFolder Folder;
    ClRecordingMessageSink Messages;
    std::unique_ptr<ClProject> Project;
    bool Ran = false;
};

// Created at the first call, freed at exit of the program.
St_CalibrationPlate &CalibrationPlate();

// Positions of the disabled fragments in the standard.
inline constexpr int DisabledFragments[] = {8, 10}; // 250 and 340 bp
