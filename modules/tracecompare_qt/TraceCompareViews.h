#pragma once
// The trace-comparison module with its stage-2 view: what
// RegisterTraceCompareModule registers, and the view over the list's compare set.

struct St_Module;

void RegisterTraceCompareViewModule(St_Module &module);
