#pragma once
// The clustering modules in the main window: the SNP window's action.

#include "modules/clustering/snp/SNPlexCluster.h"

#include <functional>

struct St_Module;
class ClProject;
class QWidget;

void RegisterClusteringModule(St_Module &module);

// The SNP window on the project, replaceable by tests (the window is modal).
struct St_ClusteringWindows {
    std::function<void(ClProject &project, QWidget *parent)> SNPWindow;
};
St_ClusteringWindows &ClusteringWindows();

// Refuses a project without a panel, of another analysis type or without an
// enabled sample with its message; else shows the SNP window. 1 when shown.
int RunSNPAnalysis(ClProject *project, QWidget *parent = nullptr);
