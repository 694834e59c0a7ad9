#pragma once
// The two lists of the peak-table columns dialog: the columns not chosen (in
// column order) and the chosen ones (in display order). Columns are their
// index in the list of all column names.

#include <string>
#include <vector>

class ClPeakColumnLists {
public:
    ClPeakColumnLists(const std::vector<std::string> &names, const std::vector<int> &chosen);

    const std::vector<int> &All() const { return m_all; }
    const std::vector<int> &Selected() const { return m_selected; }
    const std::string &Name(int column) const { return m_names[static_cast<size_t>(column)]; }

    // The given rows of the "All Columns" list go to the end of the chosen
    // ones, in their order there.
    void Add(const std::vector<int> &rows);
    // The given rows of the chosen list go back; "All Columns" is rebuilt in
    // column order.
    void Remove(const std::vector<int> &rows);
    void AddAll();
    void RemoveAll();

private:
    void RebuildAll();

    std::vector<std::string> m_names;
    std::vector<int> m_all;
    std::vector<int> m_selected;
};
