#pragma once
// Operations that need a right, the four user types, the rights matrix of
// the user types and the program-wide rights check.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

constexpr int OperationCount = 21;
constexpr int UserTypeCount = 4;
constexpr int AdministratorLevel = 3;

// Operation indices, in the order of their names.
enum En_Operation : int {
    OpEditAlleles = 0,
    OpInsertAlleles,
    OpDeleteAlleles,
    OpUndeleteAlleles,
    OpConfirmAlleles,
    OpUnconfirmAlleles,
    OpCommentAlleles,
    OpRecallAlleles,
    OpReRun,
    OpSetRunOption,
    OpEditCalibration,
    OpRecoverData,
    OpEnableDisableSamples,
    OpCommentSamples,
    OpAddSamplesToProject,
    OpCommentProject,
    OpSaveProject,
    OpEditPanel,
    OpEditSize,
    OpExportTrace,
    OpUpdateSoftware,
};

// [access level][operation]; 0 refused, any other value allowed.
using RightsMatrix = std::array<std::array<std::int16_t, OperationCount>, UserTypeCount>;

// The operation's name ("Edit Alleles" ...); empty for an index outside 0-20.
std::string GetOperationName(int operation);
// The operation whose name equals the text exactly, or -1.
int FindOperation(const std::string &name);

// "Reviewer", "Analyst", "Lab Manager", "Administrator"; empty outside 0-3.
std::string GetUserTypeName(int accessLevel);
bool IsValidAccessLevel(int accessLevel);

// All operation names in index order, and all user-type names in level order.
const std::vector<std::string> &OperationNames();
const std::vector<std::string> &UserTypeNames();

// The built-in default rights.
const RightsMatrix &DefaultRights();

// The built-in administrator account.
inline constexpr const char *AdministratorName = "Admin";

// Whether the logged-in user's type may perform the operation. With
// protection off every operation is allowed. With protection on, a missing
// user database or login guard refuses (fail closed). A refusal is shown
// when `showMessage` is set.
bool CheckAccessRight(int operation, bool showMessage);

// The refusal text for an operation.
std::string AccessRefusedMessage(int operation);
