#pragma once
// The forensic module: the CODIS export and the project comparison of the
// main window.

struct St_Module;

inline constexpr const char *ForensicModuleName = "Forensic";

void RegisterForensicModule(St_Module &module);
