/*
 * Builds six size standards in code and writes them as library files into a folder that is still
 * empty. Standard turns a list of sizes into one object, ShippedSizeStandards collects them, and
 * InstallShippedSizeStandards saves them under the names ClSizeManager looks for. It has to run
 * before ClSizeManager::LoadAllSizeStandards for the files to be loaded at the same start.
 */
#include "panels/library/ShippedSizeStandards.h"

#include "panels/library/LibraryFiles.h"

#include <filesystem>
#include <initializer_list>

namespace fs = std::filesystem;

namespace {

// Dye indexes count from 0, so the fourth dye is 3.
constexpr int FourthDye = 3;
constexpr int FifthDye = 4;

// Gives each size a flag at the same index, 0 for the disabled size and 1 for the others. With
// GS500 and 250, index 8 gets 0 and the other 15 get 1. The default of 0 disables nothing, as no
// listed size is 0.
ClSizeStandard Standard(const char *name, int dye, std::initializer_list<float> sizes, float disabled = 0)
{
    ClSizeStandard standard;
    standard.Name = name;
    standard.DyeIndex = dye;
    for (float size : sizes) {
        standard.Sizes.push_back(size);
        standard.SIZESTDFLAG.push_back(size == disabled ? 0 : 1);
    }
    standard.UpdateDisabledList();
    return standard;
}

const std::initializer_list<float> GS500 = {35, 50, 75, 100, 139, 150, 160, 200, 250, 300, 340, 350, 400, 450, 490, 500};

} // namespace

std::vector<ClSizeStandard> ShippedSizeStandards()
{
    std::vector<ClSizeStandard> standards;
    standards.push_back(Standard("GS500 LIZ", FifthDye, GS500));
    standards.push_back(Standard("GS500 ROX", FourthDye, GS500));
    // The 250 bp fragment runs off its size in some polymers: listed, not matched.
    standards.push_back(Standard("GS500(-250) LIZ", FifthDye, GS500, 250));
    standards.push_back(Standard("GS600 LIZ v2", FifthDye,
                                 {20,  40,  60,  80,  100, 114, 120, 140, 160, 180, 200, 214, 220, 240, 250, 260, 280, 300,
                                  314, 320, 340, 360, 380, 400, 414, 420, 440, 460, 480, 500, 514, 520, 540, 560, 580, 600}));
    standards.push_back(Standard("ILS 600", FourthDye, {60,  80,  100, 120, 140, 160, 180, 200, 225, 250, 275,
                                                        300, 325, 350, 375, 400, 425, 450, 475, 500, 550, 600}));
    standards.push_back(Standard("CC5 ILS 500", FifthDye, {60,  65,  80,  100, 120, 140, 160, 180, 200, 225, 250,
                                                           275, 300, 325, 350, 375, 400, 425, 450, 475, 500}));
    return standards;
}

int InstallShippedSizeStandards(const std::string &programFolder)
{
    const std::string folder = programFolder + "/SizeStd";
    if (!EnsureFolder(folder))
        return -1;
    std::error_code ec;
    // An entry of whatever kind stops the installation, so standards the user deleted do not come
    // back while one file is left. A folder that cannot be read gives an end iterator with ec set
    // and is left alone too.
    if (fs::directory_iterator(folder, ec) != fs::directory_iterator() || ec)
        return 0;
    int written = 0;
    for (ClSizeStandard &standard : ShippedSizeStandards()) {
        const std::string path = LibraryFilePath(folder, "BXSize_", standard.Name);
        if (fs::exists(path, ec))
            continue;
        // A failed save is not counted, and the remaining standards are still tried.
        if (standard.SaveToFile(path))
            ++written;
    }
    return written;
}
