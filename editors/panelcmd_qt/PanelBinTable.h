#pragma once
// The panel editor's bin table as a widget: a TListEditFrame over ClBinTable.
// The editor's frame embeds it below its chart, refills it after changes and
// selects in it the bin selected in the chart.

#include "editors/listedit_qt/ListEditFrame.h"
#include "editors/panelcmd/BinTable.h"

#include <functional>

class ClPanelEditState;

class TPanelBinTable : public TListEditFrame {
public:
    explicit TPanelBinTable(ClPanelEditState &state, QWidget *parent = nullptr);

    ClBinTable &Table() { return m_table; }
    void FillBinTable(St_Allele *select) { m_table.Fill(select); }
    void SelectBin(St_Allele *bin) { m_table.SelectBin(bin); }

    // After the table's own handling of a press on a cell: whether "Set Value
    // to Column" applies (the editor's context menu enables it).
    std::function<void(bool canApplyToAll)> OnTableMouseDown;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // The grid fills the table.
    void resizeEvent(QResizeEvent *event) override;

private:
    ClBinTable m_table;
};
