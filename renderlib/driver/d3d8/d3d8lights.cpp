/*
 * Keeps a copy of each light and its enabled flag, so that unchanged settings skip the device and
 * D3D8LightsRestore can send the whole table again. D3D8SetLight grows the table on demand, while
 * D3D8EnableLight acts only on indices the table already covers. The table lives in the engine's
 * memory, so D3D8LightsDrop has to run while engineInstance is still valid.
 */
#include <cstring>

#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/engine.h"

namespace {

struct LightRecord {
    D3DLIGHT8 light;
    i32 enabled;
};

struct Lights {
    LightRecord* records;
    i32 count;
};

Lights lights;

bool SameVector(const D3DVECTOR& a, const D3DVECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Whether the device already has this light: only what the light's type
// uses is compared.
bool SameLight(const D3DLIGHT8& a, const D3DLIGHT8& b) {
    if (a.Type != b.Type || a.Diffuse.r != b.Diffuse.r || a.Diffuse.g != b.Diffuse.g ||
        a.Diffuse.b != b.Diffuse.b || a.Diffuse.a != b.Diffuse.a)
        return false;
    switch (a.Type) {
    case D3DLIGHT_POINT: return SameVector(a.Position, b.Position) && a.Range == b.Range;
    case D3DLIGHT_SPOT:
        return SameVector(a.Position, b.Position) && SameVector(a.Direction, b.Direction) && a.Range == b.Range &&
               a.Theta == b.Theta && a.Phi == b.Phi;
    case D3DLIGHT_DIRECTIONAL: return SameVector(a.Direction, b.Direction);
    }
    return true;
}

// The new count must be above the old one, because the difference sizes the memset. Growing from 2
// to 5 zeroes records 2 to 4, which leaves them disabled. If realloc fails, the old table and
// count stay as they were.
bool Grow(i32 count) {
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(LightRecord);
    void* grown = engineInstance->memoryFuncs.realloc(lights.records, bytes);
    if (!grown) return false;
    lights.records = static_cast<LightRecord*>(grown);
    std::memset(lights.records + lights.count, 0, static_cast<std::size_t>(count - lights.count) * sizeof(LightRecord));
    lights.count = count;
    return true;
}

}  // namespace

void D3D8LightsDrop() {
    if (lights.records) engineInstance->memoryFuncs.free(lights.records);
    lights = Lights{};
}

i32 D3D8LightsRestore() {
    i32 result = 1;
    for (i32 i = 0; i < lights.count; ++i) {
        d3d8Driver.device->SetLight(static_cast<DWORD>(i), &lights.records[i].light);
        result = D3D8Failed(d3d8Driver.device->LightEnable(static_cast<DWORD>(i), lights.records[i].enabled)) ? 0 : 1;
    }
    return result;
}

i32 D3D8SetLight(i32 index, const D3DLIGHT8* light) {
    if (index < 0) return 0;
    if (index >= lights.count) {
        // A new record skips the comparison, since its zeroed light was not sent to the device.
        if (!Grow(index + 1)) return 0;
    } else if (SameLight(lights.records[index].light, *light)) {
        lights.records[index].light = *light;
        return 1;
    }
    lights.records[index].light = *light;
    return D3D8Failed(d3d8Driver.device->SetLight(static_cast<DWORD>(index), light)) ? 0 : 1;
}

i32 D3D8EnableLight(i32 index, i32 enable) {
    // An index without a record is ignored and counts as success.
    if (index < 0 || index >= lights.count) return 1;
    LightRecord& record = lights.records[index];
    // Reduced to 0 or 1 so that the comparison with the stored flag works for any non-zero
    // argument.
    const i32 flag = enable ? 1 : 0;
    if (record.enabled == flag) return 1;
    record.enabled = flag;
    return D3D8Failed(d3d8Driver.device->LightEnable(static_cast<DWORD>(index), flag)) ? 0 : 1;
}
