#pragma once
// A world drawn on the Direct3D 8 reference device, for tests and
// benchmarks of the world pipelines: a camera at (0, 0, -5) looking along
// +z into a world, textured geometry, lights, and frames read back from the
// back buffer. The engine must be started on the driver with the world
// library attached; Finish releases everything before it stops.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "os/d3d8/d3d8.h"
#include "renderlib/driver/d3d8/d3d8driver.h"
#include "renderlib/driver/d3d8/d3d8rendst.h"
#include "renderlib/src/camera.h"
#include "renderlib/src/frame.h"
#include "renderlib/src/raster.h"
#include "renderlib/src/texture.h"
#include "renderlib/world/atomic.h"
#include "renderlib/world/geometry.h"
#include "renderlib/world/light.h"
#include "renderlib/world/material.h"
#include "renderlib/world/world.h"
#include "renderlib/world/worldobj.h"

class WorldScene {
public:
    static constexpr u32 Background = 0x203040;

    // False when the camera or the world cannot be made.
    bool Begin(void* window, int width, int height) {
        window_ = window;
        width_ = width;
        height_ = height;
        cameraRaster_ = RasterCreate(width, height, 0, RasterTypeCamera);
        zRaster_ = RasterCreate(width, height, 0, RasterTypeZBuffer);
        camera = CameraCreate();
        const BBox box{{100, 100, 100}, {-100, -100, -100}};
        world = WorldCreate(&box);
        if (!cameraRaster_ || !zRaster_ || !camera || !world) return false;
        camera->frameBuffer = cameraRaster_;
        camera->zBuffer = zRaster_;
        const Vector2 viewWindow{0.5f, 0.5f * static_cast<f32>(height) / static_cast<f32>(width)};
        CameraSetViewWindow(camera, &viewWindow);
        CameraSetNearClipPlane(camera, 0.5f);
        CameraSetFarClipPlane(camera, 30.0f);
        ObjectHasFrameSetFrame(&camera->object, Place(NewFrame(), {0, 0, -5}));
        return WorldAddCamera(world, camera) != nullptr;
    }

    void Finish() {
        for (Atomic* atomic : atomics_) {
            WorldRemoveAtomic(world, atomic);
            AtomicDestroy(atomic);
        }
        for (Light* light : lights_) {
            WorldRemoveLight(world, light);
            LightDestroy(light);
        }
        if (camera && world) WorldRemoveCamera(world, camera);
        for (Geometry* geometry : geometries_) GeometryDestroy(geometry);
        for (Texture* texture : textures_) TextureDestroy(texture);
        if (camera) CameraDestroy(camera);
        for (Frame* frame : frames_) FrameDestroy(frame);
        if (zRaster_) RasterDestroy(zRaster_);
        if (cameraRaster_) RasterDestroy(cameraRaster_);
        if (world) WorldDestroy(world);
    }

    Frame* NewFrame() {
        frames_.push_back(FrameCreate());
        return frames_.back();
    }

    // The frame turned by degrees about the axis and moved to position.
    static Frame* Place(Frame* frame, Vector3 position, Vector3 axis = {0, 1, 0}, f32 degrees = 0) {
        MatrixRotate(&frame->modelling, &axis, degrees, CombineReplace);
        MatrixTranslate(&frame->modelling, &position, CombinePostConcat);
        FrameUpdateObjects(frame);
        return frame;
    }

