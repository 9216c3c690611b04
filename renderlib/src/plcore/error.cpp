#include "renderlib/src/plcore/error.h"

#include <initializer_list>

#include "renderlib/src/engine.h"

static i32 errorModuleOffset = -1;
static i32 errorModuleOpenCount = 0;
// Holds the pending error while the module's globals do not exist (before
// the engine starts and after it stops).
static ErrorRecord errorOutsideModule = {0, ErrNoError};

static ErrorRecord* PendingError() {
    if (errorModuleOpenCount > 0) return &EngineModuleGlobals<ErrorGlobals>(errorModuleOffset)->pending;
    return &errorOutsideModule;
}

const ErrorRecord* ErrorSet(const ErrorRecord* error) {
    ErrorRecord* pending = PendingError();
    if (pending->errorCode == ErrNoError) {
        pending->pluginID = error->errorCode < 0 ? 0 : error->pluginID;
        pending->errorCode = error->errorCode;
    }
    return error;
}

ErrorRecord* ErrorGet(ErrorRecord* error) {
    ErrorRecord* pending = PendingError();
    *error = *pending;
    pending->pluginID = 0;
    pending->errorCode = ErrNoError;
    return error;
}

i32 ReturnArgument(i32 code, ...) { return code; }

void* ErrorModuleOpen(void* instance, i32 offset, i32 /*size*/) {
    errorModuleOffset = offset;
    ++errorModuleOpenCount;
    // Opening clears the one pending error: the one kept outside the module
    // too, or it would come back once the module closes.
    for (ErrorRecord* pending : {PendingError(), &errorOutsideModule}) {
        pending->pluginID = 0;
        pending->errorCode = ErrNoError;
    }
    return instance;
}

void* ErrorModuleClose(void* instance, i32 /*offset*/, i32 /*size*/) {
    --errorModuleOpenCount;
    return instance;
}

i32 ErrorModuleOpenCount() { return errorModuleOpenCount; }
