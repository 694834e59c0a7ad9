/*
 * Shows the bins of the current dye as rows of a list and writes cell edits back to them. Fill
 * builds the rows from the panel state, with the bin pointer as each row's data; the list then
 * calls back for styles, edits and selections. CellEdited checks the new text, stores it in the
 * bin and returns the stored form as the cell text, then reports the change to the state and
 * through OnChanged. The m_selecting flag, shared by Fill, SelectBin and ItemSelected, keeps
 * selections made by the program from being reported as choices of the user. Rows hold bare
 * pointers, so Fill has to run again after bins are deleted or moved.
 */
#include "editors/panelcmd/BinTable.h"

#include "analysis/text/TextConvert.h"
#include "settings/FragConfig.h"
#include "editors/paneledit/PanelEditState.h"
#include "editors/panelcmd/BinEditor.h"
#include "model/base/PeakRecords.h"
#include "model/base/PeakSites.h"
#include "panels/model/Panel.h"
#include "panels/model/XmlSupport.h"
#include "platform/messages/Messages.h"
#include "security/core/AccessRights.h"

#include <algorithm>

namespace {

// One grid column: its caption, width, text limit, whether cells can be edited, and whether a
// value can be copied to the whole column.
struct St_ColumnDef {
    const char *caption;
    int width;
    int maxLength;
    bool editable;
    bool applyToAll;
};

// The entries must stand in the order of En_Column, since Fill adds them by position and the edit
// code selects by the enum. Size can be edited but not applied to a whole column.
constexpr St_ColumnDef Columns[ClBinTable::ColumnCount] = {
    {"No.", 30, 15, false, false},         {"Dye", 55, 15, false, false},
    {"Marker", 90, 31, false, false},      {"Size", 55, 15, true, false},
    {"Left Range", 60, 15, true, true},    {"Right Range", 70, 15, true, true},
    {"Allele Name", 70, 15, true, true},   {"Control", 45, 2, true, true},
    {"Distance/kb", 70, 15, true, true},   {"Comments", 100, 31, true, true},
};

// Indexed by DyeIndex; CellStyle lets through 0 to 4, so its bounds must change together with this
// table.
constexpr uint32_t DyeTextColours[5] = {0x0000FF, 0x008000, 0x000000, 0xFF0000, 0xFF8000};

St_Allele *BinOf(const St_LEItem *item) { return item ? static_cast<St_Allele *>(item->data) : nullptr; }

std::string SizeText(float size) { return FloatToText(size, FragConfig.DecimalPrecision); }
// Widths show at least one decimal, even when the configured precision is 0.
std::string WidthText(float width) { return FloatToText(width, std::max(1, FragConfig.DecimalPrecision)); }

// The standard display of a conversion error.
void ShowConvertError(const EConvertError &error) { ShowMessage(error.what(), "Error", En_MsgIcon::Error); }

} // namespace

// The handlers capture this, so the object has to stay alive and in place for as long as the list
// can raise events.
ClBinTable::ClBinTable(ClListEdit &list, ClPanelEditState &state) : m_list(list), m_state(state)
{
    m_list.OnCellStyle = [this](St_LEItem *item, int column, St_LECellStyle &style) {
        CellStyle(item, column, style);
    };
    m_list.OnCellEdited = [this](St_LEItem *item, int column, const std::string &oldText, std::string &newText) {
        return CellEdited(item, column, oldText, newText);
    };
    m_list.OnItemSelected = [this](St_LEItem *item) { ItemSelected(item); };
}

// The row's data must be a bin, as it is dereferenced unchecked; its marker may be null. Column 0
// is the item's own name, so the text of column c is at index c - 1: colSize, which is 3, goes to
// texts[2].
void ClBinTable::SetTexts(St_LEItem &item) const
{
    const St_Allele *bin = BinOf(&item);
    const ClLocus *marker = bin->Locus;
    item.texts.assign(ColumnCount, std::string());
    item.texts[colDye - 1] = marker && marker->DyeIndex >= 0 && marker->DyeIndex < DyeNameCount
                                 ? GetDyeName(marker->DyeIndex)
                                 : "";
    item.texts[colMarker - 1] = marker ? marker->GetMarkerTitle() : std::string();
    item.texts[colSize - 1] = SizeText(bin->Size);
    item.texts[colLeft - 1] = WidthText(bin->Left_Binning);
    item.texts[colRight - 1] = WidthText(bin->Right_Binning);
    item.texts[colName - 1] = bin->GetLabel();
    item.texts[colControl - 1] = IsControlProbeBin(*bin) ? "1" : "0";
    item.texts[colDistance - 1] = FloatToText(bin->Distance, 2);
    item.texts[colComments - 1] = bin->GetComments();
}

void ClBinTable::Fill(St_Allele *select)
{
    const ClPanel *panel = m_state.GetPanel();
    // Without a panel the list is emptied, and an already empty one is left alone.
    if (!panel) {
        if (m_list.GetItemCount() > 0)
            m_list.Clear();
        return;
    }
    // Rebuilding moves the grid's current cell; that selects nothing.
    m_selecting = true;
    m_list.Clear();
    for (const St_ColumnDef &def : Columns) {
        St_LEColumn *column = m_list.AddColumn(def.caption, def.width, def.maxLength);
        column->editable = def.editable;
        column->applyToAll = def.applyToAll;
    }
    // Rows are numbered from 1 across all listed markers, without restarting at the next marker.
    int n = 1;
    for (ClLocus *marker : panel->Loci.GetVector()) {
        if (marker->DyeIndex != m_state.Dye || !m_state.IsActive(marker))
            continue;
        for (St_Allele *bin : marker->GetVector())
            SetTexts(*m_list.AddItem(std::to_string(n++), bin));
    }
    // The lookup comes first because the bin may belong to a dye or marker that is not listed.
    if (select && m_list.FindItemByData(select))
        m_list.SelectItemByData(select);
    m_selecting = false;
}

