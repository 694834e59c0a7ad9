// Stand-in for the SpectruMedix reader: no run format is known to it, so every
// file is reported as unreadable.
#include "platform/quillfeed/Quillfeed.h"

extern "C" {

St_SmxIOData *SmxLoadFile(const char *)
{
    return nullptr;
}

void ReleaseSmxIOData(St_SmxIOData *) {}
}
