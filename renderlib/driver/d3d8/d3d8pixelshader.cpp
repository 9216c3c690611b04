/*
 * Tracks each pixel shader together with the address of the variable that holds its handle, so
 * that shaders can be deleted and made again without their owners taking part.
 * D3D8PixelShadersRelease zeroes those variables and D3D8PixelShadersRestore fills them in again.
 * D3D8PixelShadersOpen must come before the first shader is created, as it makes the free list the
 * records come from.
 */
#include <cstring>

#include "renderlib/driver/d3d8/d3d8devlifecycle.h"
#include "renderlib/driver/d3d8/d3d8devstate.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/src/engine.h"

namespace {

constexpr i32 RecordsPerBlock = 40;

struct PixelShaderRecord {
    // Only the pointer is kept, so the shader code must stay in memory for as long as the record
    // is listed.
    const DWORD* function;
    DWORD* owner;  // the owner's handle
    PixelShaderRecord* next;
};

struct PixelShaders {
    FreeList* records;
    PixelShaderRecord* list;
};

PixelShaders shaders;

}  // namespace

i32 D3D8PixelShadersOpen() {
    shaders = PixelShaders{};
    shaders.records =
        FreeListCreate(static_cast<i32>(sizeof(PixelShaderRecord)), RecordsPerBlock, alignof(PixelShaderRecord));
    return shaders.records ? 1 : 0;
}

void D3D8PixelShadersClose() {
    // Goes first because it needs the records to find the handles it deletes.
    D3D8PixelShadersRelease();
    PixelShaderRecord* record = shaders.list;
    while (record) {
        PixelShaderRecord* next = record->next;
        engineInstance->freeListFree(shaders.records, record);
        record = next;
    }
    if (shaders.records) FreeListDestroy(shaders.records);
    shaders = PixelShaders{};
}

void D3D8PixelShadersRelease() {
    for (PixelShaderRecord* record = shaders.list; record; record = record->next) {
        // The zero written next marks the shader as missing, which is what D3D8PixelShadersRestore
        // looks for.
        if (*record->owner != 0) d3d8Driver.device->DeletePixelShader(*record->owner);
        *record->owner = 0;
    }
}

i32 D3D8PixelShadersRestore() {
    for (PixelShaderRecord* record = shaders.list; record; record = record->next) {
        // Shaders that still have a handle are skipped, so a call that follows a failed one
        // carries on with those still missing.
        if (*record->owner != 0) continue;
        if (D3D8Failed(d3d8Driver.device->CreatePixelShader(record->function, record->owner))) return 0;
    }
    return 1;
}

i32 D3D8CreatePixelShader(const DWORD* function, DWORD* handle) {
    if (D3D8Failed(d3d8Driver.device->CreatePixelShader(function, handle))) return 0;
    auto* record = static_cast<PixelShaderRecord*>(engineInstance->freeListAlloc(shaders.records));
    if (!record) {
        // Without a record the shader could not be restored later, so it is given up and the
        // creation fails.
        d3d8Driver.device->DeletePixelShader(*handle);
        *handle = 0;
        return 0;
    }
    *record = PixelShaderRecord{function, handle, shaders.list};
    shaders.list = record;
    return 1;
}

i32 D3D8DeletePixelShader(DWORD handle) {
    const HRESULT result = d3d8Driver.device->DeletePixelShader(handle);
    for (PixelShaderRecord** link = &shaders.list; *link; link = &(*link)->next) {
        // The record is found through the owner's variable, so the owner must not clear its handle
        // before this call.
        if (*(*link)->owner != handle) continue;
        PixelShaderRecord* record = *link;
        *link = record->next;
        engineInstance->freeListFree(shaders.records, record);
        break;
    }
    return D3D8Failed(result) ? 0 : 1;
}

i32 D3D8SetPixelShaderConstant(DWORD reg, const void* data, DWORD count) {
    return D3D8Failed(d3d8Driver.device->SetPixelShaderConstant(reg, data, count)) ? 0 : 1;
}
