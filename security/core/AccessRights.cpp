/*
 * Holds the names of the operations and user types with the built-in rights, and decides whether
 * an operation may go ahead. CheckAccessRight asks the login guard first and its account manager
 * next, and falls back on the settings while no guard exists. Names and rights share the same
 * indices, so a new operation must take the same position in the enum, the names and the table.
 */
#include "security/core/AccessRights.h"

#include "platform/messages/Messages.h"
#include "settings/FragConfig.h"
#include "security/core/SoftwareSecurity.h"

namespace {

// Too few names would still compile, leaving null pointers at the end that the std::string
// conversions below can't take.
const std::array<const char *, OperationCount> kOperationNames = {
    "Edit Alleles",     "Insert Alleles",         "Delete Alleles",  "Undelete Alleles",
    "Confirm Alleles",  "Unconfirm Alleles",      "Comment Alleles", "Recall Alleles",
    "Re-Run",           "Set Run Option",         "Edit Calibration", "Recover Data",
    "Enable/Disable Samples", "Comment Samples",  "Add Samples to Project", "Comment Project",
    "Save Project",     "Edit Panel",             "Edit Size",       "Export Trace",
    "Update Software",
};

const std::array<const char *, UserTypeCount> kUserTypeNames = {"Reviewer", "Analyst", "Lab Manager",
                                                               "Administrator"};

RightsMatrix MakeDefaultRights()
{
    // Columns: Reviewer, Analyst, Lab Manager, Administrator.
    static const std::int16_t table[OperationCount][UserTypeCount] = {
        {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1},
        {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {0, 1, 1, 1}, {1, 1, 1, 1},
        {0, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 1},
    };
    // Turns the table round, from a row per operation to a row per user type. Row 17, Edit Panel,
    // is {0, 0, 1, 1}: rights[1][17] becomes 0 and rights[2][17] becomes 1, so a Lab Manager may
    // edit panels and an Analyst may not.
    RightsMatrix rights{};
    for (int op = 0; op < OperationCount; ++op)
        for (int level = 0; level < UserTypeCount; ++level)
            rights[level][op] = table[op][level];
    return rights;
}

} // namespace

std::string GetOperationName(int operation)
{
    if (operation < 0 || operation >= OperationCount)
        return {};
    return kOperationNames[operation];
}

int FindOperation(const std::string &name)
{
    for (int op = 0; op < OperationCount; ++op)
        if (name == kOperationNames[op])
            return op;
    return -1;
}

std::string GetUserTypeName(int accessLevel)
{
    if (!IsValidAccessLevel(accessLevel))
        return {};
    return kUserTypeNames[accessLevel];
}

bool IsValidAccessLevel(int accessLevel) { return accessLevel >= 0 && accessLevel < UserTypeCount; }

const std::vector<std::string> &OperationNames()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const std::vector<std::string> names(kOperationNames.begin(), kOperationNames.end());
    return names;
}

const std::vector<std::string> &UserTypeNames()
{
    static const std::vector<std::string> names(kUserTypeNames.begin(), kUserTypeNames.end());
    return names;
}

const RightsMatrix &DefaultRights()
{
    static const RightsMatrix rights = MakeDefaultRights();
    return rights;
}

std::string AccessRefusedMessage(int operation)
{
    return "Your user type is not permited to do operation \"" + GetOperationName(operation) + "\"!";
}

bool CheckAccessRight(int operation, bool showMessage)
{
    const ClSoftwareSecurity *guard = g_SoftwareSecurity;
    std::string refusal;
    if (guard) {
        // Comes before the database tests, so with protection off a missing or unconnected
        // database blocks nothing.
        if (!guard->IsSecurityProtectOn())
            return true;
        // The database tests come ahead of HasRight so that the message names the database as the
        // cause.
        if (guard->IsDatabaseMissing())
            refusal = "The user management database is missing! The operation \"" + GetOperationName(operation) +
                      "\" is refused.";
        else if (!guard->GetAccountManager().IsConnected())
            refusal = "Failed to connect user management database! The operation \"" + GetOperationName(operation) +
                      "\" is refused.";
        else if (guard->GetAccountManager().HasRight(operation))
            return true;
        else
            refusal = AccessRefusedMessage(operation);
    } else {
        // Before the login guard has started only the settings file can ask for protection.
        if (!FragConfig.DoSecurityProtect)
            return true;
        refusal = "User management has not started yet. The operation \"" + GetOperationName(operation) +
                  "\" is refused.";
    }
    // Without showMessage the refusal is silent, but the result is the same.
    if (showMessage)
        ShowError(refusal);
    return false;
}
