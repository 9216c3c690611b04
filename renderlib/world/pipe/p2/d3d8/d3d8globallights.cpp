// The current world's global lights: directional lights and the ambient
// sum, for atomics and world sectors alike.
#include <cstddef>

#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/world/light.h"
#include "renderlib/world/pipe/p2/d3d8/d3d8lights.h"
#include "renderlib/world/worldobj.h"

// Collects the lights whose flags share a bit with mask and returns whether there were any. It
// does not clear the ambient sum or enable anything: call D3D8LightsResetAmbient before it and
// D3D8LightsFinish after.
i32 D3D8SetGlobalLights(i32 mask) {
    World* world = WorldGetCurrent();
    bool any = false;
    if (world) {
        for (LLLink* link = world->directionalLightList.next; link != &world->directionalLightList;) {
            Light* light = LLLinkGetData<Light>(link, offsetof(Light, inWorld));
            link = link->next;
            if (!(LightGetFlags(light) & mask)) continue;
            if (LightGetType(light) == LightDirectional) D3D8SetDirectionalLight(light);
            else D3D8LightsAddAmbient(light);
            any = true;
        }
    }
    // Full white or black; the summed colour itself stays in the driver's ambientColour.
    D3D8SetRenderState(D3DRS_AMBIENT, any ? 0xFFFFFFFFu : 0u);
    return any ? 1 : 0;
}
