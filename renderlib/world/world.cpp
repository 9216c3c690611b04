#include "renderlib/world/world.h"

#include "renderlib/src/engine.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/light.h"
#include "renderlib/world/material.h"
#include "renderlib/world/mesh.h"
#include "renderlib/world/worldids.h"
#include "renderlib/world/worldobj.h"

namespace {

struct WorldModule {
    i32 id;
    i32 globalsSize;
    PluginObjectConstructor open;
    PluginObjectDestructor close;
};

template <typename T>
constexpr i32 GlobalsSize() {
    return static_cast<i32>(sizeof(T));
}

}  // namespace

i32 WorldLibraryAttach() {
    // PLACEHOLDER (issue 26): atomics, worlds, world objects and pipelines join this list.
    const WorldModule modules[] = {
        {MaterialModuleId, GlobalsSize<MaterialGlobals>(), MaterialModuleOpen, MaterialModuleClose},
        {MeshModuleId, GlobalsSize<MeshGlobals>(), MeshModuleOpen, MeshModuleClose},
        {GeometryModuleId, 0, GeometryModuleOpen, GeometryModuleClose},
        {LightModuleId, GlobalsSize<LightGlobals>(), LightModuleOpen, LightModuleClose},
    };
    for (const WorldModule& module : modules)
        if (EngineRegisterPlugin(module.globalsSize, module.id, module.open, module.close) < 0) return 0;
    return WorldStreamExtensionsAttach();
}
