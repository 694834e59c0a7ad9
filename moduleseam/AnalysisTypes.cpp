/*
 * Answers questions about analysis types and stages from a fixed built-in table and from the
 * module registry. Types are looked up in the table first, while stage names are looked up in the
 * registry first. Unknown type numbers get the built-in defaults rather than an error.
 */
#include "moduleseam/AnalysisTypes.h"

#include <algorithm>

namespace {

using T = En_AnalysisType;

constexpr int32_t RawData = StageNumber(En_Stage::RawData);
constexpr int32_t AlleleCall = StageNumber(En_Stage::AlleleCall);
constexpr int32_t TraceCompare = StageNumber(En_Stage::TraceCompare);

St_AnalysisTypeDef BuiltIn(T type, const char *name)
{
    St_AnalysisTypeDef def;
    def.Number = AnalysisTypeNumber(type);
    // LastStage stays at allele calling, although the list of stages also holds trace comparison.
    def.Name = name;
    // Trace comparison follows allele calling when a module brings it.
    def.Stages = {RawData, AlleleCall, TraceCompare};
    def.LastStage = AlleleCall;
    def.ReportStage = AlleleCall;
    def.PrintForms = {"Sample Report"};
    return def;
}

// FindAnalysisType uses the type number as the index, so the entries must stay in the order of
// En_AnalysisType: HID is 6 and sits at position 6.
const std::vector<St_AnalysisTypeDef> &BuiltInTypes()
{
    static const std::vector<St_AnalysisTypeDef> types = {
        BuiltIn(T::FragmentAnimal, "Fragment (Animal)"),
        BuiltIn(T::SNaPshot, "SNaPshot"),
        BuiltIn(T::AFLP, "AFLP"),
        BuiltIn(T::MLPA, "MLPA"),
        BuiltIn(T::FragmentPlant, "Fragment (Plant)"),
        BuiltIn(T::SNPlex, "SNPlex"),
        BuiltIn(T::HID, "HID"),
    };
    return types;
}

const char *const BuiltInStages[] = {"Raw Data", "Allele Call", "Trace Compare"};

} // namespace

const St_AnalysisTypeDef *FindAnalysisType(int32_t number)
{
    // A module cannot override numbers 0 to 6, because the registry is asked only for the others.
    if (number >= 0 && number < BuiltInAnalysisTypeCount)
        return &BuiltInTypes()[static_cast<std::size_t>(number)];
    return FindRegisteredAnalysisType(number);
}

std::string AnalysisTypeName(int32_t number)
{
    const St_AnalysisTypeDef *type = FindAnalysisType(number);
    return type ? type->Name : std::string();
}

int32_t AnalysisTypeLastStage(int32_t number)
{
    const St_AnalysisTypeDef *type = FindAnalysisType(number);
    return type ? type->LastStage : AlleleCall;
}

bool AnalysisTypeHasStage(int32_t number, int32_t stage)
{
    const St_AnalysisTypeDef *type = FindAnalysisType(number);
    const std::vector<int32_t> &stages = type ? type->Stages : BuiltInTypes().front().Stages;
    return std::find(stages.begin(), stages.end(), stage) != stages.end();
}

std::string StageName(int32_t stage)
{
    // Asked first, so a module that registers stage 0, 1 or 2 replaces the built-in name.
    if (const St_StageDef *def = FindRegisteredStage(stage))
        return def->Name;
    if (stage >= 0 && stage < static_cast<int32_t>(std::size(BuiltInStages)))
        return BuiltInStages[stage];
    return {};
}

std::string StageUnavailableText(int32_t stage)
{
    return StageName(stage) + " is not available.";
}

int32_t StageCount()
{
    // With no registered stage the last one is -1, giving max(3, 0) = 3; with a highest stage of 4
    // it is max(3, 5) = 5, and an unused number 3 is counted as well.
    return std::max<int32_t>(static_cast<int32_t>(std::size(BuiltInStages)), LastRegisteredStage() + 1);
}
