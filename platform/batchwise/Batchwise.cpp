// Stand-in grouping library. A name's stem is its text before the last
// separator ('_', '-', ' ' or '.', the extension removed first); names with the
// same stem form one group, numbered from 0 in order of first appearance. The
// second key is the item's place in its group. A name without a separator is
// not grouped. The interactive tool (ReturnGroups 0) has nothing to show and
// returns 0.
#include "platform/batchwise/Batchwise.h"

#include <string>
#include <vector>

namespace {

std::string StemOf(const char *name)
{
    if (!name)
        return {};
    std::string text(name);
    const std::size_t dot = text.rfind('.');
    if (dot != std::string::npos && dot > 0)
        text.erase(dot);
    const std::size_t cut = text.find_last_of("_- .");
    if (cut == std::string::npos || cut == 0)
        return {};
    return text.substr(0, cut);
}

} // namespace

extern "C" __attribute__((visibility("default"))) int32_t Batchwise(St_StringGroupItem *items, int32_t count,
                                                                     St_CallGroupOption *options)
{
    if (!options || !options->ReturnGroups)
        return 0;
    if (count < 0 || (count > 0 && !items))
        return 0;
    std::vector<std::string> stems;
    std::vector<int32_t> sizes;
    for (int32_t i = 0; i < count; ++i) {
        St_GroupInfo &group = items[i].Group;
        const std::string stem = StemOf(items[i].Name);
        if (stem.empty()) {
            group = St_GroupInfo{};
            continue;
        }
        std::size_t g = 0;
        while (g < stems.size() && stems[g] != stem)
            ++g;
        if (g == stems.size()) {
            stems.push_back(stem);
            sizes.push_back(0);
        }
        group.GroupNumber = static_cast<int32_t>(g);
        group.SecondKey = sizes[g]++;
        group.ThirdKey = -1;
    }
    return 1;
}
