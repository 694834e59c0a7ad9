#include "modules/pedigree/core/PedManager.h"

void ClPedManager::NewFile()
{
    families.Clear();
}
