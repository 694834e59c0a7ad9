#pragma once
// The analysis types and stages the program knows without a module, with the
// traits the libraries ask instead of comparing numbers: a type's name, the
// stages a run of it goes through, its report stage and print forms. The
// numbers are stored in project files, templates and settings and never change.

#include "moduleseam/Module.h"

#include <cstdint>
#include <string>

enum class En_AnalysisType : int32_t {
    FragmentAnimal = 0,
    SNaPshot = 1,
    AFLP = 2,
    MLPA = 3,
    FragmentPlant = 4,
    SNPlex = 5,
    HID = 6,
};

constexpr int32_t AnalysisTypeNumber(En_AnalysisType type) { return static_cast<int32_t>(type); }
constexpr bool IsAnalysisType(int32_t number, En_AnalysisType type) { return number == AnalysisTypeNumber(type); }

// The number of the types known without a module (0 to 6).
inline constexpr int32_t BuiltInAnalysisTypeCount = 7;

// The traits of a type: the built-in table first, then the registered
// modules' types; null for a number nobody knows.
const St_AnalysisTypeDef *FindAnalysisType(int32_t number);
// The name of a type; empty for an unknown number.
std::string AnalysisTypeName(int32_t number);
// The stage a run of the type reaches (the allele stage for an unknown number).
int32_t AnalysisTypeLastStage(int32_t number);
// Whether a run of the type goes through the stage (unknown numbers: as the
// built-in types).
bool AnalysisTypeHasStage(int32_t number, int32_t stage);

// The built-in stages' names ("Raw Data", "Allele Call", "Trace Compare"),
// a registered stage's name, or empty.
std::string StageName(int32_t stage);
// What a run that reaches a stage without a runner reports.
std::string StageUnavailableText(int32_t stage);
// The number of stages the navigator shows: the built-in three and every
// registered one.
int32_t StageCount();
