#pragma once
// Helpers shared by the panel tests: temporary folders and small files.

#include "common/TempFolder.h"
#include "common/TestFiles.h"
