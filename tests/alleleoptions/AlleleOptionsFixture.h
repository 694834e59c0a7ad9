#pragma once
// A project's settings with the Identifiler panel, which the panel library holds too.

#include "app/project/SampleArray.h"
#include "app/runsettings/ProjectSettings.h"
#include "panels/library/PanelManager.h"
#include "sample/SampleFixtures.h"

struct AlleleOptionsFixture {
    St_ProjectSettings settings;
    ClSampleArray samples;
    AlleleOptionsFixture()
    {
        ClPanel *library = GetPanelManager().Add(LoadIdentifilerPanel().release());
        settings.SetPanel(library);
        samples.DyeCount = 4;
    }
    ~AlleleOptionsFixture() { GetPanelManager().Clear(); }
};
