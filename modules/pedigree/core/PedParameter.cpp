#include "modules/pedigree/core/PedParameter.h"

#include "platform/files/AtomicWrite.h"

#include <charconv>
#include <ostream>
#include <sstream>

namespace {

const char LineEnd[] = "\r\n";

// printf's "%f": six decimals, whatever the C locale.
std::string Fixed6(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                      std::chars_format::fixed, 6);
    return std::string(buffer, result.ptr);
}

void WriteValues(std::ostream &out, const std::vector<float> &values)
{
    for (float value : values)
        out << Fixed6(value) << ' ';
}

} // namespace

bool St_LociDescription::WriteLocus(std::ostream &out) const
{
    out << static_cast<int>(type) << ' ' << alleleCount;
    if (!name.empty())
        out << " # " << name;
    out << LineEnd;
    WriteValues(out, geneFrequencies);
    out << "  << GENE FREQUENCIES" << LineEnd;
    return static_cast<bool>(out);
}

bool St_LociDesc_Affection::WriteLocus(std::ostream &out) const
{
    St_LociDescription::WriteLocus(out);
    out << liabilityClasses << "  << NO. OF LIABILITY CLASSES" << LineEnd;
    for (const std::vector<float> &row : penetrances) {
        WriteValues(out, row);
        out << LineEnd;
    }
    return static_cast<bool>(out);
}

bool ClPedParameter::WriteLinkageParameterFile(const std::string &path, std::string *error)
{
    std::ostringstream out;
    lociCount = lociDescriptions.GetCount();
    out << lociCount << ' ' << riskLocus << ' ' << sexLinked << ' ' << program
        << "  << NO. OF LOCI, RISK LOCUS, SEXLINKED (IF 1) PROGRAM" << LineEnd;
    out << mutationLocus << ' ' << Fixed6(mutationRates[0]) << ' ' << Fixed6(mutationRates[1]) << ' '
        << haplotypeFrequencies << "  << MUT LOCUS, MUT RATE, HAPLOTYPE FREQUENCIES (IF 1)" << LineEnd;
    if (locusOrder.size() != static_cast<std::size_t>(lociCount)) {
        locusOrder.resize(static_cast<std::size_t>(lociCount));
        for (std::size_t i = 0; i < locusOrder.size(); ++i)
            locusOrder[i] = static_cast<int32_t>(i) + 1;
    }
    for (int32_t entry : locusOrder)
        out << entry << ' ';
    out << LineEnd;
    for (int i = 0; i < lociDescriptions.GetCount(); ++i)
        lociDescriptions.GetItem(i)->WriteLocus(out);
    out << recombination.sexDifference << ' ' << recombination.interference
        << "  << SEX DIFFERENCE, INTERFERENCE (IF 1 OR 2)" << LineEnd;
    WriteValues(out, recombination.values);
    out << "  << RECOMB VALUES" << LineEnd;
    if (lastLine.empty())
        lastLine = DefaultLastLine;
    if (lastLine.size() > MaxLastLineLength)
        lastLine.resize(MaxLastLineLength);
    out << lastLine;
    std::string reason;
    if (WriteFileAtomically(path, out.view(), &reason))
        return true;
    if (error)
        *error = path + ": " + reason;
    return false;
}
