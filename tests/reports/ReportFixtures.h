#pragma once
// Test support for the reports: the real Identifiler runs as an analysed
// project (ladder, positive and negative control, mixture), optionally
// repeated into a plate, and the fixture texts of report tests.

#include "app/project/Project.h"
#include "common/TempProgramFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The runs, each `copies` times, called against the Identifiler panel and
// bins and the 16-fragment standard, with the ladder as reference. Null when
// the runs could not be analysed.
std::unique_ptr<ClProject> MakeIdentifilerProject(int copies = 1);

// The sample whose file name is the given one, or null.
ClSample *FindSample(ClProject &project, const std::string &fileName);

// The report text with its time stamp line blanked.
std::string WithoutTimeStamp(const std::string &text);

// The committed fixture's text (tests/reports/fixtures/<name>.txt). With
// PLEXO_UPDATE_FIXTURES set, the fixture is first rewritten with `actual`.
std::string FixtureText(const std::string &name, const std::string &actual);

// One analysed project (the four runs once) shared by the tests of a suite,
// in a temporary program folder.
class IdentifilerProjectSuite : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();

    static inline TempProgramFolder *folder = nullptr;
    static inline ClProject *project = nullptr;
};
