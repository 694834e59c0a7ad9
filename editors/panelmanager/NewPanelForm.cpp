/*
 * Supplies the analysis types offered for a new panel and decides whether the dialog's input can
 * be accepted. A type's code is not its list position, so codes are turned into positions by a
 * search. The input check stops at the first failure, name before bin width.
 */
#include "editors/panelmanager/NewPanelForm.h"

#include "analysis/text/TextConvert.h"
#include "platform/exceptions/Exceptions.h"

const std::vector<St_AnalysisTypeItem> &NewPanelAnalysisTypes()
{
    static const std::vector<St_AnalysisTypeItem> items = {
        {"Fragment (Animal)", 0}, {"Fragment (Plant)", 4}, {"SNaPshot", 1}, {"AFLP", 2},
        {"MLPA", 3},              {"SNPlex", 5},           {"HID", 6},
    };
    return items;
}

int AnalysisTypeItemOf(int code)
{
    // Code 4, for example, is found at position 1.
    const std::vector<St_AnalysisTypeItem> &items = NewPanelAnalysisTypes();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].Code == code)
            return int(i);
    return 0;
}

St_NewPanelCheck CheckNewPanelForm(const std::string &name, bool fixBinWidth, const std::string &widthText)
{
    if (name.empty())
        return {"Please input panel name!", En_NewPanelField::Name};
    if (fixBinWidth) {
        double width = 0;
        try {
            width = TextToFloat(widthText);
        } catch (const EConvertError &) {
            width = 0;
        }
        // Written as a negated range test, so a NaN width is refused too.
        if (!(width >= 0.1 && width <= 100))
            return {"Invalid bin width!", En_NewPanelField::BinWidth};
    }
    return {};
}
