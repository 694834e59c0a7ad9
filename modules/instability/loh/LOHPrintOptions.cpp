/*
 * Carries the print choices between the print record, the dialog's state and the LOH settings. The
 * record's five switches are pointers into LOHConfig(), so Load reads through them and Store
 * changes the settings themselves. Everything else is copied by value.
 */
#include "modules/instability/loh/LOHPrintOptions.h"

#include "modules/instability/loh/LOHSettings.h"

// Every record points at the same five settings, so a switch stored through one record is seen by
// all others, copies included.
St_LOHPrintOption::St_LOHPrintOption()
    : ShowAlleleName(&LOHConfig().IsShowAlleleName), ShowAlleleHeight(&LOHConfig().IsShowAlleleHeight),
      ShowAlleleArea(&LOHConfig().IsShowAlleleArea), ShowLOHScore(&LOHConfig().IsShowLOHScore),
      CurrentSizeRange(&LOHConfig().IsShowCurrentSizeRange)
{
}

void St_LOHPrintDialogState::Load(const St_LOHPrintOption &option)
{
    Groups = option.Groups;
    Markers = option.Markers;
    PrintReference = option.PrintReference;
    ShowName = *option.ShowAlleleName;
    ShowHeight = *option.ShowAlleleHeight;
    ShowArea = *option.ShowAlleleArea;
    ShowScore = *option.ShowLOHScore;
    CurrentSizeRange = *option.CurrentSizeRange;
    const auto copy = [](const ClSelectionList &list, std::vector<std::string> &names, std::vector<bool> &flags) {
        names.clear();
        flags.clear();
        for (int i = 0; i < list.Count(); ++i) {
            names.push_back(list[i].Text);
            flags.push_back(list[i].Selected);
        }
    };
    copy(option.GroupList, GroupNames, GroupFlags);
    copy(option.MarkerList, MarkerNames, MarkerFlags);
}

void St_LOHPrintDialogState::Store(St_LOHPrintOption &option, int result) const
{
    option.Groups = uint8_t(Groups);
    option.Markers = uint8_t(Markers);
    option.PrintReference = PrintReference;
    *option.ShowAlleleName = ShowName;
    *option.ShowAlleleHeight = ShowHeight;
    *option.ShowAlleleArea = ShowArea;
    *option.ShowLOHScore = ShowScore;
    *option.CurrentSizeRange = CurrentSizeRange;
    // Any result but 0 and 1 is folded into 255; a 2 or a -1 both end as 255.
    option.Output = result == 0 ? 0 : result == 1 ? 1 : 255;
    // The shorter of the list and its flags bounds the loop, so entries without a flag keep the
    // mark they have.
    for (int i = 0; i < option.GroupList.Count() && size_t(i) < GroupFlags.size(); ++i)
        option.GroupList[i].Selected = GroupFlags[size_t(i)];
    for (int i = 0; i < option.MarkerList.Count() && size_t(i) < MarkerFlags.size(); ++i)
        option.MarkerList[i].Selected = MarkerFlags[size_t(i)];
}
