/*
 * Moves column indexes between a list of unchosen columns and an ordered list of chosen ones. The
 * chosen list is the master: the other is derived from it by RebuildAll, while Add takes rows out
 * of it directly. Rows passed in are positions in a list as it stands, not column numbers.
 */
#include "editors/peakcolumns/PeakColumnLists.h"

#include <algorithm>

ClPeakColumnLists::ClPeakColumnLists(const std::vector<std::string> &names, const std::vector<int> &chosen)
    : m_names(names)
{
    // Indexes that match no name are dropped, so Name() is not asked for them later.
    for (int column : chosen)
        if (column >= 0 && static_cast<size_t>(column) < m_names.size())
            m_selected.push_back(column);
    RebuildAll();
}

void ClPeakColumnLists::RebuildAll()
{
    m_all.clear();
    for (int column = 0; static_cast<size_t>(column) < m_names.size(); ++column)
        if (std::find(m_selected.begin(), m_selected.end(), column) == m_selected.end())
            m_all.push_back(column);
}

// With 0, 2, 3, 4 unchosen and 1 chosen, rows {3, 0} give chosen 1, 0, 4 and leave 2, 3.
void ClPeakColumnLists::Add(const std::vector<int> &rows)
{
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    std::vector<int> kept;
    for (size_t row = 0; row < m_all.size(); ++row) {
        if (std::binary_search(sorted.begin(), sorted.end(), static_cast<int>(row)))
            m_selected.push_back(m_all[row]);
        else
            kept.push_back(m_all[row]);
    }
    m_all = kept;
}

void ClPeakColumnLists::Remove(const std::vector<int> &rows)
{
    std::vector<int> sorted = rows;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> kept;
    for (size_t row = 0; row < m_selected.size(); ++row)
        if (!std::binary_search(sorted.begin(), sorted.end(), static_cast<int>(row)))
            kept.push_back(m_selected[row]);
    // Must be stored before RebuildAll, which reads m_selected.
    m_selected = kept;
    RebuildAll();
}

void ClPeakColumnLists::AddAll()
{
    std::vector<int> rows(m_all.size());
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<int>(i);
    Add(rows);
}

void ClPeakColumnLists::RemoveAll()
{
    m_selected.clear();
    RebuildAll();
}
