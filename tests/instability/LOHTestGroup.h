#pragma once
// Three constructed runs "/runs/S0.fsa" … "/runs/S2.fsa" on a panel of their
// own, S0 the control of S1 and S2; the LOH settings are reset when it ends.

#include "tracecompare/EngineTestSamples.h"

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"
#include "modules/instability/loh/LOHCompare.h"
#include "modules/instability/loh/LOHForms.h"
#include "modules/instability/loh/LOHSettings.h"

#include <memory>
#include <string>
#include <vector>

struct St_LOHTestGroup {
    TempProgramFolder Program;
    ClProject Project;
    ClPanel Panel;
    std::vector<std::unique_ptr<ClSample>> Owned;
    std::vector<ClSample *> Samples;
    ClLOHCompareGroup Group;

    ~St_LOHTestGroup() { LOHConfig() = St_LOHConfig(); }

    // The next run "S<n>" on the panel, kept in Samples.
    ClSample &AddSample(int columns)
    {
        auto s = MakeTestSample(columns);
        s->Path = "/runs/S" + std::to_string(Samples.size()) + ".fsa";
        s->Panel = &Panel;
        Samples.push_back(s.get());
        Owned.push_back(std::move(s));
        return *Samples.back();
    }
    // S0 the control of S1 and S2, with the default option, all compared.
    void CompareS1AndS2WithS0()
    {
        Group.Option = St_LOHOption();
        St_LOHGroupLines lines;
        lines.Controls = {{"S0.fsa"}};
        lines.Samples = {{"S1.fsa", "S2.fsa"}};
        BuildLOHCompareSets(Group, Samples, lines, &Panel);
        Group.CompareAll();
    }
};
