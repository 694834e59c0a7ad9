/*
 * Collects the inputs of one fuzz target, each as a name, an extension and its bytes. The files in
 * the target's corpus folder come first, in sorted order. Then come the lines of FuzzSeeds.txt
 * that name the target, each of which takes all or one end of a shared test data file through Cut.
 * An unknown cut or an unreadable seed file ends the collection with an exception.
 */
#include "FuzzCorpus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

namespace {

namespace fs = std::filesystem;

std::string BytesOf(const fs::path &path)
{
    // A file that cannot be opened gives an empty string, which the caller has to check.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// "whole", "head:N" or "tail:N" of the bytes.
std::string Cut(const std::string &bytes, const std::string &cut)
{
    if (cut == "whole")
        return bytes;
    const size_t colon = cut.find(':');
    const std::string kind = cut.substr(0, colon);
    if (colon == std::string::npos || (kind != "head" && kind != "tail"))
        throw std::runtime_error("unknown cut " + cut);
    // Limited to the size of the data; otherwise the subtraction for "tail" would wrap on a file
    // shorter than N.
    const size_t count = std::min<size_t>(std::stoul(cut.substr(colon + 1)), bytes.size());
    return kind == "head" ? bytes.substr(0, count) : bytes.substr(bytes.size() - count);
}

} // namespace

std::vector<St_FuzzInput> FuzzTargetInputs(const std::string &target)
{
    std::vector<St_FuzzInput> inputs;
    std::vector<fs::path> files;
    for (const auto &entry : fs::directory_iterator(fs::path(PLEXO_SOURCE_DIR) / "tests/fuzz/corpus" / target))
        if (entry.is_regular_file())
            files.push_back(entry.path());
    // directory_iterator has no defined order, so sorting keeps the input order the same from run
    // to run.
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files)
        inputs.push_back({file.filename().string(), file.extension().string(), BytesOf(file)});

    std::ifstream list(std::string(PLEXO_SOURCE_DIR) + "/tests/fuzz/FuzzSeeds.txt");
    std::string line;
    while (std::getline(list, line)) {
        std::istringstream fields(line);
        std::string name, cut, file;
        if (line.empty() || line[0] == '#' || !(fields >> name >> cut) || name != target)
            continue;
        // The file name is the whole rest of the line, so it may contain spaces.
        std::getline(fields >> std::ws, file);
        const fs::path path = fs::path(PLEXO_TEST_DATA_DIR) / file;
        const std::string bytes = BytesOf(path);
        if (bytes.empty())
            throw std::runtime_error("shared seed file missing or empty: " + path.string());
        inputs.push_back({cut + " of " + file, path.extension().string(), Cut(bytes, cut)});
    }
    return inputs;
}
