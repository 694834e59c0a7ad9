#pragma once
// The panel editor's bin table without widgets: one row per bin of the shown
// dye (of the current marker only, when there is one), in-place edits of a
// bin's size, window, name, control flag, distance and comment, and the
// selection shared with the chart. Every accepted edit marks the panel
// modified and reports the bin's marker.

#include "editors/listedit/ListEdit.h"

#include <functional>
#include <string>

class ClPanelEditState;
struct St_Allele;

class ClBinTable {
public:
    enum En_Column { colNo, colDye, colMarker, colSize, colLeft, colRight, colName, colControl, colDistance,
                     colComments, ColumnCount };

    // Takes over the list's OnCellStyle, OnCellEdited and OnItemSelected.
    ClBinTable(ClListEdit &list, ClPanelEditState &state);
    ClBinTable(const ClBinTable &) = delete;
    ClBinTable &operator=(const ClBinTable &) = delete;

    // Rebuilds the rows; selects the bin's row when it is listed.
    void Fill(St_Allele *select);
    // Selects the bin's row (none: no row), without reporting it back.
    void SelectBin(St_Allele *bin);

    void CellStyle(St_LEItem *item, int column, St_LECellStyle &style) const;
    bool CellEdited(St_LEItem *item, int column, const std::string &oldText, std::string &newText);
    void ItemSelected(St_LEItem *item);

    // A press on the table: no marker is under the pointer and the press X
    // is -1. Returns whether "Set Value to Column" applies.
    bool TableMouseDown();
    // "Set Value to Column": each other row takes the current cell's value
    // through CellEdited.
    bool SetValueToColumn();

    // After an accepted edit, for the chart's repaint.
    std::function<void()> OnChanged;
    // A row was chosen: the chart brings the bin into view and repaints.
    std::function<void(St_Allele *bin)> OnBinChosen;

private:
    void SetTexts(St_LEItem &item) const;

    ClListEdit &m_list;
    ClPanelEditState &m_state;
    bool m_selecting = false;
};

// Moves the axis window (its span kept) so that the size lies inside it, 10 %
// of the span from the edge it passed; false when it already lay inside.
bool BringSizeIntoView(double size, double &minimum, double &maximum);
