#pragma once
// What the edit-history viewer does: it lists an item's history newest
// first, sets the current and an old value side by side and lets the user
// choose one record whose old value the caller puts back.

#include "security/history/OperationHistory.h"

#include <array>
#include <string>
#include <vector>

struct St_EditHistoryRow {
    int number = 0;                 // position in the stored order + 1
    std::string time;
    std::string organization;
    std::string user;
    std::string operation;
    std::string module;
    std::string recover;            // "*" on the chosen row
    bool marked = false;            // the chosen row's image
    St_OperationHistoryItem *item = nullptr;
};

class ClEditHistoryLogic {
public:
    // The records in their stored order, oldest first; not owned.
    ClEditHistoryLogic(bool recoveryEnabled, std::vector<St_OperationHistoryItem *> records);

    bool IsRecoveryEnabled() const { return m_recoveryEnabled; }
    // The record holding the item's current value; may be null.
    void SetCurrentItem(const St_ABT_RecoverableOperationHistoryItem *current) { m_current = current; }

    // One row per record, the newest on top.
    void FillHistory();
    const std::vector<St_EditHistoryRow> &GetRows() const { return m_rows; }

    // A row became selected (-1: none). With recovery enabled the value grid
    // compares the current value with the row's old value.
    void SelectRow(int row);
    int GetSelectedRow() const { return m_selected; }

    // The value grid: 3 rows (titles, "Current Value", "Old Value") of the
    // same number of columns.
    static constexpr int GridRowCount = 3;
    int GetColumnCount() const { return m_columnCount; }
    const std::array<std::vector<std::string>, GridRowCount> &GetGrid() const { return m_grid; }
    // A value cell whose current and old texts differ, or where one is missing.
    bool IsCellMarked(int row, int column) const;

    // "Recover Old Value" is offered while a row is selected.
    bool CanRecover() const { return m_selected >= 0; }
    // Marks the selected row for recovery when the user has the right.
    void RecoverOldValueClicked();
    int GetChosenRow() const { return m_chosen; }

    // OK: asks before a chosen record is returned; true closes.
    bool TryOk();
    // The chosen row's record when it is recoverable, else null.
    St_ABT_RecoverableOperationHistoryItem *GetChosenItem() const;

private:
    bool m_recoveryEnabled;
    std::vector<St_OperationHistoryItem *> m_records;
    const St_ABT_RecoverableOperationHistoryItem *m_current = nullptr;
    std::vector<St_EditHistoryRow> m_rows;
    int m_selected = -1;
    int m_chosen = -1;
    int m_columnCount = 1;
    std::array<std::vector<std::string>, GridRowCount> m_grid;
    std::vector<bool> m_equal;
};
