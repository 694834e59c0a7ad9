#pragma once
// Test fixture: the seven copy-number runs loaded once per suite as a project
// with their panel and standard.

#include "PrtCnvRuns.h"

#include "app/project/Project.h"

#include <gtest/gtest.h>

class PrtCnvProjectTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        standard = MakeGS600Standard().release();
        panel = MakePrtCnvPanel().release();
        project = new ClProject;
        for (const char *file : PrtCnvRunFiles)
            project->Samples.Add(LoadPrtCnvRun(file, panel, standard).release());
        project->CurrentPanel = panel;
    }
    static void TearDownTestSuite()
    {
        delete project;
        delete panel;
        delete standard;
        project = nullptr;
        panel = nullptr;
        standard = nullptr;
    }

    static inline ClSizeStandard *standard = nullptr;
    static inline ClPanel *panel = nullptr;
    static inline ClProject *project = nullptr;
};
