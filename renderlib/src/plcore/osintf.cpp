#include "renderlib/src/plcore/osintf.h"

#include "renderlib/src/engine.h"

OsFileInterface* OsGetFileInterface() { return &engineInstance->fileFuncs; }

// PLACEHOLDER
i32 OsFileInterfaceInit() { return 1; }
