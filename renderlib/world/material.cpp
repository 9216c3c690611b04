#include "renderlib/world/material.h"

// PLACEHOLDER
i32 MaterialRegisterPlugin(i32, u32, PluginObjectConstructor, PluginObjectDestructor, PluginObjectCopy) { return -1; }
