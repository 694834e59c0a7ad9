#pragma once
// The clustering modules in the main window: the actions of the SNP window
// and of the AFLP cluster window.

#include "modules/clustering/snp/SNPlexCluster.h"

#include <functional>

struct St_Module;
class ClProject;
class QWidget;

void RegisterClusteringModule(St_Module &module);

// The windows on the project, replaceable by tests (both are modal).
struct St_ClusteringWindows {
    std::function<void(ClProject &project, QWidget *parent)> SNPWindow;
    std::function<void(ClProject &project, QWidget *parent)> AFLPWindow;
};
St_ClusteringWindows &ClusteringWindows();

// Refuses a project without a panel, of another analysis type or without an
// enabled sample with its message; else shows the SNP window. 1 when shown.
int RunSNPAnalysis(ClProject *project, QWidget *parent = nullptr);
// Refuses a project without a panel with its message; else shows the AFLP
// cluster window. True when shown.
bool RunAFLPClusterAnalysis(ClProject *project, QWidget *parent = nullptr);
