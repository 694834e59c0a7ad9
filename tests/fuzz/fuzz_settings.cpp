// Fuzz target of the ini file and the settings store: the text one round of
// reading and writing gives is given unchanged by a second round.

#include "FuzzInput.h"

#include "modules/trisomy/settings/TrisomySettings.h"
#include "platform/ini/IniFile.h"
#include "platform/paths/ProgramPaths.h"
#include "settings/FragConfig.h"
#include "tests/settings/ModuleSettingsSections.h"

#include <fstream>

namespace {

void WriteText(const std::string &path, std::string_view text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), std::streamsize(text.size()));
    if (!out.flush())
        FuzzFail("cannot write " + path);
}

// The text of the ini file as read and written again.
std::string IniRound(const std::string &path)
{
    ClIniFile ini(path);
    return ini.GetText();
}

// The settings file as the store loads and saves it; false when not saved.
bool StoreRound(std::string &text)
{
    ClFragConfig config;
    config.LoadConfig();
    if (!config.SaveConfig())
        return false;
    text = FuzzReadFile(ClFragConfig::GetIniFileName());
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    SilenceMessages();
    const std::string_view input(reinterpret_cast<const char *>(data), size);
    const std::string path = FuzzScratchFolder() + "/round.ini";
    WriteText(path, input);
    const std::string first = IniRound(path);
    WriteText(path, first);
    const std::string second = IniRound(path);
    if (second != first)
        FuzzFail("the ini text changes on a second round:\n" + first + "\n--- became ---\n" + second);

    // The store with the module sections the program registers.
    RegisterModule(RegisterTrisomyModule);
    RegisterModule(RegisterModuleSections);
    SetProgramFolder(FuzzScratchFolder());
    SetProgramBaseName("Plexotrace");
    WriteText(ClFragConfig::GetIniFileName(), input);
    std::string saved, again;
    if (StoreRound(saved) && (!StoreRound(again) || again != saved))
        FuzzFail("the settings file changes on a second load and save:\n" + saved + "\n--- became ---\n" + again);
    return 0;
}
