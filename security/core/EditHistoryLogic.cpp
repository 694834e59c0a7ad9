/*
 * Turns a list of history records into display rows and builds a grid that compares the current
 * value with the old value of the selected row. FillHistory must run first, because selection and
 * choice are indexes into the rows it builds. SelectRow fills the grid, RecoverOldValueClicked
 * turns the selection into the choice, and GetChosenItem hands that record to the caller, who does
 * the actual recovery.
 */
#include "security/core/EditHistoryLogic.h"

#include "model/base/RunDateTime.h"
#include "security/core/AccessRights.h"
#include "security/core/SecurityDialogs.h"

#include <algorithm>

ClEditHistoryLogic::ClEditHistoryLogic(bool recoveryEnabled, std::vector<St_OperationHistoryItem *> records)
    : m_recoveryEnabled(recoveryEnabled), m_records(std::move(records))
{
    for (auto &cells : m_grid)
        cells.assign(1, std::string());
}

void ClEditHistoryLogic::FillHistory()
{
    m_rows.clear();
    // Both are indexes into m_rows and would point at the wrong rows once the list is rebuilt.
    m_selected = m_chosen = -1;
    // The test runs before the decrement takes effect in the body, so the unsigned index ends
    // cleanly at 0. Null records are skipped but keep their number: with a null in the middle of
    // three, the rows are numbered 3 and 1.
    for (std::size_t i = m_records.size(); i-- > 0;) {
        St_OperationHistoryItem *item = m_records[i];
        if (!item)
            continue;
        St_EditHistoryRow row;
        row.number = static_cast<int>(i) + 1;
        row.time = FormatTimeStamp(item->GetTime());
        row.organization = item->GetOrganization();
        row.user = item->GetUser();
        row.operation = item->GetOperation();
        row.module = item->GetModule();
        row.item = item;
        m_rows.push_back(std::move(row));
    }
}

void ClEditHistoryLogic::SelectRow(int row)
{
    m_selected = row >= 0 && row < static_cast<int>(m_rows.size()) ? row : -1;
    if (!m_recoveryEnabled || m_selected < 0)
        return;

    std::vector<std::string> titles, current, old;
    if (m_current) {
        m_current->GetValueTitles(titles);
        m_current->GetValueTexts(current);
    }
    if (const auto *recoverable = AsRecoverableItem(m_rows[static_cast<std::size_t>(m_selected)].item))
        recoverable->GetValueTexts(old);

    // Column 0 holds the row labels, hence the extra column. With 3 titles and 2 old values the
    // grid has 4 columns, and the third value keeps its false in m_equal, so it shows as marked.
    const std::size_t values = std::max(titles.size(), old.size());
    m_columnCount = static_cast<int>(values) + 1;
    for (auto &cells : m_grid)
        cells.assign(values + 1, std::string());
    m_equal.assign(values, false);
    for (std::size_t k = 0; k < titles.size(); ++k)
        m_grid[0][k + 1] = titles[k];
    m_grid[1][0] = "Current Value";
    m_grid[2][0] = "Old Value";
    for (std::size_t k = 0; k < values; ++k) {
        if (k < old.size())
            m_grid[2][k + 1] = old[k];
        if (k < current.size())
            m_grid[1][k + 1] = current[k];
        if (k < old.size() && k < current.size())
            m_equal[k] = old[k] == current[k];
    }
}

bool ClEditHistoryLogic::IsCellMarked(int row, int column) const
{
    if (row < 1 || row >= GridRowCount || column < 1)
        return false;
    const auto k = static_cast<std::size_t>(column - 1);
    return k < m_equal.size() && !m_equal[k];
}

void ClEditHistoryLogic::RecoverOldValueClicked()
{
    if (!CheckAccessRight(OpRecoverData, true))
        return;
    // A record that isn't recoverable can't be chosen, and an earlier choice then stays in place.
    if (m_selected < 0 || !AsRecoverableItem(m_rows[static_cast<std::size_t>(m_selected)].item))
        return;
    // Clearing the previous mark first keeps at most one row chosen.
    if (m_chosen >= 0) {
        m_rows[static_cast<std::size_t>(m_chosen)].recover.clear();
        m_rows[static_cast<std::size_t>(m_chosen)].marked = false;
    }
    m_chosen = m_selected;
    m_rows[static_cast<std::size_t>(m_chosen)].recover.assign(1, '*');
    m_rows[static_cast<std::size_t>(m_chosen)].marked = true;
}

bool ClEditHistoryLogic::TryOk()
{
    if (m_chosen < 0)
        return true;
    return AskWarningQuestion("You selected to recover a data, continue?", "Wanrnning");
}

St_ABT_RecoverableOperationHistoryItem *ClEditHistoryLogic::GetChosenItem() const
{
    if (m_chosen < 0)
        return nullptr;
    return AsRecoverableItem(m_rows[static_cast<std::size_t>(m_chosen)].item);
}
