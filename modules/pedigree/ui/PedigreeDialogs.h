#pragma once
// The modal dialogs the pedigree window and its editing frame open, behind
// one table so that tests can answer them.

#include "modules/pedigree/core/PedSession.h"

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class ClPanel;
class ClPedGraph;
class ClPedigree;
class ClSample;
class QWidget;
struct St_GraphNode;
struct St_PedParameter;
struct St_PedigreeFileFormat;

struct St_PedigreeDialogs {
    // Modes: 0 edit, 2 add a child, 3 add a mate; true on OK.
    std::function<bool(const std::vector<ClSample *> *samples, St_GraphNode *node, int mode, ClPedGraph *graph,
                       QWidget *parent)>
        EditPerson;
    std::function<bool(const std::vector<ClSample *> *samples, ClPedigree &family, ClPedGraph *graph, QWidget *parent)>
        EditNewFamily;
    std::function<bool(std::string &pedigreeFile, std::string &sampleMapFile, QWidget *parent)> LoadFiles;
    std::function<bool(St_PedFileNames &names, QWidget *parent)> SaveFiles;
    // The columns of a custom-layout file; true keeps the changed layout.
    std::function<bool(St_PedigreeFileFormat &layout, std::istream &file, QWidget *parent)> ChooseFileFormat;
    // Edits the parameters over the panel's markers; true when stored.
    std::function<bool(St_PedParameter &parameters, const ClPanel &panel, QWidget *parent)> LociDescription;
};

St_PedigreeDialogs &PedigreeDialogs();