    // An 8 x 8 opaque texture of two colours in 2 x 2 squares (0xRRGGBB).
    Texture* Checker(u32 first, u32 second) {
        Raster* raster = RasterCreate(8, 8, 32, RasterTypeTexture | RasterFormat888);
        u8* pixels = RasterLock(raster, 0, RasterLockWrite);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                const u32 texel = (x / 2 + y / 2) % 2 ? first : second;
                std::memcpy(pixels + y * raster->stride + x * 4, &texel, 4);
            }
        RasterUnlock(raster);
        Texture* texture = TextureCreate(raster);
        texture->filterAddressing = 2 | 1 << TextureAddressUShift | 1 << TextureAddressVShift;
        textures_.push_back(texture);
        return texture;
    }

    // A cube of edge 2 about the origin: four vertices a face with its
    // normal and the whole texture, prelight colours from yellow above to
    // blue below when asked, one material.
    Geometry* Cube(Texture* texture, RGBA colour, bool prelit) {
        const u32 flags = GeometryPositions | GeometryNormals | GeometryTextured | GeometryLight |
                          GeometryModulateMaterialColor | (prelit ? u32{GeometryPrelit} : 0u);
        Geometry* geometry = GeometryCreate(24, 12, flags);
        const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        MorphTarget& target = geometry->morphTarget[0];
        for (int f = 0; f < 6; ++f) {
            const Vector3 n = normals[f];
            // Two axes across the face.
            const Vector3 u = n.x != 0 ? Vector3{0, 1, 0} : Vector3{1, 0, 0};
            const Vector3 v{n.y * u.z - n.z * u.y, n.z * u.x - n.x * u.z, n.x * u.y - n.y * u.x};
            for (int c = 0; c < 4; ++c) {
                const f32 a = (c == 1 || c == 2) ? 1.0f : -1.0f;
                const f32 b = c >= 2 ? 1.0f : -1.0f;
                const int i = 4 * f + c;
                target.verts[i] = Vector3{n.x + a * u.x + b * v.x, n.y + a * u.y + b * v.y, n.z + a * u.z + b * v.z};
                target.normals[i] = n;
                geometry->texCoords[0][i] = TexCoords{(a + 1) / 2, (b + 1) / 2};
                if (prelit) {
                    // Warm yellow at the top to deep blue at the bottom.
                    const f32 up = (target.verts[i].y + 1) / 2;
                    geometry->preLitLum[i] = RGBA{static_cast<u8>(40 + 215 * up), static_cast<u8>(60 + 170 * up),
                                                  static_cast<u8>(160 - 40 * up), 255};
                }
            }
            geometry->triangles[2 * f] = GeometryTriangle{{static_cast<u16>(4 * f), static_cast<u16>(4 * f + 1),
                                                           static_cast<u16>(4 * f + 2)}, 0};
            geometry->triangles[2 * f + 1] = GeometryTriangle{{static_cast<u16>(4 * f), static_cast<u16>(4 * f + 2),
                                                               static_cast<u16>(4 * f + 3)}, 0};
        }
        return Dress(geometry, texture, colour);
    }

    // A wavy n x n grid of quads (2 n^2 triangles) of edge 2 in the xy
    // plane, facing -z.
    Geometry* Grid(int n, Texture* texture, RGBA colour) {
        const int side = n + 1;
        const u32 flags = GeometryPositions | GeometryNormals | GeometryTextured | GeometryLight;
        Geometry* geometry = GeometryCreate(side * side, 2 * n * n, flags);
        MorphTarget& target = geometry->morphTarget[0];
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x) {
                const int i = y * side + x;
                const f32 fx = static_cast<f32>(x) / n, fy = static_cast<f32>(y) / n;
                target.verts[i] = Vector3{2 * fx - 1, 2 * fy - 1, 0.2f * std::sin(6 * fx) * std::cos(6 * fy)};
                target.normals[i] = Vector3{0, 0, -1};
                geometry->texCoords[0][i] = TexCoords{fx, fy};
            }
        int t = 0;
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                const auto i = static_cast<u16>(y * side + x);
                const auto up = static_cast<u16>(i + side);
                geometry->triangles[t++] = GeometryTriangle{{i, static_cast<u16>(i + 1), static_cast<u16>(up + 1)}, 0};
                geometry->triangles[t++] = GeometryTriangle{{i, static_cast<u16>(up + 1), up}, 0};
            }
        return Dress(geometry, texture, colour);
    }

    // The geometry's bounding sphere, one material of the texture and colour
    // on every triangle, its mesh header; kept until Finish.
    Geometry* Dress(Geometry* geometry, Texture* texture, RGBA colour) {
        MorphTargetCalcBoundingSphere(&geometry->morphTarget[0], &geometry->morphTarget[0].boundingSphere);
        Material* material = MaterialCreate();
        MaterialSetTexture(material, texture);
        material->color = colour;
        for (i32 t = 0; t < geometry->numTriangles; ++t)
            GeometryTriangleSetMaterial(geometry, &geometry->triangles[t], material);
        MaterialDestroy(material);
        GeometryUnlock(geometry);
        geometries_.push_back(geometry);
        return geometry;
    }

    // An atomic of the geometry in the world on a frame of its own.
    Atomic* Add(Geometry* geometry, Frame* frame) {
        Atomic* atomic = AtomicCreate();
        AtomicSetGeometry(atomic, geometry, 0);
        AtomicSetFrame(atomic, frame);
        WorldAddAtomic(world, atomic);
        atomics_.push_back(atomic);
        return atomic;
    }

    // Out of the world and destroyed.
    void Remove(Atomic* atomic) {
        WorldRemoveAtomic(world, atomic);
        AtomicDestroy(atomic);
        atomics_.erase(std::find(atomics_.begin(), atomics_.end(), atomic));
    }

    Light* AddLight(i32 type, RGBAReal colour, Frame* frame) {
        Light* light = LightCreate(type);
        LightSetColor(light, &colour);
        LightSetFrame(light, frame);
        WorldAddLight(world, light);
        lights_.push_back(light);
        return light;
    }

    // One frame: cleared, the world's sectors and every atomic drawn, read back into pixels when
    // given (0xRRGGBB from the top row), and shown. False when a draw failed.
    bool Render(std::vector<u32>* pixels = nullptr) {
        if (CameraBeginUpdate(camera) != camera) return false;
        const RGBA background{0x20, 0x30, 0x40, 255};
        CameraClear(camera, &background, 3);
        D3D8RenderStateSetEngine(20, 1);  // no culling
        // Linear fog takes its range from the camera being updated when its
        // type is set.
        D3D8RenderStateSetEngine(14, fogColour ? 1 : 0);
        if (fogColour) {
            D3D8RenderStateSetEngine(15, fogColour);
            D3D8RenderStateSetEngine(16, 0);
            D3D8RenderStateSetEngine(16, 1);
        }
        bool drawn = true;
        WorldForAllWorldSectors(world, DrawSector, &drawn);
        for (Atomic* atomic : atomics_) drawn = atomic->renderCallBack(atomic) && drawn;
        CameraEndUpdate(camera);
        if (pixels) *pixels = BackBuffer();
        return RasterShowRaster(cameraRaster_, window_, 0) && drawn;
    }

    World* world = nullptr;
    Camera* camera = nullptr;
    u32 fogColour = 0;  // 0xAARRGGBB of linear fog from the camera's fog plane; 0: none

