/*
 * Holds the loci description dialog's state between reading it from the LINKAGE parameters and
 * writing it back. LoadFromParameters picks out the affection locus, matches the panel's markers
 * to the stored descriptions by title and fills the text grids. The grids stay text while the user
 * edits, so CheckClose should find no unreadable cell before StoreToParameters turns them into
 * numbers. An entry in markers has the same index as its locus in the panel, and many methods rely
 * on that. The recombination grid has cells for checked markers only, so FillRecombinationGrid has
 * to run after a check mark changes and before storing.
 */
#include "modules/pedigree/core/LociDescriptionEditor.h"

#include "analysis/text/TextConvert.h"
#include "panels/model/Panel.h"

#include <cmath>
#include <exception>

namespace {

std::string Text(double value)
{
    return FloatToText(value, ClLociDescriptionEditor::Decimals);
}

// Unreadable text becomes 0 here without any signal, which is why CheckClose looks at the same
// cells first.
float Number(const std::string &text)
{
    double value = 0.0;
    return ReadLociNumber(text, value) ? static_cast<float>(value) : 0.0f;
}

} // namespace

// TextToFloat reports bad text by throwing. The throw comes before the assignment, so value keeps
// its old content when this returns false.
bool ReadLociNumber(const std::string &text, double &value)
{
    try {
        value = TextToFloat(text);
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

// The panel and the parameters are held by reference and must outlive the editor. Each marker
// starts with an even recombination value, for example 0.25 with four loci; loading replaces it
// only where a stored value exists.
ClLociDescriptionEditor::ClLociDescriptionEditor(St_PedParameter &parameters, const ClPanel &panel)
    : m_parameters(parameters), m_panel(panel)
{
    const int count = panel.Loci.GetCount();
    markers.resize(static_cast<std::size_t>(count));
    for (int k = 0; k < count; ++k) {
        St_Marker &marker = markers[static_cast<std::size_t>(k)];
        marker.listText = std::to_string(k + 1) + ". " + panel.Loci.GetItem(k)->GetMarkerTitle();
        marker.recombination = 1.0f / static_cast<float>(count);
    }
}

// The first stored description counts as the affection locus only if it has that type. Otherwise
// m_loaded stays null and the defaults of two alleles and one liability class apply.
void ClLociDescriptionEditor::LoadFromParameters()
{
    m_loaded = nullptr;
    m_loadedAlleles = 2;
    m_loadedClasses = 1;
    if (m_parameters.lociDescriptions.GetCount() > 0)
        if (const auto *affection =
                dynamic_cast<const St_LociDesc_Affection *>(m_parameters.lociDescriptions.GetItem(0))) {
            m_loaded = affection;
            m_loadedAlleles = affection->alleleCount;
            m_loadedClasses = affection->liabilityClasses;
        }
    // Both counts are set before either update call, because each update rebuilds the penetrance
    // grid from both of them.
    liabilityClasses = std::max(m_loadedClasses, 1);
    alleleCount = std::max(m_loadedAlleles, 1);
    UpdateLiabilityClasses(liabilityClasses);
    UpdateAlleleCount(alleleCount);
    for (int k = 0; k < static_cast<int>(markers.size()); ++k) {
        St_Marker &marker = markers[static_cast<std::size_t>(k)];
        const ClLocus &locus = *m_panel.Loci.GetItem(k);
        const std::string title = locus.GetMarkerTitle();
        // The first description with the marker's title wins. A marker without one is unchecked
        // and gets equal frequencies over its bins, such as 0.2 each for five bins; a locus
        // without bins gets an empty list, and the division is skipped.
        int found = -1;
        for (int j = 0; j < m_parameters.lociDescriptions.GetCount() && found < 0; ++j)
            if (m_parameters.lociDescriptions.GetItem(j)->name == title)
                found = j;
        marker.description = St_LociDesc_NumAlleles();
        if (found < 0) {
            marker.checked = false;
            const int bins = locus.GetCount();
            marker.description.alleleCount = bins;
            marker.description.geneFrequencies.assign(static_cast<std::size_t>(bins),
                                                      bins > 0 ? 1.0f / static_cast<float>(bins) : 0.0f);
            marker.description.name = title;
        } else {
            marker.checked = true;
            const St_LociDescription &stored = *m_parameters.lociDescriptions.GetItem(found);
            marker.description.type = stored.type;
            marker.description.alleleCount = stored.alleleCount;
            marker.description.geneFrequencies = stored.geneFrequencies;
            marker.description.name = stored.name;
            const std::vector<float> &values = m_parameters.recombination.values;
            // Value i belongs to the description at i + 1, since the affection locus at position 0
            // has none before it. A marker found at position 3 therefore reads values[2].
            if (found >= 1 && static_cast<std::size_t>(found - 1) < values.size())
                marker.recombination = values[static_cast<std::size_t>(found - 1)];
        }
        marker.frequencyError = false;
    }
    FillRecombinationGrid();
    shownMarker = markers.empty() ? -1 : 0;
}

// At least one allele is kept. Both grids that depend on the count are rebuilt from the loaded
// locus, not from the text now in their cells.
void ClLociDescriptionEditor::UpdateAlleleCount(int count)
{
    alleleCount = std::max(count, 1);
    FillGeneFrequencyGrid();
    FillPenetranceGrid();
}

void ClLociDescriptionEditor::UpdateLiabilityClasses(int count)
{
    liabilityClasses = std::max(count, 1);
    FillPenetranceGrid();
}

// Alleles beyond the loaded count show "0". With no loaded locus the defaults give 1/2 for each of
// the first two alleles; a loaded locus with a short frequency list yields 0 for the missing ones.
void ClLociDescriptionEditor::FillGeneFrequencyGrid()
{
    geneFrequencies.assign(static_cast<std::size_t>(alleleCount), "0");
    for (int i = 0; i < alleleCount && i < m_loadedAlleles; ++i) {
        double value = 1.0 / m_loadedAlleles;
        if (m_loaded)
            value = static_cast<std::size_t>(i) < m_loaded->geneFrequencies.size()
                        ? m_loaded->geneFrequencies[static_cast<std::size_t>(i)]
                        : 0.0;
        geneFrequencies[static_cast<std::size_t>(i)] = Text(value);
    }
}

// Columns are unordered allele pairs, so n alleles need n(n+1)/2 of them: two alleles give 11, 12
// and 22. Without a loaded locus every cell stays "0".
void ClLociDescriptionEditor::FillPenetranceGrid()
{
    penetranceHeadings.clear();
    for (int a = 1; a <= alleleCount; ++a)
        for (int b = a; b <= alleleCount; ++b)
            penetranceHeadings.push_back(std::to_string(a) + std::to_string(b));
    const std::size_t genotypes = penetranceHeadings.size();
    const int loadedGenotypes = m_loadedAlleles * (m_loadedAlleles + 1) / 2;
    penetrances.assign(static_cast<std::size_t>(liabilityClasses), std::vector<std::string>(genotypes, "0"));
    if (!m_loaded)
        return;
    for (int r = 0; r < liabilityClasses && r < m_loadedClasses; ++r)
        for (int c = 0; c < static_cast<int>(genotypes) && c < loadedGenotypes; ++c) {
            const auto &rows = m_loaded->penetrances;
            // The stored rows may be shorter than the counts promise, so both indexes are checked
            // and a gap reads as 0.
            const double value = static_cast<std::size_t>(r) < rows.size() &&
                                         static_cast<std::size_t>(c) < rows[static_cast<std::size_t>(r)].size()
                                     ? rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]
                                     : 0.0;
            penetrances[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] = Text(value);
        }
}

// Cells follow panel order with unchecked markers left out, so a column number is not a marker
// index. The headings carry the marker number: with only markers 1 and 4 checked they read "1" and
// "4".
void ClLociDescriptionEditor::FillRecombinationGrid()
{
    recombinationHeadings.clear();
    recombinations.clear();
    for (std::size_t k = 0; k < markers.size(); ++k)
        if (markers[k].checked) {
            recombinationHeadings.push_back(std::to_string(k + 1));
            recombinations.push_back(Text(markers[k].recombination));
        }
}

// The rows follow the panel's bins, not the stored list, so a bin without a stored frequency shows
// 0. A marker index out of range gives no rows.
std::vector<std::pair<std::string, std::string>> ClLociDescriptionEditor::MarkerFrequencyRows(int marker) const
{
    std::vector<std::pair<std::string, std::string>> rows;
    if (marker < 0 || marker >= static_cast<int>(markers.size()))
        return rows;
    const ClLocus &locus = *m_panel.Loci.GetItem(marker);
    const std::vector<float> &frequencies = markers[static_cast<std::size_t>(marker)].description.geneFrequencies;
    for (int b = 0; b < locus.GetCount(); ++b) {
        const std::size_t k = static_cast<std::size_t>(b);
        rows.emplace_back(std::to_string(b + 1) + ". " + locus.GetItem(b)->GetLabel(),
                          Text(k < frequencies.size() ? frequencies[k] : 0.0));
    }
    return rows;
}

double ClLociDescriptionEditor::FrequencySum(int marker) const
{
    double sum = 0.0;
    if (marker >= 0 && marker < static_cast<int>(markers.size()))
        for (const float f : markers[static_cast<std::size_t>(marker)].description.geneFrequencies)
            sum += f;
    return sum;
}

// The tolerance absorbs the rounding of summed floats. A sum of 0.999995 passes, while 0.9999 is
// wrong.
bool ClLociDescriptionEditor::SumIsWrong(double sum)
{
    return std::fabs(sum - 1.0) >= 0.00001;
}

std::string ClLociDescriptionEditor::SetFrequency(int marker, int bin, const std::string &text)
{
    if (marker < 0 || marker >= static_cast<int>(markers.size()) || bin < 0)
        return text;
    St_Marker &entry = markers[static_cast<std::size_t>(marker)];
    std::vector<float> &frequencies = entry.description.geneFrequencies;
    // A description with fewer frequencies than the marker has bins grows to the bin.
    if (static_cast<std::size_t>(bin) >= frequencies.size())
        frequencies.resize(static_cast<std::size_t>(bin) + 1, 0.0f);
    double value = 0.0;
    std::string shown = text;
    // Text made only of spaces, or empty, counts as 0 and is shown as typed. Other unreadable text
    // puts the stored value back, both in the list and in the returned cell text.
    if (!ReadLociNumber(text, value)) {
        if (text.find_first_not_of(' ') == std::string::npos) {
            value = 0.0;
        } else {
            value = frequencies[static_cast<std::size_t>(bin)];
            shown = Text(value);
        }
    }
    frequencies[static_cast<std::size_t>(bin)] = static_cast<float>(value);
    // The sum is taken after the new value is stored, so the flag describes the list as it now
    // stands.
    entry.frequencyError = SumIsWrong(FrequencySum(marker));
    return shown;
}

// The grids are searched in a fixed order, and every loop stops once a bad cell is recorded, so
// the first one is reported. The marker search runs regardless, so a result can name both a cell
// and a marker. Unchecked markers are ignored because they are not stored.
ClLociDescriptionEditor::St_CloseCheck ClLociDescriptionEditor::CheckClose() const
{
    St_CloseCheck check;
    double value = 0.0;
    for (std::size_t c = 0; c < geneFrequencies.size() && check.grid == St_CloseCheck::None; ++c)
        if (!ReadLociNumber(geneFrequencies[c], value)) {
            check.grid = St_CloseCheck::GeneFrequencies;
            check.column = static_cast<int>(c);
        }
    for (std::size_t r = 0; r < penetrances.size() && check.grid == St_CloseCheck::None; ++r)
        for (std::size_t c = 0; c < penetrances[r].size() && check.grid == St_CloseCheck::None; ++c)
            if (!ReadLociNumber(penetrances[r][c], value)) {
                check.grid = St_CloseCheck::Penetrances;
                check.column = static_cast<int>(c);
                check.row = static_cast<int>(r);
            }
    for (std::size_t c = 0; c < recombinations.size() && check.grid == St_CloseCheck::None; ++c)
        if (!ReadLociNumber(recombinations[c], value)) {
            check.grid = St_CloseCheck::Recombinations;
            check.column = static_cast<int>(c);
        }
    for (std::size_t k = 0; k < markers.size() && check.flaggedMarker < 0; ++k)
        if (markers[k].checked && markers[k].frequencyError)
            check.flaggedMarker = static_cast<int>(k);
    return check;
}

// Replaces the stored loci with the affection locus followed by the checked markers in panel
// order. The affection locus has to come first, since loading looks for it at position 0 and
// counts recombination values from there.
int ClLociDescriptionEditor::StoreToParameters()
{
    m_parameters.riskLocus = 0;
    m_parameters.sexLinked = 0;
    m_parameters.program = 5;
    m_parameters.mutationLocus = 0;
    m_parameters.mutationRates[0] = m_parameters.mutationRates[1] = 0.0f;
    m_parameters.haplotypeFrequencies = 0;
    auto *affection = new St_LociDesc_Affection;
    affection->alleleCount = alleleCount;
    affection->liabilityClasses = liabilityClasses;
    for (int i = 0; i < alleleCount && static_cast<std::size_t>(i) < geneFrequencies.size(); ++i)
        affection->geneFrequencies.push_back(Number(geneFrequencies[static_cast<std::size_t>(i)]));
    for (const std::vector<std::string> &row : penetrances) {
        std::vector<float> values;
        for (const std::string &cell : row)
            values.push_back(Number(cell));
        affection->penetrances.push_back(std::move(values));
    }
    // The loaded affection locus goes with the old descriptions.
    m_loaded = nullptr;
    m_parameters.lociDescriptions.Clear();
    m_parameters.lociDescriptions.Add(affection);
    // Clones are stored, so the editor's own markers stay separate from the parameters.
    for (const St_Marker &marker : markers)
        if (marker.checked)
            m_parameters.lociDescriptions.Add(marker.description.Clone());
    const int count = m_parameters.lociDescriptions.GetCount();
    m_parameters.lociCount = count;
    // The list gets one entry per locus, but the last stays 0 because there are only count - 1
    // intervals. With three checked markers count is 4, cells 0 to 2 fill values 0 to 2, values[3]
    // remains 0, and the method returns 3.
    m_parameters.recombination.values.assign(static_cast<std::size_t>(count), 0.0f);
    for (int l = 0; l + 1 < count && static_cast<std::size_t>(l) < recombinations.size(); ++l)
        m_parameters.recombination.values[static_cast<std::size_t>(l)] =
            Number(recombinations[static_cast<std::size_t>(l)]);
    return count - 1;
}
