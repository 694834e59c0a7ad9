#pragma once
// The "Security" values of the settings file as the program holds them in
// memory. The protection switches and the idle minutes are kept in the user
// database; the values here can only make protection stricter: the login
// guard merges the two at start and the user manager writes both.

#include <string>

struct St_SecurityIniSettings {
    bool DoSecurityProtect = false;
    bool DoOverTimeProtect = false;
    bool DoDataEditHistoryRecord = false;
    int MaxWaitTime = 30;
    std::string LastUser;
};

// The program-wide instance.
St_SecurityIniSettings &SecurityIni();