private:
    static WorldSector* DrawSector(WorldSector* sector, void* drawn) {
        World* owner = WorldFindSectorOwner(sector);
        if (!owner->renderCallBack(sector)) *static_cast<bool*>(drawn) = false;
        return sector;
    }

    std::vector<u32> BackBuffer() const {
        IDirect3DDevice8* device = d3d8Driver.device;
        IDirect3DSurface8* back = nullptr;
        device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
        IDirect3DSurface8* image = nullptr;
        device->CreateImageSurface(static_cast<UINT>(width_), static_cast<UINT>(height_), D3DFMT_X8R8G8B8, &image);
        device->CopyRects(back, nullptr, 0, image, nullptr);
        std::vector<u32> pixels;
        D3DLOCKED_RECT locked{};
        image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
        for (int y = 0; y < height_; ++y) {
            const u8* row = static_cast<const u8*>(locked.pBits) + y * locked.Pitch;
            for (int x = 0; x < width_; ++x) {
                u32 value;
                std::memcpy(&value, row + x * 4, 4);
                pixels.push_back(value & 0xFFFFFFu);
            }
        }
        image->UnlockRect();
        image->Release();
        back->Release();
        return pixels;
    }

    void* window_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    Raster* cameraRaster_ = nullptr;
    Raster* zRaster_ = nullptr;
    std::vector<Frame*> frames_;
    std::vector<Atomic*> atomics_;
    std::vector<Light*> lights_;
    std::vector<Geometry*> geometries_;
    std::vector<Texture*> textures_;
};
