#include "modules/pedigree/core/PedManager.h"

void ClPedManager::NewFile()
{
    families.Clear();
    file.fileName = "newfile";
}

int ClPedManager::BuildFamilies()
{
    const int rowCount = file.rows.GetCount();
    if (rowCount == 0)
        return 0;
    std::vector<std::vector<const St_PedRow *>> groups;
    for (int i = 0; i < rowCount; ++i) {
        const St_PedRow *row = file.rows.GetItem(i);
        if (groups.empty() || groups.back().front()->familyName != row->familyName)
            groups.emplace_back();
        groups.back().push_back(row);
    }
    families.Clear();
    for (std::size_t j = 0; j < groups.size(); ++j) {
        ClPedigree *family = AddFamily();
        family->number = static_cast<int32_t>(j) + 1;
        family->SetName(groups[j].front()->familyName);
        family->BuildFromRows(groups[j]);
        family->kinshipSettings = kinshipSettings;
    }
    return families.GetCount();
}

void ClPedManager::BuildRows()
{
    file.rows.Clear();
    for (int i = 0; i < families.GetCount(); ++i) {
        ClPointerArray<St_PedRow> familyRows;
        families.GetItem(i)->WriteToRows(familyRows);
        for (int r = 0; r < familyRows.GetCount(); ++r)
            St_PedRow::AddPedRowCopy(file.rows, *familyRows.GetItem(r));
    }
}

int32_t ClPedManager::LoadPedigreeFiles(const std::optional<std::string> &path, const std::string &mapPath)
{
    const int32_t read = file.ReadPedigreeFile(path, mapPath);
    if (read <= 0)
        return read;
    return BuildFamilies();
}

bool ClPedManager::SavePedigreeFiles(const std::optional<std::string> &path, const std::string &mapPath,
                                     const std::string &parameterPath)
{
    BuildRows();
    return file.WritePedigreeFile(path, mapPath);
}
