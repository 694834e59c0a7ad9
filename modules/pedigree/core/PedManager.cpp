#include "modules/pedigree/core/PedManager.h"

#include "analysis/text/TextCase.h"
#include "model/sample/Sample.h"
#include "panels/model/Panel.h"

void FillGenotypesFromSamples(ClPedigree &family, const ClPedParameter &parameters, const ClSample *firstSample)
{
    if (!firstSample)
        return;
    const ClPanel *panel = firstSample->Panel;
    std::vector<int> markers; // per written locus: the panel marker, -1 none
    for (int i = 0; i < parameters.lociDescriptions.GetCount(); ++i) {
        const St_LociDescription *locus = parameters.lociDescriptions.GetItem(i);
        if (locus->type != 3)
            continue;
        int marker = -1;
        if (panel)
            for (int m = 0; m < panel->Loci.GetCount() && marker < 0; ++m)
                if (EqualsIgnoreAsciiCase(panel->Loci.GetItem(m)->GetMarkerTitle(), locus->name))
                    marker = m;
        markers.push_back(marker);
    }
    if (markers.empty())
        return;
    for (int p = 0; p < family.GetPersonCount(); ++p) {
        St_PedPerson *person = family.GetPerson(p);
        auto &columns = person->fileGenotype;
        columns.resize(2 * markers.size());
        for (St_MarkerAlleleType &column : columns)
            if (column.alleles.empty())
                column.alleles.assign(1, "0");
        if (!person->sample)
            continue;
        const auto &lists = person->sample->AlleleData.ActiveMarkerPeaks;
        for (std::size_t k = 0; k < markers.size(); ++k) {
            const int e = markers[k];
            if (e < 0 || static_cast<std::size_t>(e) >= lists.size() || lists[static_cast<std::size_t>(e)].empty())
                continue;
            const ClLocus &marker = *panel->Loci.GetItem(e);
            std::vector<int> bins;
            for (const St_AllelePeak *peak : lists[static_cast<std::size_t>(e)])
                for (int b = 0; b < marker.GetCount(); ++b)
                    if (marker.GetItem(b)->GetLabel() == peak->AlleleName)
                        bins.push_back(b + 1);
            if (bins.empty())
                continue;
            if (bins.size() == 1)
                bins.push_back(bins.front()); // a homozygote, not the half-typed "n 0"
            columns[2 * k] = {"", {std::to_string(bins[0])}};
            columns[2 * k + 1] = {"", {std::to_string(bins[1])}};
        }
    }
}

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
    loadProblems.clear();
    for (std::size_t j = 0; j < groups.size(); ++j) {
        ClPedigree *family = AddFamily();
        family->number = static_cast<int32_t>(j) + 1;
        family->SetName(groups[j].front()->familyName);
        family->BuildFromRows(groups[j], &loadProblems);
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
            file.rows.Add(new St_PedRow(std::move(*familyRows.GetItem(r))));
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
                                     const std::string &parameterPath, std::string *error)
{
    BuildRows();
    if (!file.WritePedigreeFile(path, mapPath, error))
        return false;
    if (!parameterPath.empty())
        return parameters.WriteLinkageParameterFile(parameterPath, error);
    return true;
}
