/*
 * Loads the Identifiler runs into a project, shares one such project among a suite's tests, and
 * prepares report texts for comparison with committed fixtures.
 */
#include "ReportFixtures.h"

#include "project/RealPlate.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

std::unique_ptr<ClProject> MakeIdentifilerProject(int copies)
{
    auto project = std::make_unique<ClProject>();
    if (!LoadAndRunIdentifiler(*project, IdentifilerPlatePaths(copies)))
        return nullptr;
    project->FileName = "/data/plates/identifiler.runs/plate7.BXF";
    return project;
}

void IdentifilerProjectSuite::SetUpTestSuite()
{
    folder = new TempProgramFolder;
    // The suite owns the raw pointer from here; it is null when the runs could not be analysed.
    project = MakeIdentifilerProject().release();
}

void IdentifilerProjectSuite::TearDownTestSuite()
{
    delete project;
    project = nullptr;
    delete folder;
    folder = nullptr;
}

ClSample *FindSample(ClProject &project, const std::string &fileName)
{
    for (ClSample *sample : project.Samples.GetVector())
        if (sample->GetDisplayName(false) == fileName)
            return sample;
    return nullptr;
}

std::string WithoutTimeStamp(const std::string &text)
{
    std::istringstream in(text);
    std::string out, line;
    // Each line gets a newline, so a text whose last line has none comes back one character
    // longer.
    while (std::getline(in, line))
        out += (line.rfind("Date/Time: ", 0) == 0 ? "Date/Time:" : line) + "\n";
    return out;
}

std::string FixtureText(const std::string &name, const std::string &actual)
{
    const std::string path = std::string(PLEXO_SOURCE_DIR) + "/tests/reports/fixtures/" + name + ".txt";
    // The temporary stream closes at the end of this statement, so the read below sees the whole
    // new text.
    if (std::getenv("PLEXO_UPDATE_FIXTURES"))
        std::ofstream(path, std::ios::binary) << actual;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
