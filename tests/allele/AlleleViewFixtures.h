#pragma once
// Test support: the Identifiler plate of four runs called against the kit's
// panel and bins, held for a whole test program.

#include "app/project/Project.h"
#include "tests/common/TempProgramFolder.h"
#include "platform/messages/Messages.h"

#include <memory>

class ClSample;

struct St_CalledPlate {
    St_CalledPlate();
    ~St_CalledPlate();
    ClSample *Ladder() const { return Project->Samples.GetItem(0); }
    ClSample *PositiveControl() const { return Project->Samples.GetItem(1); }

    TempProgramFolder Folder;
    ClRecordingMessageSink Messages;
    std::unique_ptr<ClProject> Project;
    bool Ran = false;
};

// Created at the first call, freed at exit of the program.
St_CalledPlate &CalledPlate();