void ClBinTable::SelectBin(St_Allele *bin)
{
    m_selecting = true;
    m_list.SelectItemByData(bin);
    m_selecting = false;
}

void ClBinTable::CellStyle(St_LEItem *item, int column, St_LECellStyle &style) const
{
    const St_Allele *bin = BinOf(item);
    // A row without a marker, or with a dye outside the colour table, keeps the list's default
    // style.
    if (!bin || !bin->Locus || bin->Locus->DyeIndex < 0 || bin->Locus->DyeIndex > 4)
        return;
    style.fontColor = column == colDye ? DyeTextColours[bin->Locus->DyeIndex] : 0x000000;
    // The bins of the current marker stand out in bold.
    style.bold = bin->Locus == m_state.CurrentMarker;
}

// False means the edit was refused. A stored edit writes the cell text to item->texts as well, so
// the row agrees with the bin without a new Fill.
bool ClBinTable::CellEdited(St_LEItem *item, int column, const std::string &oldText, std::string &newText)
{
    // Without the right to edit panels, the old text is put back before anything is looked at.
    if (!CheckAccessRight(OpEditPanel, true)) {
        newText = oldText;
        return false;
    }
    St_Allele *bin = BinOf(item);
    // The first three columns are derived from the row number and the marker, so they are refused
    // here too, whatever the list allows.
    if (!bin || !bin->Locus || column <= colMarker || column >= ColumnCount)
        return false;
    const ClLocus *marker = bin->Locus;
    std::string &text = item->texts[static_cast<std::size_t>(column - 1)];
    try {
        switch (column) {
        case colSize: {
            const float size = TextToBp(newText);
            if (PanelRangeCheck())
                for (const St_Allele *other : marker->GetVector())
                    if (other != bin && other->Size - other->Right_Binning < size &&
                        size < other->Size + other->Right_Binning) {
                        ShowError("Inputed size is overlapped with others!");
                        return false;
                    }
            bin->Size = size;
            text = newText = SizeText(bin->Size);
            break;
        }
        case colLeft:
        case colRight: {
            float &width = column == colLeft ? bin->Left_Binning : bin->Right_Binning;
            // The text is converted before the assignment, so one that does not convert throws and
            // leaves the old width in place.
            width = TextToBp(newText);
            text = newText = WidthText(width);
            break;
        }
        case colName: {
            // The name passes through a temporary bin first, so that the duplicate test compares
            // it in the form SetLabel keeps, just as the other labels were stored.
            St_Allele named;
            named.SetLabel(newText);
            const std::string name = named.GetLabel();
            for (const St_Allele *other : marker->GetVector())
                if (other != bin && other->GetLabel() == name) {
                    ShowError("There is already an alllele named " + name);
                    return false;
                }
            bin->SetLabel(name);
            text = newText = name;
            break;
        }
        case colControl:
            // Any number other than 0 sets the flag, and the cell is rewritten from the bin: "2"
            // ends up as "1".
            SetControlProbeBin(*bin, TextToInt(newText) != 0);
            text = newText = IsControlProbeBin(*bin) ? "1" : "0";
            break;
        case colDistance:
            bin->Distance = StoredFloatFromText(newText, MaxStoredValue);
            text = FloatToText(bin->Distance, 2);
            break;
        case colComments:
            bin->SetComments(newText);
            // Reading the comment back shows what the bin kept, which need not be all that was
            // typed.
            text = newText = bin->GetComments();
            break;
        default:
            return false;
        }
    } catch (const EConvertError &error) {
        ShowConvertError(error);
        return false;
    }
    // Reached by stored edits alone, since each refusal has returned before this point.
    m_state.SetModified(true, false);
    m_state.MarkerChanged(bin->Locus);
    if (OnChanged)
        OnChanged();
    return true;
}

void ClBinTable::ItemSelected(St_LEItem *item)
{
    St_Allele *bin = BinOf(item);
    if (m_selecting || !bin)
        return;
    // The state is told under the guard, so a row selection it may trigger is not taken for
    // another choice. OnBinChosen follows once the flag is cleared.
    m_selecting = true;
    m_state.SelectBin(bin);
    m_selecting = false;
    if (OnBinChosen)
        OnBinChosen(bin);
}

bool ClBinTable::TableMouseDown()
{
    m_state.MarkerUnderPointer = nullptr;
    m_state.ActiveMarkerUnderPointer = nullptr;
    m_state.PressX = -1;
    return m_list.CanApplyToAll();
}

bool ClBinTable::SetValueToColumn() { return m_list.ApplyToAll(); }

bool BringSizeIntoView(double size, double &minimum, double &maximum)
{
    // The span is taken before either end moves, as both are overwritten. In a window of 100 to
    // 200, size 90 gives 80 to 180, and size 250 gives 160 to 260. A size on an edge counts as
    // inside.
    const double span = maximum - minimum;
    if (size < minimum) {
        minimum = size - 0.1 * span;
        maximum = minimum + span;
        return true;
    }
    if (size > maximum) {
        maximum = size + 0.1 * span;
        minimum = maximum - span;
        return true;
    }
    return false;
}
